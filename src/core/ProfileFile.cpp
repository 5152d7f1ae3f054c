#include "ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "Cp932.h"
#include "Error.h"
#include "FileDescriptor.h"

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
    if (cp932::CharLength(a, i) == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      i += 2;
    } else {
      if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
      ++i;
    }
  }
  return true;
}

struct Line {
  std::size_t begin;  // first byte of the line
  std::size_t end;    // one past its last byte, before the line ending
  std::size_t next;   // start of the next line: `end` plus the ending's length
};

// Splits text into lines at CR LF, lone CR and lone LF. The next CR and the next
// LF are each found with memchr and remembered until passed, so the whole walk
// costs two memchr passes over the text plus O(1) a line.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text), cr_(Find('\r')), lf_(Find('\n')) {}

  std::optional<Line> Next() {
    if (pos_ >= text_.size()) return std::nullopt;
    if (cr_ < pos_) cr_ = Find('\r');
    if (lf_ < pos_) lf_ = Find('\n');
    const std::size_t end = std::min(cr_, lf_);
    std::size_t next = end;
    if (end < text_.size()) next += (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ? 2 : 1;
    const Line line{pos_, end, next};
    pos_ = next;
    return line;
  }

 private:
  std::size_t Find(char c) const {
    const void* hit = std::memchr(text_.data() + pos_, c, text_.size() - pos_);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data()) : text_.size();
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t cr_;  // offset of the next CR at or after the last search, or the size
  std::size_t lf_;  // the same for LF
};

// The section name of a header line, or nothing for any other line.
std::optional<std::string_view> HeaderName(std::string_view content) {
  while (!content.empty() && IsBlank(content.front())) content.remove_prefix(1);
  if (content.empty() || content.front() != '[') return std::nullopt;
  for (std::size_t i = 1; i < content.size(); i += cp932::CharLength(content, i)) {
    if (content[i] == ']') return TrimBlanks(content.substr(1, i - 1));
  }
  return std::nullopt;
}

struct KeyHit {
  std::string_view value;  // a view into the text, blanks trimmed; quotes and length not yet applied
};

// Where a section and some of its keys stand in the text.
struct Place {
  bool sectionFound = false;
  std::size_t appendAt = 0;        // after the section's last non-blank line: where a new key goes
  bool appendNeedsBreak = false;   // that line is the file's last and has no line ending
  std::vector<std::optional<KeyHit>> keys;
};

// One pass from the top, up to the end of the first section named `section`
// (or earlier, once every key is found).
Place Locate(std::string_view text, std::string_view section, std::span<const std::string_view> keys) {
  Place place;
  place.keys.resize(keys.size());
  std::size_t missing = keys.size();
  LineCursor lines(text);
  while (const std::optional<Line> line = lines.Next()) {
    const std::string_view content = text.substr(line->begin, line->end - line->begin);
    const std::optional<std::string_view> header = HeaderName(content);
    if (!place.sectionFound) {
      if (header && SameName(*header, section)) {
        place.sectionFound = true;
        place.appendAt = line->next;
        place.appendNeedsBreak = line->next == line->end;
        if (missing == 0) break;
      }
      continue;
    }
    if (header) break;
    if (TrimBlanks(content).empty()) continue;
    place.appendAt = line->next;
    place.appendNeedsBreak = line->next == line->end;
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = TrimBlanks(content.substr(0, equals));
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!place.keys[i] && SameName(name, keys[i])) {
        place.keys[i] = KeyHit{TrimBlanks(content.substr(equals + 1))};
        --missing;
      }
    }
    if (missing == 0) break;
  }
  return place;
}

// The value as the profile reader hands it out: a matching pair of enclosing
// quotes removed, cut to the reader's buffer.
std::string ValueText(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value.substr(0, ProfileFile::kMaxValueBytes));
}

// The file's own line ending: the first one it uses, LF when it has none.
std::string_view LineEnding(std::string_view text) {
  const std::size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos || text[at] == '\n') return "\n";
  return (at + 1 < text.size() && text[at + 1] == '\n') ? "\r\n" : "\r";
}

// `text` with `inserted` in place of `removed` bytes at `at`, built in one
// allocation: the settings file may be large.
std::string Spliced(std::string_view text, std::size_t at, std::size_t removed, std::string_view inserted) {
  std::string out;
  out.reserve(text.size() - removed + inserted.size());
  return out.append(text.substr(0, at)).append(inserted).append(text.substr(at + removed));
}

