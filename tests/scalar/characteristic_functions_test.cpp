// The conventions of the characteristic and moment-generating functions; their values are
// checked against numerical expectations in probability_reference_test.
#include "scalar/characteristic_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

TEST(CharacteristicFunctions, OneAtZeroForValidParameters) {
  const std::vector<COMPLEX> atZero = {pcChfBernoulli(0, 0.3),    pcChfCauchy(0, 2, 3),  pcChfExponential(0, 1.5),
                                       pcChfNormal(0, -1, 2),     pcChfPoisson(0, 4.5),  pcChfUniform(0, 2, 5)};
  for (const COMPLEX& z : atZero) {
    EXPECT_EQ(z.re, 1.0);
    EXPECT_EQ(z.im, 0.0);
  }
}

TEST(CharacteristicFunctions, InvalidParametersAndSpecialCases) {
  const COMPLEX e = pcChfExponential(1.0, 0.0);
  EXPECT_TRUE(std::isnan(e.re));
  EXPECT_EQ(e.im, 0.0);
  const COMPLEX p = pcChfPoisson(1.0, -1.0);
  EXPECT_TRUE(std::isnan(p.re));
  EXPECT_EQ(p.im, 0.0);
  for (f64 t : {-3.0, 0.5, 100.0}) {
    const COMPLEX z = pcChfPoisson(t, 0.0);
    EXPECT_EQ(z.re, 1.0);
    EXPECT_EQ(z.im, 0.0);
  }
  // The Cauchy decay takes |t|.
  const COMPLEX minus = pcChfCauchy(-1, 0, 1), plus = pcChfCauchy(1, 0, 1);
  EXPECT_DOUBLE_EQ(minus.re, std::exp(-1.0));
  EXPECT_EQ(minus.im, 0.0);
  EXPECT_EQ(minus.re, plus.re);
  // Far beyond the rate the value is (1 + i r)/(1 + r^2), r = t/lambda, without the overflow
  // of lambda^2 + t^2.
  const COMPLEX far = pcChfExponential(1e160, 1.0);
  EXPECT_DOUBLE_EQ(far.im, 1e-160);
}

TEST(MomentGeneratingFunctions, ClosedFormsAndTheirDomains) {
  EXPECT_TRUE(std::isnan(pMgfExponential(2.0, 2.0)));
  EXPECT_TRUE(std::isnan(pMgfExponential(0.5, 0.0)));
  EXPECT_DOUBLE_EQ(pMgfExponential(1.0, 2.0), 2.0);
  for (f64 t : {-1.0, 0.0, 3.0}) EXPECT_TRUE(std::isnan(pMgfCauchy(t, 0, 1)));
  for (f64 p : {0.0, 0.4, 1.0}) EXPECT_EQ(pMgfBernoulli(0, p), 1.0);
  EXPECT_TRUE(std::isnan(pMgfPoisson(1, -1)));
  EXPECT_EQ(pMgfPoisson(3, 0), 1.0);
  EXPECT_TRUE(std::isnan(pMgfUniform(1, 0, 0)));
  EXPECT_EQ(pMgfUniform(0, 3, 2), 1.0);
  EXPECT_TRUE(std::isnan(pMGFLogistic(1.0, 0, 1)));  // t = 1/s
  EXPECT_TRUE(std::isnan(pMGFLogistic(-2.0, 0, 1)));
  EXPECT_TRUE(std::isnan(pMGFLogistic(0.1, 0, 0)));
  EXPECT_EQ(pMGFLogistic(0, 5, 2), 1.0);  // B(1, 1)
}

TEST(MomentGeneratingFunctions, WeibullSeriesAndItsLimits) {
  EXPECT_DOUBLE_EQ(pMGfWeibull(0.5, 1, 1), 2.0);  // the exponential case 1/(1 - lambda t)
  EXPECT_DOUBLE_EQ(pMGfWeibull(0.25, 1, 2), 2.0);
  EXPECT_TRUE(std::isnan(pMGfWeibull(1.0, 1, 1)));  // diverges
  EXPECT_TRUE(std::isnan(pMGfWeibull(0.5, 0.5, 1)));
  EXPECT_TRUE(std::isnan(pMGfWeibull(0.5, 2, -1)));
  EXPECT_EQ(pMGfWeibull(0, 2, 1), 1.0);
  // k = 2, lambda = 1: M(t) = 1 + t sqrt(pi)/2 e^(t^2/4) (1 + erf(t/2)).
  for (f64 t : {-3.0, -0.2, 0.7, 4.0}) {
    const f64 want = 1 + t * std::sqrt(M_PI) / 2 * std::exp(t * t / 4) * std::erfc(-t / 2);
    EXPECT_NEAR(pMGfWeibull(t, 2, 1), want, 1e-13 * std::fabs(want)) << t;
  }
  // Close to k = 1 with t lambda > 1 the expectation lies beyond the doubles: reported as
  // NaN, not as the partial sum of a series that has not converged.
  EXPECT_TRUE(std::isnan(pMGfWeibull(5.0, 1.05, 1)));
}

}  // namespace
