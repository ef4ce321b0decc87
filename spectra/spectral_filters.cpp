#include "spectra/spectral_filters.h"

#include "realarray/rarr.h"
#include "realarray/rarr_sort.h"
#include "realarray/savitzky_golay.h"
#include "realarray/smoothing.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"

namespace {


}  // namespace

VO_API ErrorCode SArrConvolute(u64 n, const f64* in, f64* out, u64 m, const f64* h) {
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  const ErrorCode status = RArrConvolute(n, in, out, m, h);
  if (status) return status;
  return RArrConvolute(n, in + n, out + n, m, h);
}

VO_API ErrorCode SArrSavitskyGolay(u64 n, const f64* in, f64* out, f64 width, u64 deriv, u64* order, u64* points,
                                   f64* norm, u32 flags) {
  if (!in || n == 0) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (!order || !points || !norm) return VO_ERR_MISSING_INPUT;
  const f64 w = width > 0.5 ? width : 0.5;
  if (!(flags & SG_KEEP_WINDOW)) *points = RArrSGpoints(deriv, w, order);
  f64* coefficients = RArrNewSGcoeff(deriv, *points, *order, 0.0, norm);
  if (!coefficients) return VO_ERR_ALLOC;
  const bool realOnly = (flags & SG_REAL_ONLY) != 0;
  ErrorCode status = realOnly ? RArrConvolute(n, in, out, *points, coefficients)
                              : SArrConvolute(n, in, out, *points, coefficients);
  Kill(coefficients);
  if (status || (flags & SG_UNSCALED_DERIVATIVE) || deriv == 0) return status;
  // Derivatives per line width: the k-th derivative times w^k/k!.
  f64 f = 1.0;
  for (u64 j = 1; j <= deriv; ++j) f *= w / static_cast<f64>(j);
  status = RArrIpMulConst(realOnly ? n : 2 * n, out, f);
  *norm *= f;
  return status;
}

VO_API ErrorCode SArrResolutionBooster(u64 n, const f64* in, f64* out, f64 width, f64 noise, f64 k, u64 mode,
                                       u64* order, u64* points, f64* norm, u32 flags) {
  if (mode != 2) return VO_ERR_ILLEGAL_MODE;
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  const f64 w = width > 0.5 ? width : 0.5;
  ErrorCode status = SArrSavitskyGolay(n, in, out, w, 2, order, points, norm, flags | SG_REAL_ONLY);
  if (status) return status;
  if (k != 0.0) {
    const f64 t = -2.0 * k * (*norm) * noise;
    status = RArrClip(1, n, out, out, t);
    if (status) return status;
  }
  return RArrIpMulConst(n, out, -1.0);
}

VO_API ErrorCode SArrHistogram(u64 n, const f64* s, f64* hist, u64 bins, f64 width, u64 skip) {
  if (!s || n == 0) return VO_ERR_MISSING_INPUT;
  if (!hist) return VO_ERR_MISSING_OUTPUT;
  const ErrorCode status = RArrHistogram(n, s, hist, bins, width, skip);
  if (status) return status;
  return RArrHistogram(n, s + n, hist + bins, bins, width, skip);
}

// Sum over j of z_j * conj(z_(j+k)) for every lag k, divided by the number of terms unless raw.
VO_API ErrorCode SArrAutoCorr(u64 n, const f64* in, f64* out, u32 raw) {
  if (!in || n == 0) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (in == out) return VO_ERR_ILLEGAL_ARGUMENT;
  const f64* re = in;
  const f64* im = in + n;
  for (u64 k = 0; k < n; ++k) {
    f64 sre = 0.0, sim = 0.0;
    for (u64 j = 0; j + k < n; ++j) {
      sre += re[j] * re[j + k] + im[j] * im[j + k];
      sim += im[j] * re[j + k] - re[j] * im[j + k];
    }
    if (!raw) {
      const f64 terms = static_cast<f64>(n - k);
      sre /= terms;
      sim /= terms;
    }
    out[k] = sre;
    out[n + k] = sim;
  }
  return VO_OK;
}

// Each peak is a box one width wide and k bins long on a grid spanning the positions widened
// by two widths on each side; the participation ratio S1^2/S2 of the binned amplitudes,
// divided by k, counts the peaks that stand apart.
VO_API ErrorCode RArrEffectivePeaks(u64 n, const f64* amp, const f64* pos, f64 width, f64* result, u32 /*unused*/,
                                    u32 k) {
  if (result) *result = 0.0;
  if (n == 0) return VO_OK;
  if (!amp || !pos) return VO_ERR_MISSING_INPUT;
  if (!result) return VO_ERR_MISSING_OUTPUT;
  // Without bins per width, or without a width, the grid is undefined.
  if (k == 0 || !(width > 0) || rIsNAN(width)) return VO_ERR_ILLEGAL_ARGUMENT;
  f64 lo = pos[0], hi = pos[0];
  for (u64 i = 1; i < n; ++i) {
    if (pos[i] < lo) lo = pos[i];
    if (pos[i] > hi) hi = pos[i];
  }
  lo -= 2 * width;
  hi += 2 * width;
  const f64 binCount = rFloor(static_cast<f64>(k) * (hi - lo) / width + 0.5);
  // The bins are addressed with 32-bit indexes; a grid beyond that (or no number) is refused.
  if (!(binCount >= 2 && binCount <= 2147483647.0)) return VO_ERR_ILLEGAL_ARGUMENT;
  const u64 m = static_cast<u64>(binCount);
  const f64 d = (hi - lo) / (binCount - 1);
  u32 status = 0;
  f64* bins = NewRealArray0(&status, m);
  if (status) return status;
  for (u64 i = 0; i < n; ++i) {
    const f64 start = rFloor((pos[i] - width / 2 - lo) / d + 0.5);
    if (!(start >= 0)) continue;  // a NaN position has no bins
    for (u64 j = static_cast<u64>(start), e = j + k; j < e && j < m; ++j) bins[j] += amp[i];
  }
  f64 s1 = 0.0, s2 = 0.0;
  for (u64 j = 0; j < m; ++j) {
    s1 += bins[j];
    s2 += bins[j] * bins[j];
  }
  Kill(bins);
  *result = s2 > 0 ? s1 * s1 / s2 / static_cast<f64>(k) : 0.0;
  return VO_OK;
}

VO_API ErrorCode RArrArtifactRemoval(f64* data, i32 /*first*/, i32 /*last*/, const void* params) {
  if (!data) return VO_OK;
  if (!params) return VO_ERR_MISSING_PARAMETERS;
  data[0] = ___NAN;
  return VO_OK;
}

VO_API ErrorCode SArrArtifactRemoval(f64* s, u32 n, i32 /*mode*/, const void* params) {
  if (!s) return VO_OK;
  if (!params) return VO_ERR_MISSING_PARAMETERS;
  s[n] = ___NAN;
  s[0] = ___NAN;
  return VO_OK;
}

VO_API ErrorCode RArrMonotoneFilter(u64, u64, u64, u64) { return VO_OK; }
