// Field definitions: storing them in a named-value file, their values, and rows rendered as a
// comma list, delimited text, XML elements and JSON members.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mervis/SysReg.h"
#include "synthor/engine/tests/EngineFixture.h"
#include "synthor/generators/fields/OneDataRow.h"
#include "synthor/generators/fields/OneField.h"
#include "testsupport/TestEnv.h"

namespace engine_test {
namespace {

using platform::ToUtf8;

// A pattern that renders `text` as it stands: every character escaped.
std::wstring Literal(const std::wstring& text) {
  // Escaping every character makes pattern symbols such as '$', '@' or 'N' render literally: "a;b"
  // becomes \a\;\b.
  std::wstring pattern;
  for (const wchar_t c : text) {
    pattern += L'\\';
    pattern += c;
  }
  return pattern;
}

OneField MakeField(const std::wstring& name, const std::wstring& pattern) {
  OneField field;
  field.name = name;
  field.pattern = pattern;
  return field;
}

OneField SampleField() {
  // The name and the pattern hold '.', ',', ':' and '|', so the stored entry must not split on
  // separators inside them.
  OneField field = MakeField(L"Order.Id:x", L"<a,b|c:d>,1.2:$inc(),@");
  field.type = L"numeric(10:2)";
  // A negative size, quote mode -1 and a disabled flag make sure non-default values round-trip.
  field.size = -10;
  field.scale = 2;
  field.typeCode = 3;
  field.quoteMode = -1;
  field.enabled = 0;
  return field;
}

// ---- storing ----

TEST(OneFieldStore, SavedFieldLoadsBackEqualAndLeavesTheSection) {
  const std::wstring path = testsupport::NewScratchPath(L"fields.ini");
  const OneField saved = SampleField();
  {
    // The inner scope flushes and destroys the store before it is reopened to read back.
    CSysReg reg(path);
    // Saving writes into the "OneField" section but must leave "Other" as the current section.
    reg.Section(L"Other");
    MakeField(L"Id", L"$inc()").Save(&reg, 1);
    saved.Save(&reg, 2);
    EXPECT_EQ(reg.CurrentSection(), L"Other");
    ASSERT_TRUE(reg.Flush());
  }
  CSysReg reg(path);
  reg.Section(L"OneField");
  // An entry lists name, type, size.scale, type code, quote mode and the enabled flag, then ':'
  // and the pattern. A default field gives an empty type, 0.0, code 12, quote mode 0 and enabled
  // 1.
  EXPECT_EQ(reg.Read(L"Field1", L""), L"Id,,0.0,12,0,1:$inc()");
  reg.Section(L"Other");
  OneField loaded;
  loaded.Load(&reg, 2);
  // The != operator yields an int, 0 when every compared member matches.
  EXPECT_EQ(loaded != saved, 0) << ToUtf8(loaded.EntryText());
  EXPECT_EQ(loaded.pattern, saved.pattern);
  EXPECT_EQ(reg.CurrentSection(), L"Other");

  // Every compared member counts.
  const std::vector<void (*)(OneField&)> changes = {
      [](OneField& f) { f.name += L"x"; },    [](OneField& f) { f.type += L"x"; },
      [](OneField& f) { f.pattern += L"x"; }, [](OneField& f) { f.size++; },
      [](OneField& f) { f.scale++; },         [](OneField& f) { f.typeCode++; },
      [](OneField& f) { f.quoteMode++; },     [](OneField& f) { f.enabled++; },
  };
  // Each change touches one member, and each must make != report 1.
  for (std::size_t i = 0; i < changes.size(); ++i) {
    OneField changed = saved;
    changes[i](changed);
    EXPECT_EQ(changed != saved, 1) << "change " << i;
  }
  OneField caseOnly = saved;
  // Only the 'a' changed case, so pattern comparison is case-sensitive.
  caseOnly.pattern = L"<A,b|c:d>,1.2:$inc(),@";
  EXPECT_EQ(caseOnly != saved, 1);
}

TEST(OneFieldStore, MalformedEntriesKeepWhatFollowsTheMissingSeparator) {
  const OneField base = SampleField();
  struct Case {
    const wchar_t* entry;
    void (*expect)(OneField&);  // what the entry changes in `base`
  };
  // Each entry is parsed over a copy of SampleField; the lambda lists what the parse must change.
  // Members from the first missing separator on keep their base values.
  const Case cases[] = {
      {L"", [](OneField&) {}},
      {L"no separators at all", [](OneField&) {}},
      {L",int,1.2,3,4,5:p", [](OneField&) {}},  // empty name
      {L"n", [](OneField&) {}},
      {L"n,int", [](OneField& f) { f.name = L"n"; }},
      {L"n,,1.2,3,4,5:p", [](OneField& f) { f.name = L"n"; }},  // empty type
      {L"n,t,abc", [](OneField& f) { f.name = L"n", f.type = L"t", f.size = 0; }},
      // The '.' inside the pattern is not taken for the missing one among the numbers.
      {L"n,t,10,12,0,1:a.b,c", [](OneField& f) { f.name = L"n", f.type = L"t", f.size = 10; }},
      // An empty number reads as 0; the separator after it is then missing.
      {L"n,t,-7.x,,1,1:p",
       [](OneField& f) { f.name = L"n", f.type = L"t", f.size = -7, f.scale = 0, f.typeCode = 0; }},
      {L"n,t,99999999999999999999.-99999999999999999999,+8,1,1",
       [](OneField& f) {
         // Numbers past the int range are clamped to INT_MAX and INT_MIN, and "+8" reads as 8.
         // With no ':', the pattern keeps its base value.
         f.name = L"n", f.type = L"t", f.size = INT_MAX, f.scale = INT_MIN, f.typeCode = 8;
         f.quoteMode = 1, f.enabled = 1;
       }},
      {L"n,t,1.2,3,4,5:",
       [](OneField& f) {
         f.name = L"n", f.type = L"t", f.size = 1, f.scale = 2, f.typeCode = 3;
         // An empty text after ':' does replace the pattern.
         f.quoteMode = 4, f.enabled = 5, f.pattern = L"";
       }},
  };
  for (const Case& c : cases) {
    OneField parsed = base;
    parsed.ParseEntry(c.entry);
    OneField expected = base;
    c.expect(expected);
    // EntryText shows what was actually parsed when a case fails.
    EXPECT_EQ(parsed != expected, 0) << ToUtf8(c.entry) << " gave " << ToUtf8(parsed.EntryText());
  }

  // The same through the file, also for an entry that is not there.
  const std::wstring path = testsupport::NewScratchPath(L"bad.ini");
  CSysReg reg(path);
  reg.Section(L"OneField");
  // An entry with no separators, a missing Field2 and a null store must all leave the field as it
  // was.
  reg.Save(L"Field1", L"just a name");
  OneField loaded = base;
  loaded.Load(&reg, 1);
  loaded.Load(&reg, 2);
  loaded.Load(nullptr, 1);
  EXPECT_EQ(loaded != base, 0);
}

// ---- values ----

using OneFieldValue = EngineFixture;

TEST_F(OneFieldValue, ComesFromThePatternOrIsEmptyWhenDisabled) {
  // "bcd" renders as it stands, while "N" yields one digit.
  OneField constant = MakeField(L"c", L"bcd");
  OneField digit = MakeField(L"d", L"N");
  DGValue value;
  value.value = L"old";
  ASSERT_EQ(constant.Value(0, &engine, &value), 1);
  EXPECT_EQ(value.value, L"bcd");
  // A successful render leaves a non-zero handle and records the engine that compiled it.
  EXPECT_NE(constant.Handle(), 0u);
  EXPECT_EQ(constant.CompiledBy(), &engine);
  ASSERT_EQ(digit.Value(1, &engine, &value), 1);
  EXPECT_TRUE(Matches(value.value, "[0-9]"));

  OneField disabled = MakeField(L"x", L"$nosuch(1)");
  disabled.enabled = 0;
  value.value = L"old";
  // A disabled field succeeds with an empty value and never compiles its bad pattern, so the
  // handle stays 0.
  EXPECT_EQ(disabled.Value(0, &engine, &value), 1);
  EXPECT_EQ(value.value, L"");
  EXPECT_EQ(disabled.Handle(), 0u);

  disabled.enabled = 1;
  value.value = L"old";
  // Enabled again, the unknown function fails with code 100 and the value is emptied.
  EXPECT_EQ(disabled.Value(0, &engine, &value), 0);
  EXPECT_EQ(value.value, L"");
  EXPECT_EQ(engine.ErrorCode(), 100);
  // A null engine or a null output fails the call.
  EXPECT_EQ(constant.Value(0, nullptr, &value), 0);
  EXPECT_EQ(constant.Value(0, &engine, nullptr), 0);

  // The quote flags of the pattern's text.
  OneField apostrophe = MakeField(L"q", L"O'Brien");
  ASSERT_EQ(apostrophe.Value(0, &engine, &value), 1);
  // The flags describe the rendered text: O'Brien holds an apostrophe and no comma.
  EXPECT_EQ(apostrophe.Quotes().apostrophe, 1);
  EXPECT_EQ(apostrophe.Quotes().comma, 0);
  EXPECT_EQ(constant.Quotes().apostrophe, 0);
}

TEST_F(OneFieldValue, NeverRendersThroughAHandleThatIsGone) {
  OneField field = MakeField(L"c", L"bcd");
  DGValue value;
  ASSERT_EQ(field.Value(0, &engine, &value), 1);
  const uint32_t handle = field.Handle();

  // The engine drops its patterns; the field's old handle now names another one.
  engine.Clear();
  DGValue other;
  ASSERT_EQ(engine.Value(L"zzz", &other), 1);
  // Compiling "zzz" after Clear hands out the field's old handle number.
  ASSERT_EQ(engine.Compile(L"zzz", 1, -1, nullptr), handle);
  ASSERT_EQ(field.Value(0, &engine, &value), 1);
  // The field still renders its own text, so it does not trust the reused handle number.
  EXPECT_EQ(value.value, L"bcd");

  // A new engine in the old one's place, with the same handle taken by another pattern.
  std::optional<DSynthor> second;
  second.emplace();
  second->Initialize(L"", kSeed, nullptr);
  ASSERT_EQ(field.Value(0, &*second, &value), 1);
  const DSynthor* address = &*second;
  second.reset();
  second.emplace();
  // The new engine sits at the old one's address, so comparing the engine pointer alone could not
  // reveal the change.
  ASSERT_EQ(&*second, address);
  second->Initialize(L"", kSeed, nullptr);
  ASSERT_EQ(second->Value(L"zzz", &other), 1);
  ASSERT_EQ(field.Value(0, &*second, &value), 1);
  EXPECT_EQ(value.value, L"bcd");

  // A pattern changed after compiling is compiled anew.
  field.pattern = L"def";
  // Changing the pattern text makes the field compile again, rather than reusing the old handle.
  ASSERT_EQ(field.Value(0, &engine, &value), 1);
  EXPECT_EQ(value.value, L"def");
  second->Terminate();
}

TEST_F(OneFieldValue, UsedWithTwoEnginesInTurnKeepsEachEnginesSequence) {
  DSynthor other;
  other.Initialize(L"", kSeed, nullptr);
  OneField counter = MakeField(L"Id", L"$inc()");
  std::wstring seen;
  DGValue value;
  for (DSynthor* e : {&engine, &other, &engine, &engine, &other}) {
    ASSERT_EQ(counter.Value(0, e, &value), 1) << ToUtf8(e->Error());
    EXPECT_EQ(counter.CompiledBy(), e);
    seen += value.value;
  }
  // Each engine keeps its own $inc counter: engine 1, other 1, engine 2 and 3, other 2.
  EXPECT_EQ(seen, L"11232");
  other.Terminate();
}

TEST_F(OneFieldValue, CopiesStartUncompiledAndQuoted) {
  OneField field = MakeField(L"Id", L"$inc()");
  field.quote = 0;
  DGValue value;
  ASSERT_EQ(field.Value(0, &engine, &value), 1);
  ASSERT_EQ(field.Value(0, &engine, &value), 1);
  EXPECT_EQ(value.value, L"2");

  OneField copy(field);
  // A copy compares equal but starts with no handle, no engine and quote set back to 1.
  EXPECT_EQ(copy != field, 0);
  EXPECT_EQ(copy.Handle(), 0u);
  EXPECT_EQ(copy.CompiledBy(), nullptr);
  EXPECT_EQ(copy.quote, 1);
  // The copy finds the same compiled pattern again, so the sequence goes on.
  ASSERT_EQ(copy.Value(0, &engine, &value), 1);
  // Compiling the same text on the same engine reaches the existing counter, which continues at 3.
  EXPECT_EQ(value.value, L"3");

  OneField assigned = MakeField(L"c", L"bcd");
  ASSERT_EQ(assigned.Value(0, &engine, &value), 1);
  assigned.quote = 0;
  assigned = field;
  EXPECT_EQ(assigned.Handle(), 0u);
  // Assignment copies the compared members, drops the handle and keeps the receiver's quote flag.
  EXPECT_EQ(assigned.quote, 0);  // the receiver's own
  EXPECT_EQ(assigned.name, L"Id");
}

// ---- rows ----

class OneDataRowTest : public EngineFixture {
 protected:
  // A row of fields made from (name, pattern) pairs, owned by the fixture.
  OneDataRow& Row(std::vector<std::pair<std::wstring, std::wstring>> defs) {
    // Pointers into owned are taken only after every push, so reallocation cannot leave row
    // pointing at moved fields. Tests that fill owned directly call Row({}) to register those
    // fields.
    for (auto& [name, pattern] : defs) owned.push_back(MakeField(name, pattern));
    for (OneField& field : owned) row.fields.push_back(&field);
    return row;
  }
  std::vector<OneField> owned;
  OneDataRow row;
  OneDataRowParams params;
};

TEST_F(OneDataRowTest, RendersValuesRowByRow) {
  Row({{L"Id", L"$inc()"}, {L"Name", L"bcd"}, {L"Digit", L"N"}, {L"Off", L"zzz"}});
  // Quote mode -1 clears Id's quote flag, so Id is bare in the comma list; Off is disabled and
  // drops out of every form.
  owned[0].quoteMode = -1;
  owned[3].enabled = 0;
  params.delimited = params.xml = params.json = 1;
  params.delimiter = L"\t";
  // $inc gives the row number, 1 to 3.
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(row.Make(&engine, &params), 1) << ToUtf8(engine.Error());
    const std::string n = std::to_string(i);
    EXPECT_TRUE(Matches(params.commaListResult, (n + ",'bcd','[0-9]'").c_str()))
        << ToUtf8(params.commaListResult);
    EXPECT_TRUE(Matches(params.delimitedResult, (n + "\tbcd\t[0-9]").c_str()));
    EXPECT_TRUE(Matches(params.xmlResult,
                        ("<Id>" + n + "</Id><Name>bcd</Name><Digit>[0-9]</Digit>").c_str()))
        << ToUtf8(params.xmlResult);
    EXPECT_TRUE(Matches(params.jsonResult,
                        ("\"Id\":\"" + n + "\",\"Name\":\"bcd\",\"Digit\":\"[0-9]\"").c_str()))
        << ToUtf8(params.jsonResult);
  }

