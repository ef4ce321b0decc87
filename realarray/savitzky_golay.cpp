#include "realarray/savitzky_golay.h"

#include <cmath>

#include "realarray/rarr.h"
#include "realarray/rarr_elementwise.h"
#include "realarray/rarr_sort.h"
#include "realarray/rmat.h"
#include "realarray/rmat_eigen.h"
#include "realarray/smoothing.h"
#include "runtime/memory.h"
#include "scalar/factorials.h"
#include "runtime/integer_rounding.h"
#include "realarray/sample_statistics.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

// A work block released when it goes out of scope.
struct Owned {
  f64* p = nullptr;
  Owned() = default;
  explicit Owned(f64* block) : p(block) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { Kill(p); }
};

// k! for any order; orders past 170 overflow to infinity.
f64 FactorialOf(u64 k) { return k > 170 ? ___PlsINF : rFactorial(static_cast<i64>(k)); }

f64 SquaredNorm(u64 n, const f64* c) {
  f64 sum = 0.0;
  for (u64 i = 0; i < n; ++i) sum += c[i] * c[i];
  return sum;
}

}  // namespace

// ---- Coefficient sets -----------------------------------------------------------------------

// The set solves the normal equations (Xt X) z = e_k of the power basis X(i, j) = x_i^j;
// c = X z is then the weight vector of the k-th polynomial coefficient at the evaluation
// point, and k! c the weights of the k-th derivative. A derivative above the order has no
// place in z, and fewer than P + 1 points leave Xt X singular: both are refused up front.
f64* vo::NewSGcoefficients(u64 k, u64 N, u64 P, f64 delta, f64* norm, u32* status) {
  *status = VO_OK;
  if (k > P || P >= N) {
    *status = VO_ERR_ILLEGAL_ARGUMENT;
    return nullptr;
  }
  const u64 cols = P + 1;
  Owned X(RMatNew(status, N, cols));
  if (!X.p) return nullptr;
  const f64 middle = (static_cast<f64>(N) - 1.0) / 2.0;
  for (u64 i = 0; i < N; ++i) {
    const f64 x = static_cast<f64>(i) - middle - delta;
    for (u64 j = 0; j < cols; ++j) X.p[j * N + i] = ruPower(x, j);
  }
  Owned G(RMatNewGram(status, cols, N, X.p));
  if (!G.p) return nullptr;
  Owned z(RArrNew0(status, cols));
  if (!z.p) return nullptr;
  z.p[k] = 1.0;
  *status = RMatInvert(G.p, cols, z.p, 1);
  if (*status != VO_OK) return nullptr;
  f64* c = RArrNew(status, N);
  if (!c) return nullptr;
  RMatByRArr(X.p, N, cols, z.p, c);
  const f64 scale = FactorialOf(k);
  for (u64 i = 0; i < N; ++i) c[i] *= scale;
  if (norm) *norm = std::sqrt(SquaredNorm(N, c));
  return c;
}

VO_API f64* RArrNewSGcoeff(u64 k, u64 N, u64 P, f64 delta, f64* norm) {
  u32 status = VO_OK;
  return NewSGcoefficients(k, N, P, delta, norm, &status);
}

// Computed in doubles; a NaN width gives the smallest count (which no order fits) and a huge
// one saturates (no allocation serves it), so the conversion is always defined.
VO_API u64 RArrSGpoints(u64 k, f64 width, u64* order) {
  const u64 o = k > ~u64{0} - 3 ? ~u64{0} : k + 3;
  if (order) *order = o;
  const f64 points = static_cast<f64>(k) + 3.0 + std::floor(1.0 + std::fabs(width));
  return uRealRoundToQword(points, nullptr) | 1;
}

// ---- Filter with its own end sets -------------------------------------------------------------

namespace {

struct Window {
  u64 points;
  u64 order;
};

// At least 3 points, odd, no more than the data hold; the order is capped at the point count
// (a window that still cannot carry it is refused by the coefficient sets).
Window EffectiveWindow(u64 n, u64 N, u64 P) {
  if (N < 3) N = 3;
  N |= 1;
  if (N > n) N = (n - 1) | 1;
  if (N < P) P = N;
  return {N, P};
}

// What a filter run reports besides its output: the norm of the last set, and the middle
// coefficient and norm of the central set (0 until it is made).
struct FilterReport {
  bool anySet = false;  // whether a set was made, so that norm holds its norm
  f64 norm = 0.0;
  f64 centre = 0.0;
  f64 centreNorm = 0.0;
};

class EndsFilter {
 public:
  EndsFilter(u64 n, const f64* src, f64* out, f64 delta, u64 k, Window w, FilterReport& report)
      : n_(n), src_(src), out_(out), delta_(delta), k_(k), w_(w), half_((w.points - 1) / 2), report_(report) {}

