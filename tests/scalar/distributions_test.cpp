// The conventions of the distribution functions (invalid parameters, the ends of the support,
// quantiles at p = 0 and 1, the order of the checks), quantiles that invert their distribution
// functions, and the values that used to be lost to cancellation or overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "scalar/distributions.h"
#include "tests/scalar/reference_check.h"

namespace {

using scalar_test::kInf;
using scalar_test::kNaN;
using scalar_test::SameValue;

// A table row: the label printed on failure, the call wrapped so that it runs only inside
// CheckCases, and the expected value, compared through SameValue so that a NaN expectation matches
// a NaN result.
struct Case {
  const char* what;
  std::function<f64()> call;
  f64 expected;  // NaN: NaN; otherwise exactly this value
};

// Every case is evaluated even after an earlier one fails, and its label is streamed only when it
// fails.
void CheckCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_TRUE(SameValue(c.call(), c.expected)) << c.what;
}

// The quantile ends are checked before the parameters: with a scale of 0 or below, p = 1 still
// returns +inf (normal, Cauchy, exponential) and p = 0 still returns -inf (logistic), while an
// inner p such as 0.5 or 0.3 gives NaN. In the Beta density the parameter check comes first, so a
// = 0 gives NaN even at x = -1, outside the support.
TEST(DistributionConventions, InvalidParametersSupportEndsAndQuantileEnds) {
  // At a jump the uniform density takes the mean of both sides, 0.5 at the ends of [0, 1]; Weibull
  // at 0 gives infinity for k < 1, 1/lambda = 0.25 for k = 1 and 0 for k > 1; the chi-square
  // density at 0 is NaN for n = 1, 0.5 for n = 2 and 0 for n = 3; a Poisson with lambda = 0 puts
  // all its mass on 0.
  CheckCases({
      {"pQfNormal0(0)", [] { return pQfNormal0(0.0); }, -kInf},
      {"pQfNormal0(1)", [] { return pQfNormal0(1.0); }, kInf},
      {"pQfNormal0(1.5)", [] { return pQfNormal0(1.5); }, kNaN},
      {"pQfNormal0(-0.1)", [] { return pQfNormal0(-0.1); }, kNaN},
      {"pQfNormal0(0.5)", [] { return pQfNormal0(0.5); }, 0.0},
      {"pQfNormal(1, 3, 0)", [] { return pQfNormal(1.0, 3.0, 0.0); }, kInf},
      {"pDfNormal sigma 0", [] { return pDfNormal(1.0, 0.0, 0.0); }, kNaN},
      {"pCfNormal sigma 0", [] { return pCfNormal(1.0, 0.0, 0.0); }, kNaN},
      {"pCfNormal0(-inf)", [] { return pCfNormal0(-kInf); }, 0.0},
      {"pCfNormal0(inf)", [] { return pCfNormal0(kInf); }, 1.0},
      {"pDfCauchy gamma 0", [] { return pDfCauchy(0.0, 0.0, 0.0); }, kNaN},
      {"pCfCauchy gamma -1", [] { return pCfCauchy(0.0, 0.0, -1.0); }, kNaN},
      {"pQfCauchy0(0)", [] { return pQfCauchy0(0.0); }, -kInf},
      {"pQfCauchy(1, 0, -1)", [] { return pQfCauchy(1.0, 0.0, -1.0); }, kInf},
      {"pQfCauchy0(0.5)", [] { return pQfCauchy0(0.5); }, 0.0},
      {"pDfExponential0(-1)", [] { return pDfExponential0(-1.0); }, kNaN},
      {"pCfExponential0(-1)", [] { return pCfExponential0(-1.0); }, 0.0},
      {"pDfExponential(-1, 2)", [] { return pDfExponential(-1.0, 2.0); }, kNaN},
      {"pDfExponential lambda 0", [] { return pDfExponential(1.0, 0.0); }, kNaN},
      {"pCfExponential lambda -1", [] { return pCfExponential(1.0, -1.0); }, kNaN},
      {"pQfExponential(1, -1)", [] { return pQfExponential(1.0, -1.0); }, kInf},
      {"pQfExponential(0.5, -1)", [] { return pQfExponential(0.5, -1.0); }, kNaN},
      {"pQfExponential(2, 1)", [] { return pQfExponential(2.0, 1.0); }, kNaN},
      {"pQfExponential0(0)", [] { return pQfExponential0(0.0); }, 0.0},
      {"pDfUniform0(0)", [] { return pDfUniform0(0.0); }, 0.5},
      {"pDfUniform0(1)", [] { return pDfUniform0(1.0); }, 0.5},
      {"pDfUniform0(0.3)", [] { return pDfUniform0(0.3); }, 1.0},
      {"pDfUniform0(1.1)", [] { return pDfUniform0(1.1); }, 0.0},
      {"pDfUniform0(-0.1)", [] { return pDfUniform0(-0.1); }, 0.0},
      {"pDfUniform(2, 2, 4)", [] { return pDfUniform(2.0, 2.0, 4.0); }, 0.25},
      {"pDfUniform w 0", [] { return pDfUniform(2.0, 2.0, 0.0); }, kNaN},
      {"pCfUniform(c, c, w)", [] { return pCfUniform(7.0, 7.0, 3.0); }, 0.5},
      {"pCfUniform0(-1)", [] { return pCfUniform0(-1.0); }, 0.0},
      {"pCfUniform0(2)", [] { return pCfUniform0(2.0); }, 1.0},
      {"pQfUniform(0, 1, 2)", [] { return pQfUniform(0.0, 1.0, 2.0); }, 0.0},
      {"pQfUniform(1, 1, 2)", [] { return pQfUniform(1.0, 1.0, 2.0); }, 2.0},
      {"pQfUniform0(1.2)", [] { return pQfUniform0(1.2); }, kNaN},
      {"pDfLogistic s 0", [] { return pDfLogistic(0.0, 0.0, 0.0); }, kNaN},
      {"pCfULogistic s -1", [] { return pCfULogistic(0.0, 0.0, -1.0); }, kNaN},
      {"pQfLogistic(0.5, 3, 2)", [] { return pQfLogistic(0.5, 3.0, 2.0); }, 3.0},
      {"pQfLogistic(0, 3, -2)", [] { return pQfLogistic(0.0, 3.0, -2.0); }, -kInf},
      {"pQfLogistic(0.3, 3, -2)", [] { return pQfLogistic(0.3, 3.0, -2.0); }, kNaN},
      {"pCfWeibull(-1)", [] { return pCfWeibull(-1.0, 2.0, 1.0); }, 0.0},
      {"pCfUWeibull(-1)", [] { return pCfUWeibull(-1.0, 2.0, 1.0); }, 1.0},
      {"pDfWeibull(-1)", [] { return pDfWeibull(-1.0, 2.0, 1.0); }, 0.0},
      {"pDfWeibull(0) k < 1: pole", [] { return pDfWeibull(0.0, 0.5, 1.0); }, kInf},
      {"pDfWeibull(0) k = 1", [] { return pDfWeibull(0.0, 1.0, 4.0); }, 0.25},
      {"pDfWeibull(0) k > 1", [] { return pDfWeibull(0.0, 2.0, 4.0); }, 0.0},
      {"pDfWeibull k < 0", [] { return pDfWeibull(1.0, -1.0, 1.0); }, kNaN},
      {"pCfWeibull lambda < 0", [] { return pCfWeibull(1.0, 1.0, -1.0); }, kNaN},
      {"pCfUWeibull lambda < 0", [] { return pCfUWeibull(1.0, 1.0, -1.0); }, kNaN},
      {"pDfMaxwellBoltzmann(0)", [] { return pDfMaxwellBoltzmann(0.0, 1.0); }, kNaN},
      {"pCfMaxwellBoltzmann a 0", [] { return pCfMaxwellBoltzmann(1.0, 0.0); }, kNaN},
      {"pDfStudent nu 0", [] { return pDfStudent(0.0, 0.0, 0.0, 1.0); }, kNaN},
      {"pCfStudent sigma 0", [] { return pCfStudent(0.0, 3.0, 0.0, 0.0); }, kNaN},
      {"pCfStudent at the location", [] { return pCfStudent(2.5, 3.0, 2.5, 7.0); }, 0.5},
      {"pQfStudent(0.5) is mu exactly", [] { return pQfStudent(0.5, 3.0, 1.25, 9.0); }, 1.25},
      {"pQfStudent(0)", [] { return pQfStudent(0.0, 3.0, 1.0, 1.0); }, -kInf},
      {"pQfStudent0(1)", [] { return pQfStudent0(1.0, 3.0); }, kInf},
      {"pQfStudent0(-1)", [] { return pQfStudent0(-1.0, 3.0); }, kNaN},
      {"pDfChiSquare n 0", [] { return pDfChiSquare(1.0, 0); }, kNaN},
      {"pDfChiSquare(0, 1): the pole", [] { return pDfChiSquare(0.0, 1); }, kNaN},
      {"pDfChiSquare(0, 2)", [] { return pDfChiSquare(0.0, 2); }, 0.5},
      {"pDfChiSquare(0, 3)", [] { return pDfChiSquare(0.0, 3); }, 0.0},
      {"pDfChiSquare(-1, 3)", [] { return pDfChiSquare(-1.0, 3); }, kNaN},
      {"pQfChiSquare(1, 4)", [] { return pQfChiSquare(1.0, 4); }, kInf},
      {"pQfChiSquare(0, 4)", [] { return pQfChiSquare(0.0, 4); }, 0.0},
      {"pQfChiSquare(1.5, 4)", [] { return pQfChiSquare(1.5, 4); }, kNaN},
      {"pDfFisherSnedecor(0, 2, d2)", [] { return pDfFisherSnedecor(0.0, 2.0, 7.0); }, 1.0},
      {"pDfFisherSnedecor(0, 3, d2)", [] { return pDfFisherSnedecor(0.0, 3.0, 7.0); }, 0.0},
      {"pDfFisherSnedecor(0, 1, d2)", [] { return pDfFisherSnedecor(0.0, 1.0, 7.0); }, kInf},
      {"pDfFisherSnedecor(-5, 2, d2)", [] { return pDfFisherSnedecor(-5.0, 2.0, 7.0); }, 1.0},
      {"pDfFisherSnedecor d2 0", [] { return pDfFisherSnedecor(1.0, 2.0, 0.0); }, kNaN},
      {"pQfFisherSnedecor(1)", [] { return pQfFisherSnedecor(1.0, 2.0, 3.0); }, kInf},
      {"pQfFisherSnedecor(0)", [] { return pQfFisherSnedecor(0.0, 2.0, 3.0); }, 0.0},
      {"pDfBeta(0, 0.5, 2)", [] { return pDfBeta(0.0, 0.5, 2.0); }, kInf},
      {"pDfBeta(1, 2, 0.5)", [] { return pDfBeta(1.0, 2.0, 0.5); }, kInf},
      {"pDfBeta(0, 1, 3)", [] { return pDfBeta(0.0, 1.0, 3.0); }, 3.0},
      {"pDfBeta(1, 2, 1)", [] { return pDfBeta(1.0, 2.0, 1.0); }, 2.0},
      {"pDfBeta(0, 2, 3)", [] { return pDfBeta(0.0, 2.0, 3.0); }, 0.0},
      {"pDfBeta(1.5, 2, 3)", [] { return pDfBeta(1.5, 2.0, 3.0); }, kNaN},
      {"pDfBeta a 0 before x", [] { return pDfBeta(-1.0, 0.0, 3.0); }, kNaN},
      {"pQfBeta(0)", [] { return pQfBeta(0.0, 2.0, 3.0); }, 0.0},
      {"pQfBeta(1)", [] { return pQfBeta(1.0, 2.0, 3.0); }, 1.0},
      {"pQfBeta(1.1)", [] { return pQfBeta(1.1, 2.0, 3.0); }, kNaN},
      {"pMfPoisson(0, 0)", [] { return pMfPoisson(0, 0.0); }, 1.0},
      {"pMfPoisson(3, 0)", [] { return pMfPoisson(3, 0.0); }, 0.0},
      {"pMfPoisson lambda < 0", [] { return pMfPoisson(3, -1.0); }, kNaN},
      {"pCfPoisson(5, 0)", [] { return pCfPoisson(5, 0.0); }, 1.0},
      {"pCfPoisson lambda < 0", [] { return pCfPoisson(5, -1.0); }, kNaN},
      {"pMfContPoisson(x, 0)", [] { return pMfContPoisson(2.5, 0.0); }, 0.0},
      {"pMfContPoisson(0, 0)", [] { return pMfContPoisson(0.0, 0.0); }, 1.0},
      {"pMfContPoisson(-1)", [] { return pMfContPoisson(-1.0, 2.0); }, kNaN},
      {"pCfContPoisson(-1)", [] { return pCfContPoisson(-1.0, 2.0); }, 0.0},
      {"pCfContPoisson lambda 0", [] { return pCfContPoisson(3.0, 0.0); }, 1.0},
      {"pMfBernoulli(2, 0.3)", [] { return pMfBernoulli(2, 0.3); }, 0.0},
      {"pMfBernoulli(1, 0.3)", [] { return pMfBernoulli(1, 0.3); }, 0.3},
      {"pMfBernoulli(0, 0.25)", [] { return pMfBernoulli(0, 0.25); }, 0.75},
      {"pMfBernoulli p > 1", [] { return pMfBernoulli(0, 1.5); }, kNaN},
      {"pCfBernoulli(0, 0.25)", [] { return pCfBernoulli(0, 0.25); }, 0.75},
      {"pCfBernoulli(5, 0.3)", [] { return pCfBernoulli(5, 0.3); }, 1.0},
      {"pCfBernoulli p < 0", [] { return pCfBernoulli(1, -0.1); }, kNaN},
  });
}

