/*
 * Steps a single character through its code values from a first character toward a last one, and
 * goes back to the first once a step would pass the last. The constructor reads and clamps the
 * parameters. Value hands out the current character and computes the next one. Reset returns to
 * the first character and restarts the reuse count.
 */
#include "synthor/generators/counters/IncCharData.h"

#include <cstdint>
#include <new>

#include "platform/Text.h"
#include "synthor/generators/counters/CounterFactories.h"
#include "synthor/generators/counters/CounterSupport.h"

namespace {

constexpr int kStepNumber = 3160;
constexpr const wchar_t* kStepNumberText = L"IncChar: the step '%ls' is not a whole number.";

}  // namespace

IncCharData::IncCharData(const std::vector<std::wstring>* params, std::wstring* errorText,
                         int* errorCode) {
  if (!Param(params, 0).empty()) first_ = Param(params, 0)[0];
  if (!Param(params, 1).empty()) lastChar_ = Param(params, 1)[0];
  const std::wstring& stepText = Param(params, 2);
  step_ = 0;
  // An empty step keeps 0, which the next check turns into 1. A bad step makes the constructor
  // return before Reset runs and before ready is set.
  if (!stepText.empty() && !counters::ReadIntStep(stepText, &step_)) {
    ReportConstructionError(errorText, errorCode, kStepNumber,
                            platform::Format(kStepNumberText, stepText.c_str()));
    return;
  }
  if (step_ == 0) step_ = 1;
  if (!Param(params, 3).empty()) reuse_.Set(platform::ToInt(Param(params, 3)));
  // A last character on the wrong side of the first collapses the range to the first alone, so
  // $incchar(x,b,0) gives x every time.
  if (step_ > 0 && lastChar_ < first_) lastChar_ = first_;
  if (step_ < 0 && lastChar_ > first_) lastChar_ = first_;
  Reset();
  ready = 1;
}

std::wstring IncCharData::Value(std::wstring*) {
  if (reuse_.Repeat()) return last_;
  last_.assign(1, current_);
  // Wide arithmetic: a large step passes the last character instead of wrapping around.
  const int64_t next = int64_t(current_) + step_;
  const bool passed = step_ > 0 ? next > int64_t(lastChar_) : next < int64_t(lastChar_);
  current_ = passed ? first_ : static_cast<wchar_t>(next);
  return last_;
}

void IncCharData::Reset() {
  current_ = first_;
  reuse_.Restart();
}

IGenerator* MakeIncCharData(const GeneratorCall& call) {
  return new (std::nothrow) IncCharData(call.args, call.errorText, call.errorCode);
}
