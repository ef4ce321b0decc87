#include "scalar/spherical_bessel_airy.h"

#include <cmath>

#include "runtime/console_output.h"
#include "scalar/bessel_engine.h"
#include "scalar/bessel_real.h"
#include "scalar/gamma.h"
#include "scalar/powers_roots.h"
#include "scalar/safe_arith.h"
#include "runtime/special_reals.h"
#include "scalar/trigonometric.h"

namespace vo {
namespace {

constexpr f64 kPi = 3.141592653589793;
constexpr f64 kSqrt3 = 1.7320508075688772;
constexpr f64 kAiryAi0 = 0.3550280538878172;   // Ai(0)
constexpr f64 kAiryDAi0 = 0.2588194037928068;  // -Ai'(0)
// Below these arguments j_1 and j_2 come from their power series: the closed forms subtract
// terms of size 1/x and 3/x^2 to leave x/3 and x^2/15, losing about 6/x^2 and 90/x^4 units.
constexpr f64 kJ1SeriesBelow = 1.0;
constexpr f64 kJ2SeriesBelow = 2.0;
// The series of integer order refuse orders beyond this (bounded work for values far outside
// the doubles).
constexpr i64 kSeriesOrderLimit = 10000;
// The Maclaurin sums keep their digits on these intervals (their two parts cancel for Ai
// beyond them, and grow past the double range for Bi).
constexpr f64 kAiMaclaurinFrom = -4.0, kAiMaclaurinTo = 2.0;
constexpr f64 kBiMaclaurinFrom = -4.0, kBiMaclaurinTo = 10.0;

// sum_k (-x^2/2)^k (2n+1)!!/(k! (2n+2k+1)!!), the power series of j_n(x) without its first
// factor x^n/(2n+1)!!; stops when the sum no longer changes by eps (it starts at 1).
f64 SphericalSeriesSum(f64 x, u64 n) {
  const f64 q = -0.5 * x * x;
  f64 t = 1, s = 1;
  for (u64 k = 0; k < 1000; ++k) {
    const f64 previous = s;
    t *= q / ((k + 1.0) * (2.0 * n + 2.0 * k + 3));
    s += t;
    if (std::fabs(s - previous) < kEps) break;
  }
  return s;
}

// prod of the given factors with the binary exponent kept apart: value 2^exponent.
struct Product {
  f64 value = 1;
  int exponent = 0;
  void Times(f64 f) {
    value *= f;
    int e;
    value = std::frexp(value, &e);
    exponent += e;
  }
  f64 Result() const { return std::ldexp(value, exponent); }
};

// x^n/(2n+1)!!.
f64 PowerOverOddFactorial(f64 x, u64 n) {
  Product p;
  for (u64 i = 1; i <= n; ++i) p.Times(x / (2.0 * i + 1));
  return p.Result();
}

// The Maclaurin sums of the Airy functions (A&S 10.4.2-3), the terms 0 to 100, with the powers
// and the products 1 4 7 ... (f, shift 0) and 2 5 8 ... (g, shift 1) kept apart:
// f = sum 1 4 7 ... (3k - 2) x^(3k)/(3k)!, g = sum 2 5 8 ... (3k - 1) x^(3k+1)/(3k + 1)!.
f64 AiryMaclaurin(f64 x, int shift) {
  const f64 x3 = x * x * x;
  f64 t = shift == 0 ? x3 * 0.16666666666666666 : x3 * x * 0.08333333333333333;
  f64 sum = (shift == 0 ? 1 : x) + t, p = 1;
  for (int k = 1; k < 100;) {
    const f64 r = x3 / ((3.0 * k + 3 + shift) * (3.0 * k + 2 + shift) * (3.0 * k + 1 + shift));
    ++k;
    p *= 3.0 * k - 2 + shift;
    t *= r;
    sum += t * p;
  }
  return sum;
}

// (2/3) |x|^(3/2), the argument of the Bessel functions of order 1/3 behind Ai and Bi.
f64 AiryZeta(f64 z) { return 2.0 / 3.0 * z * std::sqrt(z); }

}  // namespace
}  // namespace vo

