/*
 * Gathers rows as UTF-16LE bytes in block_ and records each row's end offset in rowEnds_. The
 * block is written when it reaches kBlockBytes, and on Close. A short write sets broken_ and cuts
 * the file back to its last whole row, after which Append and EndRow do nothing. written_ counts
 * whole-row bytes only, and failure_ keeps the reason.
 */
#include "brunox/engine/run/ResultFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Text.h"
#include "platform/TextFile.h"
#include "platform/Utf16Append.h"

namespace {

// Rows are gathered up to this size before the file is written.
constexpr std::size_t kBlockBytes = 64 * 1024;

std::wstring Reason(const char* what, int error) {
  return platform::FromUtf8(what) + L": " + platform::FromUnknown8Bit(std::strerror(error));
}

}  // namespace

ResultFile::~ResultFile() { Close(); }

std::wstring ResultFile::WhyNoFolder(const std::wstring& folder) {
  struct stat found {};
  if (folder.empty()) return L"no folder is named";
  if (::stat(platform::NativePath(folder).c_str(), &found) != 0)
    return platform::FromUnknown8Bit(std::strerror(errno));
  return S_ISDIR(found.st_mode) ? std::wstring() : L"it is no folder";
}

bool ResultFile::Create(const std::wstring& path) {
  Close();
  path_ = path;
  failure_.clear();
  broken_ = false;
  written_ = 0;
  // O_TRUNC empties an existing file; the 0666 mode is reduced by the process umask.
  fd_ = ::open(platform::NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    failure_ = Reason("cannot be created", errno);
    return false;
  }
  return true;
}

void ResultFile::Append(std::wstring_view text) {
  if (fd_ < 0 || broken_) return;
  platform::AppendUtf16Le(block_, text);
}

bool ResultFile::EndRow() {
  // Not open gives true; broken gives false.
  if (fd_ < 0 || broken_) return !broken_;
  platform::AppendUtf16Le(block_, L"\r\n");
  rowEnds_.push_back(block_.size());
  // The block is written as soon as a row takes it to 64 KiB or more.
  return block_.size() < kBlockBytes || WriteBlock();
}

// Cuts block_ back to the last whole row's end, or empties it when no row has ended.
void ResultFile::DiscardRow() { block_.resize(rowEnds_.empty() ? 0 : rowEnds_.back()); }

bool ResultFile::WriteBlock() {
  const std::size_t done = platform::WriteToDescriptor(fd_, block_);
  // errno is read at once, before other calls can change it.
  const int error = done < block_.size() ? errno : 0;
  if (error == 0) {
    written_ += done;
  } else {
    // A value may hold CR LF itself: the rows' own ends tell where the last whole one ends.
    const auto whole = std::upper_bound(rowEnds_.begin(), rowEnds_.end(), done);
    written_ += whole == rowEnds_.begin() ? 0 : *(whole - 1);
    broken_ = true;
    failure_ = Reason("write failed", error);
    // Removes the partial row's bytes past written_.
    if (::ftruncate(fd_, static_cast<off_t>(written_)) != 0)
      failure_ += L"; its last row could not be cut off";
  }
  block_.clear();
  rowEnds_.clear();
  return error == 0;
}

bool ResultFile::Close() {
  if (fd_ < 0) return failure_.empty();
  // An unfinished row is dropped before the last block is written.
  DiscardRow();
  if (!broken_ && !block_.empty()) WriteBlock();
  // A close error is recorded only if no reason came before it.
  if (::close(fd_) != 0 && failure_.empty()) failure_ = Reason("close failed", errno);
  fd_ = -1;
  block_ = std::string();
  rowEnds_.clear();
  return failure_.empty();
}
