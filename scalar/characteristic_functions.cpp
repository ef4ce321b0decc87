#include "scalar/characteristic_functions.h"

#include <cmath>

#include "runtime/special_reals.h"
#include "scalar/beta.h"
#include "scalar/elementary.h"
#include "scalar/gamma.h"

namespace {

constexpr f64 kHalfPi = 1.5707963267948966;

COMPLEX Invalid() { return COMPLEX(___NAN, 0.0); }

// m e^(i phase).
COMPLEX Polar(f64 m, f64 phase) { return COMPLEX(m * rCos(phase), m * rSin(phase)); }

// ---- Weibull moment-generating function ----

// The series sum over n of s^n Gamma(1 + n/k)/n!, s = t lambda, up to this many terms; it is
// trusted when it settles and its largest term exceeds the sum by no more than this factor
// (beyond it the alternating terms of a negative s cancel away the last digits).
constexpr int kWeibullSeriesTerms = 1000;
constexpr f64 kWeibullSeriesCancellation = 4.0;

// false when the series does not settle within its terms or cancels too much.
bool WeibullSeries(f64 s, f64 k, f64* sum) {
  f64 total = 1.0, factor = 1.0, largest = 1.0, previous = 1.0;
  for (int n = 1; n <= kWeibullSeriesTerms; ++n) {
    factor *= s / n;
    const f64 term = factor * rGamma(1.0 + n / k);
    const f64 before = total;
    total += term;
    largest = std::fmax(largest, std::fabs(term));
    if (!std::isfinite(total)) return false;
    if (total == before && std::fabs(term) < std::fabs(previous)) {
      *sum = total;
      return largest <= kWeibullSeriesCancellation * std::fabs(total);
    }
    previous = term;
  }
  return false;
}

// The integral of a smooth function over (0, infinity) by the double-exponential (exp-sinh)
// rule: v = exp((pi/2) sinh tau) maps the real line onto the half-line so that the integrand
// decays double-exponentially at both ends, whether it has a singular slope at 0, decays
// slowly at infinity or varies on a scale far from 1; the trapezoidal rule in tau then
// converges faster than any power of the step, which is halved until two successive sums
// agree to 1e-13 relative; ___NAN when they never do or the sum overflows. tau runs over
// [-6.5, 6.5], v from e^-521 to e^521: f must be negligible beyond.
template <typename Integrand>
f64 IntegrateHalfLine(Integrand f) {
  constexpr f64 kAgreement = 1e-13;
  constexpr int kFirstHalfCount = 13;  // tau = j/2, |j| <= 13
  constexpr int kHalvings = 8;
  const auto weighted = [&f](f64 tau) {
    const f64 e = kHalfPi * std::sinh(tau);
    const f64 v = std::exp(e);
    return f(v) * v * kHalfPi * std::cosh(tau);
  };
  f64 h = 0.5;
  f64 sum = 0.0;
  for (int j = -kFirstHalfCount; j <= kFirstHalfCount; ++j) sum += weighted(j * h);
  f64 estimate = h * sum;
  int halfCount = kFirstHalfCount;
  for (int halving = 0; halving < kHalvings; ++halving) {
    for (int j = -halfCount; j < halfCount; ++j) sum += weighted((j + 0.5) * h);
    h *= 0.5;
    halfCount *= 2;
    const f64 next = h * sum;
    if (!std::isfinite(next)) return ___NAN;
    if (std::fabs(next - estimate) <= kAgreement * std::fabs(next)) return next;
    estimate = next;
  }
  return ___NAN;
}

// The defining integral, with v = u^k: M = integral over v > 0 of exp(s v^(1/k) - v); the root
// has a singular slope at 0, and for s near 0 the decay at infinity is slow.
f64 WeibullIntegral(f64 s, f64 k) {
  return IntegrateHalfLine([s, k](f64 v) { return std::exp(s * std::pow(v, 1.0 / k) - v); });
}

}  // namespace