  // The left end from the first window, the centre by sliding, the right end from the last
  // window. Each set is made, used and released in turn.
  ErrorCode Run() {
    for (u64 j = 0; j < half_; ++j) {
      if (const ErrorCode s = ApplyAt(delta_ - static_cast<f64>(half_ - j), j, j + 1, 0)) return s;
    }
    if (const ErrorCode s = ApplyCentre()) return s;
    for (u64 j = n_ - half_; j < n_; ++j) {
      const f64 offset = delta_ + static_cast<f64>(j + 1 - (n_ - half_));
      if (const ErrorCode s = ApplyAt(offset, j, j + 1, n_ - w_.points)) return s;
    }
    return VO_OK;
  }

 private:
  f64 Dot(const f64* c, u64 first) const {
    f64 sum = 0.0;
    for (u64 i = 0; i < w_.points; ++i) sum += c[i] * src_[first + i];
    return sum;
  }

  // Outputs [from, to) of one fixed window that starts at `first`.
  ErrorCode ApplyAt(f64 offset, u64 from, u64 to, u64 first) {
    u32 status = VO_OK;
    Owned c(NewSGcoefficients(k_, w_.points, w_.order, offset, &report_.norm, &status));
    if (!c.p) return status;
    report_.anySet = true;
    for (u64 j = from; j < to; ++j) out_[j] = Dot(c.p, first);
    return VO_OK;
  }

  ErrorCode ApplyCentre() {
    u32 status = VO_OK;
    Owned c(NewSGcoefficients(k_, w_.points, w_.order, delta_, &report_.norm, &status));
    if (!c.p) return status;
    report_.anySet = true;
    report_.centre = c.p[half_];
    report_.centreNorm = report_.norm;
    for (u64 j = half_; j + half_ < n_; ++j) out_[j] = Dot(c.p, j - half_);
    return VO_OK;
  }

  u64 n_;
  const f64* src_;
  f64* out_;
  f64 delta_;
  u64 k_;
  Window w_;
  u64 half_;
  FilterReport& report_;
};

ErrorCode FilterWithOwnEnds(u64 n, const f64* in, f64* out, f64 delta, u64 k, u64 P, u64 N, u32 flags,
                            FilterReport& report) {
  if (!in || n == 0) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  const Window w = EffectiveWindow(n, N, P);
  if (k > w.order || w.order >= w.points) return VO_ERR_ILLEGAL_ARGUMENT;
  u32 status = VO_OK;
  Owned copy;
  if (in == out) {
    copy.p = RArrNewCopy(&status, n, in);
    if (!copy.p) return status;
  }
  status = EndsFilter(n, copy.p ? copy.p : in, out, delta, k, w, report).Run();
  if (status != VO_OK) return status;
  // By default a higher derivative comes out as its Taylor coefficient.
  if (!(flags & SG_UNSCALED_DERIVATIVE) && k >= 2) {
    const f64 scale = 1.0 / FactorialOf(k);
    for (u64 j = 0; j < n; ++j) out[j] *= scale;
    report.norm *= scale;
  }
  return VO_OK;
}

}  // namespace

// The output and the norm are only touched once the window is accepted; a failed set leaves
// the outputs written so far and the norm of the last set made.
VO_API ErrorCode RArrSavitskyGolayEx(u64 n, const f64* in, f64* out, f64* norm, f64 delta, u64 k, u64 P, u64 N,
                                     u32 flags, f64* centre) {
  if (centre) *centre = 0.0;
  FilterReport report;
  const ErrorCode status = FilterWithOwnEnds(n, in, out, delta, k, P, N, flags, report);
  if (norm && report.anySet) *norm = report.norm;
  if (centre) *centre = report.centre;
  return status;
}

// ---- One set convolved over the array ---------------------------------------------------------

VO_API ErrorCode RArrSavitskyGolay(u64 n, const f64* in, f64* out, f64 width, u64 k, u64* order, u64* points,
                                   f64* norm, u32 flags, f64 delta) {
  u64 ownOrder = 0;
  u64 ownPoints = 0;
  f64 ownNorm = 0.0;
  if (flags & SG_KEEP_WINDOW) {
    if (!order || !points) return VO_ERR_MISSING_INPUT;
  } else {
    if (!order) order = &ownOrder;
    if (!points) points = &ownPoints;
    *points = RArrSGpoints(k, width > 0.5 ? width : 0.5, order);  // a NaN width counts as 0.5
  }
  if (!norm) norm = &ownNorm;
  u32 status = VO_OK;
  Owned c(NewSGcoefficients(k, *points, *order, delta, norm, &status));
  if (!c.p) return status;
  status = RArrConvolute(n, in, out, *points, c.p);
  if (status == VO_OK && !(flags & SG_UNSCALED_DERIVATIVE) && k >= 1) {
    const f64 scale = 1.0 / FactorialOf(k);
    for (u64 j = 0; j < n; ++j) out[j] *= scale;
    *norm *= scale;
  }
  return status;
}

