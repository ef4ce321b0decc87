/*
 * Table-driven checks for the routines declared in rarr_extremes.h: extreme finders, the necklace
 * excess, threshold, band, crossing and group counters, value lookup, distance metrics and
 * inequality gaps. Extreme finders return a value and report the first matching index through an
 * optional pointer, giving NaN and the all-ones index when nothing qualifies. Counters use that
 * all-ones value or 0 for invalid input, while metrics and gaps return NaN. Expected numbers are
 * written out so each case can be retraced by hand.
 */
#include "realarray/rarr_extremes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "realarray/rarr_means.h"
#include "runtime/special_reals.h"

namespace {

using Vec = std::vector<f64>;
// All bits set: the index reported when no element qualifies, and the count the above and below
// counters return for empty or missing input.
constexpr u64 kAll = ~u64{0};
const f64 nan = vo::kNaN;

using ExtremeFn = f64 (*)(u64, const f64*, u64*);

// A NaN in value means the case expects a NaN result, which is checked with isnan because NaN
// never compares equal.
struct ExtremeCase {
  const char* what;
  ExtremeFn fn;
  Vec x;
  f64 value;
  u64 index;
};

TEST(RArrExtremes, ValuesFirstIndexesAndTies) {
  // A later NaN is passed over, but a NaN in the first place comes back with index 0. RArrExtreme
  // returns the signed value of larger magnitude, takes the maximum when magnitudes tie, and keeps
  // the first index among equal values.
  const ExtremeCase cases[] = {
      {"Max tie keeps first", RArrMax, {1, 3, 3}, 3, 1},
      {"Min tie keeps first", RArrMin, {2, 1, 1}, 1, 1},
      {"AbsMax tie of magnitudes", RArrAbsMax, {-4, 2, 4}, 4, 0},
      {"AbsMin", RArrAbsMin, {-4, 0.5, -0.5}, 0.5, 1},
      {"Max skips NaN", RArrMax, {1, nan, 2}, 2, 2},
      {"Max with NaN first", RArrMax, {nan, 5, 7}, nan, 0},
      {"Min with NaN first", RArrMin, {nan, -5}, nan, 0},
      {"Extreme negative wins", RArrExtreme, {-5, 3}, -5, 0},
      {"Extreme tie gives maximum", RArrExtreme, {-3, 3}, 3, 1},
      {"Extreme first of equal maxima", RArrExtreme, {1, 7, -2, 7}, 7, 1},
      {"AbsExtreme", RArrAbsExtreme, {-5, 3}, 5, 0},
      {"Max empty", RArrMax, {}, nan, kAll},
      {"Min empty", RArrMin, {}, nan, kAll},
      {"Extreme empty", RArrExtreme, {}, nan, kAll},
      {"AbsExtreme empty", RArrAbsExtreme, {}, nan, kAll},
  };
  for (const auto& c : cases) {
    // Preset to an unlikely value, so a routine that skips writing the index fails the check.
    u64 index = 12345;
    const f64 got = c.fn(c.x.size(), c.x.data(), &index);
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(got)) << c.what;
    } else {
      EXPECT_EQ(got, c.value) << c.what;
    }
    EXPECT_EQ(index, c.index) << c.what;
    // A null index pointer is allowed and must not change the returned bits.
    EXPECT_EQ(vo::ToBits(c.fn(c.x.size(), c.x.data(), nullptr)), vo::ToBits(got)) << c.what;
  }
  u64 index = 3;
  // A null array with n = 4 is treated like empty input: NaN, and the index set to kAll.
  EXPECT_TRUE(std::isnan(RArrMax(4, nullptr, &index)));
  EXPECT_EQ(index, kAll);
}

TEST(RArrExtremes, NecklaceExcess) {
  const Vec a = {1, 2, 4}, b = {2, 2, 3}, c = {-6, 1, 2};
  // Each expected value is the largest magnitude minus the sum of the others: 4-(1+2)=1,
  // 3-(2+2)=-1, 6-(1+2)=3.
  EXPECT_EQ(RArrAbsNecklaceExcess(a.size(), a.data()), 1.0);
  EXPECT_EQ(RArrAbsNecklaceExcess(b.size(), b.data()), -1.0);
  EXPECT_EQ(RArrAbsNecklaceExcess(c.size(), c.data()), 3.0);
  EXPECT_TRUE(std::isnan(RArrAbsNecklaceExcess(0, nullptr)));
}

