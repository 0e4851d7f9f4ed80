// $file, $filegroup and $blob over real files in a private folder, and the shared line loader.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "synthor/engine/tests/EngineFixture.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "synthor/engine/DSynthor.h"
#include "synthor/generators/files/FileData.h"
#include "synthor/generators/files/FileGroupData.h"

namespace {

using engine_test::EngineFixture;

// Each test gets a private folder of its own on top of the engine fixture. All files the test
// writes go there and are deleted with the folder afterwards.
class GeneratorFilesTest : public EngineFixture {
 protected:
  // The engine is set up before the folder is made. An empty path means the folder could not be
  // made, and the test stops there.
  void SetUp() override {
    EngineFixture::SetUp();
    folder = platform::MakePrivateTempFolder(L"genfiles");
    ASSERT_FALSE(folder.empty());
  }
  // Errors from removing the folder are ignored, so a test that deleted files itself or failed
  // halfway still tears down.
  void TearDown() override {
    EngineFixture::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(platform::NativePath(folder), ignored);
  }
  // The bytes are written as given, with no encoding. The full path is returned so that a pattern
  // can name the file.
  std::wstring Write(const std::wstring& name, std::string_view bytes) {
    const std::wstring path = platform::JoinPath(folder, name);
    EXPECT_TRUE(platform::WriteFileBytes(path, bytes));
    return path;
  }
  // The vector starts with a "stale" entry, so comparing the result with the expected lines also
  // shows that LoadFileContent replaces the vector's contents rather than appending to them. Every
  // call overwrites the same load.txt.
  std::vector<std::wstring> Load(std::string_view bytes) {
    std::vector<std::wstring> lines{L"stale"};
    EXPECT_EQ(FileData::LoadFileContent(Write(L"load.txt", bytes), &lines, nullptr), 0);
    return lines;
  }

  std::wstring folder;
};

// Each case pairs raw bytes with the lines expected from them. The marks FF FE and FE FF select
// UTF-16 little-endian and big-endian. Unmarked text is read as UTF-8 when it is valid UTF-8, and
// otherwise one character per byte. Reading stops at the first empty line, so "one\ntwo\n\nfour\n"
// gives only "one" and "two".
TEST_F(GeneratorFilesTest, LoaderDecodesByMarkAndStopsAtFirstEmptyLine) {
  using std::string_literals::operator""s;
  const struct {
    std::string bytes;
    std::vector<std::wstring> lines;
  } cases[] = {
      {"\xFF\xFE" "a\0\n\0b\0"s, {L"a", L"b"}},
      {"\xFE\xFF\0a\0\n\0b"s, {L"a", L"b"}},
      {"\xFF\xFE" "a\0\n\0b\0c"s, {L"a", L"b"}},  // an odd byte at the end is dropped
      {"caf\xE9\n", {L"caf\u00E9"}},            // not UTF-8: one character per byte
      {"caf\xC3\xA9\n", {L"caf\u00E9"}},        // UTF-8
      {"\xEF\xBB\xBF" "a\nb\n", {L"a", L"b"}},     // the UTF-8 mark is no character
      {"one\r\ntwo\r\n", {L"one", L"two"}},
      {"one\ntwo\n\nfour\n", {L"one", L"two"}},
      {"", {}},
  };
  // Streaming the bytes into the message shows which input failed.
  for (const auto& c : cases) EXPECT_EQ(Load(c.bytes), c.lines) << c.bytes;

  // A missing file returns -1, and the stale entry shows that the vector is emptied even then.
  std::vector<std::wstring> lines{L"stale"};
  EXPECT_EQ(FileData::LoadFileContent(folder + L"/missing.txt", &lines, nullptr), -1);
  EXPECT_TRUE(lines.empty());
  // A path that names a folder fails the same way as a missing file.
  EXPECT_EQ(FileData::LoadFileContent(folder, &lines, nullptr), -1);  // a folder
}

// The file holds 17000 lines of 1000 bytes each, which is 17,000,000 bytes and more than 16 MiB
// (16,777,216 bytes).
TEST_F(GeneratorFilesTest, LoaderReadsOnlyTheFirst16MiB) {
  const std::string line = std::string(999, 'x') + "\n";
  std::string big;
  for (int i = 0; i < 17000; ++i) big += line;
  const std::vector<std::wstring> lines = Load(big);
  // 16,777,216 bytes is 16777 whole lines (16,777,000 bytes) plus 216 bytes of the next line.
  // Those 216 bytes become a last line with no line feed.
  ASSERT_EQ(lines.size(), 16778u);  // 16777 whole lines and 216 bytes of the next
  EXPECT_EQ(lines.back().size(), 216u);
}

// In check-syntax mode only the first 502 lines of the 1000 are read. The mode is set through a
// static call, so it is set back to 0 here to keep later tests reading whole files.
TEST_F(GeneratorFilesTest, CheckSyntaxModeReads502Lines) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "v\n";
  DSynthor::SetCheckSyntaxMode(1);
  const std::size_t count = Load(text).size();
  DSynthor::SetCheckSyntaxMode(0);
  EXPECT_EQ(count, 502u);
}

