// Signal regions: Lorentzian lines in noise are covered, pure noise stays baseline, short gaps
// close, regions widen, and the flags are always written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "spectra/apodization.h"
#include "spectra/fid_correction.h"
#include "spectra/sarr.h"
#include "spectra/signal_regions.h"
#include "tests/spectra/noise.h"

namespace {

using spectra_test::Noise;

struct Line {
  f64 centre, halfWidth, height;
};

// Complex Lorentzian lines (absorption in the real part, dispersion in the imaginary part).
struct Spectrum {
  std::vector<f64> s;          // SArr of n points
  std::vector<f64> lineShare;  // the lines' contribution to the measured part, per point
};

Spectrum MakeSpectrum(u64 n, const std::vector<Line>& lines, u64 seed, bool magnitude) {
  Spectrum sp;
  sp.s.assign(2 * n, 0.0);
  sp.lineShare.assign(n, 0.0);
  std::vector<f64> re(n, 0.0), im(n, 0.0);
  for (const Line& l : lines)
    for (u64 i = 0; i < n; ++i) {
      const f64 x = static_cast<f64>(i) - l.centre;
      const f64 g = l.halfWidth;
      re[i] += l.height * g * g / (g * g + x * x);
      im[i] -= l.height * g * x / (g * g + x * x);
    }
  for (u64 i = 0; i < n; ++i) sp.lineShare[i] = magnitude ? std::hypot(re[i], im[i]) : std::fabs(re[i]);
  Noise noise(seed);
  for (u64 i = 0; i < n; ++i) {
    sp.s[i] = re[i] + noise.Normal(1.0);
    sp.s[n + i] = im[i] + noise.Normal(1.0);
  }
  return sp;
}

std::vector<u32> Find(const std::vector<f64>& s, u32 mode, f64 threshold = 0.0, u64 window = 0) {
  const u64 n = s.size() / 2;
  std::vector<u32> flags(n, 7);
  EXPECT_EQ(SArrFindSignalRegions(n, s.data(), flags.data(), mode, threshold, window), 0u);
  return flags;
}

const std::vector<Line> kLines = {{700.5, 3.0, 150.0}, {2000.0, 4.0, 200.0}, {3300.25, 8.0, 400.0}};

TEST(SignalRegions, LorentzianLinesAreCoveredAndNoiseIsNot) {
  constexpr u64 n = 4096;
  for (u32 mode : {0u, 1u}) {
    for (u64 seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " seed " << seed);
      const Spectrum sp = MakeSpectrum(n, kLines, seed, mode == 0);
      const std::vector<u32> flags = Find(sp.s, mode);
      // Every point within three half-widths of a line centre is signal.
      for (const Line& l : kLines)
        for (f64 x = std::ceil(l.centre - 3 * l.halfWidth); x <= l.centre + 3 * l.halfWidth; x += 1.0)
          EXPECT_EQ(flags[static_cast<u64>(x)], 1u) << "line at " << l.centre << " point " << x;
      // Points where the lines add less than a tenth of the noise are pure noise. (The
      // magnitude of a Lorentzian falls off too slowly to leave such points in this record;
      // pure noise in the magnitude mode has a test of its own.)
      if (mode == 0) continue;
      u64 noisePoints = 0, flaggedNoise = 0;
      for (u64 i = 0; i < n; ++i) {
        EXPECT_LE(flags[i], 1u);
        if (sp.lineShare[i] >= 0.1) continue;
        ++noisePoints;
        flaggedNoise += flags[i];
      }
      ASSERT_GT(noisePoints, n / 2);
      EXPECT_LE(static_cast<f64>(flaggedNoise), 0.001 * static_cast<f64>(noisePoints));
    }
  }
}

TEST(SignalRegions, PureNoiseIsBaseline) {
  constexpr u64 n = 8192;
  u64 flagged = 0;
  for (u32 mode : {0u, 1u})
    for (u64 seed : {11u, 12u, 13u, 14u}) {
      const std::vector<u32> flags = Find(MakeSpectrum(n, {}, seed, mode == 0).s, mode);
      for (u32 f : flags) flagged += f;
    }
  EXPECT_LE(static_cast<f64>(flagged), 0.001 * 8 * n);
}

// Pure noise as the program's default FID processing leaves it: 32768 complex points at 5 kHz,
// the cos^2 window up to four mean decays, a 2 Hz Gaussian window, zero filling to 65536
// points and the transform. Its noise is smooth and correlated from point to point, and the
// noise of its derivative is what the threshold has to be measured against.
TEST(SignalRegions, PureNoiseAfterTheDefaultWindowsAndZeroFillingIsBaseline) {
  constexpr u64 n = 32768;
  const f64 dw = 1.0 / 5000.0, t0 = dw / 2, t1 = t0 + dw * static_cast<f64>(n - 1);
  for (u64 seed : {21u, 22u}) {
    Noise noise(seed);
    std::vector<f64> fid(2 * n);
    for (f64& v : fid) v = noise.Normal(1.0);
    const f64 stanning[2] = {4.0, SArrMeanDecayInPhysicalUnits(n, fid.data(), t0, t1, nullptr)};
    const f64 gauss[2] = {2.0, 0.0};
    ASSERT_EQ(SArrTdApodize(APOD_STANNING, n, fid.data(), t0, t1, stanning), 0u);
    ASSERT_EQ(SArrTdApodize(APOD_GAUSS, n, fid.data(), t0, t1, gauss), 0u);
    std::vector<f64> spectrum(4 * n, 0.0);
    std::copy(fid.begin(), fid.begin() + n, spectrum.begin());
    std::copy(fid.begin() + n, fid.end(), spectrum.begin() + 2 * n);
    ASSERT_EQ(SArrFT(2 * n, spectrum.data(), 0), 0u);
    for (u32 mode : {0u, 1u}) {
      u64 flagged = 0;
      for (u32 f : Find(spectrum, mode)) flagged += f;
      EXPECT_LT(static_cast<f64>(flagged), 0.01 * 2 * n) << "seed " << seed << " mode " << mode;
    }
  }
}

