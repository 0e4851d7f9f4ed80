#pragma once
// Putting the values of one execution into a task's statements. A marker is '?' followed by the
// number of a value, from 1.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One pass from left to right: at each '?' the longest run of digits that names an existing
// value (1 to values.size(), no leading zero) is replaced by that value, and the inserted text is
// never looked at again, so a value that itself holds "?1" stays as it is. With ten values "?10"
// is the tenth; with one value "?11" is the first followed by "1".
std::wstring FillMarkers(std::wstring_view text, const std::vector<std::wstring>& values);

// Numbers past this are taken for text that happens to follow a '?' (a date in a literal, say),
// not for a marker a value-file line must fill: a task has at most this many parameters.
constexpr std::size_t kMostMarkers = 1000;
// The highest marker the text holds, reading every digit after a '?' (no leading zero); 0 when
// it holds none. A value-file line with fewer fields is filled up to it with empty text, so that
// no marker of a statement is sent as it stands.
std::size_t HighestMarker(std::wstring_view text);

// A task's script, split into statements once, ready to take the values of each execution.
//
// Normally the script is split (CParse) before its markers are filled, so a value holding a quote
// or a ';' (O'Brien) stays inside its statement. When a statement of the split script is nothing
// but a marker, the values are taken to be statement text themselves (a value file whose fields
// hold whole scripts): then the markers are filled first and the filled text is split, once per
// execution.
class ScriptStatements {
 public:
  // `dbms`: the DBMS code of the connection the statements go to, which decides how the parser
  // reads backslashes (CParse).
  ScriptStatements(std::wstring script, bool useParser, int dbms);

  // The statements of one execution; `values` null (or empty) leaves the markers as they are.
  // Valid until the next call: every round of a worker fills the same buffers again.
  const std::vector<std::wstring>& Fill(const std::vector<std::wstring>* values);
  // True when no execution can have a statement (an empty script, only ';').
  bool NeverHasStatements() const { return !splitAfterFill_ && statements_.empty(); }
  bool SplitsAfterFilling() const { return splitAfterFill_; }
  // HighestMarker of the whole script.
  std::size_t HighestMarker() const { return highestMarker_; }

 private:
  std::wstring script_;
  bool useParser_;
  int dbms_;
  bool splitAfterFill_ = false;
  std::size_t highestMarker_ = 0;
  std::vector<std::wstring> statements_;  // the split script, when split before filling
  std::vector<std::wstring> filled_;      // the statements of the last execution
};
