#include "PlainTextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "Error.h"
#include "LargeText.h"
#include "LineBreaks.h"
#include "Messages.h"

namespace tekpal {

namespace {

constexpr std::size_t kReadChunk = std::size_t{256} << 10;
constexpr std::size_t kEditRoom = std::size_t{64} << 10;

// Owns an open file descriptor; closes it unchecked unless Close() ran.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now; false when the system reports a failure.
  bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

std::string AbsolutePath(const std::string& path) {
  if (path.starts_with('/')) return path;
  char* cwd = ::getcwd(nullptr, 0);
  if (cwd == nullptr) return path;
  std::string absolute = cwd;
  std::free(cwd);
  if (!absolute.ends_with('/')) absolute += '/';
  return absolute + path;
}

[[noreturn]] void ThrowFileError(std::string_view format, const std::string& path, int error) {
  throw Error(FormatText(format, {AbsolutePath(path), TrimSystemDescription(std::strerror(error))}));
}

// Opens a regular file for reading without blocking on a FIFO or device.
FileDescriptor OpenRegularFile(const std::string& path, off_t& size) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) ThrowFileError(kOpenError, path, errno);
  struct stat status;
  if (::fstat(file.get(), &status) != 0) ThrowFileError(kOpenError, path, errno);
  if (S_ISDIR(status.st_mode)) ThrowFileError(kOpenError, path, EISDIR);
  if (!S_ISREG(status.st_mode)) ThrowFileError(kOpenError, path, EINVAL);
  size = status.st_size;  // O_NONBLOCK does not affect a regular file
  return file;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::string ReadPlainTextFile(const std::string& path) {
  off_t size = 0;
  FileDescriptor file = OpenRegularFile(path, size);
  // Read through a small buffer that stays in the cache and appended to a
  // text reserved at the size seen: its bytes are written once, never zeroed
  // first. A file that grows meanwhile is read to its new end. The reserve
  // leaves room for the first edits (a text buffer takes it as its gap).
  std::string text;
  const auto expected = static_cast<std::size_t>(size);
  ReserveLargeText(text, expected + std::max(kEditRoom, expected / 64));
  const auto chunk = std::make_unique_for_overwrite<char[]>(kReadChunk);
  for (;;) {
    const ssize_t got = ::read(file.get(), chunk.get(), kReadChunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw Error(std::string(kReadError));
    if (got == 0) break;
    text.append(chunk.get(), static_cast<std::size_t>(got));
  }
  NormalizeLineBreaks(text);
  return text;
}

void WritePlainTextFile(const std::string& path, const std::vector<std::string_view>& pieces) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
  if (file.get() < 0) ThrowFileError(kCreateError, path, errno);
  for (std::string_view piece : pieces) {
    if (!WriteAll(file.get(), piece)) throw Error(std::string(kWriteError));
  }
  // A device that cannot be flushed answers EINVAL; that is no failure of the text.
  if (::fsync(file.get()) != 0 && errno != EINVAL) throw Error(std::string(kWriteError));
  if (!file.Close()) throw Error(std::string(kWriteError));
}

}  // namespace tekpal
