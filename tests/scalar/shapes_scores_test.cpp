// Exact values of the shape functions and score conversions at their defining points.
#include <gtest/gtest.h>

#include <cmath>

#include "scalar/scores.h"
#include "scalar/shape_functions.h"
#include "tests/scalar/reference_check.h"

namespace {

using scalar_test::kNaN;
using scalar_test::CheckSameValues;
using scalar_test::WithinTolerance;

// Each row of CheckSameValues names a call, gives its computed value and the value it must equal,
// so these inputs are the ones whose results are exact: centres, clamped ends and zero weights.
TEST(ScoreConversions, ClampedConversions) {
  CheckSameValues({
      {"P2S(0.5)", ssProbabilityToScore(0.5), 0.0},
      {"P2S(1.7)", ssProbabilityToScore(1.7), 1.0},
      {"P2S(-3)", ssProbabilityToScore(-3), -1.0},
      {"S2P(0)", ssScoreToProbability(0), 0.5},
      {"S2P(2)", ssScoreToProbability(2), 1.0},
      {"M2P(-5)", ssMlpToProbability(-5), 1.0},
      {"P2M(0.5, 0.1)", ssProbabilityToMlp(0.5, 0.1), 0.1},
      {"S2M(1, 2)", ssScoreToMlp(1, 2), 0.0},
      {"S2M(-1, 2)", ssScoreToMlp(-1, 2), 200.0},
      {"M2S(0, 1)", ssMlpToScore(0, 1), 1.0},
      {"Q(0.8, 0)", ssScoreQuality(0.8, 0), 0.0},
  });
  // ln 2 is the input whose expected probability is exactly one half, but std::log(2.0) is itself
  // rounded, so the check allows a small tolerance instead of demanding equality.
  EXPECT_TRUE(WithinTolerance(ssMlpToProbability(std::log(2.0)), 0.5, 2));
  // The second argument 1000 lets a probability of 0 map to a finite value just above 100; the
  // absolute allowance 1e-7 covers the last digits of the expected 100.0000204.
  EXPECT_TRUE(WithinTolerance(ssProbabilityToMlp(0, 1000), 100.0000204, 0, 1e-7));
  // The strict comparison shows that the result for probability 0 is not cut to 100.
  EXPECT_GT(ssProbabilityToMlp(0, 1000), 100.0);
  EXPECT_TRUE(WithinTolerance(ssProbabilityToMlp(0.5, 1), std::log(2.0), 2));
  // The expected value is 0, so a relative tolerance would be meaningless and an absolute bound of
  // 1e-16 is used instead.
  EXPECT_NEAR(ssMlpToScore(std::log(2.0), 1), 0.0, 1e-16);
  EXPECT_TRUE(WithinTolerance(ssScoreQuality(0.8, 1), 0.4, 2));
  // Two negative arguments must give exactly 0, not a small or negative quality.
  EXPECT_EQ(ssScoreQuality(-2, -1), 0.0);
}

// Each row is an exact value at a point that defines the peak: its centre, a half-height point or
// a scaled height.
TEST(ShapeFunctions, PeaksAtTheirDefiningPoints) {
  CheckSameValues({
      {"Peak0(2)", rLorentzianPeak0(2), 0.5},
      {"Peak(3, 1, 1, 5)", rLorentzianPeak(3, 1, 1, 5), 2.5},
      {"Peak(3, 1, 2, 5)", rLorentzianPeak(3, 1, 2, 5), 4.0},
      {"Bi(0, 0, 1, 3)", rBiLorentzianPeak(0, 0, 1, 3), 0.5},
      {"Bi(3, 0, 1, 3)", rBiLorentzianPeak(3, 0, 1, 3), 0.5},
      {"Bi(1, 0, 1, 3)", rBiLorentzianPeak(1, 0, 1, 3), 1.0},
  });
  // The area of the peak with arguments 2 and 1 must be pi to within a couple of units of
  // rounding.
  EXPECT_TRUE(WithinTolerance(rLorentzianPeakArea(2, 1), M_PI, 2));
  // The relative bump's half heights sit at c/e and e c.
  EXPECT_EQ(rBumpReledgeL(2.0, 3.0, 0.5), 0.5);
  // With c = 3 and r = 0.5 the half heights sit at 3/1.5 = 2 and 3 * 1.5 = 4.5, so both ends give
  // exactly 0.5.
  EXPECT_EQ(rBumpReledgeL(4.5, 3.0, 0.5), 0.5);
  // With r clamped to 1 the factor is 2, so the upper half height lies at 3 * 2 = 6.
  EXPECT_EQ(rBumpReledgeL(6.0, 3.0, 7.0), 0.5);  // r clamped to 1
}

TEST(ShapeFunctions, RectanglesStepsAndGaussianForms) {
  // Every point of the closed interval [0, 1], both ends included, must give exactly 1.
  for (f64 x : {0.0, 0.3, 1.0}) EXPECT_EQ(rSoftEdgedRectL(x, 0, 1, 0.5, 0.5), 1.0) << x;
  CheckSameValues({
      {"Rect(1.5)", rSoftEdgedRectL(1.5, 0, 1, 0.5, 0.5), 0.5},
      {"Rect(-0.5)", rSoftEdgedRectL(-0.5, 0, 1, 0.5, 0.5), 0.5},
      {"Rect sh = 0", rSoftEdgedRectL(50, 0, 1, 0.5, 0), 1.0},
      {"Rect sl = 0", rSoftEdgedRectL(-50, 0, 1, 0, 0.5), 1.0},
      {"Rect lo = hi = x", rSoftEdgedRectL(2, 2, 2, 0, 1), 1.0},
      {"Bump(1.5, 2, 0.5)", rBumpL(1.5, 2, 0.5), 0.5},
      {"StepUp(0, 1)", rSoftStepUpL(0, 1), 0.5},
      {"StepUp(-1, 1)", rSoftStepUpL(-1, 1), 0.25},
      {"StepUp(1, -1)", rSoftStepUpL(1, -1), 0.75},
      {"StepUp(-1, 0)", rSoftStepUpL(-1, 0), 0.0},
      {"StepUp(0, 0)", rSoftStepUpL(0, 0), 1.0},
      {"StepUp(1e20, 1)", rSoftStepUpL(1e20, 1), 1.0},
      {"StepDown(1, 1)", rSoftStepDownL(1, 1), 0.25},
      {"G(L = 1)", rSoftEdgedRectG(0.5, 0, 1, 1, 1, 0.01), 1.0},
      {"G(L = 0.5)", rSoftEdgedRectG(2, 0, 1, 1, 1, 0.01), 0.5},
      {"G below cut", rSoftEdgedRectG(100, 0, 1, 1, 1, 0.01), 0.0},
      {"G below a high cut", rSoftStepUpG(-1, 1, 0.3), 0.0},
      {"BumpG top", rBumpG(0.2, 2, 0.5, 0.01), 1.0},
      {"BumpG edge", rBumpG(1.5, 2, 0.5, 0.01), 0.5},
  });
  // The G form is 2^(-u^2) where the L form is 1/(1 + u^2); the bump's G applied twice is
  // 2^(1 - 2^(u^2)).
  EXPECT_TRUE(WithinTolerance(rSoftEdgedRectG(3, 0, 1, 1, 1, 0.01), std::exp2(-4.0), 8));
  // The expected value is 2^(1 - 2^4) = 2^-15, a steep point of the double exponential, which is
  // why the allowance is wider than for the single G form above.
  EXPECT_TRUE(WithinTolerance(rBumpG(2, 2, 0.5, 0.01), std::exp2(1 - std::exp2(4.0)), 64));
}

TEST(ShapeFunctions, Thresholds) {
  for (f64 c : {0.5, 2.0, 40.0}) {
    for (f64 r : {0.1, 1.0}) {
      EXPECT_EQ(rThresholdRelL(c, c, r), 0.5);
      // For c = 2 and r = 0.1 the point is 2/1.1, about 1.818, where the threshold must read 0.05.
      EXPECT_TRUE(WithinTolerance(rThresholdRelL(c / (1 + r), c, r), 0.05, 8)) << c << " " << r;
      EXPECT_TRUE(WithinTolerance(rThresholdRelL((1 + r) * c, c, r), 0.95, 8)) << c << " " << r;
      // For c = 2 and r = 1 the point is 2 + 2002 = 2004, far enough above that the result is
      // exactly 1.
      EXPECT_EQ(rThresholdRelL(c + 1001 * r * c, c, r), 1.0);
      EXPECT_EQ(rThresholdRelL(c * 1e-6, c, r), 0.0);
    }
  }
  // Arguments by magnitude, ends exchanged, c clamped into the range.
  EXPECT_EQ(rThresholdL(3, -4, 2, 1, 2), rThresholdL(3, 1, 2, 4, 2));
  // Only the third argument differs: 0.1 lies below the lower end 1 and must act as 1 itself.
  EXPECT_EQ(rThresholdL(1, 1, 0.1, 4, 2), rThresholdL(1, 1, 1, 4, 2));
}

TEST(ShapeFunctions, Tapers) {
  CheckSameValues({
      {"Lo(0, 1, 2)", rSmoothLoBoundTaper(0, 1, 2), 1.0},
      {"Lo(-0.5, 1, 2)", rSmoothLoBoundTaper(-0.5, 1, 2), -1.0625},
      {"Lo(5, 1, 2)", rSmoothLoBoundTaper(5, 1, 2), 5.0},
      {"Hi(3, 10, 2)", rSmoothHiBoundTaper(3, 10, 2), 3.0},
      {"Hi(-3, 10, 2)", rSmoothHiBoundTaper(-3, 10, 2), -3.0},
      {"Hi(5, 10, 2)", rSmoothHiBoundTaper(5, 10, 2), 5.0},
  });
  // A point far above the bound of 10 must approach it from below; here it lands 25e-9 short of
  // it.
  const f64 far = rSmoothHiBoundTaper(1e9, 10, 2);
  EXPECT_LT(far, 10.0);
  EXPECT_TRUE(WithinTolerance(far, 10 - 25e-9, 2));
  // Beyond 1e154 the square (x - t)^2 of the textbook form would overflow.
  EXPECT_EQ(rSmoothHiBoundTaper(1e300, 10, 2), 10.0);
  // The bound works on magnitude, so a huge negative input goes to -10.
  EXPECT_EQ(rSmoothHiBoundTaper(-1e300, 10, 2), -10.0);
  // The interval taper keeps the identity between lo + s (hi - lo) and hi - s (hi - lo).
  for (f64 x : {1.0, 2.0, 2.5}) EXPECT_NEAR(rSmoothIntervalTaper(x, 0.5, 3, 0.2), x, 1e-15) << x;
  // The ends of the interval taper are checked only loosely: a point below the interval stays
  // positive, a far point stays below 6.
  EXPECT_GT(rSmoothIntervalTaper(0.0, 0.5, 3, 0.2), 0.0);
  EXPECT_LT(rSmoothIntervalTaper(1e6, 0.5, 3, 0.2), 6.0);
}

}  // namespace
