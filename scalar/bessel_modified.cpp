#include "scalar/bessel_modified.h"

#include <cmath>

#include "runtime/console_output.h"
#include "scalar/bessel_engine.h"
#include "scalar/bessel_real.h"
#include "scalar/bessel_series.h"
#include "scalar/gamma.h"
#include "scalar/exp_log.h"
#include "scalar/factorials.h"
#include "runtime/special_reals.h"

namespace vo {
namespace {

constexpr f64 kEulerGamma = 0.5772156649015329;
constexpr f64 kHalfPi = 1.5707963267948966;
// Up to here I_nu comes from its power series (all terms positive, about x/2 of them).
constexpr f64 kISeriesLimit = 30.0;
// The reflection formula of K_nu is used while it loses fewer than this factor to cancellation.
constexpr f64 kReflectionLossLimit = 64.0;
// Orders beyond this are refused by the integer-order K series (its finite part alone would
// take that many steps, for a value far beyond the doubles).
constexpr i64 kKnSeriesOrderLimit = 10000;

bool IsWhole(f64 v) { return std::floor(v) == v; }

// I_nu(x) and K_nu(x) for nu >= 0 and x > 0.
f64 IPositive(f64 x, f64 nu) {
  if (x <= kISeriesLimit || BesselSeriesIsSound(x, nu)) return BesselPowerSeries(x, nu, +1, nullptr);
  f64 i, k;
  ModifiedBessel(nu, x, &i, &k);
  return i;
}

f64 KPositive(f64 x, f64 nu) {
  f64 i, k;
  ModifiedBessel(nu, x, &i, &k);
  return k;
}

// sum over k = 0 .. 2N + 1 of the asymptotic terms of I_nu: prod_j (-(mu - (2j-1)^2)/(8 j x)).
f64 BesselInuAsympSum(f64 x, f64 nu, u32 n) {
  const f64 mu = 4 * nu * nu;
  f64 t = -(mu - 1) / (8 * x);
  f64 s = 1 + t;
  for (u32 k = 2; k <= 2 * n + 1; ++k) {
    const f64 odd = 2.0 * k - 1;
    t *= -(mu - odd * odd) / (8.0 * k * x);
    s += t;
  }
  return s;
}

// psi(m + 1) = -gamma + H_m, summed below 1000 and from its asymptotic series above.
f64 DigammaOfIntegerPlusOne(u64 m) {
  if (m < 1000) {
    f64 h = 0;
    for (u64 j = m; j >= 1; --j) h += 1.0 / static_cast<f64>(j);
    return h - kEulerGamma;
  }
  const f64 z = static_cast<f64>(m) + 1;
  const f64 z2 = 1 / (z * z);
  return std::log(z) - 0.5 / z - z2 * (1.0 / 12 - z2 * (1.0 / 120 - z2 / 252));
}

}  // namespace
}  // namespace vo

using namespace vo;

VO_API f64 rBesselIn(f64 x, i64 n) {
  if (x < 0) return ___NAN;
  return rBesselInuDefinitive(x, static_cast<f64>(n));
}

VO_API f64 rBesselInuDefinitive(f64 x, f64 nu) {
  if (std::isnan(x) || std::isnan(nu) || x < 0) return ___NAN;
  if (nu < 0 && IsWhole(nu)) nu = -nu;  // I_-n = I_n
  if (x == 0) {
    if (nu < 0) return ___NAN;  // I_-nu has a pole at 0
    return nu == 0 ? 1.0 : 0.0;
  }
  if (nu >= 0) return IPositive(x, nu);
  // I_-a = I_a + (2/pi) sin(a pi) K_a
  const f64 a = -nu;
  f64 i, k;
  if (!ModifiedBessel(a, x, &i, &k)) return ___NAN;
  if (x <= kISeriesLimit || BesselSeriesIsSound(x, a)) i = BesselPowerSeries(x, a, +1, nullptr);
  return i + 0.6366197723675814 * SinPi(a) * k;
}

VO_API f64 rBesselInuSeries(f64 x, f64 nu, u32* terms) {
  if (x < 0) return ___NAN;
  return BesselPowerSeries(x, nu, +1, terms);
}

VO_API f64 rBesselInuAsymp(f64 x, f64 nu) {
  if (!(x > 0)) return ___NAN;
  return rExp(x) * 0.3989422804014327 * (1 / std::sqrt(x)) * BesselInuAsympSum(x, nu, 12);
}

