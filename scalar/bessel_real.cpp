#include "scalar/bessel_real.h"

#include <cmath>

#include "runtime/console_output.h"
#include "scalar/bessel_engine.h"
#include "scalar/bessel_integer.h"
#include "scalar/bessel_series.h"
#include "scalar/gamma.h"
#include "runtime/special_reals.h"

namespace vo {
namespace {

// Below this argument Y of integer order comes from the power series of Y_0 and Y_1, whose
// terms then hardly cancel.
constexpr f64 kYSeriesLimit = 2.0;

bool IsWhole(f64 v) { return std::floor(v) == v; }
bool IsOddWhole(f64 v) { return std::fmod(v, 2.0) != 0; }

// J_nu(x) for nu >= 0 and x > 0.
f64 JPositive(f64 x, f64 nu) {
  if (BesselSeriesIsSound(x, nu)) return BesselJnuSeries(x, nu, nullptr);
  f64 j, y;
  CylinderBessel(nu, x, &j, &y);
  return j;
}

// Y_n(x) for an integer n >= 0 and 0 < x < kYSeriesLimit: Y_0 and Y_1 by their series, then
// the upward recurrence, stable for Y.
f64 YIntegerBySeries(f64 x, f64 n) {
  f64 below = BesselY0Series(x, nullptr);
  if (n == 0) return below;
  f64 y = BesselY1Series(x, nullptr);
  for (f64 o = 1; o < n && std::isfinite(y); ++o) {
    const f64 next = (2 * o / x) * y - below;
    below = y;
    y = next;
  }
  return y;
}

// Y_nu(x) for nu >= 0 and x > 0.
f64 YPositive(f64 x, f64 nu) {
  if (x < kYSeriesLimit && IsWhole(nu)) return YIntegerBySeries(x, nu);
  f64 j, y;
  CylinderBessel(nu, x, &j, &y);
  return y;
}

}  // namespace
}  // namespace vo

using namespace vo;

VO_API f64 rBesselJnu(f64 x, f64 nu) {
  if (std::isnan(x) || std::isnan(nu) || x < 0) return ___NAN;
  if (nu >= 0) {
    if (x == 0) return nu == 0 ? 1.0 : 0.0;
    return JPositive(x, nu);
  }
  const f64 a = -nu;
  if (IsWhole(a)) {
    if (x == 0) return 0.0;
    const f64 j = JPositive(x, a);
    return IsOddWhole(a) ? -j : j;
  }
  if (x == 0) return ___NAN;  // J_-a has a pole at 0 for a non-integer a
  // J_-a = cos(a pi) J_a - sin(a pi) Y_a
  f64 j, y;
  if (!CylinderBessel(a, x, &j, &y)) return ___NAN;
  if (BesselSeriesIsSound(x, a)) j = BesselJnuSeries(x, a, nullptr);
  const f64 c = CosPi(a);
  return (c == 0 ? 0.0 : c * j) - SinPi(a) * y;
}

VO_API f64 rBesselJnuD(f64 x, f64 nu) {
  if (x < 0) return ___NAN;
  if (nu == 0) return -rBesselJn(x, 1);
  return 0.5 * (rBesselJnu(x, nu - 1) - rBesselJnu(x, nu + 1));
}

VO_API f64 rBesselJnuD2(f64 x, f64 nu) {
  if (x < 0) return ___NAN;
  if (nu == 0) return -rBesselJnuD(x, 1);
  return 0.5 * (rBesselJnuD(x, nu - 1) - rBesselJnuD(x, nu + 1));
}

VO_API f64 rBesselYnuDefinitive(f64 x, f64 nu) {
  if (std::isnan(x) || std::isnan(nu) || !(x > 0)) return ___NAN;  // x = 0 is a pole
  if (nu >= 0) return YPositive(x, nu);
  const f64 a = -nu;
  if (IsWhole(a)) {
    const f64 y = YPositive(x, a);
    return IsOddWhole(a) ? -y : y;
  }
  // Y_-a = sin(a pi) J_a + cos(a pi) Y_a
  f64 j, y;
  if (!CylinderBessel(a, x, &j, &y)) return ___NAN;
  if (BesselSeriesIsSound(x, a)) j = BesselJnuSeries(x, a, nullptr);
  const f64 c = CosPi(a);
  return SinPi(a) * j + (c == 0 ? 0.0 : c * y);
}

VO_API f64 rBesselYn(f64 x, i64 n) { return rBesselYnuDefinitive(x, static_cast<f64>(n)); }

// The reflection formula subtracts J_-nu from J_nu cos(nu pi). Towards an integer order the two
// agree in ever more digits, and at the integer itself the divisor sin(nu pi) is 0 and Y_n is
// the limit: where the difference is less than an eighth of the terms, the value is the
// engine's instead, which has no such cancellation (and gives Y_n at an integer order).
namespace {
constexpr f64 kReflectionCancellation = 8.0;
}  // namespace

VO_API f64 rBesselYnu(f64 x, f64 nu) {
  if (std::isnan(x) || std::isnan(nu) || x < 0) return ___NAN;
  const f64 s = SinPi(nu);
  if (s != 0) {
    const f64 a = rBesselJnu(x, nu) * CosPi(nu), b = rBesselJnu(x, -nu);
    if (!(kReflectionCancellation * std::fabs(a - b) < std::fabs(a) + std::fabs(b))) return (a - b) / s;
  }
  return rBesselYnuDefinitive(x, nu);
}

// The two values come from the engine rather than the reflection formula: 1e-6 from an integer
// its divisor sin(nu pi) is about 3e-6 and would cost the mean five to six digits.
VO_API f64 rBesselYnuCloseIntegers(f64 x, f64 nu) {
  if (x < 0) return ___NAN;
  return 0.5 * (rBesselYnuDefinitive(x, nu - 1e-6) + rBesselYnuDefinitive(x, nu + 1e-6));
}

// From the engine for the same reason: the reflection formula has no value at an integer order
// and few digits next to one.
VO_API f64 rBesselYnuD(f64 x, f64 nu) {
  if (x < 0) return ___NAN;
  return 0.5 * (rBesselYnuDefinitive(x, nu - 1) - rBesselYnuDefinitive(x, nu + 1));
}

// Negative orders are summed at |nu| and reflected, Y_-a = sin(a pi) J_a + cos(a pi) Y_a: at
// order -a the series adds terms of size x^-a to a value that falls to the size of x^a towards
// a = 1/2, and would lose a factor of about 1/x.
VO_API f64 rBesselYnuSmallTemme(f64 x, f64 nu) {
  if (!(std::fabs(nu) <= 0.5) || !(x > 0 && x <= 2)) return ___NAN;
  const f64 a = std::fabs(nu);
  f64 y, y1;
  u32 terms;
  TemmeSeriesY(a, x, &y, &y1, &terms);
  CoutReal(u" \n Iterative steps = ", terms, nullptr, 0, 10);
  if (nu >= 0) return y;
  return SinPi(a) * BesselJnuSeries(x, a, nullptr) + CosPi(a) * y;
}
