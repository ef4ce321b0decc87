#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "realarray/sample_statistics.h"

namespace {

using Vec = std::vector<f64>;

struct VarianceCase {
  Vec x;
  f64 correction;
  f64 variance;  // NaN: refused
  f64 mean;
};

TEST(VarianceCorr, DivisorCorrections) {
  const f64 nan = std::nan("");
  const VarianceCase cases[] = {
      {{1, 2, 3, 4}, -1, 5.0 / 3.0, 2.5},
      {{1, 2, 3, 4}, 0, 1.25, 2.5},
      {{1, 2, 3, 4}, 1, 1.0, 2.5},
      {{1, 2, 3, 4}, 0.5, 5.0 / 4.5, 2.5},
      {{7}, 0, 0.0, 7},
      {{7}, -1, nan, 0},       // divisor 0
      {{1, 2}, -1.9995, nan, 0},  // divisor 0.0005 < 0.001
  };
  for (const auto& c : cases) {
    f64 mean = -99;
    const f64 v = pRArrVarianceCorr(c.x.size(), c.x.data(), c.correction, &mean);
    if (std::isnan(c.variance)) {
      EXPECT_TRUE(std::isnan(v)) << c.correction;
      EXPECT_EQ(mean, -99) << "nothing written when refused";
    } else {
      EXPECT_NEAR(v, c.variance, 1e-15) << c.correction;
      EXPECT_EQ(mean, c.mean);
    }
  }
  EXPECT_TRUE(std::isnan(pRArrVarianceCorr(3, nullptr, 0, nullptr)));
  EXPECT_TRUE(std::isnan(pRArrVarianceCorr(0, Vec{1}.data(), 1, nullptr)));  // empty
}

TEST(StdCorr, SquareRootOfVarianceAndShortInput) {
  const Vec x = {2, 4, 4, 4, 5, 5, 7, 9};
  EXPECT_DOUBLE_EQ(pRArrStdCorr(x.size(), x.data(), 0, nullptr), 2.0);
  EXPECT_DOUBLE_EQ(pRArrStdCorr(x.size(), x.data(), -1, nullptr), std::sqrt(32.0 / 7.0));
  EXPECT_TRUE(std::isnan(pRArrStdCorr(1, x.data(), 0, nullptr)));
  EXPECT_TRUE(std::isnan(pRArrStdCorr(8, nullptr, 0, nullptr)));
}

TEST(Covariance, PopulationDivisor) {
  const Vec x = {1, 2, 3, 4}, y = {2, 4, 6, 8}, z = {4, 3, 2, 1};
  EXPECT_DOUBLE_EQ(pRArrCovariance(4, x.data(), y.data()), 2.5);
  EXPECT_DOUBLE_EQ(pRArrCovariance(4, x.data(), z.data()), -1.25);
  EXPECT_TRUE(std::isnan(pRArrCovariance(0, x.data(), y.data())));
  EXPECT_TRUE(std::isnan(pRArrCovariance(4, x.data(), nullptr)));
}

TEST(StdThreshold, NoPassIsTheSampleDeviation) {
  const Vec x = {1, -2, 3, -4, 5};
  EXPECT_DOUBLE_EQ(pRArrStdThreshold(x.size(), x.data(), 3.0, 0), pRArrStdCorr(x.size(), x.data(), -1, nullptr));
}

// Ten values of +-1 and one outlier 100: the first sigma is about 30; at factor 1 the outlier
// is dropped and the spread of the ten +-1 values remains; a second pass keeps them all.
TEST(StdThreshold, ClipsAroundZero) {
  Vec x;
  for (int i = 0; i < 10; ++i) x.push_back(i % 2 ? 1.0 : -1.0);
  x.push_back(100.0);
  const f64 inner = std::sqrt(10.0 / 9.0);
  EXPECT_DOUBLE_EQ(pRArrStdThreshold(x.size(), x.data(), 1.0, 1), inner);
  EXPECT_DOUBLE_EQ(pRArrStdThreshold(x.size(), x.data(), 1.0, 5), inner);
  EXPECT_DOUBLE_EQ(pRArrStdThreshold(x.size(), x.data(), 1.0, ~u64{0}), inner);  // settles, ends
  // Clipping is around zero, not the mean: all values near 50 lie above 3 sigma of zero.
  const Vec shifted = {49, 50, 51, 50};
  EXPECT_TRUE(std::isnan(pRArrStdThreshold(4, shifted.data(), 3.0, 1)));
}

// Values of one magnitude have no spread: 0, never NaN, however many passes follow (rounding
// of the sums must not turn the zero into the root of a negative number).
TEST(StdThreshold, ZeroSpreadIsZero) {
  const Vec zeros(50, 0.0);
  EXPECT_EQ(pRArrStdThreshold(zeros.size(), zeros.data(), 3.0, 3), 0.0);
  const Vec same(37, 0.5);
  EXPECT_EQ(pRArrStdThreshold(same.size(), same.data(), 3.0, 3), 0.0);
  // Exact zeros with a few outliers: the first pass keeps only zeros, the next ones 0 again.
  Vec spikes(100, 0.0);
  spikes[10] = 5.0;
  spikes[60] = -7.0;
  EXPECT_EQ(pRArrStdThreshold(spikes.size(), spikes.data(), 3.0, 3), 0.0);
}

TEST(StdThreshold, ShortOrMissingInput) {
  const Vec one = {1.0};
  EXPECT_TRUE(std::isnan(pRArrStdThreshold(1, one.data(), 3.0, 2)));
  EXPECT_TRUE(std::isnan(pRArrStdThreshold(5, nullptr, 3.0, 2)));
}

}  // namespace
