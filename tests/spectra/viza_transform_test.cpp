// Bayesian VIZA transform: diffusion peaks of synthetic decays, agreement of the three ways of
// giving the gradient factors, the degenerate columns and the argument checks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "realarray/grids.h"
#include "runtime/memory.h"
#include "spectra/viza_transform.h"

namespace {

constexpr u32 kExplicit = 0;

// A data set of steps x columns decays I0_c·exp(-D_c·b_i), row-major by step.
struct DecaySet {
  std::vector<f64> b;  // explicit gradient factors, one per step
  std::vector<f64> data;
  u64 steps = 0;
  u64 columns = 0;
};

DecaySet MakeDecays(const std::vector<f64>& b, const std::vector<f64>& I0, const std::vector<f64>& Dtrue) {
  DecaySet set;
  set.b = b;
  set.steps = b.size();
  set.columns = I0.size();
  set.data.resize(set.steps * set.columns);
  for (u64 i = 0; i < set.steps; ++i)
    for (u64 c = 0; c < set.columns; ++c) set.data[i * set.columns + c] = I0[c] * std::exp(-Dtrue[c] * b[i]);
  return set;
}

std::vector<f64> LinearRamp(f64 first, f64 last, u64 steps) {
  std::vector<f64> b(steps);
  for (u64 i = 0; i < steps; ++i) b[i] = first + static_cast<f64>(i) * (last - first) / static_cast<f64>(steps - 1);
  return b;
}

// Gradient factors whose square roots are evenly spaced (equal gradient steps).
std::vector<f64> SqrtRamp(f64 first, f64 last, u64 steps) {
  std::vector<f64> b(steps);
  const f64 r0 = std::sqrt(first);
  const f64 delta = (std::sqrt(last) - r0) / static_cast<f64>(steps - 1);
  for (u64 i = 0; i < steps; ++i) {
    const f64 r = r0 + static_cast<f64>(i) * delta;
    b[i] = r * r;
  }
  return b;
}

std::vector<f64> DefaultDiffusionGrid() {
  u32 status = 1;
  f64* grid = NewRArrGrid(&status, GRID_LOG, 1e-8, 2.5e-5, 128);
  EXPECT_EQ(status, 0u);
  std::vector<f64> D(grid, grid + 128);
  Kill(grid);
  return D;
}

std::vector<f64> Transform(const DecaySet& set, u32 mode, const std::vector<f64>& D, f64 k, ErrorCode* status = nullptr) {
  std::vector<f64> out(D.size() * set.columns, -7.0);
  const ErrorCode st = RArrBayesianVizaTransform(set.columns, set.steps, set.data.data(), mode, set.b.data(), D.size(),
                                                 out.data(), D.data(), k);
  if (status) *status = st;
  else EXPECT_EQ(st, 0u);
  return out;
}

u64 PeakRow(const std::vector<f64>& out, u64 columns, u64 nD, u64 c) {
  u64 best = 0;
  for (u64 d = 1; d < nD; ++d)
    if (out[d * columns + c] > out[best * columns + c]) best = d;
  return best;
}

// Index of the log-grid point nearest to D (in log distance).
u64 NearestGridIndex(const std::vector<f64>& grid, f64 D) {
  u64 best = 0;
  for (u64 d = 1; d < grid.size(); ++d)
    if (std::fabs(std::log(grid[d] / D)) < std::fabs(std::log(grid[best] / D))) best = d;
  return best;
}

const std::vector<f64> kTrueD = {1e-5, 5e-6, 2e-6};  // cm^2/s
const std::vector<f64> kI0 = {100.0, 40.0, 7.5};

TEST(VizaTransform, DiffusionPeaksOfStejskalTannerDecays) {
  const std::vector<f64> grid = DefaultDiffusionGrid();
  for (u32 mode : {u32{VIZA_B_LINEAR}, kExplicit}) {
    const DecaySet set = MakeDecays(LinearRamp(2e4, 6e5, 16), kI0, kTrueD);
    const std::vector<f64> out = Transform(set, mode, grid, 1.0);
    for (u64 c = 0; c < set.columns; ++c) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " column " << c);
      const u64 peak = PeakRow(out, set.columns, grid.size(), c);
      const u64 truth = NearestGridIndex(grid, kTrueD[c]);
      EXPECT_LE(peak, truth + 1);
      EXPECT_GE(peak + 1, truth);
      // The best trial gets the first-step intensity itself, weight exp(0).
      EXPECT_EQ(out[peak * set.columns + c], set.data[c]);
      for (u64 d = 0; d < grid.size(); ++d) {
        EXPECT_GE(out[d * set.columns + c], 0.0);
        EXPECT_LE(out[d * set.columns + c], set.data[c]);
      }
    }
  }
}