// A NaN parameter passes the checks (IEEE comparisons) and comes out of the formula as NaN.
TEST(DistributionConventions, NaNParametersGiveNaN) {
  const f64 n = kNaN;
  // The NaN sits in a different position in each call (location, scale, shape, degrees of freedom,
  // rate, either F parameter, either Beta shape), so each family's formula, not one shared check,
  // has to carry it through.
  const f64 values[] = {pDfNormal(1, 0, n),  pCfCauchy(1, 0, n),      pDfExponential(1, n), pCfLogistic(1, n, 1),
                        pDfWeibull(1, n, 1), pCfMaxwellBoltzmann(1, n), pDfStudent(1, n, 0, 1), pCfStudent0(1, n),
                        pQfStudent0(0.3, n), pDfFisherSnedecor(1, n, 2), pQfFisherSnedecor(0.3, 2, n),
                        pDfBeta(0.5, n, 2),  pQfBeta(0.3, 2, n),        pMfPoisson(2, n),      pCfContPoisson(1, n)};
  for (f64 v : values) EXPECT_TRUE(std::isnan(v));
}

TEST(DistributionConventions, QuantilesMirrorAboutTheLocation) {
  // Each p is a dyadic fraction, so 1 - p is exact (0.375 gives 0.625, and 2^-40 gives 1 - 2^-40
  // within 53 bits); the standard normal and Student quantiles must then be exact negatives of
  // each other, bit for bit.
  for (f64 p : {0x1p-40, 0.0078125, 0.25, 0.375, 0.4990234375}) {  // 1 - p exact
    EXPECT_EQ(pQfStudent0(p, 3.5), -pQfStudent0(1 - p, 3.5)) << p;
    // With mu = 2 and sigma = 0.5 both distances from the location go through a scale and a shift,
    // so they may differ by rounding, and only 8 eps absolute is allowed.
    EXPECT_NEAR(pQfStudent(p, 3.5, 2.0, 0.5) - 2.0, 2.0 - pQfStudent(1 - p, 3.5, 2.0, 0.5), 8 * scalar_test::kEpsilon)
        << p;
    EXPECT_EQ(pQfNormal0(p), -pQfNormal0(1 - p)) << p;
    EXPECT_DOUBLE_EQ(pQfLogistic(p, 0, 1), -pQfLogistic(1 - p, 0, 1)) << p;
  }
  // The standard Student quantile must equal the general one with mu = 0 and sigma = 1 exactly,
  // not merely to within rounding.
  EXPECT_EQ(pQfStudent0(0.3, 7.0), pQfStudent(0.3, 7.0, 0.0, 1.0));
}