  // Forms not asked for come out empty; the comma list alone is the default.
  OneDataRowParams defaults;
  // A stale value shows that an unrequested form is overwritten with an empty text.
  defaults.xmlResult = L"stale";
  ASSERT_EQ(row.Make(&engine, &defaults), 1);
  // The counter simply continues, at 4.
  EXPECT_TRUE(Matches(defaults.commaListResult, "4,'bcd','[0-9]'"));
  EXPECT_EQ(defaults.xmlResult, L"");
  EXPECT_EQ(defaults.delimitedResult, L"");

  // A copy of the row shares the fields.
  OneDataRow copy = row;
  ASSERT_EQ(copy.Make(&engine, &defaults), 1);
  // The copy holds the same field pointers, so the shared counter reaches 5.
  EXPECT_TRUE(Matches(defaults.commaListResult, "5,'bcd','[0-9]'"));
  EXPECT_EQ(row.Make(nullptr, &defaults), 0);
  EXPECT_EQ(row.Make(&engine, nullptr), 0);
}

TEST_F(OneDataRowTest, ReferenceToALaterFieldNeverReadsTheRowBefore) {
  for (const wchar_t* name : {L"A", L"B", L"C"}) engine.AddColumnName(name);
  // As the expected rows show, @2 in A reads empty because B has not been computed yet. @@2 in C
  // reads B's value from the row before, which is empty on the first row.
  Row({{L"A", L"@2"}, {L"B", L"$inc(100)"}, {L"C", L"@@2"}});
  params.delimited = 1;
  params.delimiter = L";";
  std::vector<std::wstring> rows;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(row.Make(&engine, &params), 1) << ToUtf8(engine.Error());
    rows.push_back(params.delimitedResult);
  }
  EXPECT_EQ(rows, (std::vector<std::wstring>{L";100;", L";101;100", L";102;101"}));
}

