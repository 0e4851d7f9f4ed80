/*
 * Produces dates and date-times written by a mask, moved by a whole step of one calendar or clock
 * unit. The constructor reads the mask, the start (typed or from a table), the step, unit, border
 * and reuse, and parses start and border with ReadFields. Value renders current_ through Render,
 * then calls Advance. Day and clock units move current_ itself through Step, while month and year
 * units recompute each date from start_ and the count steps_. All carrying goes through Normalise,
 * which maps overflowing fields onto the Gregorian calendar and refuses years outside 1 to 9999.
 */
#include "synthor/generators/counters/IncDateData.h"

#include <climits>
#include <cstdint>
#include <new>

#include "platform/Text.h"
#include "synthor/engine/DSynthor.h"
#include "synthor/engine/MaskStatic.h"
#include "synthor/engine/builtins/BuiltinDateTimeChecks.h"
#include "synthor/engine/MonthNames.h"
#include "synthor/generators/counters/CounterFactories.h"

namespace {

constexpr int kUnit = 3100;
constexpr const wchar_t* kUnitText =
    L"IncDate: wrong step size: 'D','M','Y','H','m' or 'S' expected";
constexpr int kStepCall = 3101;
constexpr const wchar_t* kStepCallText = L"IncDate: incorrect call '%ls' for Step (%ls)";
constexpr const wchar_t* kStepNumberText = L"IncDate: the step '%ls' is not a whole number.";
constexpr int kFromCall = 3102;
constexpr const wchar_t* kFromCallText = L"IncDate: incorrect call '%ls' for From value (%ls)";
constexpr int kLastValue = 3103;
constexpr const wchar_t* kLastValueText = L"IncDate: could not calculate last value [%ls]";
constexpr const wchar_t* kStartText = L"IncDate: the start '%ls' does not follow the mask '%ls'.";
constexpr int kBorder = 3104;
constexpr const wchar_t* kBorderText =
    L"IncDate: the border '%ls' does not follow the mask '%ls'.";

constexpr int64_t kFirstYear = 1;
constexpr int64_t kLastYear = 9999;

// Division rounds toward negative infinity, so a negative remainder borrows from the next field:
// FloorDiv(-1, 60) is -1 and FloorMod(-1, 60) is 59.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12), and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years count from March, so the leap day ends the year and the day-of-year formula needs no
  // leap test; an era is 400 years of 146097 days. For 1970-01-01, era 4 and doe 135080 sum to
  // 719468, which the last line turns into day 0.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, int64_t* m, int64_t* d) {
  // This inverts DaysFromCivil. Here day 0 is 1 March of year 0, counted again in 400-year eras,
  // with the March-based month mapped back to 1..12 and January and February moved into the next
  // year.
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yoe + era * 400 + (*m <= 2);
}

// Carries every field into the next larger one. False when the date leaves the years 1..9999
// (the fields are then unchanged).
bool Normalise(IncDateData::Fields* f, int64_t year, int64_t month, int64_t day, int64_t hour,
               int64_t minute, int64_t second) {
  // Each field passes its overflow up before the next is carried. So 2024-12-31 23:30 plus 45
  // minutes is minute 75, then hour 24, then day 32, which becomes 2025-01-01 00:15.
  minute += FloorDiv(second, 60);
  second = FloorMod(second, 60);
  hour += FloorDiv(minute, 60);
  minute = FloorMod(minute, 60);
  day += FloorDiv(hour, 24);
  hour = FloorMod(hour, 24);
  year += FloorDiv(month - 1, 12);
  month = FloorMod(month - 1, 12) + 1;
  // This is a rough check before the day carry. Years 0 and 10000 still pass, since days can carry
  // such a date back into range; the exact check follows the conversion.
  if (year < kFirstYear - 1 || year > kLastYear + 1) return false;
  int64_t y = 0, m = 0, d = 0;
  // The day is placed as an offset from the month's first day, so a day the month lacks carries
  // over. 30 February 2023 is 1 February plus 29 days, which is 2 March 2023.
  CivilFromDays(DaysFromCivil(year, month, 1) + (day - 1), &y, &m, &d);
  if (y < kFirstYear || y > kLastYear) return false;
  f->year = static_cast<int>(y);
  f->month = static_cast<int>(m);
  f->day = static_cast<int>(d);
  f->hour = static_cast<int>(hour);
  f->minute = static_cast<int>(minute);
  f->second = static_cast<int>(second);
  return true;
}

bool Normalise(IncDateData::Fields* f) {
  return Normalise(f, f->year, f->month, f->day, f->hour, f->minute, f->second);
}

