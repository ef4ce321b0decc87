// Peak picking with hysteresis: the streaming picker, extreme flags and special-point labels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "realarray/peak_picking.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"

namespace {

#include "interpolation_reference.inc"

using Flags = std::vector<i32>;

struct Confirmation {
  u64 at;     // index of the sample fed (all ones: the closing call)
  u32 bits;
  u64 index;  // of the confirmed extreme
  f64 value;
};

// Feeds the samples and the closing call; answers every confirmation.
std::vector<Confirmation> Feed(const std::vector<f64>& y, f64 delta) {
  PpState* s = PpStartPeakPicking(delta);
  std::vector<Confirmation> out;
  auto take = [&](u64 at, u32 bits) {
    if (bits & PP_CONFIRMED_MAXIMUM) out.push_back({at, PP_CONFIRMED_MAXIMUM, s->maximum.index, s->maximum.value});
    if (bits & PP_CONFIRMED_MINIMUM) out.push_back({at, PP_CONFIRMED_MINIMUM, s->minimum.index, s->minimum.value});
  };
  for (u64 i = 0; i < y.size(); ++i) take(i, PpPickNextPeak(i, y[i], s));
  take(VO_ALL, PpPickNextPeak(VO_ALL, 0.0, s));
  PpTerminatePeakPicking(s);
  return out;
}

TEST(PpPickNextPeak, ConfirmsOnceTheSignalHasMovedAway) {
  auto c = Feed({0, 5, 0}, 1.0);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].at, 2u);
  EXPECT_EQ(c[0].bits, u32{PP_CONFIRMED_MAXIMUM});
  EXPECT_EQ(c[0].index, 1u);
  EXPECT_EQ(c[0].value, 5.0);
  EXPECT_EQ(c[1].at, VO_ALL);  // the closing call confirms the last low
  EXPECT_EQ(c[1].bits, u32{PP_CONFIRMED_MINIMUM});
  EXPECT_EQ(c[1].index, 2u);

  c = Feed({0, 5, 0, 5, 0}, 1.0);
  const std::vector<std::pair<u64, u64>> want = {{2, 1}, {3, 2}, {4, 3}, {VO_ALL, 4}};  // (fed at, extreme)
  ASSERT_EQ(c.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(c[i].at, want[i].first) << i;
    EXPECT_EQ(c[i].index, want[i].second) << i;
    EXPECT_EQ(c[i].bits, i % 2 == 0 ? u32{PP_CONFIRMED_MAXIMUM} : u32{PP_CONFIRMED_MINIMUM}) << i;
  }
  // A rise of exactly delta is not more than delta.
  EXPECT_TRUE(Feed({0, 1, 0}, 1.0).empty());
}

TEST(PpPickNextPeak, RestartingIndexesClearsTheTracking) {
  PpState* s = PpStartPeakPicking(1.0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->last, VO_ALL);
  EXPECT_EQ(PpPickNextPeak(0, 0, s), 0u);
  EXPECT_EQ(PpPickNextPeak(1, 5, s), 0u);
  EXPECT_EQ(PpPickNextPeak(0, 0, s), 0u);  // back to index 0: the candidate at 1 is gone
  EXPECT_EQ(PpPickNextPeak(1, 0.5, s), 0u);
  EXPECT_EQ(PpPickNextPeak(VO_ALL, 0, s), 0u);
  PpTerminatePeakPicking(s);
  PpTerminatePeakPicking(nullptr);
}

TEST(PpPickNextPeak, TheClosingCallTreatsTheEndAsALevelOfZero) {
  // The closing call offers the smallest positive value to the maximum side: a last candidate
  // below 0 is never confirmed, one more than delta above 0 (and above the low before) is.
  for (const Confirmation& k : Feed({-10, -8, -2}, 1.0)) EXPECT_NE(k.bits, u32{PP_CONFIRMED_MAXIMUM});
  const auto d = Feed({-10, -8, 3}, 1.0);
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d.back().at, VO_ALL);
  EXPECT_EQ(d.back().index, 2u);
  EXPECT_EQ(d.back().bits, u32{PP_CONFIRMED_MAXIMUM});
  // A falling signal confirms its maximum on the way down and its last low at the end.
  const auto f = Feed({-10, -5, -8}, 1.0);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].index, 1u);
  EXPECT_EQ(f[1].index, 2u);
  EXPECT_EQ(f[1].bits, u32{PP_CONFIRMED_MINIMUM});
}

