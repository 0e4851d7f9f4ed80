// Whether a project can be run at all, checked before a run starts.
#include <algorithm>
#include <mutex>

#include "brunox/engine/run/BrunoxRunner.h"
#include "brunox/engine/project/Project.h"
#include "brunox/engine/run/RunOutputCheck.h"
#include "brunox/engine/run/RunStopRules.h"
#include "kavra/CDB.h"
#include "mervis/Macros.h"
#include "platform/Text.h"
#include "platform/UiServices.h"

namespace {

// What the run itself would refuse, or what it would destroy, told before a run is announced or
// anything of it is prepared.
std::wstring RunRefusal(const Project& project, int runMode) {
  RunStopRules rules;
  rules.Load(project, runMode);
  if (!rules.CanRun()) {
    std::wstring text;
    for (const std::wstring& problem : rules.Problems())
      text += (text.empty() ? L"" : L"\n") + problem;
    return text;
  }
  // A separator of several characters would split the value lines at its first one only.
  for (const Task& task : project.Tasks) {
    if (!task.isActive || !task.ReadsValueFile()) continue;
    if (task.Separator.size() > 1 && task.Separator != L"<tab>")
      return platform::Format(
          L"The separator \"%ls\" (Separator) of task '%ls' has more than one character; its "
          L"value file needs one character, or <tab>. The run did not start.",
          task.Separator.c_str(), task.Name.c_str());
  }
  return RunOutputReplacingInput(project);
}

}  // namespace

std::wstring BrunoxRunner::ClaimStatementLog(const Project& project) {
  if (project.SQLFile.empty() || running_) return {};
  const std::wstring name = DateAndTimeMacros(project.SQLFile, 0, 0);
  std::lock_guard lock(locks_[kLockStatementLog]);
  // A log that cannot be opened at all is the run's to tell, as it was before the claim.
  if (statementLog_.Claim(name) != StatementLog::ClaimResult::kHeldByAnotherRun) return {};
  return platform::Format(
      L"The executed-statement log '%ls' (SQLFile) is being written by another run, and two runs "
      L"must not write one log. The run did not start.",
      name.c_str());
}

int BrunoxRunner::CheckProject(Project* project) {
  std::wstring problem;
  if (!project || project->Tasks.empty())
    problem = L"Your test project is empty.\nPlease add at least one task before execution.";
  // A run of inactive tasks starts no thread and would end at once as if it had succeeded.
  else if (std::none_of(project->Tasks.begin(), project->Tasks.end(),
                        [](const Task& task) { return task.isActive != 0; }))
    problem =
        L"Your test project has no active task.\nPlease make at least one task active before "
        L"execution.";
  else if (!project->MainDB || !project->MainDB->IsConnected())
    problem =
        L"You have no active database connection.\nPlease select File->Connect menu item to "
        L"prepare it.";
  else
    problem = RunRefusal(*project, RunMode);
  // Last, once nothing else stands in the way: it opens the log (without changing it) and holds
  // it for the run.
  if (problem.empty()) problem = ClaimStatementLog(*project);
  if (problem.empty()) return 1;
  platform::Ui().MessageBox(problem, L"Warning!", platform::MsgButtons::Ok,
                            platform::MsgIcon::Error);
  return 0;
}
