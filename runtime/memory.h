// Memory blocks: the typed allocators, the one release routine and the raw byte utilities.
// Blocks are bare runs of elements; the owner passes the count beside them and gives the
// block back with KillString (exported under 16 names), which also clears the owning pointer.
#pragma once

#include "runtime/vo_types.h"

VO_API u8* NewByteArray(u32* status, u64 n, const u8* fill);
VO_API wch* NewWideCharArray(u32* status, u64 n, const wch* fill);
VO_API f64* NewRealArray(u32* status, u64 n, const f64* fill);
VO_API f64* NewRealArrayCopy(u32* status, const f64* source, u64 n, u64 extra);

VO_API void FreeAndNull(void** owner);
VO_API void KillString(void** owner);
VO_API void KillStringA(void** owner);
VO_API void CArrKill(void** owner);
VO_API void CFArrKill(void** owner);
VO_API void CMatKill(void** owner);
VO_API void IArrKill(void** owner);
VO_API void IMatKill(void** owner);
VO_API void IQArrKill(void** owner);
VO_API void IQMatKill(void** owner);
VO_API void RArrKill(void** owner);
VO_API void RMatKill(void** owner);
VO_API void RPArrKill(void** owner);
VO_API void UArrKill(void** owner);
VO_API void UMatKill(void** owner);
VO_API void UQArrKill(void** owner);
VO_API void UQMatKill(void** owner);

VO_API void* MemCopy(void* destination, const void* source, u64 n);
VO_API void* MemZero(void* block, u64 n);
VO_API u64 MemTest(u8* block, u64 n, u8** firstBad);
VO_API void InvertBytesOrder(u8* block, u64 n);
VO_API void HeapSortByPointers(u64 n, u64* slots, i32 (*compare)(u64 a, u64 b), i32 order);
VO_API u64 HalvingCount(const u64* value, u32* count);
VO_API ErrorCode CrcFromMem(const void* block, u64 n, u64* crc);

VO_API ErrorCode MemDefaultAllocOrFree(u64 size, void** block);
VO_API ErrorCode MemGlobalAllocOrFree(u64 size, void** block);
VO_API u64 MemDefaultMaxAllocatableBlock();
VO_API u64 MemGlobalMaxAllocatableBlock();

namespace vo {
// Raw storage that KillString gives back: AllocateBytes throws std::bad_alloc when there is
// none, TryAllocateBytes answers null. AllocateZeroedBytes gives count elements of size bytes
// with every bit zero without writing them where the system's fresh memory is zero already,
// so the pages of a large block that nobody writes are never taken; TryAllocateZeroedBytes
// answers null instead of throwing.
void* AllocateBytes(u64 bytes);
void* TryAllocateBytes(u64 bytes);
void* AllocateZeroedBytes(u64 count, u64 size);
void* TryAllocateZeroedBytes(u64 count, u64 size);

// The memory ceiling: the most bytes that one request sized by outside data may take. Sizes
// that files and task scripts state (the blocks of a data file, a zero-filled length, a grid
// of trial coefficients) are checked against it before anything is allocated, so that a
// value with a few zeros too many is refused with a status at once, instead of being met by
// an overcommitting system and then driving the machine into swapping or the process out of
// memory. The ceiling is the machine's physical memory (sysconf); no real data set comes near
// it, and a request above it could never be served. Requests below it may still fail as
// before, with the same status.
u64 MemoryCeiling();
// Whether a request of `bytes` stays within the ceiling.
bool FitsInMemory(u64 bytes);
// count x size and a + b for sizing requests, saturating at all ones (which never fits)
// instead of wrapping.
u64 BytesOf(u64 count, u64 size);
u64 AddBytes(u64 a, u64 b);
// Test hook: a ceiling of `bytes` in place of the physical memory; 0 restores it.
void SetMemoryCeilingForTesting(u64 bytes);
}  // namespace vo

// Typed release for C++ callers: KillString(&p) for any pointer type.
template <typename T>
inline void Kill(T*& owner) {
  KillString(reinterpret_cast<void**>(&owner));
}

// Destroys a polymorphic object through its virtual destructor and clears the slot.
template <typename T>
inline void DeleteAndNull(T** slot) {
  if (slot && *slot) {
    delete *slot;
    *slot = nullptr;
  }
}
