/*
 * Exports allocation, fill, strided fill and copy under each family's name, plus the unexported
 * vo:: entry points used by other subsystems. Each is a thin call into the vo::intarr templates.
 * The signed names convert their pointers with AsWords and their values with static_cast, then
 * call the unsigned exported name. So the status codes and limits of one width come from a single
 * body.
 */
#include "integer/int_arrays.h"

using namespace vo::intarr;

// The signed families run the body of the unsigned word of their width: the same bits move.
VO_API u32* UArrNew(u32* err, u64 n) { return Alloc<u32>(err, n, nullptr); }
// The block is allocated as u32 and returned as i32. Its elements are whatever the byte allocator
// left, since UArrNew passes no fill.
VO_API i32* IArrNew(u32* err, u64 n) { return reinterpret_cast<i32*>(UArrNew(err, n)); }
VO_API u64* UQArrNew(u32* err, u64 n) { return Alloc<u64>(err, n, nullptr); }
VO_API i64* IQArrNew(u32* err, u64 n) { return reinterpret_cast<i64*>(UQArrNew(err, n)); }
VO_API void** RPArrNew(u32* err, u64 n) { return Alloc<void*>(err, n, nullptr); }

// Zeroing is Alloc with a fill of T{}, so pointer arrays get nullptr everywhere. The n = 0 and
// oversize rules are the same as for New.
VO_API u32* UArrNew0(u32* err, u64 n) { return NewZeroed<u32>(err, n); }
VO_API i32* IArrNew0(u32* err, u64 n) { return reinterpret_cast<i32*>(UArrNew0(err, n)); }
VO_API u64* UQArrNew0(u32* err, u64 n) { return NewZeroed<u64>(err, n); }
VO_API i64* IQArrNew0(u32* err, u64 n) { return reinterpret_cast<i64*>(UQArrNew0(err, n)); }
VO_API void** RPArrNew0(u32* err, u64 n) { return NewZeroed<void*>(err, n); }

// A copy is NewCopyWithRoom with room 0. So n = 0 gives total 0 and a null block with status 0,
// the same result as a null src.
VO_API u32* UArrNewCopy(u32* err, const u32* src, u64 n) { return NewCopyWithRoom<u32>(err, src, n, 0); }
VO_API i32* IArrNewCopy(u32* err, const i32* src, u64 n) {
  return reinterpret_cast<i32*>(UArrNewCopy(err, AsWords(src), n));
}
VO_API u64* UQArrNewCopy(u32* err, const u64* src, u64 n) { return NewCopyWithRoom<u64>(err, src, n, 0); }
VO_API i64* IQArrNewCopy(u32* err, const i64* src, u64 n) {
  return reinterpret_cast<i64*>(UQArrNewCopy(err, AsWords(src), n));
}

VO_API u32 UArrFill(u64 n, u32* arr, u32 value) { return Fill<u32>(n, arr, value); }
// The cast keeps the bit pattern: -1 becomes 4294967295, whose stored bits read back as -1 through
// the i32 pointer.
VO_API u32 IArrFill(u64 n, i32* arr, i32 value) { return UArrFill(n, AsWords(arr), static_cast<u32>(value)); }
VO_API u32 UQArrFill(u64 n, u64* arr, u64 value) { return Fill<u64>(n, arr, value); }
VO_API u32 IQArrFill(u64 n, i64* arr, i64 value) {
  return UQArrFill(n, AsWords(arr), static_cast<u64>(value));
}
VO_API u32 RPArrFill(u64 n, void** arr, void* value) { return Fill<void*>(n, arr, value); }

VO_API u32 UArrZero(u64 n, u32* arr) { return UArrFill(n, arr, 0); }
VO_API u32 IArrZero(u64 n, i32* arr) { return UArrFill(n, AsWords(arr), 0); }
VO_API u32 UQArrZero(u64 n, u64* arr) { return UQArrFill(n, arr, 0); }
VO_API u32 IQArrZero(u64 n, i64* arr) { return UQArrFill(n, AsWords(arr), 0); }
VO_API u32 RPArrNull(u64 n, void** arr) { return RPArrFill(n, arr, nullptr); }

VO_API u32 UArrSkipFill(u64 n, u32* arr, u64 first, u64 step, u32 value) {
  return SkipFill<u32>(n, arr, first, step, value);
}
VO_API u32 IArrSkipFill(u64 n, i32* arr, u64 first, u64 step, i32 value) {
  return UArrSkipFill(n, AsWords(arr), first, step, static_cast<u32>(value));
}
VO_API u32 UQArrSkipFill(u64 n, u64* arr, u64 first, u64 step, u64 value) {
  return SkipFill<u64>(n, arr, first, step, value);
}
VO_API u32 IQArrSkipFill(u64 n, i64* arr, u64 first, u64 step, i64 value) {
  return UQArrSkipFill(n, AsWords(arr), first, step, static_cast<u64>(value));
}

VO_API u32 UArrCopy(const u32* src, u64 n, u32* dst) { return Copy<u32>(src, n, dst); }
VO_API u32 IArrCopy(const i32* src, u64 n, i32* dst) { return UArrCopy(AsWords(src), n, AsWords(dst)); }
VO_API u32 UQArrCopy(const u64* src, u64 n, u64* dst) { return Copy<u64>(src, n, dst); }
VO_API u32 IQArrCopy(const i64* src, u64 n, i64* dst) { return UQArrCopy(AsWords(src), n, AsWords(dst)); }

// These internal names take and return unsigned words even for the signed families. They reach the
// same templates as the exported forms, so the status rules match.
u32* vo::IArrAlloc(u32* err, u64 n, const u32* fill) { return Alloc<u32>(err, n, fill); }
u64* vo::IQArrAlloc(u32* err, u64 n, const u64* fill) { return Alloc<u64>(err, n, fill); }
u32* vo::IArrNewZeroed(u32* err, u64 n) { return UArrNew0(err, n); }
u64* vo::IQArrNewZeroed(u32* err, u64 n) { return UQArrNew0(err, n); }
u32* vo::IArrNewCopyWithRoom(u32* err, const u32* src, u64 n, u64 room) {
  return NewCopyWithRoom<u32>(err, src, n, room);
}
u64* vo::IQArrNewCopyWithRoom(u32* err, const u64* src, u64 n, u64 room) {
  return NewCopyWithRoom<u64>(err, src, n, room);
}
// Forwards to the exported UQArrCopy and inherits its checks. With both pointers set, n = 2^61
// exceeds MaxCount<u64> and returns 26 with dst untouched.
ErrorCode vo::IQArrCopyKernel(const u64* src, u64 n, u64* dst) { return UQArrCopy(src, n, dst); }
