#include "runtime/os/pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

// Linux 5.14 and later; older systems answer EINVAL, which leaves the faults to come.
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

// Below this a request costs more than the faults it saves.
constexpr u64 kSmallestBlock = 256 * 1024;

// The whole pages inside [block, block + bytes): [start, end), empty when end <= start.
struct WholePages {
  uintptr_t start, end;
};

WholePages Inside(const void* block, u64 bytes) {
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(block);
  return {(first + page - 1) & ~(page - 1), (first + bytes) & ~(page - 1)};
}

}  // namespace

void vo::os::TakePagesForWriting(void* block, u64 bytes) {
  if (!block || bytes < kSmallestBlock) return;
  const WholePages pages = Inside(block, bytes);
  if (pages.end > pages.start)
    madvise(reinterpret_cast<void*>(pages.start), pages.end - pages.start, MADV_POPULATE_WRITE);
}

void vo::os::ClearBlock(void* block, u64 bytes) {
  if (!block || bytes == 0) return;
  auto* first = static_cast<u8*>(block);
  const auto [start, end] = Inside(block, bytes);
  // A private anonymous page given back with MADV_DONTNEED reads as zero afterwards. The
  // pages lie wholly inside the block, so nothing of the allocator's around it is touched.
  if (bytes < kSmallestReleasedBlock || end <= start ||
      madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) != 0) {
    std::memset(first, 0, bytes);
    return;
  }
  std::memset(first, 0, start - reinterpret_cast<uintptr_t>(first));
  std::memset(reinterpret_cast<u8*>(end), 0, reinterpret_cast<uintptr_t>(first) + bytes - end);
}
