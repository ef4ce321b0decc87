// Dense solvers working in place on column-major matrices: the eigen-decomposition of a real
// symmetric matrix (Householder reduction to tridiagonal form, then QL iteration with implicit
// shifts; rmat_eigen.cpp) and the inversion of a square matrix with the full pivoting of
// Gauss-Jordan elimination, which also solves a block of right-hand sides (rmat_invert.cpp).
#pragma once

#include "runtime/vo_types.h"

// A (n x n, only the lower triangle read) becomes the eigenvectors, one per column; values
// receives the eigenvalues in the order the iteration leaves them (not sorted).
VO_API ErrorCode RMatDiagonalize(f64* A, u32 n, f64* values);
// Reduction A = Q T Q^T: d the diagonal of T, e its off-diagonal (e[i] couples rows i-1 and i,
// e[0] = 0), A replaced by Q.
VO_API ErrorCode RMatTriDiagonalize(f64* A, u32 n, f64* d, f64* e);
// Diagonalises the tridiagonal (d, e) of the reduction, rotating the columns of Z alike;
// 3 when one eigenvalue needs more than 4n + 10 sweeps.
VO_API ErrorCode RMatTriDiQL(f64* Z, u32 n, f64* d, f64* e);
// A (n x n) replaced by its inverse and the optional B (n x m) by inv(A) B; 26 for a singular A.
VO_API ErrorCode RMatInvert(f64* A, u64 n, f64* B, u32 m);
