// Built-in functions that draw random numbers, texts, GUIDs and spatial literals.
#include <algorithm>
#include <climits>
#include <memory>

#include "platform/Text.h"
#include "synthor/engine/builtins/BuiltinArgs.h"
#include "synthor/engine/builtins/BuiltinErrors.h"
#include "synthor/engine/builtins/BuiltinFormats.h"
#include "synthor/engine/items/CompiledItemDouble.h"
#include "synthor/engine/items/CompiledItemInt.h"
#include "synthor/engine/items/CompiledItemString.h"
#include "synthor/engine/CompiledPattern.h"
#include "synthor/engine/DSynthor.h"
#include "synthor/engine/PatternExcerpt.h"

using builtin_args::Arg;
using builtin_args::Count;
using builtin_args::Fail;
using builtin_args::IsNestedBound;
using namespace builtin_errors;

namespace {

// The most decimals rfloat keeps; a larger third argument such as "15" is clamped down to 10.
constexpr int kMaxDecimals = 10;
// The most whole digits rfloat may cut, written as a negative decimals count; "-25" is clamped to
// -18, so the cut unit never exceeds 10 to the power 18.
constexpr int kMostCutDigits = -18;

// Compiles $rint(min, max, format) into one integer item and returns 1, or returns Fail's result
// when the format is not classified as an integer format.
int RInt(const FunctionCall& call) {
  auto item = std::make_unique<CompiledItemInt>(call.engine);
  item->minText = Arg(call, 0, L"0");
  item->maxText = Arg(call, 1, L"32000");
  std::wstring format = Arg(call, 2, L"%I64d");
  // "%d" is widened to the 64-bit conversion, so it prints as the default does and also counts as
  // plain decimal below.
  if (format == L"%d") format = L"%I64d";
  std::wstring why;
  if (ClassifyUserFormat(format, &why) != UserFormatKind::Integer) {
    if (why.empty()) why = L"it does not print an integer";
    return Fail(call, kRIntFormat,
                platform::Format(kRIntFormatText, PatternExcerpt(format).c_str(), why.c_str()));
  }
  item->format = format;
  // Plain decimal is set only for the 64-bit decimal conversion, whether it was given, defaulted
  // or widened from "%d".
  item->plainDecimal = format == L"%I64d" ? 1 : 0;
  // A bound made by a nested pattern stays as text for the item to resolve for each value, and the
  // engine is marked dependent.
  if (IsNestedBound(item->minText) || IsNestedBound(item->maxText)) {
    item->constantBounds = 0;
    call.engine->MarkDependent();
  } else {
    item->minimum = platform::ToInt64(item->minText);
    item->maximum = platform::ToInt64(item->maxText);
    // A maximum text longer than eight characters that reads below the minimum is taken as INT_MAX
    // instead.
    if (item->maximum < item->minimum && item->maxText.size() > 8) item->maximum = INT_MAX;
    // 32-bit mode needs both bounds in int's range: bounds 1 and 10 set it, bounds 0 and
    // 5000000000 do not.
    const bool fits32 = item->minimum >= INT_MIN && item->maximum <= INT_MAX;
    item->mode32 = fits32 ? 1 : 0;
  }
  call.pattern->Add(std::move(item));
  return 1;
}

// Compiles $rfloat(min, max, decimals, format, distribution, deviation). The format must be
// classified as a number format, and the tests show that "%d" and "%E" are refused.
int RFloat(const FunctionCall& call) {
  auto item = std::make_unique<CompiledItemDouble>(call.engine);
  item->minText = Arg(call, 0, L"0");
  item->maxText = Arg(call, 1, L"1000000");
  // -k decimals cut the whole part down to a multiple of 10 to the power k.
  item->decimals =
      std::clamp(platform::ToInt(Arg(call, 2, L"2")), kMostCutDigits, kMaxDecimals);
  std::wstring format = Arg(call, 3, L"%f");
  // An empty or one-character format falls back to "%f" instead of going through the check.
  if (format.size() < 2) format = L"%f";
  std::wstring why;
  if (ClassifyUserFormat(format, &why) != UserFormatKind::Number) {
    if (why.empty()) why = L"it does not print a number";
    return Fail(call, kRFloatFormat,
                platform::Format(kRFloatFormatText, PatternExcerpt(format).c_str(), why.c_str()));
  }
  item->format = format;
  const std::wstring distribution = Arg(call, 4);
  // Names are compared exactly, so "normal" or "n" leave the distribution the item was constructed
  // with.
  if (distribution == L"Normal" || distribution == L"N")
    item->distribution = CompiledItemDouble::kNormal;
  else if (distribution == L"Linear" || distribution == L"L")
    item->distribution = CompiledItemDouble::kLinear;
  // The deviation is read for every distribution, but the item's value code passes it only to the
  // normal draw.
  item->deviation = platform::ToDouble(Arg(call, 5, L"1.0"));
  // As in RInt, nested bounds stay as text and are resolved for each value.
  if (IsNestedBound(item->minText) || IsNestedBound(item->maxText)) {
    item->constantBounds = 0;
    call.engine->MarkDependent();
  } else {
    item->minimum = platform::ToDouble(item->minText);
    item->maximum = platform::ToDouble(item->maxText);
  }
  call.pattern->Add(std::move(item));
  return 1;
}

// Compiles $rstring with two required lengths, optional upper, space and separator percentages,
// and then Unicode block names.
int RString(const FunctionCall& call) {
  // The item is listed before the arguments are checked, so a failed pattern still holds it.
  auto* item = call.pattern->Add(std::make_unique<CompiledItemString>(call.engine));
  if (Count(call) < 2) return Fail(call, kRStringArguments, kRStringArgumentsText);
  // A negative minimum becomes 0 and a maximum below the minimum is raised to it, so $rstring(5,3)
  // only ever gives length 5.
  item->minLength = std::max(0, platform::ToInt(Arg(call, 0)));
  item->maxLength = std::max(item->minLength, platform::ToInt(Arg(call, 1)));
  item->upperPercent = platform::ToInt(Arg(call, 2, L"5"));
  item->spacePercent = platform::ToInt(Arg(call, 3, L"5"));
  item->separatorPercent = platform::ToInt(Arg(call, 4, L"0"));
  // Separators are the only way a comma reaches the value.
  if (item->separatorPercent > 0) call.pattern->quotes.comma = 1;
  // Each argument from the sixth on is compared with every Unicode block name. A name that matches
  // no block adds nothing, and a name given twice is added twice.
  for (std::size_t i = 5; i < Count(call); ++i) {
    for (int b = 0; b < DGRandom::nUnicodeBlocks(); ++b) {
      const U_BLOCK* block = DGRandom::getUnicodeBlock(b);
      if (block && block->name == (*call.args)[i]) item->blocks.push_back(static_cast<uint8_t>(b));
    }
  }
  return 1;
}

// Makes one GUID item whose two flags come from the first two arguments.
int Guid(const FunctionCall& call) {
  auto item = std::make_unique<CompiledItem>(call.engine, MASK_GUID);
  // Only the exact text "true" turns a flag on; "TRUE" or "1" leave it off.
  item->upperCase = Arg(call, 0) == L"true" ? 1 : 0;
  item->noDash = Arg(call, 1) == L"true" ? 1 : 0;
  call.pattern->Add(std::move(item));
  return 1;
}

int Geography(const FunctionCall& call) {
  // A single argument is accepted and ignored; two or more fail.
  if (Count(call) > 1) return Fail(call, kGeographyArguments, kGeographyArgumentsText);
  call.pattern->Add(std::make_unique<CompiledItem>(call.engine, MASK_GEOGRAPHY));
  return 1;
}

int Geometry(const FunctionCall& call) {
  if (Count(call) > 1) return Fail(call, kGeometryArguments, kGeometryArgumentsText);
  // The part count defaults to "1". It is checked as an integer but kept as the text the user
  // wrote.
  const std::wstring parts = Arg(call, 0, L"1");
  // Text that reads below 1 fails; the tests show that "0" and "many" are both refused here.
  if (platform::ToInt(parts) < 1)
    return Fail(call, kGeometryParts,
                platform::Format(kGeometryPartsText, PatternExcerpt(parts).c_str()));
  auto item = std::make_unique<CompiledItem>(call.engine, MASK_GEOMETRY);
  item->text = parts;
  call.pattern->Add(std::move(item));
  return 1;
}

}  // namespace

// Binds each lower-case name to its mask and its compile function.
void RegisterRandomFunctions(FunctionTable& table) {
  table.AddBuiltin(L"rint", MASK_RINT, &RInt);
  table.AddBuiltin(L"rfloat", MASK_RFLOAT, &RFloat);
  table.AddBuiltin(L"rstring", MASK_RSTRING, &RString);
  table.AddBuiltin(L"guid", MASK_GUID, &Guid);
  table.AddBuiltin(L"geography", MASK_GEOGRAPHY, &Geography);
  table.AddBuiltin(L"geometry", MASK_GEOMETRY, &Geometry);
}
