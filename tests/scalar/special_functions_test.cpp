// Poles, caps, the edges of each domain and the exact small cases of the Gamma, Beta,
// factorial, incomplete and error-function families; round trips of the inverses; identities
// that hold exactly. The values on dense grids are checked against mpmath in
// special_functions_reference_test.cpp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>

#include "scalar/beta.h"
#include "scalar/error_functions.h"
#include "scalar/exponential_integrals.h"
#include "scalar/factorials.h"
#include "scalar/gamma.h"
#include "scalar/incomplete_gamma_beta.h"
#include "scalar/tail_inverse.h"
#include "tests/scalar/reference_check.h"

namespace {

using scalar_test::kInf;
using scalar_test::kNaN;
using scalar_test::SameValue;
using scalar_test::WithinTolerance;

constexpr f64 kEps = 0x1p-52;
constexpr f64 kPi = 3.141592653589793;
constexpr f64 kEuler = 0.5772156649015329;
constexpr f64 kSqrtPi = 1.7724538509055160273;
// zeta(2), zeta(3) and zeta(4)
constexpr f64 kZeta2 = 1.6449340668482264, kZeta3 = 1.2020569031595942, kZeta4 = 1.0823232337111382;

// ---- Gamma family ----

// ln Gamma(1 + e) = -gamma e + zeta(2) e^2/2 - zeta(3) e^3/3 + ..., and
// ln Gamma(2 + e) = (1 - gamma) e + (zeta(2) - 1) e^2/2 - (zeta(3) - 1) e^3/3 + ...: next to the
// zeros the truncated series are exact to far below the last digit of the value.
TEST(GammaLn, KeepsItsRelativeDigitsNextToTheZerosAtOneAndTwo) {
  for (f64 step : {1e-7, -1e-7, 0x1p-40, -0x1p-40, 1e-12, 3e-5}) {
    // exactly the distances of the doubles 1 + step and 2 + step from 1 and 2
    const f64 e = (1.0 + step) - 1.0, f = (2.0 + step) - 2.0;
    const f64 at1 = e * (-kEuler + e * (kZeta2 / 2 + e * (-kZeta3 / 3 + e * kZeta4 / 4)));
    const f64 at2 = f * ((1 - kEuler) + f * ((kZeta2 - 1) / 2 + f * (-(kZeta3 - 1) / 3 + f * (kZeta4 - 1) / 4)));
    EXPECT_TRUE(WithinTolerance(rGammaLn(1.0 + e), at1, 8)) << e;
    EXPECT_TRUE(WithinTolerance(rGammaLn(2.0 + f), at2, 8)) << f;
  }
  EXPECT_EQ(rGammaLn(1.0), 0.0);
  EXPECT_EQ(rGammaLn(2.0), 0.0);
}

// Just above the poles at -1 and -2: Gamma(-1 + d) = Gamma(1 + d)/((-1 + d) d) and
// Gamma(-2 + d) = Gamma(1 + d)/((-2 + d)(-1 + d) d), so ln|Gamma| keeps its digits there.
TEST(GammaLn, JustAboveTheNegativeIntegers) {
  for (f64 step : {0x1p-40, 0x1p-20, 1e-3}) {
    const f64 d = (-1 + step) + 1, e = (-2 + step) + 2;  // the exact distances from the poles
    const f64 at1 = rGammaLn(1 + d) - std::log1p(-d) - std::log(d);
    const f64 at2 = rGammaLn(1 + e) - std::log1p(-e) - std::log(e) - std::log(2.0) - std::log1p(-e / 2);
    EXPECT_TRUE(WithinTolerance(rGammaLn(-1 + d), at1, 8)) << d;
    EXPECT_TRUE(WithinTolerance(rGammaLn(-2 + e), at2, 8)) << e;
    EXPECT_TRUE(WithinTolerance(rGamma(-1 + d), -std::exp(at1), 16)) << d;  // Gamma < 0 in (-1, 0)
    EXPECT_TRUE(WithinTolerance(rGamma(-2 + e), std::exp(at2), 16)) << e;
  }
}

TEST(Gamma, BelowTheLargestReflectionItUnderflowsInsteadOfFailing) {
  // Gamma(1 - x) is beyond the doubles; Gamma(x) itself is tiny, not undefined.
  const f64 g = rGamma(-175.5);
  EXPECT_FALSE(std::isnan(g));
  EXPECT_GT(g, 0.0);  // sin(-175.5 pi) = -1 times -1 from the reflection: Gamma(-175.5) > 0
  EXPECT_NEAR(std::log(g), -rGammaLn(176.5) + std::log(kPi), 1e-3);
  EXPECT_EQ(rGamma(-300.25), 0.0);
  EXPECT_TRUE(std::isnan(rGamma(1e-320)));  // 1/x beyond the doubles: the overflow value
  EXPECT_TRUE(std::isnan(rGamma(-1e-320)));
}

TEST(Gamma, ExactAtTheIntegers) {
  f64 factorial = 1.0;
  for (int n = 1; n <= 23; ++n) {
    EXPECT_EQ(rGamma(n), factorial) << n;  // exact while (n - 1)! has 53 bits
    factorial *= n;
  }
}

TEST(GammaT1Forms, EdgeCases) {
  EXPECT_EQ(rGammaT1(0.0), -kEuler);
  EXPECT_EQ(rGammaLnT1(0.0), -kEuler);
  for (f64 side : {1.0, -1.0}) {
    const f64 below = side * 0x1p-13 * (1 - 1e-9), above = side * 0x1p-13 * (1 + 1e-9);
    EXPECT_NEAR(rGammaT1(below), rGammaT1(above), 1e-12);
    EXPECT_NEAR(rGammaLnT1(below), rGammaLnT1(above), 1e-12);
  }
  // (Gamma(2) - 1)/1 = 0 and Gamma(x) - 1/x for x = 3
  EXPECT_EQ(rGammaT1(1.0), 0.0);
  EXPECT_TRUE(WithinTolerance(rGammaT1(3.0), 2.0 - 1.0 / 3.0, 4));
}

TEST(ReciprocalGammaT1, ExactCasesAndBothFormulas) {
  EXPECT_EQ(r1DivGammaT1(0.0, 0), 1.0);
  EXPECT_EQ(r1DivGammaT1(0.0, 3), -6.0);
  EXPECT_EQ(r1DivGammaT1(0.0, 11), -39916800.0);
  // 1/(x Gamma(x - n)) from its definition for half integers
  EXPECT_TRUE(WithinTolerance(r1DivGammaT1(0.5, 12), 1.0 / (0.5 * rGamma(-11.5)), 16));
  EXPECT_TRUE(WithinTolerance(r1DivGammaT1(0.5, -2), 1.0 / (0.5 * rGamma(2.5)), 8));
  EXPECT_EQ(r1DivGammaT1(-3.0, 2), 0.0);  // x - n = -5 is a pole of Gamma
  EXPECT_TRUE(std::isnan(r1DivGammaT1(0.5, 400)));  // beyond the doubles
  EXPECT_TRUE(std::isnan(r1DivGammaT1(kNaN, 4)));
}

TEST(Digamma, PolesReflectionAndKnownValues) {
  EXPECT_NEAR(rPsi0(1.0), -kEuler, 1e-15);
  EXPECT_NEAR(rPsi1(1.0), kPi * kPi / 6, 1e-15);
  EXPECT_TRUE(WithinTolerance(rPsi0(0.5), -kEuler - 2 * std::log(2.0), 4));
  // psi(1 - x) - psi(x) = pi cot(pi x) and psi'(1 - x) + psi'(x) = pi^2/sin^2(pi x)
  for (f64 x : {0.05, -0.3, -7.75, 0.1}) {
    EXPECT_TRUE(WithinTolerance(rPsi0(1 - x) - rPsi0(x), kPi / std::tan(kPi * x), 64)) << x;
    EXPECT_TRUE(WithinTolerance(rPsi1(1 - x) + rPsi1(x), std::pow(kPi / std::sin(kPi * x), 2), 64)) << x;
  }
  for (f64 pole : {0.0, -1.0, -2.0, -1e10}) {
    EXPECT_TRUE(std::isnan(rPsi0(pole))) << pole;
    EXPECT_TRUE(std::isnan(rPsi1(pole))) << pole;
    EXPECT_TRUE(std::isnan(rGammaD(pole))) << pole;
    EXPECT_TRUE(std::isnan(rGammaD2(pole))) << pole;
  }
  EXPECT_TRUE(std::isnan(rGammaD(172.0)));  // Gamma beyond the doubles
  EXPECT_TRUE(std::isnan(rGammaD2(1e-200)));
}

// ---- Beta and Pochhammer ----

TEST(Beta, EdgeCasesAndArgumentsBeyondTheGammas) {
  EXPECT_TRUE(WithinTolerance(rBeta(2, 3), 1.0 / 12, 4));
  EXPECT_EQ(rBeta(2, 3), rBeta(3, 2));
  EXPECT_TRUE(std::isnan(rBetaLn(0, 1)));
  EXPECT_TRUE(std::isnan(rBeta3Ln(1, 2, -1)));
  // Gamma(200) and Gamma(a + b) overflow where B itself does not.
  EXPECT_TRUE(WithinTolerance(rBeta(1, 200), 0.005, 8));
  EXPECT_TRUE(WithinTolerance(rBeta(100, 100), std::exp(rBetaLn(100, 100)), 64));
  EXPECT_GT(rBeta(100, 100), 0.0);
  // B(1, b) = 1/b: ln B(1, 1e10) without the cancellation of ln Gamma(1e10) against
  // ln Gamma(1e10 + 1).
  EXPECT_TRUE(WithinTolerance(rBetaLn(1, 1e10), -std::log(1e10), 4));
  EXPECT_TRUE(WithinTolerance(rBeta3Ln(1, 1, 1e12), rBetaLn(1, 1) + rBetaLn(2, 1e12), 8));
  EXPECT_EQ(rBeta(-0.5, 0.5), 0.0);  // a + b = 0: 1/Gamma(0) = 0
  EXPECT_TRUE(std::isnan(rBeta(-1.0, 2.5)));
  EXPECT_TRUE(std::isnan(rBeta(kNaN, 1.0)));
}

TEST(BetaMultiLn, NullArrayAndCounts) {
  const f64 two[] = {2, 3};
  const f64 bad[] = {2, 0, 3};
  EXPECT_TRUE(std::isnan(rBetaMultiLn(3, nullptr)));
  EXPECT_EQ(rBetaMultiLn(1, two), 0.0);
  EXPECT_EQ(rBetaMultiLn(0, two), 0.0);
  EXPECT_TRUE(WithinTolerance(rBetaMultiLn(2, two), std::log(1.0 / 12), 4));
  EXPECT_TRUE(std::isnan(rBetaMultiLn(3, bad)));
  const f64 many[] = {0.5, 12, 3e4, 1e6, 7.25};
  f64 sum = 0, lns = 0;
  for (f64 a : many) sum += a, lns += rGammaLn(a);
  EXPECT_TRUE(WithinTolerance(rBetaMultiLn(5, many), lns - rGammaLn(sum), 1e5));  // the naive form cancels
}

TEST(Pochhammer, EdgeCases) {
  struct Case {
    f64 x;
    i64 n;
    f64 value;
  };
  const Case cases[] = {{0, 0, 1}, {0, 5, 0}, {7, -1, 7}, {3, 2, 12}, {5, -2, 20}, {-3, 2, 6}, {-3, 3, -6}, {2.5, 1, 2.5}};
  for (const auto& c : cases) EXPECT_EQ(rPochhammer(c.x, c.n), c.value) << c.x << " " << c.n;
  EXPECT_EQ(rPochhammerLn(2, 0), 0.0);
  EXPECT_EQ(rPochhammerLn(0, 3), -kInf);
  EXPECT_TRUE(WithinTolerance(rPochhammerLn(-3, 2), std::log(6.0), 4));
  EXPECT_TRUE(WithinTolerance(rPochhammerLn(-3, 3), std::log(6.0), 4));
  EXPECT_TRUE(WithinTolerance(rPochhammerLn(-3, 1), std::log(3.0), 4));
  // A factor 0 among the factors: the logarithm of 0, not an undefined value.
  EXPECT_EQ(rPochhammerLn(-3, 5), -kInf);
  EXPECT_EQ(rPochhammerLn(3, -5), -kInf);
  EXPECT_TRUE(WithinTolerance(rPochhammerLn(1e10, 2), std::log(1e10) + std::log(1e10 + 1), 4));
}

// Once the product is 0 or beyond the doubles the remaining factors only set its sign.
TEST(Pochhammer, HugeOrdersEndInBoundedTime) {
  EXPECT_EQ(rPochhammer(0.5, INT64_MAX), kInf);
  EXPECT_EQ(rPochhammer(-3.0, 1000000000000000000), 0.0);
  EXPECT_EQ(rPochhammer(-0.5, INT64_MIN), kInf);  // 2^63 factors, an even number of them negative
  EXPECT_TRUE(std::isnan(rPochhammer(kNaN, 1000000000000)));
  // Its sign with the negative factors left after the overflow counted.
  EXPECT_EQ(rPochhammer(-400.5, 300), kInf);   // 300 negative factors
  EXPECT_EQ(rPochhammer(-400.5, 301), -kInf);  // 301
}

// ---- Factorials and binomials ----

TEST(DoubleFactorial, EdgeCases) {
  EXPECT_EQ(rDoubleFactorial(-1), 0.0);
  EXPECT_EQ(rDoubleFactorial(0), 1.0);
  EXPECT_EQ(rDoubleFactorial(9), 945.0);
  EXPECT_EQ(rDoubleFactorial(10), 3840.0);
  EXPECT_NEAR(rDoubleFactorial(300) / 8.1544e307, 1.0, 1e-4);
  EXPECT_EQ(rDoubleFactorial(301), kInf);
  EXPECT_TRUE(std::isnan(rDoubleFactorialLn(-3)));
  EXPECT_EQ(rDoubleFactorialLn(0), 0.0);
  EXPECT_TRUE(WithinTolerance(rDoubleFactorialLn(300), std::log(rDoubleFactorial(300)), 4));
}

TEST(Binomial, KeepsItsSignAndItsZeros) {
  // (-3.5)(-4.5)(-5.5)/6
  EXPECT_TRUE(WithinTolerance(rBinomial(-3.5, 3), -14.4375, 2));
  EXPECT_EQ(rBinomial(-3.0, 2), 6.0);    // Gamma(x + 1) has a pole; the coefficient does not
  EXPECT_EQ(rBinomial(-3.0, 3), -10.0);
  EXPECT_EQ(rBinomial(3.0, 5), 0.0);
  EXPECT_EQ(rBinomial(2.5, -1), 0.0);    // 1/k! = 0 for a negative k
  EXPECT_EQ(rBinomialLn(3.0, 5), -kInf);
  EXPECT_TRUE(WithinTolerance(rBinomial(5, 2), 10.0, 2));
  EXPECT_TRUE(WithinTolerance(rBinomialLn(5, 2), std::log(10.0), 4));
  EXPECT_TRUE(WithinTolerance(rBinomialLn(-3.5, 3), std::log(14.4375), 4));
  EXPECT_TRUE(std::isnan(rBinomial(1e300, 5)));  // beyond the doubles: the overflow value
  EXPECT_TRUE(std::isnan(rBinomial(kNaN, 2)));
  // (x choose 2) of a large x, where ln Gamma(x + 1) - ln Gamma(x - 1) would cancel.
  EXPECT_TRUE(WithinTolerance(rBinomial(1e10, 2), 1e10 * (1e10 - 1) / 2, 4));
}

TEST(IntegerBinomial, EdgeCases) {
  struct Case {
    i64 n, k;
    f64 value;
  };
  const Case cases[] = {{5, 0, 1}, {5, -1, 0}, {3, 5, 0}, {5, 2, 10}, {-3, 2, 6}, {-3, 3, -10}, {0, 0, 1}, {-1, 7, -1},
                        {4294967301, 1, 4294967301.0}, {62, 31, 465428353255261088.0}};
  for (const auto& c : cases) EXPECT_EQ(riBinomial(c.n, c.k), c.value) << c.n << " " << c.k;
  EXPECT_NEAR(riBinomial(100, 50) / 1.0089134454556419e29, 1.0, 1e-15);
  // k - n - 1 of the mirrored coefficient stays in range for the most negative n.
  EXPECT_TRUE(WithinTolerance(riBinomial(INT64_MIN, 2), 0x1p63 * (0x1p63 + 1) / 2, 2));
  EXPECT_TRUE(std::isnan(riBinomial(1000000, 500000)));  // beyond the doubles
}

TEST(DerivedCounts, EdgeCases) {
  EXPECT_EQ(riCatalanNumber(5), 42.0);
  EXPECT_EQ(riCatalanNumber(0), 1.0);
  EXPECT_TRUE(std::isnan(riCatalanNumber(-1)));
  // C(1038, 519) is beyond the doubles, the Catalan number C(1038, 519)/520 is not.
  EXPECT_TRUE(std::isfinite(riCatalanNumber(519)));
  EXPECT_TRUE(std::isnan(riCatalanNumber(520)));
  EXPECT_TRUE(std::isnan(riCatalanNumber(INT64_MAX)));
  EXPECT_EQ(riCentralBinomial(5), 10.0);
  EXPECT_TRUE(std::isnan(riCentralBinomial(-2)));
  EXPECT_EQ(riCountMultisets(3, 2), 6.0);
  EXPECT_EQ(riCountMultisets(0, 0), 1.0);
  EXPECT_EQ(riCountMultisets(0, 5), 0.0);
  // n - 1 + k beyond 64 bits: C(2^64, 2) = C(2^64, 2^64 - 2) in doubles, not a wrapped count.
  EXPECT_TRUE(WithinTolerance(riCountMultisets(UINT64_MAX, 2), 0x1p64 * (0x1p64 - 1) / 2, 4));
}

TEST(FactorialProducts, SubnormalValuesAndHugeOrders) {
  // x n! with a subnormal x keeps x's digits: 2^-1070 200! is 2^-470 times 2^-600 200!.
  EXPECT_EQ(rMulByFact(0x1p-1070, 200), std::ldexp(rMulByFact(0x1p-600, 200), -470));
  EXPECT_EQ(rDivByFact(0x1p1000, 200), std::ldexp(rDivByFact(0x1p600, 200), 400));
  EXPECT_TRUE(std::isnan(rMulByFact(1.0, 400)));
  EXPECT_TRUE(std::isnan(rMulByFact(1e-300, 1000000)));
  EXPECT_TRUE(SameValue(rDivByFact(-1.0, 400), -0.0));
  EXPECT_TRUE(SameValue(rDivByFact(1e300, UINT64_MAX), 0.0));
  // ln(|x| n!) where the two almost cancel keeps its digits: 1/120 * 5! = 1.
  EXPECT_NEAR(rMulByFactLn(1.0 / 120, 5), 0.0, 1e-16);
  EXPECT_TRUE(std::isnan(rMulByFactLn(1e-310, 5)));  // at or below ___MinReal, as rLog
}

// ---- Incomplete Gamma ----

TEST(IncompleteGamma, ExponentialCaseOnBothSidesOfTheSplit) {
  for (f64 x : {0.1, 1.0, 1.9, 2.0, 2.1, 5.0, 30.0}) {
    EXPECT_TRUE(WithinTolerance(rGammaIncP(1, x), -std::expm1(-x), 8)) << x;
    // Q as 1 - P below x = a + 1 cancels up to 7-fold
    EXPECT_TRUE(WithinTolerance(rGammaIncQ(1, x), std::exp(-x), 16)) << x;
    EXPECT_TRUE(WithinTolerance(rGammaIncLower(1, x), -std::expm1(-x), 8)) << x;
    EXPECT_TRUE(WithinTolerance(rGammaIncUpper(1, x), std::exp(-x), 16)) << x;
  }
  // a = 1/2: P = erf(sqrt(x)), Q = erfc(sqrt(x)); sqrt(x) rounds once.
  for (f64 x : {1e-8, 0.3, 1.4, 9.0}) {
    EXPECT_TRUE(WithinTolerance(rGammaIncP(0.5, x), std::erf(std::sqrt(x)), 8)) << x;
    EXPECT_TRUE(WithinTolerance(rGammaIncQ(0.5, x), std::erfc(std::sqrt(x)), 8 + 2 * x)) << x;
  }
}

TEST(IncompleteGamma, DomainAndEnds) {
  EXPECT_EQ(rGammaIncP(2.5, 0), 0.0);
  EXPECT_EQ(rGammaIncQ(2.5, 0), 1.0);
  EXPECT_EQ(rGammaIncLower(2.5, 0), 0.0);
  EXPECT_EQ(rGammaIncUpper(2.5, 0), rGamma(2.5));
  EXPECT_EQ(rGammaIncP(2.5, kInf), 1.0);
  EXPECT_EQ(rGammaIncQ(2.5, kInf), 0.0);
  for (auto [a, x] : {std::pair{0.0, 1.0}, {1.0, -1.0}, {-2.0, 1.0}, {kNaN, 1.0}, {1.0, kNaN}, {kInf, 1.0}}) {
    EXPECT_TRUE(std::isnan(rGammaIncP(a, x))) << a << " " << x;
    EXPECT_TRUE(std::isnan(rGammaIncQ(a, x))) << a << " " << x;
    EXPECT_TRUE(std::isnan(rGammaIncLower(a, x))) << a << " " << x;
    EXPECT_TRUE(std::isnan(rGammaIncUpper(a, x))) << a << " " << x;
  }
}

// Next to 0, P(a, x) = x^a/Gamma(a + 1): far from 0 for a small a even when x is tiny, and Q
// then far from 1.
TEST(IncompleteGamma, TinyArgumentsAreComputedNotCut) {
  const f64 a = 1e-3, x = 1e-200;
  EXPECT_TRUE(WithinTolerance(rGammaIncP(a, x), std::pow(x, a) / rGamma(1 + a), 16));
  EXPECT_TRUE(WithinTolerance(rGammaIncLower(a, x), std::pow(x, a) / a, 16));
  const f64 q = 1e-17;
  EXPECT_TRUE(WithinTolerance(rGammaIncQ(a, q), 1 - std::pow(q, a) / rGamma(1 + a), 16));
  EXPECT_LT(rGammaIncQ(a, q), 0.05);
}

// Large a near x = a, where the series and the fraction would need of the order of sqrt(a)
// terms: P + Q = 1 and the median lies just below a.
TEST(IncompleteGamma, LargeParameters) {
  for (f64 a : {1e3, 1e5, 1e8, 1e12}) {
    const f64 p = rGammaIncP(a, a), q = rGammaIncQ(a, a);
    EXPECT_NEAR(p + q, 1.0, 4 * kEps) << a;
    // P(a, a) = 1/2 + 1/(3 sqrt(2 pi a)) + O(1/a)
    EXPECT_NEAR(p, 0.5 + 1 / (3 * std::sqrt(2 * kPi * a)), 1 / a) << a;
  }
}

TEST(GammaIncPInv, EdgeCasesAndNaN) {
  EXPECT_EQ(rGammaIncPInv(2.5, 0), 0.0);
  EXPECT_EQ(rGammaIncPInv(2, 1), 2 + 100 * std::sqrt(2.0));
  EXPECT_EQ(rGammaIncPInv(0.5, 1), 100.0);
  EXPECT_TRUE(std::isnan(rGammaIncPInv(0, 0.5)));
  EXPECT_TRUE(std::isnan(rGammaIncPInv(1, 1.5)));
  EXPECT_TRUE(std::isnan(rGammaIncPInv(1, -0.1)));
  EXPECT_TRUE(std::isnan(rGammaIncPInv(1, kNaN)));
  EXPECT_NEAR(rGammaIncPInv(2.5, rGammaIncP(2.5, 7)) / 7, 1.0, 1e-14);
  // The upper tail: x such that Q(1, x) = e^-x is 2^-53.
  EXPECT_TRUE(WithinTolerance(rGammaIncPInv(1, 1 - 0x1p-53), 53 * std::log(2.0), 8));
  // A far tail where Halley's iteration on P from the first guess did not converge.
  const f64 x = 0.30014294781217976, a = 62.27334327097426;
  EXPECT_TRUE(WithinTolerance(rGammaIncPInv(a, rGammaIncP(a, x)), x, 64));
}

f64 GammaDensity(f64 a, f64 x) { return vo::GammaIncPrefactor(a, x) / x; }

// x -> P(a, x) -> x across the domain. The round trip can move x by the rounding of p
// divided by the density, and by a few eps of x itself.
TEST(GammaIncPInv, RoundTripsAcrossTheDomain) {
  for (f64 a : {1e-3, 0.1, 0.5, 1.0, 2.5, 10.0, 99.0, 150.0, 1e4, 1e7}) {
    for (f64 r : {1e-6, 1e-3, 0.1, 0.5, 0.9, 1.0, 1.1, 2.0, 5.0, 30.0}) {
      const f64 x = a * r;
      const f64 p = rGammaIncP(a, x);
      if (!(p > 1e-300 && p < 1.0)) continue;
      const f64 back = rGammaIncPInv(a, p);
      const f64 allowed = 32 * kEps * (x + p / GammaDensity(a, x));
      EXPECT_NEAR(back, x, allowed) << "a = " << a << ", x = " << x << ", p = " << p;
    }
  }
}

// The root finder reports a root it cannot reach as NaN, never its last iterate.
TEST(TailRootFinder, ReportsFailureAsNaN) {
  // No root: the residual keeps its sign however far x goes.
  const f64 none = vo::SolveTailInLog(1.0, false, kInf, [](f64) { return vo::TailResidual{1.0, 0.0}; });
  EXPECT_TRUE(std::isnan(none));
  const f64 undefined = vo::SolveTailInLog(1.0, true, kInf, [](f64) { return vo::TailResidual{kNaN, 1.0}; });
  EXPECT_TRUE(std::isnan(undefined));
  // ln x - ln 3 rises with slope 1 in ln x: root 3.
  const f64 root = vo::SolveTailInLog(0.01, true, kInf, [](f64 x) { return vo::TailResidual{std::log(x / 3), 1.0}; });
  EXPECT_TRUE(WithinTolerance(root, 3.0, 4));
}

// ---- Incomplete Beta ----

TEST(IncompleteBeta, SymmetryAndKnownValues) {
  EXPECT_TRUE(WithinTolerance(rBetaIncReg(0.5, 3, 3), 0.5, 4));
  for (auto [x, a, b] : {std::tuple{0.9, 2.0, 5.0}, {0.8, 1.5, 0.5}, {0.1, 0.3, 40.0}, {0.999, 300.0, 2.0}}) {
    EXPECT_NEAR(rBetaIncReg(x, a, b) + rBetaIncReg(1 - x, b, a), 1.0, 8 * kEps) << x << " " << a << " " << b;
  }
  EXPECT_NEAR(rBetaIncReg(0.9, 2, 5), 0.999945, 1e-12);
  EXPECT_NEAR(rBetaIncReg(0.8, 1.5, 0.5), 0.45018485, 1e-8);
  EXPECT_NEAR(rBetaInc(0.9, 2, 5), 0.0333315, 1e-12);  // B(2, 5) = 1/30
  EXPECT_TRUE(WithinTolerance(rBetaInc(1, 2.5, 4), rBeta(2.5, 4), 2));
  EXPECT_EQ(rBetaInc(0, 2.5, 4), 0.0);
  // I_x(a, 1) = x^a
  for (f64 x : {1e-300, 1e-16, 0.3, 0.7, 1 - 0x1p-53}) EXPECT_TRUE(WithinTolerance(rBetaIncReg(x, 2.5, 1), std::pow(x, 2.5), 8)) << x;
}

// Next to the ends the function is computed, not cut to 0 or 1: with a small first parameter
// I_1e-16(0.1, 1) = 1e-16^0.1, and with a small second one 1 - I stays far from 0.
TEST(IncompleteBeta, PointsNextToTheEndsAreComputedNotCut) {
  EXPECT_TRUE(WithinTolerance(rBetaIncReg(1e-16, 0.1, 1), std::pow(1e-16, 0.1), 8));
  EXPECT_TRUE(WithinTolerance(rBetaInc(1e-16, 0.1, 1), std::pow(1e-16, 0.1) / 0.1, 8));
  EXPECT_TRUE(WithinTolerance(rBetaIncReg(1 - 0x1p-53, 1, 0.1), 1 - std::pow(0x1p-53, 0.1), 8));
  EXPECT_LT(rBetaIncReg(1 - 0x1p-53, 1, 0.1), 0.98);
}

TEST(IncompleteBeta, DomainAndDifferences) {
  for (auto [x, a, b] : {std::tuple{1.5, 2.0, 3.0}, {0.5, 0.0, 1.0}, {-0.1, 1.0, 1.0}, {0.5, 1.0, kNaN}, {kNaN, 1.0, 1.0}}) {
    EXPECT_TRUE(std::isnan(rBetaIncReg(x, a, b)));
    EXPECT_TRUE(std::isnan(rBetaInc(x, a, b)));
    EXPECT_TRUE(std::isnan(rBetaIncReg2(0.2, x, a, b)));
  }
  EXPECT_EQ(rBetaIncReg2(0.2, 0.7, 2, 3), -rBetaIncReg2(0.7, 0.2, 2, 3));
  EXPECT_TRUE(WithinTolerance(rBetaInc2(0, 1, 2.5, 4), rBeta(2.5, 4), 4));
  // Both points deep in the upper tail: the difference of the complements.
  const f64 x1 = 0.999, x2 = 0.9995;
  const f64 d = rBetaIncReg2(x1, x2, 2, 30);
  EXPECT_TRUE(WithinTolerance(d, rBetaIncReg(1 - x1, 30, 2) - rBetaIncReg(1 - x2, 30, 2), 64));
  EXPECT_GT(d, 0.0);
}

TEST(BetaIncRegInv, EdgeCasesAndTails) {
  EXPECT_EQ(rBetaIncRegInv(0, 2, 5), 0.0);
  EXPECT_EQ(rBetaIncRegInv(1, 2, 5), 1.0);
  EXPECT_TRUE(WithinTolerance(rBetaIncRegInv(rBetaIncReg(0.3, 2, 5), 2, 5), 0.3, 16));
  EXPECT_TRUE(std::isnan(rBetaIncRegInv(0.5, 0, 5)));
  EXPECT_TRUE(std::isnan(rBetaIncRegInv(1.5, 2, 5)));
  // A probability below eps has a quantile above 0, and one within eps of 1 a quantile
  // below 1: I_x(1, 1) = x.
  EXPECT_TRUE(WithinTolerance(rBetaIncRegInv(1e-20, 1, 1), 1e-20, 8));
  EXPECT_TRUE(WithinTolerance(rBetaIncRegInv(1e-40, 2, 5), std::sqrt(1e-40 / 15), 16));  // I = 15 x^2 - 40 x^3 ...
  EXPECT_LT(rBetaIncRegInv(1 - 0x1p-53, 2, 5), 1.0);
  EXPECT_TRUE(WithinTolerance(1 - rBetaIncRegInv(1 - 0x1p-53, 1, 1), 0x1p-53, 8));
}

f64 BetaDensity(f64 x, f64 a, f64 b) { return vo::BetaIncPrefactor(x, 1 - x, a, b) / (x * (1 - x)); }

TEST(BetaIncRegInv, RoundTripsAcrossTheDomain) {
  const f64 params[] = {0.05, 0.5, 1.0, 2.0, 7.5, 60.0, 900.0};
  for (f64 a : params) {
    for (f64 b : params) {
      for (f64 x : {1e-12, 1e-4, 0.02, 0.2, 0.5, 0.8, 0.98, 1 - 1e-6}) {
        const f64 p = rBetaIncReg(x, a, b);
        if (!(p > 1e-300 && p < 1.0)) continue;
        const f64 back = rBetaIncRegInv(p, a, b);
        const f64 allowed = 64 * kEps * (x + p / BetaDensity(x, a, b));
        EXPECT_NEAR(back, x, allowed) << "a = " << a << ", b = " << b << ", x = " << x << ", p = " << p;
      }
    }
  }
}

// ---- Error functions ----

TEST(ErfInv, EdgesTailAndBothNames) {
  for (auto inverse : {rErfInv, rErfInvFast}) {
    EXPECT_EQ(inverse(0), 0.0);
    EXPECT_TRUE(std::isnan(inverse(1)));
    EXPECT_TRUE(std::isnan(inverse(1.5)));
    EXPECT_TRUE(std::isnan(inverse(-1)));
    EXPECT_TRUE(std::isnan(inverse(kNaN)));
    EXPECT_EQ(inverse(-0.5), -inverse(0.5));
  }
  // The fast form is the single-precision polynomial, the other its root polished to double
  // precision (the polynomial alone gives 0.27246274547927751 at 0.3); beyond 1 - 1e-7 both
  // polish.
  EXPECT_TRUE(WithinTolerance(rErfInv(0.3), 0.2724627147267543, 1));
  for (f64 x : {-0.9, 0.25, 0.3, 0.999}) {
    EXPECT_TRUE(WithinTolerance(rErfInvFast(x), rErfInv(x), 3e-7 / kEps)) << x;
    EXPECT_NE(rErfInvFast(x), rErfInv(x)) << x;
  }
  for (f64 x : {1 - 0.9e-7, -(1 - 1e-12)}) EXPECT_EQ(rErfInvFast(x), rErfInv(x)) << x;
  // Beyond 1 - 1e-7 to the last double below 1: erfc(erfinv(x)) = 1 - x to a few eps.
  for (f64 step : {0.9e-7, 1e-9, 1e-12, 1e-15, 0x1p-53}) {
    const f64 x = 1 - step, q = 1 - x;  // q exact
    const f64 y = rErfInv(x);
    EXPECT_TRUE(WithinTolerance(std::erfc(y), q, 2 * 2 * y * y + 8)) << q;  // erfc's condition 2y^2
  }
  EXPECT_TRUE(WithinTolerance(rErfInv(1 - 0x1p-53), 5.8635847487551676, 4));
}

TEST(ErfFast, ApproximationAtZeroAndSymmetry) {
  EXPECT_NE(rErfFast(0), 0.0);
  EXPECT_LT(std::fabs(rErfFast(0)), 1e-8);
  for (f64 x : {0.1, 1.0, 3.0}) EXPECT_EQ(rErfcFast(-x), 2 - rErfcFast(x));
}

TEST(Dawson, ContinuityOddnessAndTheThirdDerivative) {
  // Neighbouring doubles on the two sides of each switch, 1 ulp apart in x and in D.
  for (f64 at : {0x1p-13, 8192.0}) {
    const f64 below = rDawson(std::nextafter(at, 0.0)), above = rDawson(std::nextafter(at, 1e9));
    EXPECT_TRUE(WithinTolerance(below, above, 8)) << at;
  }
  for (f64 x : {1e-5, 0.7, 3.0, 20.0, 1e4}) {
    EXPECT_EQ(rDawson(-x), -rDawson(x));
    EXPECT_EQ(rDawsonD(-x), rDawsonD(x));
    EXPECT_EQ(rDawsonD2(-x), -rDawsonD2(x));
    EXPECT_EQ(rDawsonD3(-x), rDawsonD3(x));
  }
  // D''' = 4(x^2 - 1 - (2x^2 - 3) x D): for large x it falls like -3/x^4.
  for (f64 x : {30.0, 100.0, 1e3}) {
    EXPECT_LT(rDawsonD3(x), 0.0);
    EXPECT_NEAR(rDawsonD3(x) * std::pow(x, 4), -3.0, 30.0 / (x * x)) << x;
  }
  // D' = 1 - 2xD, D'' = -2D - 2x D', D''' = -2 D'' ... : the derivatives agree with each other.
  // The relations cancel where a derivative is small: the allowance follows their terms.
  for (f64 x : {0.3, 1.5, 4.0}) {
    const f64 d = rDawson(x), d1 = rDawsonD(x), d2 = rDawsonD2(x), d3 = rDawsonD3(x);
    EXPECT_TRUE(WithinTolerance(d2, -2 * d - 2 * x * d1, 32 * (2 * std::fabs(d) + 2 * std::fabs(x * d1)) / std::fabs(d2)))
        << x;
    EXPECT_TRUE(WithinTolerance(d3, -4 * d1 - 2 * x * d2, 32 * (4 * std::fabs(d1) + 2 * std::fabs(x * d2)) / std::fabs(d3)))
        << x;
  }
}

TEST(DawsonRa5, ApproximatesDawsonsIntegral) {
  for (int i = -1200; i <= 1200; ++i) {
    const f64 x = i / 100.0;
    if (i == 0) continue;
    EXPECT_NEAR(rDawsonRa5(x) / rDawson(x), 1.0, 1.1e-5) << x;
  }
  EXPECT_NEAR(rDawsonRa5(1e6) * 2e6, 1.0, 1e-9);  // 1/(2x) for large x
}

TEST(ScaledErfc, FiniteWhereTheExponentialAloneOverflows) {
  for (f64 x : {27.0, 30.0, 1e3, 1e150}) {
    // e^(x^2) erfc(x) = (1/(x sqrt(pi))) (1 - 1/(2x^2) + 3/(4x^4) - ...)
    const f64 t = 1 / (2 * x * x);
    EXPECT_TRUE(WithinTolerance(rFaddeevaIw(x), (1 - t * (1 - 3 * t)) / (x * kSqrtPi), 8 + 1e17 * t * t * t)) << x;
    EXPECT_TRUE(WithinTolerance(rFaddeevaIwD(x), -2 / kSqrtPi * t * (1 - 3 * t), 8 + 1e17 * t * t)) << x;
  }
  EXPECT_TRUE(std::isnan(rFaddeevaIw(-27.0)));  // 2 e^(x^2) beyond the doubles
  EXPECT_TRUE(std::isnan(rErfi(27.0)));
  EXPECT_TRUE(std::isnan(rErfiD(27.0)));
  EXPECT_TRUE(std::isfinite(rErfi(26.65)));  // e^(x^2) alone overflows, erfi(x) does not
}

// ---- Exponential, sine and cosine integrals ----

// Everything the library writes to the console, gathered through a pipe.
class CapturedOutput {
 public:
  CapturedOutput() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    if (pipe(fds_) == 0) {
      fcntl(fds_[0], F_SETFL, O_NONBLOCK);
      dup2(fds_[1], STDOUT_FILENO);
    }
  }
  std::string Finish() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    close(fds_[1]);
    std::string text;
    char block[256];
    for (ssize_t got; (got = read(fds_[0], block, sizeof block)) > 0;) text.append(block, static_cast<size_t>(got));
    close(fds_[0]);
    return text;
  }

 private:
  int saved_ = -1;
  int fds_[2] = {-1, -1};
};

