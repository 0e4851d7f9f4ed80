/*
 * Turns topic files into HTML pages and README lists. ParseTopic reads the "key: value" header up
 * to the first blank line, checks it against the required keys and the table in Groups(), keeps
 * the remaining lines as the body and passes them to CollectExamples. BodyHtml splits body lines
 * into blocks and sends each block's text through InlineHtml; PageHtml wraps the result in a page
 * and, on the index, adds one sorted list per group. FillReadme replaces each marked README region
 * with the output of ReadmeList. Groups() decides which groups are valid and the order the index
 * shows them in.
 */
#include "HelpMarkup.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "HelpText.h"

namespace help {

std::string Trim(const std::string& s) {
  // Only spaces, tabs and CRs are stripped; a string made only of these gives an empty result.
  const size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return std::string();
  const size_t end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

namespace {

// Each character is replaced on its own, so text that already holds "&amp;" comes out as
// "&amp;amp;".
std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The cells of a table row "| a | b |".
std::vector<std::string> Cells(const std::string& row) {
  // One outer bar is removed at each end. A bar inside backticks stays in its cell, and so do the
  // backticks, so that InlineHtml can render them later: "| `a|b` | c |" gives "`a|b`" and "c".
  std::string inner = Trim(row);
  if (!inner.empty() && inner.front() == '|') inner.erase(0, 1);
  if (!inner.empty() && inner.back() == '|') inner.pop_back();
  std::vector<std::string> cells;
  std::string cell;
  bool inCode = false;
  for (const char c : inner) {
    if (c == '`') inCode = !inCode;
    if (c == '|' && !inCode) {
      cells.push_back(Trim(cell));
      cell.clear();
    } else {
      cell += c;
    }
  }
  // The last cell is pushed after the loop, so a row "||" gives one empty cell.
  cells.push_back(Trim(cell));
  return cells;
}

bool IsSeparatorRow(const std::string& row) {
  // A row made only of bars, dashes, colons and blanks counts as a separator, a lone "|" included.
  return row.find_first_not_of("|-: \t") == std::string::npos;
}

std::string TitleHtml(const Topic& topic) {
  return !topic.title.empty() && topic.title[0] == '$' ? "<code>" + Escape(topic.title) + "</code>"
                                                      : Escape(topic.title);
}

// The groups in the order the index shows them, with their headings.
const std::vector<std::pair<std::string, std::string>>& Groups() {
  // ParseTopic and FillReadme check group names against this list, and the index sections follow
  // its order.
  static const std::vector<std::pair<std::string, std::string>> groups = {
      {"window", "The window"}, {"patterns", "Value patterns"}, {"wexal", "Version control"}};
  return groups;
}

}  // namespace

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  // getline drops the LF and the next line drops a CR, so "a\r\nb\n" gives {"a", "b"} with no
  // empty line at the end; an empty text gives no lines.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool ParseTopic(const std::string& file, const std::string& text, Topic* topic,
                std::string* error) {
  *topic = Topic();
  topic->file = file;
  const std::vector<std::string> lines = Lines(text);
  size_t i = 0;
  // After this loop, `i` indexes the first blank line, or equals the line count when the text has
  // none.
  for (; i < lines.size() && !Trim(lines[i]).empty(); ++i) {
    // The line splits at its first colon, so "summary: a: b" has the value "a: b". A key that
    // appears twice keeps its later value.
    const size_t colon = lines[i].find(':');
    if (colon == std::string::npos) {
      *error = file + ":" + std::to_string(i + 1) + ": a header line is \"key: value\"";
      return false;
    }
    const std::string key = Trim(lines[i].substr(0, colon));
    const std::string value = Trim(lines[i].substr(colon + 1));
    if (key == "page") topic->page = value;
    else if (key == "title") topic->title = value;
    else if (key == "group") topic->group = value;
    else if (key == "summary") topic->summary = value;
    else {
      *error = file + ":" + std::to_string(i + 1) + ": unknown header \"" + key + "\"";
      return false;
    }
  }
  // A header written with an empty value is reported as missing.
  for (const auto& [name, value] : {std::pair<const char*, const std::string*>{"page", &topic->page},
                                    {"title", &topic->title},
                                    {"group", &topic->group},
                                    {"summary", &topic->summary}}) {
    if (value->empty()) {
      *error = file + ": the header \"" + name + "\" is missing";
      return false;
    }
  }
  // A page shorter than five characters is compared from its start: "html" fails, while "x.html"
  // passes because its last five characters are ".html".
  if (topic->page.find('/') != std::string::npos || !StartsWith(topic->page.substr(
          topic->page.size() >= 5 ? topic->page.size() - 5 : 0), ".html")) {
    *error = file + ": the page \"" + topic->page + "\" is not a file name ending in .html";
    return false;
  }
  const auto known = std::find_if(Groups().begin(), Groups().end(),
                                  [&](const auto& g) { return g.first == topic->group; });
  if (known == Groups().end()) {
    *error = file + ": unknown group \"" + topic->group + "\"";
    return false;
  }
  // The body starts at the blank line itself. That line is file line i+1, which is the number
  // given to CollectExamples, so its messages match the file's numbering.
  topic->body.assign(lines.begin() + static_cast<long>(std::min(i, lines.size())), lines.end());
  return CollectExamples(file, topic->body, static_cast<int>(std::min(i, lines.size())) + 1,
                         &topic->examples, &topic->files, error);
}

std::string InlineHtml(const std::string& text) {
  std::string out;
  size_t i = 0;
  bool strong = false;
  while (i < text.size()) {
    // A backtick with no closing one falls through and is written as a literal character.
    if (text[i] == '`') {
      const size_t close = text.find('`', i + 1);
      if (close != std::string::npos) {
        out += "<code>" + Escape(text.substr(i + 1, close - i - 1)) + "</code>";
        i = close + 1;
        continue;
      }
    }
    // Each "**" toggles bold without any pairing check; a bold span still open at the end is
    // closed at the return.
    if (text.compare(i, 2, "**") == 0) {
      out += strong ? "</strong>" : "<strong>";
      strong = !strong;
      i += 2;
      continue;
    }
    // A link needs "](" after the '[', and the first ']' after the '[' must be the one in "](". In
    // "[a]b](c)" the first ']' comes earlier, so the text stays literal. The target ends at the
    // first ')' after "](".
    if (text[i] == '[') {
      const size_t mid = text.find("](", i);
      const size_t close = mid == std::string::npos ? mid : text.find(')', mid);
      if (close != std::string::npos && text.find(']', i) == mid) {
        out += "<a href=\"" + Escape(text.substr(mid + 2, close - mid - 2)) + "\">" +
               InlineHtml(text.substr(i + 1, mid - i - 1)) + "</a>";
        i = close + 1;
        continue;
      }
    }
    out += Escape(std::string(1, text[i]));
    ++i;
  }
  if (strong) out += "</strong>";
  return out;
}

std::string BodyHtml(const std::vector<std::string>& lines) {
  std::string out;
  size_t i = 0;
  const auto blank = [&](size_t k) { return Trim(lines[k]).empty(); };
  while (i < lines.size()) {
    if (blank(i)) {
      ++i;
      continue;
    }
    const std::string first = Trim(lines[i]);
    // Any line whose trimmed text starts with ``` closes the fence, and the ++i below skips it. An
    // unclosed fence runs to the end of the body.
    if (StartsWith(first, "```")) {
      const std::string info = Trim(first.substr(3));
      // Lines inside a fence keep their indentation. Examples blocks drop the not-checked mark,
      // and file blocks get a caption naming the file.
      const bool examples = info == "examples";
      if (StartsWith(info, "file "))
        out += "<p><code>" + Escape(Trim(info.substr(5))) + "</code>:</p>\n";
      out += "<pre>";
      for (++i; i < lines.size() && !StartsWith(Trim(lines[i]), "```"); ++i)
        out += Escape(examples ? ShownExampleLine(lines[i]) : lines[i]) + "\n";
      out += "</pre>\n";
      ++i;
    } else if (StartsWith(first, "## ")) {
      out += "<h2>" + InlineHtml(first.substr(3)) + "</h2>\n";
      ++i;
    } else if (StartsWith(first, "- ")) {
      out += "<ul>\n";
      std::string item = first.substr(2);
      // An item runs until a blank line or the next "- "; any other line is appended to it, so "-
      // a" followed by "  b" gives the single item "a b".
      for (++i; i < lines.size() && !blank(i); ++i) {
        const std::string line = Trim(lines[i]);
        if (StartsWith(line, "- ")) {
          out += "<li>" + InlineHtml(item) + "</li>\n";
          item = line.substr(2);
        } else {
          item += " " + line;
        }
      }
      out += "<li>" + InlineHtml(item) + "</li>\n</ul>\n";
    } else if (StartsWith(first, "|")) {
      out += "<table>\n";
      bool header = true;
      // Separator rows are skipped wherever they appear; the first row that is not one becomes the
      // header.
      for (; i < lines.size() && StartsWith(Trim(lines[i]), "|"); ++i) {
        if (IsSeparatorRow(lines[i])) continue;
        const char* cell = header ? "th" : "td";
        out += "<tr>";
        for (const std::string& c : Cells(lines[i]))
          out += std::string("<") + cell + ">" + InlineHtml(c) + "</" + cell + ">";
        out += "</tr>\n";
        header = false;
      }
      out += "</table>\n";
    } else {
      // A paragraph joins lines until a blank line or a line that starts another kind of block.
      std::string paragraph = first;
      for (++i; i < lines.size() && !blank(i); ++i) {
        const std::string line = Trim(lines[i]);
        if (StartsWith(line, "- ") || StartsWith(line, "|") || StartsWith(line, "## ") ||
            StartsWith(line, "```"))
          break;
        paragraph += " " + line;
      }
      out += "<p>" + InlineHtml(paragraph) + "</p>\n";
    }
  }
  return out;
}

std::string PageHtml(const Topic& topic, const std::vector<Topic>& topics) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
      Escape(topic.title) +
      " - brunox help</title>\n<style>\n"
      "body { font-family: sans-serif; max-width: 52em; margin: 1em auto; padding: 0 1em; "
      "line-height: 1.45; }\n"
      "code, pre { font-family: monospace; background: #f3f3f3; }\n"
      "pre { padding: 0.5em; overflow-x: auto; }\n"
      "table { border-collapse: collapse; }\n"
      "th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: left; "
      "vertical-align: top; }\n"
      ".nav { font-size: 90%; }\n</style>\n</head>\n<body>\n";
  const bool isIndex = topic.page == "index.html";
  if (!isIndex) out += "<p class=\"nav\"><a href=\"index.html\">Help contents</a></p>\n";
  out += "<h1>" + TitleHtml(topic) + "</h1>\n";
  out += "<p>" + InlineHtml(topic.summary) + "</p>\n";
  out += BodyHtml(topic.body);
  if (isIndex) {
    for (const auto& [group, heading] : Groups()) {
      std::vector<const Topic*> members;
      // The index itself is never listed. Titles are sorted by byte order, so capitals come before
      // lower case, and a group with no topics gets no heading.
      for (const Topic& t : topics)
        if (t.group == group && t.page != "index.html") members.push_back(&t);
      if (members.empty()) continue;
      std::sort(members.begin(), members.end(),
                [](const Topic* a, const Topic* b) { return a->title < b->title; });
      out += "<h2>" + Escape(heading) + "</h2>\n<ul>\n";
      for (const Topic* t : members)
        out += "<li><a href=\"" + Escape(t->page) + "\">" + TitleHtml(*t) + "</a>: " +
               InlineHtml(t->summary) + "</li>\n";
      out += "</ul>\n";
    }
  }
  out += "</body>\n</html>\n";
  return out;
}

