#include "realarray/rarr.h"

#include <new>

#include "realarray/rarr_elementwise.h"
#include "realarray/rarr_quadrature.h"
#include "realarray/rarr_sort.h"
#include "realarray/smoothing.h"
#include "runtime/memory.h"
#include "runtime/cmath_names.h"
#include "scalar/elementary.h"
#include "runtime/integer_rounding.h"
#include "scalar/random.h"
#include "runtime/special_reals.h"

namespace {

constexpr u64 kMaxFloats = (u64{1} << 62) - 1;  // 2^62 floats would need 2^64 bytes

// Largest double that still rounds to a finite float: halfway between FLT_MAX and 2^128.
// A value beyond it has no float of its own; converting it directly would be undefined.
constexpr f64 kFloatOverflowEdge = 340282356779733661637539395458142568448.0;

f32 NarrowToFloat(f64 x) {
  if (x >= kFloatOverflowEdge) return static_cast<f32>(vo::kPlsInf);
  if (x <= -kFloatOverflowEdge) return static_cast<f32>(vo::kMnsInf);
  return static_cast<f32>(x);
}

// The shared shape of the conversions: count first, then the source (14), then the output (18).
template <typename Src, typename Dst, typename Convert>
ErrorCode ConvertArray(u64 n, const Src* src, Dst* dst, Convert convert) {
  if (n == 0) return VO_OK;
  if (!src) return VO_ERR_MISSING_INPUT;
  if (!dst) return VO_ERR_MISSING_OUTPUT;
  for (u64 i = 0; i < n; ++i) dst[i] = convert(src[i]);
  return VO_OK;
}

// Allocating conversions: null with status 0 for nothing to convert.
template <typename Src, typename Dst, typename Alloc, typename Fill>
Dst* NewConverted(u32* status, u64 n, const Src* src, Alloc alloc, Fill fill) {
  if (status) *status = VO_OK;
  if (n == 0 || !src) return nullptr;
  Dst* block = alloc(status, n);
  if (block) fill(n, src, block);
  return block;
}

f64* AllocReals(u32* status, u64 n) { return NewRealArray(status, n, nullptr); }
f32* AllocFloats(u32* status, u64 n) { return NewFloatArray(status, n, nullptr); }

// The element-wise operations of one input: 14 for a missing input, then 18 for a missing
// output; each element is read before its place is written, so out may equal in.
template <typename Op>
ErrorCode MapArray(u64 n, const f64* in, f64* out, Op op) {
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  for (u64 i = 0; i < n; ++i) out[i] = op(in[i]);
  return VO_OK;
}

// The operations of two inputs: n = 0 succeeds first, then 14, then 18.
template <typename Op>
ErrorCode ZipArrays(u64 n, const f64* a, const f64* b, f64* out, Op op) {
  if (n == 0) return VO_OK;
  if (!a || !b) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  for (u64 i = 0; i < n; ++i) out[i] = op(a[i], b[i]);
  return VO_OK;
}

// Brings value within [-half, half) of the previous value by whole periods. Steps are taken
// one period at a time, as far as that can take the value. A gap of very many periods is
// closed in one jump first; a period too small to change the value, an infinite value or a
// gap that no jump can bridge ends the stepping, so the loops always end.
f64 UnwrapOne(f64 value, f64 previous, f64 p) {
  constexpr f64 kJumpAbove = 1048576.0;  // periods
  constexpr u64 kStepLimit = u64{1} << 21;
  const f64 half = p / 2;
  const f64 gap = value - previous;
  if (!vo::IsNaN(gap) && (gap - half >= kJumpAbove * p || gap + half < -kJumpAbove * p)) {
    const f64 periods = c_Floor((gap + half) / p);
    if (!vo::IsNaN(periods)) value -= periods * p;
  }
  for (u64 step = 0; step < kStepLimit && value - previous >= half; ++step) {
    const f64 next = value - p;
    if (next == value) break;
    value = next;
  }
  for (u64 step = 0; step < kStepLimit && value - previous < -half; ++step) {
    const f64 next = value + p;
    if (next == value) break;
    value = next;
  }
  return value;
}

}  // namespace

// ---- Constructors ----

VO_API f64* NewRealArray0(u32* status, u64 n) {
  const f64 zero = 0.0;
  return NewRealArray(status, n, &zero);
}

VO_API f64* RArrNew(u32* status, u64 n) { return NewRealArray(status, n, nullptr); }

VO_API f64* RArrNew0(u32* status, u64 n) { return NewRealArray0(status, n); }

VO_API f64* RArrNewCopy(u32* status, u64 n, const f64* src) { return NewRealArrayCopy(status, src, n, 0); }

