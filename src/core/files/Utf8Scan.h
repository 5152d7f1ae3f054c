#pragma once
// One pass over a whole buffer that tells whether it is ASCII, well-formed
// UTF-8 or neither, at the speed of a memory scan.
//
// Well-formed is Unicode's table of UTF-8 byte sequences: no overlong form,
// no surrogate (U+D800-DFFF), nothing above U+10FFFF, no truncated sequence.
// With SSSE3 (every x86-64 processor of the last fifteen years) all bytes are
// checked 16 at a time, at several gigabytes a second; elsewhere runs of
// ASCII are passed 16 bytes at a time and the other characters checked one
// at a time. O(n), no allocation; bytes in another character set usually
// fail within their first kilobyte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tekpal {

enum class Utf8Scan { kAscii, kValid, kInvalid };

// kAscii when every byte is below 0x80 (an empty buffer too), kValid when the
// bytes are well-formed UTF-8 with at least one non-ASCII character.
Utf8Scan ScanUtf8(std::string_view bytes);

// The same one character at a time, as machines without SSSE3 scan.
Utf8Scan ScanUtf8Scalar(std::string_view bytes);

}  // namespace tekpal
