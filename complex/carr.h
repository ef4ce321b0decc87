// Complex arrays (CArr) and column-major complex matrices (CMat): allocation, fills and
// copies, the conversions to and from the split layout of SArr (n real parts, then n
// imaginary parts), the level-1 kernels the complex SVD is built from, conjugation,
// transposition, the adjoint and the matrix products. Blocks are bare runs of COMPLEX values
// with the count passed beside them, released with CArrKill or CMatKill (runtime/memory.h).
//
// Statuses: 0, VO_ERR_MISSING_INPUT (14), VO_ERR_MISSING_OUTPUT (18), VO_ERR_MISSING_ARGUMENT
// (22), VO_ERR_ILLEGAL_ARGUMENT (26) and VO_ERR_ALLOC (0x80001) for a block that cannot be
// had, a count of 2^60 or more or a rows x cols product beyond 64 bits included.
#pragma once

#include "complex/complex.h"
#include "runtime/vo_types.h"

// New blocks of (0, 0); n = 0 gives null with status 0.
VO_API COMPLEX* CArrNew(u32* status, u64 n);
VO_API COMPLEX* CArrNew0(u32* status, u64 n);
VO_API COMPLEX* CMatNew(u32* status, u64 rows, u64 cols);
VO_API COMPLEX* CMatNew0(u32* status, u64 rows, u64 cols);
// A new copy; a missing source or an empty size gives null with status 0.
VO_API COMPLEX* CArrNewCopy(u32* status, u64 n, const COMPLEX* source);
VO_API COMPLEX* CMatNewCopy(u32* status, const COMPLEX* source, u64 rows, u64 cols);
// A new CArr from n SArr points and a new SArr (2n doubles) from n CArr values; a missing
// source gives null with status 14.
VO_API COMPLEX* CArrNewFromSArr(u32* status, u64 n, const f64* source);
VO_API f64* SArrNewFromCArr(u32* status, u64 n, const COMPLEX* source);

// Every element := *fill (CArrZero: (0, 0)); n = 0 does nothing.
VO_API ErrorCode CArrFill(u64 n, COMPLEX* array, const COMPLEX* fill);
VO_API ErrorCode CArrZero(u64 n, COMPLEX* array);
// Elements start, start + step, ... below n := *fill; a step of 0 is refused with 26.
VO_API ErrorCode CArrSkipFill(u64 n, COMPLEX* array, u64 start, u64 step, const COMPLEX* fill);
// n elements from source to target (the target is tested first).
VO_API ErrorCode CArrCopy(u64 n, const COMPLEX* source, COMPLEX* target);
VO_API ErrorCode CMatCopy(const COMPLEX* source, u64 rows, u64 cols, COMPLEX* target);
// target[i] := (source[i], source[n + i]) and back.
VO_API ErrorCode CArrFillFromSArr(u64 n, const f64* source, COMPLEX* target);
VO_API ErrorCode SArrFillFromCArr(u64 n, const COMPLEX* source, f64* target);

// Kernels over n values: 22 for n = 0 or a missing array or scalar.
// y := y + a x (nothing when a = 0).
VO_API ErrorCode CArrAdd(u32 n, const COMPLEX* x, COMPLEX* y, const COMPLEX* a);
// y := a x (y may be x).
VO_API ErrorCode CArrMulConst(u32 n, const COMPLEX* x, COMPLEX* y, const COMPLEX* a);
// y := conj(x); a null y conjugates x in place.
VO_API ErrorCode CArrConjugate(u32 n, COMPLEX* x, COMPLEX* y);
VO_API ErrorCode CArrSwap(u32 n, COMPLEX* x, COMPLEX* y);
// x := c x + s y and y := c y - s x, from the old values.
VO_API ErrorCode CArrRot(u32 n, COMPLEX* x, COMPLEX* y, f64 c, f64 s);
// *result := sum of conj(x[i]) y[i], from (0, 0); 14 for n = 0 or a missing array (the result
// then (0, 0)), 18 for a missing result.
VO_API ErrorCode CArrDotProduct(u32 n, const COMPLEX* x, const COMPLEX* y, COMPLEX* result);
// sqrt(sum |x[i]|^2), summed in order; where that sum would overflow or lose its digits below
// the normal range, the sum is scaled. 0 for n = 0 or a missing x.
VO_API f64 CArrNorm(u32 n, const COMPLEX* x);

// Matrix products, every sum from (0, 0) in increasing index order: out (rows) = m v,
// out (cols) = v m, out (rows x cols) = a (rows x inner) b (inner x cols). 14 for a size of 0
// or a missing input, 18 for a missing output. The product of two matrices may be written
// over one of its factors.
VO_API ErrorCode CMatByCArr(const COMPLEX* m, const COMPLEX* v, u32 rows, u32 cols, COMPLEX* out);
VO_API ErrorCode CArrByCMat(const COMPLEX* m, const COMPLEX* v, u32 rows, u32 cols, COMPLEX* out);
VO_API ErrorCode CMatByMat(const COMPLEX* a, const COMPLEX* b, u32 rows, u32 inner, u32 cols, COMPLEX* out);
// out (cols x rows) := the transpose of m (rows x cols); out may be m. 22 for a missing m or a
// size of 0, 18 for a missing out, the allocation status when the in-place copy fails.
VO_API ErrorCode CMatTranspose(const COMPLEX* m, u32 rows, u32 cols, COMPLEX* out);
// out := the conjugate transpose of m; a null out means in place.
VO_API ErrorCode CMatAdjoint(COMPLEX* m, u32 rows, u32 cols, COMPLEX* out);
