#pragma once
// Counting the characters of a contiguous text from a character start, 64
// bytes at a time where the bytes allow it, exactly as a walk with the rules'
// Length (CharRules.h) counts them.
//
// Per 64 bytes, SSE2 compares give one bit per byte for each byte class:
//   Shift_JIS and the counting rule (with lead bytes in at most two ranges): lead bytes and bytes that may follow a
//     lead. A lead that begins a character takes the byte after it when that
//     byte may follow one; in a run of leads after a byte that is no lead,
//     the characters therefore begin at every second byte, so the bytes taken
//     follow from each run's first byte and the parity of its position (one
//     addition clears the runs that begin on odd bits).
//   EUC-JP without 0x8E and 0x8F: the same, with 0xA1-0xFE as both classes.
//   UTF-8 holding only ASCII and two- and three-byte leads whose second byte
//     has the full range: characters begin at the bytes that are not
//     continuation bytes, when the continuation bytes are exactly those the
//     leads ask for.
// Any other 64 bytes (0x8E or 0x8F in EUC-JP, four-byte or ill-formed UTF-8)
// and the last bytes are walked one character at a time. A character whose
// bytes run past the 64 is left to the next step, which begins at it.
//
// Cost: O(limit - from); about a byte per cycle where the 64-byte steps apply.
#include <array>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CharRules.h"

namespace tekpal::encoding {

namespace walk {

constexpr int kStep = 64;
constexpr std::uint64_t kOddBits = 0xAAAAAAAAAAAAAAAAull;

// Bits set, in a few instructions: x86-64's baseline has no popcount
// instruction, and std::popcount there calls a library function.
constexpr int Ones(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555ull;
  bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((bits * 0x0101010101010101ull) >> 56);
}
static_assert(Ones(0) == 0 && Ones(~0ull) == 64 && Ones(0x8000000000000001ull) == 2);

// The bits at an even distance from the first of their run of set bits.
constexpr std::uint64_t RunEvens(std::uint64_t bits) {
  const std::uint64_t runStarts = bits & ~(bits << 1);
  const std::uint64_t oddRuns = bits & ~(bits + (runStarts & kOddBits));
  return ((bits & ~oddRuns) & ~kOddBits) | (oddRuns & kOddBits);
}
static_assert(RunEvens(0b1110111) == 0b1010101 && RunEvens(0b110) == 0b010);
// Of 64 bytes from a character start: a bit per byte that continues a
// character begun before it in the 64, and `back`, the bytes at their end of a
// character that runs past them (0 to 2); back < 0 where the step does not
// apply. The characters begin at the other bytes.
struct Layout {
  std::uint64_t continued;
  int back;
};
// With a bit per byte of the leads and of the bytes a lead takes.
constexpr Layout PairedLayout(std::uint64_t lead, std::uint64_t trail) {
  const std::uint64_t starting = RunEvens(lead);
  return {(starting << 1) & trail, static_cast<int>(starting >> 63)};
}

// Of 64 bytes: the characters that begin in them, less one, and `back` set,
// when the last begins in them and runs past them.
struct Step {
  int begun;
  int back;
};
inline Step StepOf(Layout layout) {
  if (layout.back < 0) return {-1, 0};
  return {kStep - Ones(layout.continued) - (layout.back > 0), layout.back};
}

#if defined(__SSE2__)
inline __m128i Splat(int b) { return _mm_set1_epi8(static_cast<char>(b)); }
// Bytes in [low, high], unsigned.
inline __m128i InRange(__m128i v, int low, int high) {
  const __m128i offset = _mm_sub_epi8(v, Splat(low));
  return _mm_cmpeq_epi8(_mm_min_epu8(offset, Splat(high - low)), offset);
}
// One bit per byte of p[0, 64) for each class: `test` gives the byte masks
// of 16 bytes, each as _mm_movemask_epi8 packs it.
template <int kClasses, class Test>
std::array<std::uint64_t, kClasses> Classify(const unsigned char* p, Test test) {
  std::array<std::uint64_t, kClasses> bits{};
  for (int lane = 0; lane < kStep / 16; ++lane) {
    const std::array<int, kClasses> masks = test(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * lane)));
    for (int c = 0; c < kClasses; ++c) bits[c] |= std::uint64_t{static_cast<std::uint16_t>(masks[c])} << (16 * lane);
  }
  return bits;
}
// The byte masks of a class, packed.
inline int Bits(__m128i mask) { return _mm_movemask_epi8(mask); }

