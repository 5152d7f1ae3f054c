#pragma once
// Which character set a file's bytes are in, told from the bytes alone.
//
// In this order: a UTF-8 byte-order mark is kUtf8Bom; a UTF-16 one (FF FE,
// FE FF) is kUtf16Le or kUtf16Be; bytes that are all ASCII (or none) say
// nothing and take the caller's default (but UTF-8 rather than a character set
// with a byte-order mark for ASCII text, whose first save would otherwise
// change every byte of it); well-formed UTF-8 is kUtf8; anything
// else is Shift_JIS or EUC-JP, whichever reads a sample of the bytes as the
// more plausible Japanese text. Cost: one UTF-8 scan of the whole buffer
// (Utf8Scan.h) plus O(sample) for the Japanese guess, which looks at no more
// than about 128 KiB however large the file.
#include <cstddef>
#include <string_view>

#include "TextFormat.h"
#include "Utf8Scan.h"

namespace tekpal {

// The character set of `bytes`; `whenAscii` for empty ones and, as above, ASCII ones.
Charset DetectCharset(std::string_view bytes, Charset whenAscii);

// The same with the UTF-8 scan of `bytes` (Utf8Scan.h) already made, as a
// read makes it while the bytes come in. O(sample).
Charset DetectCharset(std::string_view bytes, Charset whenAscii, Utf8Scan utf8);

// Shift_JIS or EUC-JP, for bytes that are not UTF-8.
Charset GuessJapaneseCharset(std::string_view bytes);

// The length of `charset`'s byte-order mark when `bytes` start with it, else
// 0 (also for the character sets that have none). O(1).
std::size_t ByteOrderMarkLength(std::string_view bytes, Charset charset);

// The byte-order mark written before a file's text in `charset`; empty for the
// character sets that have none.
std::string_view ByteOrderMark(Charset charset);

}  // namespace tekpal
