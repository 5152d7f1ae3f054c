/*
 * Converts between encoded bytes and UTF-16 one character at a time, with the per-encoding rules
 * supplied from outside.
 */
#include "TextCodec.h"

#include "CharRules.h"
#include "Codec.h"

namespace tekpal {

namespace {

// Code points above U+FFFF take two units: U+1F600 is appended as D83D DE00.
void Append(QString& text, char32_t c) {
  if (QChar::requiresSurrogates(c)) {
    text.append(QChar(QChar::highSurrogate(c)));
    text.append(QChar(QChar::lowSurrogate(c)));
  } else {
    text.append(QChar(static_cast<char16_t>(c)));
  }
}

}  // namespace

QString FromDocumentBytes(std::string_view bytes, Encoding encoding) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  encoding::WithRules(encoding, [&](const auto& rules) {
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    for (ByteOffset pos = 0; pos < size;) {
      // The length must be at least 1, for it alone moves the loop forward.
      const int length = rules.Length(bytes, pos, size);
      const CharCode code = rules.Code(bytes, pos, length);
      Append(text, IsUndecodable(code) ? U'\uFFFD' : code);
      pos += length;
    }
  });
  return text;
}

std::string ToDocumentBytes(const QString& text, Encoding encoding) {
  std::string bytes;
  // Two bytes per unit is only a starting size; a kana takes three in UTF-8, and the string then
  // grows.
  bytes.reserve(static_cast<std::size_t>(text.size()) * 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar unit = text[i];
    char32_t c = unit.unicode();
    if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      // Stepping i here consumes the low half, so the loop does not meet it again as a lone
      // surrogate.
      c = QChar::surrogateToUcs4(unit, text[++i]);
    } else if (unit.isSurrogate()) {
      bytes += '?';  // a lone half of a pair: no character
      continue;
    }
    encoding::EncodeChar(encoding, c, bytes);
  }
  return bytes;
}

QString TextOfCode(char32_t code) {
  QString text;
  Append(text, IsUndecodable(code) ? U'\uFFFD' : code);
  return text;
}

}  // namespace tekpal
