#include "spectra/sarr_arith.h"

#include "realarray/rarr.h"
#include "runtime/memory.h"
#include "scalar/elementary.h"
#include "runtime/integer_rounding.h"
#include "scalar/plane_geometry.h"
#include "scalar/random.h"
#include "scalar/safe_arith.h"
#include "runtime/special_reals.h"
#include "spectra/fid_correction.h"
#include "spectra/sarr.h"
#include "realarray/vector_lanes.h"

namespace {


// The imaginary half of a block that may be missing (no offset on a null pointer).
template <class T>
T* ImagHalf(T* s, u64 n) {
  return s ? s + n : nullptr;
}

template <class T>
T* Row(T* s, u64 offset) {
  return s ? s + offset : nullptr;
}

// Every point read whole before its place is written, so out may equal in.
template <class Op>
ErrorCode MapPoints(u64 n, const f64* in, f64* out, Op op) {
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  for (u64 i = 0; i < n; ++i) {
    f64 re = in[i], im = in[n + i];
    op(re, im);
    out[i] = re;
    out[n + i] = im;
  }
  return VO_OK;
}

f64 Power(f64 re, f64 im) { return re * re + im * im; }

}  // namespace

// ---- Point-wise operations ----

VO_API ErrorCode SArrAddConst(u64 n, const f64* in, f64* out, f64 re, f64 im) {
  return MapPoints(n, in, out, [=](f64& x, f64& y) { x += re, y += im; });
}

VO_API ErrorCode SArrMulByReal(u64 n, const f64* in, f64* out, f64 fr, f64 fi) {
  return MapPoints(n, in, out, [=](f64& x, f64& y) { x *= fr, y *= fi; });
}

VO_API ErrorCode SArrMulByComplex(u64 n, const f64* in, f64* out, f64 re, f64 im) {
  return MapPoints(n, in, out, [=](f64& x, f64& y) {
    const f64 r = x * re - y * im;
    y = x * im + y * re;
    x = r;
  });
}

VO_API ErrorCode SArrMulBySArr(u64 n, const f64* a, f64* b) {
  if (!a) return VO_ERR_MISSING_INPUT;
  if (!b) return VO_ERR_MISSING_OUTPUT;
  for (u64 i = 0; i < n; ++i) {
    const f64 ar = a[i], ai = a[n + i], br = b[i], bi = b[n + i];
    b[i] = ar * br - ai * bi;
    b[n + i] = ar * bi + ai * br;
  }
  return VO_OK;
}

VO_API ErrorCode SArrInvertSign(u64 n, const f64* in, f64* out) {
  return MapPoints(n, in, out, [](f64& x, f64& y) { x = -x, y = -y; });
}

VO_API ErrorCode SArrSwapRealAndImaginary(u64 n, const f64* in, f64* out) {
  return MapPoints(n, in, out, [](f64& x, f64& y) {
    const f64 t = x;
    x = y;
    y = t;
  });
}

// The magnitude with the larger part factored out, so that parts beyond 1e154 do not turn it
// into an infinity.
VO_API ErrorCode SArrReplaceRealByMagnitude(u64 n, const f64* in, f64* out) {
  return MapPoints(n, in, out, [](f64& x, f64& y) { x = rHypot(x, y); });
}

VO_API ErrorCode SArrReplaceRealByPower(u64 n, const f64* in, f64* out) {
  return MapPoints(n, in, out, [](f64& x, f64& y) { x = Power(x, y); });
}

VO_API ErrorCode SArrConvertToMagnitudeAndPhase(u64 n, const f64* in, f64* out) {
  return MapPoints(n, in, out, [](f64& x, f64& y) {
    const f64 phase = rAzimuth(x, y);
    x = rHypot(x, y);
    y = phase;
  });
}

VO_API ErrorCode SArrConvertToPowerAndPhase(u64 n, const f64* in, f64* out) {
  return MapPoints(n, in, out, [](f64& x, f64& y) {
    const f64 phase = rAzimuth(x, y);
    x = Power(x, y);
    y = phase;
  });
}

