#pragma once
// What a document's file was when the document last read or wrote it, so
// that a change by another program since can be told.
//
// A file is the same when its device and inode, size and modification time
// (to the nanosecond) are, and a content check agrees: a hash of its first and
// last kCheckedBytes bytes (the whole file when it is no longer than twice
// that). The check catches a rewrite of the same size within one tick of the
// file system's clock; and a file whose time alone changed (touched) counts as
// the same when its check covers it whole. Only a regular file is read for the
// check; any other file is the same while its device and inode are.
//
// Costs: one fstat and at most two reads of kCheckedBytes; no state beyond
// the fields.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>

#include "NativePath.h"

namespace tekpal {

struct FileIdentity {
  static constexpr std::size_t kCheckedBytes = std::size_t{16} << 10;

  dev_t device = 0;
  ino_t inode = 0;
  bool regular = false;
  std::int64_t size = 0;
  timespec modified{};
  std::uint64_t check = 0;    // the hash of the bytes checked
  bool wholeChecked = false;  // the check covers every byte

  // Whether `now` is this file in this state, by the rules above.
  bool SameAs(const FileIdentity& now) const;
};

// The identity of the file open at `fd` (read with pread: its offset stays);
// none when it cannot be looked at.
std::optional<FileIdentity> IdentityOf(int fd);
// The identity of what is at `path` (links followed); none when nothing is
// there or it cannot be looked at.
std::optional<FileIdentity> IdentityAt(const NativePath& path);

// How the file at `path` (links followed) stands against `recorded`.
enum class FileChange {
  kNone,     // the same file, or one that cannot be looked at now (no access): nothing to tell
  kChanged,  // another file, or this one in another state
  kGone,     // nothing there (deleted, moved away)
};
struct FileNow {
  FileChange change = FileChange::kNone;
  std::optional<FileIdentity> identity;  // what is there now, when it could be looked at
};
FileNow ChangeSince(const FileIdentity& recorded, const NativePath& path);

}  // namespace tekpal
