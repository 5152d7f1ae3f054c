/*
 * Counts characters by walking from the first byte, since a byte's role depends on those before
 * it.
 */
#include "CharCount.h"

namespace tekpal {

CharIndex CountCharacters(std::string_view text, ByteOffset limit, const LeadByteSet& leadBytes) {
  const ByteOffset size = static_cast<ByteOffset>(text.size());
  if (limit > size) limit = size;
  if (limit <= 0) return 0;
  if (leadBytes.none()) return limit;
  CharIndex count = 0;
  for (ByteOffset i = 0; i < limit; ++count) {
    const auto b = static_cast<unsigned char>(text[i]);
    // With 0x81 in the set, 81 81 41 counts as 2: the second 81 is skipped as a trail.
    i += (leadBytes[b] && i + 1 < size && text[i + 1] != '\0') ? 2 : 1;
  }
  return count;
}

}  // namespace tekpal
