// The Weibull and Maxwell-Boltzmann distributions.
#include <cmath>

#include "runtime/special_reals.h"
#include "scalar/distributions.h"
#include "scalar/elementary.h"
#include "scalar/error_functions.h"
#include "scalar/incomplete_gamma_beta.h"

namespace {

constexpr f64 k1DivSqrt2 = 0.7071067811865476;
constexpr f64 k1DivSqrt2Pi = 0.3989422804014327;
// Below the first standard score the Maxwell-Boltzmann distribution function is its power
// series, below the second the regularised incomplete Gamma function P(3/2, z^2/2); above,
// erf less the density term loses nothing.
constexpr f64 kMaxwellSeriesLimit = 0.5;
constexpr f64 kMaxwellGammaLimit = 2.0;

// P(3/2, z^2/2) = z^3/sqrt(2 pi) sum over n of (-z^2/2)^n/(n! (n + 3/2)): the power z^3 is
// formed directly, so the smallest z keep their digits. The terms fall by z^2/2 <= 1/8 or
// faster.
f64 MaxwellSeries(f64 z) {
  const f64 y = -0.5 * z * z;
  f64 sum = 0.0, term = 1.0;
  for (int n = 0; n < 40; ++n) {
    const f64 next = sum + term / (n + 1.5);
    if (next == sum) break;
    sum = next;
    term *= y / (n + 1);
  }
  return z * z * z * k1DivSqrt2Pi * sum;
}

bool WeibullInvalid(f64 k, f64 lambda) { return k < 0.0 || lambda < 0.0; }

}  // namespace

// ---- Weibull ----

// At x = 0 the density is exact: a pole for k < 1, 1/lambda for k = 1, 0 above.
VO_API f64 pDfWeibull(f64 x, f64 k, f64 lambda) {
  if (WeibullInvalid(k, lambda)) return ___NAN;
  if (x < 0.0) return 0.0;
  if (x == 0.0) {
    if (k < 1.0) return ___PlsINF;
    return k == 1.0 ? 1.0 / lambda : 0.0;
  }
  const f64 z = x / lambda;
  const f64 zk = std::pow(z, k);
  if (std::isinf(zk)) return 0.0;  // e^(-z^k) is zero long before z^k overflows
  return (k / lambda) * (zk / z) * std::exp(-zk);
}

VO_API f64 pCfWeibull(f64 x, f64 k, f64 lambda) {
  if (WeibullInvalid(k, lambda)) return ___NAN;
  if (x < 0.0) return 0.0;
  return -rExpM1(-std::pow(x / lambda, k));
}

VO_API f64 pCfUWeibull(f64 x, f64 k, f64 lambda) {
  if (WeibullInvalid(k, lambda)) return ___NAN;
  if (x < 0.0) return 1.0;
  return std::exp(-std::pow(x / lambda, k));
}

// ---- Maxwell-Boltzmann ----

// sqrt(2/pi) z^2 e^(-z^2/2)/a = 2 z^2 phi(z)/a, z = x/a carried beyond double precision.
VO_API f64 pDfMaxwellBoltzmann(f64 x, f64 a) {
  if (x <= 0.0 || a <= 0.0) return ___NAN;
  const vo::SplitScore z = vo::StandardScore(x, 0.0, a);
  return 2.0 * z.hi * z.hi * vo::NormalDensity(z) / a;
}

// erf(z/sqrt 2) - 2 z phi(z) cancels for small z (both are about z sqrt(2/pi)); there the
// value is P(3/2, z^2/2), the distribution of a chi variable of three degrees of freedom.
VO_API f64 pCfMaxwellBoltzmann(f64 x, f64 a) {
  if (x <= 0.0 || a <= 0.0) return ___NAN;
  const vo::SplitScore z = vo::StandardScore(x, 0.0, a);
  if (z.hi < kMaxwellSeriesLimit) return MaxwellSeries(z.hi);
  if (z.hi < kMaxwellGammaLimit) return rGammaIncP(1.5, 0.5 * z.hi * z.hi);
  return rErf(z.hi * k1DivSqrt2) - 2.0 * z.hi * vo::NormalDensity(z);
}
