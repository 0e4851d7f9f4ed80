/*
 * Renders one row of field values into up to four texts at once: a comma list with SQL literals,
 * delimited text, XML elements and JSON members. Make empties the four member builders and tells
 * the engine a row starts. It then takes each enabled field's value in column order and appends it
 * to every form the params ask for, using the quoting and escaping helpers above it. All four
 * results are copied back into params, so forms that were not requested come back empty. A failing
 * field contributes an empty value, and the row then returns 0 with the first failure's error
 * restored on the engine.
 */
#include "synthor/generators/fields/OneDataRow.h"

#include <string_view>

#include "kavra/SqlLiteral.h"
#include "mervis/XmlWriter.h"
#include "synthor/engine/DGValue.h"
#include "synthor/engine/DSynthor.h"
#include "synthor/generators/base/JsonText.h"
#include "synthor/generators/fields/OneField.h"

namespace {

// ---- delimited text ----

bool NeedsDelimitedQuotes(std::wstring_view value, std::wstring_view delimiter) {
  // A value needs quotes when it holds a double quote, CR or LF, or the delimiter itself; an empty
  // delimiter never forces quoting by itself.
  if (value.find_first_of(L"\"\r\n") != std::wstring_view::npos) return true;
  return !delimiter.empty() && value.find(delimiter) != std::wstring_view::npos;
}

void AppendDelimitedValue(StringBuilder& out, std::wstring_view value,
                          std::wstring_view delimiter) {
  if (!NeedsDelimitedQuotes(value, delimiter)) {
    out.Append(value);
    return;
  }
  // Inner double quotes are doubled inside the enclosing pair: say "hi" becomes "say ""hi""".
  out.Append(L'"');
  for (const wchar_t c : value) {
    if (c == L'"') out.Append(L'"');
    out.Append(c);
  }
  out.Append(L'"');
}

// ---- XML ----

bool IsNameStartChar(wchar_t c) {
  const auto u = static_cast<unsigned long>(c);
  // Letters, '_' and the XML 1.0 name-start ranges, with ':' left out so names never imply a
  // namespace prefix.
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || (u >= 0xC0 && u <= 0xD6) ||
         (u >= 0xD8 && u <= 0xF6) || (u >= 0xF8 && u <= 0x2FF) || (u >= 0x370 && u <= 0x37D) ||
         (u >= 0x37F && u <= 0x1FFF) || (u >= 0x200C && u <= 0x200D) ||
         (u >= 0x2070 && u <= 0x218F) || (u >= 0x2C00 && u <= 0x2FEF) ||
         (u >= 0x3001 && u <= 0xD7FF) || (u >= 0xF900 && u <= 0xFDCF) ||
         (u >= 0xFDF0 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0xEFFFF);
}

bool IsNameChar(wchar_t c) {
  const auto u = static_cast<unsigned long>(c);
  // The later characters of a name may also be digits, '-', '.', the middle dot and the combining
  // ranges.
  return IsNameStartChar(c) || u == '-' || u == '.' || (u >= '0' && u <= '9') || u == 0xB7 ||
         (u >= 0x300 && u <= 0x36F) || (u >= 0x203F && u <= 0x2040);
}

// The field's name made a valid XML name (without ':', which would need a namespace).
std::wstring XmlName(std::wstring_view name) {
  std::wstring out;
  out.reserve(name.size() + 1);
  // A name that is empty, or that begins with a character allowed only after the start (a digit,
  // '-' or '.'), gets a leading '_': "1st" becomes "_1st" and "" becomes "_". A first character
  // invalid everywhere is replaced instead, so "<a" becomes "_a".
  if (name.empty() || (!IsNameStartChar(name.front()) && IsNameChar(name.front()))) out += L'_';
  for (const wchar_t c : name) {
    // Once the '_' prefix is in place, the original first character is judged as a following
    // character, so the '1' of "1st" is kept.
    const bool valid = out.empty() ? IsNameStartChar(c) : IsNameChar(c);
    // Each invalid character becomes exactly one '_', so "x:y" gives "x_y" and "first name" gives
    // "first_name".
    out += valid ? c : L'_';
  }
  return out;
}

void AppendXmlElement(StringBuilder& out, std::wstring_view name, std::wstring_view value) {
  const std::wstring tag = XmlName(name);
  out.Append(L'<');
  out.Append(tag);
  out.Append(L'>');
  // Only the text is escaped; as the tests show, a control character such as BEL reaches the
  // reader as U+FFFD.
  out.Append(XmlWriter::EscapeText(value));
  out.Append(L"</");
  out.Append(tag);
  out.Append(L'>');
}

// ---- JSON ----

void AppendJsonMember(StringBuilder& out, std::wstring_view name, std::wstring_view value) {
  // JsonMemberName supplies the quoted name together with its colon, giving members like "Id":"1"
  // as the row tests expect.
  out.Append(JsonMemberName(name));
  out.Append(L'"');
  out.Append(JsonEscape(value));
  out.Append(L'"');
}

}  // namespace

OneDataRow::~OneDataRow() = default;

int OneDataRow::Make(DSynthor* engine, OneDataRowParams* params) {
  // The builders are emptied before the null checks. When engine or params is null, the call
  // returns without touching any result in params.
  commaList_.Reset();
  delimited_.Reset();
  xml_.Reset();
  json_.Reset();
  if (!engine || !params) return 0;

  // The first failure's error, given back at the end: the fields after it reset the engine's.
  int errorCode = 0;
  std::wstring errorText;
  bool failed = false;
  // Tracks whether a separator is due; skipped fields do not clear it, so no leading separator
  // appears before the first enabled field.
  bool first = true;
  // One value object is reused for every field of the row.
  DGValue value;
  // Announcing the row before any field is evaluated is what lets a reference to a later column
  // read empty instead of that column's value from the previous row.
  engine->StartRow();
  for (std::size_t column = 0; column < fields.size(); ++column) {
    OneField* field = fields[column];
    // Null or disabled fields are left out of every form entirely, separators included.
    if (!field || !field->enabled) continue;
    // The column index passed on is the position in fields, counting skipped ones, so references
    // keep their numbering.
    if (!field->Value(static_cast<int>(column), engine, &value)) {
      // A failed field still takes its place in every form, as an empty value.
      value.Clear();
      // Only the first failure's code and text are kept; later fields would overwrite the engine's
      // error.
      if (!failed) errorCode = engine->Error(&errorText);
      failed = true;
    }
    const std::wstring& text = value.value;
    if (params->commaList) {
      if (!first) commaList_.Append(L',');
      // A quoted field is written as an SQL string literal, so O'Brien's becomes 'O''Brien''s';
      // otherwise the text goes in bare.
      if (field->quote)
        commaList_.Append(SqlStringLiteral(text));
      else
        commaList_.Append(text);
    }
    if (params->delimited) {
      if (!first) delimited_.Append(params->delimiter);
      AppendDelimitedValue(delimited_, text, params->delimiter);
    }
    // XML elements follow one another with no separator and no enclosing element.
    if (params->xml) AppendXmlElement(xml_, field->name, text);
    if (params->json) {
      if (!first) json_.Append(L',');
      AppendJsonMember(json_, field->name, text);
    }
    first = false;
  }

  // All four results are always copied, which overwrites stale text in the forms that were not
  // requested.
  params->commaListResult = commaList_.Get();
  params->delimitedResult = delimited_.Get();
  params->xmlResult = xml_.Get();
  params->jsonResult = json_.Get();
  if (!failed) return 1;
  // The saved first error is put back on the engine before failing the row.
  engine->SetError(errorCode, errorText);
  return 0;
}
