/*
 * Puts per-execution values into numbered '?' markers. ScriptStatements splits a script once in
 * its constructor, either with CParse or as a single piece. Fill then substitutes values into each
 * pre-split statement. When the split yields a statement that is only a marker, Fill instead
 * substitutes into the whole script and splits it anew each call. Fill's result lives in filled_
 * and is overwritten by the next call.
 */
#include "brunox/engine/run/StatementMarkers.h"

#include <algorithm>

#include "kavra/Parse.h"
#include "platform/Text.h"

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The number of characters after text[at] ('?') that name a value, 0 when none does.
size_t MarkerLength(std::wstring_view text, size_t at, size_t valueCount, size_t* number) {
  size_t digits = 0;
  while (at + 1 + digits < text.size() && IsDigit(text[at + 1 + digits])) ++digits;
  // A leading zero means no marker, so "?0" and "?05" stay as text.
  if (digits == 0 || text[at + 1] == L'0') return 0;
  // Longest first; the numbers only shrink as the run gets shorter.
  size_t best = 0;
  size_t value = 0;
  for (size_t length = 1; length <= digits; ++length) {
    value = value * 10 + static_cast<size_t>(text[at + length] - L'0');
    // With five values, "?12" reads 1 (best 1), then 12 exceeds five and stops the loop, so the
    // length is 1 and "2" stays as text.
    if (value > valueCount) break;
    best = length;
    *number = value;
  }
  return best;
}

std::vector<std::wstring> SplitScript(const std::wstring& text, bool useParser, int dbms) {
  if (!useParser) {
    // Without the parser the whole script is one statement, and a blank-only script has none.
    if (platform::Trim(text).empty()) return {};
    return {text};
  }
  CParse parser(dbms);
  parser.Parse(text, 0);
  return std::move(parser.Statements);
}

bool IsLoneMarker(const std::wstring& statement) {
  const std::wstring trimmed = platform::Trim(statement);
  // A lone '?' is not a marker; at least one digit must follow it.
  if (trimmed.size() < 2 || trimmed[0] != L'?') return false;
  for (size_t i = 1; i < trimmed.size(); ++i)
    if (!IsDigit(trimmed[i])) return false;
  return true;
}

}  // namespace

std::wstring FillMarkers(std::wstring_view text, const std::vector<std::wstring>& values) {
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t mark = text.find(L'?', i);
    if (mark == std::wstring_view::npos) break;
    out.append(text.substr(i, mark - i));
    size_t number = 0;
    const size_t length = MarkerLength(text, mark, values.size(), &number);
    if (length == 0) {
      out += L'?';
      i = mark + 1;
    } else {
      // Marker numbers start at 1, and MarkerLength never returns a number above values.size().
      out += values[number - 1];
      i = mark + 1 + length;
    }
  }
  if (i < text.size()) out.append(text.substr(i));
  return out;
}

std::size_t HighestMarker(std::wstring_view text) {
  std::size_t highest = 0;
  for (std::size_t mark = text.find(L'?'); mark != std::wstring_view::npos;
       mark = text.find(L'?', mark + 1)) {
    if (mark + 1 >= text.size() || !IsDigit(text[mark + 1]) || text[mark + 1] == L'0') continue;
    std::size_t number = 0;
    for (std::size_t i = mark + 1; i < text.size() && IsDigit(text[i]) && number <= kMostMarkers;
         ++i)
      number = number * 10 + static_cast<std::size_t>(text[i] - L'0');
    if (number <= kMostMarkers) highest = std::max(highest, number);
  }
  return highest;
}

ScriptStatements::ScriptStatements(std::wstring script, bool useParser, int dbms)
    : script_(std::move(script)),
      useParser_(useParser),
      dbms_(dbms),
      highestMarker_(::HighestMarker(script_)) {
  statements_ = SplitScript(script_, useParser_, dbms_);
  if (useParser_) {
    for (const std::wstring& statement : statements_)
      if (IsLoneMarker(statement)) splitAfterFill_ = true;
  }
  // These statements would be split anew in every Fill, so they are dropped.
  if (splitAfterFill_) statements_.clear();
}

const std::vector<std::wstring>& ScriptStatements::Fill(const std::vector<std::wstring>* values) {
  const bool any = values && !values->empty();
  if (splitAfterFill_) {
    // Even without values the script is split again on each call.
    filled_ = SplitScript(any ? FillMarkers(script_, *values) : script_, true, dbms_);
    return filled_;
  }
  // A script without values is the same in every round: no copy of it.
  if (!any) return statements_;
  filled_.resize(statements_.size());
  for (std::size_t i = 0; i < statements_.size(); ++i)
    filled_[i] = FillMarkers(statements_[i], *values);
  return filled_;
}
