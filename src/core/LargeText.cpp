#include "LargeText.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tekpal {

namespace {

constexpr std::size_t kHugePageWorthy = std::size_t{4} << 20;

}  // namespace

void ReserveLargeText(std::string& text, std::size_t size) {
  if (size <= text.capacity()) return;
  if (size < kHugePageWorthy) {
    text.reserve(size);
    return;
  }
  // A fresh allocation this large is untouched memory: advise it before the
  // first write faults its pages in.
  std::string grown;
  grown.reserve(size);
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(grown.data()) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(grown.data()) + size) & ~(page - 1);
  if (begin < end) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  grown.append(text);
  text.swap(grown);
}

void ResizeLargeText(std::string& text, std::size_t size) {
  ReserveLargeText(text, size);
  text.resize(size);
}

}  // namespace tekpal
