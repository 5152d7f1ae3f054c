#include "ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "CharBoundaries.h"
#include "Error.h"
#include "FileDescriptor.h"
#include "FileLines.h"

namespace tekpal {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Names compare without regard to ASCII case; a double-byte character, whose
// second byte may look like a letter, compares exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    if (encoding::CharLength(Encoding::kShiftJis, a, static_cast<ByteOffset>(i)) == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      i += 2;
    } else {
      if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
      ++i;
    }
  }
  return true;
}

// The section name of a header line, or nothing for any other line.
std::optional<std::string_view> HeaderName(std::string_view content) {
  while (!content.empty() && IsBlank(content.front())) content.remove_prefix(1);
  if (content.empty() || content.front() != '[') return std::nullopt;
  for (std::size_t i = 1; i < content.size(); i += encoding::CharLength(Encoding::kShiftJis, content, static_cast<ByteOffset>(i))) {
    if (content[i] == ']') return TrimBlanks(content.substr(1, i - 1));
  }
  return std::nullopt;
}

// The value as the profile reader hands it out: a matching pair of enclosing
// quotes removed, cut to the reader's buffer.
std::string ValueText(std::string_view raw) {
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
    raw = raw.substr(1, raw.size() - 2);
  }
  return std::string(raw.substr(0, ProfileFile::kMaxValueBytes));
}

struct KeyHit {
  std::uint64_t rawOffset;  // the value text as it stands in the file, blanks trimmed
  std::uint64_t rawLength;
  std::string rawHead;  // its first kMaxValueBytes + 1 bytes, enough to compare with any value written
  std::string value;    // as the reader hands it out
};

// What one pass learnt about some keys, and about the first key's section,
// where a write adds its line.
struct Place {
  bool failed = false;  // the file could not be read to where the pass had to go
  bool sectionFound = false;
  std::uint64_t appendAt = 0;     // after the section's last non-blank line: where a new key goes
  bool appendNeedsBreak = false;  // that line is the file's last and has no ending
  bool lastLineOpen = false;      // the file's last line has no ending (known when the pass read to the end)
  std::string_view lineEnding;    // the first ending met (a literal), empty when none was
  std::vector<std::optional<KeyHit>> keys;
};

// One pass from the top, until every key is found or the first section of
// each key has ended.
Place Locate(int fd, std::span<const ProfileKey> keys) {
  Place place;
  place.keys.resize(keys.size());
  // Per key: its section's lines are being read now; its section has begun.
  std::vector<char> open(keys.size(), 0), begun(keys.size(), 0);
  // Whether the lines being read may hold a key not found yet; kept in
  // `searching` from one change of `open` or of the keys found to the next.
  const auto stillSearching = [&] {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (open[i] && !place.keys[i]) return true;
    }
    return false;
  };
  bool searching = false;
  std::size_t missing = keys.size();
  FileLines lines(fd);
  while (missing > 0) {
    // Empty lines matter only for the first line ending; the file's last line,
    // if empty, has one, so `lastLineOpen` comes out right without them.
    if (!place.lineEnding.empty()) lines.SkipEmptyLines();
    const std::optional<FileLines::Line> line = lines.Next();
    if (!line) break;
    if (place.lineEnding.empty() && !line->ending.empty()) {
      place.lineEnding = line->ending == "\r\n" ? "\r\n" : line->ending == "\r" ? "\r" : "\n";
    }
    place.lastLineOpen = line->ending.empty();
    const bool cut = line->length > line->content.size();
    const std::uint64_t next = line->offset + line->length + line->ending.size();
    if (const std::optional<std::string_view> header = HeaderName(line->content)) {
      bool pending = false;  // a key whose section may still come
      for (std::size_t i = 0; i < keys.size(); ++i) {
        open[i] = !begun[i] && SameName(*header, keys[i].section);
        begun[i] |= open[i];
        pending |= !place.keys[i] && (open[i] || !begun[i]);
      }
      searching = stillSearching();
      if (open.front()) {
        place.sectionFound = true;
        place.appendAt = next;
        place.appendNeedsBreak = line->ending.empty();
      }
      if (!pending) break;
      continue;
    }
    if (!searching || (!cut && TrimBlanks(line->content).empty())) continue;
    if (open.front()) {
      place.appendAt = next;
      place.appendNeedsBreak = line->ending.empty();
    }
    if (cut) continue;  // too long to hold: kept as it is, like any line that is no key
    const std::size_t equals = line->content.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = TrimBlanks(line->content.substr(0, equals));
    const std::string_view raw = TrimBlanks(line->content.substr(equals + 1));
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!open[i] || place.keys[i] || !SameName(name, keys[i].key)) continue;
      place.keys[i] =
          KeyHit{line->offset + static_cast<std::uint64_t>(raw.data() - line->content.data()), raw.size(),
                 std::string(raw.substr(0, ProfileFile::kMaxValueBytes + 1)), ValueText(raw)};
      --missing;
    }
    searching = stillSearching();
  }
  place.failed = lines.Failed();
  return place;
}

// Replacing `removed` bytes at `at` with `inserted`.
struct Edit {
  std::uint64_t at = 0;
  std::uint64_t removed = 0;
  std::string inserted;
};

