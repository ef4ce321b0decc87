/*
 * Greatest common divisors and least common multiples (Scm), with variadic and signed forms, plus
 * arithmetic functions built on a prime factorisation. Signed inputs are reduced to their
 * magnitudes before the unsigned core runs. Each factor-based function calls vo::Factorise, which
 * fills a Factorisation and returns the count of distinct primes. It then folds over the entries
 * [0, count). uGcd is the shared core of every coprimality, Scm and Thomae routine.
 */
#include "integer/number_theory.h"

#include <utility>

#include "integer/int_powers.h"
#include "integer/primes.h"
#include "runtime/integer_rounding.h"
#include "runtime/special_reals.h"

using vo::Magnitude;
using vo::uPowerBySquaring;

namespace {

// The bit pattern of the most negative i64, which iScm returns when the magnitude does not fit.
constexpr u64 kSignedOverflow = u64{1} << 63;

// The gcd of n variadic values read as u64 (the magnitudes for the signed forms), folded
// from the first and ending once it is 1. *first receives the first value as read.
u64 FoldGcd(u64 n, va_list values, bool magnitudes, u64* first) {
  *first = 0;
  // For n = 0 no argument is read, and *first stays 0.
  if (n == 0) return 0;
  const auto next = [&] {
    const u64 v = va_arg(values, u64);
    // Every argument is read as a 64-bit word, so callers must pass 64-bit values.
    return magnitudes ? Magnitude(static_cast<i64>(v)) : v;
  };
  *first = va_arg(values, u64);
  u64 g = magnitudes ? Magnitude(static_cast<i64>(*first)) : *first;
  // Once g reaches 1, the remaining arguments are left unread.
  for (u64 i = 1; i < n && g != 1; ++i) g = uGcd(g, next());
  return g;
}

u64 VaGcd(u64 n, va_list values, bool magnitudes) {
  u64 first;
  return FoldGcd(n, values, magnitudes, &first);
}

// sigma_k's factor 1 + q + ... + q^e for q = p^k, by Horner's rule in wrapping arithmetic.
u64 DivisorPowerSum(u64 p, u32 e, u64 k) {
  // q wraps modulo 2^64. k = 0 gives q = 1 and s = e + 1, the divisor count. For p = 2, e = 3, k =
  // 1, s runs 1, 3, 7, 15 = 1 + 2 + 4 + 8.
  const u64 q = uPowerBySquaring(&p, k);
  u64 s = 1;
  for (u32 i = 0; i < e; ++i) s = s * q + 1;
  return s;
}

}  // namespace

VO_API u64 uGcd(u64 a, u64 b) {
  // After the swap a >= b. With b = 0 the loop is skipped and a is returned, so uGcd(0, b) = b and
  // uGcd(0, 0) = 0.
  if (a < b) std::swap(a, b);
  while (b) {
    const u64 r = a % b;
    // A remainder of 1 forces a gcd of 1 at the next step. For example, a = 10, b = 3 gives r = 1
    // and the result 1.
    if (r == 1) return 1;
    a = b;
    b = r;
  }
  return a;
}

VO_API u64 iGcd(i64 a, i64 b) { return uGcd(Magnitude(a), Magnitude(b)); }

// Only the smaller operand is divided by g before the product. For 4 and 6, g = 2 makes b = 3, and
// 4 * 3 = 12.
VO_API u64 uScm(u64 a, u64 b) {
  const u64 g = uGcd(a, b);
  if (g > 1) {
    if (a <= b) b /= g;
    else a /= g;
  }
  return uBoundMul(a, b);
}

VO_API i64 iScm(i64 a, i64 b) {
  const u64 m = uScm(Magnitude(a), Magnitude(b));
  // Any magnitude from 2^63 - 1 upward is answered with the 2^63 pattern.
  if (m >= kSignedOverflow - 1) return static_cast<i64>(kSignedOverflow);
  // The result is negative when exactly one operand is negative; a 0 counts as non-negative.
  const bool positive = (a >= 0) == (b >= 0);
  return positive ? static_cast<i64>(m) : -static_cast<i64>(m);
}

