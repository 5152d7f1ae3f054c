/*
 * Fingerprints a file from its fstat fields and a hash of its two ends, and compares a recorded
 * fingerprint with a fresh one. ChangeSince opens the path through IdentityAt, which hands the
 * descriptor to IdentityOf, and SameAs then judges the pair. No state is kept between calls.
 */
#include "FileIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "FileDescriptor.h"

namespace tekpal {

namespace {

// FNV-1a, 64 bits, over `size` bytes at `offset`, added to `hash`; false when
// the read fails or comes short.
bool Hash(int fd, std::int64_t offset, std::size_t size, std::uint64_t& hash) {
  std::string bytes(size, '\0');
  for (std::size_t done = 0; done < size;) {
    const ssize_t got = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file ended before `size` bytes, as when it shrank after the fstat; the
    // identity is then none.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001B3ULL;
  }
  return true;
}

}  // namespace

bool FileIdentity::SameAs(const FileIdentity& now) const {
  if (device != now.device || inode != now.inode) return false;
  if (!regular) return true;
  if (size != now.size || check != now.check) return false;
  const bool sameTime = modified.tv_sec == now.modified.tv_sec && modified.tv_nsec == now.modified.tv_nsec;
  // With differing times, equal hashes prove equal content only if both cover every byte.
  return sameTime || (wholeChecked && now.wholeChecked);
}

std::optional<FileIdentity> IdentityOf(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  FileIdentity identity{.device = status.st_dev, .inode = status.st_ino, .regular = S_ISREG(status.st_mode),
                        .size = status.st_size, .modified = status.st_mtim};
  if (!identity.regular) return identity;
  constexpr auto kChecked = static_cast<std::int64_t>(FileIdentity::kCheckedBytes);
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  const auto head = static_cast<std::size_t>(std::min(identity.size, kChecked));
  // Starts no earlier than the head's end, so no byte is hashed twice: 20000 bytes give 0-16383
  // and 16384-19999, while 10000 leave the tail empty.
  const std::int64_t tailStart = std::max(identity.size - kChecked, static_cast<std::int64_t>(head));
  if (!Hash(fd, 0, head, hash) || !Hash(fd, tailStart, static_cast<std::size_t>(identity.size - tailStart), hash)) {
    return std::nullopt;
  }
  identity.check = hash;
  identity.wholeChecked = identity.size <= 2 * kChecked;
  return identity;
}

std::optional<FileIdentity> IdentityAt(const NativePath& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0) return std::nullopt;
  return IdentityOf(file.Get());
}

FileNow ChangeSince(const FileIdentity& recorded, const NativePath& path) {
  std::optional<FileIdentity> now = IdentityAt(path);
  if (!now) {
    struct stat status {};
    // IdentityAt gives none for any failure, so stat's errno separates a missing path from an
    // unreadable one.
    const bool gone = ::stat(path.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
    return {gone ? FileChange::kGone : FileChange::kNone, std::nullopt};
  }
  return {recorded.SameAs(*now) ? FileChange::kNone : FileChange::kChanged, now};
}

}  // namespace tekpal
