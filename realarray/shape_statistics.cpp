/*
 * Computes descriptive statistics of real arrays and stick spectra. RArrStatistics gathers
 * extremes, sums and variation in one pass, while RArrVariance takes a second pass about the mean
 * from RArrMeanA. The three variation routines share SumOfSteps and differ only in how each step
 * counts. The stick routines find the weighted mean first, then feed offsets from it into a
 * Moments accumulator and scale by the inverse total weight. RArrShapeSticksM1toM4 reuses
 * RArrSticksM1toM4, and RArrShapeProps runs the same accumulator over a box-broadened grid
 * profile.
 */
#include "realarray/shape_statistics.h"

#include <algorithm>
#include <cmath>

#include "realarray/rarr.h"
#include "realarray/rarr_means.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"

namespace {

// A NaN stays NaN, because the comparison fails and v is returned unchanged.
f64 Magnitude(f64 v) { return v < 0 ? -v : v; }

// The sign of d as a factor: -1 below 0, +1 otherwise.
f64 SignOf(f64 d) { return d < 0 ? -1.0 : 1.0; }

// Sums of the moments of the offsets d with weights p.
struct Moments {
  // Weighted sums of |d|, d^2, sign·d^2, d^3, |d|^3, d^4 and sign·d^4, in that order;
  // Scale(1/total) turns them into weighted means.
  f64 a1 = 0, m2 = 0, s2 = 0, m3 = 0, a3 = 0, m4 = 0, s4 = 0;
  void Add(f64 d, f64 p) {
    const f64 d2 = d * d, sign = SignOf(d);
    a1 += Magnitude(d) * p;
    m2 += d2 * p;
    s2 += sign * d2 * p;
    m3 += d2 * d * p;
    a3 += Magnitude(d2 * d) * p;
    m4 += d2 * d2 * p;
    s4 += sign * d2 * d2 * p;
  }
  void Scale(f64 f) {
    a1 *= f;
    m2 *= f;
    s2 *= f;
    m3 *= f;
    a3 *= f;
    m4 *= f;
    s4 *= f;
  }
};

void SetIfGiven(f64* p, f64 v) {
  if (p) *p = v;
}

// Step gets each difference x[i] - x[i-1]; one value gives 0. For {1, 4, 2} the steps are 3 and
// -2, so the variation is 5, the rising part 3 and the falling part 2.
template <typename Step>
f64 SumOfSteps(u64 n, const f64* x, Step step) {
  if (n == 0 || !x) return 0.0;
  f64 sum = 0.0;
  for (u64 i = 1; i < n; ++i) sum += step(x[i] - x[i - 1]);
  return sum;
}

}  // namespace

VO_API ErrorCode RArrStatistics(u64 n, const f64* x, RArrStatisticsRecord* record) {
  if (!x || n == 0) return VO_ERR_MISSING_INPUT;
  if (!record) return VO_ERR_MISSING_OUTPUT;
  RArrStatisticsRecord r{};
  r.maximum = r.minimum = x[0];
  r.smallestMagnitude = Magnitude(x[0]);
  // The first element seeds every running value, and r{} starts every index at 0. The strict
  // comparisons below therefore keep the first occurrence on ties.
  f64 sum = x[0], squares = x[0] * x[0], variation = 0.0;
  for (u64 i = 1; i < n; ++i) {
    // Since maximum >= minimum always holds, a value above the maximum cannot also be below the
    // minimum.
    if (x[i] > r.maximum) {
      r.maximum = x[i];
      r.maximumIndex = i;
    } else if (x[i] < r.minimum) {
      r.minimum = x[i];
      r.minimumIndex = i;
    }
    if (Magnitude(x[i]) < r.smallestMagnitude) {
      r.smallestMagnitude = Magnitude(x[i]);
      r.smallestMagnitudeIndex = i;
    }
    sum += x[i];
    squares += x[i] * x[i];
    variation += Magnitude(x[i] - x[i - 1]);
  }
  // The largest magnitude must be |maximum| or |minimum|, so no per-element tracking is needed. On
  // a tie the maximum's index wins.
  r.largestMagnitude = Magnitude(r.maximum);
  r.largestMagnitudeIndex = r.maximumIndex;
  if (Magnitude(r.minimum) > r.largestMagnitude) {
    r.largestMagnitude = Magnitude(r.minimum);
    r.largestMagnitudeIndex = r.minimumIndex;
  }
  const f64 count = static_cast<f64>(n);
  r.range = r.maximum - r.minimum;
  r.magnitudeRange = r.largestMagnitude - r.smallestMagnitude;
  r.mean = sum / count;
  r.rms = std::sqrt(squares / count);
  // The one-pass form mean(x^2) - mean^2. RArrVariance instead uses two passes about the mean.
  r.variance = squares / count - r.mean * r.mean;
  r.totalVariation = variation;
  *record = r;
  return VO_OK;
}

