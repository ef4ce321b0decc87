// FIDs synthesised from stick spectra, and the FIDs and spectrum of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "spectra/sarr.h"
#include "spin_test_support.h"
#include "spinsim/spin_run.h"

namespace {

using spin_test::Instance;
using spin_test::SpinSystem;

constexpr f64 kPi = std::numbers::pi;

struct Fid {
  explicit Fid(u32 points) : re(points, 0.0), im(points, 0.0) {}
  std::vector<f64> re, im;
};

// Adds the synthesis of the sticks over [start, end) to the FID.
ErrorCode Synthesize(const std::vector<f64>& sticks, f64 start, f64 end, f64 centre, f64 t0, f64 dwell, f64 phase0,
                     f64 width, Fid& fid) {
  return vo::SpinFidSynthesis(static_cast<u32>(sticks.size()), sticks.data(), start, end,
                              static_cast<u32>(fid.re.size()), centre, t0, dwell, phase0, width, fid.re.data(),
                              fid.im.data());
}

TEST(SpinFidSynthesis, StickAtTheCentreIsConstant) {
  Fid fid(16);
  ASSERT_EQ(Synthesize({0, 0, 1, 0}, 0.0, 4.0, 2.0, 0.0, 0.25, 0.0, 0.0, fid), VO_OK);
  for (u32 p = 0; p < 16; ++p) {
    EXPECT_DOUBLE_EQ(fid.re[p], 1.0) << p;
    EXPECT_DOUBLE_EQ(fid.im[p], 0.0) << p;
  }
}

// Bin i sits at start + i (end - start) / n, the grid of the binning: the last of four bins
// over [0, 4) is at 3, one quarter turn per dwell of 1/4 above the centre 2.
TEST(SpinFidSynthesis, QuarterTurnPerPoint) {
  Fid fid(8);
  ASSERT_EQ(Synthesize({0, 0, 0, 1}, 0.0, 4.0, 2.0, 0.0, 0.25, 0.0, 0.0, fid), VO_OK);
  const f64 re[] = {1, 0, -1, 0}, im[] = {0, 1, 0, -1};
  for (u32 p = 0; p < 8; ++p) {
    EXPECT_NEAR(fid.re[p], re[p % 4], 1e-14) << p;
    EXPECT_NEAR(fid.im[p], im[p % 4], 1e-14) << p;
  }
  // A grid of one bin: the bin at the start of the window, nothing divided by zero.
  Fid one(4);
  ASSERT_EQ(Synthesize({2.0}, 3.0, 4.0, 3.0, 0.0, 0.5, 0.0, 0.0, one), VO_OK);
  for (u32 p = 0; p < 4; ++p) EXPECT_EQ(one.re[p], 2.0);
}

// Against direct evaluation: sum_i v_i cos/sin(w_i (t0 + p dwell) + phase0) exp(-pi width (t0 + p dwell)).
TEST(SpinFidSynthesis, MatchesDirectEvaluation) {
  const std::vector<f64> sticks = {0, 0.5, 0, 0, 2.0, 0, -0.75, 0, 0, 0, 1.25, 0, 0, 0, 0, 0.3};
  const f64 start = -30.0, end = 50.0, centre = 7.5, t0 = 0.0037, dwell = 1.0 / 80.0, phase0 = 0.6, width = 0.8;
  Fid fid(4096);
  ASSERT_EQ(Synthesize(sticks, start, end, centre, t0, dwell, phase0, width, fid), VO_OK);
  for (u32 p = 0; p < 4096; p += 97) {
    const f64 t = t0 + p * dwell;
    f64 re = 0, im = 0;
    for (u32 i = 0; i < sticks.size(); ++i) {
      const f64 omega = 2 * kPi * (start + i * (end - start) / sticks.size() - centre);
      re += sticks[i] * std::cos(omega * t + phase0);
      im += sticks[i] * std::sin(omega * t + phase0);
    }
    const f64 decay = std::exp(-kPi * width * t);
    EXPECT_NEAR(fid.re[p], re * decay, 1e-10) << p;
    EXPECT_NEAR(fid.im[p], im * decay, 1e-10) << p;
  }
}

// Each synthesis decays on its own, so syntheses into one FID add up, with any line width.
TEST(SpinFidSynthesis, SynthesesAddUp) {
  Fid a(64), b(64), both(64);
  ASSERT_EQ(Synthesize({0, 1, 0, 0}, 0.0, 8.0, 4.0, 0.01, 0.125, 0.2, 1.0, a), VO_OK);
  ASSERT_EQ(Synthesize({0, 0, 0, 3}, 0.0, 8.0, 4.0, 0.01, 0.125, 0.2, 2.5, b), VO_OK);
  ASSERT_EQ(Synthesize({0, 1, 0, 0}, 0.0, 8.0, 4.0, 0.01, 0.125, 0.2, 1.0, both), VO_OK);
  ASSERT_EQ(Synthesize({0, 0, 0, 3}, 0.0, 8.0, 4.0, 0.01, 0.125, 0.2, 2.5, both), VO_OK);
  for (u32 p = 0; p < 64; ++p) {
    EXPECT_NEAR(both.re[p], a.re[p] + b.re[p], 1e-14) << p;
    EXPECT_NEAR(both.im[p], a.im[p] + b.im[p], 1e-14) << p;
  }
  // A line width of 1 damps point p by exp(-pi (t0 + p dwell)).
  Fid damped(16);
  ASSERT_EQ(Synthesize({0, 1}, 0.0, 2.0, 1.0, 0.02, 0.5, 0.0, 1.0, damped), VO_OK);
  for (u32 p = 0; p < 16; ++p) EXPECT_NEAR(damped.re[p], std::exp(-kPi * (0.02 + p * 0.5)), 1e-15) << p;
}

TEST(SpinFidSynthesis, MissingInputOrOutput) {
  Fid fid(4);
  const f64 sticks[] = {1.0, 0.0};
  EXPECT_EQ(vo::SpinFidSynthesis(0, sticks, 0, 1, 4, 0, 0, 1, 0, 0, fid.re.data(), fid.im.data()),
            VO_ERR_MISSING_INPUT);
  EXPECT_EQ(vo::SpinFidSynthesis(2, nullptr, 0, 1, 4, 0, 0, 1, 0, 0, fid.re.data(), fid.im.data()),
            VO_ERR_MISSING_INPUT);
  EXPECT_EQ(vo::SpinFidSynthesis(2, sticks, 0, 1, 0, 0, 0, 1, 0, 0, fid.re.data(), fid.im.data()),
            VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(vo::SpinFidSynthesis(2, sticks, 0, 1, 4, 0, 0, 1, 0, 0, nullptr, fid.im.data()), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(vo::SpinFidSynthesis(2, sticks, 0, 1, 4, 0, 0, 1, 0, 0, fid.re.data(), nullptr), VO_ERR_MISSING_OUTPUT);
  const f64 empty[] = {0.0, 0.0};
  EXPECT_EQ(vo::SpinFidSynthesis(2, empty, 0, 1, 4, 0, 0, 1, 0, 0, fid.re.data(), fid.im.data()), VO_OK);
  for (u32 p = 0; p < 4; ++p) EXPECT_EQ(fid.re[p], 0.0);
}

// A run's FIDs and spectrum: per-group FIDs add up to the whole FID, and the spectrum is the
// transform of the FID with its first point halved.
TEST(SpinRunSignals, FidsAndSpectrum) {
  SpinSystem system(4);
  system.Group(2, 1, 12.0);
  system.Group(1, 1, 31.0);
  system.Group(1, 2, 44.0);
  system.Couple(1, 0, 6.0).Couple(2, 1, 2.0);
  Instance instance;
  ASSERT_NE(instance.Add(system), nullptr);
  SpinRunRequest& r = instance.request();
  r.Points = 256;
  r.WindowStart = 0.0;
  r.WindowEnd = 64.0;
  r.LineWidth = 0.7;
  r.DelayTerm = 0.01;
  r.Phase0 = 0.3;
  ASSERT_EQ(instance.Run(SPIN_RUN_FID), VO_OK);
  const std::vector<f64> whole(r.Signal, r.Signal + 512);

  ASSERT_EQ(instance.Run(SPIN_RUN_FID | SPIN_RUN_GROUP_FIDS), VO_OK);
  ASSERT_EQ(r.GroupRecordCount, 3u);
  for (u32 v = 0; v < 512; ++v) {
    f64 sum = 0.0;
    for (u64 g = 0; g < r.GroupRecordCount; ++g) sum += r.GroupRecords[g].Fid[v];
    EXPECT_NEAR(r.Signal[v], sum, 1e-12) << v;
    EXPECT_NEAR(r.Signal[v], whole[v], 1e-11) << v;
  }

  std::vector<f64> expected = whole;
  expected[0] *= 0.5;
  expected[256] *= 0.5;
  ASSERT_EQ(SArrFT(256, expected.data(), 0), VO_OK);
  ASSERT_EQ(instance.Run(SPIN_RUN_SPECTRUM), VO_OK);
  ASSERT_NE(r.Sticks, nullptr);
  for (u32 v = 0; v < 512; ++v) EXPECT_NEAR(r.Signal[v], expected[v], 1e-12) << v;
}

// Per-group FIDs carry each group's added line width.
TEST(SpinRunSignals, GroupFidsCarryTheirAddedWidths) {
  SpinSystem system(4);
  system.Group(1, 1, 16.0);
  system.Width(0, 1.5);
  Instance instance;
  ASSERT_NE(instance.Add(system), nullptr);
  SpinRunRequest& r = instance.request();
  r.Points = 64;
  r.WindowStart = 0.0;
  r.WindowEnd = 32.0;  // the line sits at the centre: the FID only decays
  r.LineWidth = 0.5;
  ASSERT_EQ(instance.Run(SPIN_RUN_GROUP_FIDS), VO_OK);
  ASSERT_EQ(r.GroupRecordCount, 1u);
  const f64* fid = r.GroupRecords[0].Fid;
  ASSERT_NE(fid, nullptr);
  for (u32 p = 0; p < 64; ++p) EXPECT_NEAR(fid[p], std::exp(-kPi * 2.0 * p / 32.0), 1e-13) << p;
}

}  // namespace