// A second argument of 1 reads the lines in order and wraps around after the last one, giving a,
// b, c, a. Without it, 60 random draws are expected to hit all three lines. nValues reports the
// number of lines.
TEST_F(GeneratorFilesTest, FileGivesLinesInOrderOrAtRandomOrEvaluated) {
  const std::wstring path = Write(L"list.txt", "a\nb\nc\n");
  for (const wchar_t* expected : {L"a", L"b", L"c", L"a"})
    EXPECT_EQ(Render(L"$file(" + path + L", 1)"), expected);
  EXPECT_EQ(Distinct(L"$file(" + path + L")", 60), (std::set<std::wstring>{L"a", L"b", L"c"}));
  EXPECT_EQ(engine.nValues(L"$file(" + path + L")"), 3);

  // A third argument of TRUE evaluates each line as a pattern. More than one distinct result shows
  // that evaluation happens on every draw. The text "yes" does not count as true, so the line
  // comes back verbatim.
  const std::wstring digits = Write(L"digits.txt", "NN\n");
  const std::set<std::wstring> drawn = Distinct(L"$file(" + digits + L", 0, TRUE)", 30);
  EXPECT_GT(drawn.size(), 1u);
  for (const std::wstring& v : drawn) EXPECT_TRUE(engine_test::Matches(v, "[0-9]{2}"));
  EXPECT_EQ(Render(L"$file(" + digits + L", 0, yes)"), L"NN");  // not a boolean true
}

// The first argument is the group number and the second is the column this call yields. $group(1,
// 1) reads column 1 of the same row. The tab is the delimiter when none is given. Because the read
// is sequential, the second render moves to row 2.
TEST_F(GeneratorFilesTest, FileGroupReadsOtherColumnsOfTheSameRow) {
  const std::wstring tabs = Write(L"tabs.txt", "x1\ty1\nx2\ty2\n");
  const std::wstring pattern = L"$filegroup(1, 2, " + tabs + L", 1)-$group(1, 1)";
  EXPECT_EQ(Render(pattern), L"y1-x1");
  EXPECT_EQ(Render(pattern), L"y2-x2");

  // The delimiter is passed in parentheses as the sixth argument. The row "d;e" has no third
  // field, so $group(2, 3) gives an empty text for it.
  const std::wstring ragged = Write(L"ragged.txt", "a;b;c\nd;e\n");
  const std::wstring uneven =
      L"$filegroup(2, 1, " + ragged + L", 1, 0, (\";\"))=$group(2, 2)=$group(2, 3)";
  EXPECT_EQ(Render(uneven), L"a=b=c");
  EXPECT_EQ(Render(uneven), L"d=e=");  // column 3 has no second row
}