TEST_F(OneDataRowTest, XmlOfTwoFieldsHasNoEnclosingElement) {
  Row({{L"a", L"1"}, {L"b", L"x"}});
  params.commaList = 0;
  params.xml = 1;
  ASSERT_EQ(row.Make(&engine, &params), 1);
  // The two elements follow each other directly, and the unrequested comma list is empty.
  EXPECT_EQ(params.xmlResult, L"<a>1</a><b>x</b>");
  EXPECT_EQ(params.commaListResult, L"");
}

TEST_F(OneDataRowTest, QuoteModeDecidesTheCommaListQuotes) {
  // a's mode -1 clears the flag and b's mode 1 sets it, c's mode 0 keeps its cleared flag and d
  // keeps the default, so a and c are bare. e's apostrophes are doubled.
  Row({{L"a", L"x"}, {L"b", L"x"}, {L"c", L"x"}, {L"d", L"x"}, {L"e", Literal(L"O'Brien's")}});
  owned[0].quoteMode = -1;  // clears a set flag
  owned[1].quoteMode = 1;
  owned[1].quote = 0;  // sets a cleared one
  owned[2].quote = 0;  // 0 leaves either as it is
  ASSERT_EQ(row.Make(&engine, &params), 1);
  EXPECT_EQ(params.commaListResult, L"x,'x',x,'x','O''Brien''s'");
}

