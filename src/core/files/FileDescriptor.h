#pragma once
// Owns an open file descriptor. The destructor closes it without looking at
// the result (the path of a failure that is already being reported); Close()
// closes it now and tells whether the system reported an error, which a write
// must check. Every operation is O(1).
#include <unistd.h>

#include <utility>

namespace tekpal {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  // Gives up ownership, for a caller that closes the descriptor its own way.
  int Release() { return std::exchange(fd_, -1); }
  // Closes now; false when the system reports a failure.
  bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

}  // namespace tekpal
