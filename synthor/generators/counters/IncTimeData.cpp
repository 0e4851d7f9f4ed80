/*
 * Produces times of day written by a mask, moved by a whole step of hours, minutes or seconds and
 * wrapping at midnight. The constructor reads the mask, the start (typed or from a table), the
 * step, unit, border and reuse, and parses start and border with ReadFields. Value renders
 * current_, then moves it with Step, which also returns to the start past the border. Milliseconds
 * are read and shown but never stepped.
 */
#include "synthor/generators/counters/IncTimeData.h"

#include <cstdint>
#include <new>

#include "platform/Text.h"
#include "synthor/engine/DSynthor.h"
#include "synthor/engine/MaskStatic.h"
#include "synthor/engine/builtins/BuiltinDateTimeChecks.h"
#include "synthor/generators/counters/CounterFactories.h"

namespace {

constexpr int kUnit = 3200;
constexpr const wchar_t* kUnitText = L"IncTime: wrong step size: 'H','M','m' or 'S' expected";
constexpr int kFromCall = 3201;
constexpr const wchar_t* kFromCallText = L"IncTime: incorrect call '%ls' for From value (%ls)";
constexpr int kStepCall = 3202;
constexpr const wchar_t* kStepCallText = L"IncTime: incorrect call '%ls' for Step (%ls)";
constexpr const wchar_t* kStepNumberText = L"IncTime: the step '%ls' is not a whole number.";
constexpr int kLastValue = 3203;
constexpr const wchar_t* kLastValueText = L"IncTime: could not calculate last value [%ls]";

constexpr const wchar_t* kStartText = L"IncTime: the start '%ls' does not follow the mask '%ls'.";
constexpr int kBorder = 3204;
constexpr const wchar_t* kBorderText =
    L"IncTime: the border '%ls' does not follow the mask '%ls'.";

constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

}  // namespace

IncTimeData::IncTimeData(const std::vector<std::wstring>* params, DSynthor* engine, CDB_API* conn,
                         std::wstring* errorText, int* errorCode) {
  connection = conn;
  if (engine) engine->MarkDependent();
  counters::ConstructionError error;
  // Any non-empty mask is kept as given.
  mask_ = Param(params, 0).empty() ? L"HH:MM:SS" : Param(params, 0);

  std::wstring startText;
  const bool table =
      counters::ReadStartText(engine, conn, params, &startText, &error, kFromCall, kFromCallText,
                              kLastValue, kLastValueText);
  std::wstring borderText;
  // In the table form the column takes the next parameter, so the step and the rest are read one
  // position later.
  counters::ReadStepParams(engine, params, table ? 1 : 0, kStepCall, kStepCallText, kStepNumberText,
                           &step_, &unit_, &borderText, &reuse_, &error);
  if (!borderText.empty() && !ReadFields(borderText, &border_))
    error.Set(kBorder, platform::Format(kBorderText, borderText.c_str(), mask_.c_str()));

  // Without a start the counter starts at midnight; a start that cannot be read is refused,
  // never replaced by it.
  if (!startText.empty() && error.code == 0 && !ReadFields(startText, &start_)) {
    counters::StartNotInMask(table, startText, mask_, kLastValue, kLastValueText, kFromCall,
                             kStartText, &error);
  }
  // An unknown unit is reported but kept, and Step then leaves every value unchanged.
  if (unit_ != L'H' && unit_ != L'M' && unit_ != L'm' && unit_ != L'S') error.Set(kUnit, kUnitText);
  // A stored time is the last one used, so the series starts one step after it: 23:59:50 plus 20
  // seconds gives 00:00:10.
  if (table && error.code == 0) Step(&start_);
  Reset();
  ready = 1;
  error.Report(errorText, errorCode);
}

bool IncTimeData::ReadFields(const std::wstring& given, Fields* f) const {
  std::wstring text;
  datetime_checks::TimeReading time;
  // Both the layout step and the time reader must accept the text, and the whole mask is read as a
  // time; the tests show 9:5 and 25:00:00 refused against HH:MM:SS.
  if (!MaskStatic::ToMaskLayout(given, mask_, &text) ||
      !datetime_checks::ReadLaidOutTime(text, mask_, &time))
    return false;
  f->hour = time.hour;
  f->minute = time.minute;
  f->second = time.second;
  f->millisecond = time.millisecond;
  return true;
}

void IncTimeData::Step(Fields* f) const {
  // The step is worked out in seconds of the day in int64_t, so an int step times 3600 fits. 'M'
  // and 'm' both mean minutes.
  int64_t seconds = int64_t(f->hour) * 3600 + int64_t(f->minute) * 60 + f->second;
  switch (unit_) {
    case L'H':
      seconds += int64_t(step_) * 3600;
      break;
    case L'M':
    case L'm':
      seconds += int64_t(step_) * 60;
      break;
    case L'S':
      seconds += step_;
      break;
    default:
      return;
  }
  // C++ % keeps the sign of the dividend, so a negative result is moved into 0..86399. For
  // example, 00:00:10 minus 20 seconds is -10, then 86390, which shows as 23:59:50.
  seconds %= kSecondsPerDay;
  if (seconds < 0) seconds += kSecondsPerDay;
  f->hour = static_cast<int>(seconds / 3600);
  f->minute = static_cast<int>(seconds / 60 % 60);
  f->second = static_cast<int>(seconds % 60);
  // A negative border hour means no border. Only later times in the same day count as past it, so
  // a step that wraps past midnight lands below the border and continues.
  const bool pastBorder =
      border_.hour >= 0 &&
      (f->hour > border_.hour || (f->hour == border_.hour && f->minute > border_.minute) ||
       (f->hour == border_.hour && f->minute == border_.minute && f->second > border_.second));
  if (pastBorder) {
    f->hour = start_.hour;
    f->minute = start_.minute;
    f->second = start_.second;
  }
}

std::wstring IncTimeData::Value(std::wstring* format) {
  if (format) *format = mask_;
  if (reuse_.Repeat()) return last_;
  std::wstring t = mask_;
  const bool twelveHours = t.find(L"AM") != std::wstring::npos;
  // In a 12-hour mask, hour 0 shows as 12 and hour 13 as 1. So 00:30 AM plus 13 hours is 13:30,
  // shown as 01:30 PM.
  const int shownHour =
      twelveHours ? (current_.hour % 12 == 0 ? 12 : current_.hour % 12) : current_.hour;
  t = platform::ReplaceAll(t, L"HH", platform::Format(L"%02d", shownHour));
  const std::wstring minute = platform::Format(L"%02d", current_.minute);
  t = platform::ReplaceAll(t, L"MM", minute);
  t = platform::ReplaceAll(t, L"mm", minute);
  t = platform::ReplaceAll(t, L"SS", platform::Format(L"%02d", current_.second));
  t = platform::ReplaceAll(t, L"sss", platform::Format(L"%03d", current_.millisecond));
  // Last, so the letters put in are not read as tokens.
  if (twelveHours) t = platform::ReplaceAll(t, L"AM", current_.hour < 12 ? L"AM" : L"PM");
  last_ = t;
  Step(&current_);
  return last_;
}

void IncTimeData::Reset() {
  current_ = start_;
  reuse_.Restart();
}

IGenerator* MakeIncTimeData(const GeneratorCall& call) {
  return new (std::nothrow)
      IncTimeData(call.args, call.engine, call.connection, call.errorText, call.errorCode);
}
