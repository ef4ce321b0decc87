#include "runtime/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/os/pages.h"
#include "runtime/os/process.h"

void* vo::AllocateBytes(u64 bytes) {
  void* block = std::malloc(bytes != 0 ? bytes : 1);
  if (!block) throw std::bad_alloc();
  return block;
}

void* vo::TryAllocateBytes(u64 bytes) { return std::malloc(bytes != 0 ? bytes : 1); }

// The allocator's own zeroing writes every byte of a large block that it hands out again
// (after one of that size was freed, large blocks come from its reused heap instead of fresh
// from the system), which takes the pages of zero rows nobody writes. Large blocks are
// cleared by giving their pages back instead.
void* vo::TryAllocateZeroedBytes(u64 count, u64 size) {
  count = count != 0 ? count : 1;
  size = size != 0 ? size : 1;
  if (count > ~u64{0} / size) return nullptr;
  const u64 bytes = count * size;
  if (bytes < os::kSmallestReleasedBlock) return std::calloc(count, size);
  void* block = std::malloc(bytes);
  if (block) os::ClearBlock(block, bytes);
  return block;
}

void* vo::AllocateZeroedBytes(u64 count, u64 size) {
  void* block = TryAllocateZeroedBytes(count, size);
  if (!block) throw std::bad_alloc();
  return block;
}

namespace {

template <typename T>
bool AllBitsZero(const T& value) {
  static constexpr u8 kZero[sizeof(T)] = {};
  return std::memcmp(&value, kZero, sizeof(T)) == 0;
}

// Every typed block is raw storage from one throwing allocator, so one release routine can
// give back any of them without knowing the element type. A fill whose bits are all zero
// comes from the zeroing allocator instead of a loop: memory fresh from the system is zero
// already, and pages of a large block that nobody writes are not even taken.
template <typename T>
T* AllocateBlock(u32* status, u64 n, u64 maxCount, const T* fill) {
  if (status) *status = VO_OK;
  if (n == 0) return nullptr;
  if (n > maxCount) {
    if (status) *status = VO_ERR_ALLOC;
    return nullptr;
  }
  if (fill && AllBitsZero(*fill)) return static_cast<T*>(vo::AllocateZeroedBytes(n, sizeof(T)));
  T* block = static_cast<T*>(vo::AllocateBytes(n * sizeof(T)));
  if (fill) {
    for (u64 i = 0; i < n; ++i) block[i] = *fill;
  }
  return block;
}

constexpr u64 kMaxBytes = ~u64{0} - 1;       // 2^64 - 1 bytes cannot be asked for
constexpr u64 kMaxWideUnits = (u64{1} << 63) - 1;
constexpr u64 kMaxReals = (u64{1} << 61) - 1;

}  // namespace

VO_API u8* NewByteArray(u32* status, u64 n, const u8* fill) {
  return AllocateBlock<u8>(status, n, kMaxBytes, fill);
}

VO_API wch* NewWideCharArray(u32* status, u64 n, const wch* fill) {
  return AllocateBlock<wch>(status, n, kMaxWideUnits, fill);
}

VO_API f64* NewRealArray(u32* status, u64 n, const f64* fill) {
  return AllocateBlock<f64>(status, n, kMaxReals, fill);
}

VO_API f64* NewRealArrayCopy(u32* status, const f64* source, u64 n, u64 extra) {
  if (status) *status = VO_OK;
  if (!source) return nullptr;
  u64 total = n + extra;
  if (total < n) {  // n + extra wrapped around: no such block can exist
    if (status) *status = VO_ERR_ALLOC;
    return nullptr;
  }
  if (total == 0) return nullptr;
  f64* block = NewRealArray(status, total, nullptr);
  if (block && n) std::memcpy(block, source, n * sizeof(f64));
  return block;
}

VO_API void FreeAndNull(void** owner) {
  if (owner && *owner) {
    std::free(*owner);
    *owner = nullptr;
  }
}

VO_API void KillString(void** owner) { FreeAndNull(owner); }
VO_API void KillStringA(void** owner) VO_ALIAS(KillString);
VO_API void CArrKill(void** owner) VO_ALIAS(KillString);
VO_API void CFArrKill(void** owner) VO_ALIAS(KillString);
VO_API void CMatKill(void** owner) VO_ALIAS(KillString);
VO_API void IArrKill(void** owner) VO_ALIAS(KillString);
VO_API void IMatKill(void** owner) VO_ALIAS(KillString);
VO_API void IQArrKill(void** owner) VO_ALIAS(KillString);
VO_API void IQMatKill(void** owner) VO_ALIAS(KillString);
VO_API void RArrKill(void** owner) VO_ALIAS(KillString);
VO_API void RMatKill(void** owner) VO_ALIAS(KillString);
VO_API void RPArrKill(void** owner) VO_ALIAS(KillString);
VO_API void UArrKill(void** owner) VO_ALIAS(KillString);
VO_API void UMatKill(void** owner) VO_ALIAS(KillString);
VO_API void UQArrKill(void** owner) VO_ALIAS(KillString);
VO_API void UQMatKill(void** owner) VO_ALIAS(KillString);

