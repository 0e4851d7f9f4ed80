/*
 * Builds the `$file` generator, which draws the lines of a text file. The constructor takes the
 * file from args[0] and the optional sequential and evaluate flags from args[1] and args[2], loads
 * every line into lines_, and marks the generator ready only when at least one line was read.
 * Value then picks a line, either in turn through the wrapping counter next_ or through the
 * engine's random source. When evaluate is set, Value runs the line through the engine as a
 * pattern. Construction errors go to errorText and errorCode, while evaluation errors go to the
 * engine through the virtual ReportEvaluationError.
 */
#include "synthor/generators/files/FileData.h"

#include <new>

#include "mervis/Log.h"
#include "mervis/Macros.h"
#include "platform/Text.h"
#include "synthor/engine/CompiledPattern.h"
#include "synthor/engine/DSynthor.h"
#include "synthor/generators/base/FileLoaders.h"
#include "synthor/generators/base/FunctionTable.h"
#include "synthor/generators/base/GeneratorSupport.h"

namespace {

constexpr int kNoParameters = 1200;
constexpr int kCannotOpen = 1201;
constexpr int kCannotEvaluate = 1202;

}  // namespace

int FileData::LoadFileContent(const std::wstring& path, std::vector<std::wstring>* lines,
                              CompiledPattern* pattern) {
  // A null output vector fails at once, before anything is cleared.
  if (!lines) return -1;
  lines->clear();
  try {
    const bool opened = FileLoaders::ForEachLine(path, [&](const std::wstring& line) {
      DSynthor::CheckForQuotes(line, pattern);
      lines->push_back(line);
    });
    return opened ? 0 : -1;
  } catch (const std::bad_alloc&) {
    // The count is taken before the vector is released, so the log shows how many lines fit in
    // memory.
    const std::size_t stored = lines->size();
    // Swapping with an empty vector frees the storage, which clear would keep as capacity.
    std::vector<std::wstring>().swap(*lines);
    CLog::BugWithMsg(platform::Format(L"FileData::LoadFileContent out of memory [%d]",
                                      static_cast<int>(stored)));
    return -1;
  }
}

FileData::FileData(const std::vector<std::wstring>* args, CompiledPattern* pattern,
                   DSynthor* engine, std::wstring* errorText, int* errorCode)
    : engine_(engine) {
  if (!args || args->empty()) {
    ReportConstructionError(errorText, errorCode, kNoParameters,
                            L"FileData: the function expects at least one parameter.");
    return;
  }
  // Flags start at index 1 because args[0] is the file.
  ReadFlags(*args, 1);
  const std::wstring& file = (*args)[0];
  // The name passes through PathMacros before loading, but the error text quotes it as written.
  if (LoadFileContent(PathMacros(file), &lines_, pattern) != 0) {
    ReportConstructionError(
        errorText, errorCode, kCannotOpen,
        platform::Format(L"FileData: could not access or open source file '%ls'.", file.c_str()));
    return;
  }
  // A value drawn from nothing would be an empty text that nobody asked for.
  if (lines_.empty()) {
    ReportConstructionError(
        errorText, errorCode, kCannotOpen,
        platform::Format(L"FileData: source file '%ls' holds no values.", file.c_str()));
    return;
  }
  // Only a full success gets here, so any constructor error leaves Value returning empty text.
  ready = 1;
}

void FileData::ReadFlags(const std::vector<std::wstring>& args, std::size_t first) {
  if (args.size() > first) {
    // Giving the sequential parameter marks the engine dependent even when it is false, whereas
    // evaluate does so only when true.
    sequential_ = IsTrueParameter(args[first]) ? 1 : 0;
    if (engine_) engine_->MarkDependent();
  }
  if (args.size() > first + 1) {
    evaluate_ = IsTrueParameter(args[first + 1]) ? 1 : 0;
    if (evaluate_ && engine_) engine_->MarkDependent();
  }
}

void FileData::ReportEvaluationError(const std::wstring& line) {
  engine_->SetError(kCannotEvaluate,
                    platform::Format(L"FileData: could not calculate item '%ls' of the list",
                                     line.c_str()));
}

std::wstring FileData::Value(std::wstring* format) {
  if (!ready || lines_.empty()) return std::wstring();
  const int n = static_cast<int>(lines_.size());
  const int index = sequential_ ? next_ % n : (engine_ ? engine_->random.Next(n) : 0);
  // Advancing on every call and wrapping at n keeps next_ below n, so it cannot overflow.
  next_ = (next_ + 1) % n;
  const std::wstring& line = lines_[static_cast<std::size_t>(index)];
  if (!evaluate_ || !engine_) return line;
  DGValue nested;
  // When evaluation fails, the caller gets empty text and *format is left unchanged.
  if (!engine_->Value(line, &nested)) {
    ReportEvaluationError(line);
    return std::wstring();
  }
  if (format) *format = nested.format;
  return nested.value;
}

IGenerator* FileData::Make(const GeneratorCall& call) {
  DSynthor* engine = EngineOf(call);
  // A failed allocation yields null instead of throwing, while a constructor error still yields an
  // object that is not ready.
  return new (std::nothrow)
      FileData(call.args, call.pattern, engine, call.errorText, call.errorCode);
}
