#include "spectra/baseline.h"
#include "tests/spectra/noise.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Vec = std::vector<f64>;
constexpr f64 kPi = 3.14159265358979323846;

using spectra_test::Noise;

struct Line {
  f64 centre, halfWidth, height;
};

Vec LineShape(u64 n, const std::vector<Line>& lines) {
  Vec s(n, 0.0);
  for (u64 i = 0; i < n; ++i)
    for (const Line& l : lines) {
      const f64 d = static_cast<f64>(i) - l.centre;
      s[i] += l.height * l.halfWidth * l.halfWidth / (l.halfWidth * l.halfWidth + d * d);
    }
  return s;
}

f64 OffPeakRms(const Vec& a, const Vec& b, const std::vector<Line>& lines) {
  f64 sum = 0;
  u64 count = 0;
  for (u64 i = 0; i < a.size(); ++i) {
    bool off = true;
    for (const Line& l : lines) off = off && std::fabs(static_cast<f64>(i) - l.centre) > 30 * l.halfWidth;
    if (!off) continue;
    sum += (a[i] - b[i]) * (a[i] - b[i]);
    ++count;
  }
  return std::sqrt(sum / static_cast<f64>(count));
}

TEST(RArrAblativeBc, RemovesACurvedBaselineAndKeepsThePeaks) {
  constexpr u64 n = 4096;
  const std::vector<Line> lines = {{800, 1.5, 100}, {2000, 2, 60}, {3100, 1.5, 80}};
  const Vec signal = LineShape(n, lines);
  Noise noise(12345);
  Vec data(n);
  for (u64 i = 0; i < n; ++i) {
    const f64 x = static_cast<f64>(i) / n;
    data[i] = signal[i] + 4 + 3 * std::sin(2 * kPi * 0.8 * x + 0.3) + 2 * x * x + noise.Normal(0.05);
  }
  const f64 before = OffPeakRms(data, signal, lines);
  ASSERT_EQ(RArrAblativeBc(n, data.data(), nullptr, 100, 4), 0u);
  const f64 after = OffPeakRms(data, signal, lines);
  std::printf("  off-peak rms %.4f -> %.4f\n", before, after);
  EXPECT_GT(before, 5 * after);
  for (const Line& l : lines) {
    const f64 peak = data[static_cast<u64>(l.centre)];
    EXPECT_NEAR(peak, l.height, 0.02 * l.height) << l.centre;
  }
}

TEST(RArrAblativeBc, WhereTheBaselineGoes) {
  const Vec original = {5, 4, 3, 9, 3, 2, 1, 1};
  // Separate array: it receives the baseline and the data are corrected.
  Vec data = original, baseline(original.size(), -1.0);
  ASSERT_EQ(RArrAblativeBc(data.size(), data.data(), baseline.data(), 2, 3), 0u);
  for (size_t i = 0; i < data.size(); ++i) EXPECT_DOUBLE_EQ(data[i] + baseline[i], original[i]) << i;
  // Into the data themselves: the data become the baseline.
  Vec same = original;
  ASSERT_EQ(RArrAblativeBc(same.size(), same.data(), same.data(), 2, 3), 0u);
  EXPECT_EQ(same, baseline);
  // No array: corrected in place, as with a separate array.
  Vec inPlace = original;
  ASSERT_EQ(RArrAblativeBc(inPlace.size(), inPlace.data(), nullptr, 2, 3), 0u);
  EXPECT_EQ(inPlace, data);
  // The peak at index 3 stands above the baseline; the smooth descent is mostly absorbed.
  EXPECT_GT(data[3], 4.0);
}

TEST(RArrAblativeBc, OnePassByHand) {
  // width 2: alpha = 0.61725. Forward: 0, 0.61725·1 ... on {0, 1, 0}.
  const f64 a = 1.2345 / 2;
  Vec data = {0, 1, 0}, baseline(3);
  ASSERT_EQ(RArrAblativeBc(3, data.data(), baseline.data(), 2, 1), 0u);
  const f64 forward[] = {0, a, a + a * (0 - a)};
  const f64 backward1 = 0 + a * (1 - 0);
  const f64 backward[] = {backward1 + a * (0 - backward1), backward1, 0};
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(baseline[i], std::min(forward[i], backward[i])) << i;
}

