#pragma once
// Saving a file so that a failure never costs the old one.
//
// The text is written to a new file in the target's folder, created
// exclusively with mode 0600 and named ".<name>.XXXXXX"; it is flushed to
// disk, given the old file's permission bits and group (a new file: 0666 less
// the umask), renamed over the target, and the folder is synced. Until the
// rename the target holds its old bytes; from the rename on, the new ones. On
// a failure the new file is removed, so nothing is left behind, and the target
// is as it was. A process killed part-way may leave the new file behind, never
// a damaged target.
//
// A symbolic link is followed (through a chain of links, relative ones taken
// from the link's own folder) and its final target replaced; the link stays.
//
// Where a rename would change what others rely on, the file is written in
// place instead (truncated and rewritten, so a failure part-way leaves part of
// the text): a file with several hard links, a file owned by another user or
// with extended attributes (ACLs, labels), a group that the new file cannot
// take, a folder where no new file may be created (EACCES, EPERM), and
// anything that is no regular file (a device, a FIFO).
//
// Failures throw Error: the create error (kCreateError with the path as given
// and the system's description) when the target cannot be opened for writing
// or the new file cannot be created; the write error (kWriteError) when a
// write, flush, permission change, close or rename fails. A read-only target
// is never replaced: it fails with the create error before anything is
// written. Cost: O(size of the text) plus a constant number of system calls
// and one per link followed.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tekpal {

// The system calls of a save whose failure the save must survive. Each member
// behaves as the call of its name and defaults to it; tests make them fail.
struct FileCalls {
  std::function<int(char* pattern)> createTemporary;  // mkostemp(pattern, O_CLOEXEC)
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
  std::function<int(int fd)> fsync;
  std::function<int(int fd, mode_t mode)> fchmod;
  std::function<int(int fd, uid_t owner, gid_t group)> fchown;
  std::function<int(const char* from, const char* to)> rename;
  std::function<int(int fd)> close;

  FileCalls();
};

// Writes `pieces` one after the other, exactly, as the file at `path`.
void SaveFile(const std::string& path, const std::vector<std::string_view>& pieces, const FileCalls& calls);

}  // namespace tekpal