VO_API f64 RArrVariance(u64 n, const f64* x, f64* mean) {
  if (!x || n == 0) return ___NAN;
  const f64 m = RArrMeanA(n, x);
  if (mean) *mean = m;
  f64 sum = 0.0;
  for (u64 i = 0; i < n; ++i) sum += (x[i] - m) * (x[i] - m);
  return sum / static_cast<f64>(n);
}

// One value gives NaN here, although RArrVariance returns 0 for it.
VO_API f64 RArrStd(u64 n, const f64* x, f64* mean) {
  if (!x || n < 2) return ___NAN;
  return std::sqrt(RArrVariance(n, x, mean));
}

VO_API f64 RArrVariation(u64 n, const f64* x) { return SumOfSteps(n, x, [](f64 d) { return Magnitude(d); }); }
VO_API f64 RArrVariationPls(u64 n, const f64* x) { return SumOfSteps(n, x, [](f64 d) { return d > 0 ? d : 0.0; }); }
VO_API f64 RArrVariationMns(u64 n, const f64* x) { return SumOfSteps(n, x, [](f64 d) { return d < 0 ? -d : 0.0; }); }

// ---- Sticks ----------------------------------------------------------------------------------

VO_API ErrorCode RArrSticksM1toM4(u64 n, const f64* x, const f64* w, f64* mean, f64* a1, f64* m2, f64* s2, f64* m3,
                                  f64* a3, f64* m4, f64* s4) {
  // Zeroing first leaves every given output at 0 on each early return. An empty input returns
  // VO_OK before the pointers are checked.
  for (f64* p : {mean, a1, m2, s2, m3, a3, m4, s4}) SetIfGiven(p, 0.0);
  if (n == 0) return VO_OK;
  if (!x || !w) return VO_ERR_MISSING_INPUT;
  f64 total = 0.0, first = 0.0;
  for (u64 i = 0; i < n; ++i) {
    total += w[i];
    first += w[i] * x[i];
  }
  // Written as a negation so that a NaN total is refused as well.
  if (!(total > 0.0)) return VO_ERR_ILLEGAL_DATA;
  const f64 mu = first / total;
  Moments m;
  for (u64 i = 0; i < n; ++i) m.Add(x[i] - mu, w[i]);
  m.Scale(1.0 / total);
  SetIfGiven(mean, mu);
  SetIfGiven(a1, m.a1);
  SetIfGiven(m2, m.m2);
  SetIfGiven(s2, m.s2);
  SetIfGiven(m3, m.m3);
  SetIfGiven(a3, m.a3);
  SetIfGiven(m4, m.m4);
  SetIfGiven(s4, m.s4);
  return VO_OK;
}

VO_API f64 RArrShapeSticksM1toM4(u64 n, const f64* x, const f64* w, f64* mean, f64* a1, f64* s2, f64* m3, f64* a3,
                                 f64* m4, f64* s4) {
  f64 mu, m1, v2, f2, v3, b3, v4, f4;
  // v2 receives the second central moment, which every normalisation below divides by.
  if (RArrSticksM1toM4(n, x, w, &mu, &m1, &v2, &f2, &v3, &b3, &v4, &f4) != VO_OK) {
    for (f64* p : {mean, a1, s2, m3, a3, m4, s4}) SetIfGiven(p, 0.0);
    return ___NAN;
  }
  const f64 sd = std::sqrt(v2);
  SetIfGiven(mean, mu);
  SetIfGiven(a1, m1 / sd);
  SetIfGiven(s2, f2 / v2);
  SetIfGiven(m3, v3 / (v2 * sd));
  SetIfGiven(a3, b3 / (v2 * sd));
  SetIfGiven(m4, v4 / (v2 * v2));
  SetIfGiven(s4, f4 / (v2 * v2));
  return sd;
}

