// The main window's Run commands: one synchronous run of the project on the GUI thread, kept
// responsive by the run's idle callback, and the reports when it has ended.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "brunox/engine/app/BrunoxApp.h"
#include "brunox/engine/app/RunStopSignals.h"
#include "brunox/engine/run/BrunoxRunner.h"
#include "brunox/engine/reports/ExReport.h"
#include "brunox/engine/project/Project.h"
#include "brunox/engine/project/Task.h"
#include "brunox/ui/window/BrunoxDlg.h"
#include "brunox/ui/run/PageConsole.h"
#include "brunox/ui/run/PageGraph.h"
#include "brunox/ui/run/PageStat.h"
#include "brunox/ui/window/RunEventRelay.h"
#include "brunox/ui/window/StrModes.h"
#include "kavra/CDB.h"
#include "mervis/Log.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "platform/UiServices.h"

namespace {

ReportFailure StatementLogFailure() {
  const std::wstring path = g_runner->StatementLogPath();
  const std::wstring reason = g_runner->StatementLogFailure();
  return {path, L"The executed-statement log '" + path + L"' could not be written" +
                    (reason.empty() ? L"" : L": " + reason) + L"."};
}

// The tasks of the run that just ended whose threads failed, one line each with how many and the
// first thread's reason; a task that started no thread, with the run's error that names it.
std::vector<std::wstring> TaskFailures(const BrunoxRunner& runner, const Project& project) {
  std::vector<std::wstring> lines;
  for (size_t t = 0; t < project.Tasks.size(); ++t) {
    const Task& task = project.Tasks[t];
    if (!task.isActive) continue;
    const std::wstring name = L"Task '" + task.Name + L"'";
    int started = 0;
    int failed = 0;
    std::wstring first;
    for (int index : runner.TaskRecords(static_cast<int>(t), task.Threads)) {
      if (index < 0) continue;
      ++started;
      const std::wstring failure = runner.Record(index).Failure();
      if (failure.empty()) continue;
      ++failed;
      if (first.empty()) first = failure;
    }
    if (failed > 0) {
      lines.push_back(name + L": " + platform::FromInt(failed) + L" of " +
                      platform::FromInt(started) + (started == 1 ? L" thread" : L" threads") +
                      L" failed. The first: " + platform::TrimRight(first, L" \t\r\n"));
      continue;
    }
    if (started > 0) continue;
    for (const std::wstring& error : runner.RunErrors())
      if (platform::StartsWith(error, name)) {
        lines.push_back(error);
        break;
      }
  }
  return lines;
}

// The run's errors that the message after the run would not otherwise tell: not a task's line
// (`shown`), nor a file that could not be written. A dialog may have said one while the run
// lasted; the message after it lists every failure of the run in one place, as the console does.
std::vector<std::wstring> UntoldRunErrors(const BrunoxRunner& runner,
                                          const std::vector<std::wstring>& shown,
                                          const std::vector<ReportFailure>& unwritten) {
  const auto inShown = [&](const std::wstring& error) {
    for (const std::wstring& line : shown) {
      if (line.find(error) != std::wstring::npos) return true;
      // "Task 'x': why", where the task's line quotes the why as its first failure.
      const size_t colon = error.find(L"': ");
      if (platform::StartsWith(error, L"Task '") && colon != std::wstring::npos &&
          platform::StartsWith(line, error.substr(0, colon + 2)) &&
          line.find(error.substr(colon + 3)) != std::wstring::npos)
        return true;
    }
    for (const ReportFailure& failure : unwritten)
      if (failure.text == error) return true;
    return false;
  };
  std::vector<std::wstring> untold;
  for (const std::wstring& error : runner.RunErrors())
    if (!inShown(error)) untold.push_back(error);
  return untold;
}

}  // namespace

