// Real matrices: one heap block of rows x cols doubles in column-major order, element (i, j)
// at j * rows + i, so each column is a contiguous real array. The dimensions travel beside the
// block; a null pointer is a missing matrix. Matrices returned by the New routines belong to
// the caller, who releases them with RMatKill.
#pragma once

#include "runtime/vo_types.h"

// Construction.
VO_API f64* RMatNew(u32* status, u64 rows, u64 cols);
VO_API f64* RMatNew0(u32* status, u64 rows, u64 cols);
VO_API f64* RMatNewCopy(u32* status, u64 rows, u64 cols, const f64* source);
VO_API f64* RMatNewIdentity(u32* status, u64 rows, u64 cols);
VO_API f64* RMatNewVandermonde(u32* status, const f64* x, u64 n, u64 cols);
// The n x n Gram matrix Xt X of the m x n matrix X.
VO_API f64* RMatNewGram(u32* status, u64 n, u64 m, const f64* X);

// Copy and fill.
VO_API ErrorCode RMatCopy(u64 rows, u64 cols, const f64* source, f64* destination);
VO_API ErrorCode RMatFill(u64 rows, u64 cols, f64* M, f64 value);
VO_API ErrorCode RMatZero(u64 rows, u64 cols, f64* M);
VO_API ErrorCode RMatFillIdentity(f64* M, u64 rows, u64 cols);
VO_API ErrorCode RMatFillVandermonde(f64* M, const f64* x, u64 n, u64 cols);
VO_API ErrorCode RMatFillGram(u64 n, f64* G, u64 m, const f64* X);

// Products. The output is a block of its own (no overlap with an input).
VO_API ErrorCode RMatByDiagL(f64* A, u32 n, const f64* d);
VO_API ErrorCode RMatByDiagR(f64* A, u32 n, const f64* d);
VO_API ErrorCode RMatByMat(const f64* A, const f64* B, u32 m, u32 k, u32 n, f64* C);
VO_API ErrorCode RMatByMatT(const f64* A, const f64* B, u32 m, u32 k, u32 n, f64* C);
VO_API ErrorCode RMatTByMat(const f64* A, const f64* B, u32 m, u32 k, u32 n, f64* C);
VO_API ErrorCode RMatByRArr(const f64* A, u64 rows, u64 cols, const f64* x, f64* y);
VO_API ErrorCode RMatBySquareMatL(f64* A, u32 rows, u32 cols, const f64* S);
VO_API ErrorCode RMatBySquareMatR(f64* A, u32 rows, u32 cols, const f64* S);
VO_API ErrorCode RMatSum(const f64* A, const f64* B, u64 rows, u64 cols, f64* C);
VO_API ErrorCode RMatDiff(const f64* A, const f64* B, u64 rows, u64 cols, f64* C);

// Transposition, trace, norms.
VO_API ErrorCode RMatTranspose(const f64* A, u32 rows, u32 cols, f64* B);
VO_API f64 RMatTrace(u64 rows, u64 cols, const f64* A);
VO_API f64 RMatNormL2(u64 rows, u64 cols, const f64* A);
VO_API f64 RMatSumOfPowersI(u64 rows, u64 cols, const f64* A, i64 k);
VO_API f64 RMatVandermondeDeterminant(u64 n, const f64* x);

// Reversal and running sums; the destination may be the source.
VO_API ErrorCode RMatReverseC(u32 rows, u32 cols, const f64* source, f64* destination);
VO_API ErrorCode RMatReverseR(u32 rows, u32 cols, const f64* source, f64* destination);
VO_API ErrorCode RMatRunningSumC(u32 rows, u32 cols, const f64* source, f64* destination);
VO_API ErrorCode RMatRunningSumR(u32 rows, u32 cols, const f64* source, f64* destination);

// A real-array operation code applied column by column or row by row.
VO_API ErrorCode RMatEvalC(u32 rows, u32 cols, const f64* source, f64* destination, u32 code, f64 x);
VO_API ErrorCode RMatEvalR(u32 rows, u32 cols, const f64* source, f64* destination, u32 code, f64 x);

// Rows appended (zeros) or removed: new matrices, null for a missing matrix, a size that
// cannot be held or, when removing, unless rows and cols are not 0 and k < rows.
VO_API f64* NewRMatAppendRows0(const f64* a, u64 rows, u64 cols, u64 extra);
VO_API f64* NewRMatRemoveRows(const f64* a, u64 rows, u64 cols, u64 k);
// *out = a new matrix filled by RMatEvalC or RMatEvalR; when the operation fails the new
// matrix is released (*out null) and its status returned. An array *out held before is not
// released.
VO_API ErrorCode NewRMatEvalC(u32 rows, u32 cols, const f64* in, f64** out, u32 code, f64 x);
VO_API ErrorCode NewRMatEvalR(u32 rows, u32 cols, const f64* in, f64** out, u32 code, f64 x);
// Not offered: 9, whatever the arguments.
VO_API ErrorCode NewRMatFromAsciFile(...);
// out (cols values) = the row vector x (rows values) times a (rows x cols).
VO_API ErrorCode RArrByRMat(const f64* a, u32 rows, u32 cols, const f64* x, f64* out);
