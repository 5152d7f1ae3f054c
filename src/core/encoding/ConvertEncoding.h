#pragma once
// A document's text converted from one Encoding to another (the 文字コード
// command). Every character is decoded and encoded again; one the target
// cannot hold, and bytes that do not decode, become "?" (but ISO-2022-JP to
// EUC-JP keeps every byte: it is held as EUC-JP). O(n), and the result is
// the only copy made.
#include <cstdint>
#include <string>
#include <string_view>

#include "TextFormat.h"
#include "TextTypes.h"

namespace tekpal {

struct ConvertedText {
  std::string bytes;
  std::int64_t unrepresentable = 0;        // characters that became "?"
  ByteOffset firstUnrepresentable = -1;    // the first one's offset in the original text, -1 when none
};

ConvertedText ConvertEncoding(std::string_view text, Encoding from, Encoding to);

}  // namespace tekpal
