/*
 * Builds the `$json` generator. It requires exactly two arguments and expands path macros in the
 * source. It then either downloads the document, when IsWebSource accepts the source at
 * kMinWebLength, or checks that the local file exists, and lets JsonParser collect the values at
 * the path into values_. Each failure reports its own code from the 4300 block and returns before
 * `ready` is set. A path with no matches reports nothing and leaves `ready` at 0. Make is the
 * entry that builds one from a GeneratorCall with a non-throwing new.
 */
#include "synthor/generators/documents/JsonData.h"

#include <new>

#include "mervis/JsonParser.h"
#include "mervis/Macros.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "synthor/engine/CompiledPattern.h"
#include "synthor/engine/DSynthor.h"
#include "synthor/generators/base/FunctionTable.h"
#include "synthor/generators/base/GeneratorSupport.h"

namespace {

// Error codes of this generator: wrong argument count, missing local file, local parse failure,
// web parse failure.
constexpr int kParameters = 4300;
constexpr int kInaccessible = 4301;
constexpr int kFileNotLoaded = 4302;
constexpr int kWebNotLoaded = 4303;

}  // namespace

JsonData::JsonData(const std::vector<std::wstring>* args, CompiledPattern* pattern,
                   DSynthor* engine, std::wstring* errorText, int* errorCode)
    : DocumentData(engine) {
  if (!args || args->size() != 2) {
    ReportConstructionError(errorText, errorCode, kParameters,
                            L"JSONData: the function has two parameters.");
    return;
  }
  const std::wstring& given = (*args)[0];
  // The expanded text is what gets opened, but the inaccessible-file message quotes the source as
  // the user wrote it.
  const std::wstring source = PathMacros(given);
  const std::wstring& path = (*args)[1];
  JsonParser parser;
  try {
    if (IsWebSource(source, kMinWebLength)) {
      const std::wstring text = DownloadFile(source, errorText, errorCode);
      // DownloadFile is handed the error outputs itself, so an empty download just ends
      // construction here, leaving the generator not ready.
      if (text.empty()) return;
      if (parser.ValueFromString(text, path, &values_) != 0) {
        ReportConstructionError(
            errorText, errorCode, kWebNotLoaded,
            L"JSONData: could not load JSON from web source. " + parser.ErrorText());
        return;
      }
    } else {
      if (!platform::FileExists(source)) {
        ReportConstructionError(
            errorText, errorCode, kInaccessible,
            platform::Format(L"JSONData: '%ls' file inaccessible or does not exist.",
                             given.c_str()));
        return;
      }
      if (parser.ValueFromFile(source, path, &values_) != 0) {
        ReportConstructionError(errorText, errorCode, kFileNotLoaded,
                                L"JSONData: could not load JSON file. " + parser.ErrorText());
        return;
      }
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory while loading drops any values already collected, so the generator
    // ends up not ready instead of keeping a partial list; no error code is set for this.
    values_.clear();
  }
  for (const std::wstring& value : values_) DSynthor::CheckForQuotes(value, pattern);
  // Only a non-empty list makes the generator ready; an empty one is not reported as an error.
  ready = values_.empty() ? 0 : 1;
}

IGenerator* JsonData::Make(const GeneratorCall& call) {
  DSynthor* engine = EngineOf(call);
  // A failed allocation yields null instead of throwing.
  return new (std::nothrow)
      JsonData(call.args, call.pattern, engine, call.errorText, call.errorCode);
}