VO_API u64 uVaGcd(u64 n, ...) {
  va_list values;
  va_start(values, n);
  const u64 g = VaGcd(n, values, false);
  va_end(values);
  return g;
}

VO_API i64 iVaGcd(u64 n, ...) {
  va_list values;
  va_start(values, n);
  u64 first;
  const u64 g = FoldGcd(n, values, true, &first);
  va_end(values);
  // For one value, that value comes back with its sign. Otherwise the result is the gcd of the
  // magnitudes.
  return n == 1 ? static_cast<i64>(first) : static_cast<i64>(g);
}

VO_API u64 uVaScm(u64 n, ...) {
  va_list values;
  va_start(values, n);
  u64 m = 1;
  // The first value is taken as it is, and n = 0 gives 1.
  for (u64 i = 0; i < n; ++i) m = i == 0 ? va_arg(values, u64) : uScm(m, va_arg(values, u64));
  va_end(values);
  return m;
}
// The signed form is the same code, so negative arguments are read as their u64 bits, not as
// magnitudes.
VO_API u64 iVaScm(u64 n, ...) VO_ALIAS(uVaScm);

VO_API bool uAreCoprime(u64 a, u64 b) { return uGcd(a, b) == 1; }
VO_API bool uAreNotCoprime(u64 a, u64 b) { return uGcd(a, b) != 1; }
VO_API bool iAreCoprime(i64 a, i64 b) { return iGcd(a, b) == 1; }
VO_API bool iAreNotCoprime(i64 a, i64 b) { return iGcd(a, b) != 1; }

VO_API bool uVaAreCoprime(u64 n, ...) {
  va_list values;
  va_start(values, n);
  const u64 g = VaGcd(n, values, false);
  va_end(values);
  return g == 1;
}
VO_API bool uVaAreNotCoprime(u64 n, ...) {
  va_list values;
  va_start(values, n);
  const u64 g = VaGcd(n, values, false);
  va_end(values);
  return g != 1;
}
VO_API bool iVaAreCoprime(u64 n, ...) {
  va_list values;
  va_start(values, n);
  const u64 g = VaGcd(n, values, true);
  va_end(values);
  return g == 1;
}
VO_API bool iVaAreNotCoprime(u64 n, ...) {
  va_list values;
  va_start(values, n);
  const u64 g = VaGcd(n, values, true);
  va_end(values);
  return g != 1;
}

VO_API u64 uOmega(u64 n) {
  vo::Factorisation factors;
  return vo::Factorise(n, factors);
}

VO_API u64 uBigOmega(u64 n) {
  vo::Factorisation factors;
  const u32 count = vo::Factorise(n, factors);
  u64 total = 0;
  // Exponents are summed, so multiplicity counts. For 12 = 2^2 * 3, uOmega is 2 and uBigOmega is
  // 3.
  for (u32 i = 0; i < count; ++i) total += factors[i].exponent;
  return total;
}

VO_API bool uIsBiPrime(u64 n) { return uBigOmega(n) == 2; }
VO_API bool uIsTriPrime(u64 n) { return uBigOmega(n) == 3; }

VO_API u64 uSopf(u64 n) {
  vo::Factorisation factors;
  const u32 count = vo::Factorise(n, factors);
  u64 sum = 0;
  for (u32 i = 0; i < count; ++i) sum += factors[i].prime;
  return sum;
}

VO_API u64 uSopfr(u64 n) {
  vo::Factorisation factors;
  const u32 count = vo::Factorise(n, factors);
  u64 sum = 0;
  for (u32 i = 0; i < count; ++i) sum += factors[i].prime * factors[i].exponent;
  return sum;
}

