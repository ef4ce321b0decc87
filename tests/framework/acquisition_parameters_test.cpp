// The acquisition parameters read as numbers from a set's parameter text: the values an import
// writes, and the gradient list with every way its text can fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/acquisition_parameters.h"
#include "runtime/special_reals.h"

namespace {

using vo::AcquisitionParameters;

TEST(AcquisitionParameters, ReadsTheValuesAsNumbers) {
  cVoAsciPars pars;
  for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
           {"SW", "5000.5"}, {"SF", "500.13"}, {"F1", "1234.5"}, {"SYF1", "500.1312345"}, {"LITDEL", "0.002"},
           {"BIGDEL", "(DIFFT-GREC/2)"}, {"GREC", "0.0002"}, {"DIFFT", "0.1"}, {"PW90", "10.5"}, {"PW180", "21"},
           {"PGRAD", "1000"}, {"BINI", "2"}, {"BEND", "50"}})
    ASSERT_EQ(pars.AppendKey(key, value, nullptr), 0u);
  const AcquisitionParameters a(pars);
  const vo::SpectrometerFrequencies f = a.Frequencies();
  EXPECT_EQ(f.spectralWidth, 5000.5);
  EXPECT_EQ(f.baseFrequency, 500.13);
  EXPECT_EQ(f.carrierOffset, 1234.5);
  EXPECT_EQ(f.observeFrequency, 500.1312345);
  EXPECT_EQ(a.ObserveFrequency(), 500.1312345);
  EXPECT_EQ(a.GradientPulseLength(), 0.002);
  EXPECT_EQ(a.DiffusionDelay(), 0.1 - 0.0002 / 2) << "a value may be an expression of other keys";
  EXPECT_EQ(a.RecoveryDelay(), 0.0002);
  EXPECT_EQ(a.DiffusionTime(), 0.1);
  EXPECT_TRUE(a.StatesDiffusionDelays());
  EXPECT_EQ(a.Pulse90(), 10.5);
  EXPECT_EQ(a.Pulse180(), 21.0);
  EXPECT_EQ(a.GradientPulseWidth(), 1000.0);
  EXPECT_EQ(a.FirstGradient(), 2.0);
  EXPECT_EQ(a.LastGradient(), 50.0);
  EXPECT_FALSE(a.HasGradientList());
}

// An import of an unknown pulse program states the delays without a value: they read as NaN,
// but are there; a set without them does not state them.
TEST(AcquisitionParameters, MissingAndEmptyValues) {
  cVoAsciPars pars;
  ASSERT_EQ(pars.AppendKey("LITDEL", "", nullptr), 0u);
  ASSERT_EQ(pars.AppendKey("BIGDEL", "", nullptr), 0u);
  const AcquisitionParameters a(pars);
  EXPECT_TRUE(a.StatesDiffusionDelays());
  EXPECT_TRUE(rIsNAN(a.GradientPulseLength()));
  EXPECT_TRUE(rIsNAN(a.DiffusionDelay()));
  const vo::SpectrometerFrequencies f = a.Frequencies();
  for (f64 v : {f.spectralWidth, f.baseFrequency, f.carrierOffset, f.observeFrequency, a.Pulse90(), a.FirstGradient()})
    EXPECT_TRUE(rIsNAN(v));
  ASSERT_EQ(pars.DeleteKey("BIGDEL"), 0u);
  EXPECT_FALSE(a.StatesDiffusionDelays());
}

TEST(AcquisitionParameters, GradientList) {
  struct Case {
    const char* text;  // null: no list
    u64 count;
    ErrorCode status;
    std::vector<f64> values;  // when read
  };
  const Case cases[] = {
      {"1 2 3", 3, 0, {1, 2, 3}},
      {"1,2,3", 3, 0, {1, 2, 3}},
      {" 1.5\t2e1 , -3 ,", 3, 0, {1.5, 20, -3}},
      {"", 0, 0, {}},
      {"7", 1, 0, {7}},
      {nullptr, 3, VO_ERR_MISSING_PARAMETERS, {}},
      {"1 2", 3, VO_ERR_ILLEGAL_PARAMETERS, {}},      // too few
      {"1 2 3 4", 3, VO_ERR_ILLEGAL_PARAMETERS, {}},  // too many
      {"", 3, VO_ERR_ILLEGAL_PARAMETERS, {}},
      {"1 x 3", 3, VO_ERR_ILLEGAL_PARAMETERS, {}},    // a word that is no number
      {"1 2;3", 3, VO_ERR_ILLEGAL_PARAMETERS, {}},
      {"1 nan 3", 3, VO_ERR_ILLEGAL_PARAMETERS, {}},
      {"1 1e400 3", 3, VO_ERR_ILLEGAL_PARAMETERS, {}},  // beyond the reals
      {"(1+1) 2 3", 3, VO_ERR_ILLEGAL_PARAMETERS, {}},  // a list holds numbers, not expressions
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(no list)");
    cVoAsciPars pars;
    ASSERT_EQ(pars.AppendKey("SW", "5000", nullptr), 0u);
    if (c.text) {
      ASSERT_EQ(pars.AppendKey(kGradientListKey, c.text, nullptr), 0u);
    }
    ASSERT_EQ(pars.AppendKey("BINI", "2", nullptr), 0u);
    const AcquisitionParameters a(pars);
    EXPECT_EQ(a.HasGradientList(), c.text != nullptr);
    std::vector<f64> out(c.count + 1, -1.0);
    EXPECT_EQ(a.GradientList(c.count, out.data()), c.status);
    if (c.status == 0) {
      EXPECT_EQ(std::vector<f64>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c.count)), c.values);
      EXPECT_EQ(out[c.count], -1.0) << "nothing past the count";
    }
  }
}

}  // namespace
