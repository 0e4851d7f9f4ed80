/*
 * Builds the `$filegroup` generator, which reads a delimited file into columns_, one vector of
 * entries per column and one entry per line in each. The constructor needs the group, own column
 * and file, then takes the flags at args[3] and args[4] and the delimiter at args[5]. Value draws
 * a row from the 1-based own column and stores it in currentRow. GroupValue then reads that same
 * row from any other column, so a `$group` read is only meaningful after a Value call. Reset
 * rewinds only the sequential counter.
 */
#include "synthor/generators/files/FileGroupData.h"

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

constexpr int kTooFewParameters = 1300;
constexpr int kCannotOpen = 1301;
constexpr int kCannotEvaluate = 1302;

constexpr int kEmptyDelimiter = 1303;

}  // namespace

std::vector<std::wstring> FileGroupData::SplitFields(const std::wstring& line,
                                                     const std::wstring& delimiter) {
  std::vector<std::wstring> fields;
  if (delimiter.empty()) {
    fields.push_back(line);
    return fields;
  }
  std::size_t fieldStart = 0;
  // For "a;b;" at ";": the first match is 1, giving "a" and fieldStart 2. The next match is 3,
  // giving "b" and fieldStart 4. Then no match remains.
  for (std::size_t match = line.find(delimiter); match != std::wstring::npos;
       match = line.find(delimiter, fieldStart)) {
    fields.push_back(line.substr(fieldStart, match - fieldStart));
    fieldStart = match + delimiter.size();
  }
  // The rest after the last match is always added, so k delimiters give k + 1 fields, and "a;b;"
  // ends with an empty field.
  fields.push_back(line.substr(fieldStart));
  return fields;
}

void FileGroupData::AddRow(const std::wstring& line, const std::wstring& delimiter,
                           CompiledPattern* pattern,
                           std::vector<std::vector<std::wstring>>* columns) {
  const std::vector<std::wstring> fields = SplitFields(line, delimiter);
  // Every column holds one entry per line, so that a row read through any column is the same
  // line: a column first seen on a later line starts with empty entries for the earlier lines,
  // and a line with fewer fields has empty entries in the columns it lacks.
  const std::size_t rowsBefore = columns->empty() ? 0 : columns->front().size();
  // For lines "a" and then "b\tc", the second line finds one row before it, so the new column
  // starts as [""] and then receives "c".
  if (fields.size() > columns->size())
    columns->resize(fields.size(), std::vector<std::wstring>(rowsBefore));
  for (std::size_t k = 0; k < columns->size(); ++k) {
    if (k < fields.size()) {
      DSynthor::CheckForQuotes(fields[k], pattern);
      (*columns)[k].push_back(fields[k]);
    } else {
      (*columns)[k].emplace_back();
    }
  }
}

bool FileGroupData::ReadDelimiter(const std::vector<std::wstring>& args, std::size_t index,
                                  std::wstring* delimiter) {
  *delimiter = L"\t";
  // Absence and an empty text both keep the tab and succeed.
  if (args.size() <= index || args[index].empty()) return true;
  // Delimiters are often written as `("; ")` so that blanks and commas survive argument splitting.
  *delimiter = platform::TrimRight(platform::TrimLeft(args[index], L"(\""), L")\"");
  // An empty result is the only failure.
  return !delimiter->empty();
}

void FileGroupData::ReadParameters(const std::vector<std::wstring>& args) {
  // Both callers have checked for at least 3 arguments. ownColumn is not range-checked here; Value
  // and GroupValue test it on each call.
  groupId = platform::ToInt(args[0]);
  ownColumn = platform::ToInt(args[1]);
  if (args.size() > 3) {
    sequential_ = IsTrueParameter(args[3]) ? 1 : 0;
    if (engine_) engine_->MarkDependent();
  }
  if (args.size() > 4) {
    evaluate_ = IsTrueParameter(args[4]) ? 1 : 0;
    if (evaluate_ && engine_) engine_->MarkDependent();
  }
}

void FileGroupData::ReportEvaluationError() {
  engine_->SetError(kCannotEvaluate, L"FileGroup: could not calculate item.");
}

