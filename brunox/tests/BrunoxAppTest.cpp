/*
 * These tests drive the application object through command-line parsing, start-up, console runs,
 * file-type registration and the visualizer launch. Each test creates a RecordingUi before the app
 * and then reads the messages, console text and started programs it collected. Projects are
 * written to scratch paths by helpers. RunApp passes arguments the way main() would. Besides exit
 * codes, the tests check that the globals g_mainDB, g_settings and g_runner are null again after a
 * start. They also check that only window starts write the desktop registration.
 */
#include "brunox/engine/app/BrunoxApp.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <utility>
#include <vector>

#include "brunox/engine/run/BrunoxRunner.h"
#include "brunox/engine/project/Project.h"
#include "brunox/engine/settings/SettingsStores.h"
#include "brunox/tests/AppTestSupport.h"
#include "platform/Folders.h"
#include "platform/Limits.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "testsupport/RecordingUi.h"
#include "testsupport/TestEnv.h"

namespace {

using testsupport::RecordingUi;

// Runs the application object with the given arguments, as main() does.
int RunApp(CBrunoxApp& app, std::vector<std::string> args) {
  // Run reads argv[0] as the program name, so a name is put in front and the test's own arguments
  // start at argv[1].
  args.insert(args.begin(), "brunox");
  std::vector<char*> argv;
  // The pointers lead into the strings owned by args, which live until this function returns, so
  // they stay valid for the whole of Run.
  for (auto& a : args) argv.push_back(a.data());
  app.Run(static_cast<int>(argv.size()), argv.data());
  // The status is read from ExitCode after Run rather than taken from Run itself.
  return app.ExitCode();
}

using apptest::MakeTask;
using apptest::WriteSqliteProject;

// A project with one task that runs `sql` once on one thread.
std::wstring OneStatementProject(const std::wstring& name, const std::wstring& sql) {
  Project p;
  p.Tasks.push_back(MakeTask(sql, 1, 1));
  return WriteSqliteProject(name, p);
}

// An empty part always counts as contained, since find of an empty string returns 0.
bool Contains(const std::wstring& text, const std::wstring& part) {
  return text.find(part) != std::wstring::npos;
}

// ParseParam is fed one argument at a time, and each switch sets its own flag. A quoted existing
// path loses its quotes and is stored in both FileList and ProjectArgument. An empty message list
// shows that none of these steps warned.
TEST(CommandLine, SwitchesAndFiles) {
  RecordingUi ui;
  const std::wstring project = WriteSqliteProject(L"cmd.bxp");
  CBrunoxApp app;
  app.ParseParam(L"/r");
  EXPECT_EQ(1, app.RunAtStart);
  app.ParseParam(L"-q");
  EXPECT_EQ(1, app.QuitAfterRun);
  app.ParseParam(L"-x");
  EXPECT_EQ(1, app.NoConnect);
  app.ParseParam(L"\"" + project + L"\"");
  ASSERT_EQ(1u, app.FileList.size());
  EXPECT_EQ(project, app.FileList[0]);
  EXPECT_EQ(project, app.ProjectArgument);
  app.ParseParam(L"-c");
  EXPECT_TRUE(app.ConsoleMode());
  EXPECT_TRUE(ui.messages.empty());
}

TEST(CommandLine, MissingProjectIsRememberedNotListed) {
  // A path that starts with '/' is a file even when it does not exist, never a switch.
  CBrunoxApp app;
  app.ParseParam(L"\"/no/such/file.bxp\"");
  // The missing path is kept as ProjectArgument but left out of FileList, so a later step can
  // report the named project as not found.
  EXPECT_TRUE(app.FileList.empty());
  EXPECT_EQ(L"/no/such/file.bxp", app.ProjectArgument);
}

// The cases cover an unknown letter, a long option, an uppercase known letter, two letters joined,
// a bare dash and the slash form. Each one ends with kExitNotRun and exactly one message holding
// the error and the usage text.
TEST(CommandLine, WrongSwitchesAreUsageErrors) {
  // Switch letters compare with case; a known letter with more after it is no switch either.
  for (const char* wrong : {"-z", "--foo", "-C", "-cq", "-", "/z"}) {
    RecordingUi ui;
    CBrunoxApp app;
    EXPECT_EQ(CBrunoxApp::kExitNotRun, RunApp(app, {"-c", wrong})) << wrong;
    ASSERT_EQ(1u, ui.messages.size()) << wrong;
    EXPECT_TRUE(Contains(ui.messages[0].text, L"Unknown switch '" + platform::FromUtf8(wrong) +
                                                  L"'.\nUsage: brunox"))
        << platform::ToUtf8(ui.messages[0].text);
    EXPECT_TRUE(Contains(ui.messages[0].text, L"-h, --help"));
    // No "console mode" line in the console shows that the start stopped before any run began.
    EXPECT_FALSE(Contains(ui.console, L"console mode")) << "nothing runs";
  }
}

// Both project names appear in the error, in the order they were given.
TEST(CommandLine, TwoProjectsAreAUsageError) {
  RecordingUi ui;
  CBrunoxApp app;
  EXPECT_EQ(CBrunoxApp::kExitNotRun, RunApp(app, {"-c", "a.bxp", "b.bxp"}));
  ASSERT_EQ(1u, ui.messages.size());
  EXPECT_TRUE(Contains(ui.messages[0].text,
                       L"More than one project file was named: 'a.bxp' and 'b.bxp'."));
}

// Every spelling of help exits with kExitOk and writes exactly UsageText to the console, with no
// message box.
TEST(CommandLine, HelpListsTheSwitches) {
  for (const char* help : {"-h", "--help", "/h"}) {
    RecordingUi ui;
    CBrunoxApp app;
    EXPECT_EQ(CBrunoxApp::kExitOk, RunApp(app, {"-c", help})) << help;
    EXPECT_EQ(CBrunoxApp::UsageText(), ui.console);
    EXPECT_TRUE(ui.messages.empty());
  }
  // The trailing space after each short switch matches the switch as listed, not any longer text
  // that starts with the same letters.
  for (const wchar_t* line : {L"-c ", L"-r ", L"-q ", L"-x ", L"-@profile ", L"-h, --help"})
    EXPECT_TRUE(Contains(CBrunoxApp::UsageText(), line)) << platform::ToUtf8(line);
}

TEST(StartUp, RaisesTheOpenFileLimit) {
  rlimit limit{};
  ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &limit));
  // If the hard limit is 64 or less, lowering the soft limit to 64 would not leave a lower value
  // that start-up could visibly raise.
  if (limit.rlim_max <= 64) GTEST_SKIP() << "hard limit too low to lower the soft one";
  rlimit lowered = limit;
  lowered.rlim_cur = 64;
  // A process may always lower its own soft limit, so this call sets up the state that start-up
  // must undo.
  ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &lowered));
  RecordingUi ui;
  CBrunoxApp app;
  RunApp(app, {"-h"});
  ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &lowered));
  // The soft limit must reach the hard limit exactly, e.g. soft 64 with hard 524288 ends at
  // 524288.
  EXPECT_EQ(limit.rlim_max, lowered.rlim_cur);
}

