// The location-scale families: normal, Cauchy, exponential, uniform and logistic.
#include <cmath>

#include "runtime/special_reals.h"
#include "scalar/distributions.h"
#include "scalar/elementary.h"
#include "scalar/error_functions.h"

namespace {

constexpr f64 kPi = 3.141592653589793;
constexpr f64 k1DivPi = 0.3183098861837907;
constexpr f64 kSqrt2 = 1.4142135623730951;
constexpr f64 k1DivSqrt2 = 0.7071067811865476;
constexpr f64 k1DivSqrt2Pi = 0.3989422804014327;
constexpr f64 kLnSqrt2Pi = 0.9189385332046728;
constexpr f64 kSqrtHalfPi = 1.2533141373155003;
constexpr f64 k2DivSqrtPi = 1.1283791670955126;

// Newton steps shorter than this (relative) leave an error far below the last digit, the
// convergence being quadratic.
constexpr f64 kNewtonDone = 1e-9;
constexpr int kNewtonCap = 40;

bool IsProbability(f64 p) { return p >= 0.0 && p <= 1.0; }

// The quantile of a standard normal at a lower tail probability q in (0, 1/2): the root of
// erf(t) = 1 - 2q (exact there) for t = -x/sqrt 2 in the centre, where x would lose its
// relative precision as 1/2 - q, and of ln Phi(x) = ln q in the tail, where Phi keeps its
// relative precision through the scaled complementary error function. ln Phi is concave, so
// Newton's iteration from the rough start converges monotonically after its first step.
f64 StandardNormalLowerQuantile(f64 q) {
  if (q >= 0.25) {
    const f64 target = 1.0 - 2.0 * q;
    f64 t = vo::NormalQuantileRough(q) * k1DivSqrt2;
    for (int i = 0; i < kNewtonCap; ++i) {
      const f64 step = (rErf(t) - target) / (k2DivSqrtPi * std::exp(-t * t));
      t -= step;
      if (!(std::fabs(step) > kNewtonDone * t)) break;
    }
    return -kSqrt2 * t;
  }
  const f64 lnq = std::log(q);
  f64 x = -vo::NormalQuantileRough(q);
  for (int i = 0; i < kNewtonCap; ++i) {
    const f64 mills = kSqrtHalfPi * vo::ScaledErfc(-x * k1DivSqrt2);  // Phi(x)/phi(x)
    const f64 square = x * x;
    const f64 lnDensity = -0.5 * square - 0.5 * std::fma(x, x, -square) - kLnSqrt2Pi;
    const f64 step = (lnDensity + std::log(mills) - lnq) * mills;
    x -= step;
    if (!(std::fabs(step) > kNewtonDone * std::fabs(x))) break;
  }
  return x;
}

f64 StandardNormalQuantile(f64 p) {
  if (p == 0.5) return 0.0;
  return p < 0.5 ? StandardNormalLowerQuantile(p) : -StandardNormalLowerQuantile(1.0 - p);
}

// ln(p/(1 - p)) from whichever of p and 1 - p is exact, with log1p next to p = 1/2.
f64 Logit(f64 p) {
  if (p < 0.25) return std::log(p) - std::log1p(-p);
  if (p < 0.5) return -std::log1p((1.0 - 2.0 * p) / p);
  const f64 q = 1.0 - p;
  if (p <= 0.75) return std::log1p((2.0 * p - 1.0) / q);
  return std::log1p(-q) - std::log(q);
}

// 1/(1 + e^-z), with the exponential never overflowing.
f64 LogisticLower(f64 z) {
  if (z >= 0.0) return 1.0 / (1.0 + std::exp(-z));
  const f64 e = std::exp(z);
  return e / (1.0 + e);
}

}  // namespace

