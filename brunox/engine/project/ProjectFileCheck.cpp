#include "brunox/engine/project/ProjectFileCheck.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "brunox/engine/project/Project.h"
#include "mervis/SysReg.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "platform/UserFile.h"

namespace {

// Text files hold no NUL and hardly any other control characters; an executable, an image or a
// UTF-16 file without its byte-order mark is full of them.
bool LooksBinary(const std::wstring& text) {
  const auto controls = std::count_if(text.begin(), text.end(), [](wchar_t c) {
    return c < L' ' && c != L'\t' && c != L'\r' && c != L'\n' && c != L'\f';
  });
  return text.find(L'\0') != std::wstring::npos || controls * 100 > static_cast<long>(text.size());
}

// The keys the loader reads as numbers. Read like _wtoi, "1.5" would be 1, "2abc" 2 and "abc"
// 0, so a run would go on with a number the user did not write. DoType is left out: a run mode
// that is no number is kept as written and refused by the run itself. The run limits are counted
// in 64 bits; every other number key is a 32-bit field.
const wchar_t* const kRunLimitKeys[] = {L"Seconds", L"EachTasks", L"AllTasks", L"AtLeast"};
const wchar_t* const kPackageNumberKeys[] = {L"OpenReport", L"ShowPlan", L"pcIsReport",
                                             L"pcIsSQL",    L"pcIsText", L"IniReports"};
const wchar_t* const kTaskNumberKeys[] = {
    L"AllRows",    L"Delay",         L"DelayMax",           L"Priority",  L"SQLDelay",
    L"Rows",       L"Threads",       L"ExecCntr",           L"TDU",       L"isActive",
    L"UseParser",  L"UseFileSQL",    L"DefConnect",         L"ParamType", L"iStmtDelay",
    L"iStmtDelayMax", L"AsTransaction", L"bSaveThreadResults", L"TaskGroup"};
// A task's own connection ([TaskCon<i>]) and the project's ([DefConnection]).
const wchar_t* const kConnectionNumberKeys[] = {L"Kind", L"ManualCommit", L"DsType"};
const wchar_t* const kParamNumberKeys[] = {L"PropMethod",  L"PropFrom",  L"PropTo",
                                           L"PropLenFrom", L"PropLenTo", L"PropStrType"};

// Checks the number keys of the current section; an empty value is the default, as before.
class NumberKeys {
 public:
  explicit NumberKeys(const CSysReg& file) : file_(file) {}

  // The key's number; 0 when the file holds none (absent, empty or no number).
  long long Check(const std::wstring& key, bool wholeInt) {
    if (!file_.HasKey(key)) return 0;
    const std::wstring text = file_.Read(key, L"");
    if (platform::Trim(text).empty()) return 0;
    long long number = 0;
    const bool parsed = platform::ParseInt64(text, number);
    if (parsed && (!wholeInt || (number >= std::numeric_limits<int>::min() &&
                                 number <= std::numeric_limits<int>::max())))
      return number;
    problems_ += L"\n  [" + file_.CurrentSection() + L"] " + key + L"=\"" + text + L"\"" +
                 (parsed ? L" (past the largest number it may hold)" : L"");
    return 0;
  }
  const std::wstring& Problems() const { return problems_; }

 private:
  const CSysReg& file_;
  std::wstring problems_;
};

// The keys `keys` found wrong, after the sentence that says what they must hold; "" when none.
std::wstring Listed(const NumberKeys& keys) {
  if (keys.Problems().empty()) return {};
  return L"these keys must hold a whole number or nothing, and do not:" + keys.Problems();
}

std::wstring NumberProblems(CSysReg& file) {
  NumberKeys keys(file);
  file.Section(L"Package", 0);
  for (const wchar_t* key : kRunLimitKeys) keys.Check(key, false);
  for (const wchar_t* key : kPackageNumberKeys) keys.Check(key, true);
  for (int slot = 0; slot < Project::kCounterSlots; ++slot)
    keys.Check(L"PerfEnabled" + platform::FromInt(slot), true);
  const long long tasks =
      std::clamp<long long>(keys.Check(L"Tasks", true), 0, Project::kMostTasks);
  for (long long i = 0; i < tasks; ++i) {
    const std::wstring section = L"Task" + platform::FromInt(i);
    if (!file.HasSection(section)) break;  // where the loader stops too
    file.Section(section, 0);
    for (const wchar_t* key : kTaskNumberKeys) keys.Check(key, true);
    const long long params =
        std::clamp<long long>(keys.Check(L"Params", true), 0, Project::kMostParams);
    for (long long n = 0; n < params; ++n)
      for (const wchar_t* key : kParamNumberKeys) keys.Check(key + platform::FromInt(n), true);
    const std::wstring connection = L"TaskCon" + platform::FromInt(i);
    if (file.HasSection(connection)) {
      file.Section(connection, 0);
      for (const wchar_t* key : kConnectionNumberKeys) keys.Check(key, true);
    }
  }
  if (file.HasSection(L"DefConnection")) {
    file.Section(L"DefConnection", 0);
    for (const wchar_t* key : kConnectionNumberKeys) keys.Check(key, true);
  }
  return Listed(keys);
}

}  // namespace

std::wstring ProjectFileProblem(const std::wstring& path) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::path(platform::NativePath(path)), ec) && !ec)
    return platform::Format(L"Project file '%ls' not found.", path.c_str());

  std::wstring text;
  std::wstring error;
  if (!platform::ReadUserTextFile(path, text, &error)) return error;
  if (platform::Trim(text, L" \t\r\n\f\uFEFF").empty())
    return platform::Format(L"'%ls' is not a project file: it is empty.", path.c_str());
  if (LooksBinary(text))
    return platform::Format(L"'%ls' is not a project file: it holds binary data.", path.c_str());
  // The same reader the loader uses decides what counts as a section.
  CSysReg file(path, 0);
  if (!file.HasSection(L"Package"))
    return platform::Format(L"'%ls' is not a project file: it has no [Package] section.",
                            path.c_str());
  const std::wstring numbers = NumberProblems(file);
  if (!numbers.empty())
    return platform::Format(L"The project file '%ls' cannot be run as written: ", path.c_str()) +
           numbers;
  return {};
}

std::wstring ConnectionProfileProblem(const std::wstring& path) {
  // The section the profile's connection is read from, as the connection dialog reads it.
  CSysReg file(path, 0);
  const wchar_t* section = file.HasSection(L"Connection") ? L"Connection" : L"DefConnection";
  if (!file.HasSection(section)) return {};
  file.Section(section, 0);
  NumberKeys keys(file);
  for (const wchar_t* key : kConnectionNumberKeys) keys.Check(key, true);
  const std::wstring numbers = Listed(keys);
  if (numbers.empty()) return {};
  return platform::Format(L"The connection profile '%ls' cannot be used as written: ",
                          path.c_str()) +
         numbers;
}
