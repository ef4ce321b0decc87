// Summary statistics, variations and shape descriptors of sticks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "realarray/shape_statistics.h"

namespace {

using Vec = std::vector<f64>;

// For x = {−3, 1, 2} the mean is 0 and the sum of squares is 14, so the population variance is
// 14/3 and the rms is √(14/3). The range is 2 − (−3) = 5, the magnitude range is 3 − 1 = 2, and
// the total variation is |1 − (−3)| + |2 − 1| = 5.
TEST(RArrStatistics, OnePassSummary) {
  const Vec x = {-3, 1, 2};
  RArrStatisticsRecord r{};
  ASSERT_EQ(RArrStatistics(3, x.data(), &r), 0u);
  EXPECT_EQ(r.maximum, 2.0);
  EXPECT_EQ(r.maximumIndex, 2u);
  EXPECT_EQ(r.minimum, -3.0);
  EXPECT_EQ(r.minimumIndex, 0u);
  EXPECT_EQ(r.largestMagnitude, 3.0);
  EXPECT_EQ(r.largestMagnitudeIndex, 0u);
  EXPECT_EQ(r.smallestMagnitude, 1.0);
  EXPECT_EQ(r.smallestMagnitudeIndex, 1u);
  EXPECT_EQ(r.range, 5.0);
  EXPECT_EQ(r.magnitudeRange, 2.0);
  EXPECT_EQ(r.mean, 0.0);
  EXPECT_DOUBLE_EQ(r.rms, std::sqrt(14.0 / 3));
  EXPECT_DOUBLE_EQ(r.variance, 14.0 / 3);
  EXPECT_EQ(r.totalVariation, 5.0);
  // Fixes the record at fourteen 8-byte members; adding or resizing a field stops this test from
  // compiling.
  static_assert(sizeof(RArrStatisticsRecord) == 14 * 8);
  // With all values negative, the magnitude extremes must follow absolute value rather than signed
  // order: −5 is the larger value but the smaller magnitude.
  const Vec negative = {-5, -7};
  ASSERT_EQ(RArrStatistics(2, negative.data(), &r), 0u);
  EXPECT_EQ(r.smallestMagnitude, 5.0);
  EXPECT_EQ(r.smallestMagnitudeIndex, 0u);
  EXPECT_EQ(r.largestMagnitude, 7.0);
  EXPECT_EQ(r.largestMagnitudeIndex, 1u);
  EXPECT_EQ(RArrStatistics(0, x.data(), &r), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrStatistics(3, nullptr, &r), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrStatistics(3, x.data(), nullptr), VO_ERR_MISSING_OUTPUT);
}

// For x = {1, 2, 3, 4} the mean is 2.5 and the squared deviations sum to 5. Dividing by n = 4
// gives 1.25, the population variance rather than the sample variance.
TEST(RArrVariance, PopulationVarianceAndVariations) {
  const Vec x = {1, 2, 3, 4};
  f64 mean = 0;
  EXPECT_DOUBLE_EQ(RArrVariance(4, x.data(), &mean), 1.25);
  EXPECT_EQ(mean, 2.5);
  EXPECT_DOUBLE_EQ(RArrStd(4, x.data(), nullptr), std::sqrt(1.25));
  // A single sample has variance 0, yet its standard deviation comes back as NaN.
  EXPECT_EQ(RArrVariance(1, x.data(), nullptr), 0.0);
  EXPECT_TRUE(std::isnan(RArrStd(1, x.data(), nullptr)));
  EXPECT_TRUE(std::isnan(RArrVariance(0, x.data(), nullptr)));
  EXPECT_TRUE(std::isnan(RArrStd(4, nullptr, nullptr)));
  // The steps of v are +2, −1 and +2. Rises sum to 4, falls to 1 in magnitude, and the total is 5.
  const Vec v = {0, 2, 1, 3};
  EXPECT_EQ(RArrVariationPls(4, v.data()), 4.0);
  EXPECT_EQ(RArrVariationMns(4, v.data()), 1.0);
  EXPECT_EQ(RArrVariation(4, v.data()), 5.0);
  // Empty or null input gives 0 here, not the NaN the variance returns.
  EXPECT_EQ(RArrVariation(0, v.data()), 0.0);
  EXPECT_EQ(RArrVariationPls(4, nullptr), 0.0);
}

TEST(RArrSticksM1toM4, MomentsAndNormalisedShape) {
  const Vec x = {-1, 1}, w = {1, 1};
  f64 m[8];
  ASSERT_EQ(RArrSticksM1toM4(2, x.data(), w.data(), &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7]), 0u);
  EXPECT_EQ(Vec(m, m + 8), (Vec{0, 1, 1, 0, 0, 1, 1, 0}));
  // Skewed sticks against the definitions term by term.
  const Vec sx = {0, 1, 4}, sw = {2, 1, 1};
  // The total weight is 4 and the mean is (0·2 + 1 + 4)/4 = 1.25, leaving deviations −1.25, −0.25
  // and 2.75. m[3] is a signed square, each term taking the sign of its deviation; m[4] is the
  // third central moment.
  ASSERT_EQ(RArrSticksM1toM4(3, sx.data(), sw.data(), &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7]), 0u);
  EXPECT_DOUBLE_EQ(m[0], 1.25);
  const f64 d[3] = {-1.25, -0.25, 2.75};
  EXPECT_DOUBLE_EQ(m[2], (2 * d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / 4);
  EXPECT_DOUBLE_EQ(m[3], (-2 * d[0] * d[0] - d[1] * d[1] + d[2] * d[2]) / 4);
  EXPECT_DOUBLE_EQ(m[4], (2 * std::pow(d[0], 3) + std::pow(d[1], 3) + std::pow(d[2], 3)) / 4);
  // For equal sticks at 0, 1 and 2 the variance is 2/3, so √(2/3) is returned. The fourth central
  // moment is 2/3, and dividing by (2/3)² = 4/9 gives a kurtosis of 1.5.
  f64 sd = RArrShapeSticksM1toM4(3, Vec{0, 1, 2}.data(), Vec{1, 1, 1}.data(), &m[0], &m[1], &m[2], &m[3], &m[4], &m[5],
                                 &m[6]);
  EXPECT_DOUBLE_EQ(sd, std::sqrt(2.0 / 3));
  EXPECT_DOUBLE_EQ(m[5], 1.5);  // kurtosis
  EXPECT_EQ(m[3], 0.0);         // no skewness
  // No weight: refused, the outputs zero.
  EXPECT_EQ(RArrSticksM1toM4(2, x.data(), Vec{0, 0}.data(), &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7]),
            VO_ERR_ILLEGAL_DATA);
  // A zero total weight is refused, and all eight outputs are set to zero rather than left as they
  // were.
  EXPECT_EQ(Vec(m, m + 8), Vec(8, 0.0));
  EXPECT_TRUE(std::isnan(RArrShapeSticksM1toM4(2, x.data(), Vec{0, 0}.data(), &m[0], &m[1], &m[2], &m[3], &m[4],
                                               &m[5], &m[6])));
  // Empty input succeeds even when only the first output pointer is given.
  EXPECT_EQ(RArrSticksM1toM4(0, nullptr, nullptr, &m[0], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0u);
}

