#pragma once
// The answer to a cancel that a helper thread sends (CDB::SendCancel). A driver's cancel may
// never return (one that opens a session of its own to a server that answers nothing waits for
// it for ever): whoever sent it waits for the answer only as long as it chooses, and the helper
// thread goes on alone.
#include <chrono>
#include <condition_variable>
#include <mutex>

class CancelRequest {
 public:
  enum class Outcome {
    kPending,         // the driver has not returned from the cancel yet
    kSent,            // a call was under way and the driver took the cancel
    kNothingRunning,  // no call was under way (or no connection): nothing to cancel
    kFailed           // the driver refused the cancel, or no helper thread could be made
  };

  // Waits until the driver has answered or `deadline` has passed; kPending in the second case.
  Outcome WaitUntil(std::chrono::steady_clock::time_point deadline) const;
  Outcome Current() const;
  // The helper thread's answer (once).
  void Answer(Outcome outcome);

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable answered_;
  Outcome outcome_ = Outcome::kPending;
};