// ---- Characteristic functions ----

VO_API COMPLEX pcChfBernoulli(f64 t, f64 p) { return COMPLEX(1.0 - p + p * rCos(t), p * rSin(t)); }

VO_API COMPLEX pcChfCauchy(f64 t, f64 x0, f64 gamma) { return Polar(std::exp(-gamma * std::fabs(t)), t * x0); }

// lambda/(lambda - i t) = (1 + i r)/(1 + r^2), r = t/lambda, which neither overflows nor
// underflows where lambda^2 + t^2 would.
VO_API COMPLEX pcChfExponential(f64 t, f64 lambda) {
  if (lambda <= 0.0) return Invalid();
  const f64 r = t / lambda;
  if (std::fabs(r) > 1e150) return COMPLEX(1.0 / r / r, 1.0 / r);
  const f64 d = 1.0 + r * r;
  return COMPLEX(1.0 / d, r / d);
}

VO_API COMPLEX pcChfNormal(f64 t, f64 mu, f64 sigma) {
  const f64 ts = t * sigma;
  return Polar(std::exp(-0.5 * ts * ts), t * mu);
}

// e^(lambda (cos t - 1)) with cos t - 1 = -2 sin^2(t/2), which keeps its digits for small t.
VO_API COMPLEX pcChfPoisson(f64 t, f64 lambda) {
  if (lambda < 0.0) return Invalid();
  if (lambda == 0.0) return COMPLEX(1.0, 0.0);
  const f64 h = rSin(0.5 * t);
  return Polar(std::exp(-2.0 * lambda * h * h), lambda * rSin(t));
}

VO_API COMPLEX pcChfUniform(f64 t, f64 c, f64 w) { return Polar(rSinc(0.5 * t * w), t * c); }

// ---- Moment-generating functions ----

VO_API f64 pMgfBernoulli(f64 t, f64 p) { return 1.0 + p * rExpM1(t); }

VO_API f64 pMgfCauchy(f64, f64, f64) { return ___NAN; }

VO_API f64 pMgfExponential(f64 t, f64 lambda) {
  if (lambda <= 0.0 || t >= lambda) return ___NAN;
  return lambda / (lambda - t);
}

VO_API f64 pMgfNormal(f64 t, f64 mu, f64 sigma) {
  const f64 ts = t * sigma;
  return rExp(mu * t + 0.5 * ts * ts);
}

VO_API f64 pMgfPoisson(f64 t, f64 lambda) {
  if (lambda < 0.0) return ___NAN;
  if (lambda == 0.0) return 1.0;
  return rExp(lambda * rExpM1(t));
}

// (e^(t b) - e^(t a))/(t w) over the support [a, b]: the exponential of the larger of t a and
// t b times (1 - e^-|z|)/|z|, z = t w, formed without cancellation next to z = 0.
VO_API f64 pMgfUniform(f64 t, f64 c, f64 w) {
  if (w == 0.0) return ___NAN;
  const f64 z = t * w;
  if (z > 0.0) return rExp(t * (c + 0.5 * w)) * rExpT1(-z);
  return rExp(t * (c - 0.5 * w)) * rExpT1(z);
}

VO_API f64 pMGFLogistic(f64 t, f64 mu, f64 s) {
  if (s <= 0.0) return ___NAN;
  const f64 st = s * t;
  if (!(std::fabs(st) < 1.0)) return ___NAN;
  return rExp(mu * t) * rBeta(1.0 - st, 1.0 + st);
}

VO_API f64 pMGfWeibull(f64 t, f64 k, f64 lambda) {
  if (k < 1.0 || lambda < 0.0) return ___NAN;
  const f64 s = t * lambda;
  if (s == 0.0) return 1.0;
  if (k == 1.0) return s < 1.0 ? 1.0 / (1.0 - s) : ___NAN;  // the exponential distribution
  f64 sum;
  if (WeibullSeries(s, k, &sum)) return sum;
  return WeibullIntegral(s, k);
}
