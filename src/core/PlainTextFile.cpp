#include "PlainTextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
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

constexpr std::size_t kReadChunk = std::size_t{256} << 10;
constexpr std::size_t kEditRoom = std::size_t{64} << 10;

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
  // Read through a small buffer that stays in the cache and appended to a
  // text reserved at the size seen: its bytes are written once, never zeroed
  // first. A file that grows meanwhile is read to its new end. The reserve
  // leaves room for the first edits (a text buffer takes it as its gap).
  std::string text;
  try {
    const auto expected = static_cast<std::size_t>(size);
    ReserveLarge(text, expected + std::max(kEditRoom, expected / 64));
    const auto chunk = std::make_unique_for_overwrite<char[]>(kReadChunk);
    for (;;) {
      const ssize_t got = ::read(file.Get(), chunk.get(), kReadChunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 || text.size() > static_cast<std::size_t>(kMaxFileBytes)) throw Error(std::string(kReadError));
      if (got == 0) break;
      text.append(chunk.get(), static_cast<std::size_t>(got));
    }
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
