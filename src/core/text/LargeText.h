#pragma once
// Growing a string or vector that may hold a whole document or an index over
// one, to exactly the capacity asked (a string's reserve may double it), and
// faulting its pages in ahead. It takes the system's small pages: no huge
// pages are asked for, since fresh ones cost several times more to fault in
// where a virtual machine gives freed memory back to its host (1 GiB: 2.3 s,
// against 0.35 s in small pages, on the project's 2-core machines).
#include <cstddef>

namespace tekpal {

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
  // A fresh buffer's reserve gives what it is asked.
  Buffer grown;
  grown.reserve(count);
  grown.insert(grown.end(), buffer.begin(), buffer.end());
  buffer.swap(grown);
}

}  // namespace tekpal
