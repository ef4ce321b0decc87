// Blocks of the spin simulator. The engine reports exhausted memory as a status (0x80001)
// instead of an exception, so its blocks come from the non-throwing allocator; each is raw
// storage that the library's one release routine (Kill) gives back. Their sizes follow the
// caller's descriptions and requests (point counts, group counts), so a block beyond the
// memory ceiling is refused before anything is taken.
#pragma once

#include <cstring>

#include "runtime/memory.h"
#include "runtime/vo_types.h"

namespace vo::spin {

// n elements (zeroed on request), or null when n is 0, when the size is beyond the memory
// ceiling or when there is no memory; *status is 0x80001 for the last two.
// A zeroed block comes from the zeroing allocator: the pages of a large list that a run
// never fills are not even taken.
template <typename T>
T* NewBlock(ErrorCode* status, u64 n, bool zeroed) {
  if (n == 0) return nullptr;
  const u64 bytes = vo::BytesOf(n, sizeof(T));
  void* raw = nullptr;
  if (vo::FitsInMemory(bytes)) raw = zeroed ? vo::TryAllocateZeroedBytes(n, sizeof(T)) : vo::TryAllocateBytes(bytes);
  if (!raw) {
    if (status) *status = VO_ERR_ALLOC;
    return nullptr;
  }
  return static_cast<T*>(raw);
}

// A copy of n elements, null for a null source or n = 0.
template <typename T>
T* NewCopy(ErrorCode* status, const T* source, u64 n) {
  if (!source || n == 0) return nullptr;
  T* block = NewBlock<T>(status, n, false);
  if (block) std::memcpy(static_cast<void*>(block), source, n * sizeof(T));
  return block;
}

}  // namespace vo::spin
