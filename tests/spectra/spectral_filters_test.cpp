#include "spectra/spectral_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Vec = std::vector<f64>;

TEST(SArrHistogram, CountsEachHalf) {
  // Real parts 0.5, -0.5, 7; imaginary parts -7, 0.2, 1.5; 4 bins of width 1.
  const Vec s = {0.5, -0.5, 7, -7, 0.2, 1.5};
  Vec hist(8, -1);
  ASSERT_EQ(SArrHistogram(3, s.data(), hist.data(), 4, 1.0, 0), 0u);
  EXPECT_EQ(hist, (Vec{0, 1, 1, 1, /*imaginary*/ 1, 0, 1, 1}));
  ASSERT_EQ(SArrHistogram(3, s.data(), hist.data(), 4, 1.0, 1), 0u);  // the ends skipped
  EXPECT_EQ(hist, (Vec{0, 1, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(SArrHistogram(3, s.data(), hist.data(), 4, 0.0, 0), 26u);
  EXPECT_EQ(SArrHistogram(3, nullptr, hist.data(), 4, 1.0, 0), 14u);
  EXPECT_EQ(SArrHistogram(0, s.data(), hist.data(), 4, 1.0, 0), 14u);
  EXPECT_EQ(SArrHistogram(3, s.data(), nullptr, 4, 1.0, 0), 18u);
}

TEST(SArrAutoCorr, SmallExactCases) {
  struct Case {
    const char* what;
    Vec in;
    u32 raw;
    Vec expected;
  } cases[] = {
      {"one point 1+1i of four", {1, 0, 0, 0, 1, 0, 0, 0}, 0, {0.5, 0, 0, 0, 0, 0, 0, 0}},
      {"one point 1+1i of four, raw", {1, 0, 0, 0, 1, 0, 0, 0}, 1, {2, 0, 0, 0, 0, 0, 0, 0}},
      // z = (1, i): lag 0 sums |z|^2 = 2 over 2 terms; lag 1 is z_0 conj(z_1) = 1 * (-i).
      {"1, i", {1, 0, 0, 1}, 0, {1, 0, 0, -1}},
      // z = (1, 2, 3) real: lags 14/3, (2 + 6)/2, 3/1.
      {"1, 2, 3", {1, 2, 3, 0, 0, 0}, 0, {14.0 / 3, 4, 3, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const u64 n = c.in.size() / 2;
    Vec out(2 * n, -9);
    ASSERT_EQ(SArrAutoCorr(n, c.in.data(), out.data(), c.raw), 0u) << c.what;
    for (u64 i = 0; i < 2 * n; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-15) << c.what << " " << i;
  }
  Vec s = {1, 2, 3, 4};
  EXPECT_EQ(SArrAutoCorr(2, s.data(), s.data(), 0), 26u);
  EXPECT_EQ(SArrAutoCorr(2, nullptr, s.data(), 0), 14u);
  EXPECT_EQ(SArrAutoCorr(0, s.data(), s.data() + 2, 0), 14u);
  EXPECT_EQ(SArrAutoCorr(2, s.data(), nullptr, 0), 18u);
}

TEST(RArrEffectivePeaks, CountsSeparatePeaks) {
  struct Case {
    const char* what;
    Vec amp, pos;
    f64 width;
    u32 k;
    f64 expected, tol;
  } cases[] = {
      {"one peak", {3}, {5}, 1, 10, 1, 1e-12},
      {"two equal peaks ten widths apart", {1, 1}, {0, 10}, 1, 10, 2, 1e-12},
      {"two peaks at one position", {1, 1}, {4, 4}, 1, 10, 1, 1e-12},
      {"three equal peaks far apart", {2, 2, 2}, {0, 50, 100}, 2, 8, 3, 1e-12},
      // Unequal heights count less than two: (1 + 3)^2 / (1 + 9) = 1.6.
      {"heights 1 and 3", {1, 3}, {0, 20}, 1, 10, 1.6, 1e-12},
  };
  for (const auto& c : cases) {
    f64 result = -1;
    ASSERT_EQ(RArrEffectivePeaks(c.amp.size(), c.amp.data(), c.pos.data(), c.width, &result, 0, c.k), 0u) << c.what;
    EXPECT_NEAR(result, c.expected, c.tol) << c.what;
  }
  // Half-overlapping peaks count between one and two.
  const Vec amp = {1, 1}, pos = {0, 0.5};
  f64 result = 0;
  ASSERT_EQ(RArrEffectivePeaks(2, amp.data(), pos.data(), 1, &result, 0, 10), 0u);
  EXPECT_GT(result, 1.0);
  EXPECT_LT(result, 2.0);
}

TEST(RArrEffectivePeaks, RefusesWhatHasNoGrid) {
  const Vec amp = {1}, pos = {0};
  f64 result = -1;
  EXPECT_EQ(RArrEffectivePeaks(0, nullptr, nullptr, 1, &result, 0, 10), 0u);
  EXPECT_EQ(result, 0.0);
  EXPECT_EQ(RArrEffectivePeaks(1, amp.data(), pos.data(), 1, &result, 0, 0), 26u);
  EXPECT_EQ(RArrEffectivePeaks(1, amp.data(), pos.data(), 0, &result, 0, 10), 26u);
  EXPECT_EQ(RArrEffectivePeaks(1, amp.data(), pos.data(), NAN, &result, 0, 10), 26u);
  const Vec far = {0, 1e12};
  const Vec two = {1, 1};
  EXPECT_EQ(RArrEffectivePeaks(2, two.data(), far.data(), 1e-3, &result, 0, 10), 26u);
  EXPECT_EQ(RArrEffectivePeaks(1, nullptr, pos.data(), 1, &result, 0, 10), 14u);
  EXPECT_EQ(RArrEffectivePeaks(1, amp.data(), pos.data(), 1, nullptr, 0, 10), 18u);
}

TEST(ArtifactPlaceholders, Behaviour) {
  Vec data = {1, 2};
  int params = 0;
  EXPECT_EQ(RArrArtifactRemoval(nullptr, 0, 0, &params), 0u);
  EXPECT_EQ(RArrArtifactRemoval(data.data(), 0, 0, nullptr), 21u);
  EXPECT_EQ(data[0], 1);
  EXPECT_EQ(RArrArtifactRemoval(data.data(), 0, 0, &params), 0u);
  EXPECT_TRUE(std::isnan(data[0]));
  Vec s = {1, 2, 3, 4};
  EXPECT_EQ(SArrArtifactRemoval(nullptr, 2, 0, &params), 0u);
  EXPECT_EQ(SArrArtifactRemoval(s.data(), 2, 0, nullptr), 21u);
  EXPECT_EQ(SArrArtifactRemoval(s.data(), 2, 0, &params), 0u);
  EXPECT_TRUE(std::isnan(s[0]));
  EXPECT_TRUE(std::isnan(s[2]));
  EXPECT_EQ(s[1], 2);
  EXPECT_EQ(RArrMonotoneFilter(1, 2, 3, 4), 0u);
}

}  // namespace
