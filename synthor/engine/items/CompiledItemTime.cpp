/*
 * Makes time values from a mask such as "HH:MM:SS": a random instant between two bounds, the
 * current local time, or a given constant, chosen by the item's kind in Value. SetMask records
 * where each field's mark sits, and Render copies the mask and overwrites those marks with digits,
 * AM or PM, and a zone. The mask must therefore be set before any value is made. Random bounds are
 * either fields set in advance or, when made by nested patterns, resolved and read through the
 * mask for each value, and then they overwrite those fields. Every result reaches the output
 * through Append.
 */
#include "synthor/engine/items/CompiledItemTime.h"

#include <time.h>

#include <cstdlib>
#include <ctime>

#include "platform/Text.h"
#include "synthor/engine/DSynthor.h"
#include "synthor/engine/MaskStatic.h"
#include "synthor/engine/MaskWriter.h"
#include "synthor/engine/PatternExcerpt.h"
#include "synthor/engine/builtins/BuiltinDateTimeChecks.h"
#include "synthor/engine/builtins/BuiltinErrors.h"

namespace {

// Returns the index of the first occurrence of token, or -1 when it is absent; a field at -1 is
// not written.
long Find(const std::wstring& text, const wchar_t* token) {
  const std::size_t at = text.find(token);
  return at == std::wstring::npos ? -1 : static_cast<long>(at);
}

}  // namespace

// Only the first occurrence of each mark counts. Lower-case "mm" is taken for minutes, and "MM" is
// used only when "mm" is absent.
void CompiledItemTime::SetMask(const std::wstring& mask) {
  format = mask;
  ampmPos = Find(mask, L"AM");
  msPos = Find(mask, L"sss");
  secPos = Find(mask, L"SS");
  minPos = Find(mask, L"mm");
  if (minPos < 0) minPos = Find(mask, L"MM");
  hourPos = Find(mask, L"HH");
  zonePos = Find(mask, L"zz");
}

