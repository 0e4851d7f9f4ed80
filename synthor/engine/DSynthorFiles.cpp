// The files a pattern's generators read, told from its text.
#include <cwctype>

#include "mervis/Macros.h"
#include "platform/TextFile.h"
#include "synthor/engine/DSynthor.h"
#include "synthor/engine/compiler/FunctionCallParser.h"
#include "synthor/generators/base/FunctionTable.h"
#include "synthor/generators/documents/DocumentData.h"

std::vector<DSynthor::FileRead> DSynthor::FilesRead(const std::wstring& text,
                                                    const std::wstring& libraryPath) {
  std::vector<FileRead> files;
  bool escaped = false;
  // Every '$' that is not escaped may start a call, also inside another call's arguments: a
  // nested pattern is compiled from them as the outer call's generator needs it.
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    if (escaped) {
      escaped = false;
      continue;
    }
    if (text[pos] == L'\\') {
      escaped = true;
      continue;
    }
    if (text[pos] != L'$') continue;
    // The name first, as far as it can be one: only a call of a function that reads files is
    // split, so that a long text of '$' signs costs no more than one pass.
    std::wstring name;
    std::size_t open = pos + 1;
    for (; open < text.size() && (std::iswalnum(text[open]) || text[open] == L' ' ||
                                  text[open] == L'\t' || text[open] == L'_');
         ++open)
      if (text[open] != L' ' && text[open] != L'\t') name += text[open];
    if (open >= text.size() || text[open] != L'(' || name.empty()) continue;
    const FunctionEntry* entry = FunctionTable::Instance().Find(name);
    if (!entry || entry->reads.kind == FileInput::kNone) continue;
    const FileInput& reads = entry->reads;
    const std::wstring function = L"$" + name;
    if (reads.kind == FileInput::kValueLibrary) {
      files.push_back({libraryPath, false, function});
      continue;
    }
    const FunctionCallText call = ParseFunctionCall(text, pos);
    if (call.error != 0) continue;
    const auto argument = static_cast<std::size_t>(reads.argument);
    const bool named = argument < call.args.size() && !call.args[argument].empty();
    const std::wstring path = named ? PathMacros(call.args[argument]) : std::wstring();
    if (reads.kind == FileInput::kFileOrValueLibrary) {
      // As the generator tells them apart: a source that is no file here names library content.
      if (!path.empty() && platform::FileExists(path))
        files.push_back({path, false, function});
      else
        files.push_back({libraryPath, false, function});
      continue;
    }
    if (!named) continue;
    if (reads.webMinLength > 0 && DocumentData::IsWebSource(path, reads.webMinLength)) continue;
    files.push_back({path, reads.kind == FileInput::kFolder, function});
  }
  return files;
}