TEST(CommandLine, ProfileSwitch) {
  RecordingUi ui;
  CBrunoxApp app;
  // A bare -@ gives a warning captioned "Warning!" and leaves Profile empty rather than failing
  // the start.
  app.ParseParam(L"-@");
  EXPECT_TRUE(app.Profile.empty());
  ASSERT_EQ(1u, ui.messages.size());
  EXPECT_EQ(L"-@ switch without profile was specified.", ui.messages[0].text);
  EXPECT_EQ(L"Warning!", ui.messages[0].caption);
  // The slash form works too, and the quotes around a name with a space are stripped.
  app.ParseParam(L"/@\"my profile.ini\"");
  EXPECT_EQ(L"my profile.ini", app.Profile);
}

TEST(ConsoleMode, ProjectsWithNothingToRunAreRefused) {
  RecordingUi ui;
  const std::wstring empty = WriteSqliteProject(L"empty.bxp");
  CBrunoxApp app;
  EXPECT_EQ(CBrunoxApp::kExitNotRun, RunApp(app, {"-c", platform::ToUtf8(empty)}));
  // "Connected: " in the console shows the connection is made before the project is checked for
  // tasks.
  EXPECT_TRUE(Contains(ui.console, L"Connected: ")) << platform::ToUtf8(ui.console);
  EXPECT_TRUE(ui.Saw(L"Your test project is empty.\nPlease add at least one task before execution."));
  EXPECT_FALSE(Contains(ui.console, L"Run finished"));
  EXPECT_EQ(nullptr, g_mainDB);  // freed at the end of start-up
  EXPECT_EQ(nullptr, g_settings);

  // The same app object is run again, now with a project whose only task is marked inactive, which
  // gets its own refusal.
  Project inactive;
  inactive.Tasks.push_back(MakeTask(L"select 1", 2, 1));
  inactive.Tasks.back().isActive = 0;
  const std::wstring path = WriteSqliteProject(L"inactive.bxp", inactive);
  EXPECT_EQ(CBrunoxApp::kExitNotRun, RunApp(app, {"-c", platform::ToUtf8(path)}));
  EXPECT_TRUE(ui.Saw(L"Your test project has no active task.\nPlease make at least one task "
                     L"active before execution."));
  EXPECT_FALSE(Contains(ui.console, L"Run finished"));
}

