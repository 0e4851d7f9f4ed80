#pragma once
// The executed-statement log of a run: a UTF-16LE text file with the byte-order mark FF FE and
// CR LF line ends. A header line at the start of every step of the run:
//   TaskNo TaskName Thread SQL RowsFetched ExecTime FetchTime Timestamp [counter titles]
// then one line per executed statement (a failed statement writes none), fields separated by tabs:
//   task number from 1, task name (its tabs and line breaks written as blanks), thread number
//   from 1, the statement on one line, rows fetched, execution and fetch seconds ("%.3f"), local
//   time "hh:mm:ss.mmm", and with the project's pcIsSQL the latest sample of each enabled counter
//   (empty before its first sample).
//
// Every worker writes a line per statement, into a buffer of its own (PendingLogLines): its
// fields (AppendStatementLogFields) and its end, the latest counter samples and CR LF
// (AppendStatementLogEnd). Whole lines reach the log object a buffer at a time (WriteLines).
// The log object itself is not thread-safe; the runner calls it under its statement-log lock. It
// gathers lines in a large block and writes the file a block at a time: a write error may only
// show when a block is written, at the latest by Close, which is why Close reports one too. A
// block that fits only in part (a full disk) leaves the file cut back to its last whole line, and
// nothing is written after it. Close also tells a file that was removed or replaced
// while the run wrote it: its lines are in no file under the log's name.
#include <string>
#include <string_view>

#include "brunox/engine/run/LatestCounterSamples.h"

class Project;

struct LogClock {
  int hour = -1, minute = -1, second = -1, millisecond = -1;  // -1: could not be converted
  // The local time now. The conversion to local time takes a process-wide lock, so each thread
  // converts once per second and keeps the result.
  static LogClock Now();
};

// The statement as one log field: trailing blanks, CR and LF removed, then every CR LF pair and
// every tab replaced by one blank (a lone LF stays).
std::wstring StatementLogSql(const std::wstring& sql);
std::wstring StatementLogHeader(const Project& project);
// Adds the UTF-16LE bytes of a line's fields, from the task number to the timestamp, to `bytes`.
void AppendStatementLogFields(std::string& bytes, int taskIndex, const std::wstring& taskName,
                              int threadNo, std::wstring_view sql, int rows, double execTime,
                              double fetchTime, const LogClock& clock);
// Adds the end of a line to `bytes`: with the project's pcIsSQL a field for each enabled counter
// slot, its latest sample or empty before the first, then CR LF.
void AppendStatementLogEnd(std::string& bytes, const Project& project,
                           const LatestCounterSamples& latest);

class StatementLog {
 public:
  StatementLog() = default;
  ~StatementLog();
  StatementLog(const StatementLog&) = delete;
  StatementLog& operator=(const StatementLog&) = delete;

  // One log, one run: the file is held with an exclusive lock on its open file (flock) from
  // Claim or Open until Close, and a run that finds it held by another, in this process or any
  // other, writes nothing to it.
  enum class ClaimResult { kClaimed, kHeldByAnotherRun, kCannotOpen };
  // Before the run: opens `path` (created when missing, its content left as it is) and takes the
  // lock, so that a second run can be refused before it starts. A claim that Open does not take up
  // goes with the next Claim or Close. kCannotOpen leaves the reason to Open.
  ClaimResult Claim(const std::wstring& path);
  // The file claimed for the coming run, "" when none is.
  const std::wstring& ClaimedPath() const { return claimPath_; }
  // Empties the file (its claimed one, or `path` opened and locked now; close-on-exec) and writes
  // the byte-order mark. A failed creation, or a file another run holds, is remembered: the log
  // stays shut for the rest of the run.
  bool Open(const std::wstring& path);
  bool IsOpen() const { return fd_ >= 0; }
  // Open has been called in this run, with or without success.
  bool Tried() const { return tried_; }
  const std::wstring& Path() const { return path_; }
  // Appends the UTF-16LE bytes of `text` (nothing when not open). False when a block could not
  // be written.
  bool Write(std::wstring_view text);
  // Appends whole lines, as AppendStatementLogFields and AppendStatementLogEnd make them (nothing
  // when not open). False when a block could not be written.
  bool WriteLines(std::string_view lines);
  // Writes the lines gathered so far and keeps the file open. False when they could not be
  // written.
  bool Flush();
  // Writes what is gathered, closes the file (its lock goes with it, and so does a claim) and
  // forgets the failure, ready for the next run; Path() stays. False when the last lines could not
  // be written, or when the file was removed or replaced while it was open.
  bool Close();
  // Writes what is gathered and closes the file; Path() becomes "". A claim made for the coming
  // run stays.
  void Forget();
  // Why the last Open, Write or Close failed ("" when none did).
  const std::wstring& FailureText() const { return failure_; }

 private:
  bool Fail(const char* what, int error);
  // Closes the open file; a claim stays.
  bool CloseFile();
  void ReleaseClaim();
  // Writes the block when it has grown past its size.
  bool WriteIfFull();
  bool WriteBlock();
  // After `done` bytes of the block went to the file and the rest could not (a full disk): the
  // file is cut back to its last whole line, and later lines are dropped.
  void CutBackToLastWholeLine(std::size_t done);
  // Why the open file is no longer the one at Path() ("" when it still is).
  std::wstring LostFromItsPath() const;

  int fd_ = -1;
  int claimFd_ = -1;  // open and locked for the coming run, not written yet
  std::wstring claimPath_;
  bool tried_ = false;
  bool broken_ = false;         // a write failed: nothing more goes to the file
  std::size_t written_ = 0;     // bytes in the file, whole lines only
  std::string block_;
  std::wstring path_;
  std::wstring failure_;
};
