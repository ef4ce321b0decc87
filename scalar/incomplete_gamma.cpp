// The incomplete Gamma function: the series for x < a + 1, the continued fraction beyond, the
// uniform asymptotic expansion in 1/a where both would need of the order of sqrt(a) terms
// (large a, x near a), and for a < 1 a form of Q that does not subtract P from 1.
#include <algorithm>
#include <cmath>

#include "runtime/special_reals.h"
#include "scalar/gamma.h"
#include "scalar/incomplete_gamma_beta.h"
#include "scalar/tail_inverse.h"

namespace {

#include "scalar/gamma_tables.inc"

constexpr f64 kSqrt2Pi = 2.5066282746310002;

constexpr int kMaxSteps = 999;
// From this a on, within |x/a - 1| <= kTemmeBand, the uniform expansion serves.
constexpr f64 kTemmeStart = 100.0;
constexpr f64 kTemmeBand = 0.3;

// S(a, x) = sum over n >= 0 of x^n/(a (a + 1) ... (a + n)).
ErrorCode GammaIncSeries(f64* sum, f64 a, f64 x) {
  f64 term = 1.0 / a;
  f64 s = term;
  for (int n = 1; n <= kMaxSteps; ++n) {
    term *= x / (a + n);
    s += term;
    if (std::fabs(term) < std::fabs(s) * vo::k5Eps) {
      *sum = s;
      return VO_OK;
    }
  }
  return VO_ERR_TOO_MANY_ITERATIONS;
}

// H(a, x) = 1/(x + 1 - a - 1 (1 - a)/(x + 3 - a - 2 (2 - a)/(x + 5 - a - ...))) by the
// modified Lentz method.
ErrorCode GammaIncContFraction(f64* value, f64 a, f64 x) {
  constexpr f64 kFloor = vo::kMinRegularReal;
  f64 b = x + 1.0 - a;
  f64 c = 1.0 / kFloor;
  f64 d = 1.0 / b;
  f64 h = d;
  for (int i = 1; i <= kMaxSteps; ++i) {
    const f64 an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < kFloor) d = kFloor;
    c = b + an / c;
    if (std::fabs(c) < kFloor) c = kFloor;
    d = 1.0 / d;
    const f64 del = d * c;
    if (std::fabs(del - 1.0) <= vo::k5Eps) {
      *value = h;
      return VO_OK;
    }
    h *= del;
  }
  return VO_ERR_TOO_MANY_ITERATIONS;
}

// Gamma(a, x) for 0 < a < 1 and 0 < x < a + 1:
//   (Gamma(a) - 1/a) + (1 - x^a)/a - x^a sum over n >= 1 of (-x)^n/(n! (a + n)),
// every part formed without the cancellation of Gamma(a) - gamma(a, x).
f64 UpperGammaSmallA(f64 a, f64 x) {
  const f64 lnx = std::log(x);
  f64 term = 1.0, sum = 0.0;
  for (int n = 1; n <= kMaxSteps; ++n) {
    term *= -x / n;
    const f64 add = term / (a + n);
    sum += add;
    if (std::fabs(add) < std::fabs(sum) * vo::kEps) break;
  }
  const f64 xa = std::exp(a * lnx);
  return rGammaT1(a) - std::expm1(a * lnx) / a - xa * sum;
}

// The uniform expansion: with lambda = x/a and eta^2/2 = lambda - 1 - ln lambda,
//   Q = erfc(eta sqrt(a/2))/2 + R,  P = erfc(-eta sqrt(a/2))/2 - R,
//   R = e^(-a eta^2/2)/sqrt(2 pi a) sum over k of C_k(eta) a^-k.
// The smaller of P and Q is formed, the other as its complement.
void GammaIncTemme(f64 a, f64 x, f64* p, f64* q) {
  const f64 mu = (x - a) / a;
  const f64 half_eta2 = -vo::Log1pMinusX(mu);  // lambda - 1 - ln lambda, >= 0
  const f64 eta = std::copysign(std::sqrt(2.0 * half_eta2), mu);
  f64 sum = 0.0, power = 1.0;
  for (int k = 0; k < kTemmeOrders; ++k) {
    f64 ck = kGammaTemme[k][kTemmeDegree];
    for (int j = kTemmeDegree - 1; j >= 0; --j) ck = kGammaTemme[k][j] + eta * ck;
    sum += ck * power;
    power /= a;
  }
  const f64 r = std::exp(-a * half_eta2) / (kSqrt2Pi * std::sqrt(a)) * sum;
  const f64 tail = 0.5 * std::erfc(std::sqrt(a * half_eta2));
  if (mu < 0.0) {
    *p = tail - r;
    *q = 1.0 - *p;
  } else {
    *q = tail + r;
    *p = 1.0 - *q;
  }
}

bool InTemmeRegion(f64 a, f64 x) { return a >= kTemmeStart && std::fabs(x - a) <= kTemmeBand * a; }

// x^a e^-x, the prefactor of the unregularised forms.
f64 PlainPrefactor(f64 a, f64 x) { return std::exp(a * std::log(x) - x); }

enum class Form { kLower, kUpper, kP, kQ };

