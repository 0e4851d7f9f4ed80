// The thread a connection's script calls and its close go to.
#include "brunox/engine/run/ConnectionThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Every job runs on the one thread, in the order posted, never on the caller's.
TEST(ConnectionThread, JobsRunInTheirOrderOnOneThreadOfItsOwn) {
  std::unique_ptr<ConnectionThread> thread = ConnectionThread::Start();
  ASSERT_TRUE(thread);
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread::id> ranOn;
  for (int i = 0; i < 20; ++i)
    thread->Post([&, i] {
      std::lock_guard lock(mutex);
      order.push_back(i);
      ranOn.push_back(std::this_thread::get_id());
    });
  EXPECT_TRUE(thread->RunWithin([] {}, 10s));
  std::lock_guard lock(mutex);
  ASSERT_EQ(20u, order.size());
  for (int i = 0; i < 20; ++i) EXPECT_EQ(i, order[static_cast<std::size_t>(i)]);
  for (const std::thread::id id : ranOn) {
    EXPECT_EQ(ranOn.front(), id);
    EXPECT_NE(std::this_thread::get_id(), id);
  }
}

// A job that outlasts its limit is given up on: the caller goes on, and the thread left behind
// still runs what waits after it, on itself, once the job returns.
TEST(ConnectionThread, AJobThatDoesNotReturnInTimeIsLeftBehindWithWhatWaitsAfterIt) {
  std::unique_ptr<ConnectionThread> thread = ConnectionThread::Start();
  ASSERT_TRUE(thread);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<std::thread::id> stuckOn;
  std::promise<std::thread::id> closedOn;
  thread->Post([&stuckOn, released] {
    stuckOn.set_value(std::this_thread::get_id());
    released.wait();
  });
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_FALSE(thread->RunWithin([&closedOn] { closedOn.set_value(std::this_thread::get_id()); },
                                 200ms));
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
  thread->LeaveBehind();
  thread.reset();  // waits for nothing once left behind
  std::future<std::thread::id> closed = closedOn.get_future();
  EXPECT_EQ(std::future_status::timeout, closed.wait_for(100ms));
  release.set_value();
  ASSERT_EQ(std::future_status::ready, closed.wait_for(10s));
  EXPECT_EQ(stuckOn.get_future().get(), closed.get());
}

// Ending it waits for the jobs posted before.
TEST(ConnectionThread, EndingWaitsForThePostedJobs) {
  std::atomic<int> done{0};
  {
    std::unique_ptr<ConnectionThread> thread = ConnectionThread::Start();
    ASSERT_TRUE(thread);
    for (int i = 0; i < 3; ++i)
      thread->Post([&done] {
        std::this_thread::sleep_for(20ms);
        ++done;
      });
  }
  EXPECT_EQ(3, done.load());
}

}  // namespace
