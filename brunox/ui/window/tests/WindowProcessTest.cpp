// The program started in window mode as a user starts it, in a process of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "brunox/engine/settings/SettingsStores.h"
#include "brunox/tests/AppTestSupport.h"
#include "brunox/ui/window/tests/WindowFixture.h"
#include "kavra/CDB.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "testsupport/TestEnv.h"

namespace {

using namespace std::chrono_literals;

// Reads or writes the settings of a program run as that program sees them.
class RunSettings {
 public:
  explicit RunSettings(const WindowProcess& run) {
    const char* own = std::getenv("BRUNOX_CONFIG_DIR");
    if (own) own_ = own;
    setenv("BRUNOX_CONFIG_DIR", run.ConfigFolder().c_str(), 1);
    settings_ = std::make_unique<CSettings>();
    settings_->LoadData();
  }
  ~RunSettings() {
    settings_.reset();
    if (own_.empty()) unsetenv("BRUNOX_CONFIG_DIR");
    else setenv("BRUNOX_CONFIG_DIR", own_.c_str(), 1);
  }
  CSettings* operator->() { return settings_.get(); }

 private:
  std::string own_;
  std::unique_ptr<CSettings> settings_;
};

// A project that runs at once (-r -q): its exit status 0 tells that it was the one opened.
std::wstring RunnableProject(const std::wstring& name) {
  Project project;
  project.Tasks = {apptest::MakeTask(L"SELECT 1", 1, 1)};
  return apptest::WriteSqliteProject(name, project);
}

// brunox -r -q -@<profile> <named>, with `last` as the setting LastFile; the profile connects.
std::unique_ptr<WindowProcess> StartNamed(const std::wstring& named, const std::wstring& last) {
  const std::string profile = platform::ToUtf8(last);
  auto brunox = std::make_unique<WindowProcess>(
      std::vector<std::string>{"-r", "-q", "-@" + profile, platform::ToUtf8(named)},
      std::vector<std::string>{"QT_QPA_PLATFORM=offscreen"});
  {
    RunSettings settings(*brunox);
    settings->setStr(kStoreMain, L"LastFile", last);
    settings->SaveData(0);
  }
  brunox->Start();
  return brunox;
}

TEST(WindowProcess, MissingNamedProjectStartsUntitledAndSaysSo) {
  const std::wstring last = RunnableProject(L"last.bxp");
  const std::wstring missing = testsupport::NewScratchPath(L"missing.bxp");
  auto brunox = StartNamed(missing, last);
  // The empty untitled project is refused by the run, where the last project would have run.
  EXPECT_EQ(1, brunox->Wait(120s)) << brunox->Err();
  EXPECT_NE(std::string::npos,
            brunox->Err().find("Project file '" + platform::ToUtf8(missing) + "' not found."))
      << brunox->Err();
  EXPECT_NE(std::string::npos, brunox->Err().find("Your test project is empty")) << brunox->Err();
}

TEST(WindowProcess, ValueFileNamedAsProjectIsRefusedAndLeftAlone) {
  const std::wstring last = RunnableProject(L"last.bxp");
  const std::wstring values = testsupport::NewScratchPath(L"cities.txt");
  const std::string content = "Berlin\nParis\nRome\n";
  ASSERT_TRUE(platform::WriteFileBytes(values, content));
  auto brunox = StartNamed(values, last);
  EXPECT_EQ(1, brunox->Wait(120s)) << brunox->Err();
  EXPECT_NE(std::string::npos,
            brunox->Err().find("'" + platform::ToUtf8(values) + "' is not a project file"))
      << brunox->Err();
  std::string after;
  ASSERT_TRUE(platform::ReadFileBytes(values, after));
  EXPECT_EQ(content, after);
  // The window closed on an untitled project: the value file is not the next start's project.
  RunSettings settings(*brunox);
  EXPECT_NE(values, settings->getStr(kStoreMain, L"LastFile"));
}

// A project whose number keys hold no whole number is not opened as another number (Threads=abc
// as no thread): the window names the key and its text and keeps the file as it is.
TEST(WindowProcess, ProjectWithANumberKeyThatIsNoNumberIsRefusedAndLeftAlone) {
  const std::wstring last = RunnableProject(L"last.bxp");
  const std::wstring named = RunnableProject(L"threads.bxp");
  std::string content;
  ASSERT_TRUE(platform::ReadFileBytes(named, content));
  const size_t at = content.find("\nThreads=1\n");
  ASSERT_NE(std::string::npos, at);
  content.replace(at, 11, "\nThreads=abc\n");
  ASSERT_TRUE(platform::WriteFileBytes(named, content));
  auto brunox = StartNamed(named, last);
  EXPECT_EQ(1, brunox->Wait(120s)) << brunox->Err();
  EXPECT_NE(std::string::npos, brunox->Err().find("[Task0] Threads=\"abc\"")) << brunox->Err();
  std::string after;
  ASSERT_TRUE(platform::ReadFileBytes(named, after));
  EXPECT_EQ(content, after);
}

TEST(WindowProcess, WithoutDisplaySaysHowToGetOneAndFails) {
  WindowProcess brunox({"-x"}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  brunox.Start();
  const int status = brunox.Wait(60s);
  EXPECT_NE(0, status);
  EXPECT_NE(-1, status);
  EXPECT_NE(std::string::npos,
            brunox.Err().find("brunox needs a display for its window (set DISPLAY, or "
                              "QT_QPA_PLATFORM=offscreen), or run a project in console mode: "
                              "brunox -c project.bxp"))
      << brunox.Err();
}

// The SQLite database beside a project of WriteSqliteProject, connected.
std::unique_ptr<CDB> DatabaseBeside(const std::wstring& projectPath) {
  std::unique_ptr<CDB> db(CDB::newDB(0));
  CONN_INFO info;
  info.Kind = CONN_STRING;
  info.ConnString = testsupport::SqliteConnString(platform::FolderPart(projectPath) + L"/db.sqlite");
  EXPECT_EQ(0, db->OpenConnection(&info)) << platform::ToUtf8(db->ErrorText);
  return db;
}

std::wstring FirstValue(CDB& db, const std::wstring& query) {
  std::wstring value;
  if (db.Execute(query) != 0 || db.Fetch() != 0) return L"(" + db.ErrorText + L")";
  db.GetColumnText(1, &value, nullptr);
  return value;
}

// The same command line runs the same run with and without the window: on the database of the
// -@ profile, not on the project's own.
TEST(WindowProcess, ProfileIsTheConnectionOfTheRunAsInConsoleMode) {
  Project project;
  project.Tasks = {apptest::MakeTask(L"insert into marks values (1)", 1, 1)};
  const std::wstring own = apptest::WriteSqliteProject(L"own.bxp", project);
  const std::wstring profile = apptest::WriteSqliteProject(L"profile.bxp");
  ASSERT_EQ(0, DatabaseBeside(profile)->Execute(L"create table marks(n integer)"));
  const std::string profileSwitch = "-@" + platform::ToUtf8(profile);
  for (const std::vector<std::string>& mode :
       {std::vector<std::string>{"-c"}, std::vector<std::string>{"-r", "-q"}}) {
    std::vector<std::string> args = mode;
    args.insert(args.end(), {profileSwitch, platform::ToUtf8(own)});
    WindowProcess brunox(args, {"QT_QPA_PLATFORM=offscreen"});
    brunox.Start();
    EXPECT_EQ(0, brunox.Wait(120s)) << mode[0] << "\n" << brunox.Both();
  }
  EXPECT_EQ(L"2", FirstValue(*DatabaseBeside(profile), L"select count(*) from marks"));
}

// A profile that is not there connects nothing in either mode: the run does not start.
TEST(WindowProcess, MissingProfileConnectsNothingAsInConsoleMode) {
  Project project;
  project.Tasks = {apptest::MakeTask(L"select 1", 1, 1)};
  const std::wstring own = apptest::WriteSqliteProject(L"own.bxp", project);
  const std::wstring missing = testsupport::NewScratchPath(L"missing.ini");
  for (const std::vector<std::string>& mode :
       {std::vector<std::string>{"-c"}, std::vector<std::string>{"-r", "-q"}}) {
    std::vector<std::string> args = mode;
    args.insert(args.end(), {"-@" + platform::ToUtf8(missing), platform::ToUtf8(own)});
    WindowProcess brunox(args, {"QT_QPA_PLATFORM=offscreen"});
    brunox.Start();
    EXPECT_EQ(1, brunox.Wait(120s)) << mode[0] << "\n" << brunox.Both();
    EXPECT_NE(std::string::npos, brunox.Err().find("Connection profile '" +
                                                   platform::ToUtf8(missing) + "' not found."))
        << mode[0] << "\n" << brunox.Both();
  }
}

// A DISPLAY left behind by ssh or tmux names an X server that is gone.
TEST(WindowProcess, UnreachableDisplayIsToldNotACrash) {
  std::string display = ":987";
  while (platform::FileExists(L"/tmp/.X11-unix/X" + platform::FromUtf8(display.substr(1))))
    display = ":" + std::to_string(std::stoi(display.substr(1)) + 1);
  // A data folder of its own: a start that has no window registers no file type there.
  const std::wstring data = platform::FolderPart(testsupport::NewScratchPath(L"x")) + L"/data";
  WindowProcess brunox({"-x"}, {"DISPLAY=" + display, "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                "XDG_SESSION_TYPE", "XDG_DATA_HOME=" + platform::ToUtf8(data)});
  brunox.Start();
  EXPECT_EQ(1, brunox.Wait(60s)) << brunox.Err();
  EXPECT_NE(std::string::npos,
            brunox.Err().find("brunox could not open the display for its window (DISPLAY=" +
                              display + ")"))
      << brunox.Err();
  EXPECT_NE(std::string::npos, brunox.Err().find("run a project in console mode")) << brunox.Err();
  EXPECT_FALSE(platform::FileExists(data + L"/applications/brunox.desktop"));
  EXPECT_FALSE(platform::FileExists(data + L"/mime/packages/brunox-bxp.xml"));

  // The same start with a display it can open registers the type.
  WindowProcess opened({"-x"},
                       {"QT_QPA_PLATFORM=offscreen", "XDG_DATA_HOME=" + platform::ToUtf8(data)});
  opened.Start();
  const std::wstring entry = data + L"/applications/brunox.desktop";
  for (int waited = 0; waited < 60 && !platform::FileExists(entry); ++waited)
    EXPECT_EQ(-1, opened.Wait(500ms)) << opened.Err();
  EXPECT_TRUE(platform::FileExists(entry)) << opened.Err();
}

TEST(WindowProcess, OffscreenWindowKeepsRunningWithTheProject) {
  WindowProcess brunox({"-x", BRUNOX_EXAMPLES_DIR "/minimal/minimal.bxp"},
                       {"QT_QPA_PLATFORM=offscreen"});
  brunox.Start();
  EXPECT_EQ(-1, brunox.Wait(2s)) << brunox.Err();
  // The destructor ends it.
}

}  // namespace