TEST(RArrShapeProps, BroadenedSticks) {
  f64 mean, points, a1, sd, s2, m3, a3, ratio, m4, s4;
  // Wraps the long argument list; every output lands in the locals above.
  auto run = [&](const Vec& w, const Vec& x, f64 width, u64 resolution) {
    return RArrShapeProps(w.size(), w.data(), x.data(), width, &mean, &points, &a1, &sd, &s2, &m3, &a3, &ratio, &m4,
                          &s4, resolution);
  };
  // One stick becomes a box: the standard deviation of a box of width 2, kurtosis 1.8.
  ASSERT_EQ(run({3}, {5}, 2.0, 400), 0u);
  EXPECT_NEAR(mean, 5.0, 1e-12);
  // A box of width 2 has standard deviation 2/√12 ≈ 0.577. The tolerance allows for sampling 400
  // points per width.
  EXPECT_NEAR(sd, 2.0 / std::sqrt(12.0), 1e-2);
  EXPECT_NEAR(m3, 0.0, 1e-9);
  EXPECT_NEAR(m4, 1.8, 1e-2);
  EXPECT_NEAR(points, 1.0, 1e-2);  // one width of profile
  // Two equal sticks far apart: two boxes, the mean between them.
  ASSERT_EQ(run({1, 1}, {0, 10}, 1.0, 50), 0u);
  EXPECT_NEAR(mean, 5.0, 1e-9);
  // Each box sits 5 from the mean and adds 1/12 of spread, so the variance is 25.083 and the sd is
  // about 5.008, within 1e-2 of 5.
  EXPECT_NEAR(sd, 5.0, 1e-2);
  EXPECT_NEAR(points, 2.0, 5e-2);
  // Refusals: a negative weight, no weight, widths and resolutions that give no profile or
  // one without bound.
  EXPECT_EQ(run({1, -1}, {0, 1}, 1.0, 10), VO_ERR_ILLEGAL_DATA);
  // A refused call leaves sd at zero.
  EXPECT_EQ(sd, 0.0);
  EXPECT_EQ(run({0, 0}, {0, 1}, 1.0, 10), VO_ERR_ILLEGAL_DATA);
  EXPECT_EQ(run({1}, {0}, 0.0, 10), VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(run({1}, {0}, -1.0, 10), VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(run({1}, {0}, 1.0, 0), VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(run({1, 1}, {0, 1}, 1e-300, 10), VO_ERR_ILLEGAL_PARAMETERS);
  // A span of 1e6 at width 1e-3 and resolution 100 would need 1e11 points, so it is refused; an
  // infinite position is refused likewise.
  EXPECT_EQ(run({1, 1}, {0, 1e6}, 1e-3, 100), VO_ERR_ILLEGAL_PARAMETERS);  // 1e11 points
  EXPECT_EQ(run({1, 1}, {0, std::numeric_limits<f64>::infinity()}, 1.0, 10), VO_ERR_ILLEGAL_PARAMETERS);
  // An empty stick list is not an error.
  EXPECT_EQ(run({}, {}, 1.0, 10), 0u);
}

TEST(RArrShapesChebyshev, ChebyshevMoments) {
  const Vec x = {-1, 0, 2}, w = {1, 2, 1};
  Vec a(4, 9.0), b(2, 9.0);
  ASSERT_EQ(RArrShapesChebyshev(3, x.data(), w.data(), 3, a.data(), b.data()), 0u);
  // Weights {1, 2, 1} total 4, and the mean is (−1 + 2)/4 = 0.25. a[0] is 1/Σp² = 1/(6/16), and
  // positions are scaled by s = 1/(√2·sd).
  const f64 mean = 0.25, sd = std::sqrt((1.5625 + 2 * 0.0625 + 3.0625) / 4), s = 1 / (std::sqrt(2.0) * sd);
  EXPECT_DOUBLE_EQ(a[0], 1 / (1.0 / 16 + 4.0 / 16 + 1.0 / 16));
  EXPECT_DOUBLE_EQ(a[1], mean);
  EXPECT_DOUBLE_EQ(a[2], sd);
  f64 a3 = 0, b0 = 0, b1 = 0;
  for (int i = 0; i < 3; ++i) {
    // a[3] averages T3(t) = 4t³ − 3t. b[0] averages |t|, and b[1] averages T3 with its sign
    // flipped for negative t.
    const f64 t = s * (x[i] - mean), p = w[i] / 4, t3 = 4 * t * t * t - 3 * t;
    a3 += t3 * p;
    b0 += std::fabs(t) * p;
    b1 += (t < 0 ? -t3 : t3) * p;
  }
  EXPECT_NEAR(a[3], a3, 1e-14);
  EXPECT_NEAR(b[0], b0, 1e-14);
  EXPECT_NEAR(b[1], b1, 1e-14);
  // Orders below 3 fill a[0..2] and b[0] only.
  Vec a2(4, 9.0), b2(2, 9.0);
  // Order 0 still fills a[0..2] and b[0], so the 9s past them must survive.
  ASSERT_EQ(RArrShapesChebyshev(3, x.data(), w.data(), 0, a2.data(), b2.data()), 0u);
  EXPECT_EQ(a2[3], 9.0);
  EXPECT_EQ(b2[1], 9.0);
  // Weights {1, −1, 0} sum to zero, which is reported as division by zero.
  EXPECT_EQ(RArrShapesChebyshev(3, x.data(), Vec{1, -1, 0}.data(), 3, a.data(), b.data()), VO_ERR_DIVISION_BY_ZERO);
  EXPECT_EQ(RArrShapesChebyshev(0, x.data(), w.data(), 3, a.data(), b.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrShapesChebyshev(3, x.data(), w.data(), 3, nullptr, b.data()), VO_ERR_MISSING_OUTPUT);
}

}  // namespace
