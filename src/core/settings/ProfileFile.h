#pragma once
// An INI file read and written with the semantics of the classic private-profile
// functions, as the settings file needs them.
//
// Model. The file is bytes split into lines; a line ends at CR LF, a lone CR or
// a lone LF (the last line may have no ending). Blanks are spaces and tabs.
//  - A section header is a line whose first non-blank byte is "[" and which has
//    a "]" after it; the name is the text between them, blanks trimmed. Text
//    after the "]" is ignored.
//  - A key line is any other line holding "="; the key is the text before the
//    first "=", the value the text after it, each with blanks trimmed. A value
//    enclosed in a matching pair of double or single quotes loses them, and a
//    value is cut to its first kMaxValueBytes bytes, as the profile reader's
//    buffer does.
//  - A section holds the lines after its header up to the next header; lines
//    before the first header belong to none. Every other line (comments,
//    garbage, NUL bytes, binary data) is ignored when reading and kept as it is
//    when writing.
//  - Section and key names match without regard to ASCII case; the two bytes of
//    a code page 932 character are compared as they stand, and a "]" that is
//    the second byte of one does not end a header.
//  - When a section or a key appears more than once, the first one wins, for
//    reading and for writing alike.
//  - A line longer than 64 KiB (no line the program writes comes near) is
//    read only as far as its first 64 KiB: it is a header when they show
//    one, and otherwise no key line at all, whatever it holds: its key is not
//    read (a later line with the same key wins), and writing that key adds a
//    new line rather than rewriting one that cannot be held. It stays in the
//    file as it is.
//
// Writing a key replaces the value text of the line that holds it, quotes
// included (the key as spelt there and the blanks around stay), or adds a line
// "key=value" after the last non-blank line of its section, or adds the section
// with that line at the end of the file; every other byte of the file stays as
// it was. New lines take the file's own line ending (the first one it uses) and LF
// in a file that has none. A missing file is created, with its missing folders
// (mode 0700, as a per-user configuration folder wants).
//
// The file is not held in memory: every call opens it, streams through it line
// by line (FileLines.h; an over-long line is cut, as above) and closes it, so a
// call sees the file as it is now. A write is an in-place edit of the existing
// file rather than a new file renamed over it, so that the file keeps its inode:
// owner, mode, hard links, symbolic links to it and extended attributes survive,
// and a read-only file stays unwritten. It reserves the new length first (a full
// disk fails before anything is touched), moves the bytes after the change when
// its length changes, writes the change, truncates when the file shrinks and
// syncs before it reports success.
//
// Costs: a read scans from the top until it has every key or every wanted
// section has ended, O(file size) whatever the file holds; a write scans the same way and then moves the
// bytes after the change, O(file size), in chunks of constant memory.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Messages.h"
#include "NativePath.h"

namespace tekpal {

struct ProfileKey {
  std::string_view section;
  std::string_view key;
};

class ProfileFile {
 public:
  static constexpr std::size_t kMaxValueBytes = 2047;

  explicit ProfileFile(NativePath path) : path_(std::move(path)) {}

  // The value of `key` in `section`, or nothing when either is absent. Never
  // fails: a file that is missing or cannot be read (no permission, a folder, a
  // device, a read error) holds no keys.
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;

  // The values of several keys, of one section or several, in one pass;
  // result[i] is for keys[i].
  std::vector<std::optional<std::string>> Read(std::span<const ProfileKey> keys) const;

  // Sets `key` of `section` to `value` in the file. `section` and `key` are
  // non-empty, and no argument holds a line break. Nothing is written when the
  // key's value text already is `value`. Throws Error(kSettingsWriteError with
  // the path) when the file cannot be read and written; the file is then as
  // before (a missing one may be left created empty), unless the system failed
  // while moving its tail, which can leave the bytes after the change damaged.
  void Write(std::string_view section, std::string_view key, std::string_view value);

 private:
  NativePath path_;
};

}  // namespace tekpal
