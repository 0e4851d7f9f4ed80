/*
 * Opens a value file, records where its text starts after the byte-order mark and whether any text
 * follows, then reads it a line at a time. Rewind seeks back to that text start, so
 * ReadLineWrapping can start over from the first line; a too-long line sets failed_, which stops
 * every later read until Close or a new Open.
 */
#include "brunox/engine/run/ValueFile.h"

#include "mervis/ReadString.h"
#include "platform/Text.h"

bool ValueFile::Open(const std::wstring& path) {
  Close();
  error_.clear();
  file_ = platform::OpenUserFile(path, &error_);
  if (!file_) return false;
  path_ = path;
  std::FILE* f = file_.get();
  mark_ = platform::ReadByteOrderMark(f);
  textStart_ = static_cast<long>(mark_.length);
  std::fseek(f, 0, SEEK_END);
  // A file of only a 3-byte mark gives ftell 3 <= 3, so it counts as empty.
  empty_ = std::ftell(f) <= textStart_;
  Rewind();
  return true;
}

void ValueFile::Close() {
  file_.reset();
  path_.clear();
  empty_ = true;
  failed_ = false;
  lineNumber_ = 0;
}

void ValueFile::Rewind() {
  if (file_) std::fseek(file_.get(), textStart_, SEEK_SET);
  lineNumber_ = 0;
}

bool ValueFile::ReadLine(std::wstring* line) {
  line->clear();
  if (!file_ || empty_ || failed_) return false;
  bool tooLong = false;
  if (ReadString(file_.get(), line, mark_, kMaxLineBytes, &tooLong)) {
    ++lineNumber_;
    return true;
  }
  if (tooLong) {
    failed_ = true;
    error_ = L"The value file '" + path_ + L"' has a line longer than " +
             platform::FromUInt(kMaxLineBytes / 1024u) + L" KiB (line " +
             platform::FromUInt(lineNumber_ + 1) + L").";
  }
  return false;
}

bool ValueFile::ReadLineWrapping(std::wstring* line) {
  if (ReadLine(line)) return true;
  if (failed_) return false;
  // Only one rewind is tried, so a file that yields no line returns false instead of looping.
  Rewind();
  if (ReadLine(line)) return true;
  // An empty file is the caller's to tell; a file with text that gives no line is not.
  if (error_.empty() && file_ && !empty_)
    error_ = L"The value file '" + path_ + L"' could not be read.";
  return false;
}