// Scales so that the largest magnitude becomes *target and reports the largest magnitude
// found in *target. An empty array has nothing to scale.
VO_API ErrorCode SArrNormalizeMagnitude(u64 n, const f64* in, f64* out, f64* target) {
  if (!in || !target) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (n == 0) return VO_OK;
  if (*target == 0.0) return SArrZero(n, out);
  const f64 largest = SArrMaxMagnitude(n, in, nullptr);
  const f64 factor = rSafeDiv(*target, largest);
  *target = largest;
  if (rIsNAN(factor)) return VO_ERR_OVERFLOW;
  return SArrMulByReal(n, in, out, factor, factor);
}

VO_API ErrorCode SArrIpAddConst(u64 n, f64* s, f64 re, f64 im) { return SArrAddConst(n, s, s, re, im); }
VO_API ErrorCode SArrIpMulByReal(u64 n, f64* s, f64 fr, f64 fi) { return SArrMulByReal(n, s, s, fr, fi); }
VO_API ErrorCode SArrIpMulByComplex(u64 n, f64* s, f64 re, f64 im) { return SArrMulByComplex(n, s, s, re, im); }
VO_API ErrorCode SArrIpMulBySArr(u64 n, f64* s) { return SArrMulBySArr(n, s, s); }
VO_API ErrorCode SArrIpInvertSign(u64 n, f64* s) { return SArrInvertSign(n, s, s); }
VO_API ErrorCode SArrIpReplaceRealByMagnitude(u64 n, f64* s) { return SArrReplaceRealByMagnitude(n, s, s); }
VO_API ErrorCode SArrIpReplaceRealByPower(u64 n, f64* s) { return SArrReplaceRealByPower(n, s, s); }

// ---- Measures ----

// The first of equal maxima wins. Points whose power is NaN never win; when no point has a
// power to compare, the result is ___NAN with the index left at all ones.
// Two passes: the largest power first, in vector lanes without an index to carry (a NaN never
// passes the comparison, so no lane takes one), then the first point whose power equals it,
// computed the same way. A spectrum's or an FID's largest point lies early as often as not.
VO_API f64 SArrMaxPower(u64 n, const f64* s, u64* index) {
  using vo::lanes::V2;
  if (index) *index = VO_ALL;
  if (!s || n == 0) return ___NAN;
  const f64* re = s;
  const f64* im = s + n;
  constexpr u64 kChains = 4;
  V2 lane[kChains];
  for (V2& l : lane) l = vo::lanes::Splat<V2>(-___MaxReal);
  u64 i = 0;
  for (; i + 2 * kChains <= n; i += 2 * kChains)
    for (u64 c = 0; c < kChains; ++c) {
      const V2 x = vo::lanes::Load<V2>(re + i + 2 * c), y = vo::lanes::Load<V2>(im + i + 2 * c);
      const V2 p = x * x + y * y;
      lane[c] = p > lane[c] ? p : lane[c];
    }
  f64 best = -___MaxReal;
  for (const V2& l : lane)
    for (u64 k = 0; k < 2; ++k)
      if (l[k] > best) best = l[k];
  for (; i < n; ++i) {
    const f64 p = Power(re[i], im[i]);
    if (p > best) best = p;
  }
  if (!(best > -___MaxReal)) return ___NAN;
  u64 at = 0;
  while (Power(re[at], im[at]) != best) ++at;
  if (index) *index = at;
  return best;
}

VO_API f64 SArrMaxMagnitude(u64 n, const f64* s, u64* index) {
  const f64 p = SArrMaxPower(n, s, index);
  return vo::IsNaN(p) ? p : rSqrt(p);
}

VO_API f64 SArrMeanPower(u64 n, const f64* s) {
  if (!s || n == 0) return ___NAN;
  f64 sum = 0;
  for (u64 i = 0; i < n; ++i) sum += Power(s[i], s[n + i]);
  return sum / static_cast<f64>(n);
}

