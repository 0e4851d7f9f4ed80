/*
 * Reads dates and times out of texts laid out by a mask, taking each field at the position where
 * its token stands in the mask. A field whose token is missing, or whose position lies past the
 * end of the text, reads as 0. ScanDate and ScanTime therefore need a text whose characters line
 * up with the mask. ToMaskLayout produces such a text from one whose two-character fields hold a
 * single digit, by adding the leading 0.
 */
#include "synthor/engine/MaskStatic.h"

#include "platform/Text.h"

namespace {

// Compared without regard to case; a name's index plus 1 is its month number.
constexpr const wchar_t* kMonthNames[12] = {L"JAN", L"FEB", L"MAR", L"APR", L"MAY", L"JUN",
                                            L"JUL", L"AUG", L"SEP", L"OCT", L"NOV", L"DEC"};

// Where `token` first stands in the mask when that position also lies inside the text; npos
// otherwise, so a field past the end of a short text is simply not read.
size_t FieldStart(const std::wstring& text, const std::wstring& mask, const wchar_t* token) {
  size_t pos = mask.find(token);
  if (pos == std::wstring::npos || pos >= text.size()) return std::wstring::npos;
  return pos;
}

// The leading decimal digits of the `width` characters at `pos` (cut at the end of the text).
// Unlike the general integer parser, no blank or sign is accepted: a field that does not start
// with a digit is 0.
int ReadDigits(const std::wstring& text, size_t pos, size_t width) {
  // The widths are at most 4, so the value cannot overflow. For example, "7/" read with width 2
  // gives 7.
  int value = 0;
  for (size_t i = pos; i < text.size() && i < pos + width; ++i) {
    wchar_t c = text[i];
    if (c < L'0' || c > L'9') break;
    value = value * 10 + (c - L'0');
  }
  return value;
}

int ReadField(const std::wstring& text, const std::wstring& mask, const wchar_t* token,
              size_t width) {
  size_t pos = FieldStart(text, mask, token);
  return pos == std::wstring::npos ? 0 : ReadDigits(text, pos, width);
}

int ReadMonthName(const std::wstring& text, size_t pos) {
  const std::wstring name = platform::Mid(text, static_cast<long long>(pos), 3);
  for (int m = 0; m < 12; ++m)
    if (platform::EqualsNoCase(name, kMonthNames[m])) return m + 1;
  return 0;
}

void Store(int* target, int value) {
  if (target != nullptr) *target = value;
}

}  // namespace

// February is always 28; leap years are not considered.
int MaskStatic::DaysInMonth(int month) {
  switch (month) {
    case 2:
      return 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    default:
      return 31;
  }
}

int MaskStatic::ScanDate(const std::wstring& text, const std::wstring& mask, int* day, int* month,
                         int* year) {
  const int d = ReadField(text, mask, L"DD", 2);

  int m = 0;
  // Numeric MM wins over a month name. A mask with "MON" reads the upper-case token, otherwise it
  // tries "mon".
  if (size_t pos = FieldStart(text, mask, L"MM"); pos != std::wstring::npos) {
    m = ReadDigits(text, pos, 2);
  } else {
    const wchar_t* nameToken = mask.find(L"MON") != std::wstring::npos ? L"MON" : L"mon";
    if (size_t namePos = FieldStart(text, mask, nameToken); namePos != std::wstring::npos)
      m = ReadMonthName(text, namePos);
  }

  const bool longYear = mask.find(L"YYYY") != std::wstring::npos;
  int y = longYear ? ReadField(text, mask, L"YYYY", 4) : ReadField(text, mask, L"YY", 2);
  // For example, with YY read as 95 and no C in the mask the year is 1995, and 07 becomes 2007. A
  // C digit of 1 with YY 05 gives 1 * 100 + 1900 + 5, which is 2005. A four-digit year below 100
  // with no C gets the same 30-year split, so 0025 becomes 2025.
  if (!longYear || y < 100) {
    const size_t centuryPos = mask.find(L'C');
    if (centuryPos != std::wstring::npos) {
      if (!longYear) y += 100 * ReadDigits(text, centuryPos, 1) + 1900;
    } else {
      y += y < 30 ? 2000 : 1900;
    }
  }

  Store(day, d);
  Store(month, m);
  Store(year, y);
  // Returns 1 only when the mask holds YYYY; the date fields are stored either way.
  return longYear ? 1 : 0;
}

void MaskStatic::ScanTime(const std::wstring& text, const std::wstring& mask, int* hour,
                          int* minute, int* second, int* millisecond) {
  Store(hour, ReadField(text, mask, L"HH", 2));
  // Minutes use "mm", falling back to "MM" only when the mask has no "mm", so in a time-only mask
  // MM means minutes.
  const wchar_t* minuteToken = mask.find(L"mm") != std::wstring::npos ? L"mm" : L"MM";
  Store(minute, ReadField(text, mask, minuteToken, 2));
  Store(second, ReadField(text, mask, L"SS", 2));
  Store(millisecond, ReadField(text, mask, L"sss", 3));
}

// Walks the mask and the text together. Each of DD, MM, HH, mm and SS takes one or two digits, and
// any other mask character copies one text character. For example, mask "DD.MM.YYYY" with
// "7.3.2024" gives "07.03.2024". It fails when the text ends early, a field does not start with a
// digit, or text is left over; `laidOut` is written only on success.
bool MaskStatic::ToMaskLayout(const std::wstring& text, const std::wstring& mask,
                              std::wstring* laidOut) {
  const auto isDigit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
  std::wstring out;
  size_t t = 0;
  for (size_t m = 0; m < mask.size();) {
    bool twoDigits = false;
    for (const wchar_t* token : {L"DD", L"MM", L"HH", L"mm", L"SS"})
      if (mask.compare(m, 2, token) == 0) twoDigits = true;
    if (!twoDigits) {
      if (t >= text.size()) return false;
      out += text[t++];
      ++m;
      continue;
    }
    if (t >= text.size() || !isDigit(text[t])) return false;
    if (t + 1 < text.size() && isDigit(text[t + 1])) {
      out.append(text, t, 2);
      t += 2;
    } else {
      out += L'0';
      out += text[t++];
    }
    m += 2;
  }
  if (t != text.size()) return false;
  if (laidOut) *laidOut = std::move(out);
  return true;
}
