#include "PlainTextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "Error.h"
#include "FileDescriptor.h"
#include "FileError.h"
#include "LargeText.h"
#include "LineBreaks.h"
#include "Messages.h"
#include "SafeSave.h"

namespace tekpal {

namespace {

// Opens a regular file for reading without blocking on a FIFO or device.
FileDescriptor OpenRegularFile(const std::string& path, off_t& size) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Get() < 0) throw FileError(kOpenError, path, errno);
  struct stat status;
  if (::fstat(file.Get(), &status) != 0) throw FileError(kOpenError, path, errno);
  if (S_ISDIR(status.st_mode)) throw FileError(kOpenError, path, EISDIR);
  if (!S_ISREG(status.st_mode)) throw FileError(kOpenError, path, EINVAL);
  if (status.st_size > kMaxFileBytes) throw FileError(kOpenError, path, EFBIG);
  size = status.st_size;  // O_NONBLOCK does not affect a regular file
  return file;
}

}  // namespace

std::string ReadPlainTextFile(const std::string& path) {
  off_t size = 0;
  FileDescriptor file = OpenRegularFile(path, size);
  // One byte beyond the size seen, so the end shows as a short read; a file
  // that grows meanwhile is read to its new end.
  std::string text;
  try {
    ResizeLargeText(text, static_cast<std::size_t>(size) + 1);
    std::size_t used = 0;
    for (;;) {
      if (used == text.size()) ResizeLargeText(text, text.size() * 2);
      const ssize_t got = ::read(file.Get(), text.data() + used, text.size() - used);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 || used > static_cast<std::size_t>(kMaxFileBytes)) throw Error(std::string(kReadError));
      if (got == 0) break;
      used += static_cast<std::size_t>(got);
    }
    text.resize(used);
    NormalizeLineBreaks(text);
  } catch (const std::bad_alloc&) {
    throw Error(std::string(kReadError));  // too big for memory: the open fails, the program goes on
  }
  return text;
}

void WritePlainTextFile(const std::string& path, const std::vector<std::string_view>& pieces) {
  SaveFile(path, pieces, FileCalls());
}

}  // namespace tekpal
