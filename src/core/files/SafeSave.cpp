#include "SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <tuple>

#include "FileDescriptor.h"
#include "FileError.h"
#include "FileName.h"
#include "Messages.h"

namespace tekpal {

namespace {

constexpr int kMaxLinksFollowed = 40;  // the kernel's own limit for one path
// Room for the dot and the suffix of the new file's name within NAME_MAX.
constexpr std::size_t kMaxNameInTemporary = 200;
constexpr int kNamesTried = 100;  // hidden names taken by others before giving up

[[noreturn]] void ThrowWriteError() { throw Error(kWriteError); }

NativePath FolderOrDot(const NativePath& path) {
  NativePath folder = FolderPart(path);
  return folder.empty() ? NativePath(".") : folder;
}

// A link in a sticky folder that everyone may write is followed only when it
// belongs to the user or to the folder's owner: anyone else may have planted it.
bool MayFollow(const NativePath& link, const struct stat& linkStatus) {
  struct stat folder {};
  if (::stat(FolderOrDot(link).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
  return !shared || linkStatus.st_uid == ::geteuid() || linkStatus.st_uid == folder.st_uid;
}

// The file a chain of symbolic links from `path` ends at. A link that cannot
// be read, or a chain too long, is returned as it stands: opening it reports
// the failure.
NativePath FollowLinks(const NativePath& path) {
  NativePath at = path;
  for (int hop = 0; hop < kMaxLinksFollowed; ++hop) {
    struct stat status {};
    if (::lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return at;
    if (!MayFollow(at, status)) throw FileError(kCreateError, path, EACCES);
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(at.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return at;
    target.resize(static_cast<std::size_t>(length));
    at = NativePath(target.starts_with('/') ? target : FolderPart(at).Bytes() + target);
  }
  return at;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The bytes [from, to) of the text the pieces make.
std::vector<std::string_view> Slice(const std::vector<std::string_view>& pieces, std::uint64_t from,
                                    std::uint64_t to) {
  std::vector<std::string_view> slice;
  std::uint64_t start = 0;
  for (std::string_view piece : pieces) {
    const std::uint64_t end = start + piece.size();
    if (end > from && start < to) {
      const std::uint64_t first = std::max(from, start) - start;
      slice.push_back(piece.substr(first, std::min(to, end) - start - first));
    }
    start = end;
  }
  return slice;
}

// Writes the bytes [from, to) of `text`.
bool WriteAll(const FileCalls& calls, int fd, const SavedText& text, std::uint64_t from, std::uint64_t to) {
  return text.produce(from, to, [&](std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = calls.write(fd, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  });
}

// Removes the new file's name when the save does not get as far as renaming it.
class TemporaryName {
 public:
  TemporaryName() = default;
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  ~TemporaryName() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  void Set(std::string path) { path_ = std::move(path); }
  const char* Path() const { return path_.c_str(); }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

// A device takes the text as it comes: nothing to reserve or cut.
void WriteToDevice(FileDescriptor file, const SavedText& text, const FileCalls& calls) {
  const int flags = ::fcntl(file.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) ThrowWriteError();
  if (!WriteAll(calls, file.Get(), text, 0, text.size)) ThrowWriteError();
  // A device that cannot be flushed answers EINVAL; that is no failure of the text.
  if (calls.fsync(file.Get()) != 0 && errno != EINVAL) ThrowWriteError();
  if (calls.close(file.Release()) != 0) ThrowWriteError();
}

// Rewrites the regular file open at `file`, `oldSize` bytes long, in place:
// reserved, grown, overwritten, cut.
void WriteInPlace(FileDescriptor file, std::uint64_t oldSize, const SavedText& text, const FileCalls& calls) {
  const int fd = file.Get();
  const std::uint64_t size = text.size;
  if (size > 0 && calls.reserve(fd, static_cast<off_t>(size)) != 0 && errno != EOPNOTSUPP) ThrowWriteError();
  if (size > oldSize && (::lseek(fd, static_cast<off_t>(oldSize), SEEK_SET) < 0 ||
                         !WriteAll(calls, fd, text, oldSize, size))) {
    std::ignore = ::ftruncate(fd, static_cast<off_t>(oldSize));  // back to the old bytes alone
    ThrowWriteError();
  }
  if (::lseek(fd, 0, SEEK_SET) < 0 || !WriteAll(calls, fd, text, 0, std::min(size, oldSize)) ||
      (size < oldSize && calls.ftruncate(fd, static_cast<off_t>(size)) != 0) || calls.fsync(fd) != 0 ||
      calls.close(file.Release()) != 0) {
    ThrowWriteError();
  }
}

// Gives the unnamed file open at `fd` a fresh hidden name `prefix` + six
// letters, recorded in `temporary`. False when the name is too long for the
// system.
bool LinkUnnamed(const FileCalls& calls, int fd, const std::string& prefix, TemporaryName& temporary) {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
  for (int attempt = 0; attempt < kNamesTried; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) name += kLetters[letter(random)];
    if (calls.link(fd, name.c_str()) == 0) {
      temporary.Set(std::move(name));
      return true;
    }
    if (errno == ENAMETOOLONG) return false;
    if (errno != EEXIST) ThrowWriteError();
  }
  ThrowWriteError();
}

// Opens the new file for `target`: unnamed where the file system has such
// files, else named `prefix` + six letters, that name recorded in `temporary`.
int CreateNewFile(const FileCalls& calls, const NativePath& target, const std::string& prefix, TemporaryName& temporary,
                  bool& unnamed) {
  const int fd = calls.createUnnamed(FolderOrDot(target).c_str());
  unnamed = fd >= 0;
  // A file system without unnamed files answers EOPNOTSUPP, a system without them EISDIR.
  if (unnamed || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
  std::string pattern = prefix + "XXXXXX";
  const int named = calls.createTemporary(pattern.data());
  if (named >= 0) temporary.Set(std::move(pattern));
  return named;
}

// Writes a new file beside `target` and renames it over the target. `old` is
// the target's status, or null when there is none. False, with nothing
// changed, when the new file cannot be made or put in the target's place
// there, or cannot take the old one's group: then the caller writes in place.
bool ReplaceWithNewFile(const NativePath& target, const struct stat* old, const NativePath& path, const SavedText& text,
                        const FileCalls& calls) {
  const std::string folder = FolderPart(target).Bytes();
  const std::string prefix = folder + "." + target.Bytes().substr(folder.size(), kMaxNameInTemporary) + ".";
  const auto unusable = [] { return errno == EACCES || errno == EPERM || errno == ENAMETOOLONG; };
  TemporaryName temporary;
  bool unnamed = false;
  FileDescriptor file(CreateNewFile(calls, target, prefix, temporary, unnamed));
  if (file.Get() < 0) {
    if (unusable()) return false;
    throw FileError(kCreateError, path, errno);
  }
  if (old != nullptr) {
    struct stat created {};
    if (::fstat(file.Get(), &created) != 0) ThrowWriteError();
    if (created.st_gid != old->st_gid && calls.fchown(file.Get(), static_cast<uid_t>(-1), old->st_gid) != 0) {
      return false;
    }
  }
  const mode_t mode = old != nullptr ? (old->st_mode & 07777) : NewFileMode();
  if (!WriteAll(calls, file.Get(), text, 0, text.size) || calls.fchmod(file.Get(), mode) != 0 || calls.fsync(file.Get()) != 0) {
    ThrowWriteError();
  }
  // Named only now, when it is whole: from here to the rename a kill leaves it behind.
  if (unnamed && !LinkUnnamed(calls, file.Get(), prefix, temporary)) return false;
  if (calls.close(file.Release()) != 0) ThrowWriteError();
  if (calls.rename(temporary.Path(), target.c_str()) != 0) {
    if (errno == EBUSY || errno == EXDEV || unusable()) return false;
    ThrowWriteError();
  }
  temporary.Keep();
  // Makes the rename itself durable. A folder that cannot be opened, or a file
  // system that keeps no such order (EINVAL), leaves it to the system.
  FileDescriptor folderFile(::open(FolderOrDot(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFile.Get() >= 0 && calls.fsync(folderFile.Get()) != 0 && errno != EINVAL) ThrowWriteError();
  return true;
}

}  // namespace

FileCalls::FileCalls()
    : open([](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }),
      createUnnamed([](const char* folder) { return ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); }),
      createTemporary([](char* pattern) { return ::mkostemp(pattern, O_CLOEXEC); }),
      link([](int fd, const char* name) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW);
      }),
      write(::write),
      reserve([](int fd, off_t size) { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size); }),
      ftruncate(::ftruncate),
      fsync(::fsync),
      fchmod(::fchmod),
      fchown(::fchown),
      rename(::rename),
      close(::close) {}

void SaveFile(const NativePath& path, const std::vector<std::string_view>& pieces, const FileCalls& calls) {
  std::uint64_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  const auto produce = [&pieces](std::uint64_t from, std::uint64_t to,
                                 const std::function<bool(std::string_view)>& write) {
    return std::ranges::all_of(Slice(pieces, from, to), write);
  };
  SaveFile(path, SavedText{size, produce}, calls);
}

void SaveFile(const NativePath& path, const SavedText& text, const FileCalls& calls) {
  const NativePath target = FollowLinks(path);
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) {
    if (errno != ENOENT) throw FileError(kCreateError, path, errno);
    // A path that names no file in a folder ("", "dir/") is left to the open to report.
    if (target.Bytes().ends_with('/') || target.empty() || !ReplaceWithNewFile(target, nullptr, path, text, calls)) {
      FileDescriptor file(
          calls.open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
      if (file.Get() < 0) throw FileError(kCreateError, path, errno);
      WriteInPlace(std::move(file), 0, text, calls);
    }
    return;
  }
  if (S_ISDIR(status.st_mode)) throw FileError(kCreateError, path, EISDIR);
  if (!S_ISREG(status.st_mode) && !S_ISCHR(status.st_mode)) throw FileError(kCreateError, path, EINVAL);
  // Opening for writing asks the system whether the user may change the file
  // at all; O_NONBLOCK keeps a FIFO put in its place meanwhile from waiting.
  FileDescriptor file(calls.open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0));
  if (file.Get() < 0) throw FileError(kCreateError, path, errno);
  struct stat opened {};
  if (::fstat(file.Get(), &opened) != 0) throw FileError(kCreateError, path, errno);
  if (opened.st_dev != status.st_dev || opened.st_ino != status.st_ino) throw FileError(kCreateError, path, EAGAIN);
  if (S_ISCHR(status.st_mode)) return WriteToDevice(std::move(file), text, calls);
  const bool othersRelyOnIt =
      status.st_nlink > 1 || status.st_uid != ::geteuid() || ::flistxattr(file.Get(), nullptr, 0) > 0;
  if (othersRelyOnIt || !ReplaceWithNewFile(target, &status, path, text, calls)) {
    WriteInPlace(std::move(file), static_cast<std::uint64_t>(status.st_size), text, calls);
  }
}

}  // namespace tekpal
