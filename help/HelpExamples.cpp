/*
 * Turns the example blocks written in help text into examples that can be checked, and files they
 * show. CollectExamples walks the lines for fenced blocks: each non-blank line of an "examples"
 * block becomes an Example through ParseExample, while "file NAME" and "sql" blocks are kept whole
 * as ExampleFile text. ParseExample takes off a trailing "(not checked: reason)" mark, cuts the
 * pattern at " gives " and column values at " when ", and hands the rest to ParseExpectation.
 * Every error starts with the FILE:LINE it comes from.
 */
#include "HelpExamples.h"

#include <regex>

#include "HelpText.h"

namespace help {

namespace {

const std::string kGives = " gives ";
const std::string kWhen = " when ";
const std::string kNotChecked = "(not checked:";

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Each part is trimmed; a text without the separator gives one part, so "a, b, c" split on ", "
// gives a, b and c, and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (;;) {
    const size_t next = text.find(separator, at);
    // When no separator follows, next is npos and substr takes the rest of the text.
    parts.push_back(Trim(text.substr(at, next == std::string::npos ? next : next - at)));
    if (next == std::string::npos) return parts;
    at = next + separator.size();
  }
}

// Where the "(not checked: ...)" mark of a line starts, or npos.
size_t NotCheckedMark(const std::string& line) {
  const std::string trimmed = Trim(line);
  // A mark counts only when the line ends with ")"; rfind takes the last "(not checked:", so one
  // inside the pattern stays part of it. The offset is into the untrimmed line.
  if (!EndsWith(trimmed, ")")) return std::string::npos;
  return line.rfind(kNotChecked);
}

}  // namespace

bool ParseExpectation(const std::string& written, Expectation* expectation, std::string* error) {
  *expectation = Expectation();
  const std::string text = Trim(written);
  // At most 18 digits per bound keeps std::stoll within range.
  static const std::regex range(R"((-?\d{1,18})\.\.(-?\d{1,18}))");
  std::smatch bounds;
  if (text.empty()) {
    *error = "nothing after \"gives\" (write \"\" for an empty value)";
    return false;
  }
  // The order of tests decides the kind: "1, 2, ..." is a sequence of 1 and 2, while "1..5 | 7"
  // fails the whole-text range match and becomes one of "1..5" and "7".
  if (StartsWith(text, "like ")) {
    expectation->kind = Expectation::Kind::kLike;
    expectation->regex = Trim(text.substr(5));
    try {
      // Compiled only to learn whether the text is a valid expression.
      std::regex check(expectation->regex);
    } catch (const std::regex_error& e) {
      *error = "\"" + expectation->regex + "\" is no regular expression: " + e.what();
      return false;
    }
  } else if (EndsWith(text, ", ...")) {
    expectation->kind = Expectation::Kind::kSequence;
    expectation->values = Split(text.substr(0, text.size() - 5), ", ");
  } else if (std::regex_match(text, bounds, range)) {
    expectation->kind = Expectation::Kind::kRange;
    expectation->low = std::stoll(bounds[1]);
    expectation->high = std::stoll(bounds[2]);
    if (expectation->low > expectation->high) {
      *error = "the range " + text + " is empty";
      return false;
    }
  } else if (text.find(" | ") != std::string::npos) {
    expectation->kind = Expectation::Kind::kOneOf;
    expectation->values = Split(text, " | ");
  } else {
    expectation->kind = Expectation::Kind::kExact;
    // Quotes come off only when both ends have one, so "" gives an empty exact value.
    const bool quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
    expectation->values = {quoted ? text.substr(1, text.size() - 2) : text};
  }
  return true;
}

