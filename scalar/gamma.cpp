#include "scalar/gamma.h"

#include <array>
#include <cmath>

#include "runtime/special_reals.h"
#include "scalar/exp_log.h"
#include "scalar/trigonometric.h"

namespace {

#include "scalar/gamma_tables.inc"

constexpr f64 kPi = 3.141592653589793;
constexpr f64 kLnPi = 1.1447298858494002;
constexpr f64 kLnSqrt2Pi = 0.9189385332046728;

// The Stieltjes continued fraction of the Stirling remainder: 1/12, 1/30, 53/210, 195/371,
// 22999/22737, 29944523/19733142, 109535241009/48264275462.
constexpr f64 kStieltjes[7] = {
    0.08333333333333333, 0.03333333333333333, 0.2523809523809524, 0.5256064690026954,
    1.0115230681268417,  1.5174736491532874,  2.2694889742049598,
};

// (ln Gamma(2 + e))/e for |e| <= 1/2, the Taylor series about 2 without its factor e.
f64 LnGamma2Quotient(f64 e) {
  constexpr int n = sizeof kLnGamma2Series / sizeof kLnGamma2Series[0];
  f64 s = kLnGamma2Series[n - 1];
  for (int k = n - 2; k >= 0; --k) s = kLnGamma2Series[k] + e * s;
  return s;
}

f64 LnGamma2(f64 e) { return e * LnGamma2Quotient(e); }

// 1/(2j + 3) for j = 0..17: ln(1 + x) - x = -t x + 2 t^3 sum t^(2j)/(2j + 3), t = x/(2 + x).
// |t| <= 1/3 on the range served, where the first omitted term is below 1e-18 of the sum.
constexpr std::array<f64, 18> OddReciprocals() {
  std::array<f64, 18> c{};
  for (int j = 0; j < 18; ++j) c[j] = 1.0 / (2 * j + 3);
  return c;
}
constexpr std::array<f64, 18> kOddReciprocals = OddReciprocals();

// Gamma(n) = (n - 1)! from the table, for an integer n from 1 to 171.
f64 GammaOfInteger(int n) { return std::ldexp(kFactorialMantissa[n - 1], kFactorialExponent[n - 1]); }

// Gamma(x) for x > 0: the exact table at the integers, else exp(ln Gamma(y)) for y in
// [1.5, 2.5) and the recurrence. Every factor x - k is exact, and the rounding error of every
// product is carried along (its exact remainder by fma), so that the up to 170 products add
// no more than about one rounding. Beyond the range of doubles the product becomes infinite.
f64 GammaPositive(f64 x) {
  if (x >= 1.0 && x <= 171.0 && x == std::floor(x)) return GammaOfInteger(static_cast<int>(x));
  if (x > vo::kGammaOverflow) return vo::kPlsInf;
  if (x >= 2.5) {
    const int k = static_cast<int>(x - 1.5);
    const f64 y = x - k;
    f64 p = std::exp(LnGamma2(y - 2.0));
    f64 carried = 0.0;  // p + carried is the product to about twice the precision of p
    for (int j = 0; j < k; ++j) {
      const f64 factor = y + j;
      const f64 product = p * factor;
      carried = carried * factor + std::fma(p, factor, -product);
      p = product;
    }
    return p + carried;
  }
  if (x >= 1.5) return std::exp(LnGamma2(x - 2.0));
  if (x >= 0.5) return std::exp(LnGamma2(x - 1.0)) / x;
  return std::exp(LnGamma2(x)) / (x * (1.0 + x));
}

// The reflection partner: Gamma(1 - x) for x at or below the reflection limit, or infinity.
f64 GammaOfOneMinus(f64 x) { return GammaPositive(1.0 - x); }

}  // namespace

namespace vo {

f64 SinPi(f64 x) {
  const f64 m = std::nearbyint(x);
  const f64 s = std::sin(kPi * (x - m));
  return std::fmod(m, 2.0) != 0.0 ? -s : s;
}

f64 StirlingRemainder(f64 x) {
  f64 fraction = kStieltjes[6] / x;  // evaluated from the innermost term outwards
  for (int i = 5; i >= 0; --i) fraction = kStieltjes[i] / (x + fraction);
  return fraction;
}

f64 Log1pMinusX(f64 x) {
  if (x < -0.5 || x > 1.0) return std::log1p(x) - x;
  const f64 t = x / (2.0 + x);
  const f64 t2 = t * t;
  f64 s = kOddReciprocals[17];
  for (int j = 16; j >= 0; --j) s = kOddReciprocals[j] + t2 * s;
  return 2.0 * t * t2 * s - t * x;
}

f64 LogMinusShift(f64 t, f64 u) { return u >= -0.5 && u <= 1.0 ? Log1pMinusX(u) : std::log(t) - u; }

f64 LnGammaPositive(f64 x) {
  if (x >= kStirlingStart) return kLnSqrt2Pi + (x - 0.5) * std::log(x) - x + StirlingRemainder(x);
  if (x >= 2.5) {
    const int k = static_cast<int>(x - 1.5);
    const f64 y = x - k;
    f64 p = 1.0;
    for (int j = 0; j < k; ++j) p *= y + j;
    return LnGamma2(y - 2.0) + std::log(p);
  }
  if (x >= 1.5) return LnGamma2(x - 2.0);
  if (x >= 0.5) return LnGamma2(x - 1.0) - std::log(x);
  return LnGamma2(x) - std::log(x * (1.0 + x));
}

f64 GammaSign(f64 x) { return x > 0.0 || SinPi(x) > 0.0 ? 1.0 : -1.0; }

f64 LnGammaDifference(f64 s, f64 y) {
  const f64 u = s / y;
  return -y * Log1pMinusX(u) + 0.5 * std::log1p(u) - s * std::log(y + s) + StirlingRemainder(y) -
         StirlingRemainder(y + s);
}

}  // namespace vo

