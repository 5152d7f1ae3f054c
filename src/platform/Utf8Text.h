#pragma once
// Interface texts (messages, names, menu texts) are UTF-8 in the core; Qt
// shows them as QString. Utf8 and InterfaceText are the conversions between
// the two, O(length). A document's bytes do not pass here: they are in the
// document's encoding and have conversions of their own.
#include <QString>

#include <string>
#include <string_view>

namespace tekpal {

inline QString Utf8(std::u8string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u8string InterfaceText(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return std::u8string(utf8.begin(), utf8.end());
}

}  // namespace tekpal
