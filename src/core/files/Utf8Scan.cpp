#include "Utf8Scan.h"

#include <cstdint>
#include <cstring>

namespace tekpal {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

bool Between(unsigned char byte, unsigned char first, unsigned char last) {
  return static_cast<unsigned char>(byte - first) <= static_cast<unsigned char>(last - first);
}

// The well-formed sequence at `p` with `left` bytes available (at least 1).
int SequenceLength(const unsigned char* p, std::size_t left) {
  const unsigned char lead = p[0];
  if (lead < 0x80) return 1;
  if (Between(lead, 0xC2, 0xDF)) return left >= 2 && Between(p[1], 0x80, 0xBF) ? 2 : 0;
  if (Between(lead, 0xE0, 0xEF)) {
    if (left < 3) return 0;
    // E0 needs A0-BF (no overlong), ED needs 80-9F (no surrogate).
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return Between(p[1], low, high) && Between(p[2], 0x80, 0xBF) ? 3 : 0;
  }
  if (Between(lead, 0xF0, 0xF4)) {
    if (left < 4) return 0;
    // F0 needs 90-BF (no overlong), F4 needs 80-8F (nothing above U+10FFFF).
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return Between(p[1], low, high) && Between(p[2], 0x80, 0xBF) && Between(p[3], 0x80, 0xBF) ? 4 : 0;
  }
  return 0;  // 80-C1 and F5-FF never start a sequence
}

std::uint64_t Load(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

}  // namespace

int WellFormedLength(std::string_view bytes) {
  return bytes.empty() ? 0 : SequenceLength(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

Utf8Scan ScanUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = p + bytes.size();
  bool ascii = true;
  while (p < end) {
    // ASCII runs, 16 bytes at a time (two words the compiler keeps in one vector register).
    while (end - p >= 16 && ((Load(p) | Load(p + 8)) & kHighBits) == 0) p += 16;
    if (p == end) break;
    if (*p < 0x80) {
      ++p;
      continue;
    }
    // A run of multi-byte characters, the common case of Japanese text, without
    // going back to the ASCII test after each one.
    do {
      const int length = SequenceLength(p, static_cast<std::size_t>(end - p));
      if (length == 0) return Utf8Scan::kInvalid;
      p += length;
    } while (p < end && *p >= 0x80);
    ascii = false;
  }
  return ascii ? Utf8Scan::kAscii : Utf8Scan::kValid;
}

}  // namespace tekpal
