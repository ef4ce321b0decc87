// The acquisition parameters read as numbers from a set's parameter text: the values an import
// writes, the gradient list with every way its text can fail, and the block axis read from
// them and written back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/acquisition_parameters.h"
#include "realarray/grids.h"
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

// The parameters of the keys given, in their order.
cVoAsciPars ParametersOf(const std::vector<std::pair<const char*, const char*>>& keys) {
  cVoAsciPars pars;
  for (const auto& [key, value] : keys) EXPECT_EQ(pars.AppendKey(key, value, nullptr), 0u) << key;
  return pars;
}

// Which axis a set states, and where it places each block: a list that holds one number per
// block places every block at its own value, however unevenly spaced; without one, or with a
// list that does not fit, the blocks lie on the grid BGRD names.
TEST(BlockAxis, EachBlockWhereTheParametersPlaceIt) {
  using Kind = vo::BlockAxisKind;
  const f64 nan = ___NAN;
  const auto Log = [](u64 k) { return RArrGridValue(k, GRID_LOG, 3, 1e-10, 1e-8); };
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> keys;
    u64 count;
    Kind kind;
    u64 grid;
    std::string unit;
    std::vector<f64> values;  // Value(0), ..., Value(count - 1)
  };
  const Case cases[] = {
      {"an even ramp", {{"BINI", "2"}, {"BEND", "50"}, {"BGRD", "Lin"}, {"BUNIT", "G/cm"}}, 4, Kind::kGrid, GRID_LIN,
       "G/cm", {2, 18, 34, 50}},
      {"a repeated first step", {{"BINI", "2"}, {"BEND", "50"}, {"GRADLIST", "2 2 26 50"}, {"BGRD", "Lin"}}, 4,
       Kind::kMeasured, GRID_LIN, "", {2, 2, 26, 50}},
      {"a ramp even in g^2", {{"BINI", "1"}, {"BEND", "3"}, {"GRADLIST", "1, 2.2360679774997898, 3"}}, 3,
       Kind::kMeasured, GRID_LIN, "", {1, 2.2360679774997898, 3}},
      {"a list without ends", {{"GRADLIST", "5 1 3"}}, 3, Kind::kMeasured, GRID_LIN, "", {5, 1, 3}},
      {"a list of another length", {{"BINI", "1"}, {"BEND", "3"}, {"GRADLIST", "1 3"}}, 3, Kind::kListDoesNotFit,
       GRID_LIN, "", {1, 2, 3}},
      {"a logarithmic grid", {{"BINI", "1e-10"}, {"BEND", "1e-8"}, {"BGRD", "log"}, {"BUNIT", "cm^2/s"}}, 3,
       Kind::kGrid, GRID_LOG, "cm^2/s", {Log(0), Log(1), Log(2)}},
      {"a single block", {{"BINI", "7"}, {"BEND", "9"}}, 1, Kind::kGrid, GRID_LIN, "", {7}},
      {"no ends and no list", {{"BINI", "7"}}, 2, Kind::kNoRange, GRID_LIN, "", {nan, nan}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const cVoAsciPars pars = ParametersOf(c.keys);
    vo::BlockAxis axis;
    EXPECT_EQ(AcquisitionParameters(pars).ReadBlockAxis(c.count, &axis), c.kind);
    EXPECT_EQ(axis.grid, c.grid);
    EXPECT_EQ(axis.unit, c.unit);
    EXPECT_EQ(axis.count, c.count);
    EXPECT_EQ(axis.IsMeasured(), c.kind == Kind::kMeasured);
    const std::vector<f64> values = axis.Values();
    ASSERT_EQ(values.size(), c.values.size());
    for (u64 k = 0; k < values.size(); ++k) {
      if (rIsNAN(c.values[k])) {
        EXPECT_TRUE(rIsNAN(values[k])) << k;
      } else {
        EXPECT_EQ(values[k], c.values[k]) << k;
      }
    }
    EXPECT_TRUE(rIsNAN(axis.Value(c.count))) << "no block past the last";
  }
}

