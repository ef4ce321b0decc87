// Digamma and trigamma functions and the derivatives of Gamma built on them.
#include <cmath>

#include "runtime/special_reals.h"
#include "scalar/gamma.h"

namespace {

constexpr f64 kPi = 3.141592653589793;

// At and below this the reflection formulas take over.
constexpr f64 kReflectionLimit = 0.1;
// The recurrence lifts the argument to at least this before the asymptotic series; the first
// omitted term of the digamma series is then below 1e-17 of the value. The trigamma series
// starts later, at 12: from 9 on its first omitted term, B16/x^17, would still be about
// 4e-15 of the value.
constexpr f64 kDigammaSeriesStart = 9.0;
constexpr f64 kTrigammaSeriesStart = 12.0;

// B_(2k+2)/(2k+2) for k = 0..7.
constexpr f64 kDigammaSeries[8] = {
    0.08333333333333333,  -0.008333333333333333, 0.003968253968253968, -0.004166666666666667,
    0.007575757575757576, -0.021092796092796094, 0.08333333333333333,  -0.4432598039215686,
};

// Bernoulli numbers B_2 .. B_14.
constexpr f64 kTrigammaSeries[7] = {
    0.16666666666666666, -0.03333333333333333, 0.023809523809523808, -0.03333333333333333,
    0.07575757575757576, -0.2531135531135531,  1.1666666666666667,
};

// pi cot(pi x) with the argument reduced exactly to |r| <= 1/2 first.
f64 PiCotPi(f64 x) {
  const f64 r = x - std::nearbyint(x);
  return kPi / std::tan(kPi * r);
}

bool IsPole(f64 x) { return x <= 0.0 && x == std::floor(x); }

}  // namespace

VO_API f64 rPsi0(f64 x) {
  if (std::isnan(x)) return ___NAN;
  if (x <= kReflectionLimit) {
    if (IsPole(x)) return ___NAN;
    return rPsi0(1.0 - x) - PiCotPi(x);
  }
  f64 s = 0.0;
  while (x < kDigammaSeriesStart) {
    s -= 1.0 / x;
    x += 1.0;
  }
  const f64 t = 1.0 / x;
  const f64 u = t * t;
  f64 series = kDigammaSeries[7];
  for (int k = 6; k >= 0; --k) series = kDigammaSeries[k] + u * series;
  return s + std::log(x) - 0.5 * t - u * series;
}

VO_API f64 rPsi1(f64 x) {
  if (std::isnan(x)) return ___NAN;
  if (x <= kReflectionLimit) {
    if (IsPole(x)) return ___NAN;
    const f64 q = kPi / vo::SinPi(x);
    return q * q - rPsi1(1.0 - x);
  }
  f64 s = 0.0;
  while (x < kTrigammaSeriesStart) {
    s += 1.0 / (x * x);
    x += 1.0;
  }
  const f64 t = 1.0 / x;
  const f64 u = t * t;
  s += 0.5 * u;
  f64 series = kTrigammaSeries[6];
  for (int k = 5; k >= 0; --k) series = kTrigammaSeries[k] + u * series;
  return s + t * (1.0 + u * series);
}

// Beyond the doubles (next to the poles and above 171.6) the answer is ___NAN, as for Gamma.
VO_API f64 rGammaD(f64 x) {
  const f64 v = rPsi0(x) * rGamma(x);
  return std::isfinite(v) ? v : ___NAN;
}

VO_API f64 rGammaD2(f64 x) {
  const f64 psi = rPsi0(x);
  const f64 v = (rPsi1(x) + psi * psi) * rGamma(x);
  return std::isfinite(v) ? v : ___NAN;
}
