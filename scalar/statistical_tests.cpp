#include "scalar/statistical_tests.h"

#include <algorithm>
#include <cmath>

#include "runtime/special_reals.h"
#include "scalar/distributions.h"
#include "scalar/elementary.h"
#include "scalar/incomplete_gamma_beta.h"

namespace {

constexpr f64 kSqrt2Pi = 2.5066282746310007;
// The inflation search refines its growth step from 2 down to this.
constexpr f64 kFinestGrowth = 1.01;

}  // namespace

// The p-value is the upper tail itself, not 1 less the distribution function, so that small
// p-values keep their digits.
VO_API ErrorCode pTestChiSquare(u64 dof, u64 m, const f64* obs, const f64* model, f64 variance, f64* pValue,
                                f64* reduced) {
  if (dof == 0 || m == 0) return VO_ERR_ILLEGAL_PARAMETERS;
  if (!obs || !model || variance == 0.0) return VO_ERR_MISSING_INPUT;
  if (!pValue) return VO_ERR_MISSING_OUTPUT;
  f64 chi2 = 0.0;
  for (u64 i = 0; i < m; ++i) chi2 += (obs[i] - model[i]) * (obs[i] - model[i]) / variance;
  const f64 degrees = static_cast<f64>(dof);
  *pValue = rGammaIncQ(0.5 * degrees, 0.5 * chi2);
  if (reduced) *reduced = chi2 / degrees;
  return VO_OK;
}

// The quantile z of the normal distribution at p from the rational approximation, then the
// factor F = exp(2 g/(n - 1)), g = z sqrt(n - 1 + (z^2 - 3)/6), at least 1.
VO_API ErrorCode pAnovaTest(u64 n, f64 p, const f64* a, f64 s, const f64* C, u64 m, f64* out) {
  if (n < 2) return VO_ERR_ILLEGAL_PARAMETERS;
  if (!rIsBetweenAtoB(p, 0.0, 1.0) || s < 0.0 || !C || m == 0 || !a) return VO_ERR_ILLEGAL_PARAMETERS;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  const f64 z = vo::NormalQuantileRough(1.0 - p);
  const f64 freedom = static_cast<f64>(n - 1);
  const f64 g = z * rSqrt(freedom + (z * z - 3.0) / 6.0);
  const f64 factor = std::max(rExp(2.0 * g / freedom), 1.0);
  for (u64 i = 0; i < m; ++i) out[i] = rSqrt((factor - 1.0) * a[i] * s * C[i * (m + 1)]);
  return VO_OK;
}

VO_API f64 pDfNormalCombiMlp(f64 x, u32 n, const f64* mu, const f64* sigma) {
  if (n > 0 && (!mu || !sigma)) return ___NAN;
  f64 sum = 0.0;
  for (u32 i = 0; i < n; ++i) {
    const f64 z = (x - mu[i]) / sigma[i];
    sum += 0.5 * z * z + rLog(kSqrt2Pi * sigma[i]);
  }
  return sum;
}

VO_API ErrorCode pNormalBayCombi(u32 n, const f64* x, const f64* s, f64* mean, f64* sd, f64* score, f64 f) {
  if (n > 0 && (!x || !s)) return VO_ERR_MISSING_INPUT;
  if (!mean || !sd || !score) return VO_ERR_MISSING_OUTPUT;
  f64 weights = 0.0, weighted = 0.0;
  for (u32 i = 0; i < n; ++i) {
    const f64 inflated = s[i] * f;
    const f64 w = 1.0 / (inflated * inflated);
    weights += w;
    weighted += w * x[i];
  }
  *mean = weighted / weights;
  *sd = rSqrt(1.0 / weights);
  const f64 count = static_cast<f64>(n);
  *score = pDfNormalCombiMlp(*mean, n, x, s) / count - rLog(kSqrt2Pi * *sd) - 0.5 * rLog(count);
  return VO_OK;
}

// Every weight scales by 1/f^2, so the score falls by exactly ln f per factor: a finite score
// reaches any threshold that is a number. A score that is no number never does.
VO_API ErrorCode pNormalBayCombiCor(u32 n, const f64* x, const f64* s, f64* mean, f64* sd0, f64* sd, f64* score0,
                                    f64* score, f64* f, f64 threshold) {
  if (!f || !sd || !score) return VO_ERR_MISSING_OUTPUT;
  *f = 1.0;
  const ErrorCode status = pNormalBayCombi(n, x, s, mean, sd0, score0, 1.0);
  if (status != VO_OK) return status;
  *sd = *sd0;
  *score = *score0;
  if (!std::isfinite(*score0) || std::isnan(threshold)) return VO_ERR_ILLEGAL_PARAMETERS;
  if (*score0 < threshold) return VO_OK;
  f64 growth = 2.0;
  for (;;) {
    do {
      *f *= growth;
      pNormalBayCombi(n, x, s, mean, sd, score, *f);
      if (std::isnan(*score)) return VO_ERR_ILLEGAL_PARAMETERS;
    } while (!(*score < threshold));
    if (growth < kFinestGrowth) break;
    *f /= growth;
    growth = 1.0 + (growth - 1.0) / 2.0;
  }
  return VO_OK;
}
