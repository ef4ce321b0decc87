/*
 * Builds, copies, converts and transforms spectral arrays (2n doubles, real half then imaginary
 * half) and their interleaved single-precision form. Constructors allocate through a size check
 * into the real-array or float-array allocator, then fill or convert the block. Where filling
 * fails after allocation, the block is killed and the error goes to status. Transforms run the
 * Fourier routine on the two halves in place, and the real-to-complex routines chain an inverse
 * transform, the fold and a forward transform.
 */
#include "spectra/sarr.h"

#include "realarray/rarr.h"
#include "realarray/rarr_elementwise.h"
#include "runtime/memory.h"
#include "spectra/fourier.h"

namespace {

// 2n doubles must be countable in bytes: 2n * 8 < 2^64.
constexpr u64 kMaxPoints = (u64{1} << 59) - 1;

// status reads OK before any check. n = 0 returns null with OK, and counts above kMaxPoints report
// an allocation error; n = 2^59 would make 2n * 8 = 2^64, which wraps to 0.
f64* AllocPoints(u32* status, u64 n, const f64* fill) {
  if (status) *status = VO_OK;
  if (n == 0) return nullptr;
  if (n > kMaxPoints) {
    if (status) *status = VO_ERR_ALLOC;
    return nullptr;
  }
  return NewRealArray(status, 2 * n, fill);
}

// One double rounded to float through the real-array conversion, which gives the infinities
// for values beyond the float range instead of an undefined conversion.
f32 ToFloat(f64 x) {
  f32 f = 0;
  FArrFillFromRArr(1, &x, &f);
  return f;
}

// The fold of the real-to-complex conversion, on a time signal whose negative-time half
// mirrors the positive one (x_{n-k} = conj x_k): points 1 .. n/2 - 1 are doubled and their
// mirrors cleared. Points 0 and n/2 are their own mirrors and stay as they are, so the
// forward transform of the result keeps the original real part exactly.
void FoldNegativeTimes(u64 n, f64* s) {
  f64* re = s;
  f64* im = s + n;
  // Each pair (k, n - k) is visited once because k < n/2 < n - k; for n = 8 the pairs are (1,7),
  // (2,6) and (3,5), leaving 0 and 4 untouched.
  for (u64 k = 1; k < n / 2; ++k) {
    const f64 a = re[k], b = re[n - k], c = im[k], d = im[n - k];
    re[k] = a + b;
    re[n - k] = a - b;
    im[k] = c - d;
    im[n - k] = c + d;
  }
}

}  // namespace

// ---- Constructors ----

VO_API f64* SArrNew(u32* status, u64 n) { return AllocPoints(status, n, nullptr); }

VO_API f64* SArrNew0(u32* status, u64 n) {
  const f64 zero = 0.0;
  return AllocPoints(status, n, &zero);
}

VO_API f64* SArrNewCopy(u32* status, u64 n, const f64* src) {
  if (status) *status = VO_OK;
  // A missing source yields null with OK status and allocates nothing.
  if (!src) return nullptr;
  f64* s = AllocPoints(status, n, nullptr);
  if (s) RArrCopy(2 * n, src, s);
  return s;
}

VO_API f64* SArrNewFromTwoRArrs(u32* status, u64 n, const f64* re, const f64* im) {
  f64* s = AllocPoints(status, n, nullptr);
  if (!s) return nullptr;
  // A failed fill kills the new block and reports the fill's error through status.
  if (const ErrorCode e = SArrFillFromTwoRArrs(n, s, re, im)) {
    SArrKill(reinterpret_cast<void**>(&s));
    if (status) *status = e;
  }
  return s;
}

VO_API f64* NewSArrFromFArr(u32* status, u64 n, const f32* floats) {
  if (!floats || n == 0) return nullptr;
  f64* s = AllocPoints(status, n, nullptr);
  if (!s) return nullptr;
  // The floats become the real half and the imaginary half is zeroed, so the result is a purely
  // real spectrum.
  RArrFillFromFArr(n, floats, s);
  RArrFill(n, s + n, 0.0);
  return s;
}

VO_API f64* NewSArrFromCFArr(u32* status, u64 n, const f32* cf) {
  if (status) *status = VO_OK;
  if (!cf || n == 0) return nullptr;
  f64* s = AllocPoints(status, n, nullptr);
  if (!s) return nullptr;
  if (const ErrorCode e = CFArrToSArrCopy(n, cf, s)) {
    SArrKill(reinterpret_cast<void**>(&s));
    if (status) *status = e;
  }
  return s;
}

VO_API f32* CFArrNew(u32* status, u64 n) {
  if (status) *status = VO_OK;
  if (n == 0) return nullptr;
  if (n > kMaxPoints) {
    if (status) *status = VO_ERR_ALLOC;
    return nullptr;
  }
  // The block holds 2n floats, interleaved (re, im) per point.
  return NewFloatArray(status, 2 * n, nullptr);
}