VO_API ErrorCode RArrShapeProps(u64 n, const f64* w, const f64* x, f64 width, f64* mean, f64* points, f64* a1,
                                f64* sd, f64* s2, f64* m3, f64* a3, f64* skewRatio, f64* m4, f64* s4,
                                u64 resolution) {
  for (f64* p : {mean, points, a1, sd, s2, m3, a3, skewRatio, m4, s4}) SetIfGiven(p, 0.0);
  if (n == 0) return VO_OK;
  if (!x || !w) return VO_ERR_MISSING_INPUT;
  for (u64 i = 0; i < n; ++i)
    if (w[i] < 0) return VO_ERR_ILLEGAL_DATA;
  if (!(width > 0.0) || resolution == 0) return VO_ERR_ILLEGAL_PARAMETERS;
  // Three widths of margin on each side keep every box inside the grid.
  const f64 lo = *std::min_element(x, x + n) - 3.0 * width, hi = *std::max_element(x, x + n) + 3.0 * width;
  // The profile grows as the width shrinks against the spread of the positions: refuse it
  // before it outgrows any sensible size (a spread that is not finite included).
  const f64 wanted = std::floor(static_cast<f64>(resolution) * (hi - lo) / width + 0.5);
  // A NaN or infinite spread fails this comparison too. Example: resolution 10, span 20, width 1
  // gives 200, so N = 201 and dx = 0.1.
  if (!(wanted < static_cast<f64>(vo::kMaxShapeProfilePoints))) return VO_ERR_ILLEGAL_PARAMETERS;
  u64 N = static_cast<u64>(wanted);
  if (N % 2 == 0) ++N;
  const f64 dx = (hi - lo) / static_cast<f64>(N - 1);
  u32 status = VO_OK;
  f64* profile = RArrNew0(&status, N);
  if (!profile) return status;
  for (u64 i = 0; i < n; ++i) {
    // The box covers grid cells k1..k2, the rounded positions of x ± width/2. With dx 0.1, width 1
    // and x = lo + 3, k1 = 25 and k2 = 35, giving 11 cells. A negative k1 starts at cell 0.
    const f64 k1 = std::floor((x[i] - lo - width / 2) / dx + 0.5), k2 = std::floor((x[i] - lo + width / 2) / dx + 0.5);
    for (u64 k = static_cast<u64>(std::max(k1, 0.0)); static_cast<f64>(k) <= k2 && k < N; ++k) profile[k] += w[i];
  }
  f64 S0 = 0.0, S2 = 0.0, first = 0.0, xk = lo;
  for (u64 k = 0; k < N; ++k, xk += dx) {
    S0 += profile[k];
    S2 += profile[k] * profile[k];
    first += xk * profile[k];
  }
  if (!(S0 > 0.0)) {
    Kill(profile);
    return VO_ERR_ILLEGAL_DATA;
  }
  const f64 mu = first / S0;
  Moments m;
  f64 u = lo - mu;
  for (u64 k = 0; k < N; ++k, u += dx) m.Add(u, profile[k]);
  m.Scale(1.0 / S0);
  Kill(profile);
  const f64 deviation = std::sqrt(m.m2);
  SetIfGiven(mean, mu);
  // S0^2/S2 is the effective number of occupied cells, expressed in widths. A lone stick filling
  // 11 equal cells gives 11/10 = 1.1.
  SetIfGiven(points, S0 * S0 / S2 / static_cast<f64>(resolution));
  SetIfGiven(sd, deviation);
  SetIfGiven(a1, m.a1 / deviation);
  SetIfGiven(s2, m.s2 / m.m2);
  SetIfGiven(m3, m.m3 / (m.m2 * deviation));
  SetIfGiven(a3, m.a3 / (m.m2 * deviation));
  // Since |m3| <= a3, this ratio lies in [-1, 1].
  SetIfGiven(skewRatio, m.m3 / m.a3);
  SetIfGiven(m4, m.m4 / (m.m2 * m.m2));
  SetIfGiven(s4, m.s4 / m.m4);
  return VO_OK;
}

VO_API ErrorCode RArrShapesChebyshev(u64 n, const f64* x, const f64* w, u32 order, f64* a, f64* b) {
  if (n == 0 || !x || !w) return VO_ERR_MISSING_INPUT;
  if (!a || !b) return VO_ERR_MISSING_OUTPUT;
  // An order below 3 is treated as 2, so a then needs 3 slots and b needs 1.
  if (order < 3) order = 2;
  f64 total = 0.0;
  for (u64 i = 0; i < n; ++i) total += w[i];
  // Only an exact zero is refused; negative weights pass.
  if (total == 0.0) return VO_ERR_DIVISION_BY_ZERO;
  f64 mu = 0.0, squares = 0.0;
  for (u64 i = 0; i < n; ++i) {
    const f64 p = w[i] / total;
    mu += x[i] * p;
    squares += p * p;
  }
  f64 variance = 0.0;
  for (u64 i = 0; i < n; ++i) variance += (x[i] - mu) * (x[i] - mu) * (w[i] / total);
  const f64 deviation = std::sqrt(variance);
  // The effective number of sticks is 1 / sum p^2; four equal weights give 1/0.25 = 4.
  a[0] = 1.0 / squares;
  a[1] = mu;
  a[2] = deviation;
  std::fill(a + 3, a + order + 1, 0.0);
  std::fill(b, b + (order + 1) / 2, 0.0);
  // Multiplying by s maps each offset to t = (x - mu)/(sqrt2 sd).
  const f64 s = 1.0 / (std::sqrt(2.0) * deviation);
  for (u64 i = 0; i < n; ++i) {
    const f64 p = w[i] / total, t = s * (x[i] - mu), sign = SignOf(t);
    // T_0 = 1 and T_1 = t; each pass applies T_k = 2t T_(k-1) - T_(k-2).
    f64 previous = 1.0, current = t;
    b[0] += Magnitude(t) * p;
    for (u32 k = 2; k <= order; ++k) {
      const f64 next = 2.0 * t * current - previous;
      previous = current;
      current = next;
      if (k >= 3) a[k] += current * p;
      // Odd k goes to b[(k-1)/2], so T_3 lands in b[1] and T_5 in b[2], while b[0] holds the mean
      // |t|.
      if (k % 2 == 1) b[(k - 1) / 2] += sign * current * p;
    }
  }
  return VO_OK;
}
