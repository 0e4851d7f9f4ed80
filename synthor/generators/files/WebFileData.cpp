/*
 * Builds the `$webfile` generator as a FileData whose lines come from a download instead of a
 * file. The constructor reads the same flags, fetches args[0] through DownloadFile, refuses a text
 * of only line ends, then splits it into lines_ and runs each line through the quote check.
 * Drawing is inherited from FileData.Value. SplitLines and RefuseEmpty are public so that
 * WebFileGroupData can share them.
 */
#include "synthor/generators/files/WebFileData.h"

#include <new>

#include "platform/Text.h"
#include "synthor/engine/CompiledPattern.h"
#include "synthor/engine/DSynthor.h"
#include "synthor/generators/base/FunctionTable.h"
#include "synthor/generators/base/GeneratorSupport.h"

namespace {

constexpr int kNoParameters = 3800;
constexpr int kCannotLoad = 3801;
constexpr int kCannotEvaluate = 3802;

}  // namespace

std::vector<std::wstring> WebFileData::SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t feed = text.find(L'\n', start);
    // With feed at npos, substr takes the rest of the text.
    std::wstring line = text.substr(start, feed == std::wstring::npos ? feed : feed - start);
    while (!line.empty() && (line.back() == L'\r' || line.back() == L'\n')) line.pop_back();
    lines.push_back(std::move(line));
    // A text that ends with its line feed has no line after it, as a file read line by line.
    if (feed == std::wstring::npos || feed + 1 == text.size()) break;
    start = feed + 1;
  }
  return lines;
}

bool WebFileData::RefuseEmpty(const std::wstring& text, const std::wstring& url,
                              std::wstring* errorText, int* errorCode) {
  // An empty text also has no such character, so it is refused as well.
  if (text.find_first_not_of(L"\r\n") != std::wstring::npos) return false;
  ReportConstructionError(
      errorText, errorCode, kCannotLoad,
      platform::Format(L"WebData: the resource '%ls' holds no values.", url.c_str()));
  return true;
}

WebFileData::WebFileData(const std::vector<std::wstring>* args, CompiledPattern* pattern,
                         DSynthor* engine, std::wstring* errorText, int* errorCode)
    : FileData(engine) {
  if (!args || args->empty()) {
    if (errorText) *errorText = L"WebFileData: the function expects at least one parameter.";
    if (errorCode) *errorCode = kNoParameters;
    return;
  }
  ReadFlags(*args, 1);
  int failed = 0;
  // A non-zero failure code is passed on as the error code.
  const std::wstring text = DownloadFile((*args)[0], errorText, &failed);
  if (failed) {
    if (errorCode) *errorCode = failed;
    return;
  }
  if (RefuseEmpty(text, (*args)[0], errorText, errorCode)) return;
  // RefuseEmpty has guaranteed a character other than a line end, so lines_ gets at least one
  // entry.
  lines_ = SplitLines(text);
  for (const std::wstring& line : lines_) DSynthor::CheckForQuotes(line, pattern);
  ready = 1;
}

// The failing line is not included in this message.
void WebFileData::ReportEvaluationError(const std::wstring&) {
  engine_->SetError(kCannotEvaluate, L"WebFileData: could not calculate item.");
}

IGenerator* WebFileData::Make(const GeneratorCall& call) {
  DSynthor* engine = EngineOf(call);
  return new (std::nothrow)
      WebFileData(call.args, call.pattern, engine, call.errorText, call.errorCode);
}
