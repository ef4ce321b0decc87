// Integer multiplicities of bag totals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "realarray/multiplicities.h"

namespace {

using Vec = std::vector<f64>;

// Receives the three count vectors and their scores, best first.
struct Best3 {
  Vec counts[3];
  f64 scores[3];
};

// Every count is prefilled with -1, so a test can tell whether the function wrote anything.
ErrorCode Best3Of(const Vec& values, Best3* r) {
  for (Vec& c : r->counts) c.assign(values.size(), -1.0);
  const u32 n = static_cast<u32>(values.size());
  return RArrBagsToBest3Counts(n, values.data(), r->counts[0].data(), &r->scores[0], r->counts[1].data(),
                               &r->scores[1], r->counts[2].data(), &r->scores[2]);
}

// The factor of trial k for values whose smallest is m: 0.4/m + k (17.6/m)/1000.
f64 Factor(u64 k, f64 m) { return 0.4 / m + static_cast<f64>(k) * (18.0 / m - 0.4 / m) / 1000; }

// With smallest value 1, trials 34, 91 and 148 give factors 0.9984, 2.0016 and 3.0048, each trial
// step adding 0.0176.
TEST(RArrBagsToBest3Counts, ThreeSeparatePeaksOfTheScore) {
  const Vec values = {1, 2, 3};
  Best3 r;
  ASSERT_EQ(Best3Of(values, &r), 0u);
  const u64 trials[3] = {34, 91, 148};  // the factors nearest 1, 2 and 3
  for (int i = 0; i < 3; ++i) {
    for (size_t v = 0; v < values.size(); ++v)
      EXPECT_DOUBLE_EQ(r.counts[i][v], Factor(trials[i], 1.0) * values[v]) << i << " " << v;
  }
  EXPECT_GT(r.scores[0], r.scores[1]);
  EXPECT_GT(r.scores[1], r.scores[2]);
  EXPECT_GT(r.scores[2], 0.0);
  // The factors scan relative to the smallest value: (2, 4) gives the counts of (1, 2).
  Best3 half;
  // With (2, 4) the smallest value is 2, which halves every factor, so factor times value gives
  // the same counts as for (1, 2).
  ASSERT_EQ(Best3Of({2, 4}, &half), 0u);
  EXPECT_NEAR(half.counts[0][0], r.counts[0][0], 1e-12);
  EXPECT_NEAR(half.counts[0][1], r.counts[0][1], 1e-12);
}

// Zero, negative and NaN values leave no positive smallest value to scale the factors by.
TEST(RArrBagsToBest3Counts, RefusesWhatGivesNoFactorRange) {
  Best3 r;
  EXPECT_EQ(Best3Of({1, 0, 3}, &r), VO_ERR_ILLEGAL_DATA);
  EXPECT_EQ(Best3Of({1, -2}, &r), VO_ERR_ILLEGAL_DATA);
  EXPECT_EQ(Best3Of({std::numeric_limits<f64>::quiet_NaN()}, &r), VO_ERR_ILLEGAL_DATA);
  EXPECT_EQ(r.counts[0][0], -1.0);  // nothing written
  // An empty vector gives a null data pointer, which is reported as missing input.
  EXPECT_EQ(Best3Of({}, &r), VO_ERR_MISSING_INPUT);
  f64 s = 0;
  const Vec v = {1, 2};
  Vec c(2);
  EXPECT_EQ(RArrBagsToBest3Counts(2, nullptr, c.data(), &s, c.data(), &s, c.data(), &s), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrBagsToBest3Counts(2, v.data(), c.data(), &s, nullptr, &s, c.data(), &s), VO_ERR_MISSING_OUTPUT);
}

// The factor is the total over the values' sum: 12 / (1 + 2 + 3) = 2.
TEST(RArrBagsTotalWeightFactor, TotalOverSum) {
  const Vec v = {1, 2, 3}, nothing = {1, -1};
  EXPECT_EQ(RArrBagsTotalWeightFactor(3, v.data(), 12), 2.0);
  // Values summing to zero, a zero count and a null array all give 0 rather than a division.
  EXPECT_EQ(RArrBagsTotalWeightFactor(2, nothing.data(), 12), 0.0);
  EXPECT_EQ(RArrBagsTotalWeightFactor(0, v.data(), 12), 0.0);
  EXPECT_EQ(RArrBagsTotalWeightFactor(3, nullptr, 12), 0.0);
}

}  // namespace
