#include "scalar/factorials.h"

#include <algorithm>
#include <cmath>

#include "runtime/special_reals.h"
#include "scalar/beta.h"
#include "scalar/exp_log.h"
#include "scalar/gamma.h"

namespace {

#include "scalar/gamma_tables.inc"

constexpr f64 kLn2 = 0.6931471805599453;
constexpr f64 kLnPi = 1.1447298858494002;

// The orders the exact integer factorials reach (20! < 2^63), the last finite factorial and
// double factorial.
constexpr i64 kExactLimit = 20;
constexpr i64 kLargestFinite = 170;
constexpr i64 kLargestFiniteDouble = 300;
constexpr i64 kExactDoubleLimit = 33;

// Binomial coefficients with at most this many factors are multiplied out directly, their
// rounding errors growing with the square root of the count; beyond, exp(ln C), whose error
// grows with ln C itself, which is larger. Every finite C(n, k) of integers has
// min(k, n - k) below this.
constexpr u64 kDirectBinomial = 600;

// x 2^e without a rounding of its own unless the result leaves the normal range.
f64 Factorial(u64 n) { return std::ldexp(kFactorialMantissa[n], kFactorialExponent[n]); }

f64 DoubleFactorial(u64 n) {
  if (n % 2 != 0) return kOddDoubleFactorials[(n - 1) / 2];
  // (2m)!! = 2^m m!
  return std::ldexp(kFactorialMantissa[n / 2], kFactorialExponent[n / 2] + static_cast<int>(n / 2));
}

// m 2^e, or its logarithm ln|m| + e ln 2 (exact in e, so a small result keeps its digits);
// beyond the doubles ___NAN.
f64 FromMantissa(f64 m, i64 e, bool want_log) {
  if (want_log) return std::log(rAbs(m)) + static_cast<f64>(e) * kLn2;
  const f64 v = std::ldexp(m, static_cast<int>(std::clamp<i64>(e, -4000, 4000)));
  return std::isfinite(v) ? v : ___NAN;
}

// x n! or x / n! with the factorial from the table: one rounding, with x's own exponent
// set apart first so that a subnormal x keeps its digits.
f64 ScaleByFactorial(f64 x, u64 n, bool multiply) {
  int ex;
  const f64 mx = std::frexp(x, &ex);
  const f64 v = multiply ? std::ldexp(mx * kFactorialMantissa[n], ex + kFactorialExponent[n])
                         : std::ldexp(mx / kFactorialMantissa[n], ex - kFactorialExponent[n]);
  return std::isfinite(v) ? v : ___NAN;  // an overflow comes out as rExp's answer
}

// The product (x - k + 1) (x - k + 2) ... x / k! for k <= kDirectBinomial, every factor
// rounded once from the exact x, the exponents kept apart while the factors are multiplied, so
// that only the result can overflow. With want_log the logarithm of its absolute value.
f64 DirectBinomial(f64 x, u64 k, bool want_log) {
  f64 p = 1.0, q = 1.0;
  i64 e = 0;
  for (u64 i = 1; i <= k; ++i) {
    int ei;
    p = std::frexp(p * (x - static_cast<f64>(k - i)), &ei);
    e += ei;
  }
  if (k < static_cast<u64>(kFactorialCount)) {
    q = kFactorialMantissa[k];
    e -= kFactorialExponent[k];
  } else {
    for (u64 i = 2; i <= k; ++i) {
      int ei;
      q = std::frexp(q * static_cast<f64>(i), &ei);
      e -= ei;
    }
  }
  return FromMantissa(p / q, e, want_log);
}

bool IsInteger(f64 x) { return x == std::floor(x); }

// C(x, k) for x >= 0 and k >= 1, or ln |C(x, k)|.
f64 BinomialOfPositive(f64 x, u64 k, bool want_log) {
  f64 kf = static_cast<f64>(k);
  if (IsInteger(x)) {
    if (kf > x) return want_log ? ___MnsINF : 0.0;
    if (x - kf < kf) {
      kf = x - kf;  // C(x, k) = C(x, x - k)
      k = static_cast<u64>(kf);
      if (k == 0) return want_log ? 0.0 : 1.0;
    }
    if (x <= kLargestFinite) {
      // x!/(k! (x - k)!) from the table.
      const u64 n = static_cast<u64>(x), r = n - k;
      return FromMantissa(kFactorialMantissa[n] / (kFactorialMantissa[k] * kFactorialMantissa[r]),
                          kFactorialExponent[n] - kFactorialExponent[k] - kFactorialExponent[r], want_log);
    }
  }
  if (k <= kDirectBinomial) return DirectBinomial(x, k, want_log);
  const f64 low = x - kf + 1.0;  // the argument of the Gamma below the fraction bar
  f64 ln;
  f64 sign = 1.0;
  if (low > 0.0) {
    // C(x, k) = 1/((x + 1) B(k + 1, x - k + 1))
    ln = -std::log1p(x) - rBetaLn(kf + 1.0, low);
  } else {
    // Through the reflection of Gamma(x - k + 1): C(x, k) = (-1)^(k-1) sin(pi x) B(x + 1, k - x)/pi,
    // with sin(pi x) of the exact x rather than of the rounded x - k + 1.
    const f64 sine = vo::SinPi(x);
    ln = rBetaLn(x + 1.0, kf - x) + std::log(rAbs(sine)) - kLnPi;
    sign = (sine < 0.0) != (k % 2 == 0) ? -1.0 : 1.0;
  }
  if (want_log) return ln;
  const f64 v = std::exp(ln);
  return std::isfinite(v) ? sign * v : ___NAN;
}

// C(x, k) for any real x and k >= 0, with negative x through (-1)^k C(k - x - 1, k).
f64 BinomialOfReal(f64 x, u64 k, bool want_log) {
  if (std::isnan(x)) return ___NAN;
  if (k == 0) return want_log ? 0.0 : 1.0;
  if (x < 0.0 && k <= kDirectBinomial) return DirectBinomial(x, k, want_log);
  if (x < 0.0) {
    const f64 v = BinomialOfPositive(static_cast<f64>(k) - x - 1.0, k, want_log);
    return want_log || k % 2 == 0 ? v : -v;
  }
  return BinomialOfPositive(x, k, want_log);
}

// C(n, k) exactly in 64 bits, building up C(n - k + i, i) for i = 1..k with k <= n - k; false
// when it does not fit. The sequence grows with i, so once a step no longer fits neither
// does the result, and that happens within about a hundred steps for any large k.
bool ExactBinomial(u64 n, u64 k, u64* value) {
  unsigned __int128 r = 1;
  for (u64 i = 1; i <= k; ++i) {
    r = r * (n - k + i) / i;
    if (r > ~u64{0}) return false;
  }
  *value = static_cast<u64>(r);
  return true;
}

// C(n, k) for 0 <= k <= n.
f64 BinomialOfUnsigned(u64 n, u64 k) {
  if (k > n - k) k = n - k;
  u64 exact;
  if (ExactBinomial(n, k, &exact)) return static_cast<f64>(exact);
  return BinomialOfPositive(static_cast<f64>(n), k, false);
}

// ln(|x| n!) from the mantissas and exponents of x and of the tabled n!, so that the result
// keeps its digits when the two nearly cancel; beyond the table through ln Gamma, where n!
// outweighs any x.
f64 LnScaledByFactorial(f64 x, u64 n, bool multiply) {
  x = rAbs(x);
  if (x <= ___MinReal) return ___NAN;  // 0 included, as for rLog
  if (n >= static_cast<u64>(kFactorialCount)) {
    const f64 lnf = rGammaLn(static_cast<f64>(n) + 1.0);
    return multiply ? rLog(x) + lnf : rLog(x) - lnf;
  }
  int ex;
  const f64 mx = std::frexp(x, &ex);
  const f64 m = multiply ? mx * kFactorialMantissa[n] : mx / kFactorialMantissa[n];
  const i64 e = multiply ? ex + kFactorialExponent[n] : ex - kFactorialExponent[n];
  return FromMantissa(m, e, true);
}

u64 Magnitude(i64 n) { return n < 0 ? u64{0} - static_cast<u64>(n) : static_cast<u64>(n); }

}  // namespace

