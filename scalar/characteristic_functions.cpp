#include "scalar/characteristic_functions.h"

#include <cmath>

#include "scalar/beta.h"
#include "scalar/elementary.h"
#include "scalar/gamma.h"
#include "scalar/half_line_quadrature.h"
#include "runtime/special_reals.h"

namespace {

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

// The defining integral, with v = u^k: M = integral over v > 0 of exp(s v^(1/k) - v), by the
// double-exponential rule, which copes with the root's singular slope at 0 and the slow
// decay at infinity; ___NAN when it does not settle or overflows.
f64 WeibullIntegral(f64 s, f64 k) {
  return vo::IntegrateHalfLine([s, k](f64 v) { return std::exp(s * std::pow(v, 1.0 / k) - v); });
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
