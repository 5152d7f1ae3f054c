#include "Utf8Scan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "CharRules.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define TEKPAL_UTF8_SSSE3 1
#endif

namespace tekpal {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t Load(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

}  // namespace

Utf8Scan ScanUtf8Scalar(std::string_view bytes) {
  const encoding::Utf8Rules rules;
  const auto* const start = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto size = static_cast<ByteOffset>(bytes.size());
  const unsigned char* p = start;
  const unsigned char* const end = start + bytes.size();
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
      // A byte at or above 0x80 that is a character alone is not well-formed.
      const auto pos = static_cast<ByteOffset>(p - start);
      const int length = rules.Length(bytes, pos, size);
      if (length == 1) return Utf8Scan::kInvalid;
      p += length;
    } while (p < end && *p >= 0x80);
    ascii = false;
  }
  return ascii ? Utf8Scan::kAscii : Utf8Scan::kValid;
}

#ifdef TEKPAL_UTF8_SSSE3

namespace {

// Sixteen bytes at a time, each checked against the three bytes before it.
// Three tables, looked up by the high nibble of the byte before, its low
// nibble and the high nibble of the byte itself, each give the faults that
// pair of bytes may show; a fault is real when all three agree. Bit 7 marks a
// continuation byte after a continuation byte, which is right exactly where a
// lead byte two or three places back wants it.
enum : std::uint8_t {
  kTooShort = 1 << 0,   // a lead byte not followed by a continuation byte
  kTooLong = 1 << 1,    // a continuation byte after ASCII
  kOverlong3 = 1 << 2,  // E0 80-9F
  kTooLarge = 1 << 3,   // F4 90-BF, F5-FF 90-BF
  kSurrogate = 1 << 4,  // ED A0-BF
  kOverlong2 = 1 << 5,  // C0-C1 80-BF
  kOverlong4OrTooLarge1000 = 1 << 6,  // F0 80-8F, F5-FF 80-8F
  kTwoContinuations = 1 << 7,
  kCarry = kTooShort | kTooLong | kTwoContinuations,
};

constexpr std::uint8_t kLargeLead = kCarry | kTooLarge | kOverlong4OrTooLarge1000;  // low nibble 5-F: F5-FF
constexpr std::uint8_t kContinuation = kTooLong | kOverlong2 | kTwoContinuations;
using Table = std::array<std::uint8_t, 16>;
constexpr Table kByHighBefore = {
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,  // 0_______
    kTwoContinuations, kTwoContinuations, kTwoContinuations, kTwoContinuations,      // 10______
    kTooShort | kOverlong2, kTooShort,                                                // 110_____
    kTooShort | kOverlong3 | kSurrogate,                                              // 1110____
    kTooShort | kTooLarge | kOverlong4OrTooLarge1000,                                 // 1111____
};
constexpr Table kByLowBefore = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4OrTooLarge1000,  // C0 E0 F0
    kCarry | kOverlong2,                                          // C1
    kCarry, kCarry,
    kCarry | kTooLarge,  // F4
    kLargeLead, kLargeLead, kLargeLead, kLargeLead, kLargeLead, kLargeLead, kLargeLead, kLargeLead,
    kLargeLead | kSurrogate,  // ED
    kLargeLead, kLargeLead,
};
constexpr Table kByHigh = {
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,  // ASCII
    kContinuation | kOverlong3 | kOverlong4OrTooLarge1000,                                  // 80-8F
    kContinuation | kOverlong3 | kTooLarge,                                                 // 90-9F
    kContinuation | kSurrogate | kTooLarge, kContinuation | kSurrogate | kTooLarge,         // A0-BF
    kTooShort, kTooShort, kTooShort, kTooShort,                                             // lead bytes
};

__attribute__((target("ssse3"))) __m128i Lookup(const Table& table, __m128i nibbles) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())), nibbles);
}

struct Ssse3Scan {
  __m128i error = _mm_setzero_si128();
  __m128i seen = _mm_setzero_si128();  // every byte or-ed together: bit 7 for any non-ASCII
  __m128i previous = _mm_setzero_si128();

  __attribute__((target("ssse3"))) void Check(__m128i input) {
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i before1 = _mm_alignr_epi8(input, previous, 15);
    const __m128i before2 = _mm_alignr_epi8(input, previous, 14);
    const __m128i before3 = _mm_alignr_epi8(input, previous, 13);
    const __m128i faults =
        _mm_and_si128(_mm_and_si128(Lookup(kByHighBefore, _mm_and_si128(_mm_srli_epi16(before1, 4), nibble)),
                                    Lookup(kByLowBefore, _mm_and_si128(before1, nibble))),
                      Lookup(kByHigh, _mm_and_si128(_mm_srli_epi16(input, 4), nibble)));
    // Bit 7 where a lead byte of three (E0-FF) is two bytes back or one of four (F0-FF) three back.
    const __m128i third = _mm_subs_epu8(before2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m128i fourth = _mm_subs_epu8(before3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m128i wanted = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
    error = _mm_or_si128(error, _mm_xor_si128(wanted, faults));
    seen = _mm_or_si128(seen, input);
    previous = input;
  }

  __attribute__((target("ssse3"))) bool Failed() const {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) != 0xFFFF;
  }
};

constexpr std::size_t kBlock = 16;

// Checks the whole blocks of `bytes`; false at a fault, found within a
// kilobyte of it, so that a file in another character set fails early.
__attribute__((target("ssse3"))) bool CheckBlocks(Ssse3Scan& scan, const char* p, std::size_t size) {
  constexpr std::size_t kEarlyExit = 1024;
  for (std::size_t done = 0; done + kBlock <= size;) {
    const std::size_t run = std::min(size - done, kEarlyExit) / kBlock * kBlock;
    for (std::size_t i = 0; i < run; i += kBlock) {
      scan.Check(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + done + i)));
    }
    done += run;
    if (scan.Failed()) return false;
  }
  return true;
}

const bool kHasSsse3 = __builtin_cpu_supports("ssse3");

}  // namespace

#endif

Utf8Scan ScanUtf8(std::string_view bytes) {
#ifdef TEKPAL_UTF8_SSSE3
  if (kHasSsse3) {
    Ssse3Scan scan;
    const std::size_t blocks = bytes.size() / kBlock * kBlock;
    if (!CheckBlocks(scan, bytes.data(), blocks)) return Utf8Scan::kInvalid;
    // The rest padded with NULs, and one block of NULs that shows a sequence cut short at the end.
    alignas(16) char tail[kBlock] = {};
    std::memcpy(tail, bytes.data() + blocks, bytes.size() - blocks);
    scan.Check(_mm_load_si128(reinterpret_cast<const __m128i*>(tail)));
    scan.Check(_mm_setzero_si128());
    if (scan.Failed()) return Utf8Scan::kInvalid;
    return _mm_movemask_epi8(scan.seen) == 0 ? Utf8Scan::kAscii : Utf8Scan::kValid;
  }
#endif
  return ScanUtf8Scalar(bytes);
}

}  // namespace tekpal
