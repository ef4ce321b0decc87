// Bayesian VIZA transform: diffusion peaks of synthetic decays, agreement of the three ways of
// giving the gradient factors, the degenerate columns and the argument checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

// The output tile by tile: every column reaches the caller once, in a tile of at most
// kVizaTileColumns columns, with the bits of the whole-table output, at column counts around
// the tile width and trial counts that do not fill the kernel's groups of trials.
TEST(VizaTransform, TilesCarryTheBitsOfTheWholeTable) {
  struct Collected {
    u64 columns;
    std::vector<f64> table;  // nD x columns, from the tiles
    std::vector<u64> seen;   // how often each column came
    static void Take(void* context, u64 first, u64 last, const f64* tile, u64 stride) {
      auto& c = *static_cast<Collected*>(context);
      EXPECT_LE(last - first, vo::kVizaTileColumns);
      const u64 nD = c.table.size() / c.columns;
      for (u64 j = first; j < last; ++j) {
        ++c.seen[j];
        for (u64 d = 0; d < nD; ++d) c.table[d * c.columns + j] = tile[d * stride + (j - first)];
      }
    }
  };
  const std::vector<f64> D = DefaultDiffusionGrid();
  for (const u64 columns : {1, 255, 256, 257, 1000})
    for (const u64 nD : {1, 7, 128})
      for (const bool avx2 : {false, true}) {
        if (avx2 && !__builtin_cpu_supports("avx2")) continue;
        SCOPED_TRACE(testing::Message() << columns << " columns, " << nD << " trials, avx2 " << avx2);
        std::vector<f64> I0(columns), Dtrue(columns);
        for (u64 c = 0; c < columns; ++c) {
          I0[c] = 50.0 + static_cast<f64>(c % 17);
          Dtrue[c] = 1e-7 * static_cast<f64>(1 + c % 90);
        }
        const DecaySet set = MakeDecays(SqrtRamp(20.0, 2e5, 16), I0, Dtrue);
        std::vector<f64> whole(nD * columns);
        ASSERT_EQ(vo::BayesianVizaTransform(columns, set.steps, set.data.data(), kExplicit, set.b.data(), nD,
                                            whole.data(), D.data(), 1.0, avx2),
                  0u);
        Collected collected{columns, std::vector<f64>(nD * columns, -7.0), std::vector<u64>(columns, 0)};
        std::vector<f64> tile(nD * vo::kVizaTileColumns);
        vo::VizaOutput output;
        output.tile = tile.data();
        output.take = &Collected::Take;
        output.context = &collected;
        ASSERT_EQ(vo::BayesianVizaTransform(columns, set.steps, set.data.data(), kExplicit, set.b.data(), nD,
                                            D.data(), 1.0, avx2, output),
                  0u);
        EXPECT_EQ(collected.seen, std::vector<u64>(columns, 1));
        EXPECT_EQ(std::memcmp(collected.table.data(), whole.data(), whole.size() * sizeof(f64)), 0);
      }
  // Without a place for the output the transform refuses, as without out.
  vo::VizaOutput none;
  const DecaySet set = MakeDecays(SqrtRamp(20.0, 2e5, 4), {1.0}, {1e-6});
  EXPECT_EQ(vo::BayesianVizaTransform(1, set.steps, set.data.data(), kExplicit, set.b.data(), D.size(), D.data(), 1.0,
                                      false, none),
            VO_ERR_MISSING_OUTPUT);
}

}  // namespace