int FileGroupData::LoadGroupContent(const std::wstring& path,
                                    std::vector<std::vector<std::wstring>>* columns,
                                    CompiledPattern* pattern, const std::wstring& delimiter) {
  // A null output fails before anything is cleared.
  if (!columns) return 1;
  columns->clear();
  try {
    const bool opened = FileLoaders::ForEachLine(
        path, [&](const std::wstring& line) { AddRow(line, delimiter, pattern, columns); });
    return opened ? 0 : 1;
  } catch (const std::bad_alloc&) {
    // This frees the partly filled columns so that none of the rows loaded before the failure
    // remain.
    std::vector<std::vector<std::wstring>>().swap(*columns);
    CLog::BugWithMsg(L"FileGroupData::LoadGroupContent out of memory");
    return 1;
  }
}

FileGroupData::FileGroupData(const std::vector<std::wstring>* args, CompiledPattern* pattern,
                             DSynthor* engine, std::wstring* errorText, int* errorCode)
    : engine_(engine) {
  if (!args || args->size() < 3) {
    ReportConstructionError(errorText, errorCode, kTooFewParameters,
                            L"FileGroup: the function expects at least 3 parameters.");
    return;
  }
  // Parameters are read before the delimiter, so a bad delimiter is reported only after the flags
  // have touched the engine.
  ReadParameters(*args);
  std::wstring delimiter;
  if (!ReadDelimiter(*args, 5, &delimiter)) {
    ReportConstructionError(errorText, errorCode, kEmptyDelimiter,
                            L"FileGroup: the delimiter is empty.");
    return;
  }
  const std::wstring& file = (*args)[2];
  next_ = 0;
  if (LoadGroupContent(PathMacros(file), &columns_, pattern, delimiter) != 0) {
    ReportConstructionError(
        errorText, errorCode, kCannotOpen,
        platform::Format(L"FileGroupData: could not open source file '%ls'.", file.c_str()));
    return;
  }
  // Checking the front column is enough, since AddRow keeps all columns the same length.
  if (columns_.empty() || columns_.front().empty()) {
    ReportConstructionError(
        errorText, errorCode, kCannotOpen,
        platform::Format(L"FileGroupData: source file '%ls' holds no values.", file.c_str()));
    return;
  }
  ready = 1;
}

int FileGroupData::nValues() {
  // The row count, taken from the front column, which all columns match.
  return columns_.empty() ? 0 : static_cast<int>(columns_.front().size());
}

std::wstring FileGroupData::Value(std::wstring* format) {
  // An own column outside 1..columns_.size() gives empty text without setting an error.
  if (!ready || ownColumn < 1 || static_cast<std::size_t>(ownColumn) > columns_.size())
    return std::wstring();
  const std::vector<std::wstring>& column = columns_[static_cast<std::size_t>(ownColumn - 1)];
  const int n = static_cast<int>(column.size());
  if (n == 0) return std::wstring();
  const int row = sequential_ ? next_ % n : (engine_ ? engine_->random.Next(n) : 0);
  // currentRow is set before evaluation, so GroupValue reads this row even when the own entry
  // fails to evaluate.
  currentRow = row;
  next_ = (next_ + 1) % n;
  const std::wstring& entry = column[static_cast<std::size_t>(row)];
  if (!evaluate_ || !engine_) return entry;
  DGValue nested;
  if (!engine_->Value(entry, &nested)) {
    ReportEvaluationError();
    return std::wstring();
  }
  if (format) *format = nested.format;
  return nested.value;
}

// GroupValue returns the raw entry and never evaluates it, whatever the evaluate flag says.
std::wstring FileGroupData::GroupValue(int column) {
  if (!ready || column < 1 || static_cast<std::size_t>(column) > columns_.size())
    return std::wstring();
  const std::vector<std::wstring>& values = columns_[static_cast<std::size_t>(column - 1)];
  // A negative or too large currentRow gives empty text.
  if (currentRow < 0 || static_cast<std::size_t>(currentRow) >= values.size())
    return std::wstring();
  return values[static_cast<std::size_t>(currentRow)];
}

IGenerator* FileGroupData::Make(const GeneratorCall& call) {
  DSynthor* engine = EngineOf(call);
  return new (std::nothrow)
      FileGroupData(call.args, call.pattern, engine, call.errorText, call.errorCode);
}
