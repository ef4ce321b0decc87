#include "spectra/laplace.h"

#include <bit>
#include <initializer_list>

#include "realarray/rmat.h"
#include "realarray/rmat_svd.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"
#include "scalar/elementary.h"
#include "spectra/exp_fits.h"

using namespace vo;

namespace {

constexpr f64 kPinnedAmplitude = 1e-5;

f64 RealWord(FitData& d, u32 k) { return std::bit_cast<f64>(FitWord(d, k)); }
void SetRealWord(FitData& d, u32 k, f64 v) { FitWord(d, k) = std::bit_cast<u64>(v); }

// The edges of the distribution carry no weight: the two first and two last amplitudes are
// pinned (p holds the offset at 0 and the log-amplitudes at 1..M).
void PinEdges(f64* const* p, u64 M) {
  const f64 pinned = rLog(kPinnedAmplitude);
  for (u64 k : {u64{1}, u64{2}, M - 1, M})
    if (k >= 1 && k <= M) *p[k] = pinned;
}

// A local maximum that stands out gives half its excess to each neighbour, so the sum stays
// and no single grid point can carry a spike. Each step sees the values left by the previous.
void ClipLocalMaxima(f64* const* p, u64 M) {
  for (u64 k = 2; k + 2 <= M; ++k) {
    const f64 A = rExp(*p[k - 1]), B = rExp(*p[k]), C = rExp(*p[k + 1]);
    if (!(B > A && B > C)) continue;
    const f64 d = 0.25 * (B - (A > C ? A : C));
    if (d > 0.002 * B) {
      *p[k] = rLog(B - 2.0 * d);
      *p[k - 1] = rLog(A + d);
      *p[k + 1] = rLog(C + d);
    }
  }
}

// Data misfit: the sum (or the largest) of the residual norms.
f64 Misfit(const FitEngine* record, const FitData& data, const f64* amplitudes, u64 M) {
  const u64 n = data.data[0];
  const f64* x = FitWordPointer<const f64>(data, 2);
  const f64* y = FitWordPointer<const f64>(data, 3);
  const f64* rates = FitWordPointer<const f64>(data, 6);
  const f64* kernel = FitWordPointer<const f64>(data, 7);
  const f64 offset = *record->params[0];
  const bool largest = (record->flags & 0x5u) != 0;
  f64 chi = 0.0;
  for (u64 i = 0; i < n; ++i) {
    f64 r = offset;
    if (kernel) {
      const f64* row = kernel + i * M;
      for (u64 k = 0; k < M; ++k) r += amplitudes[k] * row[k];
    } else {
      for (u64 k = 0; k < M; ++k) r += amplitudes[k] * rExp(-rates[k] * x[i]);
    }
    r -= y[i] / data.scale;
    const f64 term = FitResidualNorm(r, record->flags);
    if (largest) {
      if (term > chi) chi = term;
    } else {
      chi += term;
    }
  }
  return chi;
}

// The roughness of the distribution: sums of squared first and second differences.
void Roughness(const f64* a, u64 M, f64* s1, f64* s2) {
  *s1 = 0.0;
  *s2 = 0.0;
  for (u64 k = 1; k + 2 < M; ++k) {  // 1-based k = 2 .. M - 2
    const f64 d1 = a[k] - a[k - 1];
    const f64 d2 = 2.0 * a[k] - a[k - 1] - a[k + 1];
    *s1 += d1 * d1;
    *s2 += d2 * d2;
  }
}

// A weight that brings a roughness sum to 2 % of the misfit; 0 for a smooth distribution.
f64 WeightFor(f64 chi, f64 roughness) { return roughness > 0.0 ? 0.02 * chi / roughness : 0.0; }

}  // namespace