VO_API f64 rFactorial(i64 n) {
  if (n < 0) return 0.0;
  if (n <= kLargestFinite) return Factorial(static_cast<u64>(n));
  return ___PlsINF;
}

VO_API f64 rFactorialLn(i64 n) {
  if (n < 0) return ___NAN;
  if (n <= kExactLimit) return rLog(Factorial(static_cast<u64>(n)));
  return rGammaLn(static_cast<f64>(n) + 1.0);
}

VO_API f64 rDoubleFactorial(i64 n) {
  if (n < 0) return 0.0;
  if (n <= kLargestFiniteDouble) return DoubleFactorial(static_cast<u64>(n));
  return ___PlsINF;
}

VO_API f64 rDoubleFactorialLn(i64 n) {
  if (n < 0) return ___NAN;
  if (n <= kExactDoubleLimit) return rLog(DoubleFactorial(static_cast<u64>(n)));
  const f64 h = static_cast<f64>(n / 2);
  // n!! = Gamma(1 + n/2) sqrt(2^(n+1)/pi) for odd n, 2^(n/2) (n/2)! for even n.
  if (n % 2 != 0) return rGammaLn(1.0 + 0.5 * static_cast<f64>(n)) + 0.5 * ((static_cast<f64>(n) + 1.0) * kLn2 - kLnPi);
  return rFactorialLn(n / 2) + h * kLn2;
}

