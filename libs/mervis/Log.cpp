/*
 * Writes timestamped lines tagged with the thread id to one log file shared by the whole process,
 * and keeps the latest lines in memory for GetLastRows. The shared state is allocated once, never
 * freed, and guarded by one mutex. Open sets the level and the file. State, error and count lines
 * then pass the level check, and state and error lines also pass Admitted, which consults the
 * calling thread's innermost RepeatScope, before WriteLine formats and writes them. Trace keeps a
 * per-thread stack of entered function names, so each exit line gets the indentation and name of
 * its entry. Once the file cannot be opened or a write fails, the reason is told once on standard
 * error and only error lines follow it there.
 */
#include "mervis/Log.h"

#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "mervis/LogRepeats.h"
#include "mervis/Macros.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "platform/UiServices.h"

namespace {

constexpr wchar_t kProgramVersion[] = L"0.1.0";
// How many lines lastRows holds; older ones are dropped first.
constexpr size_t kKeptRows = 100;

struct LogState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  std::wstring path;
  std::deque<std::wstring> lastRows;
  std::wstring unwritable;  // why the file cannot be written; its error lines go to stderr
};

LogState& Shared() {
  static LogState* state = new LogState;  // never destroyed: threads may log during exit
  return *state;
}

}  // namespace

std::atomic<int> CLog::level_{0};

namespace {

// The call trace of this thread, for the indentation and the names of exit lines.
thread_local std::vector<std::wstring> t_calls;
thread_local CLog::RepeatScope* t_repeatScope = nullptr;

// Local time with milliseconds taken from microseconds: a tv_usec of 123456 gives ".123".
std::wstring Timestamp() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm t{};
  const std::time_t seconds = tv.tv_sec;
  localtime_r(&seconds, &t);
  return platform::Format(L"%04d-%02d-%02d %02d:%02d:%02d.%03d", t.tm_year + 1900, t.tm_mon + 1,
                          t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                          static_cast<int>(tv.tv_usec / 1000));
}

void ToStandardError(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

// Caller holds s.mutex. Tells once why the file cannot be written; the user would otherwise be
// sent to a log that holds nothing.
void CannotWrite(LogState& s, int code) {
  // With the file gone, later WriteLine calls skip the write and fall to the standard error
  // branch, so this message appears once per failure.
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  std::wstring reason;
  CLog::FormatLastError(&reason, code);
  s.unwritable = L"The program log '" + s.path + L"' cannot be written: " + reason + L".";
  ToStandardError(platform::ToUtf8(s.unwritable) +
                  " Its error lines go to standard error instead.\n");
}

bool IsErrorLine(const std::wstring& text) { return platform::StartsWith(text, L"ERROR "); }

void WriteLine(const std::wstring& text) {
  const std::wstring line =
      Timestamp() + L" [" + platform::FromInt(static_cast<long long>(gettid())) + L"] " + text;
  LogState& s = Shared();
  std::lock_guard lock(s.mutex);
  // The row is kept even when no file is written, so GetLastRows still shows it.
  s.lastRows.push_back(line);
  while (s.lastRows.size() > kKeptRows) s.lastRows.pop_front();
  const std::string bytes = platform::ToUtf8(line) + "\n";
  if (s.file) {
    // Flushed line by line so that the lines before a crash are on disk.
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), s.file) == bytes.size() &&
                         std::fflush(s.file) == 0;
    if (written) return;
    CannotWrite(s, errno != 0 ? errno : EIO);
  }
  // Only error lines are copied to standard error, and only after a file failure has been
  // recorded.
  if (!s.unwritable.empty() && IsErrorLine(text)) ToStandardError(bytes);
}

// Level 0 and 1 both log state and error lines; only level 2 turns them off.
bool Logging() { return CLog::Level() < 2; }

std::wstring SourceName(const char* sourceFile) {
  const char* slash = std::strrchr(sourceFile, '/');
  return platform::FromUtf8(slash ? slash + 1 : sourceFile);
}

// An error line after its "ERROR ".
std::wstring BugText(const std::wstring& message, const std::wstring& detail,
                     const char* sourceFile, int line) {
  std::wstring text = message;
  if (!detail.empty()) text += L": " + detail;
  if (sourceFile && *sourceFile)
    text += L" (" + SourceName(sourceFile) + L":" + platform::FromInt(line) + L")";
  return text;
}

// "Repeated 12345 more times in the last 10 s (12355 in all): task#1 'x': Wrong stmt: ...", an
// error line when the repeated line was one.
std::wstring CountLine(const LogRepeats::Untold& untold, const std::wstring& when) {
  // The "ERROR " prefix lets IsErrorLine treat a count of error lines as an error line too, so it
  // also reaches standard error.
  return (untold.error ? L"ERROR " : L"") +
         platform::Format(L"Repeated %lld more times %ls (%lld in all): ",
                          static_cast<long long>(untold.count), when.c_str(),
                          static_cast<long long>(untold.total)) +
         untold.kind;
}

}  // namespace

