#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scalar/convergence.h"
#include "scalar/series_engines.h"
#include "runtime/special_reals.h"
#include "tests/scalar/reference_check.h"

namespace {

using scalar_test::kNaN;
using scalar_test::WithinTolerance;

f64 ExponentialTerm(f64 x, u64 k) {  // x^k/k!
  f64 t = 1.0;
  for (u64 j = 1; j <= k; ++j) t *= x / static_cast<f64>(j);
  return t;
}

f64 OnlyFirstTerm(f64 x, u64 k) { return k == 0 ? x : 0.0; }
f64 Harmonic(f64, u64 k) { return 1.0 / static_cast<f64>(k + 1); }
f64 NaNAfterTwo(f64, u64 k) { return k < 2 ? 1.0 : kNaN; }
f64 ArctanTerm(f64 a, f64 b, f64 c, u64 k) {  // a (-1)^k b^(2k+1)/(2k+1) + c 0^k
  const f64 sign = k % 2 == 0 ? 1.0 : -1.0;
  return a * sign * std::pow(b, 2.0 * static_cast<f64>(k) + 1.0) / (2.0 * static_cast<f64>(k) + 1.0) + (k == 0 ? c : 0.0);
}

TEST(SeriesEngine, KnownSeriesConvergeToTheirClosedForms) {
  for (f64 x : {-3.0, -0.5, 0.25, 1.0, 5.0}) {
    f64 sum = 0;
    EXPECT_EQ(rSeriesTermFunc(x, &sum, ExponentialTerm, 1000, 3), 0u);
    EXPECT_TRUE(WithinTolerance(sum, std::exp(x), x < 0 ? 64 : 8)) << x;  // alternating terms cancel for x < 0
  }
  f64 sum = 0;
  EXPECT_EQ(rSeriesTermFunc3(2.0, 0.5, 1.0, &sum, ArctanTerm, 1000, 3), 0u);
  EXPECT_TRUE(WithinTolerance(sum, 2.0 * std::atan(0.5) + 1.0, 8));
}

TEST(SeriesEngine, ATestedTailStopsAtTheSeventhTermOrAtTheCap) {
  f64 sum = kNaN;
  EXPECT_EQ(rSeriesTermFunc(2.5, &sum, OnlyFirstTerm, 100, 0), 0u);
  EXPECT_EQ(sum, 2.5);
  EXPECT_EQ(rSeriesTermFunc(2.5, &sum, OnlyFirstTerm, 5, 0), VO_ERR_TOO_MANY_ITERATIONS);
  EXPECT_EQ(sum, 2.5);
  // The divergent harmonic series reaches the cap, with the last partial sum kept.
  EXPECT_EQ(rSeriesTermFunc(0.0, &sum, Harmonic, 50, 3), VO_ERR_TOO_MANY_ITERATIONS);
  EXPECT_NEAR(sum, 4.518813181466678, 1e-13);  // H_51: the terms k = 0 .. 50
  // A partial sum that becomes NaN passes the test at its next check.
  EXPECT_EQ(rSeriesTermFunc(0.0, &sum, NaNAfterTwo, 100, 3), 0u);
  EXPECT_TRUE(std::isnan(sum));
}

TEST(SeriesEngine, MissingCallbackIsAnIllegalArgumentAndWritesNothing) {
  f64 sum = 7.0;
  EXPECT_EQ(rSeriesTermFunc(1.0, &sum, nullptr, 10, 3), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(rSeriesTermFunc3(1.0, 2.0, 3.0, &sum, nullptr, 10, 3), VO_ERR_ILLEGAL_ARGUMENT);
  f64 value = 7.0;
  EXPECT_EQ(rContFracCoefFunc(1.0, &value, nullptr, nullptr, 10, 3), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(rContFracCtype(1.0, &value, 0, 1.0, nullptr, nullptr, nullptr, 10, 3), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(sum, 7.0);
  EXPECT_EQ(value, 7.0);
}

TEST(ContinuedFraction, AllOnesGiveTheGoldenRatio) {
  f64 value = 0;
  std::vector<f64> history(101, kNaN);
  EXPECT_EQ(rContFrac(0.0, &value, 100, nullptr, nullptr, history.data(), 100, 3), 0u);
  EXPECT_TRUE(WithinTolerance(value, (1 + std::sqrt(5.0)) / 2, 4));
  EXPECT_EQ(history[0], 1.0);
  EXPECT_EQ(history[1], 2.0);
  EXPECT_EQ(history[2], 1.5);
  EXPECT_EQ(history[3], 5.0 / 3.0);
}

TEST(ContinuedFraction, ASingleCoefficientGivesB0WithoutAStep) {
  f64 value = 0, b[1] = {2.5};
  EXPECT_EQ(rContFrac(0.0, &value, 1, nullptr, b, nullptr, 50, 0), 0u);
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(rContFrac(0.0, &value, 1, nullptr, b, nullptr, 50, 3), VO_ERR_TOO_MANY_ITERATIONS);
  EXPECT_EQ(rContFrac(0.0, &value, 0, nullptr, b, nullptr, 50, 3), 0u);
  EXPECT_EQ(value, 2.5);
}

TEST(ContinuedFraction, SquareRootOfTwoFromArraysAndWithATailEstimate) {
  // sqrt 2 = 1 + 1/(2 + 1/(2 + ...)); a[0] = sqrt 2 - 1 is the exact tail, so every modified
  // convergent is already sqrt 2.
  std::vector<f64> a(40, 1.0), b(40, 2.0);
  b[0] = 1.0;
  f64 value = 0;
  EXPECT_EQ(rContFrac(0.0, &value, 40, nullptr, b.data(), nullptr, 39, 3), 0u);
  EXPECT_TRUE(WithinTolerance(value, std::sqrt(2.0), 4));
  a[0] = std::sqrt(2.0) - 1.0;
  std::vector<f64> history(4);
  EXPECT_EQ(rContFrac(0.0, &value, 4, a.data(), b.data(), history.data(), 3, 0), 0u);
  for (f64 h : {history[1], history[2], history[3]}) EXPECT_TRUE(WithinTolerance(h, std::sqrt(2.0), 4));
}

// tan x = x/(1 - x^2/(3 - x^2/(5 - ...))): b0 = 0, a1 = x, b1 = 1, a_k = -x^2, b_k = 2k - 1.
f64 TangentCoefficients(u64 k, f64 x, f64* a) {
  if (k == 0) {
    *a = 0;
    return 0.0;
  }
  *a = k == 1 ? x : -x * x;
  return 2.0 * static_cast<f64>(k) - 1.0;
}

TEST(ContinuedFraction, CoefficientFunctionGivesTheTangent) {
  for (f64 x : {0.1, 1.0, 1.5, 3.0}) {
    f64 value = 0;
    EXPECT_EQ(rContFracCoefFunc(x, &value, TangentCoefficients, nullptr, 200, 3), 0u);
    EXPECT_TRUE(WithinTolerance(value, std::tan(x), 16)) << x;
  }
}

TEST(ContinuedFraction, CFractionGivesTheLogarithm) {
  // ln(1 + x) = c1 x/(1 + c2 x/(1 + c3 x/(1 + ...))) with c = 1, 1/2, 1/6, 2/6, 2/10, 3/10, ...:
  // c_2m = m/(4m - 2), c_2m+1 = m/(4m + 2).
  std::vector<f64> c(80);
  std::vector<u64> e(80, 1);
  c[1] = 1.0;
  for (u64 k = 2; k < c.size(); ++k) {
    const f64 m = static_cast<f64>(k / 2);
    c[k] = k % 2 == 0 ? m / (4.0 * m - 2.0) : m / (4.0 * m + 2.0);
  }
  for (f64 x : {0.5, 1.0, 3.0}) {
    f64 v1 = 0, v2 = 0;
    EXPECT_EQ(rContFracCtype(x, &v1, 0, 0.0, c.data(), e.data(), nullptr, 79, 3), 0u);
    EXPECT_EQ(rContFracCtype(x, &v2, 0, 0.0, c.data(), nullptr, nullptr, 79, 3), 0u);
    EXPECT_TRUE(WithinTolerance(v1, std::log1p(x), 16)) << x;
    EXPECT_EQ(v1, v2);
  }
}

// 1 + 1/(-1 + 1/(1 + ...)): B_2 = 0 exactly, an infinite convergent, after which the
// fraction carries on (b = 1, -1, 1, 1, 1, ...: the tail is the golden ratio again).
TEST(ContinuedFraction, AnInfiniteConvergentDoesNotSpoilTheLaterOnes) {
  std::vector<f64> b(60, 1.0);
  b[1] = -1.0;
  f64 value = 0;
  std::vector<f64> history(60);
  EXPECT_EQ(rContFrac(0.0, &value, 60, nullptr, b.data(), history.data(), 59, 0), 0u);
  EXPECT_TRUE(std::isinf(history[2]));
  const f64 phi = (1 + std::sqrt(5.0)) / 2;
  // 1 + 1/(-1 + 1/phi) = 1 + 1/(-1 + phi - 1)
  EXPECT_TRUE(WithinTolerance(value, 1 + 1 / (phi - 2), 16));
}

TEST(ContinuedFraction, LongFractionsStayInRange) {
  // b_k = 1e6 makes B_k grow by 1e6 a step: rescaled, the value is still found.
  std::vector<f64> b(400, 1e6);
  f64 value = 0;
  EXPECT_EQ(rContFrac(0.0, &value, 400, nullptr, b.data(), nullptr, 399, 0), 0u);
  EXPECT_TRUE(WithinTolerance(value, (1e6 + std::sqrt(1e12 + 4)) / 2, 8));
}

TEST(Aitken, TheThreeCases) {
  bool diverging = true;
  EXPECT_EQ(rAitkenDelta2(1, 1.5, 1.75, &diverging), 2.0);
  EXPECT_FALSE(diverging);
  EXPECT_EQ(rAitkenDelta2(1, 2, 4, &diverging), 4.0);
  EXPECT_TRUE(diverging);
  EXPECT_EQ(rAitkenDelta2(1, 2, 1.5, &diverging), 1.75);
  EXPECT_FALSE(diverging);
  EXPECT_EQ(rAitkenDelta2(1, 1.5, 1.75, nullptr), 2.0);
}

TEST(HyperbolicSeries, ValuesAtSpecialPoints) {
  EXPECT_TRUE(std::isnan(rCoshSeries(0.0)));
  EXPECT_TRUE(std::isnan(rSinhSeries(0.0)));
  EXPECT_TRUE(std::isnan(rCoshSeries(kNaN)));
  // The series' value, not an infinity (the n = 0 term sinh(x)/sinh(0) is not part of it).
  for (f64 x : {-2.0, -1e-3, 1e-3, 0.7, 30.0}) {
    EXPECT_TRUE(std::isfinite(rSinhSeries(x))) << x;
    EXPECT_EQ(rSinhSeries(x), rSinhSeries(-x));
    EXPECT_EQ(rCoshSeries(x), rCoshSeries(-x));
  }
  // Far out the first terms rule: cosh x + 1 + ..., and 1 + e^-x + ...
  EXPECT_TRUE(WithinTolerance(rCoshSeries(400.0), std::cosh(400.0), 4));
  EXPECT_EQ(rSinhSeries(800.0), 1.0);
  EXPECT_TRUE(std::isnan(rCoshSeries(800.0)));  // cosh itself beyond the range of rExp
}

}  // namespace