VO_API f64 rBesselInuThroughMultiplication(f64 x, f64 nu) {
  if (!(x >= 0)) return ___NAN;
  f64 f = 1, s = rBesselJnu(x, nu);
  u32 k = 0;
  while (k < 1000) {
    const f64 previous = s;
    f *= x / (k + 1);
    ++k;
    s += rBesselJnu(x, nu + k) * f;
    if (std::fabs(previous - s) < k5Eps) break;
  }
  CoutReal(u"\n cycles = \n", k, nullptr, 0, 10);
  return s;
}

VO_API f64 rBesselKnuDefinitive(f64 x, f64 nu) {
  if (std::isnan(x) || std::isnan(nu) || x < 0) return ___NAN;
  if (x == 0) return ___NAN;  // a pole at 0
  return KPositive(x, std::fabs(nu));
}

VO_API f64 rBesselKnuAsympt(f64 x, f64 nu, u32 N) {
  if (!(x > 0)) return ___NAN;
  const f64 mu = 4 * nu * nu;
  f64 t = (mu - 1) / (8 * x);
  f64 s = 1 + t;
  for (u32 k = 2; k <= 2 * N; ++k) {
    const f64 odd = 2.0 * k - 1;
    t *= (mu - odd * odd) / (8.0 * k * x);
    s += t;
  }
  return std::sqrt(kHalfPi / x) * rExp(-x) * s;
}

VO_API f64 rBessel_Knu(f64 x, f64 nu) {
  if (std::isnan(x) || std::isnan(nu) || !(x > 0)) return ___NAN;
  nu = std::fabs(nu);
  const f64 s = SinPi(nu);
  if (s != 0) {
    const f64 iMinus = rBesselInuDefinitive(x, -nu), iPlus = rBesselInuDefinitive(x, nu);
    const f64 k = kHalfPi * (iMinus - iPlus) / s;
    // The difference of two values near e^x/sqrt(2 pi x) keeps its digits only while K is not
    // much smaller than they are (small x) and sin(nu pi) is not small.
    const f64 loss = kHalfPi * (std::fabs(iMinus) + std::fabs(iPlus)) / std::fabs(s * k);
    if (loss <= kReflectionLossLimit) return k;
  }
  return KPositive(x, nu);
}

VO_API f64 rBesselKnSeries(f64 x, i64 n) {
  if (std::isnan(x) || x < 0) return ___NAN;
  const u64 m = n < 0 ? u64(0) - static_cast<u64>(n) : static_cast<u64>(n);
  if (m > static_cast<u64>(kKnSeriesOrderLimit)) return ___NAN;
  const f64 order = static_cast<f64>(m);
  const f64 q = 0.25 * x * x;
  // sum over k = 0 .. m - 1 of (m - k - 1)!/k! (-x^2/4)^k
  f64 t = rFactorial(static_cast<i64>(m) - 1), finite = t;
  for (u64 k = 0; k + 1 < m; ++k) {
    t *= -q / (static_cast<f64>(m - k - 1) * static_cast<f64>(k + 1));
    finite += t;
  }
  const f64 sign = (m & 1) ? -1.0 : 1.0;  // (-1)^m
  const f64 a = -sign * rLog(0.5 * x) * rBesselIn(x, static_cast<i64>(m));
  // Integer powers: exp(m ln(x/2)) would carry a rounding of m |ln(x/2)| units.
  const f64 b = sign * 0.5 * riPower(0.5 * x, static_cast<i64>(m));
  // sum over k of (psi(k + 1) + psi(m + k + 1)) (x^2/4)^k/(k! (m + k)!)
  f64 psiLow = -kEulerGamma, psiHigh = DigammaOfIntegerPlusOne(m);
  t = 1 / rFactorial(static_cast<i64>(m));
  f64 p = (psiLow + psiHigh) * t;
  for (u32 k = 0; k < 1000;) {
    t *= q / ((k + 1.0) * (order + k + 1));
    ++k;
    psiLow += 1.0 / k;
    psiHigh += 1.0 / (order + k);
    const f64 d = (psiLow + psiHigh) * t;
    p += d;
    if (std::fabs(d) < k2Eps * std::fabs(p)) break;
  }
  return 0.5 * riPower(0.5 * x, -static_cast<i64>(m)) * finite + a + b * p;
}