VO_API f64 SArrMeanMagnitude(u64 n, const f64* s) {
  const f64 p = SArrMeanPower(n, s);
  return vo::IsNaN(p) ? p : rSqrt(p);
}

// ---- Operation codes ----

namespace {

// A real-array code run on the real half with p0, then, when that succeeded, on the
// imaginary half with p1.
ErrorCode EvalPerHalf(u64 n, const f64* in, f64* out, u32 code, f64 p0, f64 p1) {
  if (const ErrorCode e = RArrEval(n, in, out, code, p0)) return e;
  return RArrEval(n, ImagHalf(in, n), ImagHalf(out, n), code, p1);
}

// Codes that treat both halves alike in one pass over the whole block.
bool IsWholeBlockCode(u32 code) {
  return code == RARR_EVAL_COPY || (code >= RARR_EVAL_ABS && code <= RARR_EVAL_SIGNED_SQUARE);
}
bool IsPerHalfCode(u32 code) {
  return (code >= RARR_EVAL_FILL && code <= RARR_EVAL_MUL_CONST) || (code >= RARR_EVAL_RUNNING_SUM && code <= RARR_EVAL_MUL_BY) ||
         (code >= RARR_EVAL_SORTED_COPY && code <= RARR_EVAL_ADD_NOISE);
}

}  // namespace

VO_API ErrorCode SArrEval(u64 n, const f64* in, f64* out, u32 code, f64 p0, f64 p1) {
  if (IsWholeBlockCode(code)) return RArrEval(2 * n, in, out, code, p0);
  if (IsPerHalfCode(code)) return EvalPerHalf(n, in, out, code, p0, p1);
  switch (code) {
    case SARR_EVAL_MAGNITUDE:
      return SArrReplaceRealByMagnitude(n, in, out);
    case SARR_EVAL_MAGNITUDE_AND_PHASE:
      return SArrConvertToMagnitudeAndPhase(n, in, out);
    case SARR_EVAL_NORMALIZE_MAGNITUDE: {
      f64 target = p0;
      return SArrNormalizeMagnitude(n, in, out, &target);
    }
    case SARR_EVAL_POWER:
      return SArrReplaceRealByPower(n, in, out);
    case SARR_EVAL_POWER_AND_PHASE:
      return SArrConvertToPowerAndPhase(n, in, out);
    case SARR_EVAL_SWAP_REAL_IMAG:
      return SArrSwapRealAndImaginary(n, in, out);
    case SARR_EVAL_MUL_COMPLEX:
      return SArrMulByComplex(n, in, out, p0, p1);
    case SARR_EVAL_REAL_TO_COMPLEX:
      if (const ErrorCode e = SArrCopy(n, in, out)) return e;
      return SArrRealToComplexSpectrum(n, out);
    case SARR_EVAL_FOURIER:
      if (const ErrorCode e = SArrCopy(n, in, out)) return e;
      return SArrFT(n, out, p0 != 0.0 ? 1 : 0);
    case SARR_EVAL_MUL_BY_SARR:
      return SArrMulBySArr(n, in, out);
    case SARR_EVAL_REAL_INTO_IMAG:
      return SArrCopyRealIntoImag(n, in, out);
    case SARR_EVAL_IMAG_INTO_REAL:
      return SArrCopyImagIntoReal(n, in, out);
    case SARR_EVAL_CORRECT_FID: {
      u32 flags = 0;  // a NaN or negative delay rounds to 0 points, a huge one saturates
      return SArrCorrectBrukerFid(n, in, out, uRealRoundToDword(p0, &flags));
    }
    default:  // 0, 33 and above 41
      return VO_ERR_UNKNOWN_COMMAND;
  }
}

VO_API f64* NewSArrEval(u32* status, u64 n, const f64* in, u32 code, f64 p0, f64 p1) {
  u32 local = VO_OK;
  if (!status) status = &local;
  f64* s = SArrNew(status, n);
  if (!s) return nullptr;
  *status = SArrEval(n, in, s, code, p0, p1);
  if (*status != VO_OK) Kill(s);
  return s;
}

