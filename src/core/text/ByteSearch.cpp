/*
 * Finds the first occurrence of a needle by filtering possible start positions cheaply and
 * confirming the survivors with memcmp. With SSE2, FindBytes has PickProbes choose two needle
 * offsets, tests 64 and then 16 starts per step, and hands the remaining starts to FindWithMemchr;
 * without it, FindWithMemchr does the whole search. Each stage goes through the starts in
 * ascending order, so the first confirmed match is the leftmost.
 */
#include "ByteSearch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tekpal {

namespace {

#if defined(__SSE2__)
bool IsCommonLead(unsigned char b) { return b >= 0x81 && b <= 0x83; }

// Where the needle is first probed: its last byte, and the last other byte
// that differs from it, preferring one that is not a common lead byte.
struct Probes {
  std::size_t first;
  std::size_t last;
};
Probes PickProbes(std::string_view needle) {
  const std::size_t last = needle.size() - 1;
  std::size_t fallback = 0;
  // Scans backwards from the byte before the last. For 82 A0 82 A2 it notes offset 2 (82) as
  // fallback, then returns {1, 3} because A0 is not a common lead. If every byte equals the last,
  // fallback stays 0 and the first and last bytes are probed.
  for (std::size_t i = last; i-- > 0;) {
    if (needle[i] == needle[last]) continue;
    if (!IsCommonLead(static_cast<unsigned char>(needle[i]))) return {i, last};
    if (fallback == 0) fallback = i;
  }
  return {fallback, last};
}
#endif

std::size_t FindWithMemchr(std::string_view haystack, std::string_view needle) {
  // Also reached from the SIMD tail, where fewer than needle.size() bytes may be left; without
  // this test the subtraction below would wrap.
  if (needle.size() > haystack.size()) return std::string_view::npos;
  const char* const begin = haystack.data();
  const char* const lastStart = begin + (haystack.size() - needle.size());
  for (const char* p = begin; p <= lastStart; ++p) {
    // The range ends at lastStart, so the memcmp below never reads beyond the haystack.
    p = static_cast<const char*>(std::memchr(p, needle[0], lastStart - p + 1));
    if (p == nullptr) break;
    if (std::memcmp(p, needle.data(), needle.size()) == 0) return p - begin;
  }
  return std::string_view::npos;
}

}  // namespace

std::size_t FindBytes(std::string_view haystack, std::string_view needle) {
  const std::size_t m = needle.size();
  if (m == 0) return 0;
  if (m > haystack.size()) return std::string_view::npos;
  if (m == 1) {
    const void* hit = std::memchr(haystack.data(), needle[0], haystack.size());
    return hit ? static_cast<const char*>(hit) - haystack.data() : std::string_view::npos;
  }
#if defined(__SSE2__)
  const Probes probes = PickProbes(needle);
  const char* const h = haystack.data();
  const std::size_t lastStart = haystack.size() - m;  // the last place a match may begin
  const __m128i firstByte = _mm_set1_epi8(needle[probes.first]);
  const __m128i lastByte = _mm_set1_epi8(needle[probes.last]);
  // Starts i..i+15 where both probes agree, as bytes of 0xFF.
  const auto candidates = [&](std::size_t i) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + probes.first));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + probes.last));
    return _mm_and_si128(_mm_cmpeq_epi8(a, firstByte), _mm_cmpeq_epi8(b, lastByte));
  };
  const auto firstMatch = [&](std::size_t i, __m128i found) {
    // Clearing the lowest set bit each round visits candidates in ascending order: mask 10100 in
    // binary tries i + 2, then i + 4.
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(found)); mask != 0; mask &= mask - 1) {
      const std::size_t start = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (std::memcmp(h + start, needle.data(), m) == 0) return start;
    }
    return std::string_view::npos;
  };
  std::size_t i = 0;
  // 64 starts at a time, then 16, while every probe load stays inside the haystack.
  for (; i + 63 <= lastStart; i += 64) {
    const __m128i found[] = {candidates(i), candidates(i + 16), candidates(i + 32), candidates(i + 48)};
    const __m128i any = _mm_or_si128(_mm_or_si128(found[0], found[1]), _mm_or_si128(found[2], found[3]));
    if (_mm_movemask_epi8(any) == 0) continue;
    for (std::size_t block = 0; block < 4; ++block) {
      if (const std::size_t start = firstMatch(i + 16 * block, found[block]); start != std::string_view::npos) {
        return start;
      }
    }
  }
  for (; i + 15 <= lastStart; i += 16) {
    if (const std::size_t start = firstMatch(i, candidates(i)); start != std::string_view::npos) return start;
  }
  const std::size_t found = FindWithMemchr(haystack.substr(i), needle);
  // The tail's result is relative to i, and npos must pass through unshifted. With 20 bytes and a
  // needle of 5, one 16-start step leaves i = 16 and a 4-byte tail, which gives npos.
  return found == std::string_view::npos ? found : i + found;
#else
  return FindWithMemchr(haystack, needle);
#endif
}

}  // namespace tekpal
