#pragma once
// The one thread on which the run makes its calls on a connection outside the workers: the
// statements of the prologues and epilogues, and the close. A driver may tie a lock to the thread
// that took it (one keeps a recursive lock after a text of several statements that the server
// rejected, or whose results were not all read), so that a call from any other thread would wait
// for ever; from this thread it goes through.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CDB;

class ConnectionThread {
 public:
  // Null when no thread can be made.
  static std::unique_ptr<ConnectionThread> Start();
  // Ends the thread once the jobs posted so far are done, and waits for that unless the thread
  // was left behind.
  ~ConnectionThread();
  ConnectionThread(const ConnectionThread&) = delete;
  ConnectionThread& operator=(const ConnectionThread&) = delete;

  // Runs `job` on the thread, after the jobs posted before it.
  void Post(std::function<void()> job);
  // Posts `job` and waits up to `limit` for it; false when it has not returned by then (it goes
  // on, and what it owns goes with it).
  bool RunWithin(std::function<void()> job, std::chrono::milliseconds limit);
  // Closes and deletes `connection` on the thread, waiting up to `limit`. False when the close has
  // not returned by then: the thread is left behind with the connection, and `ended` (when given)
  // gets a flag that is set once the close has returned.
  bool CloseWithin(std::unique_ptr<CDB> connection, std::chrono::milliseconds limit,
                   std::shared_ptr<const std::atomic<bool>>* ended);
  // The thread is inside a call that may never return: it goes on alone, runs the jobs waiting
  // (which own what they touch, such as the connection they close) and ends after them. Post
  // nothing more.
  void LeaveBehind();

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> jobs;
    bool ending = false;
  };
  ConnectionThread() = default;
  static void Serve(const std::shared_ptr<Queue>& queue);

  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
  std::thread thread_;
};
