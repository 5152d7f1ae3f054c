#pragma once
// A file's path as the system names it: bytes in no particular character set
// (a name need not be UTF-8 or the document's encoding), passed to the system
// calls as given and never converted. A type of its own, so that a path is
// never taken for an interface text or for document bytes, nor they for it:
// it is made from bytes only explicitly, and hands them out through Bytes()
// and c_str() only. Shown to the user, it is decoded by the platform layer.
//
// Costs: making one moves the string it is given (or copies a view), O(1) or
// O(length); every query is O(1) and copies nothing.
#include <string>
#include <string_view>
#include <utility>

namespace tekpal {

class NativePath {
 public:
  NativePath() = default;
  explicit NativePath(std::string bytes) noexcept : bytes_(std::move(bytes)) {}
  explicit NativePath(std::string_view bytes) : bytes_(bytes) {}
  explicit NativePath(const char* bytes) : bytes_(bytes) {}

  const std::string& Bytes() const noexcept { return bytes_; }
  const char* c_str() const noexcept { return bytes_.c_str(); }
  bool empty() const noexcept { return bytes_.empty(); }

  bool operator==(const NativePath&) const = default;

 private:
  std::string bytes_;
};

}  // namespace tekpal
