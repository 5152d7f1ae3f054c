#pragma once
// Byte tallies at the speed of a memory scan: with SSE2, 16 bytes are
// compared at once and the matches summed in byte lanes, folded into the
// total every 255 steps; without it, a plain loop. O(n), one pass.
#include <cstddef>
#include <string_view>

namespace tekpal {

// Bytes equal to `c`.
std::size_t CountByte(std::string_view bytes, char c);

struct PairTally {
  std::size_t firsts = 0;   // bytes equal to `first`
  std::size_t seconds = 0;  // bytes equal to `second`
  std::size_t pairs = 0;    // places where `first` is followed by `second`
};
// The three counts of `first`, `second` and the pair in one pass; `first`
// and `second` differ.
PairTally CountPairs(std::string_view bytes, char first, char second);

}  // namespace tekpal
