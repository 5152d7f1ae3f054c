#include "LargeText.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tekpal {

namespace {

constexpr std::size_t kHugePageWorthy = std::size_t{4} << 20;

}  // namespace

void AdviseHugePages(const void* data, std::size_t bytes) {
  if (bytes < kHugePageWorthy) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
  if (begin < end) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace tekpal