TEST(RArrAblativeBc, RefusesBadArguments) {
  Vec data = {1, 2, 3};
  EXPECT_EQ(RArrAblativeBc(3, nullptr, nullptr, 10, 1), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrAblativeBc(0, data.data(), nullptr, 10, 1), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrAblativeBc(3, data.data(), nullptr, 0, 1), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(data, (Vec{1, 2, 3}));
}


// Several arrays side by side against one call per array: the same values bit for bit, with
// both kernels, at lengths around the middle step and with fewer and more arrays than one
// group holds. A NaN and an infinity in one array keep to their own lane.
TEST(AblativeBcOfArrays, MatchesOneArrayAtATimeBitForBit) {
  std::vector<bool> kernels = {false};
  if (__builtin_cpu_supports("avx2")) kernels.push_back(true);
  const u64 lengths[] = {1, 2, 3, 4, 5, 8, 33, 1000};
  const u64 counts[] = {1, 3, 8, 9, 17};
  Noise noise(777);
  for (const bool avx2 : kernels)
    for (const u64 n : lengths)
      for (const u64 count : counts) {
        SCOPED_TRACE(testing::Message() << "avx2 " << avx2 << " n " << n << " count " << count);
        std::vector<Vec> arrays(count, Vec(n));
        for (u64 g = 0; g < count; ++g)
          for (u64 i = 0; i < n; ++i)
            arrays[g][i] = 10 * std::sin(0.01 * static_cast<f64>(i * (g + 1))) + noise.Normal(1.0);
        if (count > 2 && n > 4) {
          arrays[1][n / 2] = std::nan("");
          arrays[2][n - 2] = INFINITY;
        }
        std::vector<Vec> expected = arrays;
        for (Vec& a : expected) ASSERT_EQ(RArrAblativeBc(n, a.data(), nullptr, 100, 4), 0u);
        std::vector<f64*> pointers;
        for (Vec& a : arrays) pointers.push_back(a.data());
        ASSERT_EQ(vo::AblativeBcOfArrays(count, n, pointers.data(), 100, 4, avx2), 0u);
        for (u64 g = 0; g < count; ++g)
          EXPECT_EQ(std::memcmp(arrays[g].data(), expected[g].data(), n * sizeof(f64)), 0) << "array " << g;
      }
}

TEST(AblativeBcOfArrays, RefusesBadArguments) {
  Vec a = {1, 2, 3};
  f64* one[] = {a.data()};
  f64* missing[] = {a.data(), nullptr};
  EXPECT_EQ(vo::AblativeBcOfArrays(0, 3, nullptr, 10, 1, false), 0u) << "nothing to do";
  EXPECT_EQ(vo::AblativeBcOfArrays(1, 3, nullptr, 10, 1, false), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(vo::AblativeBcOfArrays(2, 3, missing, 10, 1, false), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(vo::AblativeBcOfArrays(1, 0, one, 10, 1, false), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(vo::AblativeBcOfArrays(1, 3, one, 0, 1, false), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(a, (Vec{1, 2, 3}));
}


// ---- A baseline fitted only where the spectrum carries no signal ----------------------------

// sum_k c_k T_k(x) by the three-term recurrence, at the abscissa of point i of n.
f64 Series(const Vec& c, u64 n, u64 i) {
  const f64 x = 2.0 * (static_cast<f64>(i) - static_cast<f64>(n / 2)) / static_cast<f64>(n);
  f64 previous = 1.0, current = x, sum = c[0];
  for (u64 k = 1; k < c.size(); ++k) {
    if (k > 1) {
      const f64 next = 2.0 * x * current - previous;
      previous = current;
      current = next;
    }
    sum += c[k] * current;
  }
  return sum;
}

// A series of m terms under lines of any height is found exactly where the lines are flagged,
// whatever they hold: no signal point pulls the fit. Up to 1024 points every point is a run
// of its own and the fit is exact; beyond, the fit runs on the means of runs of points and
// agrees with the series to the curvature of the series along a run.
TEST(BaselineOffSignal, FindsTheSeriesUnderFlaggedLines) {
  const struct {
    u64 n;
    Vec re, im;  // Chebyshev coefficients of the two halves
    f64 tolerance;
  } cases[] = {
      {40, {3.0, -1.5}, {0.5, 2.0}, 1e-12},
      {1000, {3.0, -1.5, 2.0, 0.7, -0.4}, {-1.0, 0.5, 0.0, 0.3, 0.2}, 1e-11},
      {65536, {3.0, -1.5, 2.0, 0.7, -0.4}, {-1.0, 0.5, 0.0, 0.3, 0.2}, 1e-4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    const u64 n = c.n, m = c.re.size();
    Vec s(2 * n), baseline(2 * n, -7.0);
    std::vector<u32> signal(n, 0);
    for (u64 i = 0; i < n; ++i) {
      s[i] = Series(c.re, n, i);
      s[n + i] = Series(c.im, n, i);
      // Two regions of lines, one at an end: flagged and far off any baseline.
      if (i < n / 10 || (i >= n / 2 && i < n / 2 + n / 5)) {
        signal[i] = 1;
        s[i] += 1e9 * (1.0 + static_cast<f64>(i % 7));
        s[n + i] -= 3e8;
      }
    }
    f64 noise = -1.0;
    ASSERT_EQ(vo::BaselineOffSignal(n, s.data(), signal.data(), m, baseline.data(), &noise), 0u);
    for (u64 i = 0; i < n; ++i) {
      ASSERT_NEAR(baseline[i], Series(c.re, n, i), c.tolerance) << i;
      ASSERT_NEAR(baseline[n + i], Series(c.im, n, i), c.tolerance) << i;
    }
    EXPECT_LT(noise, c.tolerance);
  }
}

// The noise level is the spread of the real baseline points about the fit, and the wings of
// lines beyond their flags (here one point in 200, 15 noise levels out) do not count in it.
// They do lift the fit, by their mean (0.15).
TEST(BaselineOffSignal, NoiseLevelIsTheSpreadAboutTheFit) {
  constexpr u64 n = 20000;
  const Vec re = {1.0, 4.0, -2.0}, im = {0.0, -3.0, 1.0};
  Noise noise(77);
  Vec s(2 * n), baseline(2 * n);
  std::vector<u32> signal(n, 0);
  for (u64 i = 0; i < n; ++i) {
    s[i] = Series(re, n, i) + noise.Normal(2.0) + (i % 200 == 0 ? 30.0 : 0.0);
    s[n + i] = Series(im, n, i) + noise.Normal(2.0);
  }
  f64 level = 0.0;
  ASSERT_EQ(vo::BaselineOffSignal(n, s.data(), signal.data(), 3, baseline.data(), &level), 0u);
  EXPECT_NEAR(level, 2.0, 0.1);
  for (u64 i = 0; i < n; i += 97) EXPECT_NEAR(baseline[i], Series(re, n, i) + 0.15, 0.15) << i;
}

// The clipping repeats until the spread settles: outliers in two tiers (2% of the points at 5
// noise levels, 1% at 20) leave 1.2 after one pass, as the far tier goes and the near one
// stays; settled, the spread is the noise's.
TEST(BaselineOffSignal, NoiseLevelSettlesOverTiersOfOutliers) {
  constexpr u64 n = 100000;
  Noise noise(2024);
  Vec s(2 * n, 0.0), baseline(2 * n);
  std::vector<u32> signal(n, 0);
  for (u64 i = 0; i < n; ++i) {
    s[i] = noise.Normal(1.0);
    if (i % 100 == 7) s[i] += 20.0;
    if (i % 50 == 13) s[i] += 5.0;
  }
  f64 level = 0.0;
  ASSERT_EQ(vo::BaselineOffSignal(n, s.data(), signal.data(), 1, baseline.data(), &level), 0u);
  EXPECT_NEAR(level, 1.0, 0.05);
}

// Where the points free of lines lie only at the two ends of the width, a series of many terms
// would swing without bound in between: the fit keeps the terms the ends can carry, and the
// baseline between them stays within the ends' values. Islands spread over the width carry
// every term asked for.
TEST(BaselineOffSignal, KeepsOnlyTheTermsTheFreeWidthCarries) {
  constexpr u64 n = 8192;
  const Vec dome = {1.0, 0.0, -0.6};  // a parabola: 1.6 at the middle, 0.4 at the ends
  const struct {
    const char* what;
    bool (*free)(u64 i);  // a baseline point
    u64 asked, kept;
  } cases[] = {
      {"every point", [](u64) { return true; }, 9, 9},
      {"islands every 8% of the width", [](u64 i) { return i % (n / 12) < n / 40; }, 9, 9},
      {"only the outer 10% of each end", [](u64 i) { return i < n / 10 || i >= n - n / 10; }, 9, 4},
      {"only the outer 2% of each end", [](u64 i) { return i < n / 50 || i >= n - n / 50; }, 9, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<u32> signal(n);
    Vec s(2 * n, 0.0), baseline(2 * n);
    Noise noise(5);
    for (u64 i = 0; i < n; ++i) {
      signal[i] = c.free(i) ? 0 : 1;
      s[i] = Series(dome, n, i) + noise.Normal(0.01) + (signal[i] ? 50.0 : 0.0);
    }
    vo::OffSignalFit fit;
    ASSERT_EQ(fit.Plan(n, signal.data(), c.asked), 0u);
    EXPECT_EQ(fit.terms, c.kept);
    f64 level = 0.0;
    ASSERT_EQ(fit.Fit(s.data(), baseline.data(), &level), 0u);
    for (u64 i = 0; i < n; i += 64) EXPECT_LT(std::fabs(baseline[i] - Series(dome, n, i)), 1.3) << i;
  }
}

TEST(BaselineOffSignal, TooFewBaselinePointsAndBadArguments) {
  constexpr u64 n = 64;
  Vec s(2 * n, 5.0), baseline(2 * n, -1.0);
  std::vector<u32> signal(n, 1);
  f64 noise = -1.0;
  // Every point signal, or a single run of baseline points: no baseline to tell.
  ASSERT_EQ(vo::BaselineOffSignal(n, s.data(), signal.data(), 3, baseline.data(), &noise), 0u);
  EXPECT_EQ(baseline, Vec(2 * n, 0.0));
  EXPECT_EQ(noise, 0.0);
  signal.assign(n, 0);
  baseline.assign(2 * n, -1.0);
  ASSERT_EQ(vo::BaselineOffSignal(1, s.data(), signal.data(), 3, baseline.data(), &noise), 0u);
  EXPECT_EQ(Vec(baseline.begin(), baseline.begin() + 2), Vec(2, 0.0));
  // Three points tell a series of two terms, four one of three.
  vo::OffSignalFit fit;
  ASSERT_EQ(fit.Plan(3, signal.data(), 3), 0u);
  EXPECT_EQ(fit.terms, 2u);
  ASSERT_EQ(vo::BaselineOffSignal(3, s.data(), signal.data(), 3, baseline.data(), &noise), 0u);
  EXPECT_DOUBLE_EQ(baseline[0], 5.0);
  ASSERT_EQ(fit.Plan(4, signal.data(), 3), 0u);
  EXPECT_EQ(fit.terms, 3u);
  ASSERT_EQ(vo::BaselineOffSignal(4, s.data(), signal.data(), 3, baseline.data(), &noise), 0u);
  EXPECT_DOUBLE_EQ(baseline[0], 5.0);

  EXPECT_EQ(vo::BaselineOffSignal(n, s.data(), signal.data(), 0, baseline.data(), &noise), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(vo::BaselineOffSignal(n, s.data(), signal.data(), 1025, baseline.data(), &noise), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(vo::BaselineOffSignal(n, nullptr, signal.data(), 3, baseline.data(), &noise), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(vo::BaselineOffSignal(n, s.data(), nullptr, 3, baseline.data(), &noise), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(vo::BaselineOffSignal(0, s.data(), signal.data(), 3, baseline.data(), &noise), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(vo::BaselineOffSignal(n, s.data(), signal.data(), 3, nullptr, &noise), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(vo::BaselineOffSignal(n, s.data(), signal.data(), 3, baseline.data(), nullptr), VO_ERR_MISSING_OUTPUT);
}

}  // namespace

namespace {

// Noise of level sigma whose neighbouring points are alike, as the apodization leaves them: the
// moving average of `width` white values, scaled back to sigma per point.
Vec CorrelatedNoise(u64 n, f64 sigma, u64 width, u64 seed) {
  Noise noise(seed);
  Vec white(n + width), out(n);
  for (f64& v : white) v = noise.Normal(1.0);
  for (u64 i = 0; i < n; ++i) {
    f64 sum = 0;
    for (u64 j = 0; j < width; ++j) sum += white[i + j];
    out[i] = sigma * sum / std::sqrt(static_cast<f64>(width));
  }
  return out;
}

}  // namespace

// The lines standing above the local baseline are flagged, the narrow and the wide (a line 200
// points wide at half height is hardly steep anywhere), and nothing of a baseline that changes
// over many segments of the width, a ripple of five periods or a hump; the noise level is the
// noise's, white or alike over neighbouring points, whatever the lines and the baseline.
TEST(FlagLinesAboveLocalBaseline, FlagsTheLinesAndReadsTheNoiseUnderThem) {
  constexpr u64 n = 65536;
  const std::vector<Line> lines = {{9000, 4, 3000}, {20000, 100, 400}, {33000, 8, 60}, {47000, 100, 3000}};
  const struct {
    const char* what;
    u64 correlated;  // points alike
    f64 (*baseline)(f64 u);
  } cases[] = {
      {"white noise, no baseline", 1, [](f64) { return 0.0; }},
      {"noise alike over 20 points, a ripple of five periods", 20,
       [](f64 u) { return 30.0 * std::sin(2 * kPi * 5 * u + 0.3); }},
      {"noise alike over 60 points, a hump", 60,
       [](f64 u) { return 300.0 * std::exp(-(u - 0.45) * (u - 0.45) / 0.16); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Vec signal = LineShape(n, lines), noise = CorrelatedNoise(n, 1.0, c.correlated, 99);
    Vec y(n);
    for (u64 i = 0; i < n; ++i) y[i] = signal[i] + noise[i] + c.baseline(static_cast<f64>(i) / n);
    std::vector<u32> flags(n, 0);
    const f64 level = vo::FlagLinesAboveLocalBaseline(n, y.data(), flags.data(), 3.0, 16);
    EXPECT_NEAR(level, 1.0, 0.1);
    // Every line is flagged down to a fifth of its height, two half widths out (the far wings,
    // changing as slowly as a baseline, are left to the caller).
    for (const Line& l : lines) {
      const f64 reach = 2 * l.halfWidth;
      for (f64 d = -reach; d <= reach; d += 1.0)
        ASSERT_EQ(flags[static_cast<u64>(l.centre + d)], 1u) << "line at " << l.centre << ", " << d;
    }
    // Far from the lines, hardly a point: the noise's own tail above three noise levels.
    u64 far = 0, flagged = 0;
    for (u64 i = 0; i < n; ++i) {
      bool away = true;
      for (const Line& l : lines) away = away && std::fabs(static_cast<f64>(i) - l.centre) > 40 * l.halfWidth;
      if (!away) continue;
      ++far;
      flagged += flags[i];
    }
    EXPECT_LT(static_cast<f64>(flagged), 0.01 * static_cast<f64>(far));
  }
}

// The sums of a spectrum give the coefficients of every shorter series through its own inverse,
// as a plan of that many terms fits them; the residual sum of squares of a fit is the sum of
// squares less the sums times the coefficients (exact up to 1024 points, every point a run).
TEST(OffSignalFit, SumsGiveEveryShorterSeries) {
  constexpr u64 n = 1000;
  Noise noise(31);
  Vec s(2 * n);
  std::vector<u32> signal(n, 0);
  for (u64 i = 0; i < n; ++i) {
    signal[i] = i >= 300 && i < 420;
    s[i] = Series({2.0, -1.0, 0.5, 0.3, -0.2, 0.1}, n, i) + noise.Normal(0.3);
    s[n + i] = Series({-1.0, 0.4, 0.2}, n, i) + noise.Normal(0.3);
  }
  vo::OffSignalFit most;
  ASSERT_EQ(most.Plan(n, signal.data(), 6), 0u);
  ASSERT_EQ(most.terms, 6u);
  Vec bRe(6), bIm(6);
  f64 squares = 0;
  ASSERT_EQ(most.Sums(s.data(), bRe.data(), bIm.data(), &squares), 0u);
  for (u64 k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    const std::vector<f64> inverse = most.InverseFor(k);
    ASSERT_EQ(inverse.size(), k * k);
    vo::OffSignalFit fewer;
    ASSERT_EQ(fewer.Plan(n, signal.data(), k), 0u);
    Vec cRe(k), cIm(k);
    ASSERT_EQ(fewer.Coefficients(s.data(), cRe.data(), cIm.data()), 0u);
    f64 fitted = 0;
    for (u64 i = 0; i < k; ++i) {
      f64 re = 0, im = 0;
      for (u64 j = 0; j < k; ++j) {
        re += inverse[i * k + j] * bRe[j];
        im += inverse[i * k + j] * bIm[j];
      }
      EXPECT_NEAR(re, cRe[i], 1e-12);
      EXPECT_NEAR(im, cIm[i], 1e-12);
      fitted += re * bRe[i];
    }
    Vec baseline(n);
    fewer.Evaluate(cRe.data(), nullptr, baseline.data(), k);
    f64 residual = 0;
    for (u64 i = 0; i < n; ++i)
      if (!signal[i]) residual += (s[i] - baseline[i]) * (s[i] - baseline[i]);
    EXPECT_NEAR(squares - fitted, residual, 1e-9 * squares);
  }
  EXPECT_TRUE(most.InverseFor(7).empty());
  EXPECT_TRUE(most.InverseFor(0).empty());
}
