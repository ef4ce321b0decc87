#include "scalar/gamma.h"

#include <cmath>

#include "scalar/exp_log.h"
#include "runtime/special_reals.h"
#include "scalar/trigonometric.h"

namespace {

constexpr f64 kPi = 3.141592653589793;
constexpr f64 kLnPi = 1.1447298858494002;
constexpr f64 kLnSqrt2Pi = 0.9189385332046728;

// Below this the reflection formula takes over (2^-26).
constexpr f64 kReflectionLimit = vo::kSqrtEps;

// The Stieltjes continued fraction of the Stirling remainder: 1/12, 1/30, 53/210, 195/371,
// 22999/22737, 29944523/19733142, 109535241009/48264275462.
constexpr f64 kStieltjes[7] = {
    0.08333333333333333, 0.03333333333333333, 0.2523809523809524, 0.5256064690026954,
    1.0115230681268417,  1.5174736491532874,  2.2694889742049598,
};

// The recurrence lifts the argument to at least this before the series is used.
constexpr f64 kSeriesStart = 8.5;

// ln Gamma(x) for x above the reflection limit.
f64 GammaLnPositive(f64 x) {
  if (x < 2.0 * vo::kMinReal) return vo::kNaN;
  f64 z = x;
  f64 product = 1.0;
  while (z < kSeriesStart) {
    product *= z;
    z += 1.0;
  }
  f64 fraction = kStieltjes[6] / z;  // evaluated from the innermost term outwards
  for (int i = 5; i >= 0; --i) fraction = kStieltjes[i] / (z + fraction);
  f64 r = kLnSqrt2Pi + (z - 0.5) * rLog(z) - z + fraction;
  if (x < kSeriesStart) r -= rLog(product);
  return r;
}

// sin(pi x) from x minus its nearest integer m, which is exact in binary64, and the parity
// of m. Neither pi x (large x) nor x - floor(x) (tiny negative x) is formed, so every
// integer x, however large, gives exactly 0 and small arguments keep their precision.
f64 SinPi(f64 x) {
  const f64 m = rRound(x);
  const f64 s = rSin(kPi * (x - m));
  return std::fmod(m, 2.0) != 0.0 ? -s : s;
}

}  // namespace

// A NaN argument is answered before the reflection, which would otherwise recurse on
// 1 - NaN without end.
VO_API f64 rGammaLn(f64 x) {
  if (x > kReflectionLimit) return GammaLnPositive(x);
  if (std::isnan(x)) return ___NAN;
  const f64 s = SinPi(x);
  if (s == 0.0) return ___NAN;  // 0 or a negative integer: a pole
  // ln|Gamma(x)| = ln pi - ln|sin(pi x)| - ln Gamma(1 - x); 1 - x is above the limit.
  return kLnPi - rLog(rAbs(s)) - rGammaLn(1.0 - x);
}

VO_API f64 rGamma(f64 x) {
  if (x > kReflectionLimit) return rExp(rGammaLn(x));
  if (std::isnan(x)) return ___NAN;
  const f64 s = SinPi(x);
  if (s == 0.0) return ___NAN;
  return kPi / (s * rGamma(1.0 - x));
}

VO_API f64 r1DivGamma(f64 x) {
  if (x > kReflectionLimit) {
    const f64 g = rExp(rGammaLn(x));
    return rIsNAN(g) ? 0.0 : 1.0 / g;  // Gamma overflows: its reciprocal is 0
  }
  if (std::isnan(x)) return ___NAN;
  const f64 s = SinPi(x);
  if (s == 0.0) return 0.0;
  // 1/Gamma(x) = sin(pi x) Gamma(1 - x) / pi, Gamma(1 - x) positive.
  const f64 v = rExp(rGammaLn(1.0 - x) + rLog(rAbs(s)) - kLnPi);
  if (rIsNAN(v)) return s < 0.0 ? ___MnsINF : ___PlsINF;
  return s < 0.0 ? -v : v;
}
