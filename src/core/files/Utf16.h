#pragma once
// UTF-16 files: their code units converted to the UTF-8 a document holds, and
// a document's UTF-8 converted back, in either byte order.
//
// Valid UTF-16 is an even number of bytes whose units pair every high
// surrogate (D800-DBFF) with a low one (DC00-DFFF) that follows it, and hold
// no other surrogate. Converting valid UTF-16 to UTF-8 and back gives the same
// bytes. Both directions are O(n) with no more than the result and a small
// buffer in memory.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tekpal {

enum class ByteOrder : std::uint8_t { kLittle, kBig };

// The UTF-8 form of the UTF-16 `units` (a byte-order mark among them is a
// character like any other), or nothing when they are not valid UTF-16. Two
// passes: the first checks and measures, the second writes into a string
// reserved at the exact size plus `room`.
std::optional<std::string> Utf16ToUtf8(std::string_view units, ByteOrder order, std::size_t room);

// The UTF-16 form of the UTF-8 text that `pieces` make one after the other (a
// character may be split between pieces). A byte that is not part of a
// well-formed UTF-8 sequence becomes U+FFFD. The pieces are read where they
// lie and must outlive the object.
class Utf8ToUtf16 {
 public:
  Utf8ToUtf16(const std::vector<std::string_view>& pieces, ByteOrder order);

  // The number of bytes of the UTF-16 form. O(n).
  std::uint64_t Size() const { return size_; }

  // Passes the bytes [from, to) of the UTF-16 form to `write` in order, in
  // chunks of at most 64 KiB; false as soon as `write` returns false. O(to):
  // the bytes before `from` are converted and dropped.
  bool Produce(std::uint64_t from, std::uint64_t to, const std::function<bool(std::string_view)>& write) const;

 private:
  const std::vector<std::string_view>& pieces_;
  ByteOrder order_;
  std::uint64_t size_ = 0;
};

}  // namespace tekpal