VO_API i64 uMoebius(u64 n) {
  vo::Factorisation factors;
  const u32 count = vo::Factorise(n, factors);
  for (u32 i = 0; i < count; ++i)
    if (factors[i].exponent > 1) return 0;
  // Squarefree n gets -1 for an odd number of primes and 1 for an even number.
  return (count & 1) ? -1 : 1;
}

VO_API bool uIsSquarefree(u64 n) { return uMoebius(n) != 0; }

VO_API u64 uRadical(u64 n, u64 k) {
  if (k < 2) return 1;
  vo::Factorisation factors;
  const u32 count = vo::Factorise(n, factors);
  u64 product = 1;
  for (u32 i = 0; i < count; ++i) {
    // Each exponent is capped at k - 1. For 72 = 2^3 * 3^2 with k = 3 the result is 2^2 * 3^2 =
    // 36, and k = 2 gives the product of the distinct primes.
    const u64 e = factors[i].exponent < k - 1 ? factors[i].exponent : k - 1;
    product *= uPowerBySquaring(&factors[i].prime, e);
  }
  return product;
}

VO_API u64 uTotient(u64 n) {
  if (n == 0) return 0;
  vo::Factorisation factors;
  const u32 count = vo::Factorise(n, factors);
  u64 t = n;
  // Dividing before multiplying is exact, because t keeps every prime not yet processed. For 12
  // the steps are 12 / 2 * 1 = 6, then 6 / 3 * 2 = 4.
  for (u32 i = 0; i < count; ++i) t = t / factors[i].prime * (factors[i].prime - 1);
  return t;
}

// J_k(n) = prod p^(k (e - 1)) (p^k - 1) over the prime powers p^e of n: a product of integer
// factors, so a value beyond 64 bits comes out as itself modulo 2^64.
VO_API u64 uJordanTotient(u64 n, u64 k) {
  if (n == 0 || k == 0) return 0;
  vo::Factorisation factors;
  const u32 count = vo::Factorise(n, factors);
  u64 t = 1;
  for (u32 i = 0; i < count; ++i) {
    const u64 pk = uPowerBySquaring(&factors[i].prime, k);
    // For 4 = 2^2 with k = 1, pk = 2 and the factor is 2^1 * 1 = 2.
    t *= uPowerBySquaring(&pk, factors[i].exponent - 1) * (pk - 1);
  }
  return t;
}

VO_API u64 uSigma(u64 n, u64 k) {
  vo::Factorisation factors;
  const u32 count = vo::Factorise(n, factors);
  u64 s = 1;
  // sigma_k is multiplicative, so the per-prime sums multiply, wrapping modulo 2^64.
  for (u32 i = 0; i < count; ++i) s *= DivisorPowerSum(factors[i].prime, factors[i].exponent, k);
  return s;
}

// uSigma(n, 1) - n is the sum of the proper divisors. For 6 that is 12 - 6 = 6, a perfect number.
VO_API bool uIsPerfect(u64 n) { return uSigma(n, 1) - n == n; }
VO_API bool uIsAbundant(u64 n) { return uSigma(n, 1) - n > n; }
VO_API bool uIsDeficient(u64 n) { return uSigma(n, 1) - n < n; }
// This compares sigma(a) / a with sigma(b) / b by cross-multiplication, in wrapping arithmetic.
VO_API bool uAreFriendly(u64 a, u64 b) { return b * uSigma(a, 1) == a * uSigma(b, 1); }

VO_API f64 ruThomae(u64 p, u64 q) {
  if (q == 0) return ___NAN;
  // p = 0 gives gcd q and the value 1.0. For p = 2, q = 4 the value is 1 / (4 / 2) = 0.5.
  return 1.0 / static_cast<f64>(q / uGcd(p, q));
}

VO_API f64 riThomae(i64 p, i64 q) { return ruThomae(Magnitude(p), Magnitude(q)); }
