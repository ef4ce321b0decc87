// Integer matrices: rows x cols blocks in column-major order (element (i, j) at j * rows + i),
// thin shapes over the integer arrays. No matrix routine compares elements, so IMat and UMat
// are one body (the 32-bit word), IQMat and UQMat another (the 64-bit word).
// Released with IMatKill, UMatKill, IQMatKill, UQMatKill (runtime/memory.h).
#pragma once

#include "integer/int_arrays.h"

// Allocation of rows * cols elements, as IArrNew / IArrNew0; a product that does not fit 64
// bits, or exceeds the family's element limit, gives null with 0x80001.
VO_API i32* IMatNew(u32* err, u64 rows, u64 cols);
VO_API u32* UMatNew(u32* err, u64 rows, u64 cols);
VO_API i64* IQMatNew(u32* err, u64 rows, u64 cols);
VO_API u64* UQMatNew(u32* err, u64 rows, u64 cols);
VO_API i32* IMatNew0(u32* err, u64 rows, u64 cols);
VO_API u32* UMatNew0(u32* err, u64 rows, u64 cols);
VO_API i64* IQMatNew0(u32* err, u64 rows, u64 cols);
VO_API u64* UQMatNew0(u32* err, u64 rows, u64 cols);

// Null with status 0 when the product is 0 or src is null.
VO_API i32* IMatNewCopy(u32* err, const i32* src, u64 rows, u64 cols);
VO_API u32* UMatNewCopy(u32* err, const u32* src, u64 rows, u64 cols);
VO_API i64* IQMatNewCopy(u32* err, const i64* src, u64 rows, u64 cols);
VO_API u64* UQMatNewCopy(u32* err, const u64* src, u64 rows, u64 cols);

// As the array forms over rows * cols elements: 0 for an empty matrix; Copy 18 for a null dst,
// then 14 for a null src; Fill and Zero 18 for a null mat. 26 for a product no block can hold.
VO_API u32 IMatCopy(u64 rows, u64 cols, const i32* src, i32* dst);
VO_API u32 UMatCopy(u64 rows, u64 cols, const u32* src, u32* dst);
VO_API u32 IQMatCopy(u64 rows, u64 cols, const i64* src, i64* dst);
VO_API u32 UQMatCopy(u64 rows, u64 cols, const u64* src, u64* dst);
VO_API u32 IMatFill(u64 rows, u64 cols, i32* mat, i32 value);
VO_API u32 UMatFill(u64 rows, u64 cols, u32* mat, u32 value);
VO_API u32 IQMatFill(u64 rows, u64 cols, i64* mat, i64 value);
VO_API u32 UQMatFill(u64 rows, u64 cols, u64* mat, u64 value);
VO_API u32 IMatZero(u64 rows, u64 cols, i32* mat);
VO_API u32 UMatZero(u64 rows, u64 cols, u32* mat);
VO_API u32 IQMatZero(u64 rows, u64 cols, i64* mat);
VO_API u32 UQMatZero(u64 rows, u64 cols, u64* mat);

// Writes the cols x rows transpose of the rows x cols matrix src into dst. dst may be src
// itself (or overlap it): the transposition then reads from a temporary copy. 0 for an empty
// matrix; 14 for a null src, 18 for a null dst; 26 for a product no block can hold.
VO_API u32 IMatTranspose(const i32* src, u64 rows, u64 cols, i32* dst);
VO_API u32 UMatTranspose(const u32* src, u64 rows, u64 cols, u32* dst);
VO_API u32 IQMatTranspose(const i64* src, u64 rows, u64 cols, i64* dst);
VO_API u32 UQMatTranspose(const u64* src, u64 rows, u64 cols, u64* dst);

namespace vo::intarr {

// rows * cols, or false when the product does not fit 64 bits.
inline bool ElementCount(u64 rows, u64 cols, u64* count) {
  return !__builtin_mul_overflow(rows, cols, count);
}

template <typename T>
T* MatAlloc(u32* err, u64 rows, u64 cols, bool zeroed) {
  u64 count;
  if (!ElementCount(rows, cols, &count)) {
    if (err) *err = VO_ERR_ALLOC;
    return nullptr;
  }
  return zeroed ? NewZeroed<T>(err, count) : Alloc<T>(err, count, nullptr);
}

template <typename T>
T* MatNewCopy(u32* err, const T* src, u64 rows, u64 cols) {
  if (err) *err = VO_OK;
  u64 count;
  if (!ElementCount(rows, cols, &count)) {
    if (src && err) *err = VO_ERR_ALLOC;
    return nullptr;
  }
  if (count == 0) return nullptr;
  return NewCopyWithRoom<T>(err, src, count, 0);
}

template <typename T>
ErrorCode MatCopy(u64 rows, u64 cols, const T* src, T* dst) {
  u64 count;
  if (!ElementCount(rows, cols, &count)) return VO_ERR_ILLEGAL_ARGUMENT;
  return Copy<T>(src, count, dst);
}

template <typename T>
ErrorCode MatFill(u64 rows, u64 cols, T* mat, T value) {
  u64 count;
  if (!ElementCount(rows, cols, &count)) return VO_ERR_ILLEGAL_ARGUMENT;
  return Fill<T>(count, mat, value);
}

// Blocks that share any element: the transposition must then read from a copy.
template <typename T>
bool Overlap(const T* a, const T* b, u64 count) {
  const auto lo = [](const T* p) { return reinterpret_cast<std::uintptr_t>(p); };
  const u64 bytes = count * sizeof(T);
  return lo(a) < lo(b) + bytes && lo(b) < lo(a) + bytes;
}

template <typename T>
void TransposeInto(const T* src, u64 rows, u64 cols, T* dst) {
  for (u64 j = 0; j < cols; ++j)
    for (u64 i = 0; i < rows; ++i) dst[i * cols + j] = src[j * rows + i];
}

template <typename T>
ErrorCode Transpose(const T* src, u64 rows, u64 cols, T* dst) {
  u64 count;
  if (!ElementCount(rows, cols, &count) || count > MaxCount<T>()) return VO_ERR_ILLEGAL_ARGUMENT;
  if (count == 0) return VO_OK;
  if (!src) return VO_ERR_MISSING_INPUT;
  if (!dst) return VO_ERR_MISSING_OUTPUT;
  if (!Overlap(src, dst, count)) {
    TransposeInto(src, rows, cols, dst);
    return VO_OK;
  }
  u32 status = VO_OK;
  T* copy = MatNewCopy<T>(&status, src, rows, cols);
  if (!copy) return status;  // the matrix stays unchanged
  TransposeInto(copy, rows, cols, dst);
  Kill(copy);
  return VO_OK;
}

}  // namespace vo::intarr
