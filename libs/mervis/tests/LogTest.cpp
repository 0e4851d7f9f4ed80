/*
 * Tests CLog, the program log kept in static state for the whole process. Most tests open a file
 * at a level, write state and error lines, close it, and compare the text after the "date time
 * [tid] " prefix of each line. Others use no file: they read the in-memory tail from GetLastRows,
 * capture the one-time notice on standard error for a file that cannot be written, or install a
 * recording UiServices with SetUi to watch BugWithMsg. The fixture closes the log after every
 * test, so no test inherits an open file.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "mervis/Log.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "platform/UiServices.h"
#include "platform/tests/OpenDescriptors.h"
#include "testsupport/TestEnv.h"

namespace {

// Splits at each '\n'. The loop stops once pos reaches the end, so a final line end adds no empty
// entry, while an empty line in the middle stays: "a\n\nb\n" gives {"a", "", "b"}.
std::vector<std::string> FileLines(const std::wstring& path) {
  std::string bytes;
  platform::ReadFileBytes(path, bytes);
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

// The text after "date time [tid] ", checking the prefix on the way.
std::string TextOf(const std::string& line) {
  // Anchored with ^, so the stamp must open the line: four-digit year, seconds with three
  // decimals, a numeric thread id in brackets, then one space. A line without it comes back whole
  // inside a marker, so a failed comparison shows the entire line.
  static const std::regex prefix(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[\d+\] )");
  std::smatch m;
  if (!std::regex_search(line, m, prefix)) return "<bad prefix: " + line + ">";
  return m.suffix();
}

class LogTest : public ::testing::Test {
 protected:
  // Runs even after a failed ASSERT, so the next test's lines never reach this test's file.
  void TearDown() override { CLog::Close(); }
};

// At level 0, State2 and error lines are written but State trace entries are not, so only three
// lines remain. The é arrives as UTF-8 C3 A9, and Bug keeps only the file name of the source path:
// ": detail (Worker.cpp:42)".
TEST_F(LogTest, WritesFormattedLines) {
  const std::wstring path = testsupport::NewScratchPath(L"sub/brunox.log");
  CLog::Open(path, 0);
  EXPECT_EQ(CLog::FilePath(), path);
  CLog::State2(L"Run started \u00e9");
  CLog::State(L"Ignored at level 0");
  CLog::State(nullptr);
  CLog::Bug(L"Fetch failed", L"[HY000] gone", "/src/brunox/engine/Worker.cpp", 42);
  CLog::Bug2(L"plain bug");
  CLog::Close();
  const auto lines = FileLines(path);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(TextOf(lines[0]), "Run started \xC3\xA9");
  EXPECT_EQ(TextOf(lines[1]), "ERROR Fetch failed: [HY000] gone (Worker.cpp:42)");
  EXPECT_EQ(TextOf(lines[2]), "ERROR plain bug");
}

TEST_F(LogTest, TheOpenLogIsNotInheritedByPrograms) {
  const std::wstring path = testsupport::NewScratchPath(L"cloexec.log");
  CLog::Open(path, 0);
  CLog::State2(L"open");
  EXPECT_TRUE(platform_test::OpenCloseOnExec(platform::NativePath(path)));
}

// At level 1, State(text) writes "> text" and nests one level deeper for the calling thread, and
// State(nullptr) writes "< text" for the innermost open entry; each open level indents by two
// spaces. The other thread starts at depth zero, so its lines are not indented although Outer is
// still open on the main thread.
TEST_F(LogTest, TracesNestPerThreadAtLevelOne) {
  const std::wstring path = testsupport::NewScratchPath(L"trace.log");
  CLog::Open(path, 1);
  CLog::State(L"Outer");
  CLog::State(L"Inner");
  CLog::State2(L"inside");
  CLog::State(nullptr);
  std::thread([] {
    CLog::State(L"OtherThread");
    CLog::State(nullptr);
  }).join();
  CLog::State(nullptr);
  CLog::State(nullptr);  // an unmatched exit is dropped
  CLog::Close();
  std::vector<std::string> texts;
  for (const auto& line : FileLines(path)) texts.push_back(TextOf(line));
  EXPECT_EQ(texts, (std::vector<std::string>{"> Outer", "  > Inner", "inside", "  < Inner",
                                             "> OtherThread", "< OtherThread", "< Outer"}));
}

TEST_F(LogTest, LevelTwoWritesNothing) {
  const std::wstring path = testsupport::NewScratchPath(L"none.log");
  CLog::Open(path, 2);
  CLog::State2(L"nothing");
  CLog::Bug2(L"nothing");
  // Even error lines are held back at level 2, and no file is created for them.
  EXPECT_FALSE(platform::FileExists(path));
}

// With no file open, rows still go to the in-memory tail, and GetLastRows ends each row with '\n'.
TEST_F(LogTest, LastRowsWithoutAFile) {
  CLog::Close();
  CLog::SetLevel(0);
  for (int i = 0; i < 150; ++i) CLog::State2(L"row " + platform::FromInt(i));
  const std::wstring rows = CLog::GetLastRows();
  const auto split = platform::Split(rows, L'\n');
  ASSERT_EQ(split.size(), 101u);  // 100 rows and the empty text after the last line end
  // 150 rows were written and 100 are kept, so rows 0 to 49 are gone: the first kept row is "row
  // 50" and index 99 is "row 149".
  EXPECT_TRUE(platform::EndsWith(split[0], L"] row 50"));
  EXPECT_TRUE(platform::EndsWith(split[99], L"] row 149"));
}

TEST_F(LogTest, AnUnopenableFileLeavesTheLogSilent) {
  CLog::Open(testsupport::ScratchFolder(), 0);  // a folder, not a file
  CLog::State2(L"still remembered");
  // Opening a folder fails, but the row still reaches the in-memory tail.
  EXPECT_TRUE(platform::EndsWith(CLog::GetLastRows(), L"still remembered\n"));
}

// A log that cannot be opened, or that a write fails on later (a full disk), says so once on
// standard error with the reason, and its error lines go there instead of nowhere.
TEST_F(LogTest, AnUnwritableFileIsToldOnceAndItsErrorLinesGoToStandardError) {
  // One path fails when it is opened (ENOENT), and /dev/full opens but fails on every write
  // (ENOSPC), so both a failed open and a failed later write are covered.
  const struct {
    const wchar_t* path;
    const char* reason;
  } cases[] = {{L"/proc/nosuch/prog.log", "No such file or directory"},
               {L"/dev/full", "No space left on device"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.path));
    testing::internal::CaptureStderr();
    CLog::Open(c.path, 0);
    CLog::State2(L"a state line");
    CLog::Bug2(L"first failure");
    CLog::Bug(L"second failure", L"detail", "/src/x.cpp", 7);
    const std::wstring unwritable = CLog::Unwritable();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string told = "The program log '" + platform::ToUtf8(c.path) +
                             "' cannot be written: " + c.reason + ".";
    EXPECT_EQ(platform::ToUtf8(unwritable), told);
    // find equal to rfind means the sentence appears at most once, although two error lines
    // followed; the ASSERT below proves it appears at all.
    EXPECT_EQ(err.find(told), err.rfind(told)) << err;
    ASSERT_NE(err.find(told + " Its error lines go to standard error instead.\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("] ERROR first failure\n"), std::string::npos) << err;
    EXPECT_NE(err.find("] ERROR second failure: detail (x.cpp:7)\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("a state line"), std::string::npos) << "only the details of errors";
  }
  // A log that can be written again is no longer said to be unwritable.
  CLog::Open(testsupport::NewScratchPath(L"good.log"), 0);
  // Opening a writable file clears the notice.
  EXPECT_EQ(CLog::Unwritable(), L"");
}

// Keeps each message as "caption|text", along with the last icon, and answers Ok without writing
// anything.
class RecordingUi : public platform::ConsoleUi {
 public:
  platform::MsgAnswer ShowMessage(const std::wstring& text, const std::wstring& caption,
                                  platform::MsgButtons, platform::MsgIcon icon,
                                  platform::MsgAnswer) override {
    shown.push_back(caption + L"|" + text);
    lastIcon = icon;
    return platform::MsgAnswer::Ok;
  }
  std::vector<std::wstring> shown;
  platform::MsgIcon lastIcon = platform::MsgIcon::None;
};

TEST_F(LogTest, BugWithMsgShowsTheText) {
  RecordingUi ui;
  platform::UiServices* previous = platform::SetUi(&ui);
  CLog::SetLevel(0);
  CLog::BugWithMsg(L"Cannot open the report");
  // Restored before the checks, so the local ui is no longer installed when it goes out of scope,
  // even if a check fails.
  platform::SetUi(previous);
  EXPECT_EQ(ui.shown, std::vector<std::wstring>{L"Error|Cannot open the report"});
  EXPECT_EQ(ui.lastIcon, platform::MsgIcon::Error);
  EXPECT_TRUE(platform::EndsWith(CLog::GetLastRows(), L"ERROR Cannot open the report\n"));
}

TEST_F(LogTest, SystemErrorTextsAndVersion) {
  std::wstring text;
  // Gives the system's text for an errno value.
  CLog::FormatLastError(&text, ENOENT);
  EXPECT_EQ(text, L"No such file or directory");
  EXPECT_TRUE(
      std::regex_match(platform::ToUtf8(CLog::VersionStr(1)), std::regex(R"(\d+\.\d+\.\d+)")));
}

}  // namespace
