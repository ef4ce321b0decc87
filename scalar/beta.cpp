#include "scalar/beta.h"

#include <cmath>

#include "runtime/special_reals.h"
#include "scalar/gamma.h"

namespace {

constexpr f64 kLnSqrt2Pi = 0.9189385332046728;
constexpr f64 kLn2 = 0.6931471805599453;

// ln(Gamma(a_0) ... Gamma(a_n-1)/Gamma(a_0 + ... + a_n-1)) for positive values. The values
// below the Stirling range enter through ln Gamma; those in it (sum L) through
//   sum (a_i - 1/2) ln(a_i/L) - (m - 1)/2 ln L + (m - 1) ln sqrt(2 pi) + sum D(a_i) - D(L),
// D the Stirling remainder, where the -a_i + L of the Stirling terms have cancelled exactly
// and the largest a_i takes ln(a_max/L) = -ln(1 + rest/a_max); the two groups are joined by
// ln Gamma(L) - ln Gamma(L + s).
f64 LnMultiBeta(u64 n, const f64* a) {
  f64 small_sum = 0.0, small_part = 0.0, largest = 0.0;
  u64 large_count = 0, largest_at = 0;
  for (u64 i = 0; i < n; ++i) {
    if (a[i] >= vo::kStirlingStart) {
      ++large_count;
      if (a[i] > largest) {
        largest = a[i];
        largest_at = i;
      }
    } else {
      small_sum += a[i];
      small_part += vo::LnGammaPositive(a[i]);
    }
  }
  if (large_count == 0) return small_part - vo::LnGammaPositive(small_sum);
  f64 rest = 0.0;
  for (u64 i = 0; i < n; ++i)
    if (a[i] >= vo::kStirlingStart && i != largest_at) rest += a[i];
  const f64 large_sum = largest + rest;
  f64 large_part = 0.0;
  if (large_count >= 2) {
    for (u64 i = 0; i < n; ++i)
      if (a[i] >= vo::kStirlingStart && i != largest_at)
        large_part += (a[i] - 0.5) * std::log(a[i] / large_sum) + vo::StirlingRemainder(a[i]);
    const f64 m1 = static_cast<f64>(large_count - 1);
    large_part += -(largest - 0.5) * std::log1p(rest / largest) + vo::StirlingRemainder(largest) -
                  vo::StirlingRemainder(large_sum) - 0.5 * m1 * std::log(large_sum) + m1 * kLnSqrt2Pi;
  }
  const f64 join = small_sum > 0.0 ? vo::LnGammaDifference(small_sum, large_sum) : 0.0;
  return small_part + large_part + join;
}

f64 LnBeta2(f64 a, f64 b) {
  const f64 values[2] = {a, b};
  return LnMultiBeta(2, values);
}

bool IsNonPositiveInteger(f64 x) { return x <= 0.0 && x == std::floor(x); }

// ln of the product y (y + 1) ... (y + m - 1), y > 0, m >= 1. Short products are formed
// directly (their exponent kept apart so that nothing overflows), long ones through the
// Stirling difference after lifting y into its range.
f64 RisingLn(f64 y, u64 m) {
  constexpr u64 kDirect = 16;
  if (m == 1) return std::log(y);
  if (m <= kDirect) {
    f64 p = 1.0;
    i64 e = 0;
    for (u64 k = 0; k < m; ++k) {
      int ek;
      p = std::frexp(p * (y + static_cast<f64>(k)), &ek);
      e += ek;
    }
    return std::log(p) + static_cast<f64>(e) * kLn2;
  }
  if (y >= vo::kStirlingStart) return -vo::LnGammaDifference(static_cast<f64>(m), y);
  const u64 lift = static_cast<u64>(std::ceil(vo::kStirlingStart - y));
  return RisingLn(y, lift) - vo::LnGammaDifference(static_cast<f64>(m - lift), y + static_cast<f64>(lift));
}

// ln |x (x - 1) ... (x - m + 1)| for x > 0, m >= 1.
f64 FallingLn(f64 x, u64 m) {
  const f64 last = x - static_cast<f64>(m - 1);
  if (last > 0.0) return RisingLn(last, m);
  if (x == std::floor(x)) return ___MnsINF;  // the factor x - x = 0 is among them
  // x, x - 1, ..., frac(x) are positive (j of them); the rest have the magnitudes
  // 1 - frac(x), 2 - frac(x), ...
  const f64 whole = std::floor(x);
  const u64 j = static_cast<u64>(whole) + 1;
  const f64 frac = x - whole;
  return RisingLn(frac, j) + RisingLn(1.0 - frac, m - j);
}

// x (x + 1) ... (x + m - 1) in increasing order of the factors. Once the product is 0,
// infinite or NaN the remaining factors only decide its sign, which is counted instead of
// multiplied, so that the time stays bounded whatever m is.
f64 RisingProduct(f64 x, u64 m) {
  f64 p = x;
  for (u64 k = 1; k < m; ++k) {
    p *= x + static_cast<f64>(k);
    if (p == 0.0 || !std::isfinite(p)) {
      if (std::isnan(p)) return p;
      // Factors k + 1 .. m - 1 still follow; those below -x are negative.
      const f64 first_positive = std::ceil(-x) > 0.0 ? std::ceil(-x) : 0.0;  // smallest k with x + k >= 0
      const f64 top = static_cast<f64>(m);  // one past the last factor
      const f64 from = static_cast<f64>(k + 1);
      const f64 negatives = first_positive > from ? (first_positive < top ? first_positive : top) - from : 0.0;
      return std::fmod(negatives, 2.0) != 0.0 ? -p : p;
    }
  }
  return p;
}

u64 Magnitude(i64 n) { return n < 0 ? u64{0} - static_cast<u64>(n) : static_cast<u64>(n); }

}  // namespace

