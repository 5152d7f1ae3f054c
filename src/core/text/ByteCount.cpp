/*
 * Counts single bytes, and pairs of adjacent bytes, in one pass. With SSE2 the bulk goes 16 at a
 * time: matches pile up in byte-wide lanes, which Fold adds to the full-width totals before they
 * can overflow. The plain loop at the end of each function finishes the last bytes, or does the
 * whole job without SSE2, and gives the same result.
 */
#include "ByteCount.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tekpal {

namespace {

#if defined(__SSE2__)
constexpr std::size_t kLanes = 16;
constexpr std::size_t kFoldSteps = 255;  // a byte lane holds at most 255 matches

// Sums the 16 byte lanes of `counts` into a number.
std::size_t Fold(__m128i counts) {
  // _mm_sad_epu8 against zero adds bytes 0 to 7 into the low 64-bit half and bytes 8 to 15 into
  // the high half; the two halves are then added.
  const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
  return static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
         static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
}

// The unaligned load lets the text start at any address.
__m128i Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif

}  // namespace

std::size_t CountByte(std::string_view bytes, char c) {
  std::size_t count = 0, i = 0;
  const std::size_t n = bytes.size();
  const char* const p = bytes.data();
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  while (i + kLanes <= n) {
    // The loop condition guarantees at least one step. For 5000 bytes the rounds take 255 and then
    // 57 steps, leaving 8 bytes to the loop below.
    const std::size_t steps = std::min(kFoldSteps, (n - i) / kLanes);
    __m128i lanes = _mm_setzero_si128();
    for (std::size_t s = 0; s < steps; ++s, i += kLanes) {
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(Load(p + i), wanted));  // a match is -1
    }
    count += Fold(lanes);
  }
#endif
  for (; i < n; ++i) count += p[i] == c;
  return count;
}

PairTally CountPairs(std::string_view bytes, char first, char second) {
  PairTally tally;
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  const char* const p = bytes.data();
#if defined(__SSE2__)
  const __m128i wantFirst = _mm_set1_epi8(first), wantSecond = _mm_set1_epi8(second);
  // It starts clear because nothing precedes the first byte, and it lives outside the loop so that
  // pairs across steps and folds are counted.
  __m128i firstBefore = _mm_setzero_si128();  // lane 15: the byte before the step was `first`
  while (i + kLanes <= n) {
    const std::size_t steps = std::min(kFoldSteps, (n - i) / kLanes);
    __m128i firsts = _mm_setzero_si128(), seconds = _mm_setzero_si128(), pairs = _mm_setzero_si128();
    for (std::size_t s = 0; s < steps; ++s, i += kLanes) {
      const __m128i bytes16 = Load(p + i);
      const __m128i isFirst = _mm_cmpeq_epi8(bytes16, wantFirst);
      const __m128i isSecond = _mm_cmpeq_epi8(bytes16, wantSecond);
      // Lane k: byte k - 1 was `first` (lane 0 from the step before).
      const __m128i follows = _mm_or_si128(_mm_slli_si128(isFirst, 1), _mm_srli_si128(firstBefore, 15));
      firsts = _mm_sub_epi8(firsts, isFirst);
      seconds = _mm_sub_epi8(seconds, isSecond);
      pairs = _mm_sub_epi8(pairs, _mm_and_si128(follows, isSecond));
      // With `first` at byte 15 and `second` at byte 16, this carries the match into lane 0 of the
      // next step.
      firstBefore = isFirst;
    }
    tally.firsts += Fold(firsts);
    tally.seconds += Fold(seconds);
    tally.pairs += Fold(pairs);
  }
#endif
  for (; i < n; ++i) {
    tally.firsts += p[i] == first;
    tally.seconds += p[i] == second;
    // Looking back one byte also catches a pair split between the last 16-byte step and this loop;
    // i > 0 protects the start of the text. If `first` equals `second`, pairs overlap: three in a
    // row count as two.
    tally.pairs += i > 0 && p[i - 1] == first && p[i] == second;
  }
  return tally;
}

}  // namespace tekpal
