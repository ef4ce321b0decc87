// Simulated relaxometry data loaded with LC_LOAD (data type 12): each experiment's blocks
// against their formulas, the refusals of requests that cannot be honoured, and simulated sets
// run through the FIT and ILT steps, which recover the simulated relaxation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "framework/data/snapshots.h"
#include "framework/io/data_io.h"
#include "framework/io/simulated_data.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"
#include "scalar/random.h"

#include "../spectra/distribution_peaks.h"

namespace {

using namespace engine_test;

using Keys = std::vector<std::pair<const char*, std::string>>;

constexpr f64 kPi = 3.141592653589793;

// The parameter text of a set: one "KEY=value=" line per key.
std::string ParameterText(const Keys& keys) {
  std::string text;
  for (const auto& [key, value] : keys) text += std::string(key) + "=" + value + "=\r";
  return text;
}

class SimulatedData : public EngineTest {
 protected:
  // Loads the simulation into a fresh tree; returns the command's status.
  ErrorCode Simulate(const Keys& keys) {
    vo::CloseData(context);
    const std::string text = ParameterText(keys);
    LoadRequest request{DATA_TYPE_SIMULATION, nullptr, 0, text.c_str()};
    context->argument = reinterpret_cast<u64>(&request);
    LibCommand(LC_LOAD, context);
    return context->status;
  }
  cVoData* BlockOf(u64 b) const { return Set(0)->ChildAt(b); }
};

// Every point of a block against its formula; x from the block's own row 0.
void ExpectBlock(const cVoData* block, u64 points, const std::function<f64(f64)>& re,
                 const std::function<f64(f64)>& im, f64 tolerance) {
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->rows, 3u);
  ASSERT_EQ(block->points, points);
  EXPECT_EQ(block->gridType, u64{GRID_LIN});
  EXPECT_EQ(block->dataFlags, 0u);
  EXPECT_EQ(block->parameters.KeyCount(), 0u);
  for (u64 j = 0; j < points; ++j) {
    const f64 t = block->RowPointer(0)[j];
    ASSERT_NEAR(block->RowPointer(1)[j], re(t), tolerance) << "point " << j << ", t " << t;
    ASSERT_NEAR(block->RowPointer(2)[j], im(t), tolerance) << "point " << j << ", t " << t;
  }
}

f64 SampleDeviation(const std::vector<f64>& v) {
  f64 mean = 0;
  for (f64 x : v) mean += x;
  mean /= f64(v.size());
  f64 sum = 0;
  for (f64 x : v) sum += (x - mean) * (x - mean);
  return std::sqrt(sum / f64(v.size() - 1));
}

// ---- The experiments -------------------------------------------------------------------------

