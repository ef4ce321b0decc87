#include "scalar/progressions.h"

#include "runtime/cmath_names.h"
#include "scalar/powers_roots.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

// ln q for q > 0, through log1p where q - 1 is exact (q in [0.5, 2]).
f64 LogOfRatio(f64 q) { return (q >= 0.5 && q <= 2.0) ? c_Log1p(q - 1.0) : c_Log(q); }

// 1 + q + ... + q^(n-1) = (1 - q^n)/(1 - q) for n >= 2 and q != 1. Where q^n lies within a
// factor e of 1 both differences cancel, and (q^n - 1)/(q - 1) = expm1(n ln|q|)/(q - 1) keeps
// every digit; elsewhere q^n by repeated squaring is more accurate than exp(n ln q).
f64 GeometricFactor(u64 n, f64 q) {
  if (q > 0 || n % 2 == 0) {
    const f64 y = static_cast<f64>(n) * LogOfRatio(rAbs(q));
    if (rAbs(y) <= 1.0) return c_Expm1(y) / (q - 1.0);  // |q|^n = q^n here
  }
  return (1.0 - ruPower(q, n)) / (1.0 - q);
}

}  // namespace

VO_API f64 rAriSum(u64 n, f64 a, f64 d) {
  if (n == 0) return 0.0;
  const f64 nf = static_cast<f64>(n);
  return nf * (a + 0.5 * (nf - 1.0) * d);
}

VO_API f64 rAriSumFl(u64 n, f64 first, f64 last) {
  if (n == 0) return 0.0;
  return 0.5 * static_cast<f64>(n) * (first + last);
}

VO_API f64 rAriSumPow2(u64 n, f64 a, f64 d) {
  if (n == 0) return 0.0;
  const f64 nf = static_cast<f64>(n);
  const f64 middle = a + 0.5 * (nf - 1.0) * d;
  return nf * (middle * middle + d * d * ((nf - 1.0) * (nf + 1.0) / 12.0));
}

VO_API f64 rGeoSum(u64 n, f64 a, f64 q) {
  if (n == 0) return 0.0;
  if (n == 1) return a;
  if (a == 0) return 0.0;
  if (q == 0) return a;
  if (q == 1) return static_cast<f64>(n) * a;
  return a * GeometricFactor(n, q);
}

VO_API f64 rGeoSumPow2(u64 n, f64 a, f64 q) { return rGeoSum(n, a * a, q * q); }

// With R = last/first and lambda = ln(R)/(n - 1) = ln q: the sum is
// first expm1(n lambda)/expm1(lambda) while n lambda is small. Otherwise q = R^(1/(n-1)) is
// formed to a few units and the sum is (first - q last)/(1 - q), or for q > 1 the same divided
// through by q, (last - first/q)/(1 - 1/q), so that q last cannot overflow; 1 - q and 1 - 1/q
// come from expm1 where q lies next to 1.
VO_API f64 rGeoSumFl(u64 n, f64 first, f64 last) {
  if (n == 0) return 0.0;
  if (n == 1) return first;
  if (first == last) return static_cast<f64>(n) * first;
  if (first == 0) return ___NAN;
  if ((first < 0) != (last < 0)) return ___NAN;
  const f64 ratio = last / first;
  if (ratio == 0 || IsNaN(ratio)) return first + last;  // a sum that no double holds
  const f64 lambda = LogOfRatio(ratio) / static_cast<f64>(n - 1);
  if (lambda == 0) return static_cast<f64>(n) * first;
  const f64 y = static_cast<f64>(n) * lambda;
  if (rAbs(y) <= 1.0) return first * (c_Expm1(y) / c_Expm1(lambda));
  const f64 q = PowerOfRational(ratio, 1, n - 1);
  const bool near_one = rAbs(lambda) < 0.5;
  if (q <= 1) return (first - q * last) / (near_one ? -c_Expm1(lambda) : 1.0 - q);
  return (last - first / q) / (near_one ? -c_Expm1(-lambda) : 1.0 - 1.0 / q);
}

VO_API f64 rGeoAri(u64 n, f64 q, f64 d) {
  const f64 qn = ruPower(q, n);
  if (rIsNAN(qn)) return ___NAN;
  if (n == 0) return 1.0;
  if (q == 1) return 1.0 + static_cast<f64>(n) * d;
  if (n == 1) return q + d;
  return qn + d * GeometricFactor(n, q);
}
