#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "spectra/baseline.h"
#include "tests/spectra/noise.h"

using namespace vo;

namespace {

using Vec = std::vector<f64>;
constexpr f64 kPi = 3.14159265358979323846;

using spectra_test::Noise;

// A state over a spectrum of n points with the end windows SArrPcBc uses.
PcBcState StateFor(u64 n, const f64* in, f64* out, u64 flags, f64 S) {
  PcBcState st{};
  st.n = n;
  st.flags = flags;
  st.in = in;
  st.out = out;
  st.S = S;
  st.leftFirst = 0;
  st.leftCentre = 16;
  st.leftLast = 32;
  st.rightFirst = n - 33;
  st.rightCentre = n - 17;
  st.rightLast = n - 1;
  return st;
}

TEST(PcBcHistogramWeights, ValuesAtKnownBins) {
  // B = 401: h = 200, a = 0.375, b = 0.15.
  Vec w(802);
  ASSERT_EQ(PcBcHistogramWeights(401, w.data()), 0u);
  auto re = [&](f64 x) { return w[static_cast<u64>(std::lround(200 + 200 * x))]; };
  auto im = [&](f64 x) { return w[401 + static_cast<u64>(std::lround(200 + 200 * x))]; };
  EXPECT_DOUBLE_EQ(re(0), 1);
  EXPECT_DOUBLE_EQ(re(-0.075), 1 - 0.075 * 200 / 15);  // 0 at 15 bins below zero
  EXPECT_DOUBLE_EQ(re(-0.375), -4 - 96 * 0.0 / (0.375 - 1));
  EXPECT_DOUBLE_EQ(re(-1), -100);
  EXPECT_DOUBLE_EQ(re(0.5), -20 * (1 - 0.25) + 21 * 0.0625);
  EXPECT_DOUBLE_EQ(re(0.9), -20 * (1 - 0.01) + 21 * 0.6561);
  EXPECT_DOUBLE_EQ(im(0), 21);
  EXPECT_DOUBLE_EQ(im(-0.075), 0.5 + 20 * 0.925 * 0.925);
  EXPECT_DOUBLE_EQ(im(0.5), 20 * 0.25);
  // Too few bins, or no array.
  EXPECT_EQ(PcBcHistogramWeights(3, w.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(PcBcHistogramWeights(401, nullptr), VO_ERR_MISSING_INPUT);
  // h = 75 makes a = 1: the falling piece has no room and x = -1 stays finite.
  Vec w151(302);
  ASSERT_EQ(PcBcHistogramWeights(151, w151.data()), 0u);
  for (f64 v : w151) EXPECT_TRUE(std::isfinite(v));
  EXPECT_DOUBLE_EQ(w151[0], -4);
}

TEST(PcBcApply, SubtractsTheStatedBaselines) {
  constexpr u64 n = 64;
  const f64 S = 2.0;
  const Vec zero(2 * n, 0.0);
  // Three coefficients per half: Chebyshev c0 + c1 T1 + c2 T2, Fourier c0 + c1 sin + c2 cos.
  Vec c = {0.5, -1.0, 0.25, /*imaginary*/ 2.0, 0.5, -0.75};
  for (u64 chebyshev : {u64{0}, u64{PCBC_CHEBYSHEV}}) {
    Vec out(2 * n, 9.0);
    PcBcState st = StateFor(n, zero.data(), out.data(), PCBC_KEEP_PHASES | PCBC_FIXED_ENDS | chebyshev, S);
    ASSERT_EQ(PcBcApply(st, 0, 0, c.data(), 3), 0u);
    for (u64 half = 0; half < 2; ++half) {
      const f64* k = c.data() + 3 * half;
      for (u64 i = 0; i < n; ++i) {
        f64 b;
        if (chebyshev) {
          const f64 x = 2.0 * (static_cast<f64>(i) - n / 2) / n;
          b = k[0] + k[1] * x + k[2] * (2 * x * x - 1);
        } else {
          const f64 t = kPi * (static_cast<f64>(i) - n / 2) / n;
          b = k[0] + k[1] * std::sin(t) + k[2] * std::cos(t);
        }
        EXPECT_NEAR(out[half * n + i], -S * b, 1e-13) << chebyshev << " " << half << " " << i;
      }
    }
  }
}

TEST(PcBcApply, FourierTermsOfHigherOrder) {
  // Seven coefficients reach sin 3 theta; the recurrence must match direct sines and cosines.
  constexpr u64 n = 8;  // j pi / n reaches beyond a quarter turn for j = 3
  const Vec zero(2 * n, 0.0);
  Vec c(14, 0.0);
  for (u64 k = 0; k < 7; ++k) c[k] = 0.1 * static_cast<f64>(k + 1);
  Vec out(2 * n);
  PcBcState st = StateFor(64, zero.data(), out.data(), PCBC_KEEP_PHASES | PCBC_FIXED_ENDS, 1.0);
  st.n = n;
  ASSERT_EQ(PcBcApply(st, 0, 0, c.data(), 7), 0u);
  for (u64 i = 0; i < n; ++i) {
    const f64 t = kPi * (static_cast<f64>(i) - n / 2) / n;
    f64 b = c[0];
    for (u64 j = 1; j <= 3; ++j) b += c[2 * j - 1] * std::sin(j * t) + c[2 * j] * std::cos(j * t);
    EXPECT_NEAR(out[i], -b, 1e-13) << i;
  }
}

TEST(PcBcApply, EndsPassThroughTheWindowMeans) {
  constexpr u64 n = 256;
  Vec in(2 * n), out(2 * n);
  for (u64 i = 0; i < 2 * n; ++i) in[i] = 3.0 + std::sin(0.05 * static_cast<f64>(i)) + 0.001 * i;
  for (u64 chebyshev : {u64{0}, u64{PCBC_CHEBYSHEV}}) {
    Vec c = {0, 0, 0.3, 0, 0, -0.2};
    PcBcState st = StateFor(n, in.data(), out.data(), PCBC_KEEP_PHASES | chebyshev, 0.5);
    ASSERT_EQ(PcBcApply(st, 0, 0, c.data(), 3), 0u);
    for (u64 half = 0; half < 2; ++half) {
      f64 left = 0, right = 0;
      for (u64 i = 0; i <= 32; ++i) {
        left += out[half * n + i];
        right += out[half * n + n - 33 + i];
      }
      // The constant and linear terms put the baseline through each window's mean at its centre.
      EXPECT_NEAR(left / 33, 0.0, 0.05) << chebyshev;
      EXPECT_NEAR(right / 33, 0.0, 0.05) << chebyshev;
    }
  }
}

TEST(SArrPcBc, FixedPhasesFindTheBaseline) {
  constexpr u64 n = 2048;
  struct Line {
    f64 centre, halfWidth, height;
  } lines[] = {{500, 3, 100}, {1024, 4, 60}, {1500, 3, 80}};
  const f64 sigma = 0.5;
  Noise noise(7);
  Vec truth(2 * n, 0.0), s(2 * n);
  for (u64 k = 0; k < n; ++k) {
    for (const Line& l : lines) {
      const f64 d = static_cast<f64>(k) - l.centre, q = l.halfWidth * l.halfWidth + d * d;
      truth[k] += l.height * l.halfWidth * l.halfWidth / q;
      truth[n + k] -= l.height * l.halfWidth * d / q;
    }
    const f64 t = static_cast<f64>(k) / n;
    s[k] = truth[k] + 5 + 4 * std::sin(2 * kPi * 0.7 * t) + noise.Normal(sigma);
    s[n + k] = truth[n + k] - 3 + 2 * t * t + noise.Normal(sigma);
  }
  for (u64 basis : {u64{0}, u64{PCBC_CHEBYSHEV}}) {
    Vec out(2 * n);
    f64 ph0 = 1, ph1 = 1;
    ASSERT_EQ(SArrPcBc(n, s.data(), out.data(), PCBC_CORRECTED | PCBC_KEEP_PHASES | basis, &ph0, &ph1, 4, sigma), 0u);
    f64 before = 0, after = 0;
    u64 count = 0;
    for (u64 k = 0; k < n; ++k) {
      bool off = true;
      for (const Line& l : lines) off = off && std::fabs(static_cast<f64>(k) - l.centre) > 60;
      if (!off) continue;
      before += (s[k] - truth[k]) * (s[k] - truth[k]);
      after += (out[k] - truth[k]) * (out[k] - truth[k]);
      ++count;
    }
    before = std::sqrt(before / count);
    after = std::sqrt(after / count);
    std::printf("  basis %llu: off-peak rms %.3f -> %.3f\n", static_cast<unsigned long long>(basis), before, after);
    EXPECT_GT(before, 5 * after) << basis;
    for (const Line& l : lines) EXPECT_NEAR(out[static_cast<u64>(l.centre)], l.height, 0.02 * l.height) << basis;
    // With the phases held, the scans see equal scores and keep their first trial values.
    EXPECT_EQ(ph0, 0.0);
    EXPECT_DOUBLE_EQ(ph1, -kPi);
    // Without flag 1 the same run hands back the baseline itself: data - baseline = corrected.
    Vec baseline(2 * n);
    ASSERT_EQ(SArrPcBc(n, s.data(), baseline.data(), PCBC_KEEP_PHASES | basis, &ph0, &ph1, 4, sigma), 0u);
    for (u64 k = 0; k < 2 * n; ++k) EXPECT_NEAR(s[k] - baseline[k], out[k], 1e-9) << k;
  }
}

TEST(SArrPcBc, FindsThePhaseOfAFlatBaselineSpectrum) {
  constexpr u64 n = 2048;
  struct Line {
    f64 centre, halfWidth, height;
  } lines[] = {{500, 3, 100}, {1024, 4, 60}, {1500, 3, 80}};
  const f64 sigma = 0.5;
  // The spectrum carries the phase (-ph0, -ph1); the correction (ph0, ph1) lies in the ranges
  // the coarse scans cover.
  for (f64 ph0 : {0.5, 1.0, 2.0}) {
    const f64 ph1 = 0.5;
    Noise noise(7);
    Vec s(2 * n);
    for (u64 k = 0; k < n; ++k) {
      f64 x = 0, y = 0;
      for (const Line& l : lines) {
        const f64 d = static_cast<f64>(k) - l.centre, q = l.halfWidth * l.halfWidth + d * d;
        x += l.height * l.halfWidth * l.halfWidth / q;
        y -= l.height * l.halfWidth * d / q;
      }
      const f64 phi = -ph0 + ph1 / 2 - static_cast<f64>(k) * ph1 / n;
      s[k] = x * std::cos(phi) - y * std::sin(phi) + noise.Normal(sigma);
      s[n + k] = x * std::sin(phi) + y * std::cos(phi) + noise.Normal(sigma);
    }
    Vec out(2 * n);
    f64 got0 = 0, got1 = 0;
    ASSERT_EQ(SArrPcBc(n, s.data(), out.data(), PCBC_CORRECTED | PCBC_CHEBYSHEV, &got0, &got1, 4, sigma), 0u);
    EXPECT_NEAR(got0, ph0, 0.05) << ph0;
    EXPECT_NEAR(got1, ph1, 0.3) << ph0;
    for (const Line& l : lines) EXPECT_NEAR(out[static_cast<u64>(l.centre)], l.height, 0.05 * l.height) << ph0;
  }
}

TEST(SArrPcBc, EdgeCases) {
  constexpr u64 n = 128;
  Vec s(2 * n), out(2 * n, 5.0);
  for (u64 i = 0; i < 2 * n; ++i) s[i] = std::sin(0.1 * static_cast<f64>(i));
  f64 ph0 = 0, ph1 = 0;
  // No baseline and no flag 1: the output is the (absent) baseline, all zero.
  ASSERT_EQ(SArrPcBc(n, s.data(), out.data(), PCBC_NO_BASELINE, &ph0, &ph1, 3, 0.01), 0u);
  for (f64 v : out) EXPECT_EQ(v, 0.0);
  EXPECT_TRUE(std::isfinite(ph0));
  EXPECT_TRUE(std::isfinite(ph1));
  // Statuses; the phases are NaN after every refusal.
  EXPECT_EQ(SArrPcBc(n, s.data(), out.data(), 0, &ph0, &ph1, 3, 0.0), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_TRUE(std::isnan(ph0));
  EXPECT_TRUE(std::isnan(ph1));
  EXPECT_EQ(SArrPcBc(n, s.data(), out.data(), 0, &ph0, &ph1, 3, NAN), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(SArrPcBc(n, nullptr, out.data(), 0, &ph0, &ph1, 3, 1.0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrPcBc(0, s.data(), out.data(), 0, &ph0, &ph1, 3, 1.0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrPcBc(n, s.data(), nullptr, 0, &ph0, &ph1, 3, 1.0), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(SArrPcBc(n, s.data(), out.data(), 0, nullptr, &ph1, 3, 1.0), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(SArrPcBc(33, s.data(), out.data(), 0, &ph0, &ph1, 3, 1.0), VO_ERR_ILLEGAL_ARGUMENT);  // end windows need room
}

}  // namespace
