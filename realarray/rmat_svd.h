// Singular-value decomposition of a real n x p matrix, A = U diag(s) Vt, by Householder
// reduction to upper bidiagonal form and implicitly shifted QR sweeps with plane rotations,
// with the least-squares solver and the reconstruction built on it. Matrices are column-major
// (element (i, j) at j * rows + i).
#pragma once

#include "runtime/vo_types.h"

// A (n x p) is overwritten by the reduction. s receives min(n + 1, p) singular values,
// non-negative and decreasing. job: the tens digit of job % 100 asks for the left vectors
// (0 none, 1 all n columns of U, 2..9 the first min(n, p)), the units digit for V (p x p,
// any digit but 0). 22 for a missing A or an empty shape, 18 for a missing s or a missing
// requested U or V, 39 when the QR sweeps do not converge, 0x80001 without memory.
VO_API ErrorCode RMatSVD(f64* A, u64 n, u64 p, f64* U, f64* s, f64* V, u32 job);
// RMatSVD with the thin U (n x min(n, p)) and the full V.
VO_API ErrorCode RMatThinSVD(f64* A, u64 n, u64 p, f64* U, f64* s, f64* V);
// x (cols) = V diag(1/w) Ut b from the factors of a rows x cols matrix, a zero w_j dropping
// its term. U is read as rows x cols, V as cols x cols.
VO_API ErrorCode RMatSVDBacksub(const f64* U, const f64* w, const f64* V, u64 rows, u64 cols, const f64* b, f64* x);
// Least-squares solution of A x = b (A rows x cols, left unchanged); singular values below
// threshold times the largest are treated as 0. A solution that is not all finite numbers is
// refused (VO_ERR_NO_SOLUTION); x is written only on success.
VO_API ErrorCode SolveLinearSystemBySVD(const f64* A, f64* x, const f64* b, u64 rows, u64 cols, f64 threshold);
// A (rows x cols) = sum over l < min(rows, cols) of w_l U(:, l) V(:, l)t; U rows x min(rows,
// cols), V cols x cols.
VO_API ErrorCode RMatFromSVD(f64* A, u64 rows, u64 cols, const f64* U, const f64* w, const f64* V);
// The same product for rows >= cols from the thin U (rows x cols).
VO_API ErrorCode RMatFromThinSVD(f64* A, u64 rows, u64 cols, const f64* U, const f64* w, const f64* V);
// x := c x + s y and y := c y - s x, element by element, from the old values.
VO_API void RArrPlaneRotation(u64 n, f64* x, f64* y, f64 c, f64 s);

namespace vo {
// The number of QR sweeps of the last RMatSVD on this thread (for tests of the shift).
u64 LastSvdSweepCount();
}  // namespace vo
