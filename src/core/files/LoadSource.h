#pragma once
// Where a load reads its bytes from: a regular file opened for it (OpenLoadSource),
// or, in tests, a source scripted to be slow, to fail or to change.
//
// A source also tells whether its file changed since it was opened: its size
// or modification time by the open descriptor, or another file now at its
// path. Each call is O(1) system calls.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Error.h"
#include "FileIdentity.h"
#include "NativePath.h"

namespace tekpal {

// A load that could not go on: `message` is the error of an open that it
// fails (before its first piece is in); `reason` says why for a load that
// fails later, once part of the text is in: the system's description of the
// failure, or that the file changed.
class LoadFailure : public Error {
 public:
  LoadFailure(std::u8string_view message, std::u8string reason) : Error(message), reason_(std::move(reason)) {}
  // The read error with the system's description of `errorNumber`.
  explicit LoadFailure(int errorNumber);
  const std::u8string& Reason() const noexcept { return reason_; }

 private:
  std::u8string reason_;
};

enum class SourceChange : std::uint8_t {
  kNone,
  kChanged,   // the file's size or modification time is no longer what it was at the open
  kReplaced,  // the path names another file than the one open
};

class LoadSource {
 public:
  virtual ~LoadSource() = default;
  // The file's size when it was opened.
  virtual std::uint64_t Size() const = 0;
  // Reads the next bytes, at most `bytes` of them, into `into`: how many were
  // read, 0 at the end. Throws LoadFailure.
  virtual std::size_t Read(char* into, std::size_t bytes) = 0;
  // How the file differs from what it was when it was opened.
  virtual SourceChange Change() const = 0;
  // The file as it was opened, before any byte was read; none when it could
  // not be looked at.
  virtual std::optional<FileIdentity> Identity() const = 0;
};

// Opens `path`, a regular file, for reading, without blocking on a FIFO or a
// device. Throws the open error (kOpenError: missing, a folder, not a regular
// file, no access, larger than `largest` bytes).
std::unique_ptr<LoadSource> OpenLoadSource(const NativePath& path, std::int64_t largest);

}  // namespace tekpal