TEST_F(OneDataRowTest, DelimitedValuesAreQuotedWhenTheyMustBe) {
  Row({{L"a", Literal(L"plain")},
       {L"b", Literal(L"a;b")},
       {L"c", Literal(L"say \"hi\"")},
       {L"d", Literal(L"two\nlines")},
       {L"e", Literal(L"cr\r")},
       {L"f", L""}});
  params.commaList = 0;
  params.delimited = 1;
  params.delimiter = L";";
  ASSERT_EQ(row.Make(&engine, &params), 1);
  // The empty f leaves a trailing delimiter, and CR or LF force quotes just as '"' and ';' do.
  EXPECT_EQ(params.delimitedResult, L"plain;\"a;b\";\"say \"\"hi\"\"\";\"two\nlines\";\"cr\r\";");
  params.delimiter = L"||";
  ASSERT_EQ(row.Make(&engine, &params), 1);
  // With "||" as the delimiter, "a;b" no longer needs quotes.
  EXPECT_EQ(params.delimitedResult, L"plain||a;b||\"say \"\"hi\"\"\"||\"two\nlines\"||\"cr\r\"||");
}

TEST_F(OneDataRowTest, FailingFieldLeavesAnEmptyValueAndFailsTheRow) {
  Row({{L"a", L"1"}, {L"b", L"$nosuch()"}, {L"c", L"3"}});
  params.json = 1;
  // b's unknown function fails the row, yet c is still rendered.
  EXPECT_EQ(row.Make(&engine, &params), 0);
  // The failing field's error, not the empty one of the field after it.
  EXPECT_EQ(engine.ErrorCode(), 100);
  EXPECT_EQ(engine.Error(), L"Function: could not recognize 'nosuch' as correct function name.");
  // The failed field appears as an empty literal between the others.
  EXPECT_EQ(params.commaListResult, L"'1','','3'");
  EXPECT_EQ(params.jsonResult, L"\"a\":\"1\",\"b\":\"\",\"c\":\"3\"");
}