TEST(ExponentialIntegral, EdgeCases) {
  EXPECT_EQ(rEn(0, 1), kInf);
  EXPECT_EQ(rEn(0, 0), kInf);
  EXPECT_EQ(rEn(0, 3), 0.5);
  EXPECT_TRUE(std::isnan(rEn(-1, 2)));
  EXPECT_TRUE(std::isnan(rEn(kNaN, 2)));
  EXPECT_EQ(rEn(0.5, 1), rE_1(0.5));
  for (f64 x : {0.1, 2.0, 30.0}) EXPECT_TRUE(WithinTolerance(rEn(x, 0), std::exp(-x) / x, 2)) << x;
  EXPECT_TRUE(std::isnan(rE_1(0)));
  EXPECT_TRUE(std::isnan(rE_1(-1)));
  EXPECT_EQ(rE_1(kInf), 0.0);
  // E_1 for large x from its asymptotic series e^-x/x (1 - 1/x + 2/x^2 - 6/x^3 + 24/x^4 ...),
  // where the power series would lose everything to cancellation.
  const f64 x = 60.0;
  f64 sum = 0, term = 1;
  for (int k = 1; k < 40; ++k) sum += term, term *= -k / x;
  EXPECT_TRUE(WithinTolerance(rE_1(x), std::exp(-x) / x * sum, 8));
}

