#pragma once
// The one crossing between document bytes (in the document's Encoding) and
// Qt's UTF-16 text. Painting, the clipboard, input methods and the dialogs
// all convert through this pair, so every place shows and takes text the
// same way.
//
// FromDocumentBytes splits the bytes into the encoding's characters
// (CharRules.h) and decodes each; bytes that do not decode become U+FFFD.
// Characters beyond the BMP come out as surrogate pairs. ToDocumentBytes
// encodes each code point (a surrogate pair as one); a character the
// encoding cannot hold, and a lone surrogate, become "?". Both are
// O(length) and never fail.
#include <QString>

#include <string>
#include <string_view>

#include "TextFormat.h"

namespace tekpal {

QString FromDocumentBytes(std::string_view bytes, Encoding encoding);
std::string ToDocumentBytes(const QString& text, Encoding encoding);

// The text of one character code (CharCode.h): its code point; U+FFFD for bytes that do not decode.
QString TextOfCode(char32_t code);

}  // namespace tekpal
