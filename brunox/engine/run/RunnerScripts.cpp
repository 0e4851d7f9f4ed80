// The prologue and epilogue scripts of the tasks: their statements, their failures and the stop
// that reaches them.
#include <chrono>
#include <vector>

#include "brunox/engine/project/Project.h"
#include "brunox/engine/run/BrunoxRunner.h"
#include "brunox/engine/run/ScriptCall.h"
#include "kavra/CDB.h"
#include "kavra/Parse.h"
#include "mervis/Log.h"
#include "platform/Text.h"

namespace {

// A statement as a message quotes it: scripts hold long ones.
std::wstring QuotedStatement(const std::wstring& statement) {
  constexpr size_t kLongest = 200;
  const std::wstring text = platform::Trim(statement, L" \t\r\n");
  if (text.size() <= kLongest) return L"'" + text + L"'";
  return L"'" + text.substr(0, kLongest) + L"...'";
}

// A driver's message on one line, as the list of run errors has one line per error.
std::wstring OneLine(const std::wstring& text) {
  std::wstring line = platform::Trim(text, L" \t\r\n");
  for (wchar_t& c : line)
    if (c == L'\r' || c == L'\n') c = L' ';
  return line;
}

}  // namespace

void BrunoxRunner::RequestStop() {
  Stop = 1;
  StopRequests.fetch_add(1);
}

bool BrunoxRunner::RunSQL(Task& task, int index, bool prologue) {
  const std::wstring& script = prologue ? task.SQLBefore : task.SQLAfter;
  // Without a connection the task's connect failed, which is a run error of its own.
  if (script.empty() || !task.DB) return true;
  const wchar_t* const which = prologue ? L"prologue" : L"epilogue";
  if (!task.DB->IsConnected()) {
    scriptFailed_ = true;
    ReportRunError(platform::Format(L"The %ls of task '%ls' was not run: its connection is closed.",
                                    which, task.Name.c_str()));
    return false;
  }
  CLog::State(L"BrunoxRunner::RunSQL");
  std::vector<std::wstring> statements;
  if (task.UseParser) {
    CParse parser(task.DB->DBMS);
    parser.Parse(script, 0);
    statements = std::move(parser.Statements);
  } else {
    statements.push_back(script);
  }
  bool toTheEnd = true;
  for (const std::wstring& statement : statements) {
    std::wstring error;
    bool lost = false;
    const ScriptStatementEnd end = RunScriptStatement(task, index, statement, &error, &lost);
    if (end == ScriptStatementEnd::kSucceeded) continue;
    scriptFailed_ = true;
    toTheEnd = false;
    if (end == ScriptStatementEnd::kCancelled) {
      ReportRunError(platform::Format(L"The %ls of task '%ls' was cancelled by the stop at the "
                                      L"statement %ls.",
                                      which, task.Name.c_str(),
                                      QuotedStatement(statement).c_str()));
      break;
    }
    if (end == ScriptStatementEnd::kLeftBehind) {
      ReportRunError(platform::Format(
          L"The %ls of task '%ls' had not returned from the statement %ls %d s after the stop "
          L"(%d s after it was cancelled); the run ended without it.",
          which, task.Name.c_str(), QuotedStatement(statement).c_str(),
          static_cast<int>(RunStopRules::kCancelGraceSeconds + kAbandonAfterCancelSeconds),
          static_cast<int>(kAbandonAfterCancelSeconds)));
      break;
    }
    CLog::Bug(error, statement, __FILE__, __LINE__);
    ReportRunError(platform::Format(L"The %ls of task '%ls' failed at the statement %ls: %ls%ls",
                                    which, task.Name.c_str(), QuotedStatement(statement).c_str(),
                                    OneLine(error).c_str(),
                                    lost ? L" (the connection was lost)" : L""));
    // The window shows the error in a dialog (the load of a group's tasks released earlier runs
    // meanwhile).
    const int answer = AskUser([&] { return Notify(kRunScriptError, 0, 0, error, statement); });
    if (answer != 1 || lost) break;
    toTheEnd = true;  // the user chose to go on with the script
  }
  CLog::State(nullptr);
  return toTheEnd;
}

