// Bernoulli numbers and polynomials, Euler and zigzag numbers and Stirling numbers of both kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/memory.h"
#include "runtime/special_reals.h"
#include "scalar/bernoulli.h"
#include "scalar/euler_stirling.h"
#include "tests/scalar/reference_check.h"

using namespace scalar_test;

namespace {

const RefCase kNumbersReference[] = {
#include "tests/scalar/special_numbers_reference.inc"
};

#define OF_U64(f) {#f, [](f64 n, f64, f64) { return f(AsU64(n)); }}
#define OF_U64_U64(f) {#f, [](f64 n, f64 k, f64) { return f(AsU64(n), AsU64(k)); }}

const EvaluatorTable& Numbers() {
  static const EvaluatorTable table = {
      OF_U64(rBernoulliNum), OF_U64(rBernoulliPlusNum), OF_U64(rBernoulliNumDivFact),
      {"rBernoulliNumEgf", [](f64 x, f64, f64) { return rBernoulliNumEgf(x); }},
      {"rBernoulliPolynomial", [](f64 x, f64 n, f64) { return rBernoulliPolynomial(x, AsU64(n)); }},
      OF_U64(ruEulerNum), OF_U64(rEulerNum), OF_U64(rEulerNumDivFact), OF_U64(rEulerZigZagNum),
      OF_U64_U64(ruStirling1), OF_U64_U64(rStirling1), OF_U64_U64(rStirling2),
  };
  return table;
}

// The exact small tables (Bernoulli to B_61, Euler and zigzag to 40, both Stirling triangles to
// row 25) and samples far beyond them, against SymPy.
TEST(SpecialNumbers, AgreeWithSymPyAndMpmath) { CheckReferenceTable(kNumbersReference, Numbers()); }

TEST(SpecialNumbers, StatedValues) {
  const ExactCase cases[] = {
      {"rBernoulliNum", 0, 0, 0, 1.0},
      {"rBernoulliNum", 1, 0, 0, -0.5},
      {"rBernoulliNum", 3, 0, 0, 0.0},
      {"rBernoulliNum", 40, 0, 0, -1.9296579341940068e16},
      {"rBernoulliNum", 260, 0, 0, kNaN},  // |B_260| passes the largest double
      {"rBernoulliPlusNum", 1, 0, 0, 0.5},
      {"rBernoulliNumDivFact", 1, 0, 0, -0.5},
      {"rBernoulliNumDivFact", 2, 0, 0, 1.0 / 12.0},
      {"rBernoulliNumEgf", 0, 0, 0, 1.0},
      {"ruEulerNum", 4, 0, 0, 5.0},
      {"ruEulerNum", 3, 0, 0, 0.0},
      {"ruEulerNum", 24, 0, 0, 15514534163557086905.0},
      {"ruEulerNum", 188, 0, 0, kInf},
      {"rEulerNum", 2, 0, 0, -1.0},
      {"rEulerNum", 4, 0, 0, 5.0},
      {"rEulerNum", 188, 0, 0, kInf},
      {"rEulerNum", 190, 0, 0, -kInf},
      {"rEulerNumDivFact", 0, 0, 0, 1.0},
      {"rEulerNumDivFact", 2, 0, 0, -0.5},
      {"ruStirling1", 4, 2, 0, 11.0},
      {"rStirling1", 4, 2, 0, 11.0},
      {"rStirling1", 4, 3, 0, -6.0},
      {"rStirling2", 5, 3, 0, 25.0},
      {"rStirling2", 3, 5, 0, 0.0},
      {"rStirling1", 3, 5, 0, 0.0},
  };
  CheckExactTable(cases, Numbers());
  const f64 zigzag[] = {1, 1, 1, 2, 5, 16, 61, 272};
  for (u64 n = 0; n < 8; ++n) EXPECT_EQ(rEulerZigZagNum(n), zigzag[n]) << n;
  EXPECT_GT(rBernoulliNum(42), 0.0);
  EXPECT_LT(rBernoulliNum(44), 0.0);
  EXPECT_TRUE(std::isfinite(rBernoulliNum(258)));
  EXPECT_TRUE(WithinTolerance(rBernoulliNum(42), 8.4169304757368e17, 0, 1e4));
  EXPECT_TRUE(WithinTolerance(rBernoulliNumEgf(1), 0.5819767068693265, 1));
  EXPECT_TRUE(WithinTolerance(ruEulerNum(26), 4.087072509293124e21, 2));
  EXPECT_TRUE(WithinTolerance(rStirling2(30, 7), 4.168916722553086e21, 1));
  for (u64 n : {5u, 21u, 1000u, 123456789u}) EXPECT_EQ(ruStirling1(n, n - 1), n * (n - 1.0) / 2) << n;
}

// The four forms of x/(e^x - 1) join without visible steps, and the function stays finite
// (x e^-x) where e^x overflows.
TEST(rBernoulliNumEgf, RegionsJoinAndLargeArgumentsStayFinite) {
  for (f64 edge : {0x1p-52, 0x1p-26, 0.000740095979741405}) {
    for (f64 x : {edge, -edge}) {
      const f64 below = std::nextafter(x, 0.0), at = x;
      EXPECT_TRUE(WithinTolerance(rBernoulliNumEgf(below), rBernoulliNumEgf(at), 2)) << x;
    }
  }
  // 710 e^-710 is a normal double although e^-710 is not
  EXPECT_TRUE(WithinTolerance(rBernoulliNumEgf(710.0), 710.0 * std::exp(-355.0) * std::exp(-355.0), 4));
  EXPECT_TRUE(WithinTolerance(rBernoulliNumEgf(-800.0), 800.0, 1));
  EXPECT_EQ(rBernoulliNumEgf(800.0), 0.0);
  EXPECT_TRUE(std::isnan(rBernoulliNumEgf(kNaN)));
}

TEST(rBernoulliPolynomial, IdentitiesAndStatedForms) {
  for (f64 x : {-2.5, -0.3, 0.0, 0.41, 0.5, 1.0, 3.75}) {
    EXPECT_EQ(rBernoulliPolynomial(x, 0), 1.0);
    EXPECT_TRUE(WithinTolerance(rBernoulliPolynomial(x, 1), x - 0.5, 2, 1e-16));
    EXPECT_TRUE(WithinTolerance(rBernoulliPolynomial(x, 2), x * x - x + 1.0 / 6.0, 16, 1e-15));
  }
  for (u64 n = 2; n <= 60; ++n) {
    EXPECT_EQ(rBernoulliPolynomial(0.0, n), rBernoulliNum(n)) << n;
    EXPECT_TRUE(WithinTolerance(rBernoulliPolynomial(1.0, n), rBernoulliNum(n), 2)) << n;
    // B_n(x + 1) - B_n(x) = n x^(n-1), and B_n(1 - x) = (-1)^n B_n(x)
    const f64 x = 0.3125;
    const f64 step = rBernoulliPolynomial(x + 1, n) - rBernoulliPolynomial(x, n);
    const f64 scale = std::fabs(rBernoulliPolynomial(x + 1, n)) + std::fabs(rBernoulliPolynomial(x, n));
    EXPECT_TRUE(WithinTolerance(step, n * std::pow(x, n - 1.0), 0, 32 * kEpsilon * scale)) << n;
    const f64 mirrored = rBernoulliPolynomial(1 - x, n) * (n % 2 ? -1.0 : 1.0);
    EXPECT_TRUE(WithinTolerance(mirrored, rBernoulliPolynomial(x, n), 4)) << n;
  }
  EXPECT_EQ(rBernoulliPolynomial(0.5, 7), 0.0);
  EXPECT_TRUE(std::isnan(rBernoulliPolynomial(kNaN, 3)));
}

TEST(rBernoulliFillPoly, ListsHoldThePolynomials) {
  std::vector<f64> c(3, 9);
  ASSERT_EQ(rBernoulliFillPoly(2, c.data()), VO_OK);
  EXPECT_TRUE(WithinTolerance(c[0], 1.0 / 6.0, 0));
  EXPECT_EQ(c[1], -1.0);
  EXPECT_EQ(c[2], 1.0);
  EXPECT_EQ(rBernoulliFillPoly(2, nullptr), VO_ERR_MISSING_OUTPUT);
  for (u64 n : {0u, 1u, 5u, 10u}) {
    u32 status = 99;
    f64* p = rBernoulliNewPoly(&status, n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(status, VO_OK);
    for (f64 x : {-1.5, 0.25, 2.0}) {
      f64 sum = 0;
      for (u64 i = n + 1; i-- > 0;) sum = sum * x + p[i];
      EXPECT_TRUE(WithinTolerance(sum, rBernoulliPolynomial(x, n), 64, 1e-13)) << n << " " << x;
    }
    Kill(p);
  }
  u32 status = VO_OK;
  EXPECT_EQ(rBernoulliNewPoly(&status, std::numeric_limits<u64>::max()), nullptr);
  EXPECT_EQ(status, VO_ERR_ALLOC);
  // the odd B_i above B_1 vanish, and so do their coefficients where C(n, i) (about 2^1095
  // for C(1100, 549)) has overflowed
  std::vector<f64> big(1101);
  ASSERT_EQ(rBernoulliFillPoly(1100, big.data()), VO_OK);
  EXPECT_EQ(big[1100 - 549], 0.0);
  EXPECT_EQ(big[1100 - 3], 0.0);
}

// E_n/n! falls like 2 (2/pi)^(n+1): finite where E_n itself overflows, with the sign of E_n,
// down to the underflow near n = 1650.
TEST(rEulerNumDivFact, FiniteBeyondTheOverflowOfEulerNumbers) {
  for (u64 n : {186u, 188u, 190u, 500u, 1000u}) {
    const f64 v = rEulerNumDivFact(n);
    ASSERT_TRUE(std::isfinite(v)) << n;
    EXPECT_EQ(v < 0, (n / 2) % 2 == 1) << n;
    EXPECT_TRUE(WithinTolerance(std::fabs(v), 2 * std::pow(2 / M_PI, n + 1.0), 0, 1e-12 * std::fabs(v))) << n;
  }
  EXPECT_TRUE(WithinTolerance(rEulerNumDivFact(170), rEulerNum(170) / std::tgamma(171.0), 8));
  EXPECT_EQ(rEulerNumDivFact(1800), 0.0);
  EXPECT_EQ(rEulerNumDivFact(std::numeric_limits<u64>::max() - 1), 0.0);
  EXPECT_EQ(rEulerNumDivFact(7), 0.0);
}

// The tangent numbers from 171 on are finite up to 185 and overflow from 187.
TEST(rEulerZigZagNum, FiniteUpToItsOverflow) {
  for (u64 n = 171; n <= 186; ++n) EXPECT_TRUE(std::isfinite(rEulerZigZagNum(n))) << n;
  EXPECT_EQ(rEulerZigZagNum(187), kInf);
  EXPECT_EQ(rEulerZigZagNum(1001), kInf);
  // A_n/A_(n-1) approaches 2n/pi
  EXPECT_TRUE(WithinTolerance(rEulerZigZagNum(185) / rEulerZigZagNum(184), 2 * 185 / M_PI, 0, 1e-2));
}

// Overflowing Stirling numbers: ___NAN (unsigned first kind), a signed infinity, +inf; huge
// arguments end at once instead of running the recurrence.
TEST(StirlingNumbers, OverflowAndHugeArguments) {
  EXPECT_TRUE(std::isnan(ruStirling1(200, 3)));
  EXPECT_EQ(rStirling1(200, 3), -kInf);
  EXPECT_EQ(rStirling1(201, 3), kInf);
  EXPECT_EQ(rStirling2(1100, 2), kInf);
  EXPECT_TRUE(std::isfinite(rStirling2(1000, 2)));
  const u64 huge = u64{1} << 62;
  EXPECT_EQ(rStirling2(huge, huge / 2), kInf);
  EXPECT_EQ(rStirling2(huge, 3), kInf);
  EXPECT_TRUE(std::isnan(ruStirling1(huge, huge / 3)));
  EXPECT_EQ(rStirling2(huge, 1), 1.0);
  EXPECT_TRUE(WithinTolerance(rStirling2(huge, huge - 1), 0x1p123 - 0x1p61, 1));
  EXPECT_TRUE(WithinTolerance(ruStirling1(30, 1), 8.841761993739701e30, 1));  // 29!
}

}  // namespace
