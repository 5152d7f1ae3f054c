#include "Utf16Positions.h"

#include <algorithm>
#include <utility>

#include "CharRules.h"

namespace tekpal {

namespace {

// Walks the characters of `bytes` from the start while `more(units so far)`
// holds; returns where it stopped and the units before that.
template <class More>
std::pair<ByteOffset, std::ptrdiff_t> Walk(std::string_view bytes, Encoding encoding, const More& more) {
  ByteOffset offset = 0;
  std::ptrdiff_t units = 0;
  encoding::WithRules(encoding, [&](const auto& rules) {
    const auto size = static_cast<ByteOffset>(bytes.size());
    while (offset < size && more(units)) {
      const int length = rules.Length(bytes, offset, size);
      units += Utf16Length(rules.Code(bytes, offset, length));
      offset += length;
    }
  });
  return {offset, units};
}

}  // namespace

std::ptrdiff_t Utf16FromOffset(std::string_view bytes, Encoding encoding, ByteOffset offset) {
  const std::string_view before = bytes.substr(0, static_cast<std::size_t>(std::max<ByteOffset>(0, offset)));
  return Walk(before, encoding, [](std::ptrdiff_t) { return true; }).second;
}

ByteOffset OffsetFromUtf16(std::string_view bytes, Encoding encoding, std::ptrdiff_t units) {
  return Walk(bytes, encoding, [units](std::ptrdiff_t before) { return before < units; }).first;
}

}  // namespace tekpal