using namespace vo;

VO_API f64 rBessel_j0(f64 x) {
  const f64 a = std::fabs(x);
  if (a < 0.001) return 1 + a * a * (-0.16666666666666666 + 0.008333333333333333 * a * a);
  return rSin(a) / a;
}

VO_API f64 rBessel_j0D(f64 x) { return -rBessel_j1(x); }

VO_API f64 rBessel_j1(f64 x) {
  const f64 a = std::fabs(x);
  if (a < kJ1SeriesBelow) return x / 3 * SphericalSeriesSum(x, 1);
  return (rSinc(a) - rCos(a)) / x;
}

VO_API f64 rBessel_j1D(f64 x) {
  if (x == 0) return 1.0 / 3;  // j_0(0) - 2 lim j_1(x)/x
  return rBessel_j0(x) - 2 * rBessel_j1(x) / x;
}

VO_API f64 rBessel_j2(f64 x) {
  const f64 a = std::fabs(x);
  if (a < kJ2SeriesBelow) return a * a / 15 * SphericalSeriesSum(a, 2);
  const f64 b = 3 / (a * a);
  return (b - 1) * rSin(a) / a - b * rCos(a);
}

VO_API f64 rBessel_jnu(f64 x, f64 nu) {
  if (!(x > 0) || std::isnan(nu)) return ___NAN;
  if (nu == 0) return rBessel_j0(x);
  return rSqrt(1.5707963267948966 / x) * rBesselJnu(x, nu + 0.5);
}

VO_API f64 rBessel_jnu_series(f64 x, i64 n) {
  if (!(x > 0) || n < 0 || n > kSeriesOrderLimit) return ___NAN;
  return PowerOverOddFactorial(x, static_cast<u64>(n)) * SphericalSeriesSum(x, static_cast<u64>(n));
}

VO_API f64 rBessel_y0(f64 x) { return -rSafeDiv(rCos(x), x); }
VO_API f64 rBessel_y1(f64 x) { return -(rSafeDiv(rCos(x), rSafeMul(x, x)) + rBessel_j0(x)); }
VO_API f64 rBessel_y2(f64 x) { return 3 * rSafeDiv((1 / x - x / 3) * rBessel_y0(x) - rBessel_j0(x), x); }
VO_API f64 rBessel_y0D(f64 x) { return rBessel_j0(x) - rSafeDiv(rBessel_y0(x), x); }
VO_API f64 rBessel_y1D(f64 x) { return rBessel_y0(x) - rSafeDiv(rBessel_y1(x), x / 2); }
VO_API f64 rBessel_y2D(f64 x) { return rBessel_y1(x) - rSafeDiv(rBessel_y2(x), 0.3333333333333333 * x); }

VO_API f64 rBessel_ynu(f64 x, f64 nu) {
  if (!(x > 0) || std::isnan(nu)) return ___NAN;
  if (nu == 0) return rBessel_y0(x);
  return rSqrt(1.5707963267948966 / x) * rBesselYnuDefinitive(x, nu + 0.5);
}