TEST(RArrCounts, AboveBelowBand) {
  const Vec x = {0, 5, 10, nan, 5};
  // Comparisons are strict and a NaN counts on neither side: 5, 10 and 5 exceed 4, and only 0 is
  // below 5.
  EXPECT_EQ(RArrAboveCount(x.size(), x.data(), 4.0), 3u);
  EXPECT_EQ(RArrBelowCount(x.size(), x.data(), 5.0), 1u);
  // Empty or missing input gives kAll here, whereas RArrBandCount gives 0 and zeroes its counts.
  EXPECT_EQ(RArrAboveCount(0, x.data(), 4.0), kAll);
  EXPECT_EQ(RArrBelowCount(3, nullptr, 4.0), kAll);

  const Vec band = {0, 5, 10, nan};
  u64 above = 9, below = 9;
  // With the band 1 to 9, the NaN is counted inside because it is neither above nor below; 10 is
  // the one above and 0 the one below.
  EXPECT_EQ(RArrBandCount(band.size(), band.data(), 1, 9, &above, &below), 2u);  // 5 and the NaN
  EXPECT_EQ(above, 1u);
  EXPECT_EQ(below, 1u);
  above = below = 9;
  EXPECT_EQ(RArrBandCount(0, band.data(), 1, 9, &above, &below), 0u);
  EXPECT_EQ(above, 0u);
  EXPECT_EQ(below, 0u);
  // Missing count pointers are skipped rather than written through.
  EXPECT_EQ(RArrBandCount(band.size(), band.data(), 1, 9, nullptr, nullptr), 2u);
}

TEST(RArrCounts, CrossingsGroupsAndLookup) {
  const Vec alternating = {1, -1, 1, -1};
  // Each move from one side of level 0 to the other counts once, so four alternating values give
  // three.
  EXPECT_EQ(RArrSignInversionsCount(alternating.size(), alternating.data(), 0, 0), 3u);
  const Vec touching = {1, 0, 1, 0.5};  // 0 is at the level: not below it
  EXPECT_EQ(RArrSignInversionsCount(touching.size(), touching.data(), 0, 0), 0u);
  const Vec level = {0, 2, 0.5, 3};
  // With level 1 the values {0, 2, 0.5, 3} lie below, above, below, above: three crossings.
  EXPECT_EQ(RArrSignInversionsCount(level.size(), level.data(), 1, 0), 3u);  // up, down, up
  // A single element, or a null array, gives 0 rather than an error marker.
  EXPECT_EQ(RArrSignInversionsCount(1, alternating.data(), 0, 0), 0u);
  EXPECT_EQ(RArrSignInversionsCount(4, nullptr, 0, 0), 0u);

  const Vec groups = {1.0, 1.05, 2.0, 2.5};
  // With tol 0.1 only 1 and 1.05 chain together, which leaves three groups. A negative tol gives
  // the same count, and tol 0 keeps all four apart.
  EXPECT_EQ(RArrChainedGroupsCount(groups.size(), groups.data(), 0.1), 3u);
  EXPECT_EQ(RArrChainedGroupsCount(groups.size(), groups.data(), -0.1), 3u);
  EXPECT_EQ(RArrChainedGroupsCount(groups.size(), groups.data(), 0.0), 4u);
  const Vec exact = {1, 2, 1.1};  // at exactly |tol| the element still counts
  EXPECT_EQ(RArrChainedGroupsCount(exact.size(), exact.data(), 1.0), 2u);
  const Vec withNaN = {1, nan, 1.02, 5};
  EXPECT_EQ(RArrChainedGroupsCount(withNaN.size(), withNaN.data(), 0.1), 3u);
  EXPECT_EQ(RArrChainedGroupsCount(0, nullptr, 0.1), 0u);

  const Vec x = {1, 2, 3};
  u64 index = 7;
  // 2.05 lies within 0.1 of 2, so index 1 is reported; within 0.01 nothing matches and the index
  // becomes kAll.
  EXPECT_TRUE(RArrIsValuePresent(x.size(), x.data(), 2.05, 0.1, &index));
  EXPECT_EQ(index, 1u);
  EXPECT_FALSE(RArrIsValuePresent(x.size(), x.data(), 2.05, 0.01, &index));
  EXPECT_EQ(index, kAll);
  const Vec y = {nan, 2};
  EXPECT_TRUE(RArrIsValuePresent(y.size(), y.data(), 2.0, 0.0, &index));
  EXPECT_EQ(index, 1u);  // a NaN element matches no value
  // Empty input finds nothing and still writes kAll to the index.
  EXPECT_FALSE(RArrIsValuePresent(0, nullptr, 2.0, 1.0, &index));
  EXPECT_EQ(index, kAll);
}