TEST(PpFillLocalExtremesIarr, WhichKindsAreMarked) {
  const std::vector<f64> y = {0, 5, 0, 5, 0};
  struct Case {
    i32 which;
    Flags want;
  };
  for (const Case& c : {Case{0, {0, 1, -1, 1, -1}}, Case{1, {0, 1, 0, 1, 0}}, Case{-1, {0, 0, -1, 0, -1}}}) {
    Flags flags(5, 9);
    ASSERT_EQ(PpFillLocalExtremesIarr(5, y.data(), flags.data(), 0.5, 2.0, c.which), 0u);
    EXPECT_EQ(flags, c.want) << c.which;
    i32* made = nullptr;
    ASSERT_EQ(PpNewLocalExtremesIarr(5, y.data(), &made, 1.0, 1.0, c.which), 0u);
    EXPECT_EQ(Flags(made, made + 5), c.want) << c.which;
    Kill(made);
  }
  Flags flags(5);
  EXPECT_EQ(PpFillLocalExtremesIarr(0, y.data(), flags.data(), 1, 1, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(PpFillLocalExtremesIarr(5, nullptr, flags.data(), 1, 1, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(PpFillLocalExtremesIarr(5, y.data(), nullptr, 1, 1, 0), VO_ERR_MISSING_OUTPUT);
  i32* made = reinterpret_cast<i32*>(&flags);
  EXPECT_EQ(PpNewLocalExtremesIarr(5, nullptr, &made, 1, 1, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(made, nullptr);
}

// On a signal of separated lines with little noise, the extremes confirmed with the
// hysteresis delta are the peaks and valleys that SciPy's find_peaks keeps at a prominence of
// delta; the picker also confirms the low at the end of the signal.
TEST(PpFillLocalExtremesIarr, SeparatedLinesAgainstFindPeaks) {
  const u64 n = std::size(kPeakSignal);
  Flags flags(n);
  ASSERT_EQ(PpFillLocalExtremesIarr(n, kPeakSignal, flags.data(), kPeakDelta, 1.0, 0), 0u);
  std::vector<u64> maxima, minima;
  for (u64 i = 0; i < n; ++i) {
    if (flags[i] > 0) maxima.push_back(i);
    if (flags[i] < 0) minima.push_back(i);
  }
  EXPECT_EQ(maxima, std::vector<u64>(kPeakMaxima, kPeakMaxima + std::size(kPeakMaxima)));
  ASSERT_FALSE(minima.empty());
  EXPECT_GT(minima.back(), kPeakMaxima[std::size(kPeakMaxima) - 1]);
  minima.pop_back();
  EXPECT_EQ(minima, std::vector<u64>(kPeakMinima, kPeakMinima + std::size(kPeakMinima)));
}

TEST(PpNewSpecialPointsLabels, PeaksValleysAndAShoulder) {
  // Two separated lines, and a shoulder on the falling flank of the second (no dip before it).
  const u64 n = 300;
  std::vector<f64> y(n);
  auto line = [](f64 i, f64 c, f64 h, f64 w) { return h * std::exp(-0.5 * (i - c) * (i - c) / (w * w)); };
  for (u64 i = 0; i < n; ++i) y[i] = line(i, 70, 1.0, 8) + line(i, 180, 1.0, 10) + line(i, 197, 0.5, 8);
  u64* labels = nullptr;
  f64* smoothed = nullptr;
  ASSERT_EQ(PpNewSpecialPointsLabels(n, y.data(), 1e-3, 3.0, 9.0, &labels, &smoothed), 0u);
  ASSERT_NE(labels, nullptr);
  ASSERT_NE(smoothed, nullptr);
  std::vector<u64> peaks, valleys, shoulders;
  for (u64 i = 0; i < n; ++i) {
    if ((labels[i] & PP_LABEL_PEAK) && (labels[i] & PP_LABEL_MAXIMUM)) peaks.push_back(i);
    if (labels[i] & PP_LABEL_MINIMUM) valleys.push_back(i);
    if ((labels[i] & PP_LABEL_CURVATURE_PEAK) && !(labels[i] & PP_LABEL_MAXIMUM)) shoulders.push_back(i);
  }
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_NEAR(f64(peaks[0]), 70, 2);
  EXPECT_NEAR(f64(peaks[1]), 180, 2);
  ASSERT_FALSE(valleys.empty());
  EXPECT_GT(valleys[0], 90u);
  EXPECT_LT(valleys[0], 160u);
  bool shoulder = false;
  for (u64 s : shoulders) shoulder |= s > 190 && s < 205;
  EXPECT_TRUE(shoulder) << "the shoulder shows as a minimum of the second derivative";
  for (u64 i = 0; i < n; ++i) EXPECT_NEAR(smoothed[i], y[i], 0.02) << i;
  Kill(labels);
  Kill(smoothed);

  u64* none = nullptr;
  EXPECT_EQ(PpNewSpecialPointsLabels(0, y.data(), 1e-3, 3.0, 9.0, &none, nullptr), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(PpNewSpecialPointsLabels(n, nullptr, 1e-3, 3.0, 9.0, &none, nullptr), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(PpNewSpecialPointsLabels(n, y.data(), 1e-3, 3.0, 9.0, nullptr, nullptr), VO_ERR_MISSING_OUTPUT);
}

}  // namespace
