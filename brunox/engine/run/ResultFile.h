#pragma once
// A thread's result file: the rows it fetched, as UTF-16LE text without a byte-order mark, columns
// separated by tabs, each row ended by CR LF. Written whole or told: a row that does not fit (a
// full disk, a file-size limit) leaves the file cut back to its last whole row, nothing is written
// after it, and FailureText says why. Rows are gathered and written a block at a time; the
// worker that owns the file is its only user.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class ResultFile {
 public:
  ResultFile() = default;
  ~ResultFile();
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  // Why `folder` cannot hold result files ("" when it can): the system's reason it cannot be
  // reached, or that it is no folder.
  static std::wstring WhyNoFolder(const std::wstring& folder);
  // Creates the file anew (an existing one is replaced; close-on-exec). False, with the reason in
  // FailureText, when it cannot be.
  bool Create(const std::wstring& path);
  bool IsOpen() const { return fd_ >= 0; }
  const std::wstring& Path() const { return path_; }
  // Adds text to the row being written (nothing when not open).
  void Append(std::wstring_view text);
  // Ends the row with CR LF. False when a block could not be written.
  bool EndRow();
  // Drops what was appended since the last whole row (a column that could not be read).
  void DiscardRow();
  // Writes what is gathered and closes the file. False when the file is not whole.
  bool Close();
  // Why the file is not whole ("" while it is).
  const std::wstring& FailureText() const { return failure_; }

 private:
  bool WriteBlock();

  int fd_ = -1;
  bool broken_ = false;      // a write failed: nothing more goes to the file
  std::size_t written_ = 0;  // bytes in the file, whole rows only
  std::string block_;
  std::vector<std::size_t> rowEnds_;  // where each whole row of the block ends
  std::wstring path_;
  std::wstring failure_;
};
