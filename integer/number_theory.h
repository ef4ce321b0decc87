// Divisors of 64-bit integers: greatest common divisor and least common multiple (also of
// variadic lists), coprimality, the multiplicative arithmetic functions (prime-factor counts
// and sums, Moebius, radical, totients, divisor functions), perfect, abundant and deficient
// numbers, and Thomae's function. The factorisations come from integer/primes.h.
#pragma once

#include <cstdarg>

#include "runtime/vo_types.h"

// Euclid's algorithm; gcd(0, 0) = 0, gcd(0, b) = b. iGcd works on the magnitudes (that of the
// smallest i64 is 2^63).
VO_API u64 uGcd(u64 a, u64 b);
VO_API u64 iGcd(i64 a, i64 b);
// Least common multiple, all ones once it exceeds 0xFFFFFFFFFFFFFFFE; lcm(0, b) = 0.
VO_API u64 uScm(u64 a, u64 b);
// The lcm of the magnitudes, negative when exactly one argument is; 0x8000000000000000 when
// its magnitude is 0x7FFFFFFFFFFFFFFF or more.
VO_API i64 iScm(i64 a, i64 b);
// The gcd of the n values that follow, folded from the first and ending once it is 1; with
// n = 1 the value itself (with its sign for iVaGcd); 0 for n = 0, when no value is read.
VO_API u64 uVaGcd(u64 n, ...);
VO_API i64 iVaGcd(u64 n, ...);
// The lcm of the n values that follow (saturating as uScm); 1 for n = 0. iVaScm is the same
// routine and takes its values as unsigned.
VO_API u64 uVaScm(u64 n, ...);
VO_API u64 iVaScm(u64 n, ...);
// The gcd is (is not) 1: (0, 1) are coprime, (0, 0) are not.
VO_API bool uAreCoprime(u64 a, u64 b);
VO_API bool uAreNotCoprime(u64 a, u64 b);
VO_API bool iAreCoprime(i64 a, i64 b);
VO_API bool iAreNotCoprime(i64 a, i64 b);
VO_API bool uVaAreCoprime(u64 n, ...);
VO_API bool uVaAreNotCoprime(u64 n, ...);
VO_API bool iVaAreCoprime(u64 n, ...);
VO_API bool iVaAreNotCoprime(u64 n, ...);

// Distinct prime factors and prime factors with multiplicity (0 for n <= 1); exactly two and
// three with multiplicity.
VO_API u64 uOmega(u64 n);
VO_API u64 uBigOmega(u64 n);
VO_API bool uIsBiPrime(u64 n);
VO_API bool uIsTriPrime(u64 n);
// Sum of the distinct prime factors and with multiplicity (0 for n <= 1).
VO_API u64 uSopf(u64 n);
VO_API u64 uSopfr(u64 n);
// 0 when a square divides n, else (-1)^(number of prime factors); 1 for n <= 1.
VO_API i64 uMoebius(u64 n);
VO_API bool uIsSquarefree(u64 n);
// The product of p^min(e, k - 1) over the prime powers p^e of n: k = 2 gives the product of
// the distinct primes. 1 for k < 2 or n <= 1.
VO_API u64 uRadical(u64 n, u64 k);
// Euler's totient; 0 for n = 0.
VO_API u64 uTotient(u64 n);
// Jordan's totient J_k(n) = n^k prod (1 - p^-k), modulo 2^64 where it does not fit; 0 when n
// or k is 0.
VO_API u64 uJordanTotient(u64 n, u64 k);
// The divisor function sigma_k (sigma_0 counts the divisors), modulo 2^64 where it does not
// fit; 1 for n <= 1.
VO_API u64 uSigma(u64 n, u64 k);
// The aliquot sum sigma_1(n) - n equals, exceeds, falls below n (0 counts as abundant).
VO_API bool uIsPerfect(u64 n);
VO_API bool uIsAbundant(u64 n);
VO_API bool uIsDeficient(u64 n);
// Equal abundancy: b sigma_1(a) = a sigma_1(b), the products in 64-bit wrapping arithmetic.
VO_API bool uAreFriendly(u64 a, u64 b);

// Thomae's function 1/q' with q' the denominator of p/q in lowest terms; ___NAN for q = 0.
VO_API f64 ruThomae(u64 p, u64 q);
VO_API f64 riThomae(i64 p, i64 q);

namespace vo {

// |x| as an unsigned value (2^63 for the smallest i64).
constexpr u64 Magnitude(i64 x) { return x < 0 ? u64{0} - static_cast<u64>(x) : static_cast<u64>(x); }

}  // namespace vo