BrunoxRunner::ScriptStatementEnd BrunoxRunner::RunScriptStatement(Task& task, int index,
                                                                  const std::wstring& statement,
                                                                  std::wstring* error,
                                                                  bool* lost) {
  // The stop that ended the load does not cut the epilogue short; a stop asked for meanwhile does.
  const bool stoppedBefore = Stop != 0;
  const int requestsBefore = StopRequests.load();
  ScriptCall call(ThreadOf(task.DB), task.DB, statement);
  double stopSeenAt = -1;
  double lastCancelAt = -1;
  bool cancelled = false;
  while (!call.WaitFor(std::chrono::milliseconds(50))) {
    // The tasks of a group released before this one run meanwhile.
    if (loadClock_.InStep()) {
      FollowPause();
      ApplyStopRules();
    }
    if (!Stop || (stoppedBefore && StopRequests.load() == requestsBefore)) continue;
    const double now = Timer.Seconds();
    if (stopSeenAt < 0) stopSeenAt = now;
    // As with the workers, a wait of a second is worth telling.
    if (now - stopSeenAt >= 1.0 && !cancelled) scriptStopWait_ = ScriptStopWait::kWaiting;
    if (now - stopSeenAt < RunStopRules::kCancelGraceSeconds) continue;
    if (lastCancelAt < 0 || now - lastCancelAt >= RunStopRules::kCancelRepeatSeconds) {
      lastCancelAt = now;
      cancelled = true;
      scriptStopWait_ = ScriptStopWait::kCancelled;
      if (CancelScriptStatement(call))
        CLog::State2(L"Stop: the statement of the script of task '" + task.Name +
                     L"' still running was cancelled");
    }
    if (now - stopSeenAt < RunStopRules::kCancelGraceSeconds + kAbandonAfterCancelSeconds)
      continue;
    std::unique_ptr<CDB> connection;
    if (index >= 0 && index < static_cast<int>(ownConnections_.size()) &&
        ownConnections_[index].get() == task.DB)
      connection = std::move(ownConnections_[index]);
    std::unique_ptr<ConnectionThread> thread = TakeConnectionThread(task.DB);
    task.DB = nullptr;
    leftBehindScripts_.push_back(call.LeaveBehind(std::move(connection)));
    if (thread) thread->LeaveBehind();
    leftBehind_ = true;
    scriptStopWait_ = ScriptStopWait::kNone;
    return ScriptStatementEnd::kLeftBehind;
  }
  scriptStopWait_ = ScriptStopWait::kNone;
  if (call.Succeeded()) return ScriptStatementEnd::kSucceeded;
  *error = call.Error();
  *lost = call.LostConnection();
  // Only a statement that the stop's own cancel ended was cut short by it; any other failure is
  // one, stop or not.
  return cancelled && call.FailedByCancel() ? ScriptStatementEnd::kCancelled
                                            : ScriptStatementEnd::kFailed;
}

bool BrunoxRunner::CancelScriptStatement(ScriptCall& call) { return call.Cancel(); }

ConnectionThread* BrunoxRunner::ThreadOf(const CDB* db) {
  std::unique_ptr<ConnectionThread>& thread = connectionThreads_[db];
  if (!thread) thread = ConnectionThread::Start();
  return thread.get();
}

std::unique_ptr<ConnectionThread> BrunoxRunner::TakeConnectionThread(const CDB* db) {
  const auto found = connectionThreads_.find(db);
  if (found == connectionThreads_.end()) return nullptr;
  std::unique_ptr<ConnectionThread> thread = std::move(found->second);
  connectionThreads_.erase(found);
  return thread;
}

void BrunoxRunner::CloseOnItsThread(std::unique_ptr<CDB> connection, const std::wstring& whose) {
  if (!connection) return;
  std::unique_ptr<ConnectionThread> thread = TakeConnectionThread(connection.get());
  if (!thread) return;  // no script used it: closed here, as it goes
  std::shared_ptr<const std::atomic<bool>> ended;
  if (thread->CloseWithin(std::move(connection), std::chrono::seconds(kCloseWaitSeconds), &ended))
    return;
  // Counted with the scripts left behind, so that the program does not unload the driver under it.
  leftBehindScripts_.push_back(std::move(ended));
  CLog::State2(platform::Format(
      L"The connection of %ls did not close within %d s; the run goes on without it",
      whose.c_str(), kCloseWaitSeconds));
}

int BrunoxRunner::AskUser(const std::function<int()>& ask) {
  const double asked = Timer.Seconds();
  loadClock_.Hold(asked);
  const int answer = ask();
  const double answered = Timer.Seconds();
  loadClock_.Release(answered);
  userSeconds_ += answered - asked;
  return answer;
}

void BrunoxRunner::FollowPause() {
  // Console runs cannot be paused: their workers do not look at the flag.
  const bool paused = PauseAll != 0 && RunProject && !RunProject->Console;
  if (paused == pauseHeld_) return;
  pauseHeld_ = paused;
  if (paused)
    loadClock_.Hold(Timer.Seconds());
  else
    loadClock_.Release(Timer.Seconds());
}
