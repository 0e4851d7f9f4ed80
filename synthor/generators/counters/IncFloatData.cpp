/*
 * Generates floating-point numbers from a start by a fixed step, held for a reuse count and
 * restarted at a border. Values are written through a user format, or with six decimals. Settings
 * come from ReadCounterSettings into settings_. Value formats current_ before adding the step, and
 * Reset re-reads the border before returning to the start.
 */
#include "synthor/generators/counters/IncFloatData.h"

#include <cmath>
#include <new>

#include "platform/Text.h"
#include "platform/UserFormat.h"
#include "synthor/engine/DSynthor.h"
#include "synthor/generators/counters/CounterFactories.h"
#include "synthor/generators/counters/CounterSettings.h"

namespace {

constexpr counters::CounterErrors kErrors = {
    3250, L"IncFloat: incorrect call '%ls' for Step (%ls)",
    3254, L"IncFloat: incorrect call '%ls' for the first value (%ls)",
    3253, L"IncFloat: could not calculate last value (%ls)",
    3251, L"IncFloat: incorrect call '%ls' for sequence border (%ls)",
    3252, L"IncFloat: incorrect call '%ls' for Reuse (%ls)",
    L"IncFloat: the %ls '%ls' is not a number.",
};

}  // namespace

IncFloatData::IncFloatData(const std::vector<std::wstring>* params, DSynthor* engine, CDB_API* conn,
                           std::wstring* errorText, int* errorCode)
    : engine_(engine) {
  connection = conn;
  if (engine_) engine_->MarkDependent();
  counters::ConstructionError error;
  counters::ReadCounterSettings<counters::FloatCounter>(params, engine_, conn, kErrors, &settings_,
                                                        &error);
  current_ = settings_.start;
  ready = 1;
  error.Report(errorText, errorCode);
}

std::wstring IncFloatData::Format(double value) const {
  if (settings_.format.empty()) return platform::FormatFixed(value, 6);
  // When FormatUserNumber gives no result, the six-decimal form is used instead.
  return platform::FormatUserNumber(settings_.format, value)
      .value_or(platform::FormatFixed(value, 6));
}

std::wstring IncFloatData::Value(std::wstring*) {
  // A value that became infinite or not a number, or one past the border, restarts the series once
  // its reuse count is used up. For example, $incfloat(0.5,0.25,%.2f,1) gives 0.50, 0.75, 1.00,
  // 0.50.
  if ((!std::isfinite(current_) || settings_.PastBorder(current_)) &&
      settings_.reuse.position >= settings_.reuse.count)
    Reset();
  if (settings_.reuse.count > 1) {
    counters::RefreshReuseCount<counters::FloatCounter>(engine_, &settings_);
    if (settings_.reuse.Repeat()) return last_;
  }
  last_ = Format(current_);
  current_ += settings_.step;
  return last_;
}

void IncFloatData::Reset() {
  counters::RefreshBorder<counters::FloatCounter>(engine_, &settings_);
  current_ = settings_.start;
  settings_.reuse.Restart();
}

IGenerator* MakeIncFloatData(const GeneratorCall& call) {
  return new (std::nothrow)
      IncFloatData(call.args, call.engine, call.connection, call.errorText, call.errorCode);
}
