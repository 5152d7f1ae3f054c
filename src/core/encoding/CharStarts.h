#pragma once
// The characters of 64 bytes from a character start, all at once, for loops
// that look each character up by a key without walking from one to the next:
// a bit per byte where one begins (the layout of CharWalk.h's 64-byte step),
// and keys read from a character's bytes without a branch (CharKeys).
//
// Where that step applies, `starts` holds the characters that end within the
// 64 bytes; one that runs past them is left to the next 64, which begin at
// `next`. Elsewhere next is 0 and there are no starts.
//
// Cost: O(1) a call but CharKeys::ForEach (O(256)); CharKeys::At reads
// p[i, i + 2), so p[0, kReads) must be readable.
#include <cstdint>
#include <cstring>

#include "CharRules.h"
#include "CharWalk.h"

namespace tekpal::encoding {

struct CharStarts {
  std::uint64_t starts;  // a bit per byte that begins a character
  int next;
};

constexpr int kReads = walk::kStep + 1;

#if defined(__SSE2__)
template <class Rules>
CharStarts CharStartsOf(const Rules& rules, const unsigned char* p) {
  const walk::Layout layout = walk::LayoutOf(rules, p);
  if (layout.back < 0) return {0, 0};
  const int next = walk::kStep - layout.back;
  const std::uint64_t within = layout.back == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << next) - 1;
  return {~layout.continued & within, next};
}
#else
template <class Rules>
CharStarts CharStartsOf(const Rules&, const unsigned char*) {
  return {0, 0};
}
#endif

// Keys for a table of characters, kKeys of them (-1 where none), that the
// characters of CharStartsOf are looked up by in a few instructions:
//   Of(text, pos, size, length) the key of the character at pos, of `length`
//                           bytes (kKeys: none)
//   At(p, i) .............. the same for the character at p[i], a bit of
//                           CharStartsOf(rules, p).starts (where there is At)
//   ForEach(rules, text, pos, size, f) calls f(key) for each key that means
//                           the character at pos
template <class Rules>
struct CharKeys;

// Shift_JIS and EUC-JP: a character's first byte << 8 | the byte after it (0
// past the text's end), which tell where it ends and what it is: a character
// of two bytes has its rules.Key, a byte alone a key for each byte that may
// follow it; EUC-JP's 0x8F and a byte that may continue it have none (the
// third byte tells).
struct PairKeys {
  static constexpr std::uint32_t kKeys = 0x10000;
  template <class Bytes>
  static std::uint32_t Of(const Bytes& text, ByteOffset pos, ByteOffset size, int = 0) {
    return ByteOf(text, pos) << 8 | (pos + 1 < size ? ByteOf(text, pos + 1) : 0u);
  }
  static std::uint32_t At(const unsigned char* p, int i) {
    std::uint16_t pair;
    std::memcpy(&pair, p + i, sizeof pair);
    return static_cast<std::uint16_t>(pair << 8 | pair >> 8);  // x86: the first byte lowest
  }
  template <class Rules, class Bytes, class F>
  static void ForEach(const Rules& rules, const Bytes& text, ByteOffset pos, ByteOffset size, F&& f) {
    const int length = rules.Length(text, pos, size);
    if (length == 2) f(Of(text, pos, size));
    if (length != 1) return;
    const unsigned char first = ByteOf(text, pos);
    for (int next = 0; next < 256; ++next) {
      const auto tells = [&](unsigned char third) {
        const unsigned char bytes[] = {first, static_cast<unsigned char>(next), third};
        return rules.Length(bytes, 0, 3) == 1;
      };
      if (tells(0x00) && tells(0xA1)) f(std::uint32_t{first} << 8 | static_cast<std::uint32_t>(next));
    }
  }
};
template <>
struct CharKeys<ShiftJisRules> : PairKeys {};
template <>
struct CharKeys<EucJpRules> : PairKeys {};

// UTF-8: rules.Key, the code point of the Basic Multilingual Plane. No At:
// where the wrap measured it, decoding a run's characters cost more than the
// walk it saves.
template <>
struct CharKeys<Utf8Rules> {
  static constexpr std::uint32_t kKeys = Utf8Rules::kKeys;
  template <class Bytes>
  static std::uint32_t Of(const Bytes& text, ByteOffset pos, ByteOffset, int length) {
    if (const unsigned char b = ByteOf(text, pos); b < 0x80) return b;
    return Utf8Rules{}.Key(text, pos, length);
  }
  template <class Bytes, class F>
  static void ForEach(const Utf8Rules& rules, const Bytes& text, ByteOffset pos, ByteOffset size, F&& f) {
    if (const std::uint32_t key = Of(text, pos, size, rules.Length(text, pos, size)); key < kKeys) f(key);
  }
};

}  // namespace tekpal::encoding