bool Has(const std::wstring& text, const wchar_t* token) {
  return text.find(token) != std::wstring::npos;
}

}  // namespace

IncDateData::IncDateData(const std::vector<std::wstring>* params, DSynthor* engine, CDB_API* conn,
                         std::wstring* errorText, int* errorCode) {
  connection = conn;
  if (engine) engine->MarkDependent();
  counters::ConstructionError error;
  const std::wstring& maskParam = Param(params, 0);
  mask_ = maskParam.size() >= 5 ? maskParam : L"DD.MM.YYYY";

  std::wstring startText;
  // In the table form the column name takes the next parameter, so step, unit, border and reuse
  // are read one position later.
  const bool table =
      counters::ReadStartText(engine, conn, params, &startText, &error, kFromCall, kFromCallText,
                              kLastValue, kLastValueText);
  std::wstring borderText;
  counters::ReadStepParams(engine, params, table ? 1 : 0, kStepCall, kStepCallText, kStepNumberText,
                           &step_, &unit_, &borderText, &reuse_, &error);
  if (!borderText.empty()) {
    Fields border;
    if (ReadFields(borderText, &border, nullptr)) {
      borderYear_ = border.year;
      borderMonth_ = border.month;
      borderDay_ = border.day;
    } else {
      error.Set(kBorder, platform::Format(kBorderText, borderText.c_str(), mask_.c_str()));
    }
  }

  fourDigitYear_ = Has(mask_, L"YYYY") ? 1 : 0;
  // Without a start the counter starts at the epoch; a start that cannot be read is refused,
  // never replaced by it.
  if (!startText.empty() && error.code == 0 && !ReadFields(startText, &start_, &fourDigitYear_)) {
    counters::StartNotInMask(table, startText, mask_, kLastValue, kLastValueText, kFromCall,
                             kStartText, &error);
  }
  // A stored table value is the last one used, so the series begins one step after it: the stored
  // 2024-02-28 with a step of 1 D starts at 2024-02-29. With an unknown unit, Step leaves the
  // start as it is.
  if (table && error.code == 0) Step(&start_);
  // The unit_ == 0 test is needed because a one-character string holding NUL reads as an empty C
  // string, which find reports at position 0.
  if (!Has(L"DMYHmS", std::wstring(1, unit_).c_str()) || unit_ == 0) {
    error.Set(kUnit, kUnitText);
    unit_ = L'D';
  }
  Reset();
  ready = 1;
  error.Report(errorText, errorCode);
}

bool IncDateData::ReadFields(const std::wstring& given, Fields* out, int* fourDigitYear) const {
  std::wstring text;
  if (!MaskStatic::ToMaskLayout(given, mask_, &text)) return false;
  Fields f;
  f.year = f.month = f.day = 0;
  int longYear = 0;
  const std::size_t blank = mask_.find(L' ');
  std::wstring dateText = text, dateMask = mask_, timeText = text, timeMask = mask_;
  // A mask with HH and a blank after its first character is split at that blank into a date half
  // and a time half. Otherwise both readers see the whole text and mask.
  if (Has(mask_, L"HH") && blank != std::wstring::npos && blank > 0) {
    dateText = text.substr(0, blank);
    dateMask = mask_.substr(0, blank);
    timeText = text.substr(blank + 1);
    timeMask = mask_.substr(blank + 1);
  }
  // Date and time may also run together ("YYYY-MM-DDTHH:mm:SS"): each reader takes its own
  // tokens.
  const datetime_checks::DateReading date = datetime_checks::ReadLaidOutDate(dateText, dateMask);
  if (date.problem != datetime_checks::DateProblem::None || date.month > 12) return false;
  f.day = date.day;
  f.month = date.month;
  f.year = date.year;
  longYear = Has(dateMask, L"YYYY") ? 1 : 0;
  if (Has(mask_, L"HH")) {
    datetime_checks::TimeReading time;
    if (!datetime_checks::ReadLaidOutTime(timeText, timeMask, &time)) return false;
    f.hour = time.hour;
    f.minute = time.minute;
    f.second = time.second;
    f.millisecond = time.millisecond;
  }
  // A mask without a field leaves it unread; the date is still a real one.
  if (f.day < 1) f.day = 1;
  if (f.month < 1) f.month = 1;
  if (f.year < 1) f.year = 1970;
  Fields normal = f;
  if (!Normalise(&normal)) return false;
  normal.millisecond = f.millisecond;
  *out = normal;
  if (fourDigitYear) *fourDigitYear = longYear;
  return true;
}