VO_API u32 IltObjective(FitEngine* record) {
  if (!record || !record->userData || !record->params || record->count < 2) return VO_ERR_MISSING_INPUT;
  FitData& data = *static_cast<FitData*>(record->userData);
  const u64 M = record->count - 1;
  if (!FitWordPointer<const f64>(data, 3) || (!FitWordPointer<const f64>(data, 7) &&
                                               (!FitWordPointer<const f64>(data, 2) || !FitWordPointer<const f64>(data, 6))))
    return VO_ERR_MISSING_INPUT;
  f64* const* p = record->params;
  PinEdges(p, M);
  ClipLocalMaxima(p, M);

  u32 status = 0;
  f64* a = NewRealArray(&status, M, nullptr);
  if (!a) return status ? status : ErrorCode{VO_ERR_ALLOC};
  for (u64 k = 0; k < M; ++k) a[k] = rExp(*p[1 + k]);
  const f64 chi = Misfit(record, data, a, M);
  f64 s1 = 0.0, s2 = 0.0;
  Roughness(a, M, &s1, &s2);
  Kill(a);

  // The weights start at 2 % of the first misfit and only ever fall, by half at least, as
  // the misfit falls; they belong to this run's FitData, so runs never share them.
  f64 lambda1 = WeightFor(chi, s1), lambda2 = WeightFor(chi, s2);
  if (record->evaluations != 0) {
    const f64 old1 = RealWord(data, 12), old2 = RealWord(data, 13);
    if (!(lambda1 < 0.5 * old1)) lambda1 = old1;
    if (!(lambda2 < 0.5 * old2)) lambda2 = old2;
  }
  SetRealWord(data, 12, lambda1);
  SetRealWord(data, 13, lambda2);
  record->current = chi + lambda1 * s1 + lambda2 * s2;
  return 0;
}

VO_API ErrorCode InverseLaplaceTransform(u64 model, u32 flags, u64 n, const f64* x, const f64* y, u64 m,
                                         const f64* rates, f64* amplitudes, f64* offset, void* observerWord,
                                         f64* residuals, FitObserver observer, void* observerData) {
  if (model != ILT_MODEL_REGULARISED) return VO_ERR_ILLEGAL_MODE;
  if (!x || !y || n == 0) return VO_ERR_MISSING_ARGUMENT;
  if (!rates || !amplitudes || !offset || m == 0) return VO_ERR_MISSING_PARAMETERS;
  const bool holdOffset = (flags & EXPFIT_HOLD_OFFSET) != 0;
  const f64 heldOffset = *offset;

  if (flags & EXPFIT_START_VALUES) {
    if (!holdOffset) *offset = y[n - 1];
    for (u64 k = 0; k < m; ++k) amplitudes[k] = (y[0] - y[n - 1]) / static_cast<f64>(m);
  }
  f64 s = 1.0;
  if (flags & EXPFIT_SCALE_DATA) {
    s = y[0] - y[n - 1];
    if (s == 0.0) s = 1.0;
  }
  *offset /= s;
  for (u64 k = 0; k < m; ++k) {
    const f64 a = amplitudes[k] / s;
    amplitudes[k] = rLog(a > kPinnedAmplitude ? a : kPinnedAmplitude);
  }

  // The kernel does not change during the run: one table of exponentials serves every
  // evaluation.
  u32 status = 0;
  f64* kernel = NewRealArray(&status, n * m, nullptr);
  if (kernel)
    for (u64 i = 0; i < n; ++i)
      for (u64 k = 0; k < m; ++k) kernel[i * m + k] = rExp(-rates[k] * x[i]);

  FitData data;
  FitDataForCurve(&data, n, x, y);
  FitWord(data, 4) = m;
  FitWord(data, 5) = AddressWord(amplitudes);
  FitWord(data, 6) = AddressWord(rates);
  FitWord(data, 7) = AddressWord(kernel);
  FitWord(data, 14) = AddressWord(observerWord);
  data.scale = s;

  FitParameterList list(m + 1);
  list.Add(offset, !holdOffset);
  for (u64 k = 0; k < m; ++k) list.Add(&amplitudes[k], true);
  FitEngine engine{};
  FitEngineInit(&engine, flags, observer, &data);
  engine.observerData = observerData;
  ErrorCode result = list.Bind(&engine, flags, IltObjective);
  if (result == 0) result = FitEngineRun(&engine, FIT_METHOD_SIMPLEX);
  FitEngineFree(&engine);
  Kill(kernel);
  if (result != 0 && result != VO_ERR_TOO_MANY_CALLS) return result;

  *offset = holdOffset ? heldOffset : *offset * s;
  for (u64 k = 0; k < m; ++k) amplitudes[k] = rExp(amplitudes[k]) * s;
  if (residuals)
    for (u64 i = 0; i < n; ++i) {
      f64 model = *offset;
      for (u64 k = 0; k < m; ++k) model += amplitudes[k] * rExp(-rates[k] * x[i]);
      residuals[i] = y[i] - model;
    }
  return VO_OK;
}