// Copies whole 8-byte words for the bulk and single bytes for the rest, in the direction
// that reads every word before the copy can overwrite it, so overlap is safe both ways.
VO_API void* MemCopy(void* destination, const void* source, u64 n) {
  if (n == 0 || !destination || !source || destination == source) return destination;
  auto* d = static_cast<u8*>(destination);
  auto* s = static_cast<const u8*>(source);
  const u64 words = n / 8, rest = n % 8;
  if (s > d) {
    for (u64 w = 0; w < words; ++w) {
      u64 v;
      std::memcpy(&v, s + 8 * w, 8);
      std::memcpy(d + 8 * w, &v, 8);
    }
    for (u64 i = 8 * words; i < n; ++i) d[i] = s[i];
  } else {
    for (u64 i = n; i > 8 * words; --i) d[i - 1] = s[i - 1];
    for (u64 w = words; w > 0; --w) {
      u64 v;
      std::memcpy(&v, s + 8 * (w - 1), 8);
      std::memcpy(d + 8 * (w - 1), &v, 8);
    }
    (void)rest;
  }
  return destination;
}

VO_API void* MemZero(void* block, u64 n) {
  if (!block) return block;
  auto* b = static_cast<u8*>(block);
  const u64 words = n / 8;
  const u64 zero = 0;
  for (u64 w = 0; w < words; ++w) std::memcpy(b + 8 * w, &zero, 8);
  for (u64 i = 8 * words; i < n; ++i) b[i] = 0;
  return block;
}

VO_API u64 MemTest(u8* block, u64 n, u8** firstBad) {
  if (firstBad) *firstBad = nullptr;
  if (!block) return 0;
  static constexpr u8 kPatterns[] = {0x00, 0x55, 0xAA, 0xFF};
  u64 failed = 0;
  for (u64 i = 0; i < n; ++i) {
    volatile u8* cell = block + i;  // volatile: every write must really reach memory
    const u8 kept = *cell;
    bool bad = false;
    for (u8 pattern : kPatterns) {
      *cell = pattern;
      if (*cell != pattern) bad = true;
    }
    if (bad) {
      ++failed;
      if (firstBad && !*firstBad) *firstBad = block + i;
    }
    *cell = kept;
  }
  return failed;
}

VO_API void InvertBytesOrder(u8* block, u64 n) {
  if (!block) return;
  for (u64 i = 0; i < n / 2; ++i) {
    u8 t = block[i];
    block[i] = block[n - 1 - i];
    block[n - 1 - i] = t;
  }
}

VO_API void HeapSortByPointers(u64 n, u64* slots, i32 (*compare)(u64 a, u64 b), i32 order) {
  if (!slots || n < 2) return;
  auto before = [&](u64 a, u64 b) {
    bool r = compare ? compare(a, b) < 0 : a < b;
    return order < 0 ? !r : r;
  };
  u64 left = n / 2, right = n - 1;
  for (;;) {
    u64 taken;
    if (left > 0) {
      taken = slots[--left];
    } else {
      taken = slots[right];
      slots[right] = slots[0];
      if (--right == 0) {
        slots[0] = taken;
        return;
      }
    }
    u64 i = left, j = 2 * left + 1;
    while (j <= right) {
      if (j < right && before(slots[j], slots[j + 1])) ++j;
      if (!before(taken, slots[j])) break;
      slots[i] = slots[j];
      i = j;
      j = 2 * j + 1;
    }
    slots[i] = taken;
  }
}

VO_API u64 HalvingCount(const u64* value, u32* count) {
  const u64 v = value ? *value : 0;
  u64 current = v;
  u32 k = 1;
  // Halve until half of the current value, added to the value given, no longer changes it.
  while (current / 2 != 0) {
    current /= 2;
    ++k;
  }
  if (count) *count = k;
  return current;
}

VO_API ErrorCode CrcFromMem(const void*, u64, u64*) { return VO_ERR_NOT_IMPLEMENTED; }

// The process heap and the fixed global allocator are both the C heap here.
VO_API ErrorCode MemDefaultAllocOrFree(u64 size, void** block) {
  if (!block) return VO_ERR_ALLOC;
  if (size == 0) {
    std::free(*block);
    *block = nullptr;
    return VO_OK;
  }
  *block = std::malloc(size);
  return *block ? VO_OK : VO_ERR_ALLOC;
}

VO_API ErrorCode MemGlobalAllocOrFree(u64 size, void** block) { return MemDefaultAllocOrFree(size, block); }

namespace {
bool CanAllocate(u64 size) {
  void* p = std::malloc(size);
  if (!p) return false;
  std::free(p);
  return true;
}
}  // namespace

// Largest block the heap gives: the largest power of two from 2^39 down, then refined by
// halving steps.
VO_API u64 MemDefaultMaxAllocatableBlock() {
  u64 size = u64{1} << 39;
  while (size && !CanAllocate(size)) size /= 2;
  for (u64 step = size / 2; step; step /= 2) {
    if (CanAllocate(size)) size += step;
  }
  return size;
}

VO_API u64 MemGlobalMaxAllocatableBlock() { return MemDefaultMaxAllocatableBlock(); }

namespace vo {
namespace {
std::atomic<u64> gCeilingForTesting{0};
}  // namespace

u64 MemoryCeiling() {
  if (const u64 set = gCeilingForTesting.load()) return set;
  // Read once: the machine does not change under a running process.
  static const u64 physical = [] {
    const u64 bytes = os::PhysicalMemoryBytes();
    return bytes ? bytes : ~u64{0};  // a system that does not say is not limited here
  }();
  return physical;
}

bool FitsInMemory(u64 bytes) { return bytes != ~u64{0} && bytes <= MemoryCeiling(); }

u64 BytesOf(u64 count, u64 size) {
  u64 bytes = 0;
  return __builtin_mul_overflow(count, size, &bytes) ? ~u64{0} : bytes;
}

u64 AddBytes(u64 a, u64 b) {
  u64 sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? ~u64{0} : sum;
}

void SetMemoryCeilingForTesting(u64 bytes) { gCeilingForTesting.store(bytes); }

}  // namespace vo