TEST(RArrMetrics, Table) {
  struct Case {
    const char* what;
    f64 got, expected, tol;
  };
  const Vec a = {1, 5}, b = {2, 2};
  const Vec z = {0, 0}, p = {3, 4};
  const Vec h1 = {3e300, -4e300}, h2 = {0, 0};
  const Vec t1 = {3e-310, 0}, t2 = {0, 4e-310};
  const Vec c1 = {1, 2, 3, 4}, c2 = {4, 3, 2, 1};
  // RArrMetricL1 gives the largest |a_i - b_i|, here 3 from |5 - 2|, not the sum 4. The huge and
  // tiny L2 inputs would overflow or underflow if squared directly, yet the results must still
  // come out as 5e300 and 5e-310. StansLoc over the whole window with width 1 matches plain Stans,
  // and bounds given as 10 and -3 end up as that same window.
  const Case cases[] = {
      {"L1 largest difference", RArrMetricL1(2, a.data(), b.data()), 3, 0},
      {"L2 3-4-5", RArrMetricL2(2, z.data(), p.data()), 5, 0},
      {"L2 huge", RArrMetricL2(2, h1.data(), h2.data()), 5e300, 1e286},
      {"L2 tiny", RArrMetricL2(2, t1.data(), t2.data()), 5e-310, 1e-322},
      {"L2 equal", RArrMetricL2(2, a.data(), a.data()), 0, 0},
      {"Stans equal", RArrMetricStans(4, c1.data(), c1.data()), 0, 0},
      // C_a = .1 .3 .6 1, C_b = .4 .7 .9 1: differences .3 .4 .3 0.
      {"Stans reversed", RArrMetricStans(4, c1.data(), c2.data()), std::sqrt(0.34 / 4), 1e-15},
      {"StansLoc whole window", RArrMetricStansLoc(4, c1.data(), c2.data(), 0, 3, 1), std::sqrt(0.34 / 4), 1e-15},
      {"StansLoc swapped, clamped", RArrMetricStansLoc(4, c1.data(), c2.data(), 10, -3, 1), std::sqrt(0.34 / 4), 1e-15},
      {"StansLoc equal", RArrMetricStansLoc(4, c1.data(), c1.data(), 1, 2, 0), 0, 0},
  };
  for (const auto& c : cases) {
    if (c.tol == 0) {
      EXPECT_EQ(c.got, c.expected) << c.what;
    } else {
      EXPECT_NEAR(c.got, c.expected, c.tol) << c.what;
    }
  }
  // Empty input or a null array gives NaN for every metric.
  EXPECT_TRUE(std::isnan(RArrMetricL1(0, a.data(), b.data())));
  EXPECT_TRUE(std::isnan(RArrMetricL2(2, a.data(), nullptr)));
  EXPECT_TRUE(std::isnan(RArrMetricStans(2, nullptr, b.data())));
  EXPECT_TRUE(std::isnan(RArrMetricStansLoc(0, a.data(), b.data(), 0, 1, 1)));
}

TEST(RArrMetrics, LocalisedWeights) {
  // Window [1, 1] with width 1: weights e^-1, 1, e^-1, e^-4.
  const Vec a = {1, 2, 3, 4}, b = {4, 3, 2, 1};
  // The weights follow exp(-(d/width)^2), where d is the distance from the window [1, 1]: d = 1,
  // 0, 1, 2.
  const f64 w[4] = {std::exp(-1.0), 1, std::exp(-1.0), std::exp(-4.0)};
  f64 ca = 0, cb = 0, squares = 0, weights = 0;
  for (int i = 0; i < 4; ++i) {
    // Each element is weighted before it joins its running total, and the totals are divided by
    // 10, the plain sum of each array.
    ca += w[i] * a[i] / 10;
    cb += w[i] * b[i] / 10;
    squares += (ca - cb) * (ca - cb);
    weights += w[i];
  }
  // The squared differences of the running totals are divided by the sum of the weights, not by n.
  EXPECT_NEAR(RArrMetricStansLoc(4, a.data(), b.data(), 1, 1, 1), std::sqrt(squares / weights), 1e-15);
}