// quantile(distribution(x)) gives x back wherever the distribution function keeps x's digits
// (it is not flat at x): below the median from the lower tail, whose value is exact there.
struct RoundTrip {
  const char* family;
  std::function<f64(f64)> cf;
  std::function<f64(f64)> qf;
  std::vector<f64> xs;
  // The allowed error is a multiple of eps relative to |x|; an x of 0 leaves no slack, so those
  // round trips must return exactly 0.
  f64 tolerance_eps;
};

TEST(DistributionQuantiles, InvertTheirDistributionFunctions) {
  // The points lie mostly below or close to the median, where the lower-tail value carries x's
  // digits; the tolerances widen where the tail formulas themselves lose digits, up to 1024 eps
  // for the heavy Student nu = 0.7 tail.
  const std::vector<RoundTrip> trips = {
      {"normal", [](f64 x) { return pCfNormal(x, 3, 2); }, [](f64 p) { return pQfNormal(p, 3, 2); },
       {-70, -20, -5, 0, 1, 2.9}, 64},
      {"Cauchy", [](f64 x) { return pCfCauchy(x, 1, 3); }, [](f64 p) { return pQfCauchy(p, 1, 3); },
       {-1e12, -300, -2, 0, 0.5}, 16},
      {"exponential", [](f64 x) { return pCfExponential(x, 0.7); }, [](f64 p) { return pQfExponential(p, 0.7); },
       {1e-300, 1e-10, 0.3, 1.0}, 16},
      {"logistic", [](f64 x) { return pCfLogistic(x, 1, 2); }, [](f64 p) { return pQfLogistic(p, 1, 2); },
       {-1000, -30, -2, -0.5, 0.9}, 16},
      // The power-law tail |t|^-nu: a value of 1e-170 carries about |nu ln w|/2 eps of error.
      {"Student nu 0.7", [](f64 x) { return pCfStudent(x, 0.7, 0, 1); }, [](f64 p) { return pQfStudent(p, 0.7, 0, 1); },
       {-1e250, -1e200, -1e20, -30, -1, -0.1}, 1024},
      {"Student nu 40", [](f64 x) { return pCfStudent0(x, 40); }, [](f64 p) { return pQfStudent0(p, 40); },
       {-60, -8, -1, -0.2}, 64},
      {"chi-square 5", [](f64 x) { return pCfChiSquare(x, 5); }, [](f64 p) { return pQfChiSquare(p, 5); },
       {1e-100, 1e-5, 0.5, 3.0}, 64},
      {"F 4, 9", [](f64 x) { return pCfFisherSnedecor(x, 4, 9); }, [](f64 p) { return pQfFisherSnedecor(p, 4, 9); },
       {1e-20, 1e-4, 0.2, 0.7}, 64},
      {"Beta 2.5, 0.5", [](f64 x) { return pCfBeta(x, 2.5, 0.5); }, [](f64 p) { return pQfBeta(p, 2.5, 0.5); },
       {1e-20, 1e-3, 0.3, 0.8}, 64},
  };
  for (const RoundTrip& t : trips) {
    for (f64 x : t.xs) {
      // The quantile is applied to the distribution function's own result, so a loss of digits in
      // either direction shows up in the difference from x.
      const f64 back = t.qf(t.cf(x));
      EXPECT_NEAR(back, x, t.tolerance_eps * scalar_test::kEpsilon * std::fabs(x)) << t.family << " at " << x;
    }
  }
}