TEST(ConsoleMode, ThreadlessRunIsNotASuccess) {
  RecordingUi ui;
  Project p;
  // The task asks for zero threads, so the runner starts but executes nothing. That is reported as
  // "Nothing ran" with kExitNotRun instead of a success.
  p.Tasks.push_back(MakeTask(L"select 1", 0, 1));
  const std::wstring path = WriteSqliteProject(L"nothreads.bxp", p);
  CBrunoxApp app;
  EXPECT_EQ(CBrunoxApp::kExitNotRun, RunApp(app, {"-c", platform::ToUtf8(path)}));
  EXPECT_TRUE(Contains(ui.console, L"0 threads, 0 executions")) << platform::ToUtf8(ui.console);
  ASSERT_EQ(1u, ui.messages.size());
  EXPECT_TRUE(Contains(ui.messages[0].text, L"Nothing ran")) << platform::ToUtf8(ui.messages[0].text);
}

// Two threads each run three times, so the summary must say 6 executions. SQLBefore creates the
// table the inserts need, and zero delays keep the run short.
TEST(ConsoleMode, RunsTheProjectAndWritesTheStatementLog) {
  RecordingUi ui;
  const std::wstring path = testsupport::NewScratchPath(L"work.bxp");
  const std::wstring folder = platform::FolderPart(path);
  Project p;
  p.DefConnection.Kind = CONN_STRING;
  p.DefConnection.ConnString = testsupport::SqliteConnString(folder + L"/work.sqlite");
  p.DoType = kRunByTaskCounts;
  p.SQLFile = folder + L"/statements.txt";
  Task task;
  task.Name = L"insert";
  task.SQL = L"insert into t values (1)";
  task.SQLBefore = L"create table t(x int)";
  task.Threads = 2;
  task.ExecCntr = 3;
  task.Delay = task.DelayMax = 0;
  p.Tasks.push_back(task);
  ASSERT_EQ(1, p.Save(path));

  CBrunoxApp app;
  EXPECT_EQ(CBrunoxApp::kExitOk, RunApp(app, {"-c", platform::ToUtf8(path)}));
  EXPECT_TRUE(Contains(ui.console, L" s: 2 threads, 6 executions (")) << platform::ToUtf8(ui.console);
  EXPECT_TRUE(Contains(ui.console, L"per second), 0 failed rounds.\n"))
      << platform::ToUtf8(ui.console);
  EXPECT_NE(std::wstring::npos, ui.console.find(L"Executed-statement log: " + p.SQLFile + L"\n"))
      << platform::ToUtf8(ui.console);
  std::string bytes;
  ASSERT_TRUE(platform::ReadFileBytes(p.SQLFile, bytes));
  // The first two bytes are the UTF-16LE byte-order mark and are checked separately, so only the
  // rest is decoded.
  const std::wstring text = platform::FromUtf16Le(bytes.substr(2));
  EXPECT_EQ("\xFF\xFE", bytes.substr(0, 2));
  size_t lines = 0;
  // Each CRLF ends one line. The search resumes two characters past each match, so a pair is never
  // counted twice.
  for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at + 2))
    ++lines;
  // Seven line ends means one header line plus 2 × 3 = 6 executed statements.
  EXPECT_EQ(7u, lines) << "a header and six statements";
  EXPECT_EQ(nullptr, g_runner) << "the runner lives as long as the start-up";
  EXPECT_TRUE(ui.messages.empty());
}

// Stores `path` as the setting LastFile of the test's settings folder.
void SetLastFile(const std::wstring& path) {
  // A fresh settings object is written out, so the next app start reads LastFile from the test's
  // settings folder.
  CSettings settings;
  settings.setStr(kStoreMain, L"LastFile", path);
  settings.SaveData(0);
}