std::string WithKey(std::string_view text, std::string_view section, std::string_view key, std::string_view value) {
  const std::string_view keys[] = {key};
  const Place place = Locate(text, section, keys);
  const std::string eol(LineEnding(text));
  const std::string keyLine = std::string(key) + "=" + std::string(value);
  if (place.keys[0]) {
    const std::string_view old = place.keys[0]->value;
    return Spliced(text, static_cast<std::size_t>(old.data() - text.data()), old.size(), value);
  }
  if (place.sectionFound) {
    return Spliced(text, place.appendAt, 0, (place.appendNeedsBreak ? eol : "") + keyLine + eol);
  }
  const bool lastLineOpen = !text.empty() && text.back() != '\r' && text.back() != '\n';
  return Spliced(text, text.size(), 0,
                 (lastLineOpen ? eol : "") + "[" + std::string(section) + "]" + eol + keyLine + eol);
}

Error WriteError(const std::string& path) {
  std::string message(kSettingsWriteError);
  message.replace(message.find("%s"), 2, path);
  return Error(message);
}

// Creates the folders leading to the file `path` that are missing. Failures are
// left to the open that follows, which reports them.
void CreateFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  }
}

int OpenForWriting(const std::string& path) {
  // O_NONBLOCK: a FIFO in the file's place must fail, not wait for a reader.
  constexpr int kFlags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK;
  int fd = ::open(path.c_str(), kFlags, 0666);
  if (fd < 0 && errno == ENOENT) {
    CreateFolders(path);
    fd = ::open(path.c_str(), kFlags, 0666);
  }
  return fd;
}

bool WriteAll(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return true;
}

// Rewrites the file at `path`, believed to hold `old`, so that it holds `updated`.
bool RewriteInPlace(const std::string& path, std::string_view old, std::string_view updated) {
  FileDescriptor file(OpenForWriting(path));
  struct stat status {};
  if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const auto oldSize = static_cast<std::size_t>(status.st_size);
  // Should someone else have changed the file meanwhile, rewrite it whole.
  const std::size_t from =
      oldSize == old.size() ? static_cast<std::size_t>(std::mismatch(old.begin(), old.end(), updated.begin(),
                                                                     updated.end()).first - old.begin())
                            : 0;
  if (updated.size() > oldSize) {
    const int reserved = ::posix_fallocate(file.Get(), 0, static_cast<off_t>(updated.size()));
    // A file system that cannot reserve space is written all the same.
    if (reserved == ENOSPC || reserved == EDQUOT || reserved == EFBIG || reserved == EIO) return false;
  }
  if (!WriteAll(file.Get(), updated.substr(from), static_cast<off_t>(from))) return false;
  if (updated.size() < oldSize && ::ftruncate(file.Get(), static_cast<off_t>(updated.size())) != 0) return false;
  return ::fsync(file.Get()) == 0 && file.Close();
}

}  // namespace

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {
  FileDescriptor file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) {
    state_ = errno == ENOENT ? State::kMissing : State::kUnreadable;
    return;
  }
  state_ = State::kUnreadable;
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(file.Get(), bytes.data() + used, bytes.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return;
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  bytes_ = std::move(bytes);
  state_ = State::kRead;
}

std::optional<std::string> ProfileFile::Read(std::string_view section, std::string_view key) const {
  const std::string_view keys[] = {key};
  return Read(section, keys).front();
}

std::vector<std::optional<std::string>> ProfileFile::Read(std::string_view section,
                                                          std::span<const std::string_view> keys) const {
  const Place place = Locate(bytes_, section, keys);
  std::vector<std::optional<std::string>> values(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (place.keys[i]) values[i] = ValueText(place.keys[i]->value);
  }
  return values;
}

void ProfileFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  if (state_ == State::kUnreadable) throw WriteError(path_);
  std::string updated = WithKey(bytes_, section, key, value);
  if (state_ == State::kRead && updated == bytes_) return;
  if (!RewriteInPlace(path_, bytes_, updated)) throw WriteError(path_);
  bytes_ = std::move(updated);
  state_ = State::kRead;
}

}  // namespace tekpal