std::wstring CompiledItemTime::Render(int hour, int minute, int second, int millisecond, bool pm,
                                      const std::wstring& zone) const {
  std::wstring s = format;
  if (ampmPos >= 0) {
    mask_writer::PutText(s, ampmPos, pm ? L"PM" : L"AM");
    // On the twelve-hour clock hour 0 becomes 12 and 13 becomes 1, so 13 with pm set renders as
    // "01 PM".
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  mask_writer::PutDigits(s, msPos, millisecond, 3);
  mask_writer::PutDigits(s, secPos, second, 2);
  mask_writer::PutDigits(s, minPos, minute, 2);
  mask_writer::PutDigits(s, hourPos, hour, 2);
  // The zone text is longer than its two-character mark, so it is written last, after every
  // position recorded from the mask has been used.
  if (zonePos >= 0 && !zone.empty() && static_cast<std::size_t>(zonePos) + 2 <= s.size())
    s.replace(static_cast<std::size_t>(zonePos), 2, zone);
  return s;
}

int CompiledItemTime::Value(DGValue* out, DSynthor* caller, QuoteOptions*) {
  DSynthor* eng = Use(caller);
  if (!out || !eng) return 0;
  switch (kind) {
    case MASK_NOW: return CurrentTime(out, eng);
    case MASK_TIME: return GivenTime(out, eng);
    default: return RandomTime(out, eng);
  }
}

// Draws one instant between the bounds and renders it. Returns 0 when a made bound cannot be
// resolved or read, or when Append fails.
int CompiledItemTime::RandomTime(DGValue* out, DSynthor* eng) {
  if (!constantBounds) {
    std::wstring low, high;
    // Made bounds are resolved anew for every value, so a nested pattern can give different bounds
    // each time.
    if (!ResolveBound(minText, eng, &low) || !ResolveBound(maxText, eng, &high)) return 0;
    // Made bounds are read as constant ones are: a text that is no time in the mask fails.
    datetime_checks::TimeReading from, to;
    // On a read failure the error names the offending text and the mask, and the stored bounds
    // keep their earlier values.
    if (!datetime_checks::ReadTime(low, format, &from)) {
      eng->SetError(builtin_errors::kFromTime,
                    platform::Format(builtin_errors::kFromTimeText, PatternExcerpt(low).c_str(),
                                     PatternExcerpt(format).c_str()));
      return 0;
    }
    if (!datetime_checks::ReadTime(high, format, &to)) {
      eng->SetError(builtin_errors::kToTime,
                    platform::Format(builtin_errors::kToTimeText, PatternExcerpt(high).c_str(),
                                     PatternExcerpt(format).c_str()));
      return 0;
    }
    minHour = from.hour;
    minMinute = from.minute;
    minSecond = from.second;
    minMillisecond = from.millisecond;
    maxHour = to.hour;
    maxMinute = to.minute;
    maxSecond = to.second;
    maxMillisecond = to.millisecond;
  }
  // Every instant from the lower to the upper bound, both included, is equally likely, counted in
  // the finest unit the mask writes (so "HH:mm" draws whole minutes); bounds in the wrong order
  // give the lower one.
  const long long unit = msPos >= 0 ? 1 : secPos >= 0 ? 1000 : minPos >= 0 ? 60000 : 3600000;
  // Converts a clock time to a count of units, adding milliseconds only when the unit is one
  // millisecond. With "HH:mm" the unit is 60000, 09:30 becomes 570 and 10:15 becomes 615, so 46
  // minutes can be drawn.
  const auto units = [unit](int h, int m, int s, int ms) {
    return ((h * 60LL + m) * 60LL + s) * 1000LL / unit + (unit == 1 ? ms : 0);
  };
  const long long low = units(minHour, minMinute, minSecond, minMillisecond);
  const long long high = units(maxHour, maxMinute, maxSecond, maxMillisecond);
  DGRandom& r = eng->random;
  // Scales the draw back to milliseconds of the day so that every field below is cut from one
  // number; 615 units give t = 36900000, which is 10:15:00.000.
  const long long t = (high > low ? low + r.Next64(high - low + 1) : low) * unit;
  const int millisecond = static_cast<int>(t % 1000);
  const int hour = static_cast<int>(t / 3600000);
  const int minute = static_cast<int>(t / 60000 % 60);
  const int second = static_cast<int>(t / 1000 % 60);
  std::wstring zone;
  if (zonePos >= 0) {
    // A drawn zone has a random sign and a whole hour from 0 to 11, for example "-07:00". These
    // two draws happen only when the mask has a zone mark, so the mask changes the later random
    // sequence.
    const wchar_t sign = r.Next(2) == 1 ? L'-' : L'+';
    const int hours = r.Next(12);
    zone = sign + platform::Format(L"%02d:00", hours);
  }
  // Whether the time is PM is taken from the 24-hour value before Render folds it onto the
  // twelve-hour clock.
  return Append(eng, out, Render(hour, minute, second, millisecond, hour >= 12, zone)) ? 1 : 0;
}

int CompiledItemTime::CurrentTime(DGValue* out, DSynthor* eng) {
  timespec now{};
  // The real-time clock supplies the milliseconds; localtime_r turns its seconds into local fields
  // and the offset from UTC.
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  const time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  // ISO 8601: minus west of UTC; half-hour zones keep their minutes.
  const long offset = local.tm_gmtoff;
  // The offset is in seconds east of UTC: -12600 gives "-03:30" and 19800 gives "+05:30".
  const long magnitude = std::labs(offset);
  const std::wstring zone = (offset < 0 ? L"-" : L"+") +
                            platform::Format(L"%02ld:%02ld", magnitude / 3600, (magnitude % 3600) / 60);
  const int millisecond = static_cast<int>(now.tv_nsec / 1000000);
  return Append(eng, out,
                Render(local.tm_hour, local.tm_min, local.tm_sec, millisecond, local.tm_hour > 11,
                       zone))
             ? 1
             : 0;
}

int CompiledItemTime::GivenTime(DGValue* out, DSynthor* eng) {
  std::wstring value = text;
  std::wstring valueFormat = format;
  if (!constantBounds) {
    // A made constant also hands back its own format, which the value then carries in place of
    // this item's mask.
    if (!ResolveBound(text, eng, &value, &valueFormat)) return 0;
  }
  // The format is set before Append, so it stays on the output even when Append fails.
  out->format = valueFormat;
  return Append(eng, out, value) ? 1 : 0;
}
