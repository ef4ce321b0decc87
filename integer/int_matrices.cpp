/*
 * Exported matrix entry points that forward to the vo::intarr templates. Each unsigned form passes
 * the element type (u32 or u64) to MatAlloc, MatNewCopy, MatCopy, MatFill or Transpose. Each
 * signed form passes its pointers through AsWords, calls the unsigned form of the same width and
 * reinterprets any returned block, so both share one body and one set of status codes. The Zero
 * forms are Fill with the value 0.
 */
#include "integer/int_matrices.h"

using namespace vo::intarr;

// The unsigned name of each width holds the body; the signed name runs it on the same bits.
VO_API u32* UMatNew(u32* err, u64 rows, u64 cols) { return MatAlloc<u32>(err, rows, cols, false); }
// A null block from UMatNew stays null through the cast, and *err is whatever UMatNew stored.
VO_API i32* IMatNew(u32* err, u64 rows, u64 cols) { return reinterpret_cast<i32*>(UMatNew(err, rows, cols)); }
VO_API u64* UQMatNew(u32* err, u64 rows, u64 cols) { return MatAlloc<u64>(err, rows, cols, false); }
VO_API i64* IQMatNew(u32* err, u64 rows, u64 cols) {
  return reinterpret_cast<i64*>(UQMatNew(err, rows, cols));
}

// zeroed = true makes MatAlloc take NewZeroed. A rows * cols product past 64 bits still gives null
// with VO_ERR_ALLOC.
VO_API u32* UMatNew0(u32* err, u64 rows, u64 cols) { return MatAlloc<u32>(err, rows, cols, true); }
VO_API i32* IMatNew0(u32* err, u64 rows, u64 cols) {
  return reinterpret_cast<i32*>(UMatNew0(err, rows, cols));
}
VO_API u64* UQMatNew0(u32* err, u64 rows, u64 cols) { return MatAlloc<u64>(err, rows, cols, true); }
VO_API i64* IQMatNew0(u32* err, u64 rows, u64 cols) {
  return reinterpret_cast<i64*>(UQMatNew0(err, rows, cols));
}

// MatNewCopy stores VO_OK in *err first, so only a later failure changes the status.
VO_API u32* UMatNewCopy(u32* err, const u32* src, u64 rows, u64 cols) {
  return MatNewCopy<u32>(err, src, rows, cols);
}
VO_API i32* IMatNewCopy(u32* err, const i32* src, u64 rows, u64 cols) {
  return reinterpret_cast<i32*>(UMatNewCopy(err, AsWords(src), rows, cols));
}
VO_API u64* UQMatNewCopy(u32* err, const u64* src, u64 rows, u64 cols) {
  return MatNewCopy<u64>(err, src, rows, cols);
}
VO_API i64* IQMatNewCopy(u32* err, const i64* src, u64 rows, u64 cols) {
  return reinterpret_cast<i64*>(UQMatNewCopy(err, AsWords(src), rows, cols));
}

VO_API u32 UMatCopy(u64 rows, u64 cols, const u32* src, u32* dst) { return MatCopy<u32>(rows, cols, src, dst); }
VO_API u32 IMatCopy(u64 rows, u64 cols, const i32* src, i32* dst) {
  return UMatCopy(rows, cols, AsWords(src), AsWords(dst));
}
VO_API u32 UQMatCopy(u64 rows, u64 cols, const u64* src, u64* dst) { return MatCopy<u64>(rows, cols, src, dst); }
VO_API u32 IQMatCopy(u64 rows, u64 cols, const i64* src, i64* dst) {
  return UQMatCopy(rows, cols, AsWords(src), AsWords(dst));
}

VO_API u32 UMatFill(u64 rows, u64 cols, u32* mat, u32 value) { return MatFill<u32>(rows, cols, mat, value); }
VO_API u32 IMatFill(u64 rows, u64 cols, i32* mat, i32 value) {
  // The cast keeps the bit pattern. For example, -1 fills with 0xFFFFFFFF, which reads back as -1
  // through the i32 pointer.
  return UMatFill(rows, cols, AsWords(mat), static_cast<u32>(value));
}
VO_API u32 UQMatFill(u64 rows, u64 cols, u64* mat, u64 value) { return MatFill<u64>(rows, cols, mat, value); }
VO_API u32 IQMatFill(u64 rows, u64 cols, i64* mat, i64 value) {
  return UQMatFill(rows, cols, AsWords(mat), static_cast<u64>(value));
}

// Being Fill with 0, Zero returns exactly the status codes of Fill.
VO_API u32 UMatZero(u64 rows, u64 cols, u32* mat) { return UMatFill(rows, cols, mat, 0); }
VO_API u32 IMatZero(u64 rows, u64 cols, i32* mat) { return UMatFill(rows, cols, AsWords(mat), 0); }
VO_API u32 UQMatZero(u64 rows, u64 cols, u64* mat) { return UQMatFill(rows, cols, mat, 0); }
VO_API u32 IQMatZero(u64 rows, u64 cols, i64* mat) { return UQMatFill(rows, cols, AsWords(mat), 0); }

// Transpose checks in this order: product overflow or above MaxCount, then an empty matrix (0),
// then null src, then null dst. For rows 2, cols 3, src[1] (element (1, 0)) lands in dst[1 * 3 +
// 0] = dst[3].
VO_API u32 UMatTranspose(const u32* src, u64 rows, u64 cols, u32* dst) {
  return Transpose<u32>(src, rows, cols, dst);
}
VO_API u32 IMatTranspose(const i32* src, u64 rows, u64 cols, i32* dst) {
  return UMatTranspose(AsWords(src), rows, cols, AsWords(dst));
}
VO_API u32 UQMatTranspose(const u64* src, u64 rows, u64 cols, u64* dst) {
  return Transpose<u64>(src, rows, cols, dst);
}
VO_API u32 IQMatTranspose(const i64* src, u64 rows, u64 cols, i64* dst) {
  return UQMatTranspose(AsWords(src), rows, cols, AsWords(dst));
}
