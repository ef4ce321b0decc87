// Integer arrays: allocation, fill, strided fill and copy.
// An array is a bare heap block of n elements (IArr i32, UArr u32, IQArr i64, UQArr u64,
// RPArr pointers); n travels beside it and the block is released with the family's Kill name
// (runtime/memory.h). Every routine is written once, as a template over the element type in
// namespace vo::intarr, and exported under each family's name. Routines that only move bits
// are one body per element width: the signed name runs the unsigned body.
#pragma once

#include "runtime/memory.h"
#include "runtime/vo_types.h"

#include <cstdint>
#include <type_traits>

// Allocation: the status word is written first; n = 0 gives null with status 0, a count whose
// byte size does not fit 64 bits null with 0x80001; exhausted memory raises std::bad_alloc.
VO_API i32* IArrNew(u32* err, u64 n);
VO_API u32* UArrNew(u32* err, u64 n);
VO_API i64* IQArrNew(u32* err, u64 n);
VO_API u64* UQArrNew(u32* err, u64 n);
VO_API void** RPArrNew(u32* err, u64 n);

VO_API i32* IArrNew0(u32* err, u64 n);
VO_API u32* UArrNew0(u32* err, u64 n);
VO_API i64* IQArrNew0(u32* err, u64 n);
VO_API u64* UQArrNew0(u32* err, u64 n);
VO_API void** RPArrNew0(u32* err, u64 n);

// Null with status 0 for n = 0 or a null source.
VO_API i32* IArrNewCopy(u32* err, const i32* src, u64 n);
VO_API u32* UArrNewCopy(u32* err, const u32* src, u64 n);
VO_API i64* IQArrNewCopy(u32* err, const i64* src, u64 n);
VO_API u64* UQArrNewCopy(u32* err, const u64* src, u64 n);

// Fill and Zero: 0 for n = 0 (arr not examined), 18 for a null arr.
VO_API u32 IArrFill(u64 n, i32* arr, i32 value);
VO_API u32 UArrFill(u64 n, u32* arr, u32 value);
VO_API u32 IQArrFill(u64 n, i64* arr, i64 value);
VO_API u32 UQArrFill(u64 n, u64* arr, u64 value);
VO_API u32 RPArrFill(u64 n, void** arr, void* value);

VO_API u32 IArrZero(u64 n, i32* arr);
VO_API u32 UArrZero(u64 n, u32* arr);
VO_API u32 IQArrZero(u64 n, i64* arr);
VO_API u32 UQArrZero(u64 n, u64* arr);
VO_API u32 RPArrNull(u64 n, void** arr);

// Writes arr[first], arr[first + step], ... below n. 14 for a null arr or n = 0, 26 for a
// step of 0, else 0 (also when first >= n).
VO_API u32 IArrSkipFill(u64 n, i32* arr, u64 first, u64 step, i32 value);
VO_API u32 UArrSkipFill(u64 n, u32* arr, u64 first, u64 step, u32 value);
VO_API u32 IQArrSkipFill(u64 n, i64* arr, u64 first, u64 step, i64 value);
VO_API u32 UQArrSkipFill(u64 n, u64* arr, u64 first, u64 step, u64 value);

// 0 for n = 0; then 18 for a null dst, 14 for a null src, 26 for a count no block can hold.
// src and dst may overlap.
VO_API u32 IArrCopy(const i32* src, u64 n, i32* dst);
VO_API u32 UArrCopy(const u32* src, u64 n, u32* dst);
VO_API u32 IQArrCopy(const i64* src, u64 n, i64* dst);
VO_API u32 UQArrCopy(const u64* src, u64 n, u64* dst);

