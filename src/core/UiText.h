#pragma once
// Interface texts (messages, captions, names the user reads) are UTF-8 held as
// char8_t, so that they and a document's bytes (std::string in the document's
// encoding) or a native path cannot stand in for each other unnoticed. Bytes
// that become interface text go through one of the named conversions below,
// each O(length).
#include <string>
#include <string_view>

namespace tekpal {

// Text the system hands out as UTF-8 (a converted error description, a path's
// bytes as the platform decodes file names), taken as it is.
inline std::u8string SystemText(std::string_view utf8) { return std::u8string(utf8.begin(), utf8.end()); }

// A number in decimal digits.
inline std::u8string NumberText(long long number) { return SystemText(std::to_string(number)); }

// The bytes of an interface text, for interfaces that take char (std::exception::what).
inline std::string_view BytesOf(std::u8string_view text) {
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

}  // namespace tekpal
