#include "DocumentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <new>

#include "CharsetDetection.h"
#include "Error.h"
#include "FileDescriptor.h"
#include "FileError.h"
#include "LargeText.h"
#include "LineBreakStyle.h"
#include "Messages.h"
#include "SafeSave.h"
#include "Utf16.h"
#include "Utf8Scan.h"

namespace tekpal {

namespace {

constexpr std::size_t kReadChunk = std::size_t{256} << 10;

// Room left after a text for the first edits (a text buffer takes it as its gap).
std::size_t EditRoom(std::size_t size) { return std::max(std::size_t{64} << 10, size / 64); }

// Opens a regular file for reading without blocking on a FIFO or device.
FileDescriptor OpenRegularFile(const NativePath& path, off_t& size) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Get() < 0) throw FileError(kOpenError, path, errno);
  struct stat status;
  if (::fstat(file.Get(), &status) != 0) throw FileError(kOpenError, path, errno);
  if (S_ISDIR(status.st_mode)) throw FileError(kOpenError, path, EISDIR);
  if (!S_ISREG(status.st_mode)) throw FileError(kOpenError, path, EINVAL);
  if (status.st_size > MaxFileBytes()) throw FileError(kOpenError, path, EFBIG);
  size = status.st_size;  // O_NONBLOCK does not affect a regular file
  return file;
}

ByteOrder OrderOf(Charset charset) {
  return charset == Charset::kUtf16Le ? ByteOrder::kLittle : ByteOrder::kBig;
}

bool IsUtf16(Charset charset) { return charset == Charset::kUtf16Le || charset == Charset::kUtf16Be; }

// The file's bytes, each piece read passed to `arrived` with the text so far.
std::string ReadBytes(const NativePath& path, const std::function<void(std::string_view)>& arrived) {
  off_t size = 0;
  FileDescriptor file = OpenRegularFile(path, size);
  // Read through a small buffer that stays in the cache and appended to a
  // text reserved at the size seen: its bytes are written once, never zeroed
  // first. A file that grows meanwhile is read to its new end.
  std::string text;
  const auto limit = static_cast<std::size_t>(MaxFileBytes());
  try {
    const auto expected = static_cast<std::size_t>(size);
    ReserveLarge(text, expected + EditRoom(expected));
    const auto chunk = std::make_unique_for_overwrite<char[]>(kReadChunk);
    for (;;) {
      const ssize_t got = ::read(file.Get(), chunk.get(), kReadChunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 || text.size() > limit) throw Error(kReadError);
      if (got == 0) break;
      text.append(chunk.get(), static_cast<std::size_t>(got));
      if (arrived) arrived(text);
    }
  } catch (const std::bad_alloc&) {
    throw Error(kReadError);  // too big for memory: the open fails, the program goes on
  }
  return text;
}

}  // namespace

std::int64_t MaxFileBytes() {
  return static_cast<std::int64_t>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE);
}

std::string ReadFileBytes(const NativePath& path) { return ReadBytes(path, {}); }

DocumentText ReadDocumentFile(const NativePath& path, Charset forNewDocuments, std::optional<Charset> chosen) {
  // The UTF-8 scan and the line-break count go over each piece as it comes in, while it is in the cache.
  Utf8Scanner utf8;
  LineBreakCounter lineBreaks;
  DocumentText document{ReadBytes(path,
                                  [&](std::string_view text) {
                                    if (!chosen) utf8.Advance(text);
                                    lineBreaks.Advance(text);
                                  }),
                        {}};
  std::string& bytes = document.bytes;
  const Charset charset = chosen ? *chosen : DetectCharset(bytes, forNewDocuments, utf8.Finish(bytes));
  const LineBreak whenNone = DefaultLineBreak(charset);
  const std::size_t mark = ByteOrderMarkLength(bytes, charset);
  LineBreak lineBreak;
  if (IsUtf16(charset)) {
    try {
      std::optional<std::string> text =
          Utf16ToUtf8(std::string_view(bytes).substr(mark), OrderOf(charset), EditRoom(bytes.size() / 2 * 3));
      if (!text) throw FileError(kOpenError, path, EILSEQ);
      bytes = std::move(*text);  // the file's bytes freed
    } catch (const std::bad_alloc&) {
      throw Error(kReadError);
    }
    lineBreak = MostCommonLineBreak(bytes, whenNone);
  } else {
    lineBreak = lineBreaks.MostCommon(bytes, whenNone);  // a mark holds no line break
    bytes.erase(0, mark);  // a move of the text within its own string
  }
  document.format = {charset, lineBreak};
  return document;
}

void WriteDocumentFile(const NativePath& path, const std::vector<std::string_view>& pieces, Charset charset) {
  const std::string_view mark = ByteOrderMark(charset);
  if (!IsUtf16(charset)) {
    std::vector<std::string_view> marked;
    marked.reserve(pieces.size() + 1);
    marked.push_back(mark);
    marked.insert(marked.end(), pieces.begin(), pieces.end());
    SaveFile(path, marked, FileCalls());
    return;
  }
  const Utf8ToUtf16 converted(pieces, OrderOf(charset));
  const auto produce = [&](std::uint64_t from, std::uint64_t to, const std::function<bool(std::string_view)>& write) {
    // The mark is the first bytes; the converted text follows it.
    const std::uint64_t markEnd = mark.size();
    if (from < markEnd && !write(mark.substr(from, std::min(to, markEnd) - from))) return false;
    return to <= markEnd ||
           converted.Produce(std::max(from, markEnd) - markEnd, to - markEnd, write);
  };
  SaveFile(path, SavedText{mark.size() + converted.Size(), produce}, FileCalls());
}

}  // namespace tekpal
