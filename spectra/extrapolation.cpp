#include "spectra/extrapolation.h"

#include <algorithm>
#include <cmath>

#include "integer/int_arrays.h"
#include "realarray/rarr.h"
#include "runtime/memory.h"
#include "scalar/orthogonal_polynomials.h"
#include "spectra/linear_fits.h"

using namespace vo;

VO_API ErrorCode ExtrapToZeroByCheby(const f64* x, const f64* y, f64* value, u64 n, u64 degree) {
  if (!x || !y) return VO_ERR_MISSING_INPUT;
  if (!value) return VO_ERR_MISSING_OUTPUT;
  if (n == 0 || x[n - 1] == 0.0) return VO_ERR_ILLEGAL_PARAMETERS;
  // Fewer points than coefficients leave the normal equations singular; say so before
  // building them (a large degree would cost much for nothing).
  if (degree >= n) return VO_ERR_ILLEGAL_ARGUMENT;
  const f64 one = 1.0;
  u32 status = VO_OK;
  f64* coefficients = RArrNew0(&status, degree + 1);
  f64* weights = coefficients ? NewRealArray(&status, n, &one) : nullptr;
  f64* scaled = weights ? RArrNew(&status, n) : nullptr;
  if (scaled) {
    // The last point sits at 1, where the Chebyshev basis is well conditioned.
    for (u64 i = 0; i < n; ++i) scaled[i] = x[i] / x[n - 1];
    status = MultiLinearFitChebyshev(degree + 1, coefficients, n, scaled, y, weights);
    if (status == VO_OK) *value = rChebyshevTSeries(0.0, coefficients, degree);
  }
  Kill(scaled);
  Kill(weights);
  Kill(coefficients);
  return status;
}

namespace {

// The centre value lo + b width of the fullest of m bins over [lo, hi] (the first on a tie);
// values that are not numbers fall into bin 0.
f64 MostFrequent(const f64* values, u64 m, u32* counts) {
  const f64 lo = *std::min_element(values, values + m), hi = *std::max_element(values, values + m);
  const f64 width = (hi - lo) / static_cast<f64>(m);
  std::fill(counts, counts + m, 0u);
  for (u64 i = 0; i < m; ++i) {
    const f64 b = std::floor((values[i] - lo) / width);
    const u64 bin = !(b >= 0.0) ? 0 : (b >= static_cast<f64>(m - 1) ? m - 1 : static_cast<u64>(b));
    ++counts[bin];
  }
  const u64 best = static_cast<u64>(std::max_element(counts, counts + m) - counts);
  return lo + static_cast<f64>(best) * width;
}

}  // namespace

VO_API ErrorCode RArrExt2ZeroByLinearFit(const f64* x, const f64* y, u64 n, f64* intercept, f64* slope) {
  if (!x || !y) return VO_ERR_MISSING_ARGUMENT;
  if (!intercept || !slope) return VO_ERR_MISSING_PARAMETERS;
  if (n < 2) return VO_ERR_ILLEGAL_ARGUMENT;
  const u64 m = n - 1;
  u32 status = VO_OK;
  f64* slopes = RArrNew(&status, m);
  f64* intercepts = slopes ? RArrNew(&status, m) : nullptr;
  u32* counts = intercepts ? IArrAlloc(&status, m, nullptr) : nullptr;
  if (counts) {
    for (u64 k = 2; k <= n; ++k) LinearRegression(x, y, k, &slopes[k - 2], &intercepts[k - 2], nullptr);
    *intercept = MostFrequent(intercepts, m, counts);
    *slope = MostFrequent(slopes, m, counts);
  } else if (status == VO_OK) {
    status = VO_ERR_ALLOC;
  }
  Kill(counts);
  Kill(intercepts);
  Kill(slopes);
  return status;
}