void CLog::Open(const std::wstring& path, int level) {
  const std::wstring target =
      path.empty() ? platform::JoinPath(platform::StateFolder(), L"brunox.log") : path;
  LogState& s = Shared();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.path = target;
  s.unwritable.clear();
  level_.store(level, std::memory_order_relaxed);
  // The path is still recorded for FilePath, and unwritable is already cleared, so Unwritable
  // reports nothing.
  if (level >= 2) return;  // no log: not even an empty file
  // A log that cannot be opened leaves the program running without one, and says so.
  const std::wstring folder = platform::FolderPart(target);
  if (!folder.empty()) platform::MakeDirectories(folder);
  // "a" appends to the file, and "e" is the glibc flag that sets close-on-exec.
  s.file = std::fopen(platform::NativePath(target).c_str(), "abe");
  if (!s.file) CannotWrite(s, errno);
}

std::wstring CLog::Unwritable() {
  LogState& s = Shared();
  std::lock_guard lock(s.mutex);
  // At level 2 nothing is logged, so an earlier failure is not reported.
  return level_.load(std::memory_order_relaxed) >= 2 ? std::wstring() : s.unwritable;
}

void CLog::Close() {
  LogState& s = Shared();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.unwritable.clear();
}

void CLog::SetLevel(int level) { level_.store(level, std::memory_order_relaxed); }
int CLog::Level() { return level_.load(std::memory_order_relaxed); }

std::wstring CLog::FilePath() {
  LogState& s = Shared();
  std::lock_guard lock(s.mutex);
  return s.path;
}

void CLog::Trace(const wchar_t* function) {
  if (function) {
    // Two spaces per enclosing call: at depth 2 the line starts with four spaces before "> ".
    WriteLine(std::wstring(t_calls.size() * 2, L' ') + L"> " + function);
    t_calls.emplace_back(function);
    return;
  }
  // An exit without a matching entry (the level changed in between) is dropped.
  if (t_calls.empty()) return;
  // The name is popped before the line is built, so the exit line gets the same indentation as its
  // entry.
  std::wstring name = std::move(t_calls.back());
  t_calls.pop_back();
  WriteLine(std::wstring(t_calls.size() * 2, L' ') + L"< " + name);
}

CLog::RepeatScope::RepeatScope(LogRepeats& repeats, std::wstring name)
    : repeats_(repeats), name_(std::move(name)), outer_(t_repeatScope) {
  // Scopes nest per thread: each remembers the one it replaced and the destructor restores it, so
  // scopes must end on the same thread in reverse order of creation.
  t_repeatScope = this;
}

CLog::RepeatScope::~RepeatScope() { t_repeatScope = outer_; }

bool CLog::Admitted(const std::wstring& kind, bool error) {
  const RepeatScope* scope = t_repeatScope;
  if (!scope) return true;
  std::optional<LogRepeats::Untold> due;
  // Admit decides whether this line is written and may return a pending count, which is written
  // before the line itself.
  const bool write = scope->repeats_.Admit(scope->name_, kind, error, &due);
  if (due) {
    // Truncated to whole seconds: 10.9 s is reported as 10.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(due->since).count();
    WriteLine(
        CountLine(*due, platform::Format(L"in the last %lld s", static_cast<long long>(seconds))));
  }
  return write;
}

void CLog::TellRepeats(LogRepeats& repeats, const std::wstring& until) {
  // Counts are taken even when logging is off, so they are forgotten rather than carried into a
  // later report.
  const std::vector<LogRepeats::Untold> counts = repeats.TakeUntold();
  if (!Logging()) return;
  for (const LogRepeats::Untold& untold : counts) WriteLine(CountLine(untold, L"until " + until));
}

void CLog::State2(const std::wstring& text) {
  if (Logging() && Admitted(text, false)) WriteLine(text);
}

void CLog::Bug(const std::wstring& message, const std::wstring& detail, const char* sourceFile,
               int line) {
  if (!Logging()) return;
  const std::wstring text = BugText(message, detail, sourceFile, line);
  // The whole text is the kind here, so lines that differ only in detail or location are counted
  // separately.
  if (Admitted(text, true)) WriteLine(L"ERROR " + text);
}

void CLog::BugOfKind(const std::wstring& kind, const std::wstring& message,
                     const std::wstring& detail, const char* sourceFile, int line) {
  if (Logging() && Admitted(kind, true))
    WriteLine(L"ERROR " + BugText(message, detail, sourceFile, line));
}

void CLog::Bug2(const std::wstring& text) {
  if (Logging() && Admitted(text, true)) WriteLine(L"ERROR " + text);
}

void CLog::BugWithMsg(const std::wstring& text) {
  Bug2(text);
  // The message box is shown even when the line itself was not logged or was only counted.
  platform::Ui().MessageBox(text, L"Error", platform::MsgButtons::Ok, platform::MsgIcon::Error);
}

void CLog::FormatLastError(std::wstring* out, int code) {
  if (!out) return;
  char buffer[256];
  // The GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  *out = platform::FromUnknown8Bit(text ? text : "");
}

std::wstring CLog::DecodePath(const std::wstring& path) {
  return DateAndTimeMacros(PathMacros(path));
}

std::wstring CLog::GetLastRows() {
  LogState& s = Shared();
  std::lock_guard lock(s.mutex);
  std::wstring rows;
  for (const std::wstring& row : s.lastRows) {
    rows += row;
    rows += L'\n';
  }
  return rows;
}

// The argument is ignored; every kind gives the same text.
std::wstring CLog::VersionStr(int) { return kProgramVersion; }