TEST_F(SimulatedData, SingleFid) {
  struct Case {
    const char* what;
    Keys keys;
    f64 xStart;
    std::function<f64(f64)> decay;
    f64 hz, degrees, baseline;
  };
  const Case cases[] = {
      {"one exponential, phase and baseline",
       {{"NLPL", "1"}, {"TDCY", "0.05"}, {"WDCY", "1"}, {"RPHS", "30"}, {"BSLN", "0.5"}},
       0.0, [](f64 t) { return std::exp(-t / 0.05); }, 0.0, 30.0, 0.5},
      // No phase, baseline or noise given: they are 0, not NaN.
      {"exponential and Gaussian with an offset",
       {{"NLPL", "1"}, {"NGSS", "1"}, {"TDCY", "0.05 0.01"}, {"WDCY", "1 2"}, {"F1", "250"}},
       0.0, [](f64 t) { return std::exp(-t / 0.05) + 2.0 * std::exp(-0.5 * (t / 0.01) * (t / 0.01)); }, 250.0, 0.0,
       0.0},
      {"a decay time of 0 is left out",
       {{"NLPL", "2"}, {"TDCY", "0.05 0"}, {"WDCY", "1 5"}, {"BSLN", "-1"}},
       0.0, [](f64 t) { return std::exp(-t / 0.05); }, 0.0, 0.0, -1.0},
      {"points before time 0 are silent",
       {{"XOFF", "-200"}, {"NLPL", "1"}, {"TDCY", "0.05"}, {"WDCY", "1"}, {"BSLN", "0.5"}},
       -2e-4, [](f64 t) { return std::exp(-t / 0.05); }, 0.0, 0.0, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Keys keys = {{"EXP", "S1P"}, {"BS", "256"}, {"DW", "100"}};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    ASSERT_EQ(Simulate(keys), 0u);
    const cVoData* set = Set(0);
    EXPECT_EQ(set->type, u64{DATA_TYPE_SIMULATION});
    EXPECT_STREQ(set->typeName, "SIMULATION");
    EXPECT_STREQ(set->experiment, "S1P");
    ASSERT_EQ(set->ChildCount(), 1u);
    const cVoData* block = BlockOf(0);
    EXPECT_NEAR(block->xStart, c.xStart, 1e-18);
    EXPECT_NEAR(block->xEnd, c.xStart + 255 * 1e-4, 1e-15);
    for (u64 j = 0; j < 256; ++j) ASSERT_NEAR(block->RowPointer(0)[j], c.xStart + f64(j) * 1e-4, 1e-15) << j;
    const f64 phase = c.degrees * kPi / 180.0;
    auto part = [&](f64 t, bool imaginary) {
      if (t < -1e-12) return 0.0;
      const f64 phi = 2 * kPi * c.hz * t + phase;
      return c.baseline + c.decay(t) * (imaginary ? std::sin(phi) : std::cos(phi));
    };
    ExpectBlock(
        block, 256, [&](f64 t) { return part(t, false); }, [&](f64 t) { return part(t, true); }, 1e-13);
  }
}

TEST_F(SimulatedData, RecoverySeries) {
  // Block b at the delay g_b of a logarithmic grid from 1 ms to 10 s; its FID starts at
  // 1 - R(g_b) (saturation) or 1 - 2 R(g_b) (inversion).
  const Keys common = {{"BS", "8"},    {"DW", "100"},   {"NLPL", "1"},   {"TDCY", "0.05"}, {"WDCY", "1"},
                       {"NBLK", "6"},  {"BINI", "0.001"}, {"BEND", "10"}, {"NRLX", "1"},    {"TRLX", "0.5"},
                       {"WRLX", "1"},  {"SRLX", "0"}};
  for (const auto& [name, sign] : {std::pair<const char*, f64>{"SR/S", 1.0}, {"IR/S", 2.0}}) {
    SCOPED_TRACE(name);
    Keys keys = common;
    keys.push_back({"EXP", name});
    ASSERT_EQ(Simulate(keys), 0u);
    EXPECT_STREQ(Set(0)->experiment, name);
    ASSERT_EQ(Set(0)->ChildCount(), 6u);
    for (u64 b = 0; b < 6; ++b) {
      SCOPED_TRACE(b);
      const f64 g = 0.001 * std::pow(10.0, 4.0 * f64(b) / 5.0);
      const f64 recovery = 1.0 - sign * std::exp(-g / 0.5);
      ExpectBlock(
          BlockOf(b), 8, [&](f64 t) { return recovery * std::exp(-t / 0.05); }, [](f64) { return 0.0; }, 1e-12);
    }
    if (sign == 2.0) {
      EXPECT_LT(BlockOf(0)->RowPointer(1)[0], -0.99) << "the shortest delay is nearly inverted";
      EXPECT_GT(BlockOf(5)->RowPointer(1)[0], 0.99999);
    }
  }
}

TEST_F(SimulatedData, OnlyExactlyLinIsALinearGrid) {
  for (const auto& [grid, delay] : {std::pair<const char*, f64>{"LIN", 0.505}, {"Lin", 0.1}, {"log", 0.1}}) {
    SCOPED_TRACE(grid);
    ASSERT_EQ(Simulate({{"EXP", "SR/S"}, {"BS", "4"}, {"DW", "100"}, {"NLPL", "1"}, {"TDCY", "1"}, {"WDCY", "1"},
                        {"NBLK", "3"}, {"BINI", "0.01"}, {"BEND", "1"}, {"BGRD", grid}, {"NRLX", "1"},
                        {"TRLX", "0.5"}, {"WRLX", "1"}, {"SRLX", "0"}}),
              0u);
    EXPECT_NEAR(BlockOf(1)->RowPointer(1)[0], 1.0 - std::exp(-delay / 0.5), 1e-12);
  }
}

TEST_F(SimulatedData, EchoTrain) {
  // Echo spacing 2 (EDLY + PW90); the receiver phase of 90 degrees puts R(t) into the
  // imaginary part.
  ASSERT_EQ(Simulate({{"EXP", "CPMG"}, {"BS", "50"}, {"EDLY", "0.001"}, {"PW90", "0.00001"}, {"RPHS", "90"},
                      {"BSLN", "0.1"}, {"NRLX", "2"}, {"TRLX", "0.01 0.1"}, {"WRLX", "3 1"}, {"SRLX", "0 0"}}),
            0u);
  ASSERT_EQ(Set(0)->ChildCount(), 1u);
  const f64 tau = 2 * (0.001 + 0.00001);
  const cVoData* block = BlockOf(0);
  EXPECT_EQ(block->xStart, 0.0);
  EXPECT_NEAR(block->xEnd, 49 * tau, 1e-15);
  for (u64 j = 0; j < 50; ++j) ASSERT_NEAR(block->RowPointer(0)[j], f64(j) * tau, 1e-15);
  ExpectBlock(
      block, 50, [](f64) { return 0.1; },
      [](f64 t) { return 0.1 + (3 * std::exp(-t / 0.01) + std::exp(-t / 0.1)) / 4; }, 1e-13);
}

TEST_F(SimulatedData, PulseLengthSeries) {
  // Pulse lengths 0 to 2 PW90: the FID grows with sin(pi g / (2 PW90)) to the 90-degree pulse
  // and falls back; every point is computed, those before time 0 included.
  ASSERT_EQ(Simulate({{"EXP", "ANGLE"}, {"BS", "8"}, {"DW", "100"}, {"XOFF", "-100"}, {"NLPL", "1"},
                      {"TDCY", "0.05"}, {"WDCY", "1"}, {"NBLK", "5"}, {"BINI", "0"}, {"BEND", "0.00002"},
                      {"BGRD", "LIN"}, {"PW90", "0.00001"}, {"NRLX", "1"}, {"TRLX", "1"}, {"WRLX", "1"},
                      {"SRLX", "0"}}),
            0u);
  ASSERT_EQ(Set(0)->ChildCount(), 5u);
  for (u64 b = 0; b < 5; ++b) {
    SCOPED_TRACE(b);
    const f64 g = f64(b) * 5e-6;
    const f64 factor = std::exp(-g) * std::sin(kPi * g / 2e-5);
    ExpectBlock(
        BlockOf(b), 8, [&](f64 t) { return factor * std::exp(-t / 0.05); }, [](f64) { return 0.0; }, 1e-12);
  }
  EXPECT_NEAR(BlockOf(2)->RowPointer(1)[0], std::exp(1e-4 / 0.05) * std::exp(-1e-5), 1e-12);
}

TEST_F(SimulatedData, PhantomDecayNoiseGrowsFromBlockToBlock) {
  vo::SeedUniformGenerator(4242);
  const u64 n = 4000;
  // NOIS is per unit of decay weight: with a weight of 2 the last block's deviation is 0.2.
  ASSERT_EQ(Simulate({{"EXP", "Phantom decay"}, {"BS", std::to_string(n)}, {"DW", "100"}, {"NBLK", "5"},
                      {"NOIS", "0.1"}, {"NLPL", "1"}, {"TDCY", "0.05"}, {"WDCY", "2"}, {"BSLN", "0.25"},
                      {"RPHS", "45"}}),
            0u);
  ASSERT_EQ(Set(0)->ChildCount(), 5u);
  ExpectBlock(
      BlockOf(0), n, [](f64 t) { return 0.25 + 2 * std::exp(-t / 0.05); }, [](f64) { return 0.0; }, 1e-13);
  for (u64 b = 1; b < 5; ++b) {
    SCOPED_TRACE(b);
    const f64 sigma = 0.2 * f64(b) / 4.0;
    std::vector<f64> reNoise, imNoise;
    for (u64 j = 0; j < n; ++j) {
      const f64 t = BlockOf(b)->RowPointer(0)[j];
      reNoise.push_back(BlockOf(b)->RowPointer(1)[j] - 0.25 - 2 * std::exp(-t / 0.05));
      imNoise.push_back(BlockOf(b)->RowPointer(2)[j]);
    }
    EXPECT_NEAR(SampleDeviation(reNoise), sigma, 0.06 * sigma);
    EXPECT_NEAR(SampleDeviation(imNoise), sigma, 0.06 * sigma) << "the imaginary part is pure noise";
  }
}

TEST_F(SimulatedData, AnExperimentOfNoKnownNameGivesAnEmptySet) {
  // Names are compared exactly, case included.
  ASSERT_EQ(Simulate({{"EXP", "s1p"}, {"BS", "16"}, {"DW", "100"}}), 0u);
  ASSERT_EQ(Root()->ChildCount(), 1u);
  EXPECT_EQ(Set(0)->ChildCount(), 0u);
  EXPECT_STREQ(Set(0)->typeName, "SIMULATION");
  EXPECT_STREQ(Set(0)->experiment, "s1p");
}

TEST_F(SimulatedData, Refusals) {
  const Keys fid = {{"BS", "16"}, {"DW", "100"}};
  const Keys relaxation = {{"BS", "16"},    {"DW", "100"},  {"NBLK", "4"},   {"BINI", "0.01"},
                           {"BEND", "1"},   {"NRLX", "2"},  {"TRLX", "0.1 1"}, {"WRLX", "1 1"},
                           {"SRLX", "0 0"}};
  struct Case {
    const char* what;
    const char* experiment;  // null: no EXP
    Keys base;
    Keys changes;  // replace or add keys; an empty value removes the key
    ErrorCode status;
  };
  const Case cases[] = {
      {"no EXP", nullptr, fid, {}, VO_ERR_MISSING_PARAMETERS},
      {"no BS", "S1P", fid, {{"BS", ""}}, VO_ERR_MISSING_PARAMETERS},
      {"BS of 0", "S1P", fid, {{"BS", "0"}}, VO_ERR_ILLEGAL_PARAMETERS},
      {"no dwell time", "S1P", fid, {{"DW", ""}}, VO_ERR_MISSING_PARAMETERS},
      {"decay times absent", "S1P", fid, {{"NLPL", "1"}, {"WDCY", "1"}}, VO_ERR_NOT_THIS_ITEM},
      {"decay weights short", "S1P", fid, {{"NLPL", "2"}, {"TDCY", "1 2"}, {"WDCY", "1"}}, VO_ERR_WRONG_INPUT_FORMAT},
      {"more decays than any text holds", "S1P", fid, {{"NGSS", "1000000000000"}}, VO_ERR_WRONG_INPUT_FORMAT},
      {"no NBLK", "SR/S", relaxation, {{"NBLK", ""}}, VO_ERR_MISSING_PARAMETERS},
      {"no relaxation components", "IR/S", relaxation, {{"NRLX", ""}}, VO_ERR_MISSING_PARAMETERS},
      {"relaxation times absent", "IR/S", relaxation, {{"TRLX", ""}}, VO_ERR_NOT_THIS_ITEM},
      {"widths short", "SR/S", relaxation, {{"SRLX", "0"}}, VO_ERR_WRONG_INPUT_FORMAT},
      {"a relaxation time of 0", "SR/S", relaxation, {{"TRLX", "0 1"}}, VO_ERR_ILLEGAL_PARAMETERS},
      {"weights of 0", "SR/S", relaxation, {{"WRLX", "0 0"}}, VO_ERR_ILLEGAL_PARAMETERS},
      {"no first delay", "SR/S", relaxation, {{"BINI", ""}}, VO_ERR_MISSING_PARAMETERS},
      {"a logarithmic grid from 0", "SR/S", relaxation, {{"BINI", "0"}}, VO_ERR_ILLEGAL_PARAMETERS},
      {"a pulse length of 0", "ANGLE", relaxation, {{"PW90", "0"}}, VO_ERR_ILLEGAL_PARAMETERS},
      {"no echo delay", "CPMG", relaxation, {{"PW90", "0.00001"}}, VO_ERR_MISSING_PARAMETERS},
      {"more blocks than memory", "Phantom decay", fid, {{"BS", "1000000"}, {"NBLK", "1000000000"}}, VO_ERR_ALLOC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Keys keys;
    if (c.experiment) keys.push_back({"EXP", c.experiment});
    for (const auto& [key, value] : c.base) {
      const auto changed = std::find_if(c.changes.begin(), c.changes.end(),
                                        [&](const auto& change) { return std::string(change.first) == key; });
      if (changed == c.changes.end()) keys.push_back({key, value});
    }
    for (const auto& change : c.changes)
      if (!change.second.empty()) keys.push_back(change);
    EXPECT_EQ(Simulate(keys), c.status);
    EXPECT_EQ(context->dataRoot, nullptr) << "a failed simulation leaves no set and no root";
  }
}

// A block whose rows cannot be had is reported, not skipped: the load fails and leaves no
// set. The ceiling admits the block's values but not its slots and flags beside them.
TEST_F(SimulatedData, ABlockThatCannotBeMadeFailsTheLoad) {
  vo::SetMemoryCeilingForTesting(16 * (3 * sizeof(f64) + sizeof(u32)));
  const ErrorCode status = Simulate({{"EXP", "S1P"}, {"BS", "16"}, {"DW", "100"}});
  vo::SetMemoryCeilingForTesting(0);
  EXPECT_EQ(status, VO_ERR_ALLOC);
  EXPECT_EQ(context->dataRoot, nullptr);
}

TEST_F(SimulatedData, EntryWithoutNodeOrSet) {
  EXPECT_EQ(vo::SimulateRelaxometryData(nullptr), VO_ERR_MISSING_ARGUMENT);
  cVoData root(0);
  EXPECT_EQ(vo::SimulateRelaxometryData(&root), VO_ERR_MISSING_DATA_OBJECT);
}

// ---- The relaxation factor -------------------------------------------------------------------

TEST_F(SimulatedData, RelaxationFactorOfSharpAndWideComponents) {
  using vo::RelaxationComponent;
  // One wide component: the weighted mean over 13 points of its log-normal distribution.
  const f64 sigma = 0.5 * std::log(10.0), mu = std::log(1.0 / 0.2);
  for (f64 g : {0.0, 0.05, 0.2, 1.0, 5.0}) {
    f64 sum = 0, norm = 0;
    for (int i = 0; i <= 12; ++i) {
      const f64 z = -3.0 + 0.5 * i;
      const f64 density = std::exp(-0.5 * z * z) / (sigma * std::sqrt(2 * kPi));
      sum += 4.0 * density * std::exp(-std::exp(mu + z * sigma) * g);
      norm += 4.0 * density;
    }
    EXPECT_NEAR(vo::RelaxationFactor({{0.2, 4.0, 0.5}}, g), sum / norm, 1e-15) << g;
  }
  // A wide component weighs as much as a sharp one of the same weight: at a delay where the
  // fast sharp one is gone and the slow wide one has hardly begun, half the signal is left.
  const std::vector<RelaxationComponent> mixture = {{1e-3, 1.0, 0.0}, {1e3, 1.0, 0.2}};
  EXPECT_NEAR(vo::RelaxationFactor(mixture, 0.0), 1.0, 1e-15);
  EXPECT_NEAR(vo::RelaxationFactor(mixture, 1.0), 0.5, 0.002);
}

// ---- Through the fitting steps ---------------------------------------------------------------

TEST_F(SimulatedData, EchoTrainThroughFitAndIlt) {
  // Two transverse relaxation times, 0.05 s (weight 0.6) and 0.4 s (0.4), with a little noise.
  vo::SeedUniformGenerator(99);
  ASSERT_EQ(Simulate({{"EXP", "CPMG"}, {"BS", "100"}, {"EDLY", "0.004"}, {"PW90", "0"}, {"NOIS", "0.001"},
                      {"NRLX", "2"}, {"TRLX", "0.05 0.4"}, {"WRLX", "0.6 0.4"}, {"SRLX", "0 0"}}),
            0u);

  // FIT with two components: the rates come back in ascending order.
  ASSERT_EQ(RunScript("#FIT, 3, 0, 0, , 0, -1, 2"), 0u);
  const cVoData* block = BlockOf(0);
  EXPECT_EQ(block->stepParameters[0], 2.0);
  EXPECT_NEAR(block->stepParameters[1], 0.0, 0.005) << "offset";
  EXPECT_NEAR(block->stepParameters[2], 2.5, 0.075) << "slow rate";
  EXPECT_NEAR(block->stepParameters[3], 20.0, 0.6) << "fast rate";

  // ILT: the rate distribution has its two peaks at the simulated rates (within two grid
  // points) and divides the signal between them as the weights do.
  // The first echo stands at time 0, so the rate limits are given: 1/0.005 s down to 1/2 s.
  ASSERT_EQ(RunScript("#ILT, 1, 0, 0, , 0, -1, 40, 0.005, 2"), 0u);
  const cVoData* list = BlockOf(0)->older;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->points, 40u);  // a block keeps no list of the fit's components in front
  const f64* rate = list->RowPointer(0);
  const f64* amplitude = list->RowPointer(1);
  const std::vector<u64> peaks = spectra_test::DistributionPeaks(amplitude, 40);
  ASSERT_EQ(peaks.size(), 2u);
  const f64 step = std::log(rate[1] / rate[0]);
  EXPECT_LE(std::abs(std::log(rate[peaks[0]] / 2.5)), 2 * step);
  EXPECT_LE(std::abs(std::log(rate[peaks[1]] / 20.0)), 2 * step);
  f64 slow = 0, total = 0;
  for (u64 i = 0; i < 40; ++i) {
    total += amplitude[i];
    if (rate[i] < 7.0) slow += amplitude[i];
  }
  EXPECT_NEAR(slow / total, 0.4, 0.05);
}

TEST_F(SimulatedData, InversionRecoveryThroughFit) {
  // The first point of every block against its delay is the recovery curve 1 - 2 exp(-g/T1).
  vo::SeedUniformGenerator(5);
  ASSERT_EQ(Simulate({{"EXP", "IR/S"}, {"BS", "4"}, {"DW", "100"}, {"NLPL", "1"}, {"TDCY", "0.05"},
                      {"WDCY", "1"}, {"NOIS", "0.002"}, {"NBLK", "24"}, {"BINI", "0.001"}, {"BEND", "5"},
                      {"NRLX", "1"}, {"TRLX", "0.3"}, {"WRLX", "1"}, {"SRLX", "0"}}),
            0u);
  std::vector<f64> delay, signal;
  for (u64 b = 0; b < 24; ++b) {
    delay.push_back(0.001 * std::pow(5000.0, f64(b) / 23.0));
    signal.push_back(BlockOf(b)->RowPointer(1)[0]);
  }
  vo::CloseData(context);
  context->dataRoot = new cVoData(0);
  context->dataRoot->AddChild(NewCurve(delay, signal));
  ASSERT_EQ(RunScript("#FIT, 3, 0, 0, , 0, -1, 1"), 0u);
  const cVoData* curve = Set(0);
  EXPECT_NEAR(curve->stepParameters[1], 1.0, 0.01) << "the recovered magnetisation";
  EXPECT_NEAR(curve->stepParameters[2], 1.0 / 0.3, 0.05) << "1/T1";
  ASSERT_NE(curve->older, nullptr);
  EXPECT_NEAR(curve->older->RowPointer(1)[0], -2.0, 0.02) << "the inverted amplitude";
}

}  // namespace