TEST(ExponentialIntegral, StepCountOnTheConsoleForTheContinuedFraction) {
  CapturedOutput out;
  const f64 fraction = rEn(2.5, 3);
  const std::string with_fraction = out.Finish();
  EXPECT_TRUE(std::isfinite(fraction));
  ASSERT_EQ(with_fraction.rfind("\n Iterative steps   = ", 0), 0u) << with_fraction;
  const u64 steps = std::stoull(with_fraction.substr(22));
  EXPECT_GT(steps, 1u);
  EXPECT_LT(steps, 1000u);
  CapturedOutput quiet;
  rEn(0.5, 3);  // the recurrence from E_1: nothing written
  rE_1(2.5);
  EXPECT_EQ(quiet.Finish(), "");
}

TEST(EinSeries, EdgesTermsAndLargeArguments) {
  u64 terms = 99;
  EXPECT_EQ(rEinSeries(0, &terms), 0.0);
  EXPECT_EQ(terms, 3u);
  EXPECT_TRUE(std::isnan(rEinSeries(kNaN, &terms)));
  EXPECT_TRUE(std::isnan(rEinSeries(kInf, nullptr)));
  // Beyond 700 the series would overflow and never end: Ein(x) = E_1(x) + ln x + gamma.
  for (f64 x : {700.5, 1e4, 1e300}) {
    terms = 0;
    EXPECT_TRUE(WithinTolerance(rEinSeries(x, &terms), std::log(x) + kEuler, 4)) << x;
    EXPECT_GT(terms, 0u);
  }
  EXPECT_EQ(rEinSeries(-1000, nullptr), -kInf);  // -e^1000/1000 lies beyond the doubles
  EXPECT_TRUE(WithinTolerance(rEinSeries(1e-10, nullptr), 1e-10 - 0.25e-20, 2));
}