// A short middle row does not shift the rows after it: the third row still splits into u, v and w.
TEST_F(GeneratorFilesTest, FileGroupLineWithFewerFieldsKeepsLaterLinesWhole) {
  const std::wstring short2 = Write(L"short.txt", "p;q;r\ns;t\nu;v;w\n");
  const std::wstring rows =
      L"$filegroup(3, 1, " + short2 + L", 1, 0, (\";\"))=$group(3, 2)=$group(3, 3)";
  EXPECT_EQ(Render(rows), L"p=q=r");
  EXPECT_EQ(Render(rows), L"s=t=");
  EXPECT_EQ(Render(rows), L"u=v=w");
  // The own column may be the one that the short line lacks.
  const std::wstring third = L"$filegroup(4, 3, " + short2 + L", 1, 0, (\";\"))=$group(4, 1)";
  // When the call's own column is missing from the short row, the call itself yields an empty text
  // while the other columns of that row stay intact.
  EXPECT_EQ(Render(third), L"r=p");
  EXPECT_EQ(Render(third), L"=s");
  EXPECT_EQ(Render(third), L"w=u");
}

// The three files have no value in common. The first is empty, the second begins with an empty
// line after CR LF, and the third begins with an empty line before its values. Since reading stops
// at the first empty line, all three fail like a missing file. They give 1201 and 1301 with a
// message that names the path.
TEST_F(GeneratorFilesTest, FileWithoutValuesFailsAsAMissingFileDoes) {
  const struct {
    const wchar_t* name;
    const char* bytes;
  } files[] = {{L"empty.txt", ""}, {L"ends.txt", "\r\n\n\n"}, {L"late.txt", "\na\nb\n"}};
  for (const auto& f : files) {
    const std::wstring path = Write(f.name, f.bytes);
    EXPECT_EQ(RenderError(L"$file(" + path + L")"), 1201) << f.bytes;
    EXPECT_EQ(engine.Error(), L"FileData: source file '" + path + L"' holds no values.");
    EXPECT_EQ(RenderError(L"$filegroup(1, 1, " + path + L")"), 1301) << f.bytes;
    EXPECT_EQ(engine.Error(), L"FileGroupData: source file '" + path + L"' holds no values.");
  }
}

