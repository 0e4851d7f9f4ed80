// The help pages' markup: topics are read strictly, text is always escaped, and the README's
// lists come from the same topics as the pages.
#include "HelpMarkup.h"

#include <gtest/gtest.h>

namespace {

// Parses `text` as a topic named "t.md"; a refusal is recorded as a non-fatal test failure with
// the parser's error, and the topic is still returned, so a test keeps running.
help::Topic Parsed(const std::string& text) {
  help::Topic topic;
  std::string error;
  EXPECT_TRUE(help::ParseTopic("t.md", text, &topic, &error)) << error;
  return topic;
}

TEST(HelpMarkup, TopicsNeedEveryHeaderAKnownGroupAndAnHtmlPage) {
  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"page: a.html\ntitle: A\ngroup: window\n\nbody", "\"summary\" is missing"},
      {"page: a.html\ntitle: A\ngroup: nowhere\nsummary: s\n", "unknown group"},
      {"page: a.htm\ntitle: A\ngroup: window\nsummary: s\n", "ending in .html"},
      {"page: ../a.html\ntitle: A\ngroup: window\nsummary: s\n", "ending in .html"},
      {"page: a.html\ntitle A\n", "t.md:2"},
      {"page: a.html\ncolour: red\n", "unknown header"},
  };
  // The error fragment is checked after the refusal, so a changed message fails the test even when
  // the refusal still happens.
  for (const auto& c : bad) {
    help::Topic topic;
    std::string error;
    EXPECT_FALSE(help::ParseTopic("t.md", c.text, &topic, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  const help::Topic ok =
      Parsed("page: $last.html\ntitle: $last(column)\ngroup: patterns\nsummary: S.\n\nBody.\n");
  EXPECT_EQ(ok.page, "$last.html");
  EXPECT_EQ(ok.body, (std::vector<std::string>{"", "Body."}));
}

// The characters <, >, & and " are escaped everywhere. Inside backticks, ** and | stay literal.
// Link text is escaped too.
TEST(HelpMarkup, TextIsEscapedAndOnlyTheMarkupBecomesTags) {
  EXPECT_EQ(help::InlineHtml("a < b & \"c\" > d"), "a &lt; b &amp; &quot;c&quot; &gt; d");
  EXPECT_EQ(help::InlineHtml("`<red|**x**>` and **bold**"),
            "<code>&lt;red|**x**&gt;</code> and <strong>bold</strong>");
  EXPECT_EQ(help::InlineHtml("see [the <index>](index.html)"),
            "see <a href=\"index.html\">the &lt;index&gt;</a>");
  // A lone backtick stays as text, but a lone ** still opens and closes an empty strong element.
  EXPECT_EQ(help::InlineHtml("an unclosed ` and **"), "an unclosed ` and <strong></strong>");
  // With a space between ] and (, the brackets are plain text, not a link.
  EXPECT_EQ(help::InlineHtml("[not a link] (x)"), "[not a link] (x)");
}

// Adjacent lines join into one paragraph with a space. An indented line continues the list item
// above it. The |---| row is dropped. A | inside backticks does not split a cell. Fenced lines are
// escaped, each ending in "\n".
TEST(HelpMarkup, BlocksBecomeParagraphsListsTablesAndCode) {
  const std::string html = help::BodyHtml({
      "First line", "same paragraph.", "", "## Heading", "- one", "  continued", "- two", "",
      "| key | meaning |", "|---|---|", "| `a|b` | <x> |", "", "```", "$rint(1, <10>)", "```"});
  EXPECT_EQ(html,
            "<p>First line same paragraph.</p>\n"
            "<h2>Heading</h2>\n"
            "<ul>\n<li>one continued</li>\n<li>two</li>\n</ul>\n"
            "<table>\n<tr><th>key</th><th>meaning</th></tr>\n"
            "<tr><td><code>a|b</code></td><td>&lt;x&gt;</td></tr>\n</table>\n"
            "<pre>$rint(1, &lt;10&gt;)\n</pre>\n");
}

// The index page lists the other topics by group, with pattern titles in code. The other pages
// link back to the index and list no topics.
TEST(HelpMarkup, TheIndexListsEveryTopicByGroupAndPagesLinkBack) {
  std::vector<help::Topic> topics = {
      Parsed("page: index.html\ntitle: Help\ngroup: window\nsummary: All of it.\n"),
      Parsed("page: rint.html\ntitle: $rint(from, to)\ngroup: patterns\nsummary: A number.\n"),
      Parsed("page: console.html\ntitle: Console\ngroup: window\nsummary: The run.\n")};
  const std::string index = help::PageHtml(topics[0], topics);
  EXPECT_NE(index.find("<a href=\"rint.html\"><code>$rint(from, to)</code></a>: A number."),
            std::string::npos)
      << index;
  // console.html comes last in the vector but is listed first, because the window group precedes
  // patterns whatever the input order.
  EXPECT_LT(index.find("console.html"), index.find("rint.html")) << "window topics first";
  EXPECT_EQ(index.find("Help contents"), std::string::npos);
  const std::string page = help::PageHtml(topics[2], topics);
  EXPECT_NE(page.find("<a href=\"index.html\">Help contents</a>"), std::string::npos);
  EXPECT_EQ(page.find("rint.html"), std::string::npos);
}

// Everything between a group's start and end markers is replaced. Within a group, entries are
// sorted by title: Alpha before Beta, though b.html is given first. Window titles are bold and
// pattern titles are in code.
TEST(HelpMarkup, ReadmeRegionsAreFilledFromTheTopicsAndChecked) {
  const std::vector<help::Topic> topics = {
      Parsed("page: b.html\ntitle: Beta\ngroup: window\nsummary: Second.\n"),
      Parsed("page: a.html\ntitle: Alpha\ngroup: window\nsummary: First.\n"),
      Parsed("page: rint.html\ntitle: $rint(a, b)\ngroup: patterns\nsummary: N.\n")};
  const std::string readme =
      "# Title\n<!-- help:window -->\nstale text\n<!-- /help:window -->\nmiddle\n"
      "<!-- help:patterns --><!-- /help:patterns -->\nend\n";
  std::string filled, error;
  ASSERT_TRUE(help::FillReadme(readme, topics, &filled, &error)) << error;
  EXPECT_EQ(filled,
            "# Title\n<!-- help:window -->\n"
            "- **Alpha** (`a.html`): First.\n- **Beta** (`b.html`): Second.\n"
            "<!-- /help:window -->\nmiddle\n"
            "<!-- help:patterns -->\n- `$rint(a, b)` (`rint.html`): N.\n<!-- /help:patterns -->\n"
            "end\n");
  // Filling an already filled text must change nothing, so the README can be regenerated
  // repeatedly.
  std::string again;
  ASSERT_TRUE(help::FillReadme(filled, topics, &again, &error));
  EXPECT_EQ(again, filled) << "filling is stable";

  // A start marker without its end marker is refused, and the error names the end marker it
  // expected.
  EXPECT_FALSE(help::FillReadme("<!-- help:window -->\nno end", topics, &filled, &error));
  EXPECT_NE(error.find("<!-- /help:window -->"), std::string::npos);
  EXPECT_FALSE(help::FillReadme("<!-- help:other --><!-- /help:other -->", topics, &filled,
                                &error));
  EXPECT_NE(error.find("unknown help group"), std::string::npos);
}


// Lines read as "PATTERN gives WHAT", split at " gives " with padding trimmed. A comma list ending
// in "..." is a sequence without the dots. " | " gives alternatives. Whole-integer "a..b" is a
// range. After "like", the rest is taken verbatim as a regular expression.
TEST(HelpExamples, EachFormOfWhatAnExampleGivesIsReadAsWritten) {
  using Kind = help::Expectation::Kind;
  help::Example e;
  std::string error;
  ASSERT_TRUE(help::ParseExample("t.md:3", "$inc(1000, 10)  gives 1000, 1010, 1020, ...", &e,
                                 &error)) << error;
  EXPECT_EQ(e.pattern, "$inc(1000, 10)");
  EXPECT_EQ(e.expected.kind, Kind::kSequence);
  EXPECT_EQ(e.expected.values, (std::vector<std::string>{"1000", "1010", "1020"}));
  ASSERT_TRUE(help::ParseExample("t", "$list(RN, a, 50, b, 50) gives a | b", &e, &error));
  EXPECT_EQ(e.expected.kind, Kind::kOneOf);
  EXPECT_EQ(e.expected.values, (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(help::ParseExample("t", "$$(-$rint(1, 10)) gives -9..-1", &e, &error));
  EXPECT_EQ(e.expected.kind, Kind::kRange);
  EXPECT_EQ(e.expected.low, -9);
  EXPECT_EQ(e.expected.high, -1);
  ASSERT_TRUE(help::ParseExample("t", "X gives like [0-9A-F] | x", &e, &error));
  EXPECT_EQ(e.expected.kind, Kind::kLike) << "a regular expression may hold \" | \"";
  EXPECT_EQ(e.expected.regex, "[0-9A-F] | x");
  ASSERT_TRUE(help::ParseExample("t", "$old() gives \"\"", &e, &error));
  EXPECT_EQ(e.expected.kind, Kind::kExact);
  EXPECT_EQ(e.expected.values, (std::vector<std::string>{""}));
  // Trailing text after "1..5" makes the whole thing an exact value.
  ASSERT_TRUE(help::ParseExample("t", "N gives 1..5 (and more)", &e, &error));
  EXPECT_EQ(e.expected.kind, Kind::kExact) << "only a whole range is a range";

  // "when NAME is VALUE" pairs, joined by " and ", become column values; a value may hold spaces,
  // as "a b" shows.
  ASSERT_TRUE(help::ParseExample(
      "t", "$case(@1, 1:one, x) gives one when P1 is 1 and Kind is a b", &e, &error));
  EXPECT_EQ(e.expected.values, (std::vector<std::string>{"one"}));
  EXPECT_EQ(e.columns, (std::vector<std::pair<std::string, std::string>>{{"P1", "1"},
                                                                         {"Kind", "a b"}}));
  // A trailing "(not checked: REASON)" stores the reason, and expectedText keeps only what
  // precedes it.
  ASSERT_TRUE(help::ParseExample("t", "$query(q) gives a row (not checked: needs a database)",
                                 &e, &error));
  EXPECT_EQ(e.notChecked, "needs a database");
  EXPECT_EQ(e.expectedText, "a row");
}

TEST(HelpExamples, MalformedExamplesAreRefusedWithTheirLine) {
  const struct {
    const char* line;
    const char* error;
  } bad[] = {
      {"$rint(1, 10)", "PATTERN gives WHAT"},
      {" gives 1", "no pattern"},
      {"N gives ", "nothing after"},
      {"N gives like [0-9", "no regular expression"},
      {"N gives 9..1", "is empty"},
      {"N gives 1 when P1", "NAME is VALUE"},
      {"N gives 1 (not checked: )", "needs the reason"},
  };
  for (const auto& c : bad) {
    help::Example e;
    std::string error;
    EXPECT_FALSE(help::ParseExample("t.md:9", c.line, &e, &error)) << c.line;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  help::Topic topic;
  std::string error;
  EXPECT_FALSE(help::ParseTopic(
      "t.md", "page: a.html\ntitle: A\ngroup: patterns\nsummary: s\n\n```examples\nAA\n```\n",
      &topic, &error));
  EXPECT_NE(error.find("t.md:7"), std::string::npos) << error;
  // An examples fence left open to the end of the text is refused.
  EXPECT_FALSE(help::ParseTopic(
      "t.md", "page: a.html\ntitle: A\ngroup: patterns\nsummary: s\n\n```examples\nN gives 1..9\n",
      &topic, &error));
  EXPECT_NE(error.find("no closing"), std::string::npos) << error;
}

TEST(HelpExamples, PagesShowExamplesWithoutTheirMarksAndFilesWithTheirNames) {
  // "```file NAME" stores its lines as a named file, and "```sql" stores a database file. Both
  // stay in the body to be shown.
  const help::Topic topic = Parsed(
      "page: a.html\ntitle: A\ngroup: patterns\nsummary: s\n\n```file <c>.txt\nParis\n```\n"
      "```examples\n$file(<c>.txt) gives Paris\n$query(q) gives a row (not checked: no db)\n```\n"
      "```sql\ncreate table t(c int);\n```\n");
  ASSERT_EQ(topic.examples.size(), 2u);
  EXPECT_EQ(topic.examples[0].where, "t.md:10");
  ASSERT_EQ(topic.files.size(), 2u);
  EXPECT_EQ(topic.files[0].name, "<c>.txt");
  EXPECT_EQ(topic.files[0].text, "Paris\n");
  EXPECT_FALSE(topic.files[0].IsDatabase());
  EXPECT_TRUE(topic.files[1].IsDatabase());
  EXPECT_EQ(topic.files[1].text, "create table t(c int);\n");
  // A file block is shown under its escaped name. The examples block is shown without its "(not
  // checked: …)" marks. The sql block is shown with no caption.
  EXPECT_EQ(help::BodyHtml(topic.body),
            "<p><code>&lt;c&gt;.txt</code>:</p>\n<pre>Paris\n</pre>\n"
            "<pre>$file(&lt;c&gt;.txt) gives Paris\n$query(q) gives a row\n</pre>\n"
            "<pre>create table t(c int);\n</pre>\n");
}

}  // namespace
