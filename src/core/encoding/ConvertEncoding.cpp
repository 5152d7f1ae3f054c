#include "ConvertEncoding.h"

#include "CharRules.h"
#include "Codec.h"

namespace tekpal {

ConvertedText ConvertEncoding(std::string_view text, Encoding from, Encoding to) {
  ConvertedText out;
  // ISO-2022-JP is held as EUC-JP: every byte of it is EUC-JP's too.
  if (from == to || (from == Encoding::kIso2022Jp && to == Encoding::kEucJp)) {
    out.bytes.assign(text);
    return out;
  }
  // Japanese text grows by half from two bytes a character to three, and
  // shrinks back: reserve for the larger of the two.
  const std::size_t size = text.size();
  out.bytes.reserve(to == Encoding::kUtf8 ? size + size / 2 : size);
  encoding::WithRules(from, [&](const auto& rules) {
    const ByteOffset n = static_cast<ByteOffset>(size);
    for (ByteOffset pos = 0; pos < n;) {
      const unsigned char b = static_cast<unsigned char>(text[pos]);
      if (b < 0x80 && (b != 0x1B || to != Encoding::kIso2022Jp)) {  // ASCII is itself in every encoding, ESC aside
        out.bytes += static_cast<char>(b);
        ++pos;
        continue;
      }
      const int length = rules.Length(text, pos, n);
      const CharCode code = rules.Code(text, pos, length);
      if (IsUndecodable(code) || !encoding::EncodeChar(to, code, out.bytes)) {
        if (IsUndecodable(code)) out.bytes += '?';
        if (out.unrepresentable++ == 0) out.firstUnrepresentable = pos;
      }
      pos += length;
    }
  });
  return out;
}

}  // namespace tekpal
