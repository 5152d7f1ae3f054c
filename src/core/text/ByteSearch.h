#pragma once
// Byte-for-byte substring search at the speed of a memory scan.
//
// Two bytes of the needle, picked to be rare in Japanese and English text
// (never the code page 932 lead bytes 0x81-0x83 that begin every kana, when
// the needle has others), are compared at 16 positions at once; only where
// both agree is the whole needle compared. So the cost is one pass over the
// haystack for typical text, O(haystack x needle) in the worst case (text and
// needle of one repeated byte). Without SSE2 it falls back to a memchr loop.
#include <cstddef>
#include <string_view>

namespace tekpal {

// Offset of the first occurrence of `needle` in `haystack`, or npos; an empty
// needle is found at 0.
std::size_t FindBytes(std::string_view haystack, std::string_view needle);

}  // namespace tekpal