// A NaN argument is answered before the reflection, which would otherwise recurse on
// 1 - NaN without end.
VO_API f64 rGammaLn(f64 x) {
  if (x > vo::kGammaReflectionLimit) return vo::LnGammaPositive(x);
  if (std::isnan(x)) return ___NAN;
  const f64 s = vo::SinPi(x);
  if (s == 0.0) return ___NAN;  // 0 or a negative integer: a pole
  // ln|Gamma(x)| = ln pi - ln|sin(pi x)| - ln Gamma(1 - x); 1 - x is above the limit.
  return kLnPi - std::log(rAbs(s)) - vo::LnGammaPositive(1.0 - x);
}

VO_API f64 rGamma(f64 x) {
  f64 g;
  if (x > vo::kGammaReflectionLimit) {
    g = GammaPositive(x);
  } else {
    if (std::isnan(x)) return ___NAN;
    const f64 s = vo::SinPi(x);
    if (s == 0.0) return ___NAN;
    const f64 partner = GammaOfOneMinus(x);
    if (std::isfinite(partner)) {
      g = kPi / (s * partner);
    } else if (-x <= vo::kGammaOverflow) {
      g = kPi / (s * GammaPositive(-x)) / -x;  // Gamma(1 - x) = -x Gamma(-x), one step apart
    } else {
      // Gamma(1 - x) beyond the doubles: the quotient is far below 1 and underflows gently.
      const f64 magnitude = std::exp(kLnPi - std::log(rAbs(s)) - vo::LnGammaPositive(1.0 - x));
      g = s < 0.0 ? -magnitude : magnitude;
    }
  }
  return std::isfinite(g) ? g : ___NAN;  // an overflow comes out as rExp's answer
}

VO_API f64 r1DivGamma(f64 x) {
  if (x > vo::kGammaReflectionLimit) {
    const f64 g = GammaPositive(x);
    return std::isfinite(g) ? 1.0 / g : 0.0;  // Gamma overflows: its reciprocal is 0
  }
  if (std::isnan(x)) return ___NAN;
  const f64 s = vo::SinPi(x);
  if (s == 0.0) return 0.0;
  // 1/Gamma(x) = sin(pi x) Gamma(1 - x) / pi, Gamma(1 - x) positive.
  const f64 partner = GammaOfOneMinus(x);
  if (std::isfinite(partner)) return s * partner / kPi;
  if (-x <= vo::kGammaOverflow) {
    const f64 v = s * GammaPositive(-x) / kPi * -x;
    if (std::isfinite(v)) return v;
  }
  const f64 v = rExp(vo::LnGammaPositive(1.0 - x) + std::log(rAbs(s)) - kLnPi);
  if (rIsNAN(v)) return s < 0.0 ? ___MnsINF : ___PlsINF;
  return s < 0.0 ? -v : v;
}

// Between -1/2 and 3/2 ln Gamma(1 + x) comes from the series about 2 with an exact reduced
// argument, so that both the zero of Gamma(1 + x) - 1 at x = 0 (divided out) and the one at
// x = 1 keep their relative precision; elsewhere Gamma(x) - 1/x cancels at most a few bits.
VO_API f64 rGammaT1(f64 x) {
  if (x >= -0.5 && x < 0.5) {
    const f64 q = LnGamma2Quotient(x) - rLogT1(x);  // ln Gamma(1 + x)/x
    return q * rExpT1(x * q);
  }
  if (x >= 0.5 && x < 1.5) return rExpM1(LnGamma2(x - 1.0)) / x;
  return rGamma(x) - 1.0 / x;
}

VO_API f64 rGammaLnT1(f64 x) {
  if (x >= -0.5 && x < 0.5) return LnGamma2Quotient(x) - rLogT1(x);
  if (x >= 0.5 && x < 1.5) return LnGamma2(x - 1.0) / x;
  return rGammaLn(1.0 + x) / x;
}

// For n >= 1, 1/(x Gamma(x - n)) = (x - 1)(x - 2) ... (x - n)/Gamma(1 + x): every factor
// rounded once from the exact x, where Gamma(n + 1 - x) of the reflection formula would first
// round n + 1 - x and magnify that by n psi(n). The product starts from 1/Gamma(1 + x), so
// that it grows towards its value without overflowing early, and is carried to about twice
// the precision, as in Gamma; beyond the doubles it is ___NAN.
namespace {
constexpr f64 kProductLimit = 169.0;  // up to here 1/Gamma(1 + x) does not underflow

f64 ProductFromReciprocal(f64 x, i64 n) {
  f64 p = r1DivGamma(1.0 + x), carried = 0.0;
  for (i64 k = 1; k <= n && p != 0.0; ++k) {
    const f64 factor = x - static_cast<f64>(k);
    const f64 product = p * factor;
    carried = carried * factor + std::fma(p, factor, -product);
    p = product;
    if (!std::isfinite(p)) return ___NAN;
  }
  return p + carried;
}
}  // namespace

VO_API f64 r1DivGammaT1(f64 x, i64 n) {
  if (n >= 1 && x <= kProductLimit) return ProductFromReciprocal(x, n);
  if (n == 0 && rAbs(x) < ___Root4EpsReal) return 1.0 / (1.0 + x * rGammaT1(x));
  // n <= 0, or x so large that x - n keeps its digits.
  return r1DivGamma(x - static_cast<f64>(n)) / x;
}
