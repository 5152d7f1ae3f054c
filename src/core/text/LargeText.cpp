#include "LargeText.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tekpal {

namespace {

// Calls madvise with `advice` for the whole pages within the bytes.
void Advise(const void* data, std::size_t bytes, int advice) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
  if (begin < end) ::madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

}  // namespace

void FaultIn([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE  // Linux 5.14; older systems fault the pages in as they are written
  Advise(data, bytes, MADV_POPULATE_WRITE);
#endif
}

}  // namespace tekpal