VO_API f64 rBinomialLn(f64 x, i64 k) {
  if (k < 0) return std::isnan(x) ? ___NAN : ___MnsINF;  // 1/k! = 0 for a negative integer k
  return BinomialOfReal(x, static_cast<u64>(k), true);
}

VO_API f64 rBinomial(f64 x, i64 k) {
  if (k < 0) return std::isnan(x) ? ___NAN : 0.0;
  return BinomialOfReal(x, static_cast<u64>(k), false);
}

VO_API f64 riBinomial(i64 n, i64 k) {
  if (k == 0) return 1.0;
  if (k < 0) return 0.0;
  const u64 uk = static_cast<u64>(k);
  if (n < 0) {
    // C(n, k) = (-1)^k C(k - n - 1, k); k - n - 1 fits 64 unsigned bits for every n and k.
    const f64 v = BinomialOfUnsigned(uk + (Magnitude(n) - 1), uk);
    return uk % 2 != 0 ? -v : v;
  }
  if (k > n) return 0.0;
  return BinomialOfUnsigned(static_cast<u64>(n), uk);
}

// C(2n, n)/(n + 1); where C(2n, n) no longer fits 64 bits, the product of (n + k)/k over
// k = 2..n, which stays finite as long as the number itself does (up to n = 519, where
// C(2n, n) has already overflowed).
VO_API f64 riCatalanNumber(i64 n) {
  constexpr i64 kLargestFinite = 519;
  if (n < 0) return ___NAN;
  const u64 un = static_cast<u64>(n);
  u64 exact;
  if (ExactBinomial(2 * un, un, &exact)) return static_cast<f64>(exact) / (static_cast<f64>(n) + 1.0);
  if (n > kLargestFinite) return ___NAN;  // beyond the doubles
  f64 p = 1.0, q = 1.0;
  i64 e = 0;
  for (i64 k = 2; k <= n; ++k) {
    int ep, eq;
    p = std::frexp(p * static_cast<f64>(n + k), &ep);
    q = std::frexp(q * static_cast<f64>(k), &eq);
    e += ep - eq;
  }
  return FromMantissa(p / q, e, false);
}

VO_API f64 riCentralBinomial(i64 n) {
  if (n < 0) return ___NAN;
  return riBinomial(n, n / 2);
}

VO_API f64 riCountMultisets(u64 n, u64 k) {
  if (n == 0) return k == 0 ? 1.0 : 0.0;  // C(k - 1, k)
  if (k <= ~u64{0} - (n - 1)) return BinomialOfUnsigned(n - 1 + k, k);
  // n - 1 + k lies beyond 64 bits: C(n - 1 + k, k) = C(n - 1 + k, n - 1) in doubles.
  const u64 smaller = k < n - 1 ? k : n - 1;
  return BinomialOfPositive(static_cast<f64>(n - 1) + static_cast<f64>(k), smaller, false);
}

VO_API f64 rMulByFact(f64 x, u64 n) {
  if (x == 0.0) return x;
  if (n <= static_cast<u64>(kExactLimit)) return x * Factorial(n);
  if (n < static_cast<u64>(kFactorialCount)) return ScaleByFactorial(x, n, true);
  return ___NAN;  // beyond the doubles for every x but 0
}

VO_API f64 rDivByFact(f64 x, u64 n) {
  if (x == 0.0) return x;
  if (n <= static_cast<u64>(kExactLimit)) return x / Factorial(n);
  if (n < static_cast<u64>(kFactorialCount)) return ScaleByFactorial(x, n, false);
  if (std::isnan(x)) return ___NAN;
  return x < 0.0 ? -0.0 : 0.0;  // below the doubles for every finite x
}

VO_API f64 rMulByFactLn(f64 x, u64 n) { return LnScaledByFactorial(x, n, true); }
VO_API f64 rDivByFactLn(f64 x, u64 n) { return LnScaledByFactorial(x, n, false); }
