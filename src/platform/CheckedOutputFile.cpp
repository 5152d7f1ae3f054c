/*
 * Gathers the bytes Qt sends through writeData in a string and passes them to the descriptor with
 * write(2). The first errno stays in error_, and writeData refuses data from then on. Finish must
 * be called to write the rest and learn the outcome, since the destructor reports nothing.
 */
#include "CheckedOutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FileError.h"
#include "Messages.h"

namespace tekpal {

namespace {
constexpr std::size_t kBufferBytes = std::size_t{64} << 10;
}

CheckedOutputFile::CheckedOutputFile(NativePath path)
    : path_(std::move(path)),
      file_(::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666)) {
  if (file_.Get() < 0) throw FileError(kCreateError, path_, errno);
  struct stat status {};
  regular_ = ::fstat(file_.Get(), &status) == 0 && S_ISREG(status.st_mode);
  buffer_.reserve(kBufferBytes);
  QIODevice::open(QIODevice::WriteOnly);
}

CheckedOutputFile::~CheckedOutputFile() = default;

qint64 CheckedOutputFile::readData(char*, qint64) { return -1; }

qint64 CheckedOutputFile::writeData(const char* data, qint64 size) {
  if (error_ != 0) return -1;
  buffer_.append(data, static_cast<std::size_t>(size));
  // One large write may take the buffer past its reserved size; Flush then sends it all.
  if (buffer_.size() >= kBufferBytes && !Flush()) return -1;
  return size;
}

bool CheckedOutputFile::Flush() {
  for (std::size_t done = 0; done < buffer_.size();) {
    const ssize_t written = ::write(file_.Get(), buffer_.data() + done, buffer_.size() - done);
    if (written < 0 && errno == EINTR) continue;
    // A write that takes no bytes would repeat for ever, so it counts as a full disk.
    if (written <= 0) {
      error_ = written < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  buffer_.clear();
  return true;
}

int CheckedOutputFile::Finish() {
  QIODevice::close();
  // A device that cannot be flushed answers EINVAL; that is no failure of the bytes.
  if (error_ == 0 && Flush() && ::fsync(file_.Get()) != 0 && errno != EINVAL) error_ = errno;
  // Closed even after a failure, but an earlier errno is kept.
  if (!file_.Close() && error_ == 0) error_ = errno;
  if (error_ != 0 && regular_) ::unlink(path_.c_str());
  return error_;
}

}  // namespace tekpal
