#include "LineBreaks.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "LargeText.h"

namespace tekpal {

namespace {

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

// The bytes of `word` equal to `c`, each marked by its top bit (exact: no
// carry from one byte reaches the next).
std::uint64_t Matches(std::uint64_t word, unsigned char c) {
  const std::uint64_t x = word ^ (0x0101010101010101ull * c);
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// Number of lone CRs and lone LFs, each of which needs one byte more: the CRs
// and LFs less two for every CR LF pair, counted eight bytes at a time.
std::size_t CountLoneBreaks(const char* p, std::size_t n) {
  static_assert(std::endian::native == std::endian::little);  // byte i + 1 lies above byte i
  std::size_t breaks = 0, pairs = 0;
  std::uint64_t crBefore = 0;  // the byte before the word is a CR (as bit 7)
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    const std::uint64_t cr = Matches(word, '\r'), lf = Matches(word, '\n');
    breaks += std::popcount(cr) + std::popcount(lf);
    pairs += std::popcount(((cr << 8) | crBefore) & lf);
    crBefore = cr >> 56;
  }
  for (bool previousCr = crBefore != 0; i < n; ++i) {
    breaks += p[i] == '\r' || p[i] == '\n';
    pairs += previousCr && p[i] == '\n';
    previousCr = p[i] == '\r';
  }
  return breaks - 2 * pairs;
}

}  // namespace

void NormalizeLineBreaks(std::string& text) {
  const std::size_t lone = CountLoneBreaks(text.data(), text.size());
  if (lone == 0) return;
  std::size_t from = text.size();
  ResizeLargeText(text, text.size() + lone);
  std::size_t to = text.size();
  // Fill from the back so the bytes not yet moved are never overwritten.
  while (from > 0) {
    const char c = text[--from];
    if (c == '\n') {
      text[--to] = '\n';
      text[--to] = '\r';
      if (from > 0 && text[from - 1] == '\r') --from;  // the CR of this pair is written already
    } else if (c == '\r') {
      text[--to] = '\n';
      text[--to] = '\r';
    } else {
      text[--to] = c;
    }
  }
}

}  // namespace tekpal
