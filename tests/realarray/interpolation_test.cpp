// Table interpolation, the scalar two- and three-point formulas and the extrapolations to 0.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "realarray/interpolation.h"

namespace {

#include "interpolation_reference.inc"

using Vec = std::vector<f64>;
const f64 kNaN = std::numeric_limits<f64>::quiet_NaN();

Vec Interleave(const Vec& xs, const Vec& ys) {
  Vec xy;
  for (size_t i = 0; i < xs.size(); ++i) {
    xy.push_back(xs[i]);
    xy.push_back(ys[i]);
  }
  return xy;
}

TEST(InterpolationFormulas, LinesParabolasAndVertices) {
  EXPECT_EQ(rIntExt2L(3, 1, 2, 10, 20), 30.0);
  EXPECT_EQ(rIntExt2L(1.5, 1, 2, 10, 20), 15.0);
  EXPECT_DOUBLE_EQ(rIntExt3Q(3, 0, 1, 2, 0, 1, 4), 9.0);
  // Uneven spacing on both sides of the middle point: the parabola 1 - x + 2 x^2.
  auto p = [](f64 x) { return 1 - x + 2 * x * x; };
  for (const Vec& x : {Vec{-1, 0, 3}, Vec{-3, 0, 1}}) {
    for (f64 t : {-2.0, 0.5, 4.0}) EXPECT_NEAR(rIntExt3Q(t, x[0], x[1], x[2], p(x[0]), p(x[1]), p(x[2])), p(t), 1e-12);
  }
  f64 xv = 7, yv = 7;
  EXPECT_EQ(rIntExt3QExtreme(-1, 0, 1, 1, 0, 1, &xv, &yv), 2.0);
  EXPECT_EQ(xv, 0.0);
  EXPECT_EQ(yv, 0.0);
  EXPECT_DOUBLE_EQ(rIntExt3QExtreme(-1, 0, 3, p(-1), p(0), p(3), &xv, &yv), 4.0);
  EXPECT_DOUBLE_EQ(xv, 0.25);
  EXPECT_DOUBLE_EQ(yv, p(0.25));
  EXPECT_EQ(rIntExt3QExtreme(0, 1, 2, 0, 1, 2, &xv, nullptr), 0.0);  // collinear: no vertex
  EXPECT_FALSE(std::isfinite(xv));
  // One quadratic-spline segment hands the slope at its end on.
  f64 slope = 1.0;
  EXPECT_DOUBLE_EQ(rSplineQ2(2, 0, 2, 0, 4, &slope), 4.0);
  EXPECT_DOUBLE_EQ(slope, 3.0);  // y = x + x^2/2 has slope 3 at 2
  EXPECT_TRUE(std::isnan(rSplineQ2(1, 0, 2, 0, 4, nullptr)));
}

TEST(TableLookup, LinearMatchesNumpyInterp) {
  const u64 n = std::size(kKnotsX);
  const Vec xy = Interleave(Vec(kKnotsX, kKnotsX + n), Vec(kKnotsY, kKnotsY + n));
  for (size_t q = 0; q < std::size(kQueries); ++q) {
    EXPECT_NEAR(RArrIntExt2LXarrYarr(kQueries[q], kKnotsX, kKnotsY, n), kInterpLinear[q], 1e-15) << kQueries[q];
    EXPECT_EQ(RArrIntExt2LXYarr(kQueries[q], xy.data(), n), RArrIntExt2LXarrYarr(kQueries[q], kKnotsX, kKnotsY, n));
  }
}

TEST(TableLookup, HeldEndsQuadraticsAndRefusals) {
  const Vec xs = {0, 1, 2}, ys = {0, 10, 20};
  EXPECT_EQ(RArrIntExt2LXarrYarr(0.5, xs.data(), ys.data(), 3), 5.0);
  EXPECT_EQ(RArrIntExt2LXarrYarr(-1, xs.data(), ys.data(), 3), 0.0);
  EXPECT_EQ(RArrIntExt2LXarrYarr(5, xs.data(), ys.data(), 3), 20.0);
  EXPECT_EQ(RArrIntExt2LXarrYarr(2, xs.data(), ys.data(), 3), 20.0);
  EXPECT_EQ(RArrIntExt2LXarrYarr(7, xs.data(), ys.data(), 1), 0.0);  // one point: held
  // y = x^2 on 0..3: every interior query lies on the parabola, whichever centre is taken.
  const Vec qx = {0, 1, 2, 3}, qy = {0, 1, 4, 9};
  const Vec qxy = Interleave(qx, qy);
  for (f64 t : {0.2, 1.5, 1.7, 2.5, 2.9}) {
    EXPECT_NEAR(RArrIntExt3QXarrYarr(t, qx.data(), qy.data(), 4), t * t, 1e-14) << t;
    EXPECT_NEAR(RArrIntExt3QXYarr(t, qxy.data(), 4), t * t, 1e-14) << t;
  }
  EXPECT_EQ(RArrIntExt3QXarrYarr(-1, qx.data(), qy.data(), 4), 0.0);
  EXPECT_EQ(RArrIntExt3QXarrYarr(4, qx.data(), qy.data(), 4), 9.0);
  // Too few points to hold a line or a parabola, or no table: refused.
  EXPECT_TRUE(std::isnan(RArrIntExt2LXarrYarr(0.5, xs.data(), ys.data(), 0)));
  EXPECT_TRUE(std::isnan(RArrIntExt2LXYarr(0.5, nullptr, 3)));
  EXPECT_TRUE(std::isnan(RArrIntExt3QXarrYarr(0.5, xs.data(), ys.data(), 2)));
  EXPECT_TRUE(std::isnan(RArrIntExt3QXYarr(0.5, qxy.data(), 1)));
  EXPECT_TRUE(std::isnan(RArrIntExt3QXarrYarr(0.5, nullptr, ys.data(), 3)));
}

TEST(TableLookup, LagrangeAndNewtonPolynomials) {
  auto p = [](f64 x) { return 1 + 2 * x + 3 * x * x + 4 * x * x * x; };
  const Vec xs = {0, 1, 2.5, 4};
  Vec ys;
  for (f64 x : xs) ys.push_back(p(x));
  const Vec xy = Interleave(xs, ys);
  EXPECT_DOUBLE_EQ(RArrIntExtLagrangeXarrYarr(1.5, xs.data(), ys.data(), 4), 24.25);
  EXPECT_DOUBLE_EQ(RArrIntExtLagrangeXYarr(1.5, xy.data(), 4), 24.25);
  Vec work(4);
  EXPECT_DOUBLE_EQ(RArrIntExtNewtonXarrYarr(1.5, xs.data(), ys.data(), 4, work.data(), 0), 24.25);
  EXPECT_DOUBLE_EQ(RArrIntExtNewtonXYarr(1.5, xy.data(), 4, work.data(), 1), 24.25);
  const Vec derivatives = {24.25, 38, 42, 24};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(work[k], derivatives[k], 1e-12) << k;
  // The two layouts answer a missing table and n < 2 differently; equal abscissae give NaN.
  EXPECT_EQ(RArrIntExtLagrangeXYarr(1.5, xy.data(), 1), 0.0);
  EXPECT_EQ(RArrIntExtLagrangeXYarr(1.5, nullptr, 4), 0.0);
  EXPECT_TRUE(std::isnan(RArrIntExtLagrangeXarrYarr(1.5, xs.data(), ys.data(), 1)));
  const Vec twice = {1, 1, 2};
  EXPECT_TRUE(std::isnan(RArrIntExtLagrangeXarrYarr(1.5, twice.data(), ys.data(), 3)));
  EXPECT_TRUE(std::isnan(RArrIntExtNewtonXarrYarr(1.5, xs.data(), ys.data(), 1, work.data(), 0)));
  EXPECT_TRUE(std::isnan(RArrIntExtNewtonXarrYarr(1.5, xs.data(), ys.data(), 4, nullptr, 0)));
}

TEST(ExtrapToZero, ByInterpolation) {
  // y = 3 + 2 x at x = 1, 2, 3: the value and the slope at 0.
  const Vec y = {5, 7, 9};
  f64 value = kNaN;
  ASSERT_EQ(ExtrapToZeroByInterpolation(1, 1, y.data(), 2, 0, &value), 0u);
  EXPECT_NEAR(value, 3.0, 1e-13);
  ASSERT_EQ(ExtrapToZeroByInterpolation(1, 1, y.data(), 2, 1, &value), 0u);
  EXPECT_NEAR(value, 2.0, 1e-13);
  // Every Taylor coefficient of a cubic from four samples at 0.5, 0.75, 1, 1.25.
  const Vec c = {-1, 0.5, 2, -3};
  Vec samples;
  for (int i = 0; i < 4; ++i) {
    const f64 x = 0.5 + 0.25 * i;
    samples.push_back(c[0] + x * (c[1] + x * (c[2] + x * c[3])));
  }
  for (u64 k = 0; k < 4; ++k) {
    ASSERT_EQ(ExtrapToZeroByInterpolation(0.5, 0.25, samples.data(), 3, k, &value), 0u);
    EXPECT_NEAR(value, c[k], 1e-10) << k;
  }
  value = 42;
  EXPECT_EQ(ExtrapToZeroByInterpolation(1, 1, nullptr, 2, 0, &value), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(ExtrapToZeroByInterpolation(0, 1, y.data(), 2, 0, &value), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(ExtrapToZeroByInterpolation(1, 0, y.data(), 2, 0, &value), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(ExtrapToZeroByInterpolation(1, 1, y.data(), 0, 0, &value), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(ExtrapToZeroByInterpolation(1, 1, y.data(), 2, 3, &value), VO_ERR_ILLEGAL_ARGUMENT);  // beyond the degree
  EXPECT_EQ(value, 42.0);
}

TEST(ExtrapToZero, BySavitzkyGolay) {
  // A parabola sampled from x0 = 2 in steps of 0.5: order 2 recovers it exactly; k = 1 gives
  // the derivative per sample step (0.5 times the slope) and k = 2 half the second one.
  auto p = [](f64 x) { return 4 - 3 * x + 0.5 * x * x; };
  Vec y;
  for (int i = 0; i < 9; ++i) y.push_back(p(2 + 0.5 * i));
  f64 value = kNaN, norm = kNaN;
  ASSERT_EQ(ExtrapToZeroBySavGol(y.data(), 2, 0.5, &value, &norm, 0, 8, 2), 0u);  // 8 made odd: 9 points
  EXPECT_NEAR(value, 4.0, 1e-11);
  EXPECT_GT(norm, 1.0);  // extrapolating far outside the window amplifies the noise
  ASSERT_EQ(ExtrapToZeroBySavGol(y.data(), 2, 0.5, &value, nullptr, 1, 9, 2), 0u);
  EXPECT_NEAR(value, -3.0 * 0.5, 1e-11);
  ASSERT_EQ(ExtrapToZeroBySavGol(y.data(), 2, 0.5, &value, nullptr, 2, 9, 2), 0u);
  EXPECT_NEAR(value, 0.5 * 0.25, 1e-11);
  value = 42;
  EXPECT_EQ(ExtrapToZeroBySavGol(nullptr, 2, 0.5, &value, nullptr, 0, 9, 2), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(ExtrapToZeroBySavGol(y.data(), 2, 0.5, nullptr, nullptr, 0, 9, 2), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(ExtrapToZeroBySavGol(y.data(), 2, 0.0, &value, nullptr, 0, 9, 2), VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(ExtrapToZeroBySavGol(y.data(), 2, 0.5, &value, nullptr, 0, 3, 3), VO_ERR_ILLEGAL_ARGUMENT);  // order needs 4 points
  EXPECT_EQ(value, 42.0);
}

}  // namespace
