/*
 * Checks the repeated derivative and antiderivative routines of the logarithm and of powers
 * against exact values, then checks each closed-form antiderivative two ways: a central-difference
 * slope must match its integrand, and edge parameters must give the expected special value or NaN.
 * The logarithmic moment is checked against factorial closed forms and its domain limits.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scalar/antiderivatives.h"
#include "scalar/exp_log.h"
#include "tests/scalar/reference_check.h"

namespace {

using scalar_test::kInf;
using scalar_test::kNaN;
using scalar_test::WithinTolerance;

TEST(RepeatedDerivatives, LogarithmAndPowers) {
  for (f64 x : {0.3, 1.0, 2.5, 40.0}) EXPECT_TRUE(WithinTolerance(rLogAD(x, -1), rLogA(x), 4)) << x;
  // Positive orders follow (k - 1)!/x^k with sign (-1)^(k-1): k = 3 gives 2/8, k = 4 gives -6/16.
  EXPECT_EQ(rLogAD(2, 3), 2.0 / 8.0);
  EXPECT_EQ(rLogAD(2, 4), -6.0 / 16.0);
  // At negative x the derivatives of ln|x| are 1/x = -1 and -1/x^2 = -0.25.
  EXPECT_EQ(rLogAD(-1, 1), -1.0);
  EXPECT_EQ(rLogAD(-2, 2), -0.25);
  EXPECT_TRUE(std::isnan(rLogAD(-2, 3)));
  // At x = 0 an antiderivative of order -4 is expected to give exactly 0.
  EXPECT_EQ(rLogAD(0, -4), 0.0);
  EXPECT_TRUE(std::isnan(rLogAD(-1, -2)));
  // (k - 1)!/x^k where neither factor exists as a double: 199!/300^200 = e^(-276.1...).
  EXPECT_TRUE(WithinTolerance(rLogAD(300, 200), -std::exp(std::lgamma(200.0) - 200 * std::log(300.0)), 2000));
  // The third argument is the order: 4 derivatives of x^3 vanish, order -1 gives x^4/4 = 16/4 at x
  // = 2, order 2 gives 6x = 12, and order 0 gives x^3 itself.
  EXPECT_EQ(ruPowerAD(1.7, 3, 4), 0.0);
  EXPECT_EQ(ruPowerAD(2, 3, -1), 16.0 / 4.0);
  EXPECT_EQ(ruPowerAD(2, 3, 2), 12.0);
  EXPECT_EQ(ruPowerAD(2, 3, 0), 8.0);
  // The antiderivative of x^-1 is ln|x|, so negative x is included.
  for (f64 x : {0.5, -2.0, 7.0}) EXPECT_TRUE(WithinTolerance(riPowerAD(x, -1, -1), std::log(std::fabs(x)), 4)) << x;
  // Order -1 of x^-3 is x^-2/-2, and order 1 of x^-2 is -2x^-3.
  EXPECT_EQ(riPowerAD(2, -3, -1), 0.25 / -2.0);
  EXPECT_EQ(riPowerAD(2, -2, 1), -2.0 / 8.0);
  EXPECT_EQ(riPowerAD(2, 3, -1), 4.0);
  EXPECT_TRUE(std::isnan(riPowerAD(0, -2, 0)));
  // Past x^-1 the chain continues with the antiderivatives of ln|x|: x^-2 -> -x^-1 -> -ln|x|.
  EXPECT_TRUE(WithinTolerance(riPowerAD(3, -2, -2), -std::log(3.0), 4));
  // An antiderivative of high order whose power x^(n+m) alone would overflow.
  EXPECT_TRUE(WithinTolerance(ruPowerAD(100, 0, -200), std::exp(200 * std::log(100.0) - std::lgamma(201.0)), 4000));
}

// The step grows with |x| so that x + h and x - h stay distinct doubles; the central difference
// has O(h^2) error, which sets the 1e-8 to 1e-6 tolerances below.
f64 Slope(f64 (*F)(f64), f64 x) {
  const f64 h = 1e-5 * std::max(1.0, std::fabs(x));
  return (F(x + h) - F(x - h)) / (2 * h);
}

// The antiderivatives differentiate back to their integrands.
TEST(ClosedFormAntiderivatives, DerivativesAreTheIntegrands) {
  for (f64 x : {-2.0, -0.3, 0.4, 1.7, 5.0}) {
    EXPECT_NEAR(Slope([](f64 t) { return rAS_3_3_16(t, 1, 0, 1); }, x), 1 / (1 + x * x), 1e-8);
    // Multiplying by the quadratic makes the expected value 1 and keeps the tolerance uniform
    // across x.
    EXPECT_NEAR(Slope([](f64 t) { return rAS_3_3_16(t, -1, 1, 2); }, x) * (-1 + x + 2 * x * x), 1, 1e-6);
    EXPECT_NEAR(Slope([](f64 t) { return rAS_3_3_19(t, 2, 3, 0); }, x), x / (2 + 3 * x), 1e-6);
    EXPECT_NEAR(Slope([](f64 t) { return rAS_3_3_19(t, 1, 1, 1); }, x), x / (1 + x + x * x), 1e-8);
    EXPECT_NEAR(Slope([](f64 t) { return rAS_3_3_20(t, 1, 3, 2, 5); }, x), 1 / ((x + 3) * (2 * x + 5)), 1e-7);
    EXPECT_NEAR(Slope([](f64 t) { return rAS_3_3_21(t, 2, 3); }, x), 1 / (4 + 9 * x * x), 1e-8);
    EXPECT_NEAR(Slope([](f64 t) { return rAS_3_3_22(t, 2, 3); }, x), x / (4 + 9 * x * x), 1e-8);
    // The cube grows quickly with |x|, so the tolerance is relative to its size.
    EXPECT_NEAR(Slope([](f64 t) { return rAS_3_3_14(t, 4, 2, 3); }, x), std::pow(4 + 2 * x, 3), 1e-4 * std::pow(4 + 2 * std::fabs(x), 3));
    EXPECT_NEAR(Slope([](f64 t) { return rAS_3_3_33(t, 2, 1, 3); }, x), 1 / std::sqrt(2 + x + 3 * x * x), 1e-8);
  }
}

TEST(ClosedFormAntiderivatives, SpecialFormsAndDomain) {
  for (f64 x : {-3.0, 0.2, 8.0}) {
    EXPECT_TRUE(WithinTolerance(rAS_3_3_33(x, 1, 0, 1), std::asinh(x), 4)) << x;
    EXPECT_TRUE(WithinTolerance(rAS_3_3_33(x, 0, 0, 1), std::log(std::fabs(2 * x)), 4)) << x;
    EXPECT_TRUE(WithinTolerance(rAS_3_3_16(x, 1, 0, 1), 2 * std::atan(x) / 2, 4)) << x;
  }
  EXPECT_TRUE(WithinTolerance(rAS_3_3_33(0.5, 1, 0, -1), std::asin(0.5), 4));
  EXPECT_TRUE(std::isnan(rAS_3_3_33(2, 1, 0, -1)));  // outside the interval where X > 0
  EXPECT_TRUE(std::isnan(rAS_3_3_33(1, 1, 0, 0)));
  EXPECT_TRUE(std::isnan(rAS_3_3_33(1, -1, 0, 1)));  // 4a - b^2 < 0
  EXPECT_TRUE(std::isnan(rAS_3_3_14(2, 0, 0, -1)));  // b = 0 comes before n = -1: 0^-1
  EXPECT_EQ(rAS_3_3_14(2, 3, 0, 2), 18.0);
  EXPECT_EQ(rAS_3_3_14(2, 3, 1, 0), 2.0);
  EXPECT_TRUE(std::isnan(rAS_3_3_19(1, 0, 0, 0)));
  EXPECT_TRUE(std::isnan(rAS_3_3_20(1, 1, 2, 0, 0)));
  EXPECT_EQ(rAS_3_3_20(2, 0, 2, 0, 4), 0.25);
  EXPECT_EQ(rAS_3_3_21(3, 0, 2), -1.0 / 12.0);
  EXPECT_EQ(rAS_3_3_21(3, 2, 0), 0.75);
  EXPECT_TRUE(std::isnan(rAS_3_3_21(3, 0, 0)));
  EXPECT_TRUE(std::isnan(rAS_3_3_22(3, 0, 0)));
  // A negligible b x/a keeps its value: atan(y)/(a b) ~ x/a^2.
  EXPECT_TRUE(WithinTolerance(rAS_3_3_21(1e-20, 1, 1), 1e-20, 2));
}

// The arguments are (x, m, n) for integral_0^x t^m ln^n t dt: at x = 1 and n = 3 this is -6/(m +
// 1)^4, and at x = 2 with n = 0 it is 2^3/3.
TEST(LogarithmicMoment, ValuesAndDomain) {
  for (u64 m : {0u, 2u, 5u}) {
    const f64 p = static_cast<f64>(m) + 1;
    EXPECT_TRUE(WithinTolerance(rAS4_1_51(1, m, 3), -6 / std::pow(-p, 4), 4)) << m;
  }
  // The lower limit itself gives 0, while negative, infinite and NaN upper limits give NaN.
  EXPECT_EQ(rAS4_1_51(0, 2, 3), 0.0);
  EXPECT_TRUE(std::isnan(rAS4_1_51(-1, 2, 3)));
  EXPECT_TRUE(std::isnan(rAS4_1_51(kInf, 2, 3)));
  EXPECT_TRUE(std::isnan(rAS4_1_51(kNaN, 2, 3)));
  EXPECT_TRUE(WithinTolerance(rAS4_1_51(2, 2, 0), 8.0 / 3.0, 2));
  // integral_0^e ln^2 t dt = e (1 - 2 + 2) = e; the split at 1 keeps it exact to rounding.
  EXPECT_TRUE(WithinTolerance(rAS4_1_51(M_E, 0, 2), M_E, 8));
}

}  // namespace