// Raw storage from the same allocator as every other block, so KillString releases it.
VO_API f32* NewFloatArray(u32* status, u64 n, const f32* fill) {
  if (status) *status = VO_OK;
  if (n == 0) return nullptr;
  if (n > kMaxFloats) {
    if (status) *status = VO_ERR_ALLOC;
    return nullptr;
  }
  f32* block = static_cast<f32*>(vo::AllocateBytes(n * sizeof(f32)));
  if (fill) {
    for (u64 i = 0; i < n; ++i) block[i] = *fill;
  }
  return block;
}

// ---- Conversions ----

VO_API ErrorCode RArrFillFromFArr(u64 n, const f32* src, f64* dst) {
  return ConvertArray(n, src, dst, [](f32 v) { return static_cast<f64>(v); });
}

VO_API ErrorCode FArrFillFromRArr(u64 n, const f64* src, f32* dst) {
  return ConvertArray(n, src, dst, NarrowToFloat);
}

VO_API ErrorCode RArrFillFromIQArr(u64 n, const i64* src, f64* dst) {
  return ConvertArray(n, src, dst, [](i64 v) { return static_cast<f64>(v); });
}

// The unsigned conversion: 2^63 and above stay positive.
VO_API ErrorCode RArrFillFromUQArr(u64 n, const u64* src, f64* dst) {
  return ConvertArray(n, src, dst, [](u64 v) { return static_cast<f64>(v); });
}

VO_API f64* RArrNewFromFArr(u32* status, u64 n, const f32* src) {
  return NewConverted<f32, f64>(status, n, src, AllocReals, RArrFillFromFArr);
}

VO_API f32* FArrNewFromRArr(u32* status, u64 n, const f64* src) {
  return NewConverted<f64, f32>(status, n, src, AllocFloats, FArrFillFromRArr);
}

VO_API f64* RArrNewFromIQArr(u32* status, u64 n, const i64* src) {
  return NewConverted<i64, f64>(status, n, src, AllocReals, RArrFillFromIQArr);
}

VO_API f64* RArrNewFromUQArr(u32* status, u64 n, const u64* src) {
  return NewConverted<u64, f64>(status, n, src, AllocReals, RArrFillFromUQArr);
}

// ---- Copy and fill ----

// The output is tested before the input here, unlike the element-wise operations.
VO_API ErrorCode RArrCopyKernel(u64 n, const f64* src, f64* dst) {
  if (n == 0) return VO_OK;
  if (!dst) return VO_ERR_MISSING_OUTPUT;
  if (!src) return VO_ERR_MISSING_INPUT;
  for (u64 i = 0; i < n; ++i) dst[i] = src[i];
  return VO_OK;
}

VO_API ErrorCode RArrCopy(u64 n, const f64* src, f64* dst) { return RArrCopyKernel(n, src, dst); }

VO_API ErrorCode RArrFillKernel(u64 n, f64* arr, const f64* value) {
  if (n == 0) return VO_OK;
  if (!arr) return VO_ERR_MISSING_OUTPUT;
  if (!value) return VO_ERR_MISSING_INPUT;
  const f64 v = *value;
  for (u64 i = 0; i < n; ++i) arr[i] = v;
  return VO_OK;
}

VO_API ErrorCode RArrFill(u64 n, f64* arr, f64 value) { return RArrFillKernel(n, arr, &value); }

VO_API ErrorCode RArrSkipFillKernel(u64 n, f64* arr, u64 start, u64 stride, const f64* value) {
  return vo::SkipFill(n, arr, start, stride, value);
}

VO_API ErrorCode RArrSkipFill(u64 n, f64* arr, u64 start, u64 stride, f64 value) {
  return RArrSkipFillKernel(n, arr, start, stride, &value);
}

// ---- Element-wise operations ----

// Only a value below zero changes: -0.0 and NaN are copied as they are.
VO_API ErrorCode RArrAbs(u64 n, const f64* in, f64* out) {
  return MapArray(n, in, out, [](f64 v) { return v < 0 ? -v : v; });
}

VO_API ErrorCode RArrAbsPower(u64 n, const f64* in, f64* out, f64 p) {
  return MapArray(n, in, out, [p](f64 v) { return rPow(v, p); });
}

VO_API ErrorCode RArrAbsPowerI(u64 n, const f64* in, f64* out, i32 k) {
  return MapArray(n, in, out, [k](f64 v) { return riAbsPower(v, k); });
}

VO_API ErrorCode RArrAdd(u64 n, const f64* a, const f64* b, f64* out) {
  return ZipArrays(n, a, b, out, [](f64 x, f64 y) { return x + y; });
}

// With c exactly 1 the input is added as it is, without a rounding through a product.
VO_API ErrorCode RArrAdd2(u64 n, const f64* in, f64* out, f64 c) {
  if (n == 0) return VO_OK;
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (c == 1.0) {
    for (u64 i = 0; i < n; ++i) out[i] += in[i];
  } else {
    for (u64 i = 0; i < n; ++i) out[i] += c * in[i];
  }
  return VO_OK;
}