inline __m128i ShiftJisLeads(__m128i v) { return InRange(_mm_xor_si128(v, Splat(0x20)), 0xA1, 0xDC); }

// Each returns the layout of p[0, 64).
inline Layout LayoutOf(const ShiftJisRules&, const unsigned char* p) {
  const auto [lead, trail] = Classify<2>(p, [](__m128i v) {
    return std::array{Bits(ShiftJisLeads(v)), Bits(_mm_andnot_si128(_mm_cmpeq_epi8(v, Splat(0x7F)), InRange(v, 0x40, 0xFC)))};
  });
  return PairedLayout(lead, trail);
}
inline Layout LayoutOf(const CountedRules& rules, const unsigned char* p) {
  if (rules.ranges.count < 0) return {0, -1};
  const auto [lead, zero] = Classify<2>(p, [&rules](__m128i v) {
    __m128i lead = _mm_setzero_si128();
    for (int r = 0; r < rules.ranges.count; ++r) {
      lead = _mm_or_si128(lead, InRange(v, rules.ranges.bounds[r][0], rules.ranges.bounds[r][1]));
    }
    return std::array{Bits(lead), Bits(_mm_cmpeq_epi8(v, _mm_setzero_si128()))};
  });
  return PairedLayout(lead, ~zero);
}
inline Layout LayoutOf(const EucJpRules&, const unsigned char* p) {
  const auto [pairs, singles] =
      Classify<2>(p, [](__m128i v) { return std::array{Bits(InRange(v, 0xA1, 0xFE)), Bits(InRange(v, 0x8E, 0x8F))}; });
  if (singles != 0) return {0, -1};
  return PairedLayout(pairs, pairs);
}
inline Layout LayoutOf(const Utf8Rules&, const unsigned char* p) {
  const auto [continuation, two, three, high] = Classify<4>(p, [](__m128i v) {
    return std::array{Bits(InRange(v, 0x80, 0xBF)), Bits(InRange(v, 0xC2, 0xDF)),
                      Bits(_mm_or_si128(InRange(v, 0xE1, 0xEC), InRange(v, 0xEE, 0xEF))), Bits(InRange(v, 0xC0, 0xFF))};
  });
  if ((high & ~(two | three)) != 0 || ((two | three) << 1 | three << 2) != continuation) return {0, -1};
  // A lead whose continuation bytes run past the 64 is begun by the next step.
  const int back = (three >> 62 & 1) != 0 ? 2 : (two | three) >> 63 != 0 ? 1 : 0;
  return {continuation, back};
}
#endif

}  // namespace walk

// Characters of `rules` beginning in [p, limit) of `text`, a byte source
// indexed by offset (CharRules.h); p is a character start and all of
// [p, min(limit + kMaxLength - 1, size)) is readable. Only a pointer is read
// 64 bytes at a time.
template <class Rules, class Bytes>
CharIndex CountCharsFrom(const Rules& rules, const Bytes& text, ByteOffset p, ByteOffset limit, ByteOffset size) {
  CharIndex count = 0;
#if defined(__SSE2__)
  if constexpr (std::is_pointer_v<Bytes>) {
    while (p + walk::kStep <= limit) {
      const walk::Step step = walk::StepOf(walk::LayoutOf(rules, text + p));
      if (step.begun >= 0) {
        count += step.begun;
        p += walk::kStep - step.back;
        continue;
      }
      for (const ByteOffset end = p + walk::kStep; p < end; ++count) p += rules.Length(text, p, size);
    }
  }
#endif
  // The rules test the first byte on its own: that branch is predicted and
  // lets the walk run ahead, where a select of the step would wait for each
  // byte's load in turn (five times slower on text).
  for (; p < limit; ++count) p += rules.Length(text, p, size);
  return count;
}

}  // namespace tekpal::encoding
