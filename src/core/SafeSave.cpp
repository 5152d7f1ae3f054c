#include "SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "FileDescriptor.h"
#include "FileError.h"
#include "Messages.h"

namespace tekpal {

namespace {

constexpr int kMaxLinksFollowed = 40;  // the kernel's own limit for one path
// Room for the dot and the suffix of the new file's name within NAME_MAX.
constexpr std::size_t kMaxNameInTemporary = 200;

[[noreturn]] void ThrowWriteError() { throw Error(std::string(kWriteError)); }

// The folder part of a path with its trailing "/", or empty for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a chain of symbolic links ends at. A link that cannot be read, or a
// chain too long, is returned as it stands: opening it reports the failure.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < kMaxLinksFollowed; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return path;
    target.resize(static_cast<std::size_t>(length));
    path = target.starts_with('/') ? target : FolderOf(path) + target;
  }
  return path;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(const FileCalls& calls, int fd, const std::vector<std::string_view>& pieces) {
  for (std::string_view bytes : pieces) {
    while (!bytes.empty()) {
      const ssize_t written = calls.write(fd, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  return true;
}

// Removes the new file when the save does not get as far as renaming it.
class TemporaryName {
 public:
  explicit TemporaryName(std::string path) : path_(std::move(path)) {}
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  ~TemporaryName() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const char* Path() const { return path_.c_str(); }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

// The old way, for what a rename must not replace: truncate and rewrite.
void WriteInPlace(const std::string& target, const std::string& path, const std::vector<std::string_view>& pieces,
                  const FileCalls& calls) {
  FileDescriptor file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
  if (file.Get() < 0) throw FileError(kCreateError, path, errno);
  if (!WriteAll(calls, file.Get(), pieces)) ThrowWriteError();
  // A device that cannot be flushed answers EINVAL; that is no failure of the text.
  if (calls.fsync(file.Get()) != 0 && errno != EINVAL) ThrowWriteError();
  if (calls.close(file.Release()) != 0) ThrowWriteError();
}

// Writes a new file beside `target` and renames it over the target. `old` is
// the target's status, or null when there is none. False, with nothing
// changed, when the folder takes no new file or the new file cannot take the
// old one's group: then the caller writes in place.
bool ReplaceWithNewFile(const std::string& target, const struct stat* old, const std::string& path,
                        const std::vector<std::string_view>& pieces, const FileCalls& calls) {
  const std::string folder = FolderOf(target);
  std::string pattern = folder + "." + target.substr(folder.size(), kMaxNameInTemporary) + ".XXXXXX";
  FileDescriptor file(calls.createTemporary(pattern.data()));
  if (file.Get() < 0) {
    if (errno == EACCES || errno == EPERM) return false;
    throw FileError(kCreateError, path, errno);
  }
  TemporaryName temporary(pattern);
  if (old != nullptr) {
    struct stat created {};
    if (::fstat(file.Get(), &created) != 0) ThrowWriteError();
    if (created.st_gid != old->st_gid && calls.fchown(file.Get(), static_cast<uid_t>(-1), old->st_gid) != 0) {
      return false;
    }
  }
  const mode_t mode = old != nullptr ? (old->st_mode & 07777) : NewFileMode();
  if (!WriteAll(calls, file.Get(), pieces) || calls.fchmod(file.Get(), mode) != 0 || calls.fsync(file.Get()) != 0 ||
      calls.close(file.Release()) != 0 || calls.rename(temporary.Path(), target.c_str()) != 0) {
    ThrowWriteError();
  }
  temporary.Keep();
  // Makes the rename itself durable. A folder that cannot be opened, or a file
  // system that keeps no such order (EINVAL), leaves it to the system.
  FileDescriptor folderFile(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFile.Get() >= 0 && calls.fsync(folderFile.Get()) != 0 && errno != EINVAL) ThrowWriteError();
  return true;
}

}  // namespace

FileCalls::FileCalls()
    : createTemporary([](char* pattern) { return ::mkostemp(pattern, O_CLOEXEC); }),
      write(::write),
      fsync(::fsync),
      fchmod(::fchmod),
      fchown(::fchown),
      rename(::rename),
      close(::close) {}

void SaveFile(const std::string& path, const std::vector<std::string_view>& pieces, const FileCalls& calls) {
  const std::string target = FollowLinks(path);
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) {
    if (errno != ENOENT) throw FileError(kCreateError, path, errno);
    // A path that names no file in a folder ("", "dir/") is left to the open to report.
    if (target.ends_with('/') || target.empty() || !ReplaceWithNewFile(target, nullptr, path, pieces, calls)) {
      WriteInPlace(target, path, pieces, calls);
    }
    return;
  }
  if (!S_ISREG(status.st_mode)) return WriteInPlace(target, path, pieces, calls);
  // Opening for writing asks the system whether the user may change the file at all.
  const FileDescriptor probe(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (probe.Get() < 0) throw FileError(kCreateError, path, errno);
  const bool othersRelyOnIt =
      status.st_nlink > 1 || status.st_uid != ::geteuid() || ::flistxattr(probe.Get(), nullptr, 0) > 0;
  if (othersRelyOnIt || !ReplaceWithNewFile(target, &status, path, pieces, calls)) {
    WriteInPlace(target, path, pieces, calls);
  }
}

}  // namespace tekpal
