#include "TextCodec.h"

#include "Cp932Codec.h"

namespace tekpal {

QString FromDocumentBytes(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (ByteOffset pos = 0; pos < static_cast<ByteOffset>(bytes.size());) {
    const Character character = CharacterAt(bytes, pos);
    const char32_t c = cp932::Decode(character.code);
    const char32_t shown = c == cp932::kNoChar ? U'\uFFFD' : c;
    if (QChar::requiresSurrogates(shown)) {
      text.append(QChar(QChar::highSurrogate(shown)));
      text.append(QChar(QChar::lowSurrogate(shown)));
    } else {
      text.append(QChar(static_cast<char16_t>(shown)));
    }
    pos += character.length;
  }
  return text;
}

std::string ToDocumentBytes(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()) * 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar unit = text[i];
    char32_t c = unit.unicode();
    if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(unit, text[++i]);
    } else if (unit.isSurrogate()) {
      c = U'\uFFFD';  // a lone half of a pair: no character, so "?" below
    }
    cp932::Encode(c, bytes);
  }
  return bytes;
}

}  // namespace tekpal
