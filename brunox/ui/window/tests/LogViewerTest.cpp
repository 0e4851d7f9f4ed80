// View Log: the program the setting LogViewer names, else the desktop's opener, else a message
// that says what to set; and a desktop opener that cannot open a file (the log, a help page) is
// told.
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "brunox/engine/settings/SettingsStores.h"
#include "brunox/ui/common/CommandIds.h"
#include "brunox/ui/window/tests/WindowFixture.h"
#include "mervis/Log.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "sompel/QtUi.h"
#include "sompel/SmApp.h"
#include "testsupport/ModalAnswerer.h"
#include "testsupport/TestEnv.h"

namespace {

class LogViewerTest : public WindowTest {
 protected:
  // One log line is written first so that the log file exists; View Log would otherwise only
  // report that the file has not been written yet.
  void SetUp() override {
    WindowTest::SetUp();
    OpenWindow();
    CLog::State2(L"a line, so that the log file is there");
    log = CLog::FilePath();
    ASSERT_TRUE(platform::FileExists(log)) << platform::ToUtf8(log);
  }
  // The records are cleared so each check sees only this command's starts and messages; the
  // command reports Done even when it only shows a message.
  void View() {
    ui.started.clear();
    ui.messages.clear();
    EXPECT_EQ(CBrunoxDlg::CommandResult::Done, window->OnCommand(kCmdLogView));
  }
  std::wstring log;
};

// Sets PATH for the object's lifetime.
class PathForTest {
 public:
  // An unset PATH is saved as an empty string, and setenv in the destructor puts the saved value
  // back.
  explicit PathForTest(const std::string& path) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", path.c_str(), 1);
  }
  ~PathForTest() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

TEST_F(LogViewerTest, TheProgramTheSettingNamesShowsTheLog) {
  // "mousepad" is neither empty nor "xdg-open", so it is started directly with the log path as its
  // only argument.
  g_settings->setStr(kStoreMain, L"LogViewer", L"mousepad");
  View();
  ASSERT_EQ(1u, ui.started.size());
  EXPECT_EQ(L"mousepad", ui.started[0].first);
  EXPECT_EQ(std::vector<std::wstring>{log}, ui.started[0].second);
  EXPECT_TRUE(ui.messages.empty());
}

// Starts programs for real, as the window does, and records the messages.
struct SpawningUi : testsupport::RecordingUi {
  bool StartProgram(const std::wstring& program, const std::vector<std::wstring>& args,
                    std::wstring* error = nullptr) override {
    // Real starts make the error text the system's own, so the reasons tested below come from
    // WhyNotStarted and not from a recorded string.
    return platform::SpawnDetached(program, args, error);
  }
};

TEST_F(LogViewerTest, AViewerThatCannotBeStartedIsNamedWithTheReason) {
  const std::wstring bin = platform::FolderPart(testsupport::NewScratchPath(L"bin"));
  const std::wstring notRunnable = bin + L"/viewer.txt";
  // A script that would run but has mode 0644, so starting it is refused for lack of execute
  // permission.
  ASSERT_TRUE(platform::WriteFileBytes(notRunnable, "#!/bin/sh\nexit 0\n"));
  ASSERT_EQ(0, ::chmod(platform::NativePath(notRunnable).c_str(), 0644));
  PathForTest onlyBin(platform::ToUtf8(bin));
  SpawningUi spawning;
  // Traced through WhyNotStarted: "notepad.exe" has no '/' and is looked up in a PATH of only the
  // bin folder, so the message lists that folder. A path to a missing file gets "no such file".
  // For the script and for the folder, the same refusal is told apart by whether the path is a
  // folder.
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"notepad.exe", L"no program of that name is in the folders of PATH (" + bin + L")"},
      {bin + L"/missing-viewer", L"there is no such file"},
      {notRunnable, L"no execute permission"},
      {bin, L"it is a folder"},
  };
  for (const auto& [viewer, reason] : cases) {
    SCOPED_TRACE(platform::ToUtf8(viewer));
    g_settings->setStr(kStoreMain, L"LogViewer", viewer);
    spawning.messages.clear();
    EXPECT_EQ(CBrunoxDlg::CommandResult::Done, window->OnCommand(kCmdLogView));
    ASSERT_EQ(1u, spawning.messages.size());
    const std::wstring& text = spawning.messages[0].text;
    EXPECT_NE(std::wstring::npos, text.find(L"'" + viewer + L"'")) << platform::ToUtf8(text);
    EXPECT_NE(std::wstring::npos, text.find(reason)) << platform::ToUtf8(text);
    EXPECT_NE(std::wstring::npos, text.find(log)) << platform::ToUtf8(text);
    EXPECT_EQ(platform::MsgIcon::Warning, spawning.messages[0].icon);
  }
}

// What the system said is what the message says, also when nothing seen from here explains it.
TEST_F(LogViewerTest, AViewerThatCannotBeStartedIsToldWithTheSystemsReason) {
  testsupport::RecordingUi busy;
  // "Text file busy" matches neither ENOENT nor EACCES, so after the "cannot start sh: " prefix is
  // removed it is passed on unchanged and ends the sentence with a full stop.
  busy.startError = L"cannot start sh: Text file busy";
  g_settings->setStr(kStoreMain, L"LogViewer", L"sh");
  EXPECT_EQ(CBrunoxDlg::CommandResult::Done, window->OnCommand(kCmdLogView));
  ASSERT_EQ(1u, busy.messages.size());
  const std::wstring& text = busy.messages[0].text;
  EXPECT_NE(std::wstring::npos, text.find(L"'sh' (setting LogViewer) could not be started to show " +
                                          log + L": Text file busy.\n"))
      << platform::ToUtf8(text);
}

