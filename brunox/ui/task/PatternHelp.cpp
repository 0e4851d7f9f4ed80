#include "brunox/ui/task/PatternHelp.h"

#include "platform/Text.h"
#include "synthor/engine/DSynthor.h"

namespace {

constexpr const wchar_t* kSymbolsPage = L"symbol.html";

struct FunctionPage {
  const wchar_t* name;
  const wchar_t* page;
};

// The functions the engine's own table of help pages does not name.
constexpr FunctionPage kMorePages[] = {
    {L"webfile", L"webfile.html"},        {L"webfilegroup", L"webfile.html"},
    {L"script", L"script.html"},          {L"scriptgroup", L"script.html"},
    {L"dll", L"dll.html"},                {L"makejson", L"makejson.html"},
    {L"makejsonarray", L"makejson.html"}, {L"makejsonobject", L"makejson.html"},
    {L"makejsonitem", L"makejson.html"},  {L"case", L"case.html"},
    {L"switch", L"case.html"},            {L"const", L"const.html"},
    {L"sequence", L"sequence.html"},      {L"seq", L"sequence.html"},
    {L"text", L"text.html"},              {L"group", L"group.html"},
    {L"msaccess", L"access.html"},        {L"upper", L"lower.html"},
    {L"date", L"builtins.html"},          {L"time", L"builtins.html"},
    {L"pattern", L"builtins.html"},       {L"quote", L"builtins.html"},
    {L"cvt", L"builtins.html"},           {L"variables", L"builtins.html"},
    {L"vars", L"builtins.html"},          {L"geometry", L"builtins.html"},
    {L"geography", L"builtins.html"},
};

// The name of the first function call, as the compiler reads it (blanks left out, lower case);
// empty when the pattern calls none. Escaped characters and expressions are no calls.
std::wstring FirstFunction(const std::wstring& pattern) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == L'\\') {
      ++i;
      continue;
    }
    if (pattern[i] != L'$') continue;
    if (i + 1 < pattern.size() && pattern[i + 1] == L'$') {
      ++i;  // `$$(...)`: the functions inside it count
      continue;
    }
    const size_t open = pattern.find(L'(', i + 1);
    if (open == std::wstring::npos) return std::wstring();
    std::wstring name;
    for (size_t k = i + 1; k < open; ++k)
      if (pattern[k] != L' ' && pattern[k] != L'\t') name += pattern[k];
    return platform::ToLower(name);
  }
  return std::wstring();
}

}  // namespace

std::wstring PatternHelpPage(const std::wstring& pattern) {
  const std::wstring name = FirstFunction(pattern);
  if (name.empty()) return kSymbolsPage;
  for (const FunctionPage& entry : kMorePages)
    if (name == entry.name) return entry.page;
  const std::wstring page = DSynthor::HelpByPattern(L"$" + name + L"(");
  return page == L"index.html" ? kSymbolsPage : page;
}