// Names and values that XML and JSON must escape or mend, with what a reader gets back.
struct Awkward {
  std::wstring name;
  std::wstring value;
  std::wstring xmlName;   // the mended element name
  std::wstring xmlValue;  // the text an XML reader sees
};

const std::vector<Awkward>& AwkwardFields() {
  // The control character is replaced in XML but kept in JSON, and names are mended only for XML.
  static const std::vector<Awkward> fields = {
      {L"quotes", L"say \"hi\" 'there'", L"quotes", L"say \"hi\" 'there'"},
      {L"amp", L"A&B &amp; C", L"amp", L"A&B &amp; C"},
      {L"tags", L"<b>x</b> ]]> <!--", L"tags", L"<b>x</b> ]]> <!--"},
      {L"slash", L"C:\\dir\\file \\u0041", L"slash", L"C:\\dir\\file \\u0041"},
      {L"wide", L"za\u017C\u00F3\u0142\u0107 \u65E5\u672C \U0001F600", L"wide",
       L"za\u017C\u00F3\u0142\u0107 \u65E5\u672C \U0001F600"},
      {L"lines", L"a\tb\nc\rd", L"lines", L"a\tb\nc\rd"},
      {L"control", L"bell\x07!", L"control", L"bell\uFFFD!"},
      {L"first name", L"1", L"first_name", L"1"},
      {L"1st", L"2", L"_1st", L"2"},
      {L"x:y", L"3", L"x_y", L"3"},
      {L"", L"4", L"_", L"4"},
      {L"<a&\"b\">", L"5", L"_a__b__", L"5"},
      {L"na\u00EFve\u00B7\u65E5", L"6", L"na\u00EFve\u00B7\u65E5", L"6"},
  };
  return fields;
}

