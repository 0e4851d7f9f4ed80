/*
 * Checks the settings stores against an independent list of every key, with its store, type and
 * default. It then checks that values pass through save and load, export and import, and the
 * recent-projects list. It also covers how the settings file on disk is treated: user lines and
 * encodings kept, unreadable or binary files set aside under their own names, and notices and log
 * lines naming those copies. EngineTest supplies a config folder, configFolder_, that the stores
 * read and write. Helpers set every key to a distinct value and compare it back.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "brunox/engine/settings/SettingsStores.h"
#include "brunox/engine/tests/EngineTestSupport.h"
#include "mervis/Log.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "testsupport/TestEnv.h"

namespace {

using enginetest::EngineTest;
using namespace std::string_literals;

// The copies of `file` kept aside ("<file>.<date>-<time>[-n].bak"), sorted by name.
std::vector<std::wstring> KeptCopies(const std::wstring& file) {
  std::vector<std::wstring> kept;
  const std::wstring name = platform::FileNamePart(file);
  // The error_code overload means a folder that cannot be listed gives an empty list rather than
  // an exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(
           platform::NativePath(platform::FolderPart(file)), ec)) {
    const std::wstring found = platform::FromUtf8(entry.path().filename().string());
    // The match needs "<name>." at the start and ".bak" at the end. The file itself,
    // "settings.ini", is never counted.
    if (platform::StartsWith(found, name + L".") && platform::EndsWith(found, L".bak"))
      kept.push_back(platform::JoinPath(platform::FolderPart(file), found));
  }
  // Sorting by full path makes the order repeatable, whatever order the directory lists its
  // entries in.
  std::sort(kept.begin(), kept.end());
  return kept;
}

// One expected registration. store is a SettingsStore number, and def is the text default.
struct ExpectedKey {
  int store;
  const wchar_t* key;
  int type;
  const wchar_t* def;
};

// Written out independently of the registration code: a misspelt key is a real fault, since the
// rest of the program asks for these names.
const ExpectedKey kExpected[] = {
    {0, L"PackageFile0", S_TEXT, L""},  {0, L"PackageFile1", S_TEXT, L""},
    {0, L"PackageFile2", S_TEXT, L""},  {0, L"PackageFile3", S_TEXT, L""},
    {0, L"PackageFile4", S_TEXT, L""},  {0, L"PackageFile5", S_TEXT, L""},
    {0, L"PackageFile6", S_TEXT, L""},  {0, L"PackageFile7", S_TEXT, L""},
    {0, L"PackageFile8", S_TEXT, L""},  {0, L"PackageFile9", S_TEXT, L""},
    {0, L"LastFile", S_TEXT, L""},      {0, L"Library", S_TEXT, L""},
    {0, L"DoType", S_INT, L""},         {0, L"DoSeconds", S_TEXT, L"10"},
    {0, L"DoEach", S_TEXT, L"10"},      {0, L"DoAll", S_TEXT, L"50"},
    {0, L"DoAtLeast", S_TEXT, L"5"},    {0, L"StatByTask", S_INT, L"1"},
    {0, L"StatPeriod", S_INT, L"15"},   {0, L"StatPerPeriod", S_INT, L"1"},
    {0, L"StopOnError", S_INT, L"1"},   {0, L"isConnected", S_INT, L"0"},
    {0, L"vssUser", S_TEXT, L""},       {0, L"vssDB", S_TEXT, L""},
    {0, L"vssProject", S_TEXT, L""},    {0, L"vssFolder", S_TEXT, L""},
    {0, L"vssPassword", S_TEXT, L""},   {0, L"PP_W1", S_INT, L"330"},
    {0, L"PP_W2", S_INT, L"60"},        {0, L"PP_W3", S_INT, L"60"},
    {0, L"PC_W1", S_INT, L"190"},       {0, L"PC_W2", S_INT, L"70"},
    {0, L"PC_W3", S_INT, L"110"},       {0, L"PC_W4", S_INT, L"70"},
    {0, L"sl_W1", S_INT, L"45"},        {0, L"sl_W2", S_INT, L"80"},
    {0, L"sl_W3", S_INT, L"55"},        {0, L"sl_W4", S_INT, L"96"},
    {0, L"sl_W5", S_INT, L"55"},        {0, L"sl_W6", S_INT, L"65"},
    {0, L"sl_W7", S_INT, L"65"},        {0, L"sl_W8", S_INT, L"75"},
    {0, L"LogLevel", S_INT, L"0"},      {0, L"LogViewer", S_TEXT, L"xdg-open"},
    {0, L"ConsoleSQL", S_TEXT, L""},    {0, L"LogFilePath", S_TEXT, L""},
    {0, L"TruncateBigLog", S_INT, L"0"}, {0, L"TruncateSize", S_INT, L"10"},

    {1, L"ReportTitle", S_TEXT, L"Brunox Test Execution Report"},
    {1, L"TextProfile", S_TEXT, L""},
    {1, L"HtmlLanguage", S_TEXT, L"en-us"},
    {1, L"HtmlCharset", S_TEXT, L"iso-8859-1"},
    {1, L"RepShowSQL", S_INT, L"1"},    {1, L"rbExecuted", S_INT, L"1"},
    {1, L"rbAvgSpeed", S_INT, L"1"},    {1, L"rbAvgDuration", S_INT, L"1"},
    {1, L"rbMaxDuration", S_INT, L"1"}, {1, L"rbMinDuration", S_INT, L"1"},
    {1, L"rbDuration", S_INT, L"1"},    {1, L"rbConnect", S_INT, L"1"},
    {1, L"rbDisconnect", S_INT, L"1"},  {1, L"rbTaskPriority", S_INT, L"1"},
    {1, L"rbTaskInit", S_INT, L"1"},    {1, L"rbTaskTotal", S_INT, L"1"},

    {2, L"DefThreads", S_INT, L"1"},    {2, L"DefRows", S_INT, L"25"},
    {2, L"DefPriority", S_INT, L"1"},   {2, L"DefDelay", S_INT, L"1"},
    {2, L"DefDelay2", S_INT, L"1"},     {2, L"InitDelay", S_INT, L"0"},
    {2, L"DefExecCntr", S_INT, L"0"},   {2, L"MaxBlobSize", S_INT, L"1024"},
};

// Keeps table order, so the result can be compared directly with Keys() to check registration
// order.
std::vector<std::wstring> ExpectedKeys(int store) {
  std::vector<std::wstring> keys;
  for (const ExpectedKey& e : kExpected)
    if (e.store == store) keys.push_back(e.key);
  return keys;
}

// A value unlike any default: text keys get a text, integer keys a number.
std::wstring OtherValue(const ExpectedKey& e) {
  // Integer keys get 9000 plus their index in kExpected, so each is distinct: StatPeriod, row 18,
  // gets "9018". Text keys get a two-line value such as "value of LastFile\nsecond line", so every
  // round trip must carry a line break.
  return e.type == S_INT ? platform::FromInt(9000 + static_cast<int>(&e - kExpected))
                         : std::wstring(L"value of ") + e.key + L"\nsecond line";
}

void SetAllToOtherValues(CSettings& s) {
  // Sets every key through setStr, integer keys too. The check reads them back with getStr, so
  // "9018" must come back as the same text.
  for (const ExpectedKey& e : kExpected) s.setStr(e.store, e.key, OtherValue(e));
}

void ExpectAllOtherValues(const CSettings& s) {
  for (const ExpectedKey& e : kExpected)
    EXPECT_EQ(s.getStr(e.store, e.key), OtherValue(e)) << platform::ToUtf8(e.key);
}

// Defaults are read before any LoadData, so they can only come from registration. DoType has "" as
// its default, so its integer is whatever ToInt gives for "".
TEST_F(EngineTest, EveryKeyIsRegisteredInOrderWithTypeAndDefault) {
  CSettings s;
  const wchar_t* names[] = {L"General", L"Report", L"TaskDefaults"};
  for (int store = 0; store < kStoreCount; ++store) {
    ASSERT_NE(s.Page(store), nullptr);
    EXPECT_EQ(s.Page(store)->StoreName(), names[store]);
    EXPECT_EQ(s.Page(store)->Keys(), ExpectedKeys(store)) << "store " << store;
  }
  for (const ExpectedKey& e : kExpected) {
    SCOPED_TRACE(platform::ToUtf8(e.key));
    const CSettingsPage* page = s.Page(e.store);
    EXPECT_EQ(page->Type(e.key), e.type);
    EXPECT_EQ(page->Default(e.key), e.def);
    // Read before any LoadData: the registered default.
    EXPECT_EQ(s.getStr(e.store, e.key), e.def);
    EXPECT_EQ(s.getInt(e.store, e.key), platform::ToInt(e.def));
  }
  EXPECT_EQ(s.GetMainSettings(), s.Page(kStoreMain));
}

// SaveData(0) writes the file, but a second CSettings sees the values only after its own LoadData.
// Until then it still answers the registered defaults, such as 15.
TEST_F(EngineTest, StoredValuesWaitForLoadData) {
  {
    CSettings writer;
    writer.setInt(kStoreMain, L"StatPeriod", 42);
    writer.setStr(kStoreReport, L"ReportTitle", L"Nightly");
    writer.SaveData(0);
  }
  CSettings reader;
  EXPECT_EQ(reader.getInt(kStoreMain, L"StatPeriod"), 15);
  EXPECT_EQ(reader.getStr(kStoreReport, L"ReportTitle"), L"Brunox Test Execution Report");
  reader.LoadData();
  EXPECT_EQ(reader.getInt(kStoreMain, L"StatPeriod"), 42);
  EXPECT_EQ(reader.getStr(kStoreReport, L"ReportTitle"), L"Nightly");
}

// SaveData(1) on plain pages calls only the no-op Complete, so every value reaches the file
// unchanged.
TEST_F(EngineTest, SaveDataThenLoadDataRestoresAllStores) {
  {
    CSettings writer;
    SetAllToOtherValues(writer);
    writer.SaveData(1);
  }
  CSettings reader;
  reader.LoadData();
  ExpectAllOtherValues(reader);
}

// vssPassword is the one key flagged S_HIDDEN. The raw file bytes must hold the user name but not
// the password, while a fresh reader still gets the password back.
TEST_F(EngineTest, PasswordIsNotStoredAsPlainText) {
  CSettings s;
  s.setStr(kStoreMain, L"vssPassword", L"Pw-4711-unusual");
  s.setStr(kStoreMain, L"vssUser", L"User-4711-unusual");
  s.SaveData(0);
  const std::string file = enginetest::ReadBytes(configFolder_ + L"/settings.ini");
  EXPECT_NE(file.find("User-4711-unusual"), std::string::npos) << "settings file not found";
  EXPECT_EQ(file.find("Pw-4711-unusual"), std::string::npos);
  CSettings reader;
  reader.LoadData();
  EXPECT_EQ(reader.getStr(kStoreMain, L"vssPassword"), L"Pw-4711-unusual");
}

// The settings file is the user's as much as the program's: what the program does not know
// stays where it stands, a save that changes no value leaves the file alone, and a file that
// cannot be read is kept aside, named in the log, rather than written over.
TEST_F(EngineTest, SettingsFileKeepsWhatTheUserWrote) {
  const std::wstring file = configFolder_ + L"/settings.ini";
  const std::string written =
      "; my notes\n[General]\nMyOwnKey=keep me\nStatPeriod=20\n; about reports\n\n"
      "[Report]\nReportTitle=Mine\n";
  enginetest::WriteBytes(file, written);
  // The inode is taken before any save, so that a file replaced by a new one shows up as a
  // different inode.
  struct stat before {};
  ASSERT_EQ(stat(platform::NativePath(file).c_str(), &before), 0);
  {
    CSettings s;
    s.LoadData();
    s.SaveData(0);
    struct stat after {};
    ASSERT_EQ(stat(platform::NativePath(file).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written though no value changed";
    // StatPeriod is changed where it stands. LastFile is new, so it goes in after the last key of
    // [General] and before the "; about reports" comment.
    s.setInt(kStoreMain, L"StatPeriod", 30);
    s.setStr(kStoreMain, L"LastFile", L"/p.bxp");
    s.SaveData(0);
  }
  EXPECT_EQ(enginetest::ReadBytes(file),
            "; my notes\n[General]\nMyOwnKey=keep me\nStatPeriod=30\nLastFile=/p.bxp\n"
            "; about reports\n\n[Report]\nReportTitle=Mine\n");

  const std::wstring log = configFolder_ + L"/brunox.log";
  CLog::Open(log, 0);
  ASSERT_TRUE(platform::RemoveFile(file));
  // A FIFO in place of the file is something that cannot be read as settings. It must be moved
  // aside whole, not written through.
  ASSERT_EQ(mkfifo(platform::NativePath(file).c_str(), 0600), 0);
  {
    CSettings s;
    s.LoadData();
    s.SaveData(0);  // only defaults: nothing to write
    s.setInt(kStoreMain, L"StatPeriod", 31);
    s.SaveData(0);
  }
  CLog::Close();
  const std::vector<std::wstring> copies = KeptCopies(file);
  ASSERT_EQ(copies.size(), 1u);
  struct stat kept {};
  ASSERT_EQ(stat(platform::NativePath(copies[0]).c_str(), &kept), 0);
  EXPECT_TRUE(S_ISFIFO(kept.st_mode));
  // The file written in place of the FIFO holds only the one changed value, in the General
  // section.
  EXPECT_EQ(enginetest::ReadBytes(file), "[General]\nStatPeriod=31\n\n");
  EXPECT_NE(enginetest::ReadBytes(log).find(platform::ToUtf8(copies[0])), std::string::npos);
}

// A settings file that is no text is kept aside under a name of its own every time: a second
// one never replaces the first copy, which may be the only one of the user's settings. The log
// and the notice (standard error in console mode) name the copy and say its settings no longer
// apply.
TEST_F(EngineTest, EverySettingsFileKeptAsideKeepsACopyOfItsOwn) {
  const std::wstring file = configFolder_ + L"/settings.ini";
  const std::wstring log = configFolder_ + L"/brunox.log";
  // The lambda captures nothing, so the notices it collects live in a static vector, cleared here
  // for repeated runs.
  static std::vector<std::wstring> notices;
  notices.clear();
  _Settings::SetNoticeSink([](const std::wstring& text) { notices.push_back(text); });
  CLog::Open(log, 0);
  // The s suffix keeps the embedded NUL bytes in the strings. The first two still start with a
  // [General] section. The third has no section line, so its notice names no setting.
  const std::string junk[] = {"[General]\nStatPeriod=20\n\x01\x02\0 first"s,
                              "[General]\nStatPeriod=21\n\x01\x02\0 second"s,
                              "\x7F" "ELF\x02\x01\0\0 third"s};
  for (const std::string& bytes : junk) {
    enginetest::WriteBytes(file, bytes);
    CSettings s;
    s.LoadData();
    // Each round changes a value, so SaveData must write, and this file must then be set aside
    // before being replaced.
    s.setInt(kStoreMain, L"StatPeriod", 30);
    s.SaveData(0);
  }
  CLog::Close();
  _Settings::SetNoticeSink(nullptr);
  const std::vector<std::wstring> copies = KeptCopies(file);
  ASSERT_EQ(copies.size(), 3u);
  std::vector<std::string> kept;
  for (const std::wstring& copy : copies) kept.push_back(enginetest::ReadBytes(copy));
  // Copies and originals are compared as sorted contents, so the check does not depend on how the
  // copies' names order.
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> written(std::begin(junk), std::end(junk));
  std::sort(written.begin(), written.end());
  EXPECT_EQ(kept, written);
  ASSERT_EQ(notices.size(), 3u);
  // What the file still names is what no longer applies; its junk is no setting.
  EXPECT_NE(notices[0].find(L"(each is at its default until set again): [General] StatPeriod."),
            std::wstring::npos)
      << platform::ToUtf8(notices[0]);
  EXPECT_TRUE(platform::EndsWith(notices[2], L"(each is at its default until set again)."))
      << platform::ToUtf8(notices[2]);
  const std::string logged = enginetest::ReadBytes(log);
  for (const std::wstring& copy : copies) {
    EXPECT_NE(logged.find(platform::ToUtf8(copy)), std::string::npos) << logged;
    // Each copy is named in exactly one notice, and that notice also says its settings no longer
    // apply.
    const auto told = std::count_if(notices.begin(), notices.end(), [&](const std::wstring& n) {
      return n.find(L"kept as '" + copy + L"'") != std::wstring::npos &&
             n.find(L"None of the settings it held apply any more") != std::wstring::npos;
    });
    EXPECT_EQ(told, 1) << platform::ToUtf8(copy);
  }
}

// Written back in the encoding, with the byte-order mark and the line end it was read with, the
// file changes only in the lines of changed values. Latin-1 that cannot hold a value gives way to
// UTF-8; a file that is no text is kept whole aside. The log names the file either time.
TEST_F(EngineTest, SettingsFileKeepsItsEncodingAndLineEnds) {
  const std::wstring file = configFolder_ + L"/settings.ini";
  const std::wstring log = configFolder_ + L"/brunox.log";
  const std::string junk = "[General]\nStatPeriod=20\n\x01\x02\0\xFF\xFE\x7F junk\n"s;
  // A little-endian byte-order mark followed by the text in UTF-16LE.
  const auto utf16 = [](std::wstring_view text) {
    return "\xFF\xFE" + platform::ToUtf16Le(text);
  };
  struct Case {
    const char* name;
    std::string before;
    const wchar_t* lastFile;
    std::string after;
  };
  // Latin-1 keeps é as byte E9. Without room for the new value, the whole file, comment included,
  // becomes UTF-8. "UTF-8 with mark" has no final line end and gains one after StatPeriod. The
  // junk file is replaced by keys in registration order, LastFile (row 10) before StatPeriod (row
  // 18).
  const Case cases[] = {
      {"Latin-1", "; caf\xE9\n[General]\nStatPeriod=20\n", L"/caf\u00e9.bxp",
       "; caf\xE9\n[General]\nStatPeriod=30\nLastFile=/caf\xE9.bxp\n"},
      {"Latin-1 without room", "; caf\xE9\n[General]\nStatPeriod=20\n", L"/\u4e2d.bxp",
       "; caf\xC3\xA9\n[General]\nStatPeriod=30\nLastFile=/\xE4\xB8\xAD.bxp\n"},
      {"CR LF", "; notes\r\n[General]\r\nStatPeriod=20\r\n", L"/p.bxp",
       "; notes\r\n[General]\r\nStatPeriod=30\r\nLastFile=/p.bxp\r\n"},
      {"UTF-16", utf16(L"; caf\u00e9\r\n[General]\r\nStatPeriod=20\r\n"), L"/\u4e2d.bxp",
       utf16(L"; caf\u00e9\r\n[General]\r\nStatPeriod=30\r\nLastFile=/\u4e2d.bxp\r\n")},
      {"UTF-8 with mark", "\xEF\xBB\xBF[General]\nStatPeriod=20", L"/p.bxp",
       "\xEF\xBB\xBF[General]\nStatPeriod=30\nLastFile=/p.bxp\n"},
      {"junk", junk, L"/p.bxp", "[General]\nLastFile=/p.bxp\nStatPeriod=30\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier copies and the log are removed for each case, so the counts and log checks belong to
    // this case alone.
    for (const std::wstring& copy : KeptCopies(file)) platform::RemoveFile(copy);
    platform::RemoveFile(log);
    enginetest::WriteBytes(file, c.before);
    CLog::Open(log, 0);
    {
      CSettings s;
      s.LoadData();
      s.setInt(kStoreMain, L"StatPeriod", 30);
      s.setStr(kStoreMain, L"LastFile", c.lastFile);
      s.SaveData(0);
    }
    CLog::Close();
    EXPECT_EQ(enginetest::ReadBytes(file), c.after);
    const bool movedAside = c.before == junk;
    const std::vector<std::wstring> copies = KeptCopies(file);
    EXPECT_EQ(copies.size(), movedAside ? 1u : 0u);
    if (movedAside && copies.size() == 1) {
      EXPECT_EQ(enginetest::ReadBytes(copies[0]), junk);
    }
    // The log names the file only when it was moved aside or had to change from Latin-1 to UTF-8.
    const bool logged = movedAside || std::string_view(c.name) == "Latin-1 without room";
    EXPECT_EQ(enginetest::ReadBytes(log).find(platform::ToUtf8(file)) != std::string::npos, logged);
  }
}

TEST_F(EngineTest, ExportThenImportRestoresAllThreeStores) {
  const std::wstring ini = testsupport::NewScratchPath(L"exported.ini");
  {
    CSettings s;
    SetAllToOtherValues(s);
    s.Export(ini);
  }
  // A fresh folder ensures LoadData finds no settings file, so every value must come from the
  // import.
  UseFreshSettingsFolder();
  CSettings fresh;
  fresh.LoadData();
  fresh.Import(ini);
  ExpectAllOtherValues(fresh);
}

TEST_F(EngineTest, ImportRefusesAFileThatHoldsNoSettings) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  std::string binary;
  // 37 is odd, so over 256 steps each byte value appears exactly once, NUL (at i = 0) included.
  for (int i = 0; i < 256; ++i) binary += static_cast<char>((i * 37) & 0xFF);
  // Each reason is a fragment the error must hold. "[TaskDefaults]" only appears when all three
  // stores were checked and none matched.
  const Case cases[] = {
      {"binary", binary, "binary"},
      {"NUL bytes around the section", "\0[General]\0\nStatPeriod=99\n[Report]\nrbExecuted=0\n"s,
       "binary"},
      {"text without a section", "StatPeriod=99\nsome notes\n", "[General], [Report]"},
      {"another program's sections", "[Colors]\nStatPeriod=99\n", "[TaskDefaults]"},
      {"empty", "", "none of the sections"},
  };
  const std::wstring ini = testsupport::NewScratchPath(L"import.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enginetest::WriteBytes(ini, c.bytes);
    CSettings s;
    s.LoadData();
    std::wstring error;
    EXPECT_FALSE(s.Import(ini, &error));
    EXPECT_NE(error.find(ini), std::wstring::npos) << platform::ToUtf8(error);
    EXPECT_NE(error.find(platform::FromUtf8(c.reason)), std::wstring::npos)
        << platform::ToUtf8(error);
    // After every refusal the stores still hold their defaults, 15 and 1, so a refused file
    // changed nothing.
    EXPECT_EQ(s.getInt(kStoreMain, L"StatPeriod"), 15);
    EXPECT_EQ(s.getInt(kStoreReport, L"rbExecuted"), 1);
  }

  // One store's section is settings enough; the others keep their values.
  enginetest::WriteBytes(ini, "; mine\n[Report]\nrbExecuted=0\n");
  CSettings s;
  std::wstring error;
  EXPECT_TRUE(s.Import(ini, &error)) << platform::ToUtf8(error);
  EXPECT_EQ(s.getInt(kStoreReport, L"rbExecuted"), 0);
  EXPECT_EQ(s.getInt(kStoreMain, L"StatPeriod"), 15);

  // A file that does not exist is refused through the read error, which must still name the file.
  platform::RemoveFile(ini);
  EXPECT_FALSE(s.Import(ini, &error));
  EXPECT_NE(error.find(ini), std::wstring::npos) << platform::ToUtf8(error);
}

TEST_F(EngineTest, StoreNumberOutOfRangeReadsNothingAndWritesNothing) {
  CSettings s;
  for (int store : {-1, 3, 1000}) {
    s.setStr(store, L"LastFile", L"x");
    s.setInt(store, L"StatPeriod", 99);
    EXPECT_EQ(s.getStr(store, L"ReportTitle"), L"");
    EXPECT_EQ(s.getInt(store, L"StatPeriod"), 0);
    EXPECT_EQ(s.Page(store), nullptr);
  }
  // Writes to a bad store number must not reach the main store: LastFile stays "" and StatPeriod
  // stays 15.
  EXPECT_EQ(s.getStr(kStoreMain, L"LastFile"), L"");
  EXPECT_EQ(s.getInt(kStoreMain, L"StatPeriod"), 15);
}

// A page as the window makes it: records the hooks SaveData calls.
struct RecordingTaskPage : PageSettingsTask {
  bool window = false;
  std::vector<std::wstring>* calls = nullptr;
  void DataExchange(bool toStore) override {
    calls->push_back(toStore ? L"exchange" : L"show");
    // Writes into the store during the exchange, so the later reader shows that exchange runs
    // before the store's own SaveData.
    setInt(L"DefThreads", 33);  // as if read from the page's edit control
  }
  void Complete() override { calls->push_back(L"complete"); }
  bool HasWindow() const override { return window; }
};

TEST_F(EngineTest, SaveDataTakesPageValuesOnlyWhenAsked) {
  std::vector<std::wstring> calls;
  auto page = std::make_unique<RecordingTaskPage>();
  page->calls = &calls;
  RecordingTaskPage* raw = page.get();
  CSettings s(std::make_unique<PageSettingsMain>(), std::make_unique<PageSettingsReport>(),
              std::move(page));

  s.SaveData(0);
  EXPECT_TRUE(calls.empty());
  // Complete runs even without a window, while DataExchange waits for HasWindow.
  s.SaveData(1);  // no window yet: nothing to read from
  EXPECT_EQ(calls, std::vector<std::wstring>({L"complete"}));
  calls.clear();
  raw->window = true;
  s.SaveData(1);
  EXPECT_EQ(calls, std::vector<std::wstring>({L"exchange", L"complete"}));

  // A fresh CSettings reading 33 proves that the exchanged value was saved by the same SaveData(1)
  // call.
  CSettings reader;
  reader.LoadData();
  EXPECT_EQ(reader.getInt(kStoreTask, L"DefThreads"), 33);
}

// Reads the ten keys by their literal names, not through RecentFileKey, so a wrong key name would
// show.
std::vector<std::wstring> RecentList(const CSettings& s) {
  std::vector<std::wstring> list;
  for (int i = 0; i < 10; ++i)
    list.push_back(s.getStr(kStoreMain, L"PackageFile" + platform::FromInt(i)));
  return list;
}

// Fills all ten slots as /p/f0.bxp to /p/f9.bxp, with slot i holding fi.
void FillRecent(CSettings& s) {
  for (int i = 0; i < 10; ++i) {
    const std::wstring n = platform::FromInt(i);
    s.setStr(kStoreMain, L"PackageFile" + n, L"/p/f" + n + L".bxp");
  }
}

TEST_F(EngineTest, AddRecentFileKeepsAPathAlreadyListed) {
  // A path already listed in the first, a middle or the last slot leaves the whole list unchanged.
  for (const wchar_t* present : {L"/p/f0.bxp", L"/p/f4.bxp", L"/p/f9.bxp"}) {
    CSettings s;
    FillRecent(s);
    const std::vector<std::wstring> before = RecentList(s);
    s.AddRecentFile(present);
    EXPECT_EQ(RecentList(s), before) << platform::ToUtf8(present);
  }
}

TEST_F(EngineTest, AddRecentFileShiftsAndDropsTheOldest) {
  CSettings s;
  FillRecent(s);
  // Not a duplicate, so all entries shift: f9 drops off and F4 takes slot 0.
  s.AddRecentFile(L"/p/F4.bxp");  // differs in case only: a different file on Linux
  std::vector<std::wstring> expected = {L"/p/F4.bxp"};
  for (int i = 0; i < 9; ++i) expected.push_back(L"/p/f" + platform::FromInt(i) + L".bxp");
  EXPECT_EQ(RecentList(s), expected);

  // The list is saved at once.
  CSettings reader;
  reader.LoadData();
  EXPECT_EQ(RecentList(reader), expected);
}

// The third call finds /a.bxp in slot 1 and leaves it there. A listed path is not moved to the
// front.
TEST_F(EngineTest, AddRecentFileFillsAnEmptyList) {
  CSettings s;
  s.AddRecentFile(L"/a.bxp");
  s.AddRecentFile(L"/b.bxp");
  s.AddRecentFile(L"/a.bxp");
  EXPECT_EQ(s.getStr(kStoreMain, L"PackageFile0"), L"/b.bxp");
  EXPECT_EQ(s.getStr(kStoreMain, L"PackageFile1"), L"/a.bxp");
  EXPECT_EQ(s.getStr(kStoreMain, L"PackageFile2"), L"");
}

// Stored project paths name the same file whatever folder the program starts in next; a link
// the user chose stays a link.
TEST_F(EngineTest, ProjectPathsAreStoredAbsolute) {
  // Traced: "p.bxp" goes first as here/p.bxp. The next two calls resolve to the same path and
  // change nothing. here/older.bxp matches the relative "older.bxp", so that entry stays relative.
  // The link is kept as a link, not resolved, and goes first.
  const std::wstring here = platform::FromUtf8(std::filesystem::current_path().string());
  const std::wstring link = testsupport::NewScratchPath(L"link.bxp");
  ASSERT_EQ(symlink("elsewhere.bxp", platform::NativePath(link).c_str()), 0);
  CSettings s;
  s.setStr(kStoreMain, L"PackageFile0", L"older.bxp");  // stored so before: it stays
  s.AddRecentFile(L"p.bxp");
  s.AddRecentFile(L"./sub/../p.bxp");
  s.AddRecentFile(here + L"/p.bxp");
  s.AddRecentFile(here + L"/older.bxp");
  s.AddRecentFile(link);
  EXPECT_EQ(RecentList(s), std::vector<std::wstring>({link, here + L"/p.bxp", L"older.bxp", L"",
                                                      L"", L"", L"", L"", L"", L""}));
  // "." is dropped and the path is made absolute; "" stays "".
  s.SetLastFile(L"sub/./p.bxp");
  EXPECT_EQ(s.getStr(kStoreMain, L"LastFile"), here + L"/sub/p.bxp");
  s.SetLastFile(L"");
  EXPECT_EQ(s.getStr(kStoreMain, L"LastFile"), L"");
}

// Compares each task key's table default with the value a freshly built task store answers before
// any load.
TEST(RegisteredTaskDefault, MatchesTheTaskStore) {
  PageSettingsTask page;
  for (const std::wstring& key : page.Keys())
    EXPECT_EQ(RegisteredTaskDefault(key), page.getInt(key)) << platform::ToUtf8(key);
  EXPECT_EQ(RegisteredTaskDefault(L"NoSuchKey"), 0);
}

}  // namespace