// Values the textbook formulas lose: the lower tails as 1/2 + small or 1 - large, densities
// whose exponential overflows, and the Student distribution function of many degrees of
// freedom, whose Beta argument rounds to 1.
TEST(DistributionTails, KeepTheirRelativePrecision) {
  // The Cauchy lower tail is about 1/(pi |x|): at x = -1e10 that is 3.2e-11, which 1/2 +
  // atan(x)/pi would produce as a difference of numbers near 1/2, losing most digits.
  EXPECT_NEAR(pCfCauchy0(-1e10), 1 / (M_PI * 1e10), 1e-15 / (M_PI * 1e10));
  // In the inverse direction, p = 1e-20 must give -1/(pi p), about -3.2e19, to 1e-15 relative.
  EXPECT_NEAR(pQfCauchy0(1e-20), -1 / (M_PI * 1e-20), 1e-15 / (M_PI * 1e-20));
  // For small x, 1 - e^-x is about x; a plain 1 - exp(-1e-20) would round to 0, while 1e-20 is
  // required to 1e-16 relative.
  EXPECT_NEAR(pCfExponential0(1e-20), 1e-20, 1e-36);
  // std::exp(-800.0) underflows to 0 in double, so this check and the density check below demand
  // exactly 0, although an exponential of 800 overflows.
  EXPECT_NEAR(pCfLogistic(-800, 0, 1), std::exp(-800.0), 1e-15 * std::exp(-800.0));
  // The upper tail e^-40, about 4.2e-18, lies below eps, so 1 - F would be 0; the check requires
  // the full relative precision of the complement.
  EXPECT_NEAR(pCfULogistic(40, 0, 1), std::exp(-40.0), 1e-15 * std::exp(-40.0));
  EXPECT_NEAR(pDfLogistic(-800, 0, 1), std::exp(-800.0), 1e-15 * std::exp(-800.0));
  // Weibull with k = 2 and lambda = 1: 1 - e^(-x^2) at x = 1e-10 is x^2 = 1e-20, which a plain 1 -
  // exp would round to 0.
  EXPECT_NEAR(pCfWeibull(1e-10, 2, 1), 1e-20, 1e-35);
  // Maxwell-Boltzmann next to 0: sqrt(2/pi) (z^3/3 - z^5/10 + ...).
  EXPECT_NEAR(pCfMaxwellBoltzmann(1e-6, 1), std::sqrt(2 / M_PI) * (1e-18 / 3 - 1e-30 / 10), 1e-15 * 1e-18);
  // F quantiles far below the median follow the power law of the lower tail: F(1, 1) has the
  // distribution function (2/pi) atan(sqrt x), so x = (pi p/2)^2 for small p (to a few hundred
  // eps: the incomplete Beta function carries about |ln p| eps there).
  EXPECT_NEAR(pQfFisherSnedecor(1e-149, 1, 1), std::pow(M_PI * 1e-149 / 2, 2), 2e-13 * std::pow(M_PI * 1e-149 / 2, 2));
  // Far beyond 1e154, where nu/t^2 underflows, the tail is the power law of its leading term.
  const f64 far = pCfStudent0(-1e200, 0.7);
  // The far tail must not underflow to 0: |t|^-0.7 at 1e200 is of order 1e-140.
  EXPECT_GT(far, 0.0);
  // The quantile of that tiny probability must land back on -1e200 to 1e-13 relative, so both
  // directions follow the same power law.
  EXPECT_NEAR(pQfStudent0(far, 0.7), -1e200, 1e-13 * 1e200);
}

}  // namespace