VO_API ErrorCode RArrAddConst(u64 n, const f64* in, f64* out, f64 c) {
  return MapArray(n, in, out, [c](f64 v) { return v + c; });
}

// One draw from the process-wide generator per element, in index order.
VO_API ErrorCode RArrAddNoise(u64 n, const f64* in, f64* out, f64 sigma) {
  return MapArray(n, in, out, [sigma](f64 v) { return v + pRgNormal(0.0, sigma); });
}

// A divisor of exactly zero gives ___NAN at its place; the others go on.
VO_API ErrorCode RArrDiv(u64 n, const f64* a, const f64* b, f64* out) {
  return ZipArrays(n, a, b, out, [](f64 x, f64 y) { return y == 0.0 ? ___NAN : x / y; });
}

// b := b / a.
VO_API ErrorCode RArrDiv2(u64 n, const f64* a, f64* b) { return RArrDiv(n, b, a, b); }

VO_API ErrorCode RArrInvertSign(u64 n, const f64* in, f64* out) {
  return MapArray(n, in, out, [](f64 v) { return -v; });
}

// Phase unwrapping: every step between neighbours ends in [-p/2, p/2). A period that is not
// a positive finite number cannot do that (zero or a negative period would step for ever).
VO_API ErrorCode RArrInversSignedModf(u64 n, const f64* in, f64* out, f64 p) {
  if (!in) return VO_ERR_MISSING_ARGUMENT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (!(p > 0) || vo::IsNaN(p)) return VO_ERR_ILLEGAL_ARGUMENT;
  if (n == 0) return VO_OK;
  out[0] = in[0];
  for (u64 i = 1; i < n; ++i) out[i] = UnwrapOne(in[i], out[i - 1], p);
  return VO_OK;
}

VO_API ErrorCode RArrLinCombi(u64 n, const f64* a, f64 alpha, const f64* b, f64 beta, f64* out) {
  return ZipArrays(n, a, b, out, [alpha, beta](f64 x, f64 y) { return alpha * x + beta * y; });
}

// ---- In-place twins ----

VO_API ErrorCode RArrIpAbs(u64 n, f64* arr) { return RArrAbs(n, arr, arr); }
VO_API ErrorCode RArrIpAbsPower(u64 n, f64* arr, f64 p) { return RArrAbsPower(n, arr, arr, p); }
VO_API ErrorCode RArrIpAbsPowerI(u64 n, f64* arr, i32 k) { return RArrAbsPowerI(n, arr, arr, k); }
VO_API ErrorCode RArrIpAddConst(u64 n, f64* arr, f64 c) { return RArrAddConst(n, arr, arr, c); }
VO_API ErrorCode RArrIpAddNoise(u64 n, f64* arr, f64 sigma) { return RArrAddNoise(n, arr, arr, sigma); }
VO_API ErrorCode RArrIpInversSignedModf(u64 n, f64* arr, f64 p) { return RArrInversSignedModf(n, arr, arr, p); }
VO_API ErrorCode RArrIpInvertSign(u64 n, f64* arr) { return RArrInvertSign(n, arr, arr); }
VO_API ErrorCode RArrIpModf(u64 n, f64* arr, f64 p) { return RArrModf(n, arr, arr, p); }
VO_API ErrorCode RArrIpMulConst(u64 n, f64* arr, f64 c) { return RArrMulConst(n, arr, arr, c); }
VO_API ErrorCode RArrIpPowerI(u64 n, f64* arr, i32 k) { return RArrPowerI(n, arr, arr, k); }
VO_API ErrorCode RArrIpReverse(u64 n, f64* arr) { return RArrReverse(n, arr, arr); }
VO_API ErrorCode RArrIpRotate(u64 n, f64* arr, i64 k) { return RArrRotate(n, arr, arr, k); }
VO_API ErrorCode RArrIpRunningModTrapez(u64 n, f64* arr, f64 a, f64 b) {
  return RArrRunningModTrapez(n, arr, arr, a, b);
}
VO_API ErrorCode RArrIpRunningProduct(u64 n, f64* arr) { return RArrRunningProduct(n, arr, arr); }
VO_API ErrorCode RArrIpRunningSum(u64 n, f64* arr) { return RArrRunningSum(n, arr, arr); }
VO_API ErrorCode RArrIpRunningTrapez2(u64 n, f64* arr) { return RArrRunningTrapez2(n, arr, arr); }
VO_API ErrorCode RArrIpShiftR(u64 n, f64* arr, i64 k) { return RArrShiftR(n, arr, arr, k); }
VO_API ErrorCode RArrIpShiftZ(u64 n, f64* arr, i64 k) { return RArrShiftZ(n, arr, arr, k); }
VO_API ErrorCode RArrIpSignedModf(u64 n, f64* arr, f64 p) { return RArrSignedModf(n, arr, arr, p); }
VO_API ErrorCode RArrIpSignedPower(u64 n, f64* arr, f64 p) { return RArrSignedPower(n, arr, arr, p); }
VO_API ErrorCode RArrIpSignedPowerI(u64 n, f64* arr, i32 k) { return RArrSignedPowerI(n, arr, arr, k); }
VO_API ErrorCode RArrIpSignedSquare(u64 n, f64* arr) { return RArrSignedSquare(n, arr, arr); }
VO_API ErrorCode RArrIpSquare(u64 n, f64* arr) { return RArrSquare(n, arr, arr); }
VO_API ErrorCode RArrIpSwapHalfs(u64 n, f64* arr) { return RArrSwapHalfs(n, arr, arr); }