namespace vo {

bool UnboundedQuantileEnd(f64 p, f64* value) {
  if (p > 0.0 && p < 1.0) return false;
  *value = p == 0.0 ? ___MnsINF : p == 1.0 ? ___PlsINF : ___NAN;
  return true;
}

f64 NormalQuantileRough(f64 q) {
  const f64 w = rSqrt(-2.0 * rLog(q));
  return w - (2.515517 + w * (0.802853 + 0.010328 * w)) / (1.0 + w * (1.432788 + w * (0.189269 + 0.001308 * w)));
}

SplitScore StandardScore(f64 x, f64 mu, f64 sigma) {
  // x - mu as an exact sum (Knuth's two-sum), then divided with the remainder of the quotient.
  const f64 difference = x - mu;
  const f64 back = difference - x;
  const f64 differenceError = (x - (difference - back)) + (-mu - back);
  const f64 hi = difference / sigma;
  f64 lo = (std::fma(-hi, sigma, difference) + differenceError) / sigma;
  if (!std::isfinite(lo)) lo = 0.0;
  return {hi, lo};
}

f64 NormalDensity(SplitScore z) {
  const f64 square = z.hi * z.hi;
  if (!std::isfinite(square)) return k1DivSqrt2Pi * std::exp(-0.5 * square);
  const f64 rest = std::fma(z.hi, z.hi, -square) + 2.0 * z.hi * z.lo;  // below 1e-12
  return k1DivSqrt2Pi * std::exp(-0.5 * square) * (1.0 - 0.5 * rest);
}

f64 NormalLowerTail(SplitScore z) {
  if (z.hi < -1.0) return NormalDensity(z) * kSqrtHalfPi * ScaledErfc(-z.hi * k1DivSqrt2);
  return 0.5 * rErfc(-z.hi * k1DivSqrt2);
}

}  // namespace vo

// ---- Normal ----

VO_API f64 pDfNormal0(f64 z) { return vo::NormalDensity({z, 0.0}); }

VO_API f64 pDfNormal(f64 x, f64 mu, f64 sigma) {
  if (sigma == 0.0) return ___NAN;
  return vo::NormalDensity(vo::StandardScore(x, mu, sigma)) / sigma;
}

VO_API f64 pCfNormal0(f64 z) { return vo::NormalLowerTail({z, 0.0}); }

VO_API f64 pCfNormal(f64 x, f64 mu, f64 sigma) {
  if (sigma == 0.0) return ___NAN;
  return vo::NormalLowerTail(vo::StandardScore(x, mu, sigma));
}

VO_API f64 pQfNormal0(f64 p) {
  f64 end;
  if (vo::UnboundedQuantileEnd(p, &end)) return end;
  return StandardNormalQuantile(p);
}

VO_API f64 pQfNormal(f64 p, f64 mu, f64 sigma) {
  f64 end;
  if (vo::UnboundedQuantileEnd(p, &end)) return end;
  return mu + sigma * StandardNormalQuantile(p);
}

// ---- Cauchy ----

// 1/(1 + z^2) divided in two steps where z^2 would overflow.
VO_API f64 pDfCauchy0(f64 z) {
  const f64 a = std::fabs(z);
  if (a > 1e150) return k1DivPi / a / a;
  return k1DivPi / (1.0 + z * z);
}

VO_API f64 pDfCauchy(f64 x, f64 x0, f64 gamma) {
  if (gamma <= 0.0) return ___NAN;
  return pDfCauchy0((x - x0) / gamma) / gamma;
}

// Far in the lower tail 1/2 + atan(z)/pi cancels; atan(-1/z)/pi is the same value without it.
VO_API f64 pCfCauchy0(f64 z) {
  if (z < -1.0) return rAtan(-1.0 / z) * k1DivPi;
  return 0.5 + rAtan(z) * k1DivPi;
}

VO_API f64 pCfCauchy(f64 x, f64 x0, f64 gamma) {
  if (gamma <= 0.0) return ___NAN;
  return pCfCauchy0((x - x0) / gamma);
}

// tan(pi (p - 1/2)) next to the poles is -cot(pi p) and cot(pi (1 - p)), each from an exact
// argument.
VO_API f64 pQfCauchy0(f64 p) {
  f64 end;
  if (vo::UnboundedQuantileEnd(p, &end)) return end;
  if (p < 0.25) return -1.0 / rTan(kPi * p);
  if (p > 0.75) return 1.0 / rTan(kPi * (1.0 - p));
  return rTan(kPi * (p - 0.5));
}