TEST(VizaTransform, LinearRampAgreesWithExplicitFactors) {
  const std::vector<f64> grid = DefaultDiffusionGrid();
  const DecaySet set = MakeDecays(LinearRamp(2e4, 6e5, 16), kI0, kTrueD);
  for (f64 k : {1.0, 0.05}) {
    const std::vector<f64> ramp = Transform(set, VIZA_B_LINEAR, grid, k);
    const std::vector<f64> expl = Transform(set, kExplicit, grid, k);
    for (u64 j = 0; j < ramp.size(); ++j) EXPECT_NEAR(ramp[j], expl[j], 1e-9) << "k " << k << " element " << j;
  }
}

TEST(VizaTransform, SquareRootSpacingAgreesWithExplicitFactors) {
  const std::vector<f64> grid = DefaultDiffusionGrid();
  const DecaySet set = MakeDecays(SqrtRamp(2e4, 6e5, 16), kI0, kTrueD);
  const std::vector<f64> spaced = Transform(set, VIZA_B_SQRT_SPACED, grid, 1.0);
  const std::vector<f64> expl = Transform(set, kExplicit, grid, 1.0);
  for (u64 j = 0; j < spaced.size(); ++j) EXPECT_NEAR(spaced[j], expl[j], 1e-9) << "element " << j;
  for (u64 c = 0; c < set.columns; ++c) {
    const u64 peak = PeakRow(spaced, set.columns, grid.size(), c);
    const u64 truth = NearestGridIndex(grid, kTrueD[c]);
    EXPECT_LE(peak, truth + 1);
    EXPECT_GE(peak + 1, truth);
  }
}

// Only the first and last factors are read in the spaced modes.
TEST(VizaTransform, SpacedModesReadOnlyTheEndFactors) {
  const std::vector<f64> grid = DefaultDiffusionGrid();
  DecaySet set = MakeDecays(LinearRamp(2e4, 6e5, 16), kI0, kTrueD);
  const std::vector<f64> before = Transform(set, VIZA_B_LINEAR, grid, 1.0);
  for (u64 i = 1; i + 1 < set.steps; ++i) set.b[i] = -1e30;
  EXPECT_EQ(Transform(set, VIZA_B_LINEAR, grid, 1.0), before);
}

TEST(VizaTransform, TrialOnTheTrueCoefficientFitsExactly) {
  // D* on the grid: residual 0 there, height 5; a sharp k leaves every other trial at 0.
  const std::vector<f64> grid = {1e-6, 2e-6, 4e-6, 8e-6, 1.6e-5};
  const DecaySet set = MakeDecays(LinearRamp(0.0, 5e5, 8), {5.0}, {4e-6});
  const std::vector<f64> out = Transform(set, kExplicit, grid, 10.0);
  const std::vector<f64> expected = {0.0, 0.0, 5.0, 0.0, 0.0};
  EXPECT_EQ(out, expected);
}

struct ColumnCase {
  const char* name;
  f64 firstStep;  // the column's first-step value; later steps decay from it with D = 4e-6
  bool zeroColumn;
  f64 k;
  f64 expectedEveryRow;
};

TEST(VizaTransform, DegenerateColumns) {
  const ColumnCase cases[] = {
      {"all zero", 0.0, true, 1.0, 0.0},
      {"k = 0 gives the first-step value everywhere", 3.0, false, 0.0, 3.0},
      {"negative first step is clipped", -3.0, false, 1.0, 0.0},
      {"negative first step with k = 0", -3.0, false, 0.0, 0.0},
  };
  const std::vector<f64> grid = {1e-6, 2e-6, 4e-6, 8e-6};
  for (const ColumnCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    const DecaySet set = MakeDecays(LinearRamp(0.0, 5e5, 8), {tc.zeroColumn ? 0.0 : tc.firstStep}, {4e-6});
    const std::vector<f64> out = Transform(set, VIZA_B_LINEAR, grid, tc.k);
    for (f64 v : out) EXPECT_EQ(v, tc.expectedEveryRow);
  }
}