std::string ReadmeList(const std::vector<Topic>& topics, const std::string& group) {
  std::vector<const Topic*> members;
  for (const Topic& t : topics)
    if (t.group == group && t.page != "index.html") members.push_back(&t);
  std::sort(members.begin(), members.end(),
            [](const Topic* a, const Topic* b) { return a->title < b->title; });
  std::string out;
  for (const Topic* t : members) {
    // t->title[0] relies on ParseTopic, which rejects empty titles.
    const std::string title = t->title[0] == '$' ? "`" + t->title + "`" : "**" + t->title + "**";
    out += "- " + title + " (`" + t->page + "`): " + t->summary + "\n";
  }
  return out;
}

bool FillReadme(const std::string& readme, const std::vector<Topic>& topics, std::string* out,
                std::string* error) {
  // Markers are handled left to right. Text outside the regions is copied as it is, and whatever a
  // region held before is dropped.
  const std::string open = "<!-- help:";
  std::string result;
  size_t at = 0;
  for (;;) {
    const size_t start = readme.find(open, at);
    if (start == std::string::npos) break;
    const size_t nameEnd = readme.find(" -->", start);
    if (nameEnd == std::string::npos) {
      *error = "README: an unclosed \"<!-- help:\" marker";
      return false;
    }
    const std::string group = readme.substr(start + open.size(), nameEnd - start - open.size());
    const auto known = std::find_if(Groups().begin(), Groups().end(),
                                    [&](const auto& g) { return g.first == group; });
    if (known == Groups().end()) {
      *error = "README: unknown help group \"" + group + "\"";
      return false;
    }
    const std::string close = "<!-- /help:" + group + " -->";
    const size_t end = readme.find(close, nameEnd);
    if (end == std::string::npos) {
      *error = "README: the region of \"" + group + "\" has no \"" + close + "\"";
      return false;
    }
    // 4 is the length of " -->". For example, "<!-- help:window -->old<!-- /help:window -->"
    // becomes the open marker, a line feed, one line per topic, then the close marker.
    const size_t contentStart = nameEnd + 4;
    result += readme.substr(at, contentStart - at);
    result += '\n';
    result += ReadmeList(topics, group);
    result += close;
    // Scanning resumes after the close marker, so an open marker inside a region is dropped along
    // with the old content.
    at = end + close.size();
  }
  // A README with no markers comes back unchanged.
  result += readme.substr(at);
  *out = result;
  return true;
}

}  // namespace help