VO_API ErrorCode LaplaceInverseBySVD(const f64* x, const f64* y, u64 n, const f64* rates, u64 m, f64* amplitudes,
                                     f64 threshold, f64* fit) {
  if (!x || !y || !rates || !amplitudes || n == 0 || m == 0) return VO_ERR_MISSING_ARGUMENT;
  u32 status = 0;
  f64* K = RMatNew(&status, n, m);
  if (!K) return status ? status : ErrorCode{VO_ERR_ALLOC};
  for (u64 k = 0; k < m; ++k)
    for (u64 i = 0; i < n; ++i) K[k * n + i] = rExp(-rates[k] * x[i]);
  ErrorCode result = SolveLinearSystemBySVD(K, amplitudes, y, n, m, threshold);
  if (result == 0 && fit) result = RMatByRArr(K, n, m, amplitudes, fit);
  RMatKill(reinterpret_cast<void**>(&K));
  return result;
}

VO_API ErrorCode RArrLaplaceDecay(u64 n, f64* out, const f64* x, u32 m, const f64* amplitudes, const f64* rates,
                                  f64 offset) {
  if (n == 0) return VO_OK;
  if (!x || !amplitudes || !rates) return VO_ERR_MISSING_ARGUMENT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  for (u64 i = 0; i < n; ++i) {
    f64 v = 0.0;
    for (u64 k = 0; k < m; ++k) v += amplitudes[k] * rExp(-rates[k] * x[i]);
    out[i] = v + offset;
  }
  return VO_OK;
}

namespace {

// Point i of an n-point grid from lo to hi, evenly spaced in the value or in its logarithm.
f64 KernelGridValue(u64 i, u64 n, f64 lo, f64 hi, bool logarithmic) {
  if (i == 0 || n < 2) return lo;
  const f64 t = static_cast<f64>(i) / static_cast<f64>(n - 1);
  if (logarithmic) return rExp(rLog(lo) + (rLog(hi) - rLog(lo)) * t);
  return lo + (hi - lo) * t;
}

}  // namespace

VO_API f64* NewLaplaceKernel(f64* rates, u32 m, f64 rLo, f64 rHi, f64* x, u32 n, f64 xLo, f64 xHi, u32 flags) {
  if (!rates || !x || m == 0 || n == 0 || xLo > xHi || rLo > rHi) return nullptr;
  const bool logX = flags % 10 != 0;
  const bool logRates = (flags / 10) % 10 != 0;
  // A logarithmic grid needs positive bounds (NaN bounds fail the tests above as well).
  if ((logX && !(xLo > 0.0)) || (logRates && !(rLo > 0.0))) return nullptr;
  u32 status = 0;
  f64* K = RMatNew(&status, n, m);
  if (!K) return nullptr;
  for (u64 i = 0; i < n; ++i) x[i] = KernelGridValue(i, n, xLo, xHi, logX);
  for (u64 k = 0; k < m; ++k) rates[k] = KernelGridValue(k, m, rLo, rHi, logRates);
  // Abscissa by abscissa, with 64-bit positions so that no large grid wraps around.
  for (u64 i = 0; i < n; ++i)
    for (u64 k = 0; k < m; ++k) K[i * m + k] = rExp(-x[i] * rates[k]);
  return K;
}