// Three cases share one RecordingUi, so messages pile up: a usable LastFile runs and becomes
// g_project.Path. An empty one gives message 0, and one naming a missing file gives message 1,
// which names both the path and the setting.
TEST(ConsoleMode, WithoutProjectArgumentUsesLastFile) {
  RecordingUi ui;
  const std::wstring project = OneStatementProject(L"last.bxp", L"select 1");
  SetLastFile(project);
  CBrunoxApp app;
  EXPECT_EQ(CBrunoxApp::kExitOk, RunApp(app, {"-c"}));
  EXPECT_EQ(project, g_project.Path);

  SetLastFile(L"");
  EXPECT_EQ(CBrunoxApp::kExitNotRun, RunApp(app, {"-c"}));
  ASSERT_EQ(1u, ui.messages.size());
  EXPECT_TRUE(Contains(ui.messages[0].text, L"No project file was named, and the setting LastFile"))
      << platform::ToUtf8(ui.messages[0].text);

  const std::wstring gone = testsupport::NewScratchPath(L"gone.bxp");
  SetLastFile(gone);
  EXPECT_EQ(CBrunoxApp::kExitNotRun, RunApp(app, {"-c"}));
  ASSERT_EQ(2u, ui.messages.size());
  EXPECT_TRUE(Contains(ui.messages[1].text, L"Project file '" + gone + L"' not found.\n"
                                            L"The project was named by the setting LastFile"))
      << platform::ToUtf8(ui.messages[1].text);
}

// The failure message starts with a fixed line, carries the driver's error text and ends with the
// log path under StateFolder.
TEST(ConsoleMode, ConnectionFailureNamesTheErrorAndTheLog) {
  RecordingUi ui;
  const std::wstring path = testsupport::NewScratchPath(L"bad.bxp");
  Project p;
  p.DefConnection.Kind = CONN_STRING;
  p.DefConnection.ConnString = L"Driver=NoSuchDriver;Database=x;";
  p.Tasks.push_back(MakeTask(L"select 1", 1, 1));
  ASSERT_EQ(1, p.Save(path));
  CBrunoxApp app;
  EXPECT_EQ(CBrunoxApp::kExitNotRun, RunApp(app, {"-c", platform::ToUtf8(path)}));
  ASSERT_EQ(1u, ui.messages.size());
  const std::wstring& text = ui.messages[0].text;
  EXPECT_TRUE(platform::StartsWith(text, L"Could not restore connection from the project properties.\n"));
  EXPECT_TRUE(Contains(text, L"NoSuchDriver")) << platform::ToUtf8(text);
  EXPECT_TRUE(platform::EndsWith(text, L"See the log for details: " + platform::StateFolder() +
                                           L"/brunox.log"))
      << platform::ToUtf8(text);
}

TEST(ConsoleMode, ProjectWithoutConnectionSaysSo) {
  RecordingUi ui;
  const std::wstring path = testsupport::NewScratchPath(L"noconn.bxp");
  // The project has a [Package] and one task but no [DefConnection] section, so it is refused
  // before any connect is tried.
  ASSERT_TRUE(platform::WriteTextFileUtf8(path, L"[Package]\nTasks=1\n[Task0]\nSQL=select 1\n"));
  CBrunoxApp app;
  EXPECT_EQ(CBrunoxApp::kExitNotRun, RunApp(app, {"-c", platform::ToUtf8(path)}));
  ASSERT_EQ(1u, ui.messages.size());
  EXPECT_TRUE(Contains(ui.messages[0].text, L"names no database connection: its [DefConnection]"))
      << platform::ToUtf8(ui.messages[0].text);
}