// A strong line is one region, widened by a third of the window on both sides.
TEST(SignalRegions, OneLineIsOneWidenedRegion) {
  constexpr u64 n = 2048;
  const Spectrum sp = MakeSpectrum(n, {{1000.0, 4.0, 500.0}}, 5, false);
  const std::vector<u32> narrow = Find(sp.s, 1, 0.0, 30);
  const std::vector<u32> wide = Find(sp.s, 1, 0.0, 90);
  auto regions = [](const std::vector<u32>& f) {
    std::vector<std::pair<u64, u64>> r;
    for (u64 i = 0; i < f.size(); ++i)
      if (f[i] && (i == 0 || !f[i - 1])) {
        u64 j = i;
        while (j < f.size() && f[j]) ++j;
        r.push_back({i, j});
      }
    return r;
  };
  const auto rn = regions(narrow), rw = regions(wide);
  ASSERT_EQ(rn.size(), 1u);
  ASSERT_EQ(rw.size(), 1u);
  EXPECT_LT(rn[0].first, 1000u - 12);
  EXPECT_GT(rn[0].second, 1000u + 12);
  // Same threshold, so the core is the same; the window adds 30 - 10 points on each side.
  EXPECT_EQ(rn[0].first - rw[0].first, 20u);
  EXPECT_EQ(rw[0].second - rn[0].second, 20u);
}

TEST(SignalRegions, ShortSpectrumHasNoRegionButEveryFlagIsWritten) {
  std::vector<f64> s(18, 1.0);
  for (u64 i = 0; i < 9; ++i) s[i] = static_cast<f64>(i * i * i);
  std::vector<u32> flags(9, 7);
  EXPECT_EQ(SArrFindSignalRegions(9, s.data(), flags.data(), 0, 0.0, 0), 0u);
  EXPECT_EQ(flags, std::vector<u32>(9, 0));
  // An explicit window above n as well.
  std::vector<u32> more(9, 7);
  EXPECT_EQ(SArrFindSignalRegions(9, s.data(), more.data(), 1, 5.0, 40), 0u);
  EXPECT_EQ(more, std::vector<u32>(9, 0));
}

TEST(SignalRegions, MissingArrays) {
  std::vector<f64> s(64, 0.0);
  std::vector<u32> flags(32, 7);
  EXPECT_EQ(SArrFindSignalRegions(32, nullptr, flags.data(), 0, 0.0, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(flags, std::vector<u32>(32, 7));
  EXPECT_EQ(SArrFindSignalRegions(32, s.data(), nullptr, 0, 0.0, 0), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(SArrFindSignalRegions(0, s.data(), flags.data(), 0, 0.0, 0), 0u);
}

std::vector<u32> Flags(const std::string& pattern) {
  std::vector<u32> f;
  for (char c : pattern) f.push_back(c == '#' ? 1 : 0);
  return f;
}

struct GapCase {
  const char* in;
  u64 w;
  const char* expected;
};

TEST(SignalRegions, GapsShorterThanTheWindowClose) {
  const GapCase cases[] = {
      {"..##...##...", 4, "..#######..."},   // 3 < 4: merged; the end run stays open
      {"..##....##..", 4, "..##....##.."},   // 4 = w: kept apart
      {"#.#..#...#", 3, "######...#"},       // 1 and 2 close, 3 does not
      {"....##.", 10, "....##."},            // runs before the first and after the last region
      {"..........", 5, ".........."},
      {"##########", 5, "##########"},
      {"#........#", 8, "#........#"},
      {"#........#", 9, "##########"},
  };
  for (const GapCase& tc : cases) {
    std::vector<u32> f = Flags(tc.in);
    vo::FillSignalGaps(f.data(), f.size(), tc.w);
    EXPECT_EQ(f, Flags(tc.expected)) << tc.in << " w " << tc.w;
  }
}

TEST(SignalRegions, RegionsWidenWithinTheSpectrum) {
  const GapCase cases[] = {
      {"....##....", 2, "..######.."},
      {".##.......", 3, "######...."},   // clamped at 0
      {".......##.", 3, "....######"},   // clamped at n
      {"#.........#", 2, "###.....###"},
      {"..#...#...", 1, ".###.###.."},
      {"....##....", 0, "....##...."},
      {"..........", 3, ".........."},
  };
  for (const GapCase& tc : cases) {
    std::vector<u32> f = Flags(tc.in);
    vo::WidenSignalRegions(f.data(), f.size(), tc.w);
    EXPECT_EQ(f, Flags(tc.expected)) << tc.in << " e " << tc.w;
  }
}

}  // namespace