// The edit that sets the key, or nothing when the file already holds that value.
std::optional<Edit> EditFor(const Place& place, std::uint64_t fileSize, std::string_view section,
                            std::string_view key, std::string_view value) {
  const std::string_view eol = place.lineEnding.empty() ? "\n" : place.lineEnding;
  const std::string keyLine = std::string(key) + "=" + std::string(value) + std::string(eol);
  if (const std::optional<KeyHit>& hit = place.keys.front()) {
    if (hit->rawLength == value.size() && hit->rawHead == value) return std::nullopt;
    return Edit{hit->rawOffset, hit->rawLength, std::string(value)};
  }
  if (place.sectionFound) {
    return Edit{place.appendAt, 0, std::string(place.appendNeedsBreak ? eol : "") + keyLine};
  }
  const bool needsBreak = fileSize > 0 && place.lastLineOpen;
  return Edit{
      fileSize, 0,
      std::string(needsBreak ? eol : "") + "[" + std::string(section) + "]" + std::string(eol) + keyLine};
}

Error WriteError(const NativePath& path) { return Error(FormatText(kSettingsWriteError, {SystemText(path.Bytes())})); }

// The size of the regular file open at `fd`, or nothing for anything else.
std::optional<std::uint64_t> RegularFileSize(int fd) {
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

// Creates the folders leading to the file `path` that are missing. Failures are
// left to the open that follows, which reports them.
void CreateFolders(const NativePath& path) {
  const std::string& bytes = path.Bytes();
  for (std::size_t slash = bytes.find('/', 1); slash != std::string::npos; slash = bytes.find('/', slash + 1)) {
    ::mkdir(bytes.substr(0, slash).c_str(), 0700);
  }
}

// O_NONBLOCK: a FIFO in the file's place must fail or be refused, not wait for its other end.
constexpr int kOpenFlags = O_CLOEXEC | O_NONBLOCK;

int OpenForWriting(const NativePath& path) {
  constexpr int kFlags = O_RDWR | O_CREAT | kOpenFlags;
  int fd = ::open(path.c_str(), kFlags, 0666);
  if (fd < 0 && errno == ENOENT) {
    CreateFolders(path);
    fd = ::open(path.c_str(), kFlags, 0666);
  }
  return fd;
}

// Repeats pread or pwrite until all `size` bytes are through.
template <auto kTransfer, class Byte>
bool TransferAll(int fd, Byte* data, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t n = kTransfer(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

// Moves the bytes [from, end) of the file to start at `to`, chunk by chunk, in
// the order that never overwrites a byte before it has been moved.
bool MoveTail(int fd, std::uint64_t from, std::uint64_t end, std::uint64_t to) {
  constexpr std::uint64_t kChunk = 256 * 1024;
  std::string chunk(static_cast<std::size_t>(std::min(kChunk, end - from)), '\0');
  for (std::uint64_t done = 0; done < end - from;) {
    const std::uint64_t n = std::min<std::uint64_t>(chunk.size(), end - from - done);
    // Growing, move the last chunk first; shrinking, the first.
    const std::uint64_t source = to > from ? end - done - n : from + done;
    if (!TransferAll<::pread>(fd, chunk.data(), n, source) ||
        !TransferAll<::pwrite>(fd, chunk.data(), n, source - from + to)) {
      return false;
    }
    done += n;
  }
  return true;
}

bool Apply(int fd, std::uint64_t size, const Edit& edit) {
  const std::uint64_t tailFrom = edit.at + edit.removed;
  const std::uint64_t newSize = size - edit.removed + edit.inserted.size();
  if (newSize > size) {
    const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(newSize));
    // A file system that cannot reserve space is written all the same.
    if (reserved == ENOSPC || reserved == EDQUOT || reserved == EFBIG || reserved == EIO) return false;
  }
  if (edit.inserted.size() != edit.removed && !MoveTail(fd, tailFrom, size, edit.at + edit.inserted.size())) {
    return false;
  }
  if (!TransferAll<::pwrite>(fd, edit.inserted.data(), edit.inserted.size(), edit.at)) return false;
  if (newSize < size && ::ftruncate(fd, static_cast<off_t>(newSize)) != 0) return false;
  return ::fsync(fd) == 0;
}

}  // namespace

std::optional<std::string> ProfileFile::Read(std::string_view section, std::string_view key) const {
  const ProfileKey keys[] = {{section, key}};
  return Read(keys).front();
}

std::vector<std::optional<std::string>> ProfileFile::Read(std::span<const ProfileKey> keys) const {
  std::vector<std::optional<std::string>> values(keys.size());
  const FileDescriptor file(::open(path_.c_str(), O_RDONLY | kOpenFlags));
  if (!RegularFileSize(file.Get())) return values;
  const Place place = Locate(file.Get(), keys);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (place.keys[i]) values[i] = place.keys[i]->value;
  }
  return values;
}

void ProfileFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  FileDescriptor file(OpenForWriting(path_));
  const std::optional<std::uint64_t> size = RegularFileSize(file.Get());
  if (!size) throw WriteError(path_);
  const ProfileKey keys[] = {{section, key}};
  const Place place = Locate(file.Get(), keys);
  if (place.failed) throw WriteError(path_);
  const std::optional<Edit> edit = EditFor(place, *size, section, key, value);
  if (edit && !Apply(file.Get(), *size, *edit)) throw WriteError(path_);
  if (!file.Close()) throw WriteError(path_);
}

}  // namespace tekpal
