#pragma once
// The lines of the executed-statement log that one worker has made and the file does not hold
// yet. The worker appends each line here under `mutex`, which no other worker ever takes: a
// statement costs the worker its own lock, not a place in a queue behind the others. The master
// thread takes the lines to the file about once a second and whenever a step ends; a worker
// whose lines pass kHandOverBytes first takes them there itself, so that no buffer grows without
// bound. Either way the lines go to the file while `mutex` is held, so a thread's lines keep
// their order; the log's own lock is taken inside `mutex`, never the other way round.
#include <cstddef>
#include <mutex>
#include <string>

struct PendingLogLines {
  static constexpr std::size_t kHandOverBytes = 16 * 1024;

  std::mutex mutex;
  std::string bytes;  // whole lines, UTF-16LE, each ending in CR LF
};
