// Point-wise arithmetic on spectral arrays (constants, complex factors, products of arrays),
// magnitude, power and phase, the largest and mean power, normalisation to a target
// magnitude, and the operation-code dispatcher SArrEval with its allocating, matrix and
// single-precision relatives. Conventions: 14 missing input, 18 missing output; the input
// and output arrays may be the same.
#pragma once

#include "runtime/vo_types.h"

// Codes of SArrEval beyond the real-array codes it applies itself (1 to 24, 39 to 41).
enum SArrEvalOp : u32 {
  SARR_EVAL_MAGNITUDE = 25,            // real part := magnitude
  SARR_EVAL_MAGNITUDE_AND_PHASE = 26,
  SARR_EVAL_NORMALIZE_MAGNITUDE = 27,  // largest magnitude := p0
  SARR_EVAL_POWER = 28,                // real part := power
  SARR_EVAL_POWER_AND_PHASE = 29,
  SARR_EVAL_SWAP_REAL_IMAG = 30,
  SARR_EVAL_MUL_COMPLEX = 31,          // times p0 + i p1
  SARR_EVAL_REAL_TO_COMPLEX = 32,      // complex spectrum from its real part
  SARR_EVAL_FOURIER = 34,              // forward when p0 = 0, else inverse
  SARR_EVAL_CORRECT_FID = 35,          // digital-filter delay correction by round(p0) points
  SARR_EVAL_MUL_BY_SARR = 36,          // out := in * out
  SARR_EVAL_REAL_INTO_IMAG = 37,
  SARR_EVAL_IMAG_INTO_REAL = 38,
};

// Point-wise operations.
VO_API ErrorCode SArrAddConst(u64 n, const f64* in, f64* out, f64 re, f64 im);
VO_API ErrorCode SArrMulByReal(u64 n, const f64* in, f64* out, f64 fr, f64 fi);
VO_API ErrorCode SArrMulByComplex(u64 n, const f64* in, f64* out, f64 re, f64 im);
VO_API ErrorCode SArrMulBySArr(u64 n, const f64* a, f64* b);
VO_API ErrorCode SArrInvertSign(u64 n, const f64* in, f64* out);
VO_API ErrorCode SArrSwapRealAndImaginary(u64 n, const f64* in, f64* out);
VO_API ErrorCode SArrReplaceRealByMagnitude(u64 n, const f64* in, f64* out);
VO_API ErrorCode SArrReplaceRealByPower(u64 n, const f64* in, f64* out);
VO_API ErrorCode SArrConvertToMagnitudeAndPhase(u64 n, const f64* in, f64* out);
VO_API ErrorCode SArrConvertToPowerAndPhase(u64 n, const f64* in, f64* out);
VO_API ErrorCode SArrNormalizeMagnitude(u64 n, const f64* in, f64* out, f64* target);

// In-place twins.
VO_API ErrorCode SArrIpAddConst(u64 n, f64* s, f64 re, f64 im);
VO_API ErrorCode SArrIpMulByReal(u64 n, f64* s, f64 fr, f64 fi);
VO_API ErrorCode SArrIpMulByComplex(u64 n, f64* s, f64 re, f64 im);
VO_API ErrorCode SArrIpMulBySArr(u64 n, f64* s);
VO_API ErrorCode SArrIpInvertSign(u64 n, f64* s);
VO_API ErrorCode SArrIpReplaceRealByMagnitude(u64 n, f64* s);
VO_API ErrorCode SArrIpReplaceRealByPower(u64 n, f64* s);

// Measures.
VO_API f64 SArrMaxPower(u64 n, const f64* s, u64* index);
VO_API f64 SArrMaxMagnitude(u64 n, const f64* s, u64* index);
VO_API f64 SArrMeanPower(u64 n, const f64* s);
VO_API f64 SArrMeanMagnitude(u64 n, const f64* s);

// Operation codes.
VO_API ErrorCode SArrEval(u64 n, const f64* in, f64* out, u32 code, f64 p0, f64 p1);
VO_API f64* NewSArrEval(u32* status, u64 n, const f64* in, u32 code, f64 p0, f64 p1);
VO_API ErrorCode SMatEvalC(u64 n, u64 rows, const f64* in, f64* out, u32 code, f64 p0, f64 p1);
VO_API ErrorCode NewSMatEvalC(u64 n, u64 rows, const f64* in, f64** out, u32 code, f64 p0, f64 p1);
VO_API ErrorCode CFArrEval(u64 n, const f32* in, f32* out, u32 code, f64 p0, f64 p1);
VO_API f64* NewSArrFromCFArrEval(u32* status, u64 n, const f32* cf, u32 code, f64 p0, f64 p1);
VO_API f32* NewCFArrFromSArrEval(u32* status, u64 n, const f64* s, u32 code, f64 p0, f64 p1);