// A trial so fast that its decay underflows at every step has no amplitude to fit: it gets a
// zero row instead of NaN, and the other trials keep the weights they would have without it.
TEST(VizaTransform, VanishedDecayGivesZeroRow) {
  const DecaySet set = MakeDecays(LinearRamp(1e4, 5e5, 8), kI0, kTrueD);
  const std::vector<f64> base = {2e-6, 5e-6, 1e-5, 2e-5};
  std::vector<f64> withFast = base;
  withFast.push_back(1.0);  // exp(-1e4) underflows already at the first step
  for (u32 mode : {u32{VIZA_B_LINEAR}, u32{VIZA_B_SQRT_SPACED}, kExplicit}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    const std::vector<f64> ref = Transform(set, mode, base, 1.0);
    const std::vector<f64> out = Transform(set, mode, withFast, 1.0);
    for (u64 j = 0; j < ref.size(); ++j) EXPECT_EQ(out[j], ref[j]);
    for (u64 c = 0; c < set.columns; ++c) EXPECT_EQ(out[base.size() * set.columns + c], 0.0);
  }
  // Every trial vanished: the whole result is 0.
  const std::vector<f64> out = Transform(set, kExplicit, {1.0, 2.0}, 1.0);
  for (f64 v : out) EXPECT_EQ(v, 0.0);
}

struct ArgumentCase {
  const char* name;
  u64 columns, steps, nD;
  u32 mode;
  bool data, b, out, D;
  ErrorCode expected;
};

TEST(VizaTransform, ArgumentChecks) {
  const ArgumentCase cases[] = {
      {"valid", 2, 4, 3, 1, true, true, true, true, 0},
      {"valid explicit single step", 2, 1, 3, 0, true, true, true, true, 0},
      {"no columns", 0, 4, 3, 1, false, false, false, false, 0},
      {"no trials", 2, 4, 0, 1, false, false, false, false, 0},
      {"missing data", 2, 4, 3, 1, false, true, true, true, VO_ERR_MISSING_INPUT},
      {"missing b", 2, 4, 3, 1, true, false, true, true, VO_ERR_MISSING_INPUT},
      {"missing D", 2, 4, 3, 1, true, true, true, false, VO_ERR_MISSING_INPUT},
      {"missing out", 2, 4, 3, 1, true, true, false, true, VO_ERR_MISSING_OUTPUT},
      {"zero steps", 2, 0, 3, 0, true, true, true, true, VO_ERR_ILLEGAL_ARGUMENT},
      {"one step linear", 2, 1, 3, 1, true, true, true, true, VO_ERR_ILLEGAL_ARGUMENT},
      {"one step square-root", 2, 1, 3, 2, true, true, true, true, VO_ERR_ILLEGAL_ARGUMENT},
      {"unaddressable result", 1ull << 62, 4, 1ull << 62, 0, true, true, true, true, VO_ERR_ILLEGAL_ARGUMENT},
  };
  const std::vector<f64> data(8, 1.0), b = {1.0, 2.0, 3.0, 4.0}, D = {0.1, 0.2, 0.3};
  for (const ArgumentCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    std::vector<f64> out(6, -7.0);
    const ErrorCode st = RArrBayesianVizaTransform(tc.columns, tc.steps, tc.data ? data.data() : nullptr, tc.mode,
                                                   tc.b ? b.data() : nullptr, tc.nD, tc.out ? out.data() : nullptr,
                                                   tc.D ? D.data() : nullptr, 1.0);
    EXPECT_EQ(st, tc.expected);
    if (st != 0 || tc.columns == 0 || tc.nD == 0) {
      for (f64 v : out) EXPECT_EQ(v, -7.0) << "nothing is written";
    }
  }
}

}  // namespace