TEST(BlockAxis, ReversedTakesTheBlocksFromTheLast) {
  const vo::BlockAxis measured{GRID_LIN, 50, 2, 3, "G/cm", {50, 40, 2}};
  const vo::BlockAxis reversed = measured.Reversed();
  EXPECT_EQ(reversed.first, 2.0);
  EXPECT_EQ(reversed.last, 50.0);
  EXPECT_EQ(reversed.Values(), (std::vector<f64>{2, 40, 50}));
  const vo::BlockAxis grid{GRID_LIN, 50, 2, 3, "G/cm", {}};
  EXPECT_EQ(grid.Reversed().Values(), (std::vector<f64>{2, 26, 50}));
}

// What the writer leaves in the parameters reads back as the same axis, value for value; an
// axis without measured values removes the list the set held.
TEST(BlockAxis, WrittenAndReadBack) {
  const vo::BlockAxis axes[] = {
      {GRID_LIN, 2, 50, 4, "G/cm", {2, 2, 0.1 + 0.2, 50}},
      {GRID_LOG, 1e-8, 2.5e-5, 128, "cm^2/s", {}},
      {GRID_SQUARE, 1.0 / 3.0, 3, 5, "G/cm", {}},
  };
  for (const vo::BlockAxis& written : axes) {
    SCOPED_TRACE(written.grid);
    cVoAsciPars pars = ParametersOf({{"NBLK", "4"}, {"GRADLIST", "9 9 9 9"}, {"BINI", "9"}, {"BUNIT", "s"}});
    ASSERT_EQ(vo::WriteBlockAxis(written, &pars), 0u);
    vo::BlockAxis read;
    AcquisitionParameters(pars).ReadBlockAxis(written.count, &read);
    EXPECT_EQ(read.grid, written.grid);
    EXPECT_EQ(read.first, written.first);
    EXPECT_EQ(read.last, written.last);
    EXPECT_EQ(read.unit, written.unit);
    EXPECT_EQ(read.measured, written.measured);
    EXPECT_EQ(pars.LocateKey(kGradientListKey) != VO_ALL, written.IsMeasured());
  }
}

// A list read and written back keeps the digits it was given.
TEST(BlockAxis, MeasuredValuesKeepTheirDigits) {
  const cVoAsciPars pars = ParametersOf({{"BINI", "2.000"}, {"BEND", "3e1"}, {"GRADLIST", "2.000, 2\t+30.50 3e1"}});
  vo::BlockAxis axis;
  ASSERT_EQ(AcquisitionParameters(pars).ReadBlockAxis(4, &axis), vo::BlockAxisKind::kMeasured);
  EXPECT_EQ(axis.measuredText, (std::vector<std::string>{"2.000", "2", "+30.50", "3e1"}));
  cVoAsciPars written;
  ASSERT_EQ(vo::WriteBlockAxis(axis, &written), 0u);
  char list[cVoAsciPars::kReadLimit + 1];
  written.FindKey(kGradientListKey, list, nullptr);
  EXPECT_STREQ(list, "2.000 2 +30.50 3e1");
  EXPECT_EQ(axis.Reversed().measuredText, (std::vector<std::string>{"3e1", "+30.50", "2", "2.000"}));
}

// The texts go in as given, in the order BINI, BEND, list, BGRD, BUNIT; an empty grid or unit
// is not written.
TEST(BlockAxis, TextsAsGiven) {
  cVoAsciPars pars = ParametersOf({{"NBLK", "3"}});
  ASSERT_EQ(vo::WriteBlockAxis(vo::BlockAxisText{"2.000", " 50.0", "2.000 3 50.0", "Lin", "G/cm"}, &pars), 0u);
  EXPECT_STREQ(pars.Text(), "\rNBLK=3=\rBINI=2.000=\rBEND= 50.0=\rGRADLIST=2.000 3 50.0=\rBGRD=Lin=\rBUNIT=G/cm=\r");
  cVoAsciPars range = ParametersOf({{"NBLK", "3"}});
  ASSERT_EQ(vo::WriteBlockAxis(vo::BlockAxisText{"1", "2", "", "", ""}, &range), 0u);
  EXPECT_STREQ(range.Text(), "\rNBLK=3=\rBINI=1=\rBEND=2=\r");
  EXPECT_EQ(vo::WriteBlockAxis(vo::BlockAxisText{"1=2", "2", "", "", ""}, &range), VO_ERR_ILLEGAL_PARAMETERS);
}

}  // namespace
