// Real arrays (RArr): bare heap blocks of doubles whose count travels beside them.
// Constructors, conversions to and from single-precision and 64-bit integer arrays, the copy
// and fill kernels that matrices and spectral arrays share, the first half of the element-wise
// operations, their in-place twins and the operation-code dispatcher RArrEval.
//
// Conventions: the count comes first; a routine returns an ErrorCode (14 missing input,
// 18 missing output, 26 illegal argument, 0x80001 allocation failure) or, for a constructor,
// writes it through the status pointer it takes first. Element-wise operations may be called
// with the output equal to the input.
#pragma once

#include "runtime/vo_types.h"

// Operation codes of RArrEval; the matrix and spectral evaluators apply the same codes.
enum RArrEvalOp : u32 {
  RARR_EVAL_COPY = 1,
  RARR_EVAL_FILL = 2,
  RARR_EVAL_ADD_CONST = 3,
  RARR_EVAL_MUL_CONST = 4,
  RARR_EVAL_ABS = 5,
  RARR_EVAL_INVERT_SIGN = 6,
  RARR_EVAL_SQUARE = 7,
  RARR_EVAL_SIGNED_SQUARE = 8,
  RARR_EVAL_RUNNING_SUM = 9,
  RARR_EVAL_CLIP_FIRST = 10,  // clipping modes 0..5 are codes 10..15
  RARR_EVAL_CLIP_LAST = 15,
  RARR_EVAL_REVERSE = 16,
  RARR_EVAL_ZERO_UPPER_HALF = 17,
  RARR_EVAL_SWAP_HALFS = 18,
  RARR_EVAL_ROTATE = 19,
  RARR_EVAL_SHIFT_ZERO = 20,
  RARR_EVAL_SHIFT_REPEAT = 21,
  RARR_EVAL_SELF_DIFF = 22,
  RARR_EVAL_ADD_SCALED = 23,
  RARR_EVAL_MUL_BY = 24,
  RARR_EVAL_SORTED_COPY = 39,
  RARR_EVAL_GAUSS_SMOOTH = 40,
  RARR_EVAL_ADD_NOISE = 41,
  RARR_EVAL_SUB_SCALED = 42,
  RARR_EVAL_DIV_BY = 43,
};

// Constructors (status first; the status is 0 on entry, 0x80001 for an impossible size).
VO_API f64* NewRealArray0(u32* status, u64 n);
VO_API f64* RArrNew(u32* status, u64 n);
VO_API f64* RArrNew0(u32* status, u64 n);
VO_API f64* RArrNewCopy(u32* status, u64 n, const f64* src);
VO_API f32* NewFloatArray(u32* status, u64 n, const f32* fill);

// Conversions (count first, source then destination).
VO_API ErrorCode RArrFillFromFArr(u64 n, const f32* src, f64* dst);
VO_API ErrorCode FArrFillFromRArr(u64 n, const f64* src, f32* dst);
VO_API ErrorCode RArrFillFromIQArr(u64 n, const i64* src, f64* dst);
VO_API ErrorCode RArrFillFromUQArr(u64 n, const u64* src, f64* dst);
VO_API f64* RArrNewFromFArr(u32* status, u64 n, const f32* src);
VO_API f32* FArrNewFromRArr(u32* status, u64 n, const f64* src);
VO_API f64* RArrNewFromIQArr(u32* status, u64 n, const i64* src);
VO_API f64* RArrNewFromUQArr(u32* status, u64 n, const u64* src);

// Copy and fill kernels.
VO_API ErrorCode RArrCopyKernel(u64 n, const f64* src, f64* dst);
VO_API ErrorCode RArrCopy(u64 n, const f64* src, f64* dst);
VO_API ErrorCode RArrFillKernel(u64 n, f64* arr, const f64* value);
VO_API ErrorCode RArrFill(u64 n, f64* arr, f64 value);
VO_API ErrorCode RArrSkipFillKernel(u64 n, f64* arr, u64 start, u64 stride, const f64* value);
VO_API ErrorCode RArrSkipFill(u64 n, f64* arr, u64 start, u64 stride, f64 value);

