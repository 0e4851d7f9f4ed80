/*
 * Helpers the counter generators use while reading their parameters. "$" parameters are rendered
 * once through the engine, and a start that names a table is read from the column's largest value.
 * Each problem goes into a ConstructionError, which the constructor reports once at the end.
 * ReadStartText tells whether the table form applies, and ReadStepParams then reads the later
 * parameters one place further on in that form.
 */
#include "synthor/generators/counters/CounterSupport.h"

#include <climits>

#include "kavra/CDB.h"
#include "platform/Text.h"
#include "synthor/engine/DGValue.h"
#include "synthor/engine/DSynthor.h"
#include "synthor/generators/base/CDB_API.h"
#include "synthor/engine/PatternExcerpt.h"

namespace counters {

// Only a set error (nonzero code) overwrites the engine's pair; a null pointer skips just that
// half of it.
void ConstructionError::Report(std::wstring* errorText, int* errorCode) const {
  if (code == 0) return;
  if (errorText) *errorText = text;
  if (errorCode) *errorCode = code;
}

bool Evaluate(DSynthor* engine, const std::wstring& pattern, std::wstring* result,
              std::wstring* why) {
  DGValue v;
  // With no engine the call counts as failed, with an empty result and an empty reason.
  const int ok = engine ? engine->Value(pattern, &v) : 0;
  if (result) *result = v.value;
  if (!ok && why) *why = engine ? engine->Error() : std::wstring();
  return ok != 0;
}

std::wstring Resolve(DSynthor* engine, const std::wstring& text, int code, const wchar_t* format,
                     ConstructionError* error) {
  // Only text starting with "$" is rendered; a literal or a "#" text comes back unchanged. After a
  // failed evaluation the returned text is whatever Evaluate stored, possibly empty.
  if (text.empty() || text[0] != L'$') return text;
  std::wstring result, why;
  if (!Evaluate(engine, text, &result, &why) && error)
    error->Set(code, platform::Format(format, PatternExcerpt(text).c_str(), why.c_str()));
  return result;
}

std::wstring QuoteIdentifier(const CDB& db, const std::wstring& name) {
  return CDB_API::QuoteName(name, db.QuoteOpen, db.QuoteClose);
}

bool ColumnMax(CDB_API* connection, const std::wstring& table, const std::wstring& column,
               std::wstring* value, std::wstring* why) {
  if (!connection || !connection->Usable()) {
    *why = connection && !connection->LastError().empty() ? connection->LastError()
                                                          : L"There is no connection.";
    return false;
  }
  // max() of an empty table is one NULL row; "having" turns that into no row at all.
  const std::wstring maximum = L"max(" + connection->QuoteColumn(column) + L")";
  // For table T and column C this gives "select max(C) from T having max(C) is not null", each
  // name quoted by the connection.
  const std::wstring sql = L"select " + maximum + L" from " + connection->QuoteTable(table) +
                           L" having " + maximum + L" is not null";
  std::vector<std::wstring> values;
  if (connection->GetQuery(sql, &values) != 0) {
    *why = connection->LastError();
    return false;
  }
  // An empty table gives no row because of the having clause, so both an empty list and an empty
  // first value count as no value.
  if (values.empty() || values.front().empty()) {
    *why = L"The table holds no value.";
    return false;
  }
  *value = values.front();
  return true;
}

void StartNotInMask(bool table, const std::wstring& start, const std::wstring& mask, int lastValue,
                    const wchar_t* lastValueText, int fromCall, const wchar_t* startText,
                    ConstructionError* error) {
  // In the table form the text came from the column, so the error carries the last-value code
  // rather than the call's.
  if (table) {
    const std::wstring why = platform::Format(L"the value '%ls' does not follow the mask '%ls'",
                                              start.c_str(), mask.c_str());
    error->Set(lastValue, platform::Format(lastValueText, why.c_str()));
  } else {
    error->Set(fromCall, platform::Format(startText, start.c_str(), mask.c_str()));
  }
}

bool ReadStartText(DSynthor* engine, CDB_API* connection, const std::vector<std::wstring>* params,
                   std::wstring* startText, ConstructionError* error, int fromCall,
                   const wchar_t* fromCallText, int lastValue, const wchar_t* lastValueText) {
  const std::wstring& from = Param(params, 1);
  *startText = from;
  // A "$" start returns false even when its evaluation fails: it is never the table form. Whatever
  // the failed render stored stays in startText.
  if (!from.empty() && from[0] == L'$') {
    std::wstring why;
    if (!Evaluate(engine, from, startText, &why))
      error->Set(fromCall,
                 platform::Format(fromCallText, PatternExcerpt(from).c_str(), why.c_str()));
    return false;
  }
  // An empty start or one beginning with a digit is literal text. Anything else names a table,
  // whose column is parameter 2.
  if (from.empty() || (from[0] >= L'0' && from[0] <= L'9')) return false;
  std::wstring value, why;
  if (!ColumnMax(connection, from, Param(params, 2), &value, &why))
    error->Set(lastValue, platform::Format(lastValueText, why.c_str()));
  else
    *startText = value;
  return true;
}

bool ReadIntStep(const std::wstring& text, int* step) {
  long long value = 0;
  // Values outside int range are rejected rather than cut; "3000000000" fails.
  if (!platform::ParseInt64(text, value) || value < INT_MIN || value > INT_MAX) return false;
  *step = static_cast<int>(value);
  return true;
}

void ReadStepParams(DSynthor* engine, const std::vector<std::wstring>* params, std::size_t shift,
                    int stepCall, const wchar_t* stepCallText, const wchar_t* stepNumberText,
                    int* step, wchar_t* unit, std::wstring* border, Reuse* reuse,
                    ConstructionError* error) {
  const std::wstring& stepText = Param(params, 2 + shift);
  if (!stepText.empty()) {
    ConstructionError stepError;
    const std::wstring value = Resolve(engine, stepText, stepCall, stepCallText, &stepError);
    // A failed evaluation replaces any earlier error. A step that renders but is no whole number
    // is reported with its parameter text.
    if (stepError.code != 0)
      *error = stepError;
    else if (!ReadIntStep(value, step))
      error->Set(stepCall, platform::Format(stepNumberText, stepText.c_str()));
  }
  const std::wstring& unitText = Param(params, 3 + shift);
  // Only the first character is kept, so "days" gives 'd'.
  if (!unitText.empty()) *unit = unitText[0];
  *border = Param(params, 4 + shift);
  const std::wstring& reuseText = Param(params, 5 + shift);
  // The reuse count is read as given, without rendering a "$" call.
  if (!reuseText.empty()) reuse->Set(platform::ToInt(reuseText));
}

}  // namespace counters
