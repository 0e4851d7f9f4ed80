/*
 * Runs jobs one after another on a single thread, fed through a queue that the object and the
 * thread share through a shared_ptr, guarded by a mutex and condition variable. Start makes the
 * thread, which loops in Serve until `ending` is set and no job is left. RunWithin posts a job and
 * waits for it with a deadline. CloseWithin uses RunWithin to drop a connection on the thread, and
 * on a timeout calls LeaveBehind, which detaches the thread so it finishes the queued jobs alone
 * while still owning the queue.
 */
#include "brunox/engine/run/ConnectionThread.h"

#include <system_error>
#include <utility>

#include "kavra/CDB.h"

std::unique_ptr<ConnectionThread> ConnectionThread::Start() {
  std::unique_ptr<ConnectionThread> started(new ConnectionThread());
  try {
    // The lambda captures the queue's shared_ptr, not `this`, so a detached thread never touches a
    // destroyed object.
    started->thread_ = std::thread([queue = started->queue_] { Serve(queue); });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return started;
}

ConnectionThread::~ConnectionThread() {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->ending = true;
  }
  queue_->ready.notify_all();
  // Serve runs every job queued before `ending` was set, so this join waits for them; after
  // LeaveBehind the thread is not joinable and nothing waits.
  if (thread_.joinable()) thread_.join();
}

void ConnectionThread::Serve(const std::shared_ptr<Queue>& queue) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(queue->mutex);
      queue->ready.wait(lock, [&] { return !queue->jobs.empty() || queue->ending; });
      // Reached only with `ending` set once the queue is drained.
      if (queue->jobs.empty()) return;
      job = std::move(queue->jobs.front());
      queue->jobs.pop_front();
    }
    // Runs outside the lock so Post can add jobs meanwhile.
    job();
  }
}

void ConnectionThread::Post(std::function<void()> job) {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->jobs.push_back(std::move(job));
  }
  queue_->ready.notify_all();
}

bool ConnectionThread::RunWithin(std::function<void()> job, std::chrono::milliseconds limit) {
  struct Done {
    std::mutex mutex;
    std::condition_variable signal;
    bool done = false;
  };
  // Shared, because after a timeout the job outlives this call and still sets `done`.
  auto done = std::make_shared<Done>();
  Post([done, job = std::move(job)] {
    job();
    {
      std::lock_guard lock(done->mutex);
      done->done = true;
    }
    done->signal.notify_all();
  });
  std::unique_lock lock(done->mutex);
  // The predicate covers a job that ended before the wait began; false after `limit`, with the job
  // still running.
  return done->signal.wait_for(lock, limit, [&] { return done->done; });
}

bool ConnectionThread::CloseWithin(std::unique_ptr<CDB> connection,
                                   std::chrono::milliseconds limit,
                                   std::shared_ptr<const std::atomic<bool>>* ended) {
  struct Closing {
    std::unique_ptr<CDB> connection;
    std::atomic<bool> ended{false};
  };
  auto closing = std::make_shared<Closing>();
  closing->connection = std::move(connection);
  if (RunWithin(
          [closing] {
            closing->connection.reset();
            closing->ended = true;
          },
          limit))
    return true;
  LeaveBehind();
  // The aliasing shared_ptr keeps all of `closing`, with the connection, alive while the close
  // runs.
  if (ended) *ended = {closing, &closing->ended};
  return false;
}

void ConnectionThread::LeaveBehind() {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->ending = true;
  }
  queue_->ready.notify_all();
  if (thread_.joinable()) thread_.detach();
}