TEST_F(LogViewerTest, WithoutADesktopOpenerTheMessageNamesTheSetting) {
  // An empty scratch folder as the only PATH entry, so no "xdg-open" can be found.
  const std::string empty = platform::ToUtf8(platform::FolderPart(testsupport::NewScratchPath(L"bin")));
  PathForTest noOpener(empty);
  // An empty setting and "xdg-open" both take the desktop-opener path, so both must produce the
  // same advice.
  for (const wchar_t* setting : {L"", L"xdg-open"}) {
    SCOPED_TRACE(platform::ToUtf8(setting));
    g_settings->setStr(kStoreMain, L"LogViewer", setting);
    View();
    EXPECT_TRUE(ui.started.empty());
    ASSERT_EQ(1u, ui.messages.size());
    // No settings page has the field: the message names the file and the key to set.
    EXPECT_NE(std::wstring::npos, ui.messages[0].text.find(L"LogViewer="))
        << platform::ToUtf8(ui.messages[0].text);
    EXPECT_NE(std::wstring::npos, ui.messages[0].text.find(configFolder + L"/settings.ini"))
        << platform::ToUtf8(ui.messages[0].text);
    EXPECT_NE(std::wstring::npos, ui.messages[0].text.find(log));
  }
}

TEST_F(LogViewerTest, TheDesktopOpenerIsTheDefault) {
  const std::wstring bin = platform::FolderPart(testsupport::NewScratchPath(L"bin"));
  const std::wstring opener = bin + L"/xdg-open";
  // A script that exits 0 is enough for the opener to count as found in PATH.
  ASSERT_TRUE(platform::WriteFileBytes(opener, "#!/bin/sh\nexit 0\n"));
  ASSERT_EQ(0, ::chmod(platform::NativePath(opener).c_str(), 0755));
  PathForTest withOpener(platform::ToUtf8(bin));
  g_settings->setStr(kStoreMain, L"LogViewer", L"xdg-open");
  View();
  ASSERT_EQ(1u, ui.started.size());
  EXPECT_EQ(L"xdg-open", ui.started[0].first);  // the seam's desktop opener
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LogViewerTest, AnOpenerThatFindsNoProgramIsToldWithTheFile) {
  // xdg-open's answer on a desktop with nothing set up for the file: status 3, a line on stderr.
  const std::wstring bin = platform::FolderPart(testsupport::NewScratchPath(L"bin"));
  const std::wstring opener = bin + L"/xdg-open";
  ASSERT_TRUE(platform::WriteFileBytes(
      opener, "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n"));
  ASSERT_EQ(0, ::chmod(platform::NativePath(opener).c_str(), 0755));
  // A help folder with only an index page, so the help command below has a real file to hand to
  // the same opener.
  const std::wstring help = platform::FolderPart(testsupport::NewScratchPath(L"help"));
  const std::wstring page = platform::JoinPath(help, L"index.html");
  ASSERT_TRUE(platform::WriteFileBytes(page, "<html></html>"));
  CSmApp::SetHelpFolder(help);
  PathForTest withOpener(platform::ToUtf8(bin));
  g_settings->setStr(kStoreMain, L"LogViewer", L"");
  // Real Qt services with two queued Ok answers, one for each message box this test expects.
  QtUiServices qt(window.get());
  testsupport::ModalAnswerer answer;
  answer.Button(QMessageBox::Ok);
  answer.Button(QMessageBox::Ok);

  EXPECT_EQ(CBrunoxDlg::CommandResult::Done, window->OnCommand(kCmdLogView));
  // The opener runs as a separate process, so its failure is reported later; the wait allows up to
  // 10 seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer.Texts.size() == 1; }, 10000));
  const std::wstring viewLog = answer.Texts.value(0).toStdWString();
  EXPECT_NE(std::wstring::npos, viewLog.find(L"'" + log + L"'")) << platform::ToUtf8(viewLog);
  EXPECT_NE(std::wstring::npos, viewLog.find(L"status 3")) << platform::ToUtf8(viewLog);
  // The log has a program of its own to fall back on: the message says where to name it.
  EXPECT_NE(std::wstring::npos, viewLog.find(L"LogViewer=")) << platform::ToUtf8(viewLog);

  // The same failing opener for a help page: the message names the page but gives no LogViewer
  // advice, as that setting is only for the log.
  EXPECT_EQ(CBrunoxDlg::CommandResult::Done, window->OnCommand(kCmdHelpIndex));
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer.Texts.size() == 2; }, 10000));
  const std::wstring helpPage = answer.Texts.value(1).toStdWString();
  EXPECT_NE(std::wstring::npos, helpPage.find(L"'" + page + L"'")) << platform::ToUtf8(helpPage);
  EXPECT_EQ(std::wstring::npos, helpPage.find(L"LogViewer=")) << platform::ToUtf8(helpPage);
  // Set back here because the folder was changed directly, without the ShippedHelp guard used in
  // the help tests.
  CSmApp::SetHelpFolder(L"");
}

}  // namespace
