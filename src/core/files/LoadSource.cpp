/*
 * Opens a regular file for a load, records its status and identity before any byte is read, then
 * hands out its bytes in order. Change() compares the recorded status with what the descriptor and
 * the path show now. A refused open throws FileError, a failed read LoadFailure.
 */
#include "LoadSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FileDescriptor.h"
#include "FileError.h"
#include "Messages.h"

namespace tekpal {

namespace {

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

class FileSource : public LoadSource {
 public:
  FileSource(const NativePath& path, std::int64_t largest)
      : path_(path), file_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
    if (file_.Get() < 0) throw FileError(kOpenError, path, errno);
    if (::fstat(file_.Get(), &opened_) != 0) throw FileError(kOpenError, path, errno);
    if (S_ISDIR(opened_.st_mode)) throw FileError(kOpenError, path, EISDIR);
    // A FIFO gets this far because O_NONBLOCK lets its open return without a writer. The type
    // comes from the descriptor, so it is that of the file really opened.
    if (!S_ISREG(opened_.st_mode)) throw FileError(kOpenError, path, EINVAL);
    if (opened_.st_size > largest) throw FileError(kOpenError, path, EFBIG);
    identity_ = IdentityOf(file_.Get());
  }

  std::uint64_t Size() const override { return static_cast<std::uint64_t>(opened_.st_size); }

  std::size_t Read(char* into, std::size_t bytes) override {
    for (;;) {
      const ssize_t got = ::read(file_.Get(), into, bytes);  // O_NONBLOCK does not affect a regular file
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) throw LoadFailure(errno);
    }
  }

  std::optional<FileIdentity> Identity() const override { return identity_; }

  // The open file is looked at first, so kChanged wins when both apply. A file renamed over the
  // path leaves the open one's size and time alone, so only the device and inode show it; a
  // deleted path also counts as kReplaced.
  SourceChange Change() const override {
    struct stat now;
    if (::fstat(file_.Get(), &now) != 0 || now.st_size != opened_.st_size || !SameTime(now.st_mtim, opened_.st_mtim)) {
      return SourceChange::kChanged;
    }
    struct stat atPath;
    if (::stat(path_.c_str(), &atPath) != 0 || atPath.st_dev != opened_.st_dev || atPath.st_ino != opened_.st_ino) {
      return SourceChange::kReplaced;
    }
    return SourceChange::kNone;
  }

 private:
  const NativePath path_;
  FileDescriptor file_;
  struct stat opened_ {};
  std::optional<FileIdentity> identity_;
};

}  // namespace

LoadFailure::LoadFailure(int errorNumber)
    : Error(kReadError), reason_(TrimSystemDescription(SystemDescription(errorNumber))) {}

std::unique_ptr<LoadSource> OpenLoadSource(const NativePath& path, std::int64_t largest) {
  return std::make_unique<FileSource>(path, largest);
}

}  // namespace tekpal
