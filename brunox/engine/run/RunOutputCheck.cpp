#include "brunox/engine/run/RunOutputCheck.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "brunox/engine/project/Project.h"
#include "brunox/engine/run/BrunoxRunner.h"
#include "kavra/ConnString.h"
#include "kavra/FileConnString.h"
#include "mervis/Log.h"
#include "mervis/Macros.h"
#include "mervis/Settings.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "synthor/engine/DSynthor.h"
#include "synthor/generators/base/DsnReach.h"

namespace {

namespace fs = std::filesystem;

// The path the system would reach, also for a file that does not exist yet: its folder resolved
// (links, ".."), then its name. Empty when it cannot be told.
fs::path Resolved(const std::wstring& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(platform::NativePath(path), error);
  if (error) return {};
  fs::path resolved = fs::weakly_canonical(absolute, error);
  return error ? fs::path() : resolved;
}

// Whether writing `output` would write over `input`; a second name of the same file (a hard
// link) counts too.
bool SameFile(const std::wstring& output, const std::wstring& input) {
  std::error_code error;
  if (fs::equivalent(platform::NativePath(output), platform::NativePath(input), error)) return true;
  const fs::path a = Resolved(output);
  return !a.empty() && a == Resolved(input);
}

// Whether `output` would be a file of the folder `folder`.
bool InFolder(const std::wstring& output, const std::wstring& folder) {
  const fs::path file = Resolved(output);
  if (file.empty()) return false;
  std::error_code error;
  if (fs::equivalent(file.parent_path(), platform::NativePath(folder), error)) return true;
  const fs::path resolvedFolder = Resolved(folder);
  return !resolvedFolder.empty() && file.parent_path() == resolvedFolder;
}

struct Input {
  enum Kind { kFile, kFolder, kResultFiles };
  Kind kind = kFile;
  std::wstring path;     // the file, or the folder
  std::wstring what;     // "the project file '...'", with the file's name
  int taskIndex = 0;     // kResultFiles: whose threads
  int threads = 0;
};

// The number n of a name "Task_<task>_Thread_<n>.txt", or -1.
int ResultFileThread(const std::wstring& name, int taskIndex) {
  const std::wstring prefix = platform::Format(L"Task_%d_Thread_", taskIndex);
  if (!platform::StartsWith(name, prefix) || !platform::EndsWith(name, L".txt")) return -1;
  const std::wstring number = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  if (number.empty() || number.size() > 6 ||
      number.find_first_not_of(L"0123456789") != std::wstring::npos ||
      (number.size() > 1 && number[0] == L'0'))
    return -1;
  return platform::ToInt(number);
}

// "result file '<folder>/<name>' of thread n of task '...'", the name of a thread's file.
std::wstring ResultFileText(const Input& results, const std::wstring& name, int thread) {
  return platform::Format(L"result file '%ls' of thread %d of %ls",
                          platform::JoinPath(results.path, name).c_str(), thread + 1,
                          results.what.c_str());
}

// The text `output` would replace, or "".
std::wstring Replaced(const std::wstring& output, const Input& input) {
  switch (input.kind) {
    case Input::kFile:
      return SameFile(output, input.path) ? input.what : std::wstring();
    case Input::kFolder:
      return InFolder(output, input.path)
                 ? L"a file of " + input.what
                 : std::wstring();
    case Input::kResultFiles: {
      if (!InFolder(output, input.path)) return {};
      const std::wstring name = platform::FromUtf8(Resolved(output).filename().string());
      const int thread = ResultFileThread(name, input.taskIndex);
      if (thread < 0 || thread >= input.threads) return {};
      return L"the " + ResultFileText(input, name, thread);
    }
  }
  return {};
}

// The result file of one of `results`' threads that would replace `input`, or "". A folder the
// run reads is replaced in part by any file the threads write into it.
std::wstring ResultFileReplacing(const Input& results, const Input& input) {
  switch (input.kind) {
    case Input::kFile: {
      if (!InFolder(input.path, results.path)) return {};
      const std::wstring name = platform::FromUtf8(Resolved(input.path).filename().string());
      const int thread = ResultFileThread(name, results.taskIndex);
      if (thread < 0 || thread >= results.threads) return {};
      return ResultFileText(results, name, thread);
    }
    case Input::kFolder: {
      const std::wstring first = platform::Format(L"Task_%d_Thread_0.txt", results.taskIndex);
      return InFolder(platform::JoinPath(results.path, first), input.path)
                 ? ResultFileText(results, first, 0)
                 : std::wstring();
    }
    case Input::kResultFiles:
      return {};  // the names of two tasks' files differ by the task
  }
  return {};
}

bool IsSqliteInMemory(const std::wstring& database) {
  const std::wstring name = platform::ToLower(database);
  return name.empty() || name == L":memory:" || platform::StartsWith(name, L"file::memory:") ||
         name.find(L"mode=memory") != std::wstring::npos;
}

// The file a connection reads and writes: an Access or Excel file, or an SQLite database named in
// its connection string or in the data source it names. "" for a server or an unknown driver.
std::wstring ConnectionFile(const CONN_INFO& info) {
  if (info.Kind == CONN_STRING) {
    kavra_files::FileSource source;
    if (kavra_files::ParseFileConnString(info.ConnString, &source)) return source.path;
  }
  std::wstring dsn = info.Kind == CONN_DSN ? info.Dsn : ConnStringValue(info.ConnString, L"DSN");
  std::wstring driver, database;
  if (!dsn.empty()) {
    const datasource::DsnDefinition definition = datasource::ReadDsn(dsn);
    driver = platform::FromUtf8(definition.driverLibrary);
    for (const auto& [key, value] : definition.attributes)
      if (platform::EqualsNoCase(key, L"Database")) database = value;
  }
  if (info.Kind == CONN_STRING) {
    // What the connection string says wins over the data source's definition.
    const std::wstring ownDriver = ConnStringValue(info.ConnString, L"Driver");
    const std::wstring ownDatabase = ConnStringValue(info.ConnString, L"Database");
    if (!ownDriver.empty()) driver = ownDriver;
    if (!ownDatabase.empty()) database = ownDatabase;
  }
  if (platform::ToLower(driver).find(L"sqlite") == std::wstring::npos) return {};
  return IsSqliteInMemory(database) ? std::wstring() : database;
}

bool SavesResultFiles(const Task& task) {
  return task.bSaveThreadResults && !task.ResultsDirectory.empty() && task.Threads > 0;
}

std::vector<Input> FilesTheRunUses(const Project& project) {
  std::vector<Input> inputs;
  const auto file = [&](const std::wstring& path, const std::wstring& what) {
    if (!path.empty()) inputs.push_back({Input::kFile, path, what});
  };
  if (!project.Path.empty()) file(project.Path, L"the project file '" + project.Path + L"'");
  const std::wstring mainDatabase = ConnectionFile(project.DefConnection);
  file(mainDatabase, L"the database '" + mainDatabase + L"' of the project's connection");
  file(_Settings::FilePath(), L"the settings file '" + _Settings::FilePath() + L"'");
  const std::wstring programLog = CLog::FilePath();
  file(programLog, L"the program log '" + programLog + L"'");
  for (std::size_t t = 0; t < project.Tasks.size(); ++t) {
    const Task& task = project.Tasks[t];
    const std::wstring ofTask = L" of task '" + task.Name + L"'";
    if (task.DefConnect == 0) {
      const std::wstring database = ConnectionFile(task.TaskCon);
      file(database, L"the database '" + database + L"'" + ofTask + L" (its own connection)");
    }
    if (!task.File.empty()) {
      const std::wstring path = CLog::DecodePath(task.File);
      file(path, L"the value file '" + path + L"'" + ofTask + L" (File)");
    }
    if (task.UseFileSQL && !task.sqlFile.empty()) {
      const std::wstring path = CLog::DecodePath(task.sqlFile);
      file(path, L"the script file '" + path + L"'" + ofTask + L" (sqlFile)");
    }
    if (task.ParamType == kParamsGenerated) {
      for (std::size_t p = 0; p < task.Params.size(); ++p) {
        for (const DSynthor::FileRead& read :
             DSynthor::FilesRead(task.Params[p].PropTempl, BrunoxRunner::LibraryPath())) {
          const std::wstring what = platform::Format(
              L"the %ls '%ls' that the pattern of ?%d%ls reads (%ls)",
              read.folder ? L"folder" : L"file", read.path.c_str(), static_cast<int>(p + 1),
              ofTask.c_str(), read.function.c_str());
          inputs.push_back({read.folder ? Input::kFolder : Input::kFile, read.path, what});
        }
      }
    }
    if (SavesResultFiles(task))
      inputs.push_back({Input::kResultFiles, task.ResultsDirectory, L"task '" + task.Name + L"'",
                        static_cast<int>(t), task.Threads});
  }
  return inputs;
}

}  // namespace

