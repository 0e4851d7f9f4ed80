/*
 * Answer stores the outcome under the mutex and then wakes every waiter. WaitUntil sleeps until
 * the outcome leaves kPending or the deadline passes, and returns whatever is stored.
 */
#include "kavra/CancelRequest.h"

CancelRequest::Outcome CancelRequest::WaitUntil(
    std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(mutex_);
  answered_.wait_until(lock, deadline, [this] { return outcome_ != Outcome::kPending; });
  return outcome_;
}

CancelRequest::Outcome CancelRequest::Current() const {
  std::lock_guard lock(mutex_);
  return outcome_;
}

void CancelRequest::Answer(Outcome outcome) {
  {
    std::lock_guard lock(mutex_);
    outcome_ = outcome;
  }
  answered_.notify_all();
}
