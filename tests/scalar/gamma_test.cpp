/*
 * Tests ln Γ, Γ, 1/Γ, factorials, ln n! and the routines that multiply or divide by n! or take
 * logarithms of those results, against included reference tables and closed forms. The included
 * file defines arrays of ArgValue pairs, which the tests walk with ulp tolerances widened where an
 * exponential magnifies error. Poles, overflow, NaN and negative orders are checked for the
 * convention each routine keeps: NaN for Γ and ln Γ, 0 for 1/Γ and for negative factorials, and
 * infinity for an overflowing factorial.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scalar/factorials.h"
#include "scalar/gamma.h"
#include "runtime/special_reals.h"
#include "tests/scalar/reference_check.h"

namespace {

using scalar_test::kInf;
using scalar_test::kNaN;
using scalar_test::WithinTolerance;

// This must be declared before the include, whose arrays are read as .x and .value pairs.
struct ArgValue {
  f64 x;
  f64 value;
};

#include "tests/scalar/gamma_reference.inc"

constexpr f64 kSqrtPi = 1.7724538509055160273;

TEST(GammaLn, AgreesWithReferenceWithinFewUlps) {
  for (const auto& r : kGammaLnReference) {
    // Below 8.5 the result is ln Gamma(z) near 8.5 (about 10) less the logarithm of the
    // recurrence product: an absolute error of a few 1e-15, which is all that counts next to
    // the zeros at 1 and 2.
    EXPECT_TRUE(WithinTolerance(rGammaLn(r.x), r.value, 16, 8e-15)) << "x = " << r.x;
  }
}

TEST(GammaLn, PolesAndSpecialArguments) {
  // Every entry is a non-positive integer. -1e16, -2^60 and -1e300 lie beyond 2^53 in magnitude,
  // where every double is an integer.
  const f64 poles[] = {0.0, -0.0, -1.0, -2.0, -3.0, -171.0, -1e16, -0x1p60, -1e300};
  for (f64 x : poles) EXPECT_TRUE(std::isnan(rGammaLn(x))) << x;
  EXPECT_TRUE(std::isnan(rGammaLn(kNaN)));  // answered, not recursed on
  EXPECT_TRUE(std::isnan(rGammaLn(-kInf)));
  EXPECT_NEAR(rGammaLn(0.5), std::log(kSqrtPi), 5e-15);
  // Γ(-0.5) = -2√π, so ln|Γ| = ln(2√π).
  EXPECT_NEAR(rGammaLn(-0.5), std::log(2 * kSqrtPi), 5e-15);
  EXPECT_NEAR(rGammaLn(1.0), 0.0, 1e-14);
  EXPECT_NEAR(rGammaLn(2.0), 0.0, 1e-14);
}

// Tiny negative arguments: ln|Gamma(x)| = -ln|x| - gamma x + ..., kept to full precision
// where x - floor(x) would round to 1.
TEST(GammaLn, TinyNegativeArgumentsKeepTheirPrecision) {
  for (f64 x : {-1e-20, -1e-100, -1e-300}) {
    // For x = -1e-20, -ln(-x) ≈ 46.05.
    EXPECT_TRUE(WithinTolerance(rGammaLn(x), -std::log(-x), 8)) << x;
  }
}

TEST(Gamma, AgreesWithReference) {
  for (const auto& r : kGammaReference) {
    // exp(ln Gamma) magnifies the absolute error of ln Gamma by Gamma itself: about
    // |ln Gamma| eps relative.
    const f64 tolerance = 16 + 2 * std::fabs(std::log(std::fabs(r.value)));
    EXPECT_TRUE(WithinTolerance(rGamma(r.x), r.value, tolerance)) << "x = " << r.x;
  }
}

TEST(Gamma, EdgeValues) {
  EXPECT_NEAR(rGamma(0.5), kSqrtPi, 1e-14);
  EXPECT_NEAR(rGamma(-0.5), -2 * kSqrtPi, 2e-14);
  // Γ(171) = 170!, close to the top of the double range; Γ(172) = 171! exceeds it.
  EXPECT_NEAR(rGamma(171.0) / 7.257415615307994e306, 1.0, 1e-12);
  EXPECT_TRUE(std::isnan(rGamma(172.0)));  // overflow comes out as NaN
  for (f64 pole : {0.0, -1.0, -2.0, -50.0, -1e20}) EXPECT_TRUE(std::isnan(rGamma(pole))) << pole;
  EXPECT_TRUE(std::isnan(rGamma(kNaN)));
}

TEST(ReciprocalGamma, ZerosOverflowAndNegativeArguments) {
  // Zeros at non-positive integers and underflow at 200 both give an exact 0.
  EXPECT_EQ(r1DivGamma(0.0), 0.0);
  EXPECT_EQ(r1DivGamma(-3.0), 0.0);
  EXPECT_EQ(r1DivGamma(200.0), 0.0);
  EXPECT_NEAR(r1DivGamma(-0.5), -1.0 / (2 * kSqrtPi), 1e-15);
  EXPECT_NEAR(r1DivGamma(5.0), 1.0 / 24.0, 1e-16);
  // Γ(-1.5) = 4√π/3, so 1/Γ = 3/(4√π).
  EXPECT_NEAR(r1DivGamma(-1.5), 3.0 / (4 * kSqrtPi), 1e-15);
  EXPECT_TRUE(std::isnan(r1DivGamma(kNaN)));
}

// ---- Factorials ----

TEST(Factorial, ExactTableAndNegativeOrders) {
  // Every n! up to 20! is exact in a double, so the running product can be compared with
  // EXPECT_EQ.
  f64 product = 1;
  for (i64 n = 0; n <= 20; ++n) {
    if (n > 0) product *= static_cast<f64>(n);
    EXPECT_EQ(rFactorial(n), product) << n;
  }
  EXPECT_EQ(rFactorial(20), 2432902008176640000.0);
  // Negative orders, down to INT64_MIN, give 0. Overflow from 171! onwards gives infinity, unlike
  // rGamma(172), which gives NaN.
  EXPECT_EQ(rFactorial(-1), 0.0);
  EXPECT_EQ(rFactorial(INT64_MIN), 0.0);
  EXPECT_EQ(rFactorial(171), kInf);
  EXPECT_EQ(rFactorial(INT64_MAX), kInf);
}

TEST(Factorial, BeyondTheTableAgreesWithReference) {
  for (const auto& r : kFactorialReference) {
    // For example, 100! ≈ 9.3e157 has ln ≈ 363.7, giving a tolerance of about 743 ulps.
    const f64 tolerance = 16 + 2 * std::log(r.value);  // exp of ln n!
    EXPECT_TRUE(WithinTolerance(rFactorial(static_cast<i64>(r.x)), r.value, tolerance)) << r.x;
  }
  EXPECT_NEAR(rFactorial(21) / 5.109094217170944e19, 1.0, 1e-13);
}

TEST(FactorialLn, TableRangeAndBeyond) {
  EXPECT_TRUE(std::isnan(rFactorialLn(-1)));
  EXPECT_EQ(rFactorialLn(0), 0.0);
  EXPECT_EQ(rFactorialLn(1), 0.0);
  EXPECT_NEAR(rFactorialLn(10), std::log(3628800.0), 4e-15);
  for (const auto& r : kFactorialLnReference) {
    EXPECT_TRUE(WithinTolerance(rFactorialLn(static_cast<i64>(r.x)), r.value, 8)) << r.x;
  }
  // ln 1000! ≈ 5912.13, checked to 1e-9 relative.
  EXPECT_NEAR(rFactorialLn(1000) / 5912.128178488163, 1.0, 1e-9);
}

// A relative of 0 asks for an exact match including the sign of zero; otherwise the ratio
// got/expected must lie within relative of 1.
struct ProductCase {
  const char* name;
  f64 (*f)(f64, u64);
  f64 x;
  u64 n;
  f64 expected;
  f64 relative;
};

TEST(FactorialProducts, Table) {
  // rMulByFact(-2, 3) = -2 · 3! = -12. rMulByFact(-1e-20, 25) = -1e-20 · 25! ≈ -1.55e5, although
  // 25! alone is 1.55e25. The Ln forms take |x|, so rMulByFactLn(-2, 3) = ln 12.
  const ProductCase cases[] = {
      {"rMulByFact", rMulByFact, 0.0, 7, 0.0, 0},
      {"rMulByFact", rMulByFact, -2.0, 3, -12.0, 0},
      {"rMulByFact", rMulByFact, 1.0, 25, 1.5511210043330986e25, 1e-13},
      {"rMulByFact", rMulByFact, -1e-20, 25, -1.5511210043330986e5, 1e-13},
      {"rDivByFact", rDivByFact, 6.0, 3, 1.0, 0},
      {"rDivByFact", rDivByFact, -0.0, 30, -0.0, 0},
      {"rDivByFact", rDivByFact, 1e30, 25, 1e30 / 1.5511210043330986e25, 1e-13},
      {"rDivByFact", rDivByFact, -2.0, 21, -2.0 / 5.109094217170944e19, 1e-13},
      {"rMulByFactLn", rMulByFactLn, -2.0, 3, std::log(12.0), 1e-15},
      {"rMulByFactLn", rMulByFactLn, 3.0, 100, std::log(3.0) + 363.73937555556347, 1e-14},
      {"rDivByFactLn", rDivByFactLn, 12.0, 3, std::log(2.0), 1e-15},
      {"rDivByFactLn", rDivByFactLn, 1.0, 1000, -5912.128178488163, 1e-14},
  };
  for (const auto& c : cases) {
    const f64 got = c.f(c.x, c.n);
    if (c.relative == 0) {
      EXPECT_EQ(got, c.expected) << c.name << "(" << c.x << ", " << c.n << ")";
      EXPECT_EQ(std::signbit(got), std::signbit(c.expected)) << c.name;
    } else {
      EXPECT_NEAR(got / c.expected, 1.0, c.relative) << c.name << "(" << c.x << ", " << c.n << ")";
    }
  }
  // A zero x has no logarithm, so both log forms give NaN whatever the sign of the zero.
  EXPECT_TRUE(std::isnan(rMulByFactLn(0.0, 3)));
  EXPECT_TRUE(std::isnan(rDivByFactLn(-0.0, 30)));
}

}  // namespace
