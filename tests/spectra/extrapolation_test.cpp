// Straight-line and Chebyshev fits, and the estimates at x = 0 that stand on them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "spectra/extrapolation.h"
#include "spectra/linear_fits.h"

namespace {

using Vec = std::vector<f64>;
const f64 kNaN = std::numeric_limits<f64>::quiet_NaN();

TEST(LinearRegression, LineThroughTheFinitePairs) {
  const Vec x = {0, 1, 2}, y = {1, 3, 5};
  f64 slope = 0, intercept = 0, sigma = -1;
  ASSERT_EQ(LinearRegression(x.data(), y.data(), 3, &slope, &intercept, &sigma), 0u);
  EXPECT_DOUBLE_EQ(slope, 2.0);
  EXPECT_DOUBLE_EQ(intercept, 1.0);
  EXPECT_EQ(sigma, 0.0);
  // A pair with a NaN is skipped: the line of the other three, with their scatter.
  const Vec gx = {0, kNaN, 1, 2, 3}, gy = {1, 100, 2, 5, 6};
  ASSERT_EQ(LinearRegression(gx.data(), gy.data(), 5, &slope, &intercept, &sigma), 0u);
  EXPECT_DOUBLE_EQ(slope, 1.8);
  EXPECT_DOUBLE_EQ(intercept, 0.8);
  EXPECT_NEAR(sigma, std::sqrt((0.04 + 0.36 + 0.36 + 0.04) / 3), 1e-15);
  EXPECT_EQ(LinearRegression(nullptr, y.data(), 3, &slope, &intercept, nullptr), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(LinearRegression(x.data(), y.data(), 0, &slope, &intercept, nullptr), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(LinearRegression(x.data(), y.data(), 3, nullptr, &intercept, nullptr), VO_ERR_MISSING_PARAMETERS);
}

TEST(ExtrapToZeroByCheby, PolynomialDataAreExact) {
  // A cubic sampled from x = 0.5: degree 3 gives its value at 0, degree 1 a line's.
  auto p = [](f64 x) { return 2 - x + 0.5 * x * x + 0.25 * x * x * x; };
  Vec x, y;
  for (int i = 0; i < 12; ++i) {
    x.push_back(0.5 + 0.25 * i);
    y.push_back(p(x.back()));
  }
  f64 value = kNaN;
  ASSERT_EQ(ExtrapToZeroByCheby(x.data(), y.data(), &value, 12, 3), 0u);
  EXPECT_NEAR(value, 2.0, 1e-11);
  const Vec lx = {1, 2, 3}, ly = {5, 7, 9};
  ASSERT_EQ(ExtrapToZeroByCheby(lx.data(), ly.data(), &value, 3, 1), 0u);
  EXPECT_NEAR(value, 3.0, 1e-13);
  value = 42;
  EXPECT_EQ(ExtrapToZeroByCheby(nullptr, ly.data(), &value, 3, 1), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(ExtrapToZeroByCheby(lx.data(), ly.data(), nullptr, 3, 1), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(ExtrapToZeroByCheby(lx.data(), ly.data(), &value, 0, 1), VO_ERR_ILLEGAL_PARAMETERS);
  const Vec zeroLast = {-1, 0};
  EXPECT_EQ(ExtrapToZeroByCheby(zeroLast.data(), ly.data(), &value, 2, 1), VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(ExtrapToZeroByCheby(lx.data(), ly.data(), &value, 3, 3), VO_ERR_ILLEGAL_ARGUMENT);  // four coefficients, three points
  EXPECT_EQ(value, 42.0);
}

TEST(RArrExt2ZeroByLinearFit, MostFrequentLine) {
  // Points of 1 + 2x: every leading part gives the same line.
  Vec x, y;
  for (int i = 0; i < 10; ++i) {
    x.push_back(0.5 * i + 0.1);
    y.push_back(1 + 2 * x.back());
  }
  f64 intercept = 0, slope = 0;
  ASSERT_EQ(RArrExt2ZeroByLinearFit(x.data(), y.data(), 10, &intercept, &slope), 0u);
  EXPECT_NEAR(intercept, 1.0, 1e-12);
  EXPECT_NEAR(slope, 2.0, 1e-12);
  // A line that bends away at the end: most leading parts still see the first line.
  y[8] += 3;
  y[9] += 7;
  ASSERT_EQ(RArrExt2ZeroByLinearFit(x.data(), y.data(), 10, &intercept, &slope), 0u);
  EXPECT_NEAR(intercept, 1.0, 0.5);
  EXPECT_NEAR(slope, 2.0, 1.0);
  EXPECT_EQ(RArrExt2ZeroByLinearFit(x.data(), y.data(), 1, &intercept, &slope), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(RArrExt2ZeroByLinearFit(nullptr, y.data(), 10, &intercept, &slope), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(RArrExt2ZeroByLinearFit(x.data(), y.data(), 10, nullptr, &slope), VO_ERR_MISSING_PARAMETERS);
}

}  // namespace