// A plain TEST because SplitFields is called without an engine. The line is scanned left to right
// and scanning resumes after each match. A trailing delimiter adds an empty last field, and an
// empty line yields one empty field.
TEST(FileGroupSplit, FieldsBetweenDelimiters) {
  const struct {
    const wchar_t* line;
    const wchar_t* delimiter;
    std::vector<std::wstring> fields;
  } cases[] = {
      {L"a;b", L";", {L"a", L"b"}},
      {L"a;;b", L";", {L"a", L"", L"b"}},
      {L"a;", L";", {L"a", L""}},
      {L"a;;;b", L";;", {L"a", L";b"}},  // matches do not overlap
      {L";;;;", L";;", {L"", L"", L""}},
      {L"a<->b<-><->", L"<->", {L"a", L"b", L"", L""}},
      {L"", L";", {L""}},
      {L"ab", L";", {L"ab"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileGroupData::SplitFields(c.line, c.delimiter), c.fields) << platform::ToUtf8(c.line);
}

// $blob reads the one file in the folder and ignores the sub-folder. Without a second argument the
// result is uppercase hex, two digits per byte: 00 1F FF becomes "001FFF". Deleting the file and
// rendering again gives the same text, so the bytes read the first time are kept.
TEST_F(GeneratorFilesTest, BlobGivesHexOrTextAndKeepsWhatItRead) {
  using std::string_literals::operator""s;
  const std::wstring bin = folder + L"/bin";
  ASSERT_TRUE(platform::MakeDirectories(bin + L"/sub"));  // a sub-folder is not a file
  const std::wstring file = platform::JoinPath(bin, L"b.dat");
  ASSERT_TRUE(platform::WriteFileBytes(file, "\x00\x1F\xFF"s));
  EXPECT_EQ(Render(L"$blob(" + bin + L")"), L"001FFF");
  ASSERT_TRUE(platform::RemoveFile(file));
  EXPECT_EQ(Render(L"$blob(" + bin + L")"), L"001FFF");

  const struct {
    std::string bytes;
    std::wstring text;
  } texts[] = {
      {"h\xC3\xA9llo", L"h\u00E9llo"},
      {"\xFE\xFF\0A\0B"s, L"AB"},
      {"\xFF\xFE" "A\0B\0"s, L"AB"},
      {"x", L""},
  };
  // Each text goes into a folder of its own (t0, t1, and so on), so each $blob sees exactly one
  // file. A second argument of true decodes the bytes as text, using the byte-order marks as the
  // line loader does.
  int i = 0;
  for (const auto& t : texts) {
    const std::wstring sub = folder + L"/t" + platform::FromInt(i++);
    ASSERT_TRUE(platform::MakeDirectories(sub));
    ASSERT_TRUE(platform::WriteFileBytes(sub + L"/f.txt", t.bytes));
    EXPECT_EQ(Render(L"$blob(" + sub + L", true)"), t.text);
  }
}

// Each pattern is paired with the error code expected from compiling it. Names the test relies on
// are made first: an empty folder, a file whose only line is not a valid pattern, and a FIFO.
TEST_F(GeneratorFilesTest, ErrorsNameTheParameterAsGiven) {
  const std::wstring empty = folder + L"/empty";
  ASSERT_TRUE(platform::MakeDirectories(empty));
  const std::wstring bad = Write(L"bad.txt", "$nosuchfunction(1)\n");
  // Only regular files are read: a FIFO without a writer or an endless device would block.
  const std::wstring fifo = folder + L"/fifo";
  // mkfifo returns 0 on success. Mode 0600 gives the owner alone read and write access.
  ASSERT_EQ(0, mkfifo(platform::NativePath(fifo).c_str(), 0600));
  const struct {
    std::wstring pattern;
    int code;
  } cases[] = {
      {L"$file()", 1200},
      {L"$file($TEMP$/no-such-file.txt)", 1201},
      {L"$file(" + fifo + L")", 1201},
      {L"$file(/dev/zero)", 1201},
      {L"$filegroup(1, 1)", 1300},
      {L"$filegroup(1, 1, /no/such/file)", 1301},
      {L"$blob()", 2700},
      {L"$blob(/no/such/folder)", 2701},
      {L"$blob(" + empty + L")", 2702},
      {L"$filegroup(1, 1, " + bad + L", 0, 0, (\"\"))", 1303},  // an empty delimiter
  };
  // The pattern is printed as UTF-8 when a code differs.
  for (const auto& c : cases) EXPECT_EQ(RenderError(c.pattern), c.code) << platform::ToUtf8(c.pattern);
  // The render is repeated to read the message. The message keeps $TEMP$ exactly as written in the
  // pattern.
  RenderError(L"$file($TEMP$/no-such-file.txt)");
  EXPECT_EQ(engine.Error(),
            L"FileData: could not access or open source file '$TEMP$/no-such-file.txt'.");

  // A line that is not a valid pattern fails at value time, not at compile time.
  DGValue v;
  // The third argument of 1 evaluates the line. The unknown function is reported only when a value
  // is asked for, with code 1202.
  engine.Value(-1, L"$file(" + bad + L", 1, 1)", &v, nullptr);
  EXPECT_EQ(engine.ErrorCode(), 1202);
  EXPECT_EQ(engine.Error(), L"FileData: could not calculate item '$nosuchfunction(1)' of the list");
  const std::wstring badGroup = Write(L"badgroup.txt", "$nosuchfunction(1)\tx\n");
  // The same holds for $filegroup with the evaluate argument in fifth place: the code is 1302.
  engine.Value(-1, L"$filegroup(1, 1, " + badGroup + L", 0, 1)", &v, nullptr);
  EXPECT_EQ(engine.ErrorCode(), 1302);
}

}  // namespace
