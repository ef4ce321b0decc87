// Spectral arrays (SArr): n complex points in one block of 2n doubles, the n real parts first
// and then the n imaginary parts; the count travels beside the block. Stacks of such rows
// (SMat) lie 2n doubles apart. CFArr holds single-precision points interleaved (re, im).
//
// Constructors, copies and conversions, the half exchange, and the in-place Fourier transform
// with its real-to-complex companions. Conventions: 14 missing input, 18 missing output,
// 26 illegal argument (a transform length that is not a power of two), 0x80001 allocation
// failure; input and output may be the same block unless a routine says otherwise.
#pragma once

#include "runtime/files.h"
#include "runtime/vo_types.h"

// Constructors (status first).
VO_API f64* SArrNew(u32* status, u64 n);
VO_API f64* SArrNew0(u32* status, u64 n);
VO_API f64* SArrNewCopy(u32* status, u64 n, const f64* src);
VO_API f64* SArrNewFromTwoRArrs(u32* status, u64 n, const f64* re, const f64* im);
VO_API f64* NewSArrFromFArr(u32* status, u64 n, const f32* floats);
VO_API f64* NewSArrFromCFArr(u32* status, u64 n, const f32* cf);
VO_API f32* CFArrNew(u32* status, u64 n);
VO_API f32* NewCFArrFromSArr(u32* status, u64 n, const f64* s);
VO_API void SArrKill(void** owner);

// Copy, fill and conversion.
VO_API ErrorCode SArrCopy(u64 n, const f64* in, f64* out);
VO_API ErrorCode SArrCopyRealIntoImag(u64 n, const f64* in, f64* out);
VO_API ErrorCode SArrCopyImagIntoReal(u64 n, const f64* in, f64* out);
VO_API ErrorCode SArrFillFromTwoRArrs(u64 n, f64* s, const f64* re, const f64* im);
VO_API ErrorCode SArrFill(u64 n, f64* s, f64 value);
VO_API ErrorCode SArrZero(u64 n, f64* s);
VO_API ErrorCode SArrSkipFill(u64 n, f64* s, u64 start, u64 stride, f64 re, f64 im);
VO_API ErrorCode SArrToCFArrCopy(u64 n, const f64* s, f32* cf);
VO_API ErrorCode CFArrToSArrCopy(u64 n, const f32* cf, f64* s);
VO_API ErrorCode CFArrCopyToRArr(u64 n, const f32* cf, f64* r);
VO_API ErrorCode SArrSwapHalfs(u64 n, f64* s);

// Transforms, in place. SArrFT: forward X_k = n^-1/2 sum_j x_j e^{+2 pi i j (k - n/2)/n}
// (zero frequency at index n/2); any non-zero `inverse` undoes it.
VO_API ErrorCode SArrFT(u64 n, f64* s, u32 inverse);
VO_API ErrorCode SArrRealToComplexFID(u64 n, f64* s);
VO_API ErrorCode SArrRealToComplexSpectrum(u64 n, f64* s);

// Printing (spectra/sarr_print.cpp): one line "\n index\treal\timaginary" per point (the
// library's formatting engine, "%17.15g") to the console (flags bit 0) and a file (bit 1).
// With bit 1 and no file given (0 or all ones) a new file is asked for, and closed again when
// the printing is done; when none comes, only the console is written.
VO_API void CoutSArr(u32 n, const f64* s, u32 flags, FileHandle file);
VO_API void CoutSArrA(u32 n, const f64* s, u32 flags, FileHandle file);