std::wstring RunOutputReplacingInput(const Project& project) {
  struct Output {
    const wchar_t* what;
    const wchar_t* key;
    const std::wstring& pattern;
  };
  const Output outputs[] = {
      {L"executed-statement log", L"SQLFile", project.SQLFile},
      {L"HTML report", L"ReportFile", project.ReportFile},
      {L"text report", L"ReportTxtFile", project.ReportTxtFile},
      {L"internal report", L"ReportIniFile", project.ReportIniFile},
      {L"counters report", L"CountersReport", project.CountersReport},
  };
  std::vector<Input> inputs;
  bool inputsKnown = false;
  const auto knowInputs = [&] {
    if (inputsKnown) return;
    inputs = FilesTheRunUses(project);
    inputsKnown = true;
  };
  for (const Output& output : outputs) {
    // The name the run would write, expanded as the statement log and the reports expand it.
    const std::wstring name = output.pattern.empty() ? std::wstring()
                                                     : DateAndTimeMacros(output.pattern, 0, 0);
    if (name.empty()) continue;
    knowInputs();
    for (const Input& input : inputs) {
      const std::wstring replaced = Replaced(name, input);
      if (!replaced.empty())
        return platform::Format(L"The %ls '%ls' (%ls) would replace %ls. The run did not start.",
                                output.what, name.c_str(), output.key, replaced.c_str());
    }
  }
  // The threads' result files are outputs too; the statement log and the reports were checked
  // against them above.
  if (std::none_of(project.Tasks.begin(), project.Tasks.end(), SavesResultFiles)) return {};
  knowInputs();
  for (const Input& results : inputs) {
    if (results.kind != Input::kResultFiles) continue;
    for (const Input& input : inputs) {
      const std::wstring replacing = ResultFileReplacing(results, input);
      if (!replacing.empty())
        return platform::Format(
            L"The %ls (ResultsDirectory) would replace %ls%ls. The run did not start.",
            replacing.c_str(), input.kind == Input::kFolder ? L"a file of " : L"",
            input.what.c_str());
    }
  }
  return {};
}