// ---- Noise estimates ----------------------------------------------------------------------------

// Under white noise of deviation sigma, the residual y_j - sum c_i y_i at a central point
// has the deviation sigma sqrt(1 + |c|^2 - 2 c_h), with c the central set. The norm of the
// last set made (the end point's, whose fit leans far more on its own sample) would put the
// estimate 12-25% below sigma: it describes none of the central residuals. A window that
// interpolates (P + 1 points) leaves no residual and cannot measure noise.
VO_API ErrorCode RArrNoiseEstimateBySavitskyGolay(u64 n, const f64* data, f64* noise, f64* smoothOut, u64 P, u64 N,
                                                  u64 passes, f64 factor) {
  if (!data || n == 0) return VO_ERR_MISSING_INPUT;
  if (!noise) return VO_ERR_MISSING_OUTPUT;
  const Window w = EffectiveWindow(n, N, P);
  if (w.order + 1 >= w.points) return VO_ERR_ILLEGAL_ARGUMENT;
  u32 status = VO_OK;
  Owned smooth(RArrNew(&status, n));
  if (!smooth.p) return status;
  Owned residual(RArrNew(&status, n));
  if (!residual.p) return status;
  FilterReport report;
  status = FilterWithOwnEnds(n, data, smooth.p, 0.0, 0, P, N, 0, report);
  if (status != VO_OK) return status;
  RArrSub(n, data, smooth.p, residual.p);
  const f64 sigma = pRArrStdThreshold(n, residual.p, factor, passes);
  *noise = sigma / std::sqrt(1.0 + report.centreNorm * report.centreNorm - 2.0 * report.centre);
  if (smoothOut) RArrCopy(n, smooth.p, smoothOut);
  return VO_OK;
}

namespace {

constexpr f64 kTwoSqrtPi = 3.544907701811032;

// The spread of sorted differences between two band edges, scaled to the sample count.
f64 SortedSpread(u64 n, const f64* d, u64 lower, u64 upper, u64 count) {
  return static_cast<f64>(n - 1) * (d[upper] - d[lower]) / static_cast<f64>(count);
}

// The lag differences data_i - data_(i+lag) in the first n - lag places, zeros in the rest,
// sorted ascending.
void SortedLagDifferences(u64 n, const f64* data, f64* d, i64 lag) {
  RArrZero(n, d);
  RArrSelfDiff(n, data, d, lag);
  RArrIpHeapSort(n, d, 1);
}

}  // namespace

// The zero differences (flat stretches, and the unpaired places) form a band in the sorted
// first differences; the spread is read over w places on either side of it. The unpaired
// places are set to 0 so that they fall inside that band.
VO_API ErrorCode RArrNoiseEstimateBySorting(u64 n, const f64* data, f64* noise, u64 correct) {
  if (n < 16 || !data) return VO_ERR_MISSING_INPUT;
  if (!noise) return VO_ERR_MISSING_OUTPUT;
  u32 status = VO_OK;
  Owned d(RArrNew(&status, n));
  if (!d.p) return status;
  const u64 w = n / 20 < 8 ? 8 : n / 20;

  SortedLagDifferences(n, data, d.p, 1);
  u64 hi = n - 1;
  while (hi > 0 && d.p[hi - 1] > 0.0) --hi;
  u64 lo = 0;
  while (lo < n - 1 && d.p[lo + 1] < 0.0) ++lo;
  const u64 upper = hi + w < n ? hi + w : n - 1;
  const u64 lower = lo >= w ? lo - w : 0;
  const u64 count = (upper - lower) - (hi - lo) + 1;
  const f64 s1 = SortedSpread(n, d.p, lower, upper, count);

  SortedLagDifferences(n, data, d.p, 8);
  const f64 s8 = SortedSpread(n, d.p, lower, upper, count);

  const f64 ratio = 10.0 * s1 > s8 ? s8 / s1 : 10.0;
  f64 estimate = (correct && ratio > 1.0) ? (s8 + 0.25 * ratio * (s8 - s1)) / kTwoSqrtPi : s8 / kTwoSqrtPi;
  const f64 resolution = 1e-10 * (d.p[n - 1] - d.p[0]);
  if (resolution >= estimate) estimate = resolution;
  *noise = estimate;
  return VO_OK;
}
