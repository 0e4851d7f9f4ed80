/*
 * Keeps the load's time as closed intervals plus one open interval from since_, and records a
 * boundary only when Ticking() changes. Each mutator reads Ticking() before changing its state,
 * and Follow compares the two values.
 */
#include "brunox/engine/run/LoadClock.h"

#include <algorithm>

void LoadClock::Reset() {
  std::lock_guard lock(mutex_);
  inStep_ = false;
  holds_ = 0;
  since_ = 0;
  intervals_.clear();
}

void LoadClock::Follow(bool wasTicking, double now) {
  const bool ticking = Ticking();
  if (ticking == wasTicking) return;
  if (ticking)
    since_ = now;
  else
    intervals_.emplace_back(since_, std::max(since_, now));
}

void LoadClock::StartStep(double now) {
  std::lock_guard lock(mutex_);
  const bool was = Ticking();
  inStep_ = true;
  Follow(was, now);
}

void LoadClock::EndStep(double now) {
  std::lock_guard lock(mutex_);
  const bool was = Ticking();
  inStep_ = false;
  Follow(was, now);
}

bool LoadClock::InStep() const {
  std::lock_guard lock(mutex_);
  return inStep_;
}

void LoadClock::Hold(double now) {
  std::lock_guard lock(mutex_);
  const bool was = Ticking();
  ++holds_;
  Follow(was, now);
}

void LoadClock::Release(double now) {
  std::lock_guard lock(mutex_);
  const bool was = Ticking();
  // Clamped, so an unmatched Release leaves holds_ at 0.
  holds_ = std::max(0, holds_ - 1);
  Follow(was, now);
}

double LoadClock::SecondsAt(double at) const {
  std::lock_guard lock(mutex_);
  double seconds = 0;
  // Each interval is clipped at `at`: (10, 20) with `at` 15 adds 5, and with `at` 5 adds 0.
  for (const auto& [start, end] : intervals_) seconds += std::max(0.0, std::min(end, at) - start);
  if (Ticking()) seconds += std::max(0.0, at - since_);
  return seconds;
}
