#include "scalar/event_probabilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The probability of exactly k of n events by brute force over every outcome (n <= 16).
f64 ExactlyKByEnumeration(u64 k, const std::vector<f64>& p) {
  const u64 n = p.size();
  f64 total = 0.0;
  for (u64 mask = 0; mask < (u64{1} << n); ++mask) {
    if (static_cast<u64>(__builtin_popcountll(mask)) != k) continue;
    f64 term = 1.0;
    for (u64 i = 0; i < n; ++i) term *= (mask >> i & 1) ? p[i] : 1.0 - p[i];
    total += term;
  }
  return total;
}

TEST(EventProbabilities, ExactlyKOfThreeFairEvents) {
  const f64 half[] = {0.5, 0.5, 0.5};
  EXPECT_EQ(pExactlyKofEvents(0, 3, half), 0.125);
  EXPECT_EQ(pExactlyKofEvents(1, 3, half), 0.375);
  EXPECT_EQ(pExactlyKofEvents(2, 3, half), 0.375);
  EXPECT_EQ(pExactlyKofEvents(3, 3, half), 0.125);
  EXPECT_EQ(pExactlyKofEvents(5, 3, half), 0.0);
}

TEST(EventProbabilities, ExactlyKAgreesWithEnumerationAndSumsToOne) {
  std::vector<f64> p;
  for (int i = 0; i < 13; ++i) p.push_back(0.05 + 0.07 * i);
  for (u64 n : {1u, 2u, 3u, 5u, 8u, 13u}) {
    const std::vector<f64> events(p.begin(), p.begin() + n);
    f64 sum = 0.0;
    for (u64 k = 0; k <= n; ++k) {
      const f64 v = pExactlyKofEvents(k, n, events.data());
      EXPECT_NEAR(v, ExactlyKByEnumeration(k, events), 1e-15) << "k " << k << " of " << n;
      sum += v;
    }
    EXPECT_NEAR(sum, 1.0, 1e-14) << n;
  }
}

// The divide-and-conquer recursion forms each part once: 200 events and k = 100 take
// milliseconds, where re-forming the parts for every count would never end.
TEST(EventProbabilities, ExactlyKOfManyEventsIsTheBinomialWhenTheyAreEqual) {
  const std::vector<f64> p(200, 0.5);
  // C(200, 100)/2^200 = product over i of (100 + i)/(4 i), in long double.
  long double product = 1.0L;
  for (int i = 1; i <= 100; ++i) product *= (100.0L + i) / (4.0L * i);
  const f64 binomial = static_cast<f64>(product);
  EXPECT_NEAR(pExactlyKofEvents(100, 200, p.data()), binomial, 1e-13 * binomial);
}

TEST(EventProbabilities, AllNoneAtLeastOne) {
  const f64 p[] = {0.2, 0.5, 0.9};
  EXPECT_DOUBLE_EQ(pAllOfEvents(3, p), 0.09);
  EXPECT_DOUBLE_EQ(pNoneOfEvents(3, p), 0.8 * 0.5 * 0.1);
  EXPECT_NEAR(pAtLeastOneOfEvents(3, p), 1 - pNoneOfEvents(3, p), 1e-16);
  EXPECT_EQ(pAllOfEvents(0, nullptr), 1.0);
  EXPECT_EQ(pNoneOfEvents(0, nullptr), 1.0);
  EXPECT_EQ(pAtLeastOneOfEvents(0, nullptr), 0.0);
  EXPECT_EQ(pExactlyKofEvents(0, 0, nullptr), 1.0);
  // A missing array of events is refused instead of read.
  EXPECT_TRUE(std::isnan(pAllOfEvents(2, nullptr)));
  EXPECT_TRUE(std::isnan(pNoneOfEvents(2, nullptr)));
  EXPECT_TRUE(std::isnan(pAtLeastOneOfEvents(2, nullptr)));
  EXPECT_TRUE(std::isnan(pExactlyKofEvents(1, 4, nullptr)));
}

TEST(EventProbabilities, TwoEvents) {
  EXPECT_DOUBLE_EQ(pAtLeastOneOfTwoEvents(0.3, 0.6), 0.72);
  EXPECT_DOUBLE_EQ(pExactlyOneOfTwoEvents(0.3, 0.6), 0.54);
  EXPECT_DOUBLE_EQ(pNeitherOfTwoEvents(0.3, 0.6), 0.28);
  EXPECT_DOUBLE_EQ(pSymBilinearForm(0.3, 0.6), 0.46);
  for (f64 b : {0.0, 0.1, 0.77, 1.0}) {
    EXPECT_DOUBLE_EQ(pConditionalProbability(0.5, b), b);
    EXPECT_DOUBLE_EQ(pSymBilinearForm(1, b), b);
  }
  EXPECT_DOUBLE_EQ(pConditionalProbability(0.8, 0.8), 0.64 / (0.64 + 0.04));
}

}  // namespace