void CBrunoxDlg::OnRun(int runMode) {
  // A Run posted while a run is under way (the idle callback handles events) is ignored.
  if (running_ || !g_runner || g_runner->IsRunning()) return;
  CLog::State(L"CBrunoxDlg::OnRun");
  g_runner->RunMode = runMode;
  StoreProjectPages();
  ToolbarButtons(true);
  if (PageConsole* console = ConsolePage()) console->Rows().Clear();
  if (PageStat* stat = StatPage()) stat->OnClear();
  FillRunFields();

  const bool started = g_runner->CheckProject(&g_project) != 0;
  // What failed in the run, told in one message once it has ended: the tasks whose threads
  // failed, then the files that could not be written.
  std::vector<std::wstring> failedTasks;
  std::vector<std::wstring> runErrors;
  std::vector<ReportFailure> unwritten;
  if (started) {
    tree_->SelectPage(PageIndex::PageConsole);
    const TemporaryReportNames temporary = UseTemporaryReportNames();
    {
      // SIGTERM, SIGHUP and Ctrl-C in the terminal that started the window stop the run as the
      // Stop command does, so that its epilogues run and its log is whole.
      RunStopSignals stopSignals(*g_runner);
      g_runner->Run(&g_project);
    }
    if (PageConsole* console = ConsolePage()) {
      console->Refresh();
      // The load's time, as the rate: no prologue, epilogue, pause or dialog in it.
      console->ShowFinalTotals(g_runner->LoadSeconds(), g_runner->TotalExecs.load());
    }
    unwritten = WriteRunReports(*g_runner, g_project, *reports_);
    const bool reportsWritten = unwritten.empty();
    // With -q nobody reads the window: the run says how it went as console mode does, which
    // names its failures.
    if (app_.QuitAfterRun) {
      platform::ConsoleUi console;
      runStatus_ = app_.TellRunOutcome(console, !temporary.log);
    } else {
      failedTasks = TaskFailures(*g_runner, g_project);
      runStatus_ = CBrunoxApp::OutcomeOf(*g_runner).ExitStatus();
    }
    if (!g_runner->StatementLogComplete()) unwritten.push_back(StatementLogFailure());
    for (const BrunoxRunner::UnwrittenFile& file : g_runner->UnwrittenResultFiles())
      unwritten.push_back({file.file, file.text});
    if (!app_.QuitAfterRun) runErrors = UntoldRunErrors(*g_runner, failedTasks, unwritten);
    // The temporary names served this run only: a later run makes its own, and a Save never
    // writes them into the project.
    if (temporary.report) g_project.ReportFile.clear();
    if (temporary.log) g_project.SQLFile.clear();
    if (!reportsWritten && runStatus_ == CBrunoxApp::kExitOk) runStatus_ = CBrunoxApp::kExitRunFailed;
  } else {
    runStatus_ = CBrunoxApp::kExitNotRun;
  }

  // A sequential or grouped run lasts for one Run command.
  g_runner->RunMode = 0;
  ToolbarButtons(false);
  // The plans the run captured.
  pages_[PageIndex::PagePlugin]->LoadFromProject();
  // A project page entered during the run was shown as it was; now it may read the project.
  if (IsProjectPage(current_)) pages_[current_]->Activate();
  // Told once the window shows that the run has ended, all in one message.
  TellRunFailures(failedTasks, runErrors, unwritten);
  CLog::State(nullptr);
  // With -q the window closes after the run; with -r as well also when the run could not start,
  // as nobody is there to put the project right.
  if (app_.QuitAfterRun && (started || app_.RunAtStart)) CloseAfterRun();
}

void CBrunoxDlg::FillRunFields() {
  g_project.Console = app_.ConsoleMode() ? 1 : 0;
  // The connection the user made last; a main connection opened without the dialog (a test, a
  // profile the connector never saw) leaves the project's own.
  const CONN_INFO& made = connector_.Info.IsEmpty() && g_mainDB ? g_mainDB->Info : connector_.Info;
  if (!made.IsEmpty()) g_project.DefConnection = made;
  CBrunoxApp::ReadRunSettings(g_project);
  relay_ = std::make_unique<RunEventRelay>(*g_runner, *this, ConsolePage(), StatPage(),
                                           GraphPage());
  g_project.Callback = relay_->Callback();
  g_project.MainDB = g_mainDB;
}