// ---- Dispatcher ----

namespace {

// The shift of the rearranging codes: x rounded half away from zero, clamped to the i32 range
// that keeps its negation representable (a NaN goes to the lower end).
i32 EvalShift(f64 x) {
  i32 k = 0;
  iRealToLongInterval(x, &k, -2147483647, 2147483647);
  return k;
}

}  // namespace

// Each code takes the checks, the n = 0 behaviour and the status of the routine it calls.
VO_API ErrorCode RArrEval(u64 n, const f64* in, f64* out, u32 code, f64 x) {
  switch (code) {
    case RARR_EVAL_COPY:
      return RArrCopy(n, in, out);
    case RARR_EVAL_FILL:
      return RArrFill(n, out, x);
    case RARR_EVAL_ADD_CONST:
      return RArrAddConst(n, in, out, x);
    case RARR_EVAL_MUL_CONST:
      return RArrMulConst(n, in, out, x);
    case RARR_EVAL_ABS:
      return RArrAbs(n, in, out);
    case RARR_EVAL_INVERT_SIGN:
      return RArrInvertSign(n, in, out);
    case RARR_EVAL_SQUARE:
      return RArrSquare(n, in, out);
    case RARR_EVAL_SIGNED_SQUARE:
      return RArrSignedSquare(n, in, out);
    case RARR_EVAL_RUNNING_SUM:
      return RArrRunningSum(n, in, out);
    case RARR_EVAL_REVERSE:
      return RArrReverse(n, in, out);
    case RARR_EVAL_ZERO_UPPER_HALF:
      return RArrZeroUpperHalf(n, in, out);
    case RARR_EVAL_SWAP_HALFS:
      return RArrSwapHalfs(n, in, out);
    case RARR_EVAL_ROTATE:
      return RArrRotate(n, in, out, EvalShift(x));
    case RARR_EVAL_SHIFT_ZERO:
      return RArrShiftZ(n, in, out, EvalShift(x));
    case RARR_EVAL_SHIFT_REPEAT:
      return RArrShiftR(n, in, out, EvalShift(x));
    case RARR_EVAL_SELF_DIFF:
      return RArrSelfDiff(n, in, out, EvalShift(x));
    case RARR_EVAL_ADD_SCALED:
      return RArrAdd2(n, in, out, x);
    case RARR_EVAL_MUL_BY:
      return RArrMul2(n, in, out);
    case RARR_EVAL_SORTED_COPY:
      return RArrHeapSortCopy(n, in, out, 1);
    case RARR_EVAL_SUB_SCALED:
      return RArrAdd2(n, in, out, -x);
    case RARR_EVAL_DIV_BY:
      return RArrDiv2(n, in, out);
    case RARR_EVAL_ADD_NOISE:
      return RArrAddNoise(n, in, out, x);
    case RARR_EVAL_GAUSS_SMOOTH:
      return RArrGaussSmooth(n, in, out, x);
    default:
      if (code >= RARR_EVAL_CLIP_FIRST && code <= RARR_EVAL_CLIP_LAST)
        return RArrClip(code - RARR_EVAL_CLIP_FIRST, n, in, out, x);
      return VO_ERR_NOT_IMPLEMENTED;
  }
}

// The new array replaces whatever *out held; it is released again when the operation fails,
// so no partly filled array is left behind.
VO_API ErrorCode NewRArrEval(u64 n, const f64* in, f64** out, u32 code, f64 x) {
  if (!out) return VO_ERR_MISSING_OUTPUT;
  Kill(*out);
  u32 status = VO_OK;
  *out = RArrNew(&status, n);
  if (status != VO_OK) return status;
  status = RArrEval(n, in, *out, code, x);
  if (status != VO_OK) Kill(*out);
  return status;
}
