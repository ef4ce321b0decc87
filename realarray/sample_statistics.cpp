#include "realarray/sample_statistics.h"

#include <cmath>

#include "realarray/rarr_means.h"
#include "runtime/special_reals.h"

namespace {

// Below this a divisor n + c counts as zero.
constexpr f64 kSmallestDivisor = 0.001;

// The sample standard deviation of the values with |x_i| < limit. A pass that keeps fewer
// than two values gives NaN or an infinity. Rounding can leave the sum of squared deviations
// a hair below zero when the kept values are all equal; that spread is 0, not NaN.
f64 ClippedStd(u64 n, const f64* x, f64 limit) {
  f64 sum = 0.0;
  f64 sumOfSquares = 0.0;
  f64 count = 0.0;
  for (u64 i = 0; i < n; ++i) {
    if (!(std::fabs(x[i]) < limit)) continue;
    sum += x[i];
    sumOfSquares += x[i] * x[i];
    count += 1.0;
  }
  f64 squaredDeviations = sumOfSquares - sum * sum / count;
  if (squaredDeviations < 0.0) squaredDeviations = 0.0;
  return std::sqrt(squaredDeviations / (count - 1.0));
}

}  // namespace

VO_API f64 pRArrVarianceCorr(u64 n, const f64* x, f64 c, f64* meanOut) {
  const f64 divisor = static_cast<f64>(n) + c;
  if (!x || n == 0 || !(divisor >= kSmallestDivisor)) return ___NAN;
  const f64 mean = RArrMeanA(n, x);
  if (meanOut) *meanOut = mean;
  f64 sum = 0.0;
  for (u64 i = 0; i < n; ++i) sum += (x[i] - mean) * (x[i] - mean);
  return sum / divisor;
}

VO_API f64 pRArrStdCorr(u64 n, const f64* x, f64 c, f64* meanOut) {
  if (!x || n < 2) return ___NAN;
  return std::sqrt(pRArrVarianceCorr(n, x, c, meanOut));
}

VO_API f64 pRArrCovariance(u64 n, const f64* x, const f64* y) {
  if (n == 0 || !x || !y) return ___NAN;
  const f64 meanX = RArrMeanA(n, x);
  const f64 meanY = RArrMeanA(n, y);
  f64 sum = 0.0;
  for (u64 i = 0; i < n; ++i) sum += (x[i] - meanX) * (y[i] - meanY);
  return sum / static_cast<f64>(n);
}

// The clipping is around zero, not around the mean: the callers pass residuals. A pass only
// depends on sigma, so once sigma stops changing (or turns NaN) the remaining passes would
// repeat it and are skipped. A zero sigma means every value has the same magnitude; clipping
// at a zero limit would keep nothing, so the spread 0 is the answer.
VO_API f64 pRArrStdThreshold(u64 n, const f64* x, f64 t, u64 passes) {
  f64 sigma = pRArrStdCorr(n, x, -1.0, nullptr);
  if (rIsNAN(sigma)) return sigma;
  for (u64 pass = 0; pass < passes; ++pass) {
    if (sigma == 0.0) return 0.0;
    const f64 next = ClippedStd(n, x, std::fabs(sigma * t));
    if (next == sigma || std::isnan(next)) return next;
    sigma = next;
  }
  return sigma;
}
