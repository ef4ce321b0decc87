// Cubic, quadratic and windowed splines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "realarray/splines.h"

namespace {

#include "interpolation_reference.inc"

using Vec = std::vector<f64>;
const f64 kNaN = std::numeric_limits<f64>::quiet_NaN();

TEST(CubicSpline, NaturalAndClampedAgainstScipy) {
  const u64 n = std::size(kKnotsX), m = std::size(kQueries);
  Vec yq(m);
  ASSERT_EQ(RArrSpline3XarrYarr(kKnotsX, kKnotsY, n, kQueries, yq.data(), m), 0u);
  for (u64 q = 0; q < m; ++q) EXPECT_NEAR(yq[q], kCubicNatural[q], 1e-14) << kQueries[q];
  Vec y2(n);
  ASSERT_EQ(CubicSplineSecondDerivatives(kKnotsX, kKnotsY, n, y2.data(), kClampedSlope0, kClampedSlopeN), 0u);
  for (u64 q = 0; q < m; ++q) {
    f64 v = kNaN;
    ASSERT_EQ(CubicSplineValue(kKnotsX, kKnotsY, n, y2.data(), kQueries[q], &v), 0u);
    EXPECT_NEAR(v, kCubicClamped[q], 1e-14) << kQueries[q];
  }
}

TEST(CubicSpline, SmallCasesAndStatuses) {
  const Vec line = {1, 3, 5, 7}, xs = {0, 1, 2, 3}, q = {-1, 0.5, 2.25, 4};
  Vec yq(4);
  ASSERT_EQ(RArrSpline3XarrYarr(xs.data(), line.data(), 4, q.data(), yq.data(), 4), 0u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(yq[i], 1 + 2 * q[i], 1e-14);
  const Vec hx = {0, 1, 2}, hy = {0, 1, 0}, half = {0.5};
  ASSERT_EQ(RArrSpline3XarrYarr(hx.data(), hy.data(), 3, half.data(), yq.data(), 1), 0u);
  EXPECT_DOUBLE_EQ(yq[0], 11.0 / 16);
  // Equal first abscissae bracket a query below them with an interval of no width.
  const Vec twice = {1, 1, 2, 3};
  const Vec below = {0.5};
  EXPECT_EQ(RArrSpline3XarrYarr(twice.data(), line.data(), 4, below.data(), yq.data(), 1), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(RArrSpline3XarrYarr(nullptr, line.data(), 4, q.data(), yq.data(), 4), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(RArrSpline3XarrYarr(xs.data(), line.data(), 1, q.data(), yq.data(), 4), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(RArrSpline3XarrYarr(xs.data(), line.data(), 4, q.data(), nullptr, 4), VO_ERR_MISSING_OUTPUT);
  Vec y2(4);
  EXPECT_EQ(CubicSplineSecondDerivatives(xs.data(), nullptr, 4, y2.data(), 1e30, 1e30), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(CubicSplineSecondDerivatives(xs.data(), line.data(), 4, nullptr, 1e30, 1e30), VO_ERR_MISSING_OUTPUT);
  f64 v;
  EXPECT_EQ(CubicSplineValue(xs.data(), line.data(), 4, nullptr, 0.5, &v), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(CubicSplineValue(xs.data(), line.data(), 4, y2.data(), 0.5, nullptr), VO_ERR_MISSING_OUTPUT);
}

TEST(QuadraticSpline, ParabolaFromThreePointStartAndChordStart) {
  auto p = [](f64 x) { return 2 - x + 0.75 * x * x; };
  const Vec xs = {0, 0.5, 1.5, 2, 3.5};
  Vec ys;
  for (f64 x : xs) ys.push_back(p(x));
  const Vec q = {-0.5, 0.25, 1.0, 2.0, 3.0, 5.0};  // ascending; beyond both ends
  Vec yq(q.size());
  ASSERT_EQ(RArrSpline2XarrYarr(xs.data(), ys.data(), xs.size(), q.data(), yq.data(), q.size(), 2), 0u);
  for (size_t i = 0; i < q.size(); ++i) EXPECT_NEAR(yq[i], p(q[i]), 1e-12) << q[i];
  ASSERT_EQ(RArrSpline2XarrYarr(xs.data(), ys.data(), xs.size(), q.data(), yq.data(), q.size(), 0), 0u);
  EXPECT_GT(std::fabs(yq[1] - p(q[1])), 1e-3);  // the chord's slope is not the parabola's
  const Vec one = {4};
  ASSERT_EQ(RArrSpline2XarrYarr(xs.data(), one.data(), 1, q.data(), yq.data(), 3, 2), 0u);
  EXPECT_EQ(Vec(yq.begin(), yq.begin() + 3), (Vec{4, 4, 4}));
  EXPECT_EQ(RArrSpline2XarrYarr(xs.data(), ys.data(), 5, q.data(), nullptr, 0, 2), 0u);
  EXPECT_EQ(RArrSpline2XarrYarr(xs.data(), ys.data(), 5, q.data(), nullptr, 2, 2), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RArrSpline2XarrYarr(xs.data(), ys.data(), 0, q.data(), yq.data(), 2, 2), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrSpline2XarrYarr(nullptr, ys.data(), 5, q.data(), yq.data(), 2, 2), VO_ERR_MISSING_INPUT);
}

TEST(WindowedSpline, BrokenLineAndParabolaWithSlope) {
  const Vec xs = {0, 1, 2, 3, 4}, zig = {0, 2, 1, 3, 0};
  const Vec q = {0, 0.5, 1.25, 2, 3.75, 4};
  Vec yq(q.size());
  const f64 noDerivatives[1] = {0};
  ASSERT_EQ(RArrSplineEx(xs.data(), zig.data(), 5, noDerivatives, nullptr, 0, q.data(), yq.data(), q.size(), 2, 1), 0u);
  const Vec broken = {0, 1, 1.75, 1, 0.75, 0};
  for (size_t i = 0; i < q.size(); ++i) EXPECT_NEAR(yq[i], broken[i], 1e-14) << q[i];
  // Two points and the slope at the first knot fix a parabola; the slope handed on at every
  // knot keeps the next segment on it.
  auto p = [](f64 x) { return 1 + 2 * x - 0.5 * x * x; };
  Vec ys;
  for (f64 x : xs) ys.push_back(p(x));
  const f64 slope0[1] = {2.0};
  const int reserved = 0;
  ASSERT_EQ(RArrSplineEx(xs.data(), ys.data(), 5, slope0, &reserved, 1, q.data(), yq.data(), q.size(), 2, 1), 0u);
  for (size_t i = 0; i < q.size(); ++i) EXPECT_NEAR(yq[i], p(q[i]), 1e-12) << q[i];
  // Wider windows and longer segments (with a shorter last one) are exact on a cubic.
  auto c = [](f64 x) { return x * x * x - x; };
  Vec cx, cy;
  for (int i = 0; i < 12; ++i) {
    cx.push_back(0.5 * i);
    cy.push_back(c(0.5 * i));
  }
  const Vec cq = {0.1, 1.3, 2.6, 4.4, 5.5};
  ASSERT_EQ(RArrSplineEx(cx.data(), cy.data(), 12, noDerivatives, nullptr, 0, cq.data(), yq.data(), 5, 6, 3), 0u);
  for (size_t i = 0; i < cq.size(); ++i) EXPECT_NEAR(yq[i], c(cq[i]), 1e-10) << cq[i];
}

// Queries are taken in ascending order; one below the first knot, out of order or not a
// number is passed by and stays NaN, and the queries after it are still evaluated.
TEST(WindowedSpline, AnUnreachableQuerySpoilsNothingAfterIt) {
  const Vec xs = {0, 1, 2, 3}, ys = {0, 1, 2, 3};
  const Vec q = {-1, 0.5, kNaN, 1.5, 0.75, 2.5, 9};
  Vec yq(q.size());
  const f64 none[1] = {0};
  ASSERT_EQ(RArrSplineEx(xs.data(), ys.data(), 4, none, nullptr, 0, q.data(), yq.data(), q.size(), 2, 1), 0u);
  EXPECT_TRUE(std::isnan(yq[0]));
  EXPECT_DOUBLE_EQ(yq[1], 0.5);
  EXPECT_TRUE(std::isnan(yq[2]));
  EXPECT_DOUBLE_EQ(yq[3], 1.5);
  EXPECT_TRUE(std::isnan(yq[4]));  // behind the segment reached already
  EXPECT_DOUBLE_EQ(yq[5], 2.5);
  EXPECT_TRUE(std::isnan(yq[6]));  // beyond the last knot
}

TEST(WindowedSpline, Statuses) {
  const Vec xs = {0, 1, 2, 3}, ys = {0, 1, 2, 3}, q = {0.5};
  Vec yq(1);
  const f64 d0[1] = {1};
  const int reserved = 0;
  EXPECT_EQ(RArrSplineEx(nullptr, ys.data(), 4, d0, nullptr, 0, q.data(), yq.data(), 1, 2, 1), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(RArrSplineEx(xs.data(), ys.data(), 4, nullptr, &reserved, 1, q.data(), yq.data(), 1, 2, 1), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(RArrSplineEx(xs.data(), ys.data(), 4, d0, nullptr, 1, q.data(), yq.data(), 1, 2, 1), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(RArrSplineEx(xs.data(), ys.data(), 4, d0, nullptr, 0, q.data(), yq.data(), 0, 2, 1), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RArrSplineEx(xs.data(), ys.data(), 4, d0, nullptr, 0, q.data(), nullptr, 1, 2, 1), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RArrSplineEx(xs.data(), ys.data(), 4, d0, nullptr, 0, q.data(), yq.data(), 1, 2, 0), VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(RArrSplineEx(xs.data(), ys.data(), 4, d0, nullptr, 0, q.data(), yq.data(), 1, 2, 2), VO_ERR_ILLEGAL_PARAMETERS);  // w = step
  EXPECT_EQ(RArrSplineEx(xs.data(), ys.data(), 1, d0, nullptr, 0, q.data(), yq.data(), 1, 2, 1), VO_ERR_ILLEGAL_PARAMETERS);
  // Too few knots for the first window (9 - 3 = 6 of them) are refused.
  EXPECT_EQ(RArrSplineEx(xs.data(), ys.data(), 4, d0, nullptr, 0, q.data(), yq.data(), 1, 9, 2), VO_ERR_ILLEGAL_PARAMETERS);
  // Two equal abscissae in a window leave its system singular.
  const Vec twice = {0, 1, 1, 3};
  EXPECT_EQ(RArrSplineEx(twice.data(), ys.data(), 4, d0, nullptr, 0, q.data(), yq.data(), 1, 3, 2), VO_ERR_ILLEGAL_ARGUMENT);
}

}  // namespace