namespace vo {

// Entry points for the other subsystems (not exported). Alloc sets every element to *fill when
// fill is given; NewCopyWithRoom gives n + room elements, the first n copied from src (null
// with status 0 for a null src or n + room = 0). CopyKernel is IQArrCopy on raw 64-bit words.
u32* IArrAlloc(u32* err, u64 n, const u32* fill);
u64* IQArrAlloc(u32* err, u64 n, const u64* fill);
u32* IArrNewZeroed(u32* err, u64 n);
u64* IQArrNewZeroed(u32* err, u64 n);
u32* IArrNewCopyWithRoom(u32* err, const u32* src, u64 n, u64 room);
u64* IQArrNewCopyWithRoom(u32* err, const u64* src, u64 n, u64 room);
ErrorCode IQArrCopyKernel(const u64* src, u64 n, u64* dst);

}  // namespace vo

namespace vo::intarr {

// The unsigned word of the same width: the one body of the routines that only move bits.
template <typename T>
using Word = std::make_unsigned_t<T>;

template <typename T>
inline Word<T>* AsWords(T* p) {
  return reinterpret_cast<Word<T>*>(p);
}
template <typename T>
inline const Word<T>* AsWords(const T* p) {
  return reinterpret_cast<const Word<T>*>(p);
}

// Largest element count of a family: 32-bit elements below 2^62, 64-bit ones below 2^61, so
// that the byte size always fits 64 bits.
template <typename T>
constexpr u64 MaxCount() {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8);
  return sizeof(T) == 4 ? (u64{1} << 62) - 1 : (u64{1} << 61) - 1;
}

template <typename T>
T* Alloc(u32* err, u64 n, const T* fill) {
  if (err) *err = VO_OK;
  if (n == 0) return nullptr;
  if (n > MaxCount<T>()) {
    if (err) *err = VO_ERR_ALLOC;
    return nullptr;
  }
  // Raw storage from the library's byte allocator, so the one release routine frees it.
  T* block = reinterpret_cast<T*>(NewByteArray(err, n * sizeof(T), nullptr));
  if (block && fill) {
    const T value = *fill;
    for (u64 i = 0; i < n; ++i) block[i] = value;
  }
  return block;
}

template <typename T>
T* NewZeroed(u32* err, u64 n) {
  const T zero{};
  return Alloc<T>(err, n, &zero);
}

template <typename T>
T* NewCopyWithRoom(u32* err, const T* src, u64 n, u64 room) {
  if (err) *err = VO_OK;
  if (!src) return nullptr;
  const u64 total = n + room;
  if (total < n) {  // n + room wrapped around: no such block can exist
    if (err) *err = VO_ERR_ALLOC;
    return nullptr;
  }
  if (total == 0) return nullptr;
  T* block = Alloc<T>(err, total, nullptr);
  if (block && n) MemCopy(block, src, n * sizeof(T));
  return block;
}

template <typename T>
ErrorCode Fill(u64 n, T* arr, T value) {
  if (n == 0) return VO_OK;
  if (!arr) return VO_ERR_MISSING_OUTPUT;
  for (u64 i = 0; i < n; ++i) arr[i] = value;
  return VO_OK;
}

template <typename T>
ErrorCode SkipFill(u64 n, T* arr, u64 first, u64 step, T value) {
  if (!arr || n == 0) return VO_ERR_MISSING_INPUT;
  if (step == 0) return VO_ERR_ILLEGAL_ARGUMENT;  // would write one place for ever
  for (u64 i = first; i < n;) {
    arr[i] = value;
    if (step >= n - i) break;  // the next index would pass n (or wrap around 2^64)
    i += step;
  }
  return VO_OK;
}

// Overlap-safe: a copy onto a shifted part of the same block keeps every source element.
template <typename T>
ErrorCode Copy(const T* src, u64 n, T* dst) {
  if (n == 0) return VO_OK;
  if (!dst) return VO_ERR_MISSING_OUTPUT;
  if (!src) return VO_ERR_MISSING_INPUT;
  if (n > MaxCount<T>()) return VO_ERR_ILLEGAL_ARGUMENT;  // no such block: the byte count would wrap
  MemCopy(dst, src, n * sizeof(T));
  return VO_OK;
}

}  // namespace vo::intarr
