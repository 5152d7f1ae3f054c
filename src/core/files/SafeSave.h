#pragma once
// Saving a file so that a failure never costs the old one.
//
// The text is written to a new, unnamed file in the target's folder
// (O_TMPFILE, mode 0600); it is flushed to disk, given the old file's
// permission bits and group (a new file: 0666 less the umask), linked into the
// folder as ".<name>.XXXXXX", renamed over the target, and the folder is
// synced. Until the rename the target holds its old bytes; from the rename on,
// the new ones. On a failure the new file is removed and the target is as it
// was. A process killed before the link leaves nothing behind (the system
// frees an unnamed file); killed between the link and the rename, which
// follow each other at once, it leaves the whole new file under its hidden
// name; never a damaged target. Where the file system has no unnamed files,
// the new file is created under its hidden name from the start, so a kill
// while writing leaves it behind.
//
// A symbolic link is followed (through a chain of links, relative ones taken
// from the link's own folder) and its final target replaced; the link stays.
// A link in a sticky folder that everyone may write (/tmp) is followed only
// when it belongs to the user or to the folder's owner, whatever the system's
// own protection is set to: a link planted there by someone else is refused
// with the create error (EACCES), dangling or not. The file opened must be the
// one the resolved path named when it was looked at (device and inode), or the
// save fails with the create error (EAGAIN).
//
// Where a rename would change what others rely on, or cannot be done, the file
// is written in place instead: a file with several hard links, a file owned by
// another user or with extended attributes (ACLs, labels), a group that the
// new file cannot take, a folder where no new file may be created (EACCES,
// EPERM), a target that is a mount point (EBUSY, EXDEV), and a path too long
// for the hidden name beside it (ENAMETOOLONG). In place, the new size is
// reserved first (fallocate, keeping the old size); a file system that cannot
// reserve (EOPNOTSUPP) is written all the same. The part of the text beyond
// the old size is written first, so that a disk that fills up fails while the
// old bytes are still whole (the file is cut back to its old size); then the
// old bytes are overwritten and the file cut to the new size. A failure after
// that point (an I/O error) can leave part of the text.
//
// Only regular files and character devices (/dev/null, a terminal) are
// written; a device is written as it is, without reserving or cutting. A FIFO,
// a socket or a block device is refused with the create error (EINVAL), a
// folder with EISDIR; nothing waits for the other end of a FIFO.
//
// Failures throw Error: the create error (kCreateError with the path as given
// and the system's description) when the target cannot be opened for writing
// or the new file cannot be created; the write error (kWriteError) when a
// write, reservation, flush, permission change, link, close or rename fails. A
// read-only target is never replaced: it fails with the create error before
// anything is written. Cost: O(size of the text) plus a constant number of
// system calls and one per link followed.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "NativePath.h"

namespace tekpal {

// The system calls of a save whose failure the save must survive. Each member
// behaves as the call of its name and defaults to it; tests make them fail,
// or change the folder under the save.
struct FileCalls {
  std::function<int(const char* path, int flags, mode_t mode)> open;  // the target's own open
  std::function<int(const char* folder)> createUnnamed;  // open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)
  std::function<int(char* pattern)> createTemporary;     // mkostemp(pattern, O_CLOEXEC)
  std::function<int(int fd, const char* name)> link;     // linkat of /proc/self/fd/<fd> to name
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
  std::function<int(int fd, off_t size)> reserve;  // fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size)
  std::function<int(int fd, off_t size)> ftruncate;
  std::function<int(int fd)> fsync;
  std::function<int(int fd, mode_t mode)> fchmod;
  std::function<int(int fd, uid_t owner, gid_t group)> fchown;
  std::function<int(const char* from, const char* to)> rename;
  std::function<int(int fd)> close;

  FileCalls();
};

// The bytes a save writes, made as they are written, so that a text converted
// on the way need not be held whole. `produce` passes the bytes [from, to) to
// `write` in order, in chunks, and returns false as soon as `write` does.
struct SavedText {
  std::uint64_t size;
  std::function<bool(std::uint64_t from, std::uint64_t to, const std::function<bool(std::string_view)>& write)>
      produce;
};

// Writes `text` as the file at `path`.
void SaveFile(const NativePath& path, const SavedText& text, const FileCalls& calls);

// Writes `pieces` one after the other, exactly, as the file at `path`.
void SaveFile(const NativePath& path, const std::vector<std::string_view>& pieces, const FileCalls& calls);

}  // namespace tekpal
