// Divisors, primes, arithmetic functions, powers and roots, modular arithmetic: against the
// exact reference tables and the cases that show each rule.
#include <gtest/gtest.h>

#include <cmath>

#include "integer/int_powers.h"
#include "integer/modular.h"
#include "integer/number_theory.h"
#include "integer/primes.h"
#include "integer/integer_reference.h"
#include "runtime/special_reals.h"

namespace {

using namespace integer_reference;

// 2^64 - 1 is both the largest input and the answer meaning "none" from uNextPrime, uPrevPrime and
// uPrimesPi. uScm also saturates to it. It is not prime, so it cannot be mistaken for a real
// prime.
constexpr u64 kAll = ~u64{0};
constexpr u64 kLargestPrime = 18446744073709551557ull;  // 2^64 - 59

// Several routines are checked through identities rather than their own columns. Squarefree holds
// exactly when moebius is nonzero, and Jordan's totient with k = 1 is the totient. A biprime has
// bigOmega 2. Composite means n >= 4 and not prime, so 0 and 1 are neither.
TEST(NumberTheory, EveryFunctionAgainstTheReference) {
  for (const auto& r : kNumberTheory) {
    SCOPED_TRACE(r.n);
    EXPECT_EQ(uIsPrime(r.n), r.prime);
    EXPECT_EQ(uSpf(r.n), r.spf);
    EXPECT_EQ(uGpf(r.n), r.gpf);
    EXPECT_EQ(uOmega(r.n), r.omega);
    EXPECT_EQ(uBigOmega(r.n), r.bigOmega);
    EXPECT_EQ(uMoebius(r.n), r.moebius);
    EXPECT_EQ(uIsSquarefree(r.n), r.moebius != 0);
    EXPECT_EQ(uTotient(r.n), r.totient);
    EXPECT_EQ(uJordanTotient(r.n, 1), r.totient);
    EXPECT_EQ(uJordanTotient(r.n, 2), r.jordan2);
    EXPECT_EQ(uSigma(r.n, 0), r.sigma0);
    EXPECT_EQ(uSigma(r.n, 1), r.sigma1);
    EXPECT_EQ(uSigma(r.n, 2), r.sigma2);
    EXPECT_EQ(uSopf(r.n), r.sopf);
    EXPECT_EQ(uSopfr(r.n), r.sopfr);
    EXPECT_EQ(uRadical(r.n, 2), r.radical);
    EXPECT_EQ(uIsBiPrime(r.n), r.bigOmega == 2);
    EXPECT_EQ(uIsTriPrime(r.n), r.bigOmega == 3);
    EXPECT_EQ(uNextPrime(r.n), r.nextPrime);
    EXPECT_EQ(uPrevPrime(r.n), r.prevPrime);
    EXPECT_EQ(uIsComposite(r.n), r.n >= 4 && !r.prime);
  }
}

// The cases that decide the primality test: Fermat pseudoprimes to base 2 (341, the
// Carmichael numbers 561 and 1105), a strong pseudoprime to every base up to 23, squares of
// primes just past the wheel, and the primes at the ends of the range.
TEST(Primes, PseudoprimesAndBoundaries) {
  // spf is the smallest prime factor, equal to n itself for a prime.
  struct Case {
    u64 n;
    bool prime;
    u64 spf;
  };
  // 4294967291 * 4294967291 = 2^64 - 10 * 2^32 + 25, a square just under 2^64. kAll = 2^64 - 1 is
  // divisible by 3.
  const Case cases[] = {
      {341, false, 11},
      {561, false, 3},
      {1105, false, 5},
      {1001, false, 7},
      {1061, true, 1061},
      {1051 * 1051, false, 1051},
      {1063 * 1063, false, 1063},
      {1000003, true, 1000003},
      {3825123056546413051ull, false, 149491},
      {4294967291ull * 4294967291ull, false, 4294967291ull},
      {kLargestPrime, true, kLargestPrime},
      {kAll, false, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uIsPrime(c.n), c.prime) << c.n;
    EXPECT_EQ(uSpf(c.n), c.spf) << c.n;
  }
  // 2^340 is 1 modulo 341 although 341 = 11 * 31, so a Fermat test alone would call it prime.
  EXPECT_EQ(uModPwr(2, 340, 341), 1u);  // 341 passes the Fermat test to base 2
  EXPECT_EQ(uSpf(91), 7u);
  EXPECT_EQ(uGpf(12), 3u);
  EXPECT_EQ(uGpf(97), 97u);
}

// Stepping past the largest 64-bit prime has no answer: it says so instead of wrapping to a
// small number.
TEST(Primes, NextAndPreviousAtTheEndsOfTheRange) {
  EXPECT_EQ(uNextPrime(0), 2u);
  EXPECT_EQ(uNextPrime(13), 17u);
  EXPECT_EQ(uNextPrime(kLargestPrime - 1), kLargestPrime);
  // No 64-bit prime lies above kLargestPrime, so each of these four gives kAll instead of
  // wrapping.
  for (u64 n : {kLargestPrime, kLargestPrime + 1, kAll - 1, kAll}) EXPECT_EQ(uNextPrime(n), kAll) << n;
  EXPECT_EQ(uPrevPrime(kAll), kLargestPrime);
  EXPECT_EQ(uPrevPrime(3), 2u);
  // Nothing is below 2, so 2 and 0 both give kAll.
  EXPECT_EQ(uPrevPrime(2), kAll);
  EXPECT_EQ(uPrevPrime(0), kAll);
}

TEST(Primes, TwinsAndNeighbours) {
  struct Case {
    u64 n;
    bool twin, lower, upper, between, neighbour, oddPrime, oddComposite, nextIs, previousIs;
  };
  // In these rows 5 is both lower (5, 7) and upper (3, 5) of a twin pair. 4 and 12 lie between
  // twins. 1 and 2 neighbour a prime, and 2's previous number 1 is not prime. 23 is an odd prime
  // but not a twin, since 21 and 25 are composite.
  const Case cases[] = {
      {0, false, false, false, false, false, false, false, false, false},
      {1, false, false, false, false, true, false, false, true, false},
      {2, false, false, false, false, true, false, false, true, false},
      {3, true, true, false, false, true, true, false, false, true},
      {4, false, false, false, true, true, false, false, true, true},
      {5, true, true, true, false, false, true, false, false, false},
      {9, false, false, false, false, false, false, true, false, false},
      {12, false, false, false, true, true, false, false, true, true},
      {23, false, false, false, false, false, true, false, false, false},
      {kLargestPrime, false, false, false, false, false, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(uIsTwinPrime(c.n), c.twin);
    EXPECT_EQ(uIsLowerOfTwinPrimes(c.n), c.lower);
    EXPECT_EQ(uIsUpperOfTwinPrimes(c.n), c.upper);
    EXPECT_EQ(uIsBetweenTwinPrimes(c.n), c.between);
    EXPECT_EQ(uIsNeighbourOfPrime(c.n), c.neighbour);
    EXPECT_EQ(uIsOddPrime(c.n), c.oddPrime);
    EXPECT_EQ(uIsOddComposite(c.n), c.oddComposite);
    EXPECT_EQ(uNextIsPrime(c.n), c.nextIs);
    EXPECT_EQ(uPreviousIsPrime(c.n), c.previousIs);
  }
}

// Counting primes takes about n^(3/4) steps, so every argument up to the limit finishes
// quickly; beyond it the count is refused rather than left running for years.
TEST(Primes, PrimeCountingUpToTheLimit) {
  // Up to vo::kPrimesPiLimit every table row must match. One past it, and at kAll, the answer is
  // kAll.
  for (const auto& r : kPrimesPi) EXPECT_EQ(uPrimesPi(r.n), r.value) << r.n;
  EXPECT_EQ(uPrimesPi(vo::kPrimesPiLimit + 1), kAll);
  EXPECT_EQ(uPrimesPi(kAll), kAll);
}

TEST(Divisors, GcdAndLcm) {
  // gcd(0, 0) is 0 and gcd(0, n) is n. iGcd returns u64, so |INT64_MIN| = 2^63 fits.
  EXPECT_EQ(uGcd(0, 0), 0u);
  EXPECT_EQ(uGcd(0, 12), 12u);
  EXPECT_EQ(uGcd(12, 0), 12u);
  EXPECT_EQ(uGcd(kAll, kAll - 1), 1u);
  EXPECT_EQ(iGcd(-12, 18), 6u);
  EXPECT_EQ(iGcd(INT64_MIN, 0), u64{1} << 63);
  EXPECT_EQ(uScm(4, 6), 12u);
  EXPECT_EQ(uScm(0, 6), 0u);
  // The two numbers are coprime, so the lcm is their product 2^64 - 2^32, written here as kAll -
  // 2^32 + 1.
  EXPECT_EQ(uScm(u64{1} << 32, (u64{1} << 32) - 1), kAll - (u64{1} << 32) + 1);
  EXPECT_EQ(uScm(u64{1} << 32, (u64{1} << 32) + 1), kAll);  // 2^64 + 2^32 saturates
  // The sign of iScm is negative exactly when one argument is negative, in these three cases.
  EXPECT_EQ(iScm(-4, 6), -12);
  EXPECT_EQ(iScm(-4, -6), 12);
  EXPECT_EQ(iScm(4, 6), 12);
  EXPECT_EQ(iScm(INT64_MAX, 1), INT64_MIN);  // at the limit
  EXPECT_EQ(iScm(INT64_MAX - 1, 1), INT64_MAX - 1);
}

TEST(Divisors, VariadicFolds) {
  // The first argument is the count. A single value comes back as given, -6 included. Here, two or
  // more values give a nonnegative gcd.
  EXPECT_EQ(iVaGcd(3, i64{12}, i64{-18}, i64{7}), 1);
  EXPECT_EQ(iVaGcd(1, i64{-6}), -6);
  EXPECT_EQ(iVaGcd(2, i64{-6}, i64{-9}), 3);
  EXPECT_EQ(uVaGcd(3, u64{12}, u64{18}, u64{30}), 6u);
  // Empty folds give the neutral values: gcd 0 and lcm 1. 2^40 * (2^40 - 1) passes 2^64, so that
  // lcm saturates to kAll.
  EXPECT_EQ(uVaGcd(0), 0u);
  EXPECT_EQ(uVaScm(3, u64{4}, u64{6}, u64{10}), 60u);
  EXPECT_EQ(iVaScm(2, u64{4}, u64{6}), 12u);
  EXPECT_EQ(uVaScm(2, u64{1} << 40, (u64{1} << 40) - 1), kAll);
  EXPECT_EQ(uVaScm(0), 1u);
  // Coprime means a gcd of 1: gcd(0, 1) = 1, but gcd(0, 0) = 0.
  EXPECT_TRUE(uAreCoprime(0, 1));
  EXPECT_FALSE(uAreCoprime(0, 0));
  EXPECT_TRUE(uAreNotCoprime(0, 0));
  EXPECT_TRUE(iAreCoprime(-3, 4));
  EXPECT_TRUE(iAreNotCoprime(-6, 4));
  // 6, 10 and 15 share a factor pairwise, yet their joint gcd is 1. The variadic test is therefore
  // on the whole set, not on each pair.
  EXPECT_TRUE(uVaAreCoprime(3, u64{6}, u64{10}, u64{15}));
  EXPECT_FALSE(uVaAreNotCoprime(3, u64{6}, u64{10}, u64{15}));
  EXPECT_TRUE(iVaAreCoprime(2, i64{-6}, i64{35}));
  EXPECT_TRUE(iVaAreNotCoprime(2, i64{-6}, i64{-9}));
}

TEST(ArithmeticFunctions, PartsOfTheFamily) {
  // 30 = 2 * 3 * 5 has three distinct primes, giving -1. 12 has the square 4, giving 0.
  EXPECT_EQ(uMoebius(30), -1);
  EXPECT_EQ(uMoebius(12), 0);
  EXPECT_EQ(uMoebius(1), 1);
  EXPECT_EQ(uTotient(36), 12u);
  // J_2(6) = 36 * (3/4) * (8/9) = 24. A zero n or a zero k gives 0.
  EXPECT_EQ(uJordanTotient(6, 2), 24u);
  EXPECT_EQ(uJordanTotient(0, 2), 0u);
  EXPECT_EQ(uJordanTotient(6, 0), 0u);
  EXPECT_EQ(uSigma(12, 0), 6u);
  EXPECT_EQ(uSigma(12, 1), 28u);
  EXPECT_EQ(uSigma(4, 2), 21u);
  // Each prime exponent is capped at k - 1. For 72 = 2^3 * 3^2: k = 2 gives 2 * 3 = 6, k = 3 gives
  // 2^2 * 3^2 = 36, and k = 1 gives 1.
  EXPECT_EQ(uRadical(72, 2), 6u);
  EXPECT_EQ(uRadical(72, 3), 36u);
  EXPECT_EQ(uRadical(72, 1), 1u);
  EXPECT_TRUE(uIsPerfect(28));
  EXPECT_TRUE(uIsPerfect(8128));
  EXPECT_TRUE(uIsAbundant(12));
  // 0 counts as abundant and 1 as deficient.
  EXPECT_TRUE(uIsAbundant(0));
  EXPECT_TRUE(uIsDeficient(5));
  EXPECT_TRUE(uIsDeficient(1));
  // Friendly means equal sigma(n)/n: 12/6 = 2 = 56/28. But sigma(12)/12 = 28/12.
  EXPECT_TRUE(uAreFriendly(6, 28));
  EXPECT_FALSE(uAreFriendly(6, 12));
}

TEST(Powers, PowersAndDivisors) {
  u64 power = 0, e = 0;
  // This returns the largest e with base^e <= n and stores base^e: 3^3 = 27 <= 80 < 81. Base 1
  // gives e 0 and power 1.
  EXPECT_EQ(uMaxLePower(80, 3, &power), 3u);
  EXPECT_EQ(power, 27u);
  EXPECT_EQ(uMaxLePower(kAll, 2, &power), 63u);
  EXPECT_EQ(power, u64{1} << 63);
  EXPECT_EQ(uMaxLePower(5, 1, &power), 0u);
  EXPECT_EQ(power, 1u);
  // This returns the exponent of the base in n and stores what is left. 72 = 2^3 * 9 gives 3 and
  // 9. n = 0 gives 0 and 0. Base 1 gives 0 and leaves n.
  EXPECT_EQ(uMaxPowerDivisor(72, 2, &power), 3u);
  EXPECT_EQ(power, 9u);
  EXPECT_EQ(uMaxPowerDivisor(0, 2, &power), 0u);
  EXPECT_EQ(power, 0u);
  EXPECT_EQ(uMaxPowerDivisor(7, 1, &power), 0u);
  EXPECT_EQ(power, 7u);
  // 1 is 7^0. On failure e is set to 0. The proper form needs e >= 2, so 3 = 3^1 is refused but e
  // still reads 1.
  EXPECT_TRUE(uIsPowerOf(1, 7, &e));
  EXPECT_EQ(e, 0u);
  EXPECT_TRUE(uIsPowerOf(u64{1} << 63, 2, &e));
  EXPECT_EQ(e, 63u);
  EXPECT_FALSE(uIsPowerOf(12, 2, &e));
  EXPECT_EQ(e, 0u);
  EXPECT_TRUE(uIsProperPowerOf(81, 3, &e));
  EXPECT_FALSE(uIsProperPowerOf(3, 3, &e));
  EXPECT_EQ(e, 1u);
  EXPECT_TRUE(uIsTwo2N(1));
  EXPECT_FALSE(uIsTwo2N(0));
  EXPECT_TRUE(uIsNotTwo2N(0));
  // 11 - 3 = 8 = 2^3 and 5 - (-3) = 8. A difference of 0 is no power of two.
  EXPECT_TRUE(uDiffersByTwo2n(3, 11));
  EXPECT_FALSE(uDiffersByTwo2n(5, 5));
  EXPECT_TRUE(iDiffersByTwo2n(INT64_MIN, 0));  // a distance of 2^63
  EXPECT_TRUE(iDiffersByTwo2n(-3, 5));
  // 29 - 2 = 27 = 3^3. With base 0 a zero difference counts, since 0 = 0^1.
  EXPECT_TRUE(uDiffersByPowerOf(2, 29, 3));
  EXPECT_TRUE(uDiffersByPowerOf(4, 4, 0));
  EXPECT_FALSE(uDiffersByPowerOf(4, 4, 2));
  const u64 three = 3;
  // The base is passed by pointer. 3^40 = 12157665459056928801 still fits below 2^64, and e = 0
  // gives 1.
  EXPECT_EQ(vo::uPowerBySquaring(&three, 40), 12157665459056928801ull);
  EXPECT_EQ(vo::uPowerBySquaring(&three, 0), 1u);
}

// A number is a proper power when some k >= 2 divides every exponent of its prime
// factorisation: 324 = 2^2 3^4 is 18^2, although its exponents differ.
TEST(Powers, ProperPowers) {
  struct Case {
    u64 n, base, e;
  };
  // 0 and 1 give base 1 with e 0. A number that is no proper power gives itself and 1, like 72 =
  // 2^3 * 3^2 with exponent gcd 1. 144 = 2^4 * 3^2 gives 12^2. 18446744030759878681 is
  // 4294967291^2.
  const Case cases[] = {
      {0, 1, 0}, {1, 1, 0}, {2, 2, 1}, {36, 6, 2}, {64, 2, 6}, {72, 72, 1},
      {324, 18, 2}, {2 * 2 * 2 * 2 * 3 * 3, 12, 2}, {12157665459056928801ull, 3, 40},
      {18446744030759878681ull, 4294967291ull, 2}, {kAll, kAll, 1},
  };
  for (const auto& c : cases) {
    u64 e = 99;
    EXPECT_EQ(uIsProperPower(c.n, &e), c.base) << c.n;
    EXPECT_EQ(e, c.e) << c.n;
  }
}

// The estimate in doubles is one too large where n rounds up (2^64 - 1 reads as 2^64): the
// root is corrected down as well as up.
TEST(Powers, IntegerRoots) {
  // Each table row gives the floor of the r-th root and stores that root raised to r. r = 0 gives
  // 0 with power 1, and r = 1 gives n itself.
  for (const auto& r : kRoots) {
    u64 power = 0;
    EXPECT_EQ(uLeRthRoot(r.n, r.r, &power), r.root) << r.n << " " << r.r;
    EXPECT_EQ(power, r.power) << r.n << " " << r.r;
  }
  u64 power = 0;
  EXPECT_EQ(uLeRthRoot(17, 0, &power), 0u);
  EXPECT_EQ(power, 1u);
  EXPECT_EQ(uLeRthRoot(17, 1, &power), 17u);
  EXPECT_EQ(power, 17u);
}

TEST(Modular, AgainstTheReference) {
  // uModAdd3 with b twice must equal one more uModAdd applied to the two-term sum.
  for (const auto& r : kModular) {
    SCOPED_TRACE(testing::Message() << r.a << " " << r.b << " " << r.m);
    EXPECT_EQ(uModAdd(r.a, r.b, r.m), r.sum);
    EXPECT_EQ(uModSub(r.a, r.b, r.m), r.difference);
    EXPECT_EQ(uModMul(r.a, r.b, r.m), r.product);
    EXPECT_EQ(uModPwr(r.a, r.b, r.m), r.power);
    EXPECT_EQ(uModAdd3(r.a, r.b, r.b, r.m), uModAdd(r.sum, r.b, r.m));
  }
}

TEST(Modular, SmallCasesAndTheEmptyModulus) {
  // kAll is reduced to 5 first, giving 7. Summing before reducing would wrap to 1. Also 1 - 7 = -6
  // is 0 mod 6, and modulus 1 leaves only 0.
  EXPECT_EQ(uModAdd(kAll, 2, 10), 7u);
  EXPECT_EQ(uModMul(4, 3, 6), 0u);
  EXPECT_EQ(uModSub(1, 7, 6), 0u);
  EXPECT_EQ(uModPwr(5, 0, 7), 1u);
  EXPECT_EQ(uModPwr(5, 3, 1), 0u);
  // Above 2^63 the sum of two residues passes 2^64.
  EXPECT_EQ(uModAdd3(kAll - 1, kAll - 1, kAll - 1, kAll), kAll - 3);
  // A modulus of 0 has no residues: an answer of 0, not a division by zero.
  EXPECT_EQ(uModAdd(5, 6, 0), 0u);
  EXPECT_EQ(uModAdd3(5, 6, 7, 0), 0u);
  EXPECT_EQ(uModSub(5, 6, 0), 0u);
  EXPECT_EQ(uModMul(5, 6, 0), 0u);
}

// The result is 1 over the denominator in lowest terms. -2/4 becomes 1/2, giving 0.5. 0/7 becomes
// 0/1, giving 1. INT64_MIN/INT64_MIN is 1/1. A zero denominator gives NaN.
TEST(Thomae, ReducedDenominator) {
  EXPECT_EQ(riThomae(-2, 4), 0.5);
  EXPECT_EQ(ruThomae(0, 7), 1.0);
  EXPECT_EQ(ruThomae(3, 9), 1.0 / 3.0);
  EXPECT_EQ(riThomae(INT64_MIN, INT64_MIN), 1.0);
  EXPECT_TRUE(rIsNAN(ruThomae(3, 0)));
  EXPECT_TRUE(rIsNAN(riThomae(3, 0)));
}

}  // namespace
