#include "scalar/statistical_tests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/vo_types.h"
#include "scalar/distributions.h"

namespace {

#include "tests/scalar/probability_tests.inc"

constexpr f64 kEps = 0x1p-52;

TEST(ChiSquareTest, StatisticAndPValueOfSciPyOnFixedSamples) {
  for (const ChiSquareSample& c : kChiSquareSamples) {
    f64 p = -1, reduced = -1;
    ASSERT_EQ(pTestChiSquare(c.dof, c.m, c.obs, c.model, c.variance, &p, &reduced), VO_OK);
    EXPECT_NEAR(reduced, c.reduced, 8 * kEps * c.reduced);
    // The p-value is the upper tail itself: a value of 1e-40 keeps its digits.
    EXPECT_NEAR(p, c.pValue, 1e-12 * c.pValue) << c.reduced;
  }
}

TEST(ChiSquareTest, RefusalsAndTheExactFit) {
  const f64 obs[] = {1, 2, 3}, model[] = {1, 2, 3};
  f64 p = -1, reduced = -1;
  EXPECT_EQ(pTestChiSquare(2, 3, obs, model, 1.5, &p, &reduced), VO_OK);
  EXPECT_EQ(p, 1.0);
  EXPECT_EQ(reduced, 0.0);
  EXPECT_EQ(pTestChiSquare(2, 3, obs, model, 1.5, &p, nullptr), VO_OK);
  p = reduced = -1;
  EXPECT_EQ(pTestChiSquare(0, 3, obs, model, 1.5, &p, &reduced), VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(pTestChiSquare(2, 0, obs, model, 1.5, &p, &reduced), VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(pTestChiSquare(2, 3, nullptr, model, 1.5, &p, &reduced), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(pTestChiSquare(2, 3, obs, nullptr, 1.5, &p, &reduced), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(pTestChiSquare(2, 3, obs, model, 0.0, &p, &reduced), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(pTestChiSquare(2, 3, obs, model, 1.5, nullptr, &reduced), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(p, -1.0);  // nothing written on a refusal
  EXPECT_EQ(reduced, -1.0);
}

// The half-widths follow the factor F = exp(2 g/(n - 1)), g = z sqrt(n - 1 + (z^2 - 3)/6), with
// z the rational approximation of the normal quantile at p.
TEST(AnovaTest, HalfWidthsFromTheQuantileFactor) {
  const f64 a[] = {1.0, 2.0}, C[] = {4.0, 0.5, 0.5, 9.0};
  f64 out[2] = {-1, -1};
  const u64 n = 20;
  const f64 p = 0.95;
  ASSERT_EQ(pAnovaTest(n, p, a, 0.5, C, 2, out), VO_OK);
  const f64 z = vo::NormalQuantileRough(1 - p);
  EXPECT_NEAR(z, pQfNormal0(p), 4.5e-4);  // the approximation is the quantile to 4.5e-4
  const f64 g = z * std::sqrt(19.0 + (z * z - 3) / 6);
  const f64 factor = std::exp(2 * g / 19.0);
  EXPECT_NEAR(out[0], std::sqrt((factor - 1) * 1.0 * 0.5 * 4.0), 1e-14);
  EXPECT_NEAR(out[1], std::sqrt((factor - 1) * 2.0 * 0.5 * 9.0), 1e-14);
  ASSERT_EQ(pAnovaTest(n, 0.0, a, 0.5, C, 2, out), VO_OK);  // F = 1
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(out[1], 0.0);
}

TEST(AnovaTest, Refusals) {
  const f64 a[] = {1.0}, C[] = {1.0};
  f64 out[1];
  EXPECT_EQ(pAnovaTest(1, 0.9, a, 1, C, 1, out), VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(pAnovaTest(5, 1.1, a, 1, C, 1, out), VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(pAnovaTest(5, -0.1, a, 1, C, 1, out), VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(pAnovaTest(5, 0.9, a, -1, C, 1, out), VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(pAnovaTest(5, 0.9, a, 1, nullptr, 1, out), VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(pAnovaTest(5, 0.9, a, 1, C, 0, out), VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(pAnovaTest(5, 0.9, nullptr, 1, C, 1, out), VO_ERR_ILLEGAL_PARAMETERS);  // refused, not read
  EXPECT_EQ(pAnovaTest(5, 0.9, a, 1, C, 1, nullptr), VO_ERR_MISSING_OUTPUT);
}

TEST(NormalCombination, InverseVarianceMeanSdAndScore) {
  for (const CombiSample& c : kCombiSamples) {
    f64 mean, sd, score;
    ASSERT_EQ(pNormalBayCombi(c.n, c.x, c.s, &mean, &sd, &score, c.f), VO_OK);
    EXPECT_NEAR(mean, c.mean, 4 * kEps * std::fabs(c.mean));
    EXPECT_NEAR(sd, c.sd, 4 * kEps * c.sd);
    EXPECT_NEAR(score, c.score, 1e-14 * (1 + std::fabs(c.score)));
  }
  const f64 mu[] = {1.0, 3.0}, sigma[] = {0.5, 2.0};
  const f64 mlp = pDfNormalCombiMlp(2.0, 2, mu, sigma);
  EXPECT_NEAR(mlp, -std::log(pDfNormal(2.0, 1.0, 0.5) * pDfNormal(2.0, 3.0, 2.0)), 1e-14);
  EXPECT_TRUE(std::isnan(pDfNormalCombiMlp(2.0, 2, nullptr, sigma)));
  f64 mean, sd, score;
  EXPECT_EQ(pNormalBayCombi(2, nullptr, sigma, &mean, &sd, &score, 1), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(pNormalBayCombi(2, mu, sigma, &mean, nullptr, &score, 1), VO_ERR_MISSING_OUTPUT);
}

// Inconsistent measurements: the search inflates the errors until the score falls below the
// threshold; the score falls by exactly ln f, so the factor is known to within the last step.
TEST(NormalCombination, InflationSearchEndsJustPastTheThreshold) {
  const f64 x[] = {1.0, 5.0, 3.0}, s[] = {0.5, 0.5, 1.0};
  f64 mean, sd0, sd, score0, score, f;
  const f64 threshold = 0.5;
  ASSERT_EQ(pNormalBayCombiCor(3, x, s, &mean, &sd0, &sd, &score0, &score, &f, threshold), VO_OK);
  ASSERT_GT(score0, threshold);
  EXPECT_LT(score, threshold);
  const f64 crossing = std::exp(score0 - threshold);  // the factor at which the score meets it
  EXPECT_GE(f, crossing);
  EXPECT_LT(f, crossing * 1.0078125 * (1 + 1e-12));
  EXPECT_NEAR(sd, sd0 * f, 1e-12 * sd);
  EXPECT_NEAR(score, score0 - std::log(f), 1e-12);
  // Consistent already: f stays 1.
  ASSERT_EQ(pNormalBayCombiCor(3, x, s, &mean, &sd0, &sd, &score0, &score, &f, score0 + 1), VO_OK);
  EXPECT_EQ(f, 1.0);
  EXPECT_EQ(sd, sd0);
}

// A score that is no number never falls below a threshold: the search is refused instead of
// running for ever.
TEST(NormalCombination, InflationSearchWithoutAFiniteScoreEnds) {
  const f64 nan = std::nan("");
  f64 mean, sd0, sd, score0, score, f;
  const std::vector<std::vector<f64>> inputs[] = {
      {{1.0, nan, 3.0}, {0.5, 0.5, 1.0}},
      {{1.0, 5.0, 3.0}, {0.5, 0.0, 1.0}},
      {{1.0, 5.0, 3.0}, {0.5, nan, 1.0}},
  };
  for (const auto& in : inputs) {
    EXPECT_EQ(pNormalBayCombiCor(3, in[0].data(), in[1].data(), &mean, &sd0, &sd, &score0, &score, &f, 0.5),
              VO_ERR_ILLEGAL_PARAMETERS);
  }
  const f64 x[] = {1.0, 5.0, 3.0}, s[] = {0.5, 0.5, 1.0};
  EXPECT_EQ(pNormalBayCombiCor(3, x, s, &mean, &sd0, &sd, &score0, &score, &f, nan), VO_ERR_ILLEGAL_PARAMETERS);
  // A threshold no finite score reaches: the factor grows until the weights vanish, then ends.
  EXPECT_EQ(pNormalBayCombiCor(3, x, s, &mean, &sd0, &sd, &score0, &score, &f, -std::numeric_limits<f64>::infinity()),
            VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(pNormalBayCombiCor(3, x, s, &mean, &sd0, &sd, &score0, &score, nullptr, 0.5), VO_ERR_MISSING_OUTPUT);
}

}  // namespace
