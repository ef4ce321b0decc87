// The WINDOW, FUNCTION, PHASOR, DENOISING and DERIVATIVE steps from task scripts, on small
// blocks whose results are known exactly, with the statuses for bad parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "framework/data/snapshots.h"
#include "framework/engine/step_dispatch.h"
#include "realarray/grids.h"
#include "realarray/savitzky_golay.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"
#include "runtime/strings.h"
#include "scalar/random.h"

namespace {

using namespace engine_test;

using Values = std::vector<f64>;

class BlockEdit : public EngineTest {
 protected:
  // A root holding one set with one block; the block is returned.
  cVoData* Load(cVoData* block) {
    vo::CloseData(context);
    context->dataRoot = new cVoData(0);
    auto* set = new cVoData(0);
    context->dataRoot->AddChild(set);
    set->AddChild(block);
    return block;
  }
  // A block of the given real and imaginary rows, x = point index.
  cVoData* Load(const Values& re, const Values& im) {
    return Load(NewBlock(
        re.size(), DATA_FID, [](u64 i) { return f64(i); }, [&](u64 i) { return re[i]; }, [&](u64 i) { return im[i]; }));
  }
  // A block of n points whose rows r hold 1000 r + i.
  cVoData* LoadRamp(u64 n) {
    return Load(NewBlock(
        n, DATA_FID, [](u64 i) { return f64(i); }, [](u64 i) { return 1000.0 + f64(i); },
        [](u64 i) { return 2000.0 + f64(i); }));
  }
  cVoData* Block() const { return Set(0)->FirstChild(); }
  Values Row(u64 r) const { return Values(Block()->RowPointer(r), Block()->RowPointer(r) + Block()->points); }
  // Runs one task line on the block (level 0 of set 0).
  ErrorCode Run(const std::string& name, u64 mode, const std::string& parameters) {
    const std::string line = "#" + name + ", " + std::to_string(mode) + ", 0, 0z0, , " + parameters;
    return RunScript(line.c_str());
  }
  // Runs one task directly on a node, without the script's snapshot; returns its status and
  // whether the step said it changed the data.
  ErrorCode RunOn(cVoData* node, u64 id, u64 mode, const char* parameters, bool* changed) {
    Evp task;
    InitEvp(&task);
    task.id = id;
    task.mode = mode;
    task.parameters = vo::NewCopyStr<char>(parameters);
    const ErrorCode status = vo::RunEvpOnNode(node, &task, context);
    *changed = TestEvpFlags(&task, EVP_CHANGED) != 0;
    vo::ReleaseEvp(&task);
    return status;
  }
  std::string LastMessage() const {
    auto boxes = ui->Of(vo::os::UiRequest::kMessageBox);
    return boxes.empty() ? "" : boxes.back().text;
  }
};

// ---- WINDOW --------------------------------------------------------------------------------

TEST_F(BlockEdit, WindowCropKeepsTheWindowOfEveryRowOnItsGrid) {
  const u64 n = 1024;
  cVoData* block = LoadRamp(n);
  block->gridType = GRID_LOG;
  block->xStart = 1e-3;
  block->xEnd = 10.0;
  block->pointFlags[100] = 1;
  block->pointFlags[150] = 0x11;
  block->results[1 * cVoData::kResultSlots + SLOT_AMPLITUDE_SCALE] = 2.5;
  block->rowFlags[2] = ROW_RESULT;

  ASSERT_EQ(Run("WINDOW", 1, "100, 199"), 0u);
  block = Block();  // the script ran on a copy of the tree
  ASSERT_EQ(block->points, 100u);
  ASSERT_EQ(block->rows, 3u);
  for (u64 r = 0; r < 3; ++r)
    for (u64 k = 0; k < 100; ++k) ASSERT_EQ(block->RowPointer(r)[k], (r ? 1000.0 * f64(r) : 0.0) + f64(100 + k));
  EXPECT_EQ(block->xStart, RArrGridValue(100, GRID_LOG, n, 1e-3, 10.0));
  EXPECT_EQ(block->xEnd, RArrGridValue(199, GRID_LOG, n, 1e-3, 10.0));
  EXPECT_EQ(block->gridType, u64{GRID_LOG});
  // Marks move with their points; slots and row flags stay.
  EXPECT_EQ(block->pointFlags[0], 1u);
  EXPECT_EQ(block->pointFlags[50], 0x11u);
  EXPECT_EQ(block->pointFlags[1], 0u);
  EXPECT_EQ(block->results[1 * cVoData::kResultSlots + SLOT_AMPLITUDE_SCALE], 2.5);
  EXPECT_EQ(block->rowFlags[2], ROW_RESULT);
  EXPECT_EQ(recorder.stepsDone, 1u);
}

TEST_F(BlockEdit, WindowMarksSetClearAndToggleBitZero) {
  struct Case {
    u64 mode;
    std::vector<u32> expected;
  };
  // Window 2..4; points 3 and 5 start marked, point 3 with another bit beside the mark.
  const Case cases[] = {
      {2, {0, 0, 1, 0x11, 1, 1}},
      {3, {0, 0, 0, 0x10, 0, 1}},
      {4, {0, 0, 1, 0x10, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    cVoData* block = LoadRamp(6);
    block->pointFlags[3] = 0x11;
    block->pointFlags[5] = 1;
    ASSERT_EQ(Run("WINDOW", c.mode, "4, 2"), 0u);
    EXPECT_EQ(std::vector<u32>(Block()->pointFlags, Block()->pointFlags + 6), c.expected);
    // The snapshot behind the run shared the flags until the step wrote them: its own stay.
    const u32* before = Root()->older->FirstChild()->FirstChild()->pointFlags;
    EXPECT_EQ(std::vector<u32>(before, before + 6), (std::vector<u32>{0, 0, 0, 0x11, 0, 1}));
    EXPECT_EQ(Row(1)[0], 1000.0) << "the values stay";
    EXPECT_EQ(recorder.stepsDone, 1u);
  }
}

TEST_F(BlockEdit, WindowThinsOutFromTheFirstPoint) {
  struct Case {
    const char* parameters;
    u64 count;
    u64 first, step;  // new point k >= first holds old point first + (k - first) step
  };
  const Case cases[] = {
      {"0, -1, 4", 256, 0, 4},
      {"0, -1", 114, 0, 9},         // without a step: 1024 / 128 + 1
      {"10, 20, 100", 21, 10, 100}, // 10 kept, then ceil(1014 / 100); the last point is not used
      {"1023, -1, 5", 1024, 1023, 5},
      {"0, -1, 5000", 1, 0, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    cVoData* block = LoadRamp(1024);
    block->results[SLOT_AMPLITUDE_SCALE] = 3.0;
    block->pointFlags[0] = 1;
    ASSERT_EQ(Run("WINDOW", 5, c.parameters), 0u);
    block = Block();
    ASSERT_EQ(block->points, c.count);
    for (u64 k = 0; k < c.count; ++k) {
      const u64 old = k < c.first ? k : c.first + (k - c.first) * c.step;
      ASSERT_EQ(block->RowPointer(0)[k], f64(old)) << k;
      ASSERT_EQ(block->RowPointer(2)[k], 2000.0 + f64(old)) << k;
    }
    EXPECT_EQ(block->gridType, 0u);
    EXPECT_EQ(block->xStart, 0.0);
    EXPECT_EQ(block->xEnd, block->RowPointer(0)[c.count - 1]);
    EXPECT_TRUE(rIsNAN(block->results[SLOT_AMPLITUDE_SCALE])) << "the slots start afresh";
    EXPECT_EQ(block->pointFlags[0], 0u) << "the flags start afresh";
  }
}

TEST_F(BlockEdit, WindowRefusals) {
  struct Case {
    u64 mode;
    const char* parameters;
    ErrorCode status;
  };
  const Case cases[] = {
      {5, "0, -1, 0", VO_ERR_ILLEGAL_EVAL_WINDOW},
      {5, "64, -1, 2", VO_ERR_ILLEGAL_EVAL_WINDOW},  // first point beyond the 64-point block
      {5, "0, -1, 2, 1", VO_ERR_NOT_IMPLEMENTED},    // averaging
      {6, "0, -1", VO_ERR_UNKNOWN_TASK_MODE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + ": " + c.parameters);
    cVoData* block = LoadRamp(64);
    bool changed = true;
    EXPECT_EQ(RunOn(block, EVP_WINDOW, c.mode, c.parameters, &changed), c.status);
    EXPECT_EQ(block->points, 64u);
    EXPECT_EQ(block->RowPointer(1)[63], 1063.0);
    EXPECT_FALSE(changed);
  }
  // A matrix that cannot be had leaves the block with its data.
  for (u64 mode : {1ull, 5ull}) {
    cVoData* block = LoadRamp(64);
    bool changed = true;
    vo::SetMemoryCeilingForTesting(256);
    EXPECT_EQ(RunOn(block, EVP_WINDOW, mode, "0, 40, 2", &changed), VO_ERR_ALLOC) << mode;
    vo::SetMemoryCeilingForTesting(0);
    EXPECT_EQ(block->points, 64u);
    EXPECT_EQ(block->RowPointer(2)[63], 2063.0);
    EXPECT_FALSE(changed);
  }
}

// ---- FUNCTION ------------------------------------------------------------------------------

TEST_F(BlockEdit, FunctionModes) {
  const Values re = {3, -1, 0, 2};
  const Values im = {4, 0, -2, 0};
  const f64 pi = 3.141592653589793;
  struct Case {
    u64 mode;
    const char* parameters;
    Values re, im;
  };
  const Case cases[] = {
      {1, "0, -1, 0", {0, 0, 0, 0}, im},                 // the imaginary row is left
      {1, "1, 2, 7, 8", {3, 7, 7, 2}, {4, 8, 8, 0}},
      {1, "0, -1, , -5", re, {-5, -5, -5, -5}},
      {2, "0, -1", {5, 1, 2, 2}, {std::atan2(4.0, 3.0), pi, -pi / 2, 0}},
      {4, "0, -1", {25, 1, 4, 4}, {std::atan2(4.0, 3.0), pi, -pi / 2, 0}},
      {2, "1, 2", {3, 1, 2, 2}, {4, pi, -pi / 2, 0}},
      {6, "0, -1, 2", {6, -2, 0, 4}, im},
      {6, "2, 3, -1, 0.5", {3, -1, 0, -2}, {4, 0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + ": " + c.parameters);
    Load(re, im);
    ASSERT_EQ(Run("FUNCTION", c.mode, c.parameters), 0u);
    for (u64 k = 0; k < 4; ++k) {
      EXPECT_NEAR(Row(1)[k], c.re[k], 1e-15) << k;
      EXPECT_NEAR(Row(2)[k], c.im[k], 1e-15) << k;
    }
    EXPECT_EQ(recorder.stepsDone, 1u);
  }
}

TEST_F(BlockEdit, FunctionUnwrapsTheWholePhaseRow) {
  // Phases 0, 2, 4, 6 and 8 of unit (mode 3) or doubled (mode 5) magnitude: the azimuths
  // wrap at pi, the unwrapped row climbs on.
  for (u64 mode : {3ull, 5ull}) {
    SCOPED_TRACE(mode);
    const f64 r = mode == 3 ? 1.0 : 2.0;
    Values re, im;
    for (u64 k = 0; k < 5; ++k) {
      re.push_back(r * std::cos(2.0 * f64(k)));
      im.push_back(r * std::sin(2.0 * f64(k)));
    }
    Load(re, im);
    ASSERT_EQ(Run("FUNCTION", mode, "0, -1"), 0u);
    for (u64 k = 0; k < 5; ++k) {
      EXPECT_NEAR(Row(1)[k], mode == 3 ? 1.0 : 4.0, 1e-14) << k;
      EXPECT_NEAR(Row(2)[k], 2.0 * f64(k), 1e-14) << k;
    }
  }
  EXPECT_EQ(Run("FUNCTION", 7, "0, -1"), VO_ERR_UNKNOWN_TASK_MODE);
  EXPECT_EQ(Run("FUNCTION", 0, "0, -1"), 0u) << "mode 0 is not run";
}

// ---- PHASOR --------------------------------------------------------------------------------

// An FID of n points whose phase drifts as a + b k, with the given amplitude.
cVoData* DriftingFid(u64 n, f64 amplitude, f64 a, f64 b) {
  return NewBlock(
      n, DATA_FID, [](u64 i) { return f64(i); },
      [=](u64 i) { return amplitude * std::exp(-f64(i) / 100.0) * std::cos(a + b * f64(i)); },
      [=](u64 i) { return amplitude * std::exp(-f64(i) / 100.0) * std::sin(a + b * f64(i)); });
}

TEST_F(BlockEdit, PhasorRemovesALinearDrift) {
  Load(DriftingFid(256, 1.0, 0.3, 0.01));
  ASSERT_EQ(Run("PHASOR", 1, "0, -1, 2"), 0u);
  for (u64 k = 0; k < 256; ++k) {
    const f64 magnitude = std::exp(-f64(k) / 100.0);
    ASSERT_NEAR(Row(1)[k], magnitude, 1e-12) << k;
    ASSERT_NEAR(Row(2)[k], 0.0, 1e-12) << k;
  }
  EXPECT_EQ(recorder.stepsDone, 1u);
}

TEST_F(BlockEdit, PhasorOfTheReferenceBlockCorrectsEveryBlock) {
  Load(DriftingFid(128, 1.0, 0.3, 0.02));
  Set(0)->AddChild(DriftingFid(128, 0.5, 0.8, 0.02));  // the same drift, half a radian more
  ASSERT_EQ(RunScript("#PHASOR, 1, 3, 1z0, , 0, -1, 2"), 0u);
  const cVoData* second = Set(0)->ChildAt(1);
  for (u64 k = 0; k < 128; ++k) {
    const f64 magnitude = 0.5 * std::exp(-f64(k) / 100.0);
    ASSERT_NEAR(second->RowPointer(1)[k], magnitude * std::cos(0.5), 1e-12) << k;
    ASSERT_NEAR(second->RowPointer(2)[k], magnitude * std::sin(0.5), 1e-12) << k;
  }
}

TEST_F(BlockEdit, PhasorKeepsTheSignOfABackwardSignal) {
  // With parameter 3 = 1 a block whose strongest point pointed backward (outside +-pi/2)
  // before the correction comes out negative; one that pointed forward stays positive.
  struct Case {
    f64 phase;
    const char* parameters;
    f64 sign;
  };
  const Case cases[] = {
      {3.0, "0, -1, 2, 1", -1.0},
      {1.2, "0, -1, 2, 1", 1.0},
      {-2.0, "0, -1, 2, 1", -1.0},
      {3.0, "0, -1, 2", 1.0},  // without the request no flip
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    Load(DriftingFid(128, 1.0, c.phase, 0.005));
    ASSERT_EQ(Run("PHASOR", 1, c.parameters), 0u);
    EXPECT_NEAR(Row(1)[0], c.sign, 1e-12);
    EXPECT_NEAR(Row(2)[0], 0.0, 1e-12);
  }
}

TEST_F(BlockEdit, PhasorParametersAndRefusals) {
  struct Case {
    u64 mode;
    const char* parameters;
    ErrorCode status;
  };
  const Case cases[] = {
      {1, "0, -1, 0", 0},                                // no coefficients: nothing to do
      {1, "0, -1", VO_ERR_WRONG_INPUT_FORMAT},           // the count is required
      {1, "10, 11, 3", VO_ERR_ILLEGAL_ARGUMENT},         // two points cannot carry three
      {2, "0, -1, 2", VO_ERR_UNKNOWN_TASK_MODE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    Load(DriftingFid(32, 1.0, 0.3, 0.01));
    const Values before = Row(1);
    EXPECT_EQ(Run("PHASOR", c.mode, c.parameters), c.status);
    EXPECT_EQ(Row(1), before);
    EXPECT_EQ(recorder.stepsDone, 0u);
  }
}

// ---- DENOISING -----------------------------------------------------------------------------

TEST_F(BlockEdit, DenoisingSmoothsTheWindowAndRecordsTheNoise) {
  const u64 n = 200;
  vo::SeedUniformGenerator(7);
  Values re(n), im(n);
  for (u64 k = 0; k < n; ++k) {
    re[k] = 0.001 * f64(k) * f64(k) + pRgNormal(0.0, 0.05);
    im[k] = 2.0 - 0.01 * f64(k) + pRgNormal(0.0, 0.2);
  }
  Load(re, im);
  ASSERT_EQ(Run("DENOISING", 1, "20, 179, 21, 2"), 0u);

  // The window holds the routine's own smoothing; the points outside it stay.
  const u64 first = 20, length = 160;
  Values smoothRe(re.begin() + first, re.begin() + first + length);
  Values smoothIm(im.begin() + first, im.begin() + first + length);
  f64 noiseRe = 0, noiseIm = 0;
  ASSERT_EQ(RArrNoiseEstimateBySavitskyGolay(length, smoothRe.data(), &noiseRe, smoothRe.data(), 2, 21, 3, 3.0), 0u);
  ASSERT_EQ(RArrNoiseEstimateBySavitskyGolay(length, smoothIm.data(), &noiseIm, smoothIm.data(), 2, 21, 3, 3.0), 0u);
  for (u64 k = 0; k < n; ++k) {
    const bool inside = k >= first && k < first + length;
    ASSERT_EQ(Row(1)[k], inside ? smoothRe[k - first] : re[k]) << k;
    ASSERT_EQ(Row(2)[k], inside ? smoothIm[k - first] : im[k]) << k;
  }
  EXPECT_NEAR(noiseRe, 0.05, 0.01);
  EXPECT_NEAR(noiseIm, 0.2, 0.04);
  EXPECT_EQ(Block()->results[1 * cVoData::kResultSlots + SLOT_NOISE], noiseRe);
  EXPECT_EQ(Block()->results[2 * cVoData::kResultSlots + SLOT_NOISE], noiseIm);

  char* expected = nullptr;
  SprintfAppendA(&expected, " Noise estimate:\n Real: %g\n Imag: %g\n", noiseRe, noiseIm);
  EXPECT_NE(recorder.reports[0].text.find(expected), std::string::npos) << recorder.reports[0].text;
  Kill(expected);
  EXPECT_EQ(recorder.stepsDone, 1u);
}

TEST_F(BlockEdit, DenoisingOfACurveAndRefusals) {
  // A node of two rows has no imaginary part to smooth.
  vo::CloseData(context);
  context->dataRoot = new cVoData(0);
  context->dataRoot->AddChild(new cVoData(0));
  Set(0)->AddChild(NewCurve({0, 1, 2, 3, 4, 5, 6, 7}, {1, 0, 1, 0, 1, 0, 1, 0}));
  ASSERT_EQ(Run("DENOISING", 1, "0, -1, 5, 1"), 0u);
  EXPECT_FALSE(rIsNAN(Block()->results[1 * cVoData::kResultSlots + SLOT_NOISE]));
  EXPECT_EQ(recorder.reports[0].text.find("Imag"), std::string::npos);

  LoadRamp(16);
  EXPECT_EQ(Run("DENOISING", 1, "3, 4"), 0u) << "two points: nothing to smooth";
  EXPECT_EQ(Row(1)[3], 1003.0);
  EXPECT_EQ(recorder.stepsDone, 0u);
  EXPECT_EQ(Run("DENOISING", 2, "0, -1"), VO_ERR_UNKNOWN_TASK_MODE);
  EXPECT_EQ(Run("DENOISING", 1, "0, -1, 5, 4"), VO_ERR_ILLEGAL_ARGUMENT) << "order 4 on five points";
}

// ---- DERIVATIVE ----------------------------------------------------------------------------

TEST_F(BlockEdit, DerivativePerPointIndex) {
  // Cubic smoothing reproduces polynomials up to the third degree exactly, ends included. A
  // second derivative comes out divided by 2!.
  struct Case {
    const char* parameters;
    f64 (*re)(f64);  // the real row, then its expected derivative
    f64 (*dre)(f64);
    f64 (*dim)(f64);  // the imaginary row is 3 k - 1
  };
  const Case cases[] = {
      {"0, -1", [](f64 k) { return k * k; }, [](f64 k) { return 2 * k; }, [](f64) { return 3.0; }},
      {"0, -1, 1, 9, 3", [](f64 k) { return k * k * k; }, [](f64 k) { return 3 * k * k; }, [](f64) { return 3.0; }},
      {"0, -1, 2", [](f64 k) { return k * k * k; }, [](f64 k) { return 3 * k; }, [](f64) { return 0.0; }},
      {"0, -1, 3, 7, 3", [](f64 k) { return k * k * k; }, [](f64) { return 1.0; }, [](f64) { return 0.0; }},
  };
  const u64 n = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    Values re(n), im(n);
    for (u64 k = 0; k < n; ++k) {
      re[k] = c.re(f64(k));
      im[k] = 3.0 * f64(k) - 1.0;
    }
    cVoData* block = Load(re, im);
    block->RowPointer(0)[0] = -5.0;  // the x values do not enter
    ASSERT_EQ(Run("DERIVATIVE", 1, c.parameters), 0u);
    for (u64 k = 0; k < n; ++k) {
      ASSERT_NEAR(Row(1)[k], c.dre(f64(k)), 1e-8 * (1.0 + std::abs(c.dre(f64(k))))) << k;
      ASSERT_NEAR(Row(2)[k], c.dim(f64(k)), 1e-9) << k;
    }
  }
  // Only the window changes.
  Values re(n, 1.0), im(n, 2.0);
  for (u64 k = 0; k < n; ++k) re[k] = f64(k);
  Load(re, im);
  ASSERT_EQ(Run("DERIVATIVE", 1, "10, 29"), 0u);
  EXPECT_EQ(Row(1)[9], 9.0);
  EXPECT_NEAR(Row(1)[10], 1.0, 1e-12);
  EXPECT_NEAR(Row(2)[29], 0.0, 1e-12);
  EXPECT_EQ(Row(2)[30], 2.0);
}

TEST_F(BlockEdit, DerivativeRefusals) {
  cVoData* block = LoadRamp(32);
  block->gridType = GRID_LOG;
  EXPECT_EQ(Run("DERIVATIVE", 1, "0, -1"), VO_ERR_IMPOSSIBLE_TASK);
  EXPECT_EQ(LastMessage(), "X-axis grid is not linear.");
  EXPECT_EQ(Row(1)[5], 1005.0);

  LoadRamp(32);
  EXPECT_EQ(Run("DERIVATIVE", 2, "0, -1"), VO_ERR_UNKNOWN_TASK_MODE);
  EXPECT_EQ(Run("DERIVATIVE", 1, "0, -1, 4, 17, 3"), VO_ERR_ILLEGAL_ARGUMENT) << "a derivative above the order";
  EXPECT_EQ(Row(1)[5], 1005.0);
}

// ---- Every step ----------------------------------------------------------------------------

TEST_F(BlockEdit, EmptyWindowsAndShortBlocks) {
  // A block without points has an empty window: every step returns at once.
  for (const char* name : {"WINDOW", "FUNCTION", "PHASOR", "DENOISING", "DERIVATIVE"}) {
    SCOPED_TRACE(name);
    Load(new cVoData(0));
    EXPECT_EQ(Run(name, 1, "0, -1, 1"), 0u);
    EXPECT_EQ(recorder.stepsDone, 0u);
  }
  // Steps that read the imaginary row refuse a node of two rows instead of reading past it.
  for (const char* name : {"FUNCTION", "PHASOR", "DERIVATIVE"}) {
    SCOPED_TRACE(name);
    vo::CloseData(context);
    context->dataRoot = new cVoData(0);
    context->dataRoot->AddChild(new cVoData(0));
    Set(0)->AddChild(NewCurve({0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Run(name, 1, "0, -1, 1"), VO_ERR_MISSING_INPUT);
  }
}

}  // namespace