// The project's own connection names a driver that does not exist, so kExitOk can only come from
// using the profile project's working connection.
TEST(ConsoleMode, ProfileFileOverridesProjectConnection) {
  RecordingUi ui;
  const std::wstring profileProject = WriteSqliteProject(L"profile.bxp");
  const std::wstring path = testsupport::NewScratchPath(L"p.bxp");
  Project p;
  p.DefConnection.Kind = CONN_STRING;
  p.DefConnection.ConnString = L"Driver=NoSuchDriver;";
  p.DoType = kRunByTaskCounts;
  p.Tasks.push_back(MakeTask(L"select 1", 1, 1));
  ASSERT_EQ(1, p.Save(path));
  CBrunoxApp app;
  EXPECT_EQ(CBrunoxApp::kExitOk,
            RunApp(app, {"-c", "-@" + platform::ToUtf8(profileProject), platform::ToUtf8(path)}));

  // A profile that is not there is an error, not a quiet fall-back to the project's connection.
  const std::wstring good = OneStatementProject(L"good.bxp", L"select 1");
  EXPECT_EQ(CBrunoxApp::kExitNotRun, RunApp(app, {"-c", "-@/no/such/profile.ini",
                                                  platform::ToUtf8(good)}));
  EXPECT_TRUE(ui.Saw(L"Connection profile '/no/such/profile.ini' not found."));

  // A profile that cannot connect is named as the connection that failed.
  const std::wstring broken = testsupport::NewScratchPath(L"broken.ini");
  ASSERT_TRUE(platform::WriteFileBytes(
      broken, "[Connection]\nKind=1\nConnString=Driver=NoSuchDriver;\n"));
  EXPECT_EQ(CBrunoxApp::kExitNotRun,
            RunApp(app, {"-c", "-@" + platform::ToUtf8(broken), platform::ToUtf8(good)}));
  EXPECT_TRUE(platform::StartsWith(ui.messages.back().text,
                                   L"Could not connect with the connection profile '" + broken +
                                       L"'.\n"))
      << platform::ToUtf8(ui.messages.back().text);

  // Nor one whose number keys hold text: ManualCommit=yes would run with autocommit on.
  const std::wstring words = testsupport::NewScratchPath(L"words.ini");
  // ManualCommit holds a word where a whole number is expected. The profile is refused, and the
  // message lists each bad key with its section and quoted value.
  ASSERT_TRUE(platform::WriteFileBytes(
      words, "[Connection]\nKind=1\nConnString=Driver=SQLite3;Database=x.sqlite;\n"
             "ManualCommit=yes\n"));
  EXPECT_EQ(CBrunoxApp::kExitNotRun,
            RunApp(app, {"-c", "-@" + platform::ToUtf8(words), platform::ToUtf8(good)}));
  EXPECT_TRUE(ui.Saw(L"The connection profile '" + words +
                     L"' cannot be used as written: these keys must hold a whole number or "
                     L"nothing, and do not:\n  [Connection] ManualCommit=\"yes\""));
}

TEST(WindowMode, WithoutWindowSaysSoAndFails) {
  RecordingUi ui;
  CBrunoxApp app;
  // With no ShowMainWindow set, a window start fails with status 1 and one message.
  EXPECT_EQ(1, RunApp(app, {}));
  ASSERT_EQ(1u, ui.messages.size());
  bool shown = false;
  // Once a window function is set, its return value becomes the program's status, and no further
  // messages are added.
  app.ShowMainWindow = [&](CBrunoxApp&) {
    shown = true;
    return 0;
  };
  EXPECT_EQ(0, RunApp(app, {}));
  // The window's own status is the program's.
  app.ShowMainWindow = [](CBrunoxApp&) { return CBrunoxApp::kExitNotRun; };
  EXPECT_EQ(CBrunoxApp::kExitNotRun, RunApp(app, {}));
  EXPECT_TRUE(shown);
  EXPECT_EQ(1u, ui.messages.size());
}

// A window start as the program with a window makes it, its display opened: the window itself
// is not needed here.
int StartWindow(CBrunoxApp& app, std::vector<std::string> args) {
  app.ShowMainWindow = [](CBrunoxApp& started) {
    started.RegisterProjectFileType();
    return CBrunoxApp::kExitOk;
  };
  return RunApp(app, std::move(args));
}

TEST(StartUp, RegistersProjectFileTypeOnce) {
  RecordingUi ui;
  CBrunoxApp app;
  StartWindow(app, {"-x"});
  // Registration writes a MIME package matching *.bxp with the type's description, plus a desktop
  // entry under DataHome.
  const std::wstring mime = platform::DataHome() + L"/mime/packages/brunox-bxp.xml";
  std::wstring text;
  ASSERT_TRUE(platform::ReadTextFile(mime, text));
  EXPECT_NE(std::wstring::npos, text.find(L"*.bxp"));
  EXPECT_NE(std::wstring::npos, text.find(L"Ovra DB Brunox Project"));
  EXPECT_TRUE(platform::FileExists(platform::DataHome() + L"/applications/brunox.desktop"));
}

