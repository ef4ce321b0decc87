// The property records: erasure, invalid parameters, the fields that exist only for some
// parameters, the exact values of each record, and the console print. The fields with
// non-trivial values are checked against the reference tables in probability_reference_test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/runtime/console_capture.h"
#include "runtime/number_text.h"
#include "scalar/distribution_properties.h"
#include "scalar/distributions.h"
#include "tests/scalar/reference_check.h"

namespace {

using scalar_test::kInf;
using scalar_test::SameValue;

// True only when each of the nineteen real fields listed below is NaN; Flags is left out, and the
// callers compare it on its own.
bool AllValuesNaN(const PdProps& r) {
  const f64 values[] = {r.SupportLow, r.SupportHigh, r.Mode, r.ModeDensity, r.Mean, r.MeanDensity, r.Median,
                        r.MedianDensity, r.StdDev, r.Variance, r.MeanAbsDev, r.HalfHeightWidth, r.LowerInflex,
                        r.UpperInflex, r.NhciWidth, r.NhciCenter, r.Skewness, r.ExKurtosis, r.Entropy};
  for (f64 v : values)
    if (!std::isnan(v)) return false;
  return true;
}

TEST(PropertyRecords, InvalidParametersLeaveTheRecordErased) {
  PdProps r;
  // Each run first plants Flags = 7 and Mean = 1.0, so a function that returned early without
  // writing the record would leave them behind and fail; the lambda shares r by reference with the
  // fill it calls.
  const auto erasedAfter = [&r](auto fill) {
    r.Flags = 7;
    r.Mean = 1.0;
    fill();
    return r.Flags == kPdPropsErased && AllValuesNaN(r);
  };
  EXPECT_TRUE(erasedAfter([&] { pDPropsErase(&r); }));
  EXPECT_TRUE(erasedAfter([&] { pPropsUniform(0, 0, &r); }));
  EXPECT_TRUE(erasedAfter([&] { pPropsNormal(0, -1, &r); }));
  EXPECT_TRUE(erasedAfter([&] { pPropsCauchy(0, 0, &r); }));
  EXPECT_TRUE(erasedAfter([&] { pPropsExponential(0, &r); }));
  EXPECT_TRUE(erasedAfter([&] { pPropsStudent(0, 0, 1, &r); }));
  EXPECT_TRUE(erasedAfter([&] { pPropsStudent(3, 0, 0, &r); }));
  EXPECT_TRUE(erasedAfter([&] { pPropsChiSquare(0, &r); }));
  EXPECT_TRUE(erasedAfter([&] { pPropsFisherSnedecor(1, 0, &r); }));
  EXPECT_TRUE(erasedAfter([&] { pPropsBeta(-1, 2, &r); }));
  EXPECT_TRUE(erasedAfter([&] { pPropsPoisson(0, &r); }));
  EXPECT_TRUE(erasedAfter([&] { pPropsBernoulli(1.5, &r); }));
  pDPropsErase(nullptr);  // nothing to erase, nothing touched
  pPropsNormal(0, 1, nullptr);
}

TEST(PropertyRecords, UniformNormalCauchyExponential) {
  PdProps r;
  // The second argument is the full width: center 0 and width 2 give the support [-1, 1], the
  // variance 2^2/12 = 1/3 and the entropy ln 2.
  pPropsUniform(0, 2, &r);
  EXPECT_EQ(r.Flags, 0u);
  EXPECT_EQ(r.SupportLow, -1.0);
  EXPECT_EQ(r.SupportHigh, 1.0);
  EXPECT_DOUBLE_EQ(r.Variance, 1.0 / 3.0);
  EXPECT_EQ(r.ExKurtosis, -1.2);
  EXPECT_DOUBLE_EQ(r.Entropy, std::log(2.0));
  EXPECT_EQ(r.LowerInflex, -1.0);
  EXPECT_EQ(r.NhciWidth, 1.0);

  pPropsNormal(0, 1, &r);
  EXPECT_EQ(r.NhciWidth, 1.3489795003921634);
  EXPECT_EQ(r.Entropy, 1.4189385332046727);
  EXPECT_EQ(r.SupportLow, -kInf);
  EXPECT_EQ(r.Skewness, 0.0);

  // Cauchy with location 1 and scale 2: the undefined mean is reported as NaN while the spread is
  // reported as infinite; the width at half height is twice the scale, 4, and the median is the
  // location.
  pPropsCauchy(1, 2, &r);
  EXPECT_TRUE(std::isnan(r.Mean));
  EXPECT_TRUE(std::isnan(r.MeanDensity));
  EXPECT_EQ(r.Variance, kInf);
  EXPECT_EQ(r.StdDev, kInf);
  EXPECT_TRUE(std::isnan(r.Skewness));
  EXPECT_EQ(r.HalfHeightWidth, 4.0);
  EXPECT_EQ(r.Median, 1.0);

  // The mean absolute deviation about the mean is 2/(e lambda), not the standard deviation.
  pPropsExponential(2, &r);
  // With lambda = 2 the expected value is 2/(e 2) = 1/e, about 0.368, whereas the standard
  // deviation would be 1/lambda = 0.5.
  EXPECT_DOUBLE_EQ(r.MeanAbsDev, 2.0 / (std::exp(1.0) * 2.0));
  EXPECT_EQ(r.Mode, 0.0);
  EXPECT_EQ(r.ModeDensity, 2.0);
  EXPECT_EQ(r.NhciCenter, 0.5 * r.Median);
}

TEST(PropertyRecords, FieldsThatExistOnlyForSomeParameters) {
  PdProps r;
  // With nu = 1 the moments do not exist and come out as NaN, yet the entropy is still finite.
  pPropsStudent(1, 0, 1, &r);
  for (f64 v : {r.Mean, r.MeanDensity, r.Variance, r.StdDev, r.MeanAbsDev, r.Skewness, r.ExKurtosis})
    EXPECT_TRUE(std::isnan(v));
  EXPECT_FALSE(std::isnan(r.Entropy));
  pPropsStudent(5, 0, 1, &r);
  EXPECT_EQ(r.Skewness, 0.0);
  EXPECT_EQ(r.ExKurtosis, 6.0);
  pPropsStudent(4.5, 3, 1, &r);
  // The mode is the location mu = 3, so ModeDensity must match the density evaluated there with nu
  // = 4.5 and sigma = 1.
  EXPECT_EQ(r.ModeDensity, pDfStudent(3, 4.5, 3, 1));
  // The scale enters the entropy as ln sigma, as for every scaled distribution.
  PdProps scaled;
  pPropsStudent(4.5, 3, 10, &scaled);
  EXPECT_NEAR(scaled.Entropy - r.Entropy, std::log(10.0), 1e-14);

  // One degree of freedom puts the mode at 0, where the density has a pole, reported as NaN rather
  // than infinity; two degrees give the finite value 1/2.
  pPropsChiSquare(1, &r);
  EXPECT_EQ(r.Mode, 0.0);
  EXPECT_TRUE(std::isnan(r.ModeDensity));
  EXPECT_TRUE(std::isnan(r.MeanAbsDev));
  pPropsChiSquare(2, &r);
  EXPECT_EQ(r.ModeDensity, 0.5);

  // F(2, 7) has density 1 at its mode 0; F(1, 2) reports no mode, and with d2 = 2 neither the mean
  // d2/(d2 - 2) nor the variance exists.
  pPropsFisherSnedecor(2, 7, &r);
  EXPECT_EQ(r.Mode, 0.0);
  EXPECT_EQ(r.ModeDensity, 1.0);
  pPropsFisherSnedecor(1, 2, &r);
  EXPECT_TRUE(std::isnan(r.Mode));
  EXPECT_TRUE(std::isnan(r.Mean));
  EXPECT_TRUE(std::isnan(r.Variance));

  pPropsBeta(0.5, 0.5, &r);  // U-shaped: no mode, no inflection points
  EXPECT_TRUE(std::isnan(r.Mode));
  EXPECT_TRUE(std::isnan(r.LowerInflex));
  EXPECT_TRUE(std::isnan(r.UpperInflex));
  EXPECT_NEAR(r.Median, 0.5, 1e-15);
}

TEST(PropertyRecords, DiscreteRecords) {
  PdProps r;
  pPropsBernoulli(0.3, &r);
  EXPECT_EQ(r.Flags, 1u);
  // ModeDensity is checked as p^2 + (1 - p)^2 = 0.09 + 0.49 = 0.58 for p = 0.3.
  EXPECT_EQ(r.Mode, 0.3);
  EXPECT_EQ(r.NhciCenter, 0.0);
  EXPECT_DOUBLE_EQ(r.ModeDensity, 0.3 * 0.3 + 0.7 * 0.7);
  pPropsBernoulli(0.5, &r);
  EXPECT_EQ(r.NhciCenter, 1.0);
  // A certain outcome has no uncertainty: 0 ln 0 counts as 0.
  pPropsBernoulli(0.0, &r);
  EXPECT_EQ(r.Entropy, 0.0);
  pPropsBernoulli(1.0, &r);
  EXPECT_EQ(r.Entropy, 0.0);

  pPropsPoisson(0.5, &r);
  EXPECT_EQ(r.Flags, 1u);
  EXPECT_EQ(r.LowerInflex, 0.0);
  EXPECT_TRUE(std::isnan(r.Entropy));
  // The median is the smallest count whose distribution function reaches 1/2: never negative
  // for a small mean, and 1 just above ln 2.
  const struct {
    f64 lambda, median;
  } medians[] = {{0.01, 0}, {0.05, 0}, {0.69, 0}, {0.6932, 1}, {0.694, 1}, {1.0, 1}, {2.0, 2}, {1e4, 1e4}};
  for (const auto& m : medians) {
    pPropsPoisson(m.lambda, &r);
    EXPECT_EQ(r.Median, m.median) << m.lambda;
  }
}

TEST(SingleProperties, ValuesAndChecks) {
  // Arguments are shape k, then scale lambda: k = 1 puts the mode at 0 whatever the scale, and a
  // negative shape or scale gives NaN.
  EXPECT_EQ(pModeWeibull(1, 3), 0.0);
  EXPECT_TRUE(std::isnan(pModeWeibull(2, -1)));
  EXPECT_TRUE(std::isnan(pMeanWeibull(-1, 1)));
  EXPECT_TRUE(std::isnan(pMedianWeibull(1, -1)));
  EXPECT_DOUBLE_EQ(pMeanWeibull(1, 2.5), 2.5);  // the exponential distribution
  EXPECT_DOUBLE_EQ(pVarianceMaxwellBoltzmann(1), (3 * M_PI - 8) / M_PI);
  EXPECT_TRUE(std::isnan(pMeanMaxwellBoltzmann(-1)));
  EXPECT_TRUE(std::isnan(pEntropyMaxwellBoltzmann(-1)));
  EXPECT_TRUE(std::isnan(pVarianceLogistic(0)));
  EXPECT_TRUE(std::isnan(pEntropyLogistic(-1)));
  // The Bernoulli Fisher information 1/(p(1 - p)) gives 1/(0.5 0.5) = 4, and NaN at p = 0 or 1,
  // where the denominator is zero.
  EXPECT_EQ(pFisherInfoBernoulli(0.5), 4.0);
  EXPECT_TRUE(std::isnan(pFisherInfoBernoulli(0)));
  EXPECT_TRUE(std::isnan(pFisherInfoBernoulli(1)));
}

TEST(PropertyRecords, ConsolePrintOfAnErasedRecord) {
  PdProps r;
  pDPropsErase(&r);
  vo_test::PipeConsole console;
  CoutPdPropsA("Erased", &r);
  const std::string text = console.Output();
  // rfind with start position 0 matches only at the front, so the text must begin with the label
  // line followed by the Flags line.
  EXPECT_EQ(text.rfind("Erased\n Flags = 4294967040", 0), 0u) << text;
  EXPECT_NE(text.find("\n SupportLow = NaN\n SupportHigh = NaN\n Mode = NaN\n ModeDensity = NaN"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n ExKurtosis = NaN\n Entropy = NaN"), std::string::npos) << text;
  EXPECT_NE(text.back(), '\n');  // no final line feed
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  // The label line and twenty field lines (Flags plus the nineteen reals) are joined by line feeds
  // with none after the last, so exactly twenty line feeds appear.
  EXPECT_EQ(lines, 20u);
}

TEST(PropertyRecords, WideConsolePrintWritesTheValues) {
  PdProps r;
  pPropsUniform(0, 2, &r);
  vo_test::PipeConsole console;
  CoutPdProps(u"Uniform", &r);
  const std::string text = console.Output();
  // Each value as the wide CoutReal writes it with every digit.
  const auto line = [](const char* label, f64 v) {
    wch digits[64] = {};
    RealToBuffer(v, digits, 0, 10);
    std::string text = std::string("\n ") + label + " = ";
    for (const wch* c = digits; *c; ++c) text += static_cast<char>(*c);
    return text;
  };
  const std::string expected = "Uniform" + line("Flags", 0) + line("SupportLow", -1) + line("SupportHigh", 1) +
                               line("Mode", 0) + line("ModeDensity", 0.5);
  EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
  EXPECT_NE(text.find(line("ExKurtosis", -1.2) + line("Entropy", std::log(2.0))), std::string::npos) << text;
}

}  // namespace