TEST(RArrInequalities, Gaps) {
  struct Case {
    const char* what;
    f64 got, expected, tol;
  };
  // The sums of squares are 14 and 77, the signed dot product is 4-10+18 = 12, and the dot product
  // of magnitudes is 32.
  const Vec a = {1, 2, 3}, b = {4, -5, 6};
  const Vec s1 = {3, 1, 2}, s2 = {10, 30, 20};
  const Vec pm = {1, -1}, pos = {2, 3};
  const f64 dot = 4 - 10 + 18, absDot = 4 + 10 + 18;
  // Chebyshev is n times the sorted dot product 140 minus the product of the sums, 6*60.
  // AbsChebyshev does the same with magnitudes: 3*32 - 6*15. Minkowski adds magnitudes per element
  // (5, 7, 9) before taking the norm. Triangle is sum |x| minus |sum x|, 2 - 0. RatioTriangle is
  // |sum x| over sum |x|.
  const Case cases[] = {
      {"Cauchy k=2", RArrIneqCauchy(3, a.data(), b.data(), 2), 14 * 77 - dot * dot, 0},
      {"AbsCauchy k=2", RArrIneqAbsCauchy(3, a.data(), b.data(), 2), 14 * 77 - absDot * absDot, 0},
      // Sorted by magnitude: (1,2,3) with (4,5,6) -> 32 as well.
      {"AbsSortedCauchy", RArrIneqAbsSortedCauchy(3, a.data(), b.data(), 2), 14 * 77 - 32.0 * 32, 0},
      {"Chebyshev", RArrIneqChebyshev(3, s1.data(), s2.data()), 3 * 140 - 6 * 60, 0},
      {"AbsChebyshev", RArrIneqAbsChebyshev(3, a.data(), b.data()), 3 * 32 - 6 * 15, 0},
      {"AbsHoelder p=2 is Cauchy-Schwarz", RArrIneqAbsHoelder(3, a.data(), b.data(), 2),
       std::sqrt(14.0 * 77) - absDot, 1e-12},
      {"AbsSortedHoelder p=2", RArrIneqAbsSortedHoelder(3, a.data(), b.data(), 2), std::sqrt(14.0 * 77) - 32, 1e-12},
      {"AbsMinkowski p=1", RArrIneqAbsMinkowski(3, a.data(), b.data(), 1), 0, 1e-12},
      {"AbsMinkowski p=2", RArrIneqAbsMinkowski(3, a.data(), b.data(), 2),
       std::sqrt(14.0) + std::sqrt(77.0) - std::sqrt(25.0 + 49 + 81), 1e-12},
      {"Triangle", RArrIneqTriangle(2, pm.data()), 2, 0},
      {"RatioTriangle cancel", RArrIneqRatioTriangle(2, pm.data()), 0, 0},
      {"RatioTriangle same sign", RArrIneqRatioTriangle(2, pos.data()), 1, 0},
  };
  for (const auto& c : cases) {
    if (c.tol == 0) {
      EXPECT_EQ(c.got, c.expected) << c.what;
    } else {
      EXPECT_NEAR(c.got, c.expected, c.tol) << c.what;
    }
  }
  // The Hölder gaps give NaN for p = 1 and p = 0.5, while Minkowski accepts p = 1 and gives NaN
  // for p = 0. Empty input or a null array gives NaN throughout.
  struct NanCase {
    const char* what;
    f64 got;
  } nans[] = {
      {"AbsHoelder p=1", RArrIneqAbsHoelder(3, a.data(), b.data(), 1)},
      {"AbsSortedHoelder p=0.5", RArrIneqAbsSortedHoelder(3, a.data(), b.data(), 0.5)},
      {"AbsMinkowski p=0", RArrIneqAbsMinkowski(3, a.data(), b.data(), 0)},
      {"Cauchy n=0", RArrIneqCauchy(0, a.data(), b.data(), 2)},
      {"Cauchy null", RArrIneqCauchy(3, nullptr, b.data(), 2)},
      {"Chebyshev null", RArrIneqChebyshev(3, a.data(), nullptr)},
      {"AbsChebyshev n=0", RArrIneqAbsChebyshev(0, nullptr, nullptr)},
      {"Triangle n=0", RArrIneqTriangle(0, a.data())},
      {"RatioTriangle null", RArrIneqRatioTriangle(2, nullptr)},
      {"AbsCauchy null", RArrIneqAbsCauchy(2, a.data(), nullptr, 2)},
      {"AbsSortedCauchy n=0", RArrIneqAbsSortedCauchy(0, a.data(), b.data(), 2)},
  };
  for (const auto& c : nans) EXPECT_TRUE(std::isnan(c.got)) << c.what;
}

}  // namespace
