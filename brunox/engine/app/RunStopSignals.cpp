#include "brunox/engine/app/RunStopSignals.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "brunox/engine/run/BrunoxRunner.h"

namespace {

std::atomic<std::atomic<int>*> g_stop{nullptr};
std::atomic<std::atomic<int>*> g_stopRequests{nullptr};
std::atomic<std::int64_t> g_firstSignalNs{0};  // monotonic time of the stop's signal; 0 before
std::atomic<int> g_quitPipe{-1};  // the write end of the quitting thread's pipe; -1 without one
std::atomic<bool> g_quitAsked{false};
static_assert(std::atomic<std::atomic<int>*>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free &&
                  std::atomic<std::int64_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

constexpr char kQuitAsked = 'q';
constexpr char kRunOver = 'd';

void WriteToStandardError(const char* text, std::size_t size) {
  (void)!::write(STDERR_FILENO, text, size);
}

std::int64_t MonotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

extern "C" void StopRun(int) {
  const int savedErrno = errno;
  std::atomic<int>* stop = g_stop.load();
  std::atomic<int>* requests = g_stopRequests.load();
  if (!stop || !requests) {
    errno = savedErrno;
    return;
  }
  const std::int64_t now = MonotonicNs();
  std::int64_t first = 0;
  if (g_firstSignalNs.compare_exchange_strong(first, now)) {
    stop->store(1);
    requests->fetch_add(1);
    static const char kStopping[] =
        "\nStopping the run: the threads end their round (interrupt again to quit at once)...\n";
    WriteToStandardError(kStopping, sizeof kStopping - 1);
    errno = savedErrno;
    return;
  }
  if (now - first < static_cast<std::int64_t>(RunStopSignals::kSameStopSeconds * 1e9)) {
    errno = savedErrno;
    return;
  }
  static const char kQuit[] = "\nInterrupted again: quitting without waiting for the run.\n";
  const int pipe = g_quitPipe.load();
  if (pipe >= 0 && !g_quitAsked.exchange(true)) {
    WriteToStandardError(kQuit, sizeof kQuit - 1);
    (void)!::write(pipe, &kQuitAsked, 1);
    errno = savedErrno;
    return;
  }
  static const char kQuitNow[] =
      "\nInterrupted again: quitting at once; the executed-statement log may be incomplete.\n";
  WriteToStandardError(kQuitNow, sizeof kQuitNow - 1);
  ::_exit(130);
}

// The thread a later signal wakes: it writes the program log's last counts of repeated failures
// and what the statement log holds, unless a thread keeps the log's lock (one stuck in a write of
// its own), and ends the process.
void QuitWhenAsked(BrunoxRunner* runner, int pipe) {
  char asked = 0;
  while (::read(pipe, &asked, 1) < 0 && errno == EINTR) {
  }
  if (asked != kQuitAsked) return;
  runner->TellRepeatedFailuresBeforeQuit();
  const char* incomplete = nullptr;
  switch (runner->WriteStatementLogBeforeQuit(std::chrono::milliseconds(500))) {
    case BrunoxRunner::LogAtQuit::kNoLog:
    case BrunoxRunner::LogAtQuit::kWritten:
      break;
    case BrunoxRunner::LogAtQuit::kBusy:
      incomplete = "The executed-statement log is incomplete: a thread was writing it when the "
                   "program quit.\n";
      break;
    case BrunoxRunner::LogAtQuit::kFailed:
      incomplete = "The executed-statement log is incomplete: its last lines could not be "
                   "written.\n";
      break;
  }
  if (incomplete) WriteToStandardError(incomplete, std::strlen(incomplete));
  ::_exit(130);
}

}  // namespace

RunStopSignals::RunStopSignals(BrunoxRunner& runner) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) == 0) {
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    quitter_ = std::thread(QuitWhenAsked, &runner, readEnd_);
    g_quitPipe.store(writeEnd_);
  }
  g_quitAsked.store(false);
  g_firstSignalNs.store(0);
  g_stopRequests.store(&runner.StopRequests);
  g_stop.store(&runner.Stop);
  struct sigaction action {};
  action.sa_handler = StopRun;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &old_[i]);
}

RunStopSignals::~RunStopSignals() {
  if (const std::int64_t first = g_firstSignalNs.load(); first != 0) {
    const std::int64_t left =
        first + static_cast<std::int64_t>(kSameStopSeconds * 1e9) - MonotonicNs();
    if (left > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(left));
  }
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &old_[i], nullptr);
  g_stop.store(nullptr);
  g_stopRequests.store(nullptr);
  g_quitPipe.store(-1);
  if (quitter_.joinable()) {
    // A quit asked for just before the run ended still quits; the log is whole by now.
    (void)!::write(writeEnd_, &kRunOver, 1);
    quitter_.join();
  }
  if (readEnd_ >= 0) ::close(readEnd_);
  if (writeEnd_ >= 0) ::close(writeEnd_);
}