VO_API ErrorCode SMatEvalC(u64 n, u64 rows, const f64* in, f64* out, u32 code, f64 p0, f64 p1) {
  for (u64 r = 0; r < rows; ++r) {
    const u64 offset = 2 * n * r;
    if (const ErrorCode e = SArrEval(n, Row(in, offset), Row(out, offset), code, p0, p1)) return e;
  }
  return VO_OK;
}

VO_API ErrorCode NewSMatEvalC(u64 n, u64 rows, const f64* in, f64** out, u32 code, f64 p0, f64 p1) {
  if (!out) return VO_ERR_MISSING_OUTPUT;
  *out = nullptr;
  u32 status = VO_OK;
  const u64 points = n * rows;
  if (rows != 0 && points / rows != n) return VO_ERR_ALLOC;  // no such block can exist
  *out = SArrNew(&status, points);
  if (!*out) return status;
  status = SMatEvalC(n, rows, in, *out, code, p0, p1);
  if (status != VO_OK) Kill(*out);
  return status;
}

namespace {

// A double rounded to float; beyond the float range the real-array conversion gives the
// infinities instead of an undefined conversion.
f32 ToFloat(f64 x) {
  f32 f = 0;
  FArrFillFromRArr(1, &x, &f);
  return f;
}

}  // namespace

// Each point is read as two floats and written back rounded to float. Missing arrays are
// reported (14, 18) rather than touched.
VO_API ErrorCode CFArrEval(u64 n, const f32* in, f32* out, u32 code, f64 p0, f64 p1) {
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  for (u64 i = 0; i < n; ++i) {
    const f32 x = in[2 * i], y = in[2 * i + 1];
    f32 re = x, im = y;
    switch (code) {
      case 2: re = ToFloat(p0), im = ToFloat(p1); break;
      case 3: re = ToFloat(x + p0), im = ToFloat(y + p1); break;
      case 4: re = ToFloat(x * p0), im = ToFloat(y * p1); break;
      case 25: re = ToFloat(rHypot(x, y)); break;
      case 26: re = ToFloat(rHypot(x, y)), im = ToFloat(rAzimuth(x, y)); break;
      case 28: re = x * x + y * y; break;  // single precision on purpose
      case 30: re = y, im = x; break;
      case 31: re = ToFloat(x * p0 - y * p1), im = ToFloat(x * p1 + y * p0); break;
      case 37: im = x; break;
      case 38: re = y; break;
      case 41: re = ToFloat(x + pRgNormal(0.0, p0)), im = ToFloat(y + pRgNormal(0.0, p1)); break;
      default: break;  // 1 and every other code: the point as it is
    }
    out[2 * i] = re;
    out[2 * i + 1] = im;
  }
  return VO_OK;
}

VO_API f64* NewSArrFromCFArrEval(u32* status, u64 n, const f32* cf, u32 code, f64 p0, f64 p1) {
  u32 local = VO_OK;
  if (!status) status = &local;
  *status = VO_OK;
  if (!cf || n == 0) return nullptr;
  f64* s = NewSArrFromCFArr(status, n, cf);
  if (!s || code == 0) return s;
  *status = SArrEval(n, s, s, code, p0, p1);
  if (*status != VO_OK) Kill(s);
  return s;
}

VO_API f32* NewCFArrFromSArrEval(u32* status, u64 n, const f64* s, u32 code, f64 p0, f64 p1) {
  u32 local = VO_OK;
  if (!status) status = &local;
  *status = VO_OK;
  if (!s || n == 0) return nullptr;
  f32* cf = NewCFArrFromSArr(status, n, s);
  if (!cf) return nullptr;
  *status = CFArrEval(n, cf, cf, code, p0, p1);
  if (*status != VO_OK) CFArrKill(reinterpret_cast<void**>(&cf));
  return cf;
}