// Element-wise operations.
VO_API ErrorCode RArrAbs(u64 n, const f64* in, f64* out);
VO_API ErrorCode RArrAbsPower(u64 n, const f64* in, f64* out, f64 p);
VO_API ErrorCode RArrAbsPowerI(u64 n, const f64* in, f64* out, i32 k);
VO_API ErrorCode RArrAdd(u64 n, const f64* a, const f64* b, f64* out);
VO_API ErrorCode RArrAdd2(u64 n, const f64* in, f64* out, f64 c);
VO_API ErrorCode RArrAddConst(u64 n, const f64* in, f64* out, f64 c);
VO_API ErrorCode RArrAddNoise(u64 n, const f64* in, f64* out, f64 sigma);
VO_API ErrorCode RArrDiv(u64 n, const f64* a, const f64* b, f64* out);
VO_API ErrorCode RArrDiv2(u64 n, const f64* a, f64* b);
VO_API ErrorCode RArrInvertSign(u64 n, const f64* in, f64* out);
VO_API ErrorCode RArrInversSignedModf(u64 n, const f64* in, f64* out, f64 p);
VO_API ErrorCode RArrLinCombi(u64 n, const f64* a, f64 alpha, const f64* b, f64 beta, f64* out);

// In-place twins: the out-of-place operation with the output equal to the input.
VO_API ErrorCode RArrIpAbs(u64 n, f64* arr);
VO_API ErrorCode RArrIpAbsPower(u64 n, f64* arr, f64 p);
VO_API ErrorCode RArrIpAbsPowerI(u64 n, f64* arr, i32 k);
VO_API ErrorCode RArrIpAddConst(u64 n, f64* arr, f64 c);
VO_API ErrorCode RArrIpAddNoise(u64 n, f64* arr, f64 sigma);
VO_API ErrorCode RArrIpInversSignedModf(u64 n, f64* arr, f64 p);
VO_API ErrorCode RArrIpInvertSign(u64 n, f64* arr);
VO_API ErrorCode RArrIpModf(u64 n, f64* arr, f64 p);
VO_API ErrorCode RArrIpMulConst(u64 n, f64* arr, f64 c);
VO_API ErrorCode RArrIpPowerI(u64 n, f64* arr, i32 k);
VO_API ErrorCode RArrIpReverse(u64 n, f64* arr);
VO_API ErrorCode RArrIpRotate(u64 n, f64* arr, i64 k);
VO_API ErrorCode RArrIpRunningModTrapez(u64 n, f64* arr, f64 a, f64 b);
VO_API ErrorCode RArrIpRunningProduct(u64 n, f64* arr);
VO_API ErrorCode RArrIpRunningSum(u64 n, f64* arr);
VO_API ErrorCode RArrIpRunningTrapez2(u64 n, f64* arr);
VO_API ErrorCode RArrIpShiftR(u64 n, f64* arr, i64 k);
VO_API ErrorCode RArrIpShiftZ(u64 n, f64* arr, i64 k);
VO_API ErrorCode RArrIpSignedModf(u64 n, f64* arr, f64 p);
VO_API ErrorCode RArrIpSignedPower(u64 n, f64* arr, f64 p);
VO_API ErrorCode RArrIpSignedPowerI(u64 n, f64* arr, i32 k);
VO_API ErrorCode RArrIpSignedSquare(u64 n, f64* arr);
VO_API ErrorCode RArrIpSquare(u64 n, f64* arr);
VO_API ErrorCode RArrIpSwapHalfs(u64 n, f64* arr);

// Dispatcher: applies the operation that the code selects (9 for a code not offered).
VO_API ErrorCode RArrEval(u64 n, const f64* in, f64* out, u32 code, f64 x);
VO_API ErrorCode NewRArrEval(u64 n, const f64* in, f64** out, u32 code, f64 x);

namespace vo {
// Elements start, start + stride, ... below n := *value, for arrays of any element type. A
// stride of 0 would set the same place for ever, so it is refused (26); 14 for a missing array
// or value or n = 0. The next index is formed only while it stays below n, so
// start + k stride never wraps around.
template <typename T>
ErrorCode SkipFill(u64 n, T* arr, u64 start, u64 stride, const T* value) {
  if (!arr || n == 0) return VO_ERR_MISSING_INPUT;
  if (stride == 0) return VO_ERR_ILLEGAL_ARGUMENT;
  if (!value) return VO_ERR_MISSING_INPUT;
  const T v = *value;
  for (u64 i = start; i < n;) {
    arr[i] = v;
    if (stride >= n - i) break;
    i += stride;
  }
  return VO_OK;
}
}  // namespace vo
