#pragma once
// Growing a string or vector that may hold a whole document or an index over
// one. Faulting in 4 KiB pages dominates the cost of a fresh 100 MB buffer
// (each fault also zeroes its page); a buffer of a few megabytes or more is
// therefore advised to use transparent huge pages, which cuts that cost by an
// order of magnitude where the system has them set to "madvise". Elsewhere
// the advice is harmless.
#include <cstddef>

namespace tekpal {

// Advises the whole pages within `bytes` bytes from `data` to be huge pages,
// when there are a few megabytes of them; they must not be touched yet.
void AdviseHugePages(const void* data, std::size_t bytes);

// Faults in the whole pages within `bytes` bytes from `data` as a write
// would, without writing: the system clears fresh pages on the calling
// thread, not on the one that writes them later. Harmless on memory that is
// in use or no longer mapped (the call fails and nothing changes).
void FaultIn(const void* data, std::size_t bytes);

// Makes the capacity of `buffer` (a std::string or std::vector of trivial
// values) at least `count` values, keeping its content; nothing is written
// beyond it. O(buffer.size()) when it reallocates.
template <class Buffer>
void ReserveLarge(Buffer& buffer, std::size_t count) {
  if (count <= buffer.capacity()) return;
  // The content is copied into the fresh allocation after the advice, so no
  // page of it has been faulted in small.
  Buffer grown;
  grown.reserve(count);
  AdviseHugePages(grown.data(), count * sizeof(typename Buffer::value_type));
  grown.insert(grown.end(), buffer.begin(), buffer.end());
  buffer.swap(grown);
}

// Resizes `buffer` to `count` values, keeping its content and filling new
// values with zeros, like resize. O(count).
template <class Buffer>
void ResizeLarge(Buffer& buffer, std::size_t count) {
  ReserveLarge(buffer, count);
  buffer.resize(count);
}

}  // namespace tekpal
