#pragma once
// Interface texts (messages, names, menu texts) are UTF-8 in the core; Qt
// shows them as QString. Utf8 is the one conversion between the two, O(length).
#include <QString>

#include <string_view>

namespace tekpal {

inline QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace tekpal
