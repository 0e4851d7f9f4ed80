#pragma once
// Examples of value patterns, written in the help topics and the README so that a test can run
// each one and hold it to what the text says it gives.
//
// A fenced block opened with "```examples" holds one example per line:
//   PATTERN gives EXPECTED [when COLUMN is VALUE [and COLUMN is VALUE ...]] [(not checked: WHY)]
// EXPECTED is one of:
//   1000, 1010, 1020, ...   the first values, in this order (the list ends with ", ...")
//   small | large           every value is one of these, and each of them comes up
//   1..99                   a whole number from 1 to 99, both ends included and both come up
//   like [A-Z]{2}-\d{4}     every value matches the regular expression (ECMAScript, whole value)
//   10000000000             exactly this text; "..." keeps blanks at its ends, "" is empty
// "when" names the columns of the row (in this order, so @1 is the first) and their values.
// "(not checked: WHY)" marks an example the test cannot run as written (a database, the network,
// a plug-in); the reason is required, and the help page does not show the mark.
//
// A fenced block opened with "```file NAME" shows a file that the examples of the same topic
// read; the test writes it, under NAME, in the folder where that topic's examples run. A NAME
// ending in ".xlsx" is a workbook: each line is a row of its sheet Sheet1, the cells separated
// by " | ", and a cell that reads as a number is a number.
//
// A fenced block opened with "```sql" holds statements that the test runs on an empty SQLite
// database before the topic's examples, which are then connected to it.
#include <string>
#include <utility>
#include <vector>

namespace help {

struct Expectation {
  enum class Kind { kSequence, kOneOf, kRange, kLike, kExact };
  Kind kind = Kind::kExact;
  std::vector<std::string> values;  // the sequence, the choices, or the one exact text
  long long low = 0, high = 0;      // kRange
  std::string regex;                // kLike
};

struct Example {
  std::string where;  // "file:line", for messages
  std::string pattern;
  Expectation expected;
  std::string expectedText;                                  // as written
  std::vector<std::pair<std::string, std::string>> columns;  // name, value
  std::string notChecked;  // why the example is not run; empty when it is
};

struct ExampleFile {
  std::string where;
  std::string name;  // empty for the statements of the example database
  std::string text;  // the block's lines, each ended by a line feed
  bool IsDatabase() const { return name.empty(); }
};

// Reads the expectation after "gives"; false with `error` when it is malformed.
bool ParseExpectation(const std::string& text, Expectation* expectation, std::string* error);

// Reads one example line; false with `error` naming `where` when it is malformed.
bool ParseExample(const std::string& where, const std::string& line, Example* example,
                  std::string* error);

// The examples and files of the fenced blocks of `lines`, the first of which is line
// `firstLine` of `file`. False with `error` at the first malformed line or unclosed block.
bool CollectExamples(const std::string& file, const std::vector<std::string>& lines,
                     int firstLine, std::vector<Example>* examples,
                     std::vector<ExampleFile>* files, std::string* error);

// An example line as the help page shows it: without its "(not checked: ...)" mark.
std::string ShownExampleLine(const std::string& line);

}  // namespace help
