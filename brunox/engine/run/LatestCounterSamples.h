#pragma once
// The latest sample of each performance-counter slot, as the statement log's lines end with it.
// The master thread publishes a sample as it takes it, and the workers read it while they write
// their lines, without a lock between them.
#include <array>
#include <atomic>
#include <cstdint>
#include <limits>

class Project;

class LatestCounterSamples {
 public:
  static constexpr int kSlots = 5;
  static constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();

  LatestCounterSamples() { Clear(); }
  void Clear() {
    for (auto& sample : samples_) sample.store(kNone, std::memory_order_relaxed);
  }
  // The last sample of each of the project's slots (kNone for a slot that has none).
  void Take(const Project& project);
  void Set(int slot, std::int64_t value) { samples_[slot].store(value, std::memory_order_relaxed); }
  std::int64_t Get(int slot) const { return samples_[slot].load(std::memory_order_relaxed); }

 private:
  std::array<std::atomic<std::int64_t>, kSlots> samples_;
};