// y_n = -((2n-1)!!/x^(n+1)) sum_(k=0..n) a_k + (x^(n+1)/(2^(n+1) (n+1)!)) sum_(j>=0) b_j, the
// finite part with a_0 = 1, a_(k+1) = a_k (x^2/2)/((k+1)(2n-2k-1)), and the infinite part with
// b_0 = 1, b_(j+1) = b_j (-x^2/2)/((k+1)(2k-2n+1)) for k = n + 1 + j. Order 0 takes (-1)!! = 1.
VO_API f64 rBessel_ynu_series(f64 x, i64 n) {
  if (!(x > 0) || n < 0 || n > kSeriesOrderLimit) return ___NAN;
  const u64 m = static_cast<u64>(n);
  const f64 h = 0.5 * x * x;
  Product finiteFactor, infiniteFactor;
  finiteFactor.Times(1 / x);
  for (u64 i = 1; i <= m; ++i) finiteFactor.Times((2.0 * i - 1) / x);
  for (u64 i = 1; i <= m + 1; ++i) infiniteFactor.Times(x / (2.0 * i));
  f64 a = 1, finite = 1;
  for (u64 k = 0; k < m; ++k) {
    a *= h / ((k + 1.0) * (2.0 * m - 2.0 * k - 1));
    finite += a;
  }
  const f64 head = -finiteFactor.Result() * finite;
  const f64 scale = infiniteFactor.Result();
  f64 b = 1, infinite = 1;
  for (u64 k = m + 1; k < m + 1000; ++k) {
    b *= -h / ((k + 1.0) * (2.0 * k - 2.0 * m + 1));
    infinite += b;
    if (std::fabs(scale * b) < 0.5 * kEps * std::fabs(head + scale * infinite)) break;
  }
  return head + scale * infinite;
}

VO_API f64 rAi(f64 x) {
  if (std::isnan(x) || (x >= kAiMaclaurinFrom && x <= kAiMaclaurinTo)) {
    const f64 f = AiryMaclaurin(x, 0);
    CoutReal(u"\nk term1  = ", 100, nullptr, 0, 10);
    const f64 g = AiryMaclaurin(x, 1);
    CoutReal(u"\nk term2  = ", 100, nullptr, 0, 10);
    return kAiryAi0 * f - kAiryDAi0 * g;
  }
  // No Maclaurin terms: Bessel functions of order 1/3.
  CoutReal(u"\nk term1  = ", 0, nullptr, 0, 10);
  CoutReal(u"\nk term2  = ", 0, nullptr, 0, 10);
  const f64 z = std::fabs(x), zeta = AiryZeta(z);
  f64 a, b;
  if (x > 0) {  // Ai(z) = sqrt(z/3) K_1/3(zeta)/pi
    if (!ModifiedBessel(1.0 / 3, zeta, &a, &b)) return ___NAN;
    return std::sqrt(z / 3) * b / kPi;
  }
  // Ai(-z) = (sqrt(z)/2) (J_1/3(zeta) - Y_1/3(zeta)/sqrt(3))
  if (!CylinderBessel(1.0 / 3, zeta, &a, &b)) return ___NAN;
  return 0.5 * std::sqrt(z) * (a - b / kSqrt3);
}

VO_API f64 rBi(f64 x) {
  if (std::isnan(x) || (x >= kBiMaclaurinFrom && x <= kBiMaclaurinTo)) {
    const f64 f = AiryMaclaurin(x, 0);
    CoutReal(u"\nk term1  = ", 100, nullptr, 0, 10);
    const f64 g = AiryMaclaurin(x, 1);
    return kSqrt3 * (kAiryAi0 * f + kAiryDAi0 * g);
  }
  CoutReal(u"\nk term1  = ", 0, nullptr, 0, 10);
  const f64 z = std::fabs(x), zeta = AiryZeta(z);
  f64 a, b;
  if (x > 0) {  // Bi(z) = sqrt(z/3) (I_-1/3 + I_1/3)(zeta) = sqrt(z/3) (2 I_1/3 + (sqrt(3)/pi) K_1/3)
    if (!ModifiedBessel(1.0 / 3, zeta, &a, &b)) return ___NAN;
    return std::sqrt(z / 3) * (2 * a + kSqrt3 / kPi * b);
  }
  // Bi(-z) = -(sqrt(z)/2) (J_1/3(zeta)/sqrt(3) + Y_1/3(zeta))
  if (!CylinderBessel(1.0 / 3, zeta, &a, &b)) return ___NAN;
  return -0.5 * std::sqrt(z) * (a / kSqrt3 + b);
}