bool IncDateData::PastBorder(const Fields& f) const {
  // A negative borderYear_ means no border. Only dates later than the border count as past it,
  // compared by year, then month, then day; the time of day is not compared.
  return borderYear_ > 0 &&
         (f.year > borderYear_ || (f.year == borderYear_ && f.month > borderMonth_) ||
          (f.year == borderYear_ && f.month == borderMonth_ && f.day > borderDay_));
}

void IncDateData::Advance() {
  if (unit_ != L'M' && unit_ != L'Y') {
    Step(&current_);
    return;
  }
  // From the start, not from the last date: a day that February lacks carried into March once,
  // and the months after it keep the start's day.
  ++steps_;
  int64_t months = 0;
  Fields next = start_;
  // For example, 31.01.2023 plus one month is 31 February, which becomes 03.03.2023, while two
  // steps give 31.03.2023 again. The product is checked for overflow, and the cap 12 below
  // INT64_MAX leaves room to add start_.month.
  const bool inRange =
      !__builtin_mul_overflow(steps_, int64_t(step_) * (unit_ == L'Y' ? 12 : 1), &months) &&
      months < INT64_MAX - 12 &&
      Normalise(&next, start_.year, start_.month + months, start_.day, start_.hour, start_.minute,
                start_.second);
  // Out of range or past the border, the series restarts from start_ with the count reset. For
  // example, 31.10.2024 by months with border 31.12.2024 gives 31.10, 01.12, 31.12, then 31.10.
  if (!inRange || PastBorder(next)) {
    steps_ = 0;
    next = start_;
  }
  next.millisecond = current_.millisecond;
  current_ = next;
}

void IncDateData::Step(Fields* f) const {
  int64_t year = f->year, month = f->month, day = f->day;
  int64_t hour = f->hour, minute = f->minute, second = f->second;
  switch (unit_) {
    case L'D':
      day += step_;
      break;
    case L'M':
      month += step_;
      break;
    case L'Y':
      year += step_;
      break;
    case L'H':
      hour += step_;
      break;
    case L'm':
      minute += step_;
      break;
    case L'S':
      second += step_;
      break;
    default:
      return;
  }
  const bool inRange = Normalise(f, year, month, day, hour, minute, second);
  // When Normalise fails, the fields still hold the old values. Either way only the date goes back
  // to the start's, and the time of day stays.
  if (!inRange || PastBorder(*f)) {
    f->year = start_.year;
    f->month = start_.month;
    f->day = start_.day;
  }
}

std::wstring IncDateData::Render(const Fields& f) const {
  std::wstring t = mask_;
  // Each C becomes year / 100 - 19, so 2024 gives 1. It is replaced first, so a C inside text
  // inserted later, such as the month name DEC, stays.
  if (Has(t, L"C")) t = platform::ReplaceAll(t, L"C", platform::FromInt(f.year / 100 - 19));
  if (fourDigitYear_)
    t = platform::ReplaceAll(t, L"YYYY", platform::Format(L"%04d", f.year));
  else
    t = platform::ReplaceAll(t, L"YY", platform::Format(L"%02d", f.year % 100));
  const struct {
    const wchar_t* token;
    int value;
  } twoDigits[] = {
      {L"MM", f.month}, {L"DD", f.day}, {L"HH", f.hour}, {L"mm", f.minute}, {L"SS", f.second}};
  for (const auto& field : twoDigits)
    if (Has(t, field.token))
      t = platform::ReplaceAll(t, field.token, platform::Format(L"%02d", field.value));
  if (Has(t, L"sss")) t = platform::ReplaceAll(t, L"sss", platform::Format(L"%03d", f.millisecond));
  // Month names go in last so their letters are not taken for tokens.
  if (Has(t, L"mon")) t = platform::ReplaceAll(t, L"mon", month_names::Lower(f.month));
  if (Has(t, L"MON")) t = platform::ReplaceAll(t, L"MON", month_names::Upper(f.month));
  return t;
}

std::wstring IncDateData::Value(std::wstring* format) {
  if (format) *format = mask_;
  // While the reuse count holds, the previous text is given again and current_ does not move.
  if (reuse_.Repeat()) return last_;
  last_ = Render(current_);
  Advance();
  return last_;
}

void IncDateData::Reset() {
  current_ = start_;
  steps_ = 0;
  reuse_.Restart();
}

IGenerator* MakeIncDateData(const GeneratorCall& call) {
  return new (std::nothrow)
      IncDateData(call.args, call.engine, call.connection, call.errorText, call.errorCode);
}
