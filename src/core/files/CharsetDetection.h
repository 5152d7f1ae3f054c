#pragma once
// Which character set a file's bytes are in, told from the bytes alone.
//
// In this order: a UTF-8 byte-order mark is kUtf8Bom; a UTF-16 one (FF FE,
// FE FF) is kUtf16LeBom or kUtf16BeBom; a text that is plainly UTF-16 without
// a mark (an even length, all of it valid in one byte order, its head with
// ASCII in it, a zero byte beside each character, and nine code units in ten
// letters, punctuation, kana or kanji, more than in the other order) is
// kUtf16Le or kUtf16Be, which text in another character set never is, having no NUL; bytes that are all
// ASCII with the escapes of ISO-2022-JP that select a set other than ASCII,
// all of them right (Iso2022Jp.h), are kIso2022Jp; other ASCII bytes (or
// none) say nothing and take the caller's default (but UTF-8 rather than a
// character set with a byte-order mark or UTF-16 for ASCII text, whose first
// save would otherwise change every byte of it, and rather than ISO-2022-JP
// for text with escapes that are not); well-formed UTF-8 is kUtf8; anything
// else is Shift_JIS or EUC-JP, whichever reads a sample of the bytes as the
// more plausible Japanese text. Cost: one UTF-8 scan of the whole buffer
// (Utf8Scan.h), the escapes of ASCII text read and all that follows them,
// UTF-16's surrogates checked where the head is UTF-16, plus O(sample) for
// the UTF-16 and Japanese guesses, which look at no more
// than about 128 KiB however large the file.
#include <array>
#include <optional>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "Iso2022Jp.h"
#include "TextFormat.h"
#include "Utf8Scan.h"

namespace tekpal {

// The character set of `bytes`; `whenAscii` for empty ones and, as above, ASCII ones.
Charset DetectCharset(std::string_view bytes, Charset whenAscii);

// What the detection reads of a text that comes piece by piece, kept as the
// pieces pass: its first bytes, its UTF-8 scan, its escapes and the sample of
// the guesses. DetectCharset of the whole text is the answer for its
// pieces added in order, provided no piece ends inside a UTF-8 character
// (the scan of each piece then says of it what the whole scan says).
// Memory: the sample, about 128 KiB at most.
class CharsetEvidence {
 public:
  // For a text of `size` bytes: where the sample lies in it.
  explicit CharsetEvidence(std::uint64_t size);
  // The text's next bytes. O(piece), a memory scan.
  void Add(std::string_view piece);
  // The character set of the bytes added. O(sample).
  Charset Detect(Charset whenAscii) const;

 private:
  static constexpr std::size_t kMarkBytes = 3;
  static constexpr int kSlices = 4;
  std::uint64_t size_;
  std::uint64_t added_ = 0;
  std::string head_;  // the first kMarkBytes bytes
  Utf8Scan utf8_ = Utf8Scan::kAscii;
  iso2022jp::Decoder jis_;  // of ASCII pieces with escapes, and of all after them
  // UTF-16 without a mark, when the head plainly is: all the text checked in that order.
  void CheckUtf16(std::string_view bytes);
  bool headRead_ = false;
  std::optional<Charset> utf16_;
  bool utf16Valid_ = true;
  bool utf16High_ = false;  // the last unit a high surrogate
  int utf16Odd_ = -1;       // a byte of a unit cut at a piece's end
  std::array<std::pair<std::uint64_t, std::uint64_t>, kSlices + 1> ranges_{};  // [from, to) of each part
  std::array<std::string, kSlices + 1> samples_;
};

// The length of `charset`'s byte-order mark when `bytes` start with it, else
// 0 (also for the character sets that have none). O(1).
std::size_t ByteOrderMarkLength(std::string_view bytes, Charset charset);

// The byte-order mark written before a file's text in `charset`; empty for the
// character sets that have none.
std::string_view ByteOrderMark(Charset charset);

}  // namespace tekpal