VO_API f32* NewCFArrFromSArr(u32* status, u64 n, const f64* s) {
  if (status) *status = VO_OK;
  if (!s || n == 0) return nullptr;
  f32* cf = CFArrNew(status, n);
  if (!cf) return nullptr;
  // A failed conversion kills the float block.
  if (SArrToCFArrCopy(n, s, cf) != VO_OK) CFArrKill(reinterpret_cast<void**>(&cf));
  return cf;
}

VO_API void SArrKill(void** owner) { KillString(owner); }

// ---- Copy, fill and conversion ----

VO_API ErrorCode SArrCopy(u64 n, const f64* in, f64* out) { return RArrCopy(2 * n, in, out); }

VO_API ErrorCode SArrCopyRealIntoImag(u64 n, const f64* in, f64* out) {
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  return RArrCopy(n, in, out + n);
}

VO_API ErrorCode SArrCopyImagIntoReal(u64 n, const f64* in, f64* out) {
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  return RArrCopy(n, in + n, out);
}

VO_API ErrorCode SArrFillFromTwoRArrs(u64 n, f64* s, const f64* re, const f64* im) {
  if (!s) return VO_ERR_MISSING_OUTPUT;
  if (const ErrorCode e = RArrCopy(n, re, s)) return e;
  return RArrCopy(n, im, s + n);
}

VO_API ErrorCode SArrFill(u64 n, f64* s, f64 value) { return RArrFill(2 * n, s, value); }

VO_API ErrorCode SArrZero(u64 n, f64* s) { return RArrFill(2 * n, s, 0.0); }

VO_API ErrorCode SArrSkipFill(u64 n, f64* s, u64 start, u64 stride, f64 re, f64 im) {
  if (!s || n == 0) return VO_ERR_MISSING_INPUT;
  if (const ErrorCode e = RArrSkipFill(n, s, start, stride, re)) return e;
  return RArrSkipFill(n, s + n, start, stride, im);
}

VO_API ErrorCode SArrToCFArrCopy(u64 n, const f64* s, f32* cf) {
  if (!s || n == 0) return VO_ERR_MISSING_INPUT;
  if (!cf) return VO_ERR_MISSING_OUTPUT;
  for (u64 i = 0; i < n; ++i) {
    // The real part of point i goes to float 2i and its imaginary part to 2i + 1.
    cf[2 * i] = ToFloat(s[i]);
    cf[2 * i + 1] = ToFloat(s[n + i]);
  }
  return VO_OK;
}

VO_API ErrorCode CFArrToSArrCopy(u64 n, const f32* cf, f64* s) {
  if (!cf || n == 0) return VO_ERR_MISSING_INPUT;
  if (!s) return VO_ERR_MISSING_OUTPUT;
  for (u64 i = 0; i < n; ++i) {
    // Float to double widening is exact, so this direction needs no range handling.
    s[i] = cf[2 * i];
    s[n + i] = cf[2 * i + 1];
  }
  return VO_OK;
}

VO_API ErrorCode CFArrCopyToRArr(u64 n, const f32* cf, f64* r) {
  if (!cf) return VO_ERR_MISSING_INPUT;
  if (!r) return VO_ERR_MISSING_OUTPUT;
  // Only the even (real) floats are read; r receives n values.
  for (u64 i = 0; i < n; ++i) r[i] = cf[2 * i];
  return VO_OK;
}

VO_API ErrorCode SArrSwapHalfs(u64 n, f64* s) {
  if (!s) return VO_ERR_MISSING_INPUT;
  // Each half is swapped on its own, so real parts stay in the real half.
  if (const ErrorCode e = RArrIpSwapHalfs(n, s)) return e;
  return RArrIpSwapHalfs(n, s + n);
}

// ---- Transforms ----

VO_API ErrorCode SArrFT(u64 n, f64* s, u32 inverse) {
  if (!s || n == 0) return VO_ERR_MISSING_INPUT;
  // A length that is not a power of two is rejected with 26 before anything is written.
  if (!vo::fourier::IsPowerOfTwo(n)) return VO_ERR_ILLEGAL_ARGUMENT;
  vo::fourier::Transform(n, s, s + n, inverse != 0);
  return VO_OK;
}

VO_API ErrorCode SArrRealToComplexFID(u64 n, f64* s) {
  // The inverse transform (inverse = 1) brings the data to the time domain, where the fold works.
  if (const ErrorCode e = SArrFT(n, s, 1)) return e;
  FoldNegativeTimes(n, s);
  return VO_OK;
}

VO_API ErrorCode SArrRealToComplexSpectrum(u64 n, f64* s) {
  if (const ErrorCode e = SArrRealToComplexFID(n, s)) return e;
  // The forward transform (inverse = 0) returns the folded signal to the frequency domain.
  return SArrFT(n, s, 0);
}