// Every start registers the file type, but the desktop's database is rebuilt only when the
// registration was missing or said something else.
TEST(StartUp, RebuildsTheDesktopDatabaseOnlyWhenTheRegistrationChanged) {
  const std::wstring desktop = platform::DataHome() + L"/applications/brunox.desktop";
  // Removing the entry first makes the first start see a missing registration, so the expected
  // counts are 1, then 0 for an unchanged one, then 1 after the entry is altered.
  platform::RemoveFile(desktop);
  const auto rebuilds = [](const RecordingUi& ui) {
    int n = 0;
    // Each started program named update-mime-database adds 1, since the bool comparison converts
    // to 0 or 1.
    for (const auto& [program, args] : ui.started) n += program == L"update-mime-database";
    return n;
  };
  for (const int expected : {1, 0, 1}) {
    RecordingUi ui;
    CBrunoxApp app;
    StartWindow(app, {"-x"});
    EXPECT_EQ(rebuilds(ui), expected);
    if (expected == 0) {
      // The program moved since: the entry names a program that is no longer there.
      ASSERT_TRUE(platform::WriteFileBytes(desktop, "[Desktop Entry]\nExec=/gone\n"));
    }
  }
  std::string entry;
  ASSERT_TRUE(platform::ReadFileBytes(desktop, entry));
  // The third start has rewritten the altered entry, so its stale Exec line is gone.
  EXPECT_EQ(entry.find("/gone"), std::string::npos);
}

// The desktop opens project files with the window: -h, a console run and a start the program
// cannot make (a wrong switch, a build without the window) write nothing into the user's data
// folder.
TEST(StartUp, OnlyWindowStartsRegisterTheFileType) {
  const std::wstring desktop = platform::DataHome() + L"/applications/brunox.desktop";
  const std::wstring mime = platform::DataHome() + L"/mime/packages/brunox-bxp.xml";
  platform::RemoveFile(desktop);
  platform::RemoveFile(mime);
  const std::wstring project = OneStatementProject(L"noregister.bxp", L"select 1");
  // The five starts are help, a console run, a console run of a missing project, an unknown switch
  // and a window start without a window function.
  const std::vector<std::vector<std::string>> starts = {
      {"-h"}, {"-c", platform::ToUtf8(project)}, {"-c", "/no/such/project.bxp"}, {"-k"}, {"-x"}};
  for (const std::vector<std::string>& args : starts) {
    RecordingUi ui;
    CBrunoxApp app;
    RunApp(app, args);
    // args[0] names the failing start in the test output.
    EXPECT_FALSE(platform::FileExists(desktop)) << args[0];
    EXPECT_FALSE(platform::FileExists(mime)) << args[0];
    EXPECT_TRUE(ui.started.empty()) << args[0];
  }
  RecordingUi ui;
  CBrunoxApp app;
  StartWindow(app, {"-x"});
  EXPECT_TRUE(platform::FileExists(desktop));
  EXPECT_TRUE(platform::FileExists(mime));
}

TEST(Visualizer, MissingReportOrProgramIsReported) {
  RecordingUi ui;
  CBrunoxApp app;
  app.VisualizerPath = L"/no/such/vis/DBBrunoxVisualizer";
  // A missing report is told with the caption "Visualizer", and nothing is started.
  app.ShowSqlReport(L"/no/such/report.bnxrep");
  ASSERT_EQ(1u, ui.messages.size());
  EXPECT_EQ(L"The report file '/no/such/report.bnxrep' does not exist or inaccessible",
            ui.messages[0].text);
  EXPECT_EQ(L"Visualizer", ui.messages[0].caption);
  EXPECT_TRUE(ui.started.empty());

  const std::wstring report = testsupport::NewScratchPath(L"log.txt");
  ASSERT_TRUE(platform::WriteTextFileUtf8(report, L"x"));
  // The report exists but the program does not, which is also reported instead of launched.
  app.ShowSqlReport(report);  // the report exists but the visualizer does not
  EXPECT_EQ(2u, ui.messages.size());
  EXPECT_TRUE(ui.started.empty());

  app.VisualizerPath = report;  // any existing file stands in for the program
  app.LaunchVisualizer({L"a b.txt", L"c"});
  ASSERT_EQ(1u, ui.started.size());
  // Arguments reach the started program as separate items, unchanged, even one that contains a
  // space.
  EXPECT_EQ((std::vector<std::wstring>{L"a b.txt", L"c"}), ui.started[0].second);

  // A program that is there but cannot be started is told with the system's reason.
  ui.startError = L"cannot start " + report + L": Permission denied";
  app.LaunchVisualizer({L"a b.txt"});
  ASSERT_EQ(3u, ui.messages.size());
  EXPECT_EQ(L"The visualizer program '" + report + L"' could not be started: cannot start " +
                report + L": Permission denied.",
            ui.messages[2].text);
}

}  // namespace