bool ParseExample(const std::string& where, const std::string& written, Example* example,
                  std::string* error) {
  *example = Example();
  example->where = where;
  std::string line = written;
  if (const size_t mark = NotCheckedMark(line); mark != std::string::npos) {
    const std::string trimmed = Trim(line.substr(mark));
    // The trimmed tail ends with ")", so this drops the mark's prefix and that final bracket.
    example->notChecked = Trim(trimmed.substr(kNotChecked.size(),
                                              trimmed.size() - kNotChecked.size() - 1));
    if (example->notChecked.empty()) {
      *error = where + ": \"(not checked:\" needs the reason";
      return false;
    }
    line = line.substr(0, mark);
  }
  // The first " gives " ends the pattern, so a pattern cannot hold that text, while the
  // expectation can.
  const size_t gives = line.find(kGives);
  if (gives == std::string::npos) {
    *error = where + ": an example is \"PATTERN gives WHAT\"";
    return false;
  }
  example->pattern = Trim(line.substr(0, gives));
  if (example->pattern.empty()) {
    *error = where + ": the example has no pattern before \"gives\"";
    return false;
  }
  std::string rest = line.substr(gives + kGives.size());
  // The last " when " starts the columns, each written "NAME is VALUE" and joined by " and ".
  if (const size_t when = rest.rfind(kWhen); when != std::string::npos) {
    for (const std::string& column : Split(rest.substr(when + kWhen.size()), " and ")) {
      const size_t is = column.find(" is ");
      if (is == std::string::npos || Trim(column.substr(0, is)).empty()) {
        *error = where + ": a column is given as \"NAME is VALUE\", not \"" + column + "\"";
        return false;
      }
      example->columns.emplace_back(Trim(column.substr(0, is)), Trim(column.substr(is + 4)));
    }
    rest = rest.substr(0, when);
  }
  example->expectedText = Trim(rest);
  std::string why;
  if (!ParseExpectation(rest, &example->expected, &why)) {
    *error = where + ": " + why;
    return false;
  }
  return true;
}

bool CollectExamples(const std::string& file, const std::vector<std::string>& lines,
                     int firstLine, std::vector<Example>* examples,
                     std::vector<ExampleFile>* files, std::string* error) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string opening = Trim(lines[i]);
    if (!StartsWith(opening, "```")) continue;
    const std::string info = Trim(opening.substr(3));
    // firstLine is the number of lines[0], so where names the opening fence.
    const std::string where = file + ":" + std::to_string(firstLine + static_cast<int>(i));
    const bool isExamples = info == "examples";
    const bool isDatabase = info == "sql";
    // An "sql" block is kept as a file with an empty name.
    const bool isFile = StartsWith(info, "file ") || isDatabase;
    ExampleFile shown{where, isFile && !isDatabase ? Trim(info.substr(5)) : std::string(),
                      std::string()};
    size_t k = i + 1;
    for (; k < lines.size() && !StartsWith(Trim(lines[k]), "```"); ++k) {
      const std::string at = file + ":" + std::to_string(firstLine + static_cast<int>(k));
      if (isFile) shown.text += lines[k] + "\n";
      // Only "examples" blocks yield examples, and their blank lines are skipped.
      if (!isExamples || Trim(lines[k]).empty()) continue;
      Example example;
      if (!ParseExample(at, lines[k], &example, error)) return false;
      examples->push_back(std::move(example));
    }
    // Reaching the end without a closing fence fails the whole collection.
    if (k == lines.size()) {
      *error = where + ": the block has no closing \"```\"";
      return false;
    }
    if (isFile) files->push_back(std::move(shown));
    // Skips the closing fence; the loop's ++i resumes after it.
    i = k;
  }
  return true;
}

std::string ShownExampleLine(const std::string& line) {
  const size_t mark = NotCheckedMark(line);
  if (mark == std::string::npos) return line;
  const std::string shown = line.substr(0, mark);
  // Spaces and tabs before the mark go too; a line that is only the mark gives an empty string.
  const size_t end = shown.find_last_not_of(" \t");
  return end == std::string::npos ? std::string() : shown.substr(0, end + 1);
}

}  // namespace help