f64 GammaInc(Form form, f64 a, f64 x) {
  if (!(a > 0.0) || !(x >= 0.0)) return ___NAN;  // NaN arguments included
  const bool regularised = form == Form::kP || form == Form::kQ;
  if (x == 0.0 || std::isinf(x) || std::isinf(a)) {
    if (std::isinf(a)) return ___NAN;
    const bool lower_is_zero = x == 0.0;
    switch (form) {
      case Form::kP: return lower_is_zero ? 0.0 : 1.0;
      case Form::kQ: return lower_is_zero ? 1.0 : 0.0;
      case Form::kLower: return lower_is_zero ? 0.0 : rGamma(a);
      case Form::kUpper: return lower_is_zero ? rGamma(a) : 0.0;
    }
  }
  if (InTemmeRegion(a, x)) {
    f64 p, q;
    GammaIncTemme(a, x, &p, &q);
    switch (form) {
      case Form::kP: return p;
      case Form::kQ: return q;
      case Form::kLower: return rGamma(a) * p;
      case Form::kUpper: return rGamma(a) * q;
    }
  }
  if (x < a + 1.0) {
    if (a < 1.0 && (form == Form::kQ || form == Form::kUpper)) {
      const f64 upper = UpperGammaSmallA(a, x);
      return form == Form::kUpper ? upper : upper * r1DivGamma(a);
    }
    f64 s;
    if (GammaIncSeries(&s, a, x) != VO_OK) return ___NAN;
    const f64 f = regularised ? vo::GammaIncPrefactor(a, x) : PlainPrefactor(a, x);
    switch (form) {
      case Form::kP: return s * f;
      case Form::kQ: return 1.0 - s * f;
      case Form::kLower: return s * f;
      case Form::kUpper: return rGamma(a) - s * f;
    }
  }
  f64 h;
  if (GammaIncContFraction(&h, a, x) != VO_OK) return ___NAN;
  const f64 f = regularised ? vo::GammaIncPrefactor(a, x) : PlainPrefactor(a, x);
  switch (form) {
    case Form::kP: return 1.0 - h * f;
    case Form::kQ: return h * f;
    case Form::kLower: return rGamma(a) - h * f;
    case Form::kUpper: return h * f;
  }
  return ___NAN;
}

// The inverse of P: the first guess (Wilson-Hilferty for a > 1), then the root of the
// logarithm of the smaller tail, P for p up to 1/2 and Q beyond (where 1 - p is exact).
f64 GammaIncPInverse(f64 a, f64 p) {
  const f64 q = 1.0 - p;
  const bool upper = p > 0.5;
  f64 x;
  if (a > 1.0) {
    // The normal quantile of the smaller tail, then the Wilson-Hilferty cube.
    const f64 t = std::sqrt(-2.0 * std::log(upper ? q : p));
    f64 z = (2.30753 + t * 0.27061) / (1.0 + t * (0.99229 + t * 0.04481)) - t;
    if (p < 0.5) z = -z;
    const f64 w = 1.0 - 1.0 / (9.0 * a) - z / (3.0 * std::sqrt(a));
    x = std::max(1e-3, a * w * w * w);
  } else {
    const f64 t = 1.0 - a * (0.253 + a * 0.12);
    x = p < t ? std::pow(p / t, 1.0 / a) : 1.0 - std::log(1.0 - (p - t) / (1.0 - t));
  }
  if (!(x > 0.0)) x = vo::kSmallestNormal;  // a first guess below the doubles: start at the bottom
  const f64 ln_target = std::log(upper ? q : p);
  return vo::SolveTailInLog(x, !upper, vo::kPlsInf, [&](f64 at) {
    const f64 tail = GammaInc(upper ? Form::kQ : Form::kP, a, at);
    const f64 slope = vo::GammaIncPrefactor(a, at) / tail;  // x times the density, over the tail
    return vo::TailResidual{std::log(tail) - ln_target, upper ? -slope : slope};
  });
}

}  // namespace

namespace vo {

f64 GammaIncPrefactor(f64 a, f64 x) {
  if (a < kStirlingStart) {
    // x^a by pow below 1, where e^(a ln x) would carry an error of a ln x eps.
    const f64 power = x < 1.0 ? std::pow(x, a) : 0.0;
    if (power > 1e-290) return power * std::exp(-x) * r1DivGamma(a);
    return std::exp(a * std::log(x) - x - LnGammaPositive(a));
  }
  // x^a e^-x/Gamma(a) = sqrt(a/(2 pi)) exp(-a (lambda - 1 - ln lambda) - D(a)), lambda = x/a,
  // D the Stirling remainder: the large terms of a ln x - x - ln Gamma(a) cancel exactly.
  return std::sqrt(a) / kSqrt2Pi * std::exp(a * LogMinusShift(x / a, (x - a) / a) - StirlingRemainder(a));
}

}  // namespace vo

VO_API f64 rGammaIncLower(f64 a, f64 x) { return GammaInc(Form::kLower, a, x); }
VO_API f64 rGammaIncUpper(f64 a, f64 x) { return GammaInc(Form::kUpper, a, x); }
VO_API f64 rGammaIncP(f64 a, f64 x) { return GammaInc(Form::kP, a, x); }
VO_API f64 rGammaIncQ(f64 a, f64 x) { return GammaInc(Form::kQ, a, x); }

VO_API f64 rGammaIncPInv(f64 a, f64 p) {
  if (!(a > 0.0) || !(p >= 0.0 && p <= 1.0) || std::isinf(a)) return ___NAN;
  if (p == 1.0) return std::max(100.0, a + 100.0 * std::sqrt(a));
  if (p == 0.0) return 0.0;
  return GammaIncPInverse(a, p);
}
