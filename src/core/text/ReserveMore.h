#pragma once
// Room in a vector or string for `more` values beyond its size, made ahead
// of a change so that the change's own appends allocate nothing and cannot
// fail. The capacity grows at least twofold, so that reserving one more
// before each of a run of appends costs O(1) amortised, as the appends
// alone would (an exact reserve would copy the whole each time).
#include <algorithm>
#include <cstddef>

namespace tekpal {

template <class Buffer>
void ReserveMore(Buffer& buffer, std::size_t more) {
  if (buffer.capacity() - buffer.size() >= more) return;
  buffer.reserve(std::max(buffer.size() + more, 2 * buffer.capacity()));
}

}  // namespace tekpal