VO_API f64 pQfCauchy(f64 p, f64 x0, f64 gamma) {
  f64 end;
  if (vo::UnboundedQuantileEnd(p, &end)) return end;
  return x0 + gamma * pQfCauchy0(p);
}

// ---- Exponential ----

VO_API f64 pDfExponential0(f64 z) {
  if (z < 0.0) return ___NAN;
  return std::exp(-z);
}

// lambda x is carried with its rounding error, which the exponential would magnify by x.
VO_API f64 pDfExponential(f64 x, f64 lambda) {
  if (lambda <= 0.0) return ___NAN;
  const f64 z = lambda * x;
  if (z < 0.0) return ___NAN;
  const f64 error = std::fma(lambda, x, -z);
  const f64 density = lambda * std::exp(-z);
  return std::isfinite(error) ? density * (1.0 - error) : density;
}

VO_API f64 pCfExponential0(f64 z) {
  if (z <= 0.0) return 0.0;
  return -rExpM1(-z);
}

VO_API f64 pCfExponential(f64 x, f64 lambda) {
  if (lambda <= 0.0) return ___NAN;
  const f64 z = lambda * x;
  if (z <= 0.0) return 0.0;
  const f64 error = std::fma(lambda, x, -z);
  const f64 lower = -rExpM1(-z);
  return std::isfinite(error) ? lower + std::exp(-z) * error : lower;
}

VO_API f64 pQfExponential0(f64 p) {
  if (p == 1.0) return ___PlsINF;
  if (!IsProbability(p)) return ___NAN;
  return -rLog1p(-p);
}

VO_API f64 pQfExponential(f64 p, f64 lambda) {
  if (p == 1.0) return ___PlsINF;
  if (!IsProbability(p)) return ___NAN;
  if (lambda <= 0.0) return ___NAN;
  return -rLog1p(-p) / lambda;
}

// ---- Uniform ----

VO_API f64 pDfUniform0(f64 z) {
  if (z < 0.0 || z > 1.0) return 0.0;
  if (z == 0.0 || z == 1.0) return 0.5;
  return std::isnan(z) ? z : 1.0;
}

VO_API f64 pDfUniform(f64 x, f64 c, f64 w) {
  if (w == 0.0) return ___NAN;
  return pDfUniform0((x - c) / w + 0.5) / w;
}

VO_API f64 pCfUniform0(f64 z) {
  if (z <= 0.0) return 0.0;
  if (z >= 1.0) return 1.0;
  return z;
}

VO_API f64 pCfUniform(f64 x, f64 c, f64 w) {
  if (w == 0.0) return ___NAN;
  return pCfUniform0((x - c) / w + 0.5);
}

VO_API f64 pQfUniform0(f64 p) { return IsProbability(p) ? p : ___NAN; }

VO_API f64 pQfUniform(f64 p, f64 c, f64 w) { return IsProbability(p) ? c + w * (p - 0.5) : ___NAN; }

// ---- Logistic ----

// The density is even in z; e^-|z| never overflows.
VO_API f64 pDfLogistic(f64 x, f64 mu, f64 s) {
  if (s <= 0.0) return ___NAN;
  const f64 e = std::exp(-std::fabs((x - mu) / s));
  return e / (s * (1.0 + e) * (1.0 + e));
}

VO_API f64 pCfLogistic(f64 x, f64 mu, f64 s) {
  if (s <= 0.0) return ___NAN;
  return LogisticLower((x - mu) / s);
}

// The upper tail directly, not as 1 less a value next to 1.
VO_API f64 pCfULogistic(f64 x, f64 mu, f64 s) {
  if (s <= 0.0) return ___NAN;
  return LogisticLower(-(x - mu) / s);
}

VO_API f64 pQfLogistic(f64 p, f64 mu, f64 s) {
  f64 end;
  if (vo::UnboundedQuantileEnd(p, &end)) return end;
  if (s <= 0.0) return ___NAN;
  return mu + s * Logit(p);
}
