#include "FileLines.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tekpal {

FileLines::FileLines(int fd, std::size_t bufferBytes, std::size_t maxLineBytes)
    : fd_(fd), maxLine_(maxLineBytes), buffer_(std::max<std::size_t>(bufferBytes, 1), '\0') {}

bool FileLines::Fill() {
  if (atEnd_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    cr_ = lf_ = kUnknown;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  ssize_t n;
  do {
    n = ::pread(fd_, buffer_.data() + end_, buffer_.size() - end_,
                static_cast<off_t>(fileOffset_ + (end_ - begin_)));
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    atEnd_ = true;
    failed_ = n < 0;
    return false;
  }
  const std::size_t oldEnd = end_;
  end_ += static_cast<std::size_t>(n);
  if (cr_ == oldEnd) cr_ = kUnknown;  // "none" meant none up to the old end
  if (lf_ == oldEnd) lf_ = kUnknown;
  return true;
}

// The next CR and the next LF are each found with memchr and remembered until
// passed, so a buffer with no CR at all is searched for CR once.
std::size_t FileLines::FindBreak() {
  const auto find = [this](char c) {
    const void* hit = std::memchr(buffer_.data() + begin_, c, end_ - begin_);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - buffer_.data()) : end_;
  };
  if (cr_ == kUnknown || cr_ < begin_) cr_ = find('\r');
  if (lf_ == kUnknown || lf_ < begin_) lf_ = find('\n');
  return std::min(cr_, lf_);
}

std::string_view FileLines::EndingAt(std::size_t at) const {
  if (at == end_) return {};
  const std::size_t length = (buffer_[at] == '\r' && at + 1 < end_ && buffer_[at + 1] == '\n') ? 2 : 1;
  return std::string_view(buffer_).substr(at, length);
}

void FileLines::SkipToBreak() {
  // Keep a CR at the end of the buffer until the next read shows whether an LF follows.
  for (std::size_t at = FindBreak(); at == end_ || (at + 1 == end_ && buffer_[at] == '\r'); at = FindBreak()) {
    const std::size_t stop = at == end_ ? end_ : at;
    fileOffset_ += stop - begin_;
    begin_ = stop;
    if (!Fill()) return;
  }
}

std::optional<FileLines::Line> FileLines::Next() {
  // An empty line, common in runs, needs no search.
  if (end_ - begin_ >= 2 && (buffer_[begin_] == '\n' || buffer_[begin_] == '\r')) {
    const std::size_t ending = (buffer_[begin_] == '\r' && buffer_[begin_ + 1] == '\n') ? 2 : 1;
    const std::string_view bytes(buffer_);
    const Line line{bytes.substr(begin_, 0), bytes.substr(begin_, ending), fileOffset_, 0};
    fileOffset_ += ending;
    begin_ += ending;
    return line;
  }
  // Read on while the line has no ending in the buffer, or ends in a CR whose
  // LF may follow, and is not yet known to be too long (content, CR and LF).
  const auto open = [this](std::size_t at) { return at == end_ || (at + 1 == end_ && buffer_[at] == '\r'); };
  while (open(FindBreak()) && end_ - begin_ <= maxLine_ + 1 && Fill()) {
  }
  if (begin_ == end_) return std::nullopt;
  const std::uint64_t offset = fileOffset_;
  std::string_view content = std::string_view(buffer_).substr(begin_, FindBreak() - begin_);
  if (content.size() > maxLine_) {
    head_.assign(content.substr(0, maxLine_));
    content = head_;
    SkipToBreak();
  }
  const std::size_t at = FindBreak();
  const Line line{content, EndingAt(at), offset, fileOffset_ + (at - begin_) - offset};
  fileOffset_ += at + line.ending.size() - begin_;
  begin_ = at + line.ending.size();
  return line;
}

void FileLines::SkipEmptyLines() {
  // A run of CR and LF bytes from a line start is a run of empty lines.
  const auto skipTo = [this](std::size_t stop) {
    fileOffset_ += stop - begin_;
    begin_ = stop;
  };
  for (;;) {
    std::size_t stop = begin_;
    while (stop < end_ && (buffer_[stop] == '\n' || buffer_[stop] == '\r')) ++stop;
    if (stop < end_) return skipTo(stop);
    // Keep a CR at the end of the buffer until the next read shows whether an LF follows.
    const bool keepCr = end_ > begin_ && buffer_[end_ - 1] == '\r';
    skipTo(end_ - (keepCr ? 1 : 0));
    if (!Fill()) return skipTo(end_);
  }
}

}  // namespace tekpal