TEST(SineCosineIntegrals, EdgesAndBothFormulasAtFour) {
  EXPECT_TRUE(WithinTolerance(rSineIntegral(1), 0.946083070367183, 4));
  EXPECT_TRUE(WithinTolerance(rCosineIntegral(1), 0.33740392290096816, 4));
  const f64 four_below = std::nextafter(4.0, 0.0), four_above = std::nextafter(4.0, 5.0);
  EXPECT_TRUE(WithinTolerance(rSineIntegral(four_below), 1.758203138949053, 2));
  EXPECT_TRUE(WithinTolerance(rSineIntegral(four_above), 1.758203138949053, 2));
  EXPECT_TRUE(WithinTolerance(rCosineIntegral(four_below), -0.1409816978869305, 4));
  EXPECT_TRUE(WithinTolerance(rCosineIntegral(four_above), -0.1409816978869305, 4));
  // Si is odd; Ci has no real value for x <= 0; a NaN stays NaN.
  EXPECT_EQ(rSineIntegral(-1), -rSineIntegral(1));
  EXPECT_TRUE(std::isnan(rCosineIntegral(-1)));
  EXPECT_TRUE(std::isnan(rCosineIntegral(0)));
  EXPECT_TRUE(std::isnan(rSineIntegral(kNaN)));
  EXPECT_TRUE(std::isnan(rCosineIntegral(kNaN)));
  EXPECT_EQ(rSineIntegral(0), 0.0);
}

}  // namespace