// Every problem libxml2 reports while reading `xml`, and the document (null when it gave none).
xmlDocPtr ParseXml(const std::string& xml, std::vector<std::string>* problems) {
  // Every libxml2 message lands in problems; the handler is reset afterwards so later parses are
  // unaffected.
  xmlSetStructuredErrorFunc(problems, [](void* context, xmlErrorPtr error) {
    static_cast<std::vector<std::string>*>(context)->push_back(error->message ? error->message
                                                                              : "?");
  });
  xmlDocPtr doc =
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "row.xml", "UTF-8", XML_PARSE_NONET);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  return doc;
}

TEST_F(OneDataRowTest, XmlWithAwkwardNamesAndValuesParses) {
  for (const Awkward& f : AwkwardFields()) owned.push_back(MakeField(f.name, Literal(f.value)));
  // The fields were pushed into owned directly; Row({}) only registers them.
  Row({});
  params.commaList = 0;
  params.xml = 1;
  ASSERT_EQ(row.Make(&engine, &params), 1) << ToUtf8(engine.Error());

  std::vector<std::string> problems;
  // The output has no enclosing element, so it is wrapped in one before parsing.
  xmlDocPtr doc = ParseXml("<row>" + ToUtf8(params.xmlResult) + "</row>", &problems);
  ASSERT_NE(doc, nullptr) << ToUtf8(params.xmlResult);
  // A document that parses can still carry problems, and each one fails the test.
  for (const std::string& p : problems) ADD_FAILURE() << p;
  std::size_t i = 0;
  for (xmlNodePtr node = xmlDocGetRootElement(doc)->children; node; node = node->next) {
    ASSERT_EQ(node->type, XML_ELEMENT_NODE);
    ASSERT_LT(i, AwkwardFields().size());
    const Awkward& f = AwkwardFields()[i++];
    EXPECT_EQ(reinterpret_cast<const char*>(node->name), ToUtf8(f.xmlName));
    xmlChar* text = xmlNodeGetContent(node);
    EXPECT_EQ(reinterpret_cast<const char*>(text), ToUtf8(f.xmlValue)) << ToUtf8(f.name);
    xmlFree(text);
  }
  EXPECT_EQ(i, AwkwardFields().size());
  xmlFreeDoc(doc);
}

TEST_F(OneDataRowTest, JsonWithAwkwardNamesAndValuesParses) {
  for (const Awkward& f : AwkwardFields()) owned.push_back(MakeField(f.name, Literal(f.value)));
  Row({});
  params.commaList = 0;
  params.json = 1;
  ASSERT_EQ(row.Make(&engine, &params), 1) << ToUtf8(engine.Error());

  // ordered_json keeps member order, so members pair with the table by position.
  nlohmann::ordered_json members;
  ASSERT_NO_THROW(members = nlohmann::ordered_json::parse("{" + ToUtf8(params.jsonResult) + "}"))
      << ToUtf8(params.jsonResult);
  ASSERT_EQ(members.size(), AwkwardFields().size());
  std::size_t i = 0;
  for (const auto& [name, value] : members.items()) {
    const Awkward& f = AwkwardFields()[i++];
    // JSON keeps names exactly as given, unlike the mended XML names.
    EXPECT_EQ(name, ToUtf8(f.name));
    EXPECT_EQ(value.get<std::string>(), ToUtf8(f.value)) << ToUtf8(f.name);
  }
  // Non-ASCII text stays as it is rather than as \u escapes.
  EXPECT_NE(params.jsonResult.find(L"\u65E5\u672C"), std::wstring::npos);
}

}  // namespace
}  // namespace engine_test