VO_API f64 rBeta(f64 a, f64 b) {
  if (a > b) std::swap(a, b);
  if (std::isnan(a) || std::isnan(b)) return ___NAN;
  const f64 s = a + b;
  // Positive arguments beyond the smallest: exp(ln B), whose error (ln B eps) stays within the
  // condition of B, where the products of Gamma would collect the rounding of every factor
  // of their recurrences (and Gamma(a + b) would overflow from 171.6 on).
  if (a > 0.0 && s >= vo::kStirlingStart) {
    const f64 v = std::exp(LnBeta2(a, b));
    return std::isfinite(v) ? v : ___NAN;
  }
  const f64 ga = rGamma(a), gb = rGamma(b);
  if (rIsNotNAN(ga) && rIsNotNAN(gb)) {
    const f64 v = gb * r1DivGamma(s) * ga;
    return std::isfinite(v) ? v : ___NAN;
  }
  // A pole, or a Gamma beyond the doubles beside a negative argument: the logarithms and
  // the signs of the three Gammas.
  if (IsNonPositiveInteger(a) || IsNonPositiveInteger(b)) return ___NAN;
  if (IsNonPositiveInteger(s)) return 0.0;
  const f64 sign = vo::GammaSign(a) * vo::GammaSign(b) * vo::GammaSign(s);
  const f64 v = std::exp(rGammaLn(a) + rGammaLn(b) - rGammaLn(s));
  return std::isfinite(v) ? sign * v : ___NAN;
}

VO_API f64 rBetaLn(f64 a, f64 b) {
  if (a < 2.0 * ___MinReal || b < 2.0 * ___MinReal) return ___NAN;
  return LnBeta2(a, b);
}

VO_API f64 rBeta3Ln(f64 a, f64 b, f64 c) {
  if (a < 2.0 * ___MinReal || b < 2.0 * ___MinReal || c < 2.0 * ___MinReal) return ___NAN;
  const f64 values[3] = {a, b, c};
  return LnMultiBeta(3, values);
}

VO_API f64 rBetaMultiLn(u32 n, const f64* a) {
  if (!a) return ___NAN;
  if (n < 2) return 0.0;
  for (u32 i = 0; i < n; ++i)
    if (a[i] < 2.0 * ___MinReal) return ___NAN;
  return LnMultiBeta(n, a);
}

VO_API f64 rPochhammer(f64 x, i64 n) {
  if (n == 0) return 1.0;
  if (x == 0.0) return 0.0;
  if (n == 1 || n == -1) return x;
  if (n < 0) {
    // The falling factorial x (x - 1) ... (x + n + 1) = (-1)^|n| (-x) (-x + 1) ... .
    const f64 r = RisingProduct(-x, Magnitude(n));
    return n % 2 != 0 ? -r : r;
  }
  return RisingProduct(x, static_cast<u64>(n));
}

VO_API f64 rPochhammerLn(f64 x, i64 n) {
  if (n == 0) return 0.0;
  if (x == 0.0) return ___MnsINF;
  if (std::isnan(x)) return ___NAN;
  // |x (x + 1) ... (x + n - 1)| = |(-x) (-x - 1) ... (-x - n + 1)|: mirrored, x is positive.
  const bool rising = (x > 0.0) == (n > 0);
  const f64 y = rAbs(x);
  const u64 m = Magnitude(n);
  return rising ? RisingLn(y, m) : FallingLn(y, m);
}