CBrunoxDlg::TemporaryReportNames CBrunoxDlg::UseTemporaryReportNames() {
  // Fresh files each run: a name kept from an earlier run may point into a folder that has been
  // cleaned away since.
  TemporaryReportNames made;
  if (g_project.ReportFile.empty()) {
    g_project.ReportFile = NewTemporaryFile(L"bnxr", L".html");
    made.report = !g_project.ReportFile.empty();
  }
  if (g_project.SQLFile.empty()) {
    g_project.SQLFile = NewTemporaryFile(L"sqlr", L".txt");
    made.log = !g_project.SQLFile.empty();
  }
  return made;
}

void CBrunoxDlg::TellRunFailures(const std::vector<std::wstring>& tasks,
                                 const std::vector<std::wstring>& runErrors,
                                 const std::vector<ReportFailure>& unwritten) {
  if (tasks.empty() && runErrors.empty() && unwritten.empty()) return;
  std::wstring text;
  if (!tasks.empty()) {
    text = tasks.size() == 1 ? L"A task of the run failed:\n" : L"Tasks of the run failed:\n";
    // A reason may run over several lines: a blank line keeps the tasks apart.
    for (const std::wstring& line : tasks) text += L"\n" + line + L"\n";
    text += L"\nThe tooltip of a thread's status says why it failed.";
  }
  if (!runErrors.empty()) {
    if (!text.empty()) text += L"\n\n";
    text += L"The run reported errors:\n";
    for (const std::wstring& error : runErrors) text += L"\n" + error;
  }
  if (!unwritten.empty()) {
    if (!text.empty()) text += L"\n\n";
    text += unwritten.size() == 1 ? L"A file of the run could not be written:\n"
                                  : L"Files of the run could not be written:\n";
    for (const ReportFailure& failure : unwritten) text += L"\n" + failure.text;
  }
  // With -q nobody waits for the window: standard error and the exit status tell.
  platform::ConsoleUi console;
  platform::UiServices& ui = app_.QuitAfterRun ? console : platform::Ui();
  ui.MessageBox(text, L"Warning!", platform::MsgButtons::Ok, platform::MsgIcon::Error);
}

std::wstring CBrunoxDlg::NewTemporaryFile(const std::wstring& prefix, const std::wstring& suffix) {
  // Another user of the machine can neither guess the name nor put a file there first: the
  // folder is private and the file is made with a random name that did not exist.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) temporaryFolder_.clear();
    if (TemporaryFolder().empty()) break;
    std::string pattern =
        platform::NativePath(platform::JoinPath(temporaryFolder_, prefix + L"XXXXXX" + suffix));
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(platform::ToUtf8(suffix).size()));
    if (fd >= 0) {
      ::close(fd);
      return platform::FromUtf8(pattern);
    }
    // The folder may have been cleaned away since the last run: one more try in a new one.
  }
  const std::wstring text = L"Could not create a temporary file " + prefix + L"..." + suffix +
                           L" for the run's report in " + platform::TempFolder() + L".";
  CLog::Bug(text, L"CBrunoxDlg", __FILE__, __LINE__);
  platform::Ui().MessageBox(text, L"Warning!", platform::MsgButtons::Ok, platform::MsgIcon::Error);
  return {};
}

std::wstring CBrunoxDlg::TemporaryFolder() {
  if (temporaryFolder_.empty()) temporaryFolder_ = platform::MakePrivateTempFolder(L"brunox-run-");
  return temporaryFolder_;
}

void CBrunoxDlg::RemoveTemporaryFolder() {
  if (temporaryFolder_.empty()) return;
  namespace fs = std::filesystem;
  const fs::path folder(platform::NativePath(temporaryFolder_));
  temporaryFolder_.clear();
  std::error_code error;
  bool kept = false;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // A report handed to the desktop may still be loading in a browser or open in an editor.
    if (platform::HandedToDesktop(platform::FromUtf8(it->path().string()))) {
      kept = true;
      continue;
    }
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
  if (!kept) fs::remove(folder, error);
}

void CBrunoxDlg::CloseAfterRun() {
  if (closed_) return;
  FinishClosing();
  closed_ = true;
  close();
}

int CBrunoxDlg::ExitStatus() const { return app_.QuitAfterRun ? runStatus_ : CBrunoxApp::kExitOk; }
