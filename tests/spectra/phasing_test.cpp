#include "spectra/phasing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/special_reals.h"

namespace {

#include "spectra/phasing_reference.inc"

using Spectrum = std::vector<f64>;  // n real parts, then n imaginary parts
constexpr f64 kPi = 3.14159265358979323846;

Spectrum Constant(u64 n, f64 re, f64 im) {
  Spectrum s(2 * n);
  for (u64 i = 0; i < n; ++i) {
    s[i] = re;
    s[n + i] = im;
  }
  return s;
}

// Point i of the spectrum turned by ph0 - ph1/2 + i*ph1/n, each angle from the library's
// own direct cosine and sine rather than any recurrence.
Spectrum TurnedDirectly(const Spectrum& in, f64 ph0, f64 ph1) {
  const u64 n = in.size() / 2;
  Spectrum out(2 * n);
  for (u64 i = 0; i < n; ++i) {
    const f64 phi = ph0 - ph1 / 2 + static_cast<f64>(i) * ph1 / static_cast<f64>(n);
    out[i] = in[i] * std::cos(phi) - in[n + i] * std::sin(phi);
    out[n + i] = in[i] * std::sin(phi) + in[n + i] * std::cos(phi);
  }
  return out;
}

f64 MaxDifference(const Spectrum& a, const Spectrum& b) {
  f64 d = 0;
  for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

// Lorentzian lines h*g/(g + i(k - c)): absorption in the real part, dispersion in the imaginary.
Spectrum Lorentzians(u64 n, const std::vector<std::array<f64, 3>>& lines) {
  Spectrum s(2 * n, 0.0);
  for (u64 k = 0; k < n; ++k) {
    for (const auto& [c, g, h] : lines) {
      const f64 d = static_cast<f64>(k) - c, q = g * g + d * d;
      s[k] += h * g * g / q;
      s[n + k] -= h * g * d / q;
    }
  }
  return s;
}

// The kernels above the baseline that this processor runs.
std::vector<vo::Kernel> WiderKernels() {
  std::vector<vo::Kernel> kernels;
  for (const vo::Kernel k : {vo::Kernel::kAvx2, vo::Kernel::kAvx512})
    if (vo::Runs(k)) kernels.push_back(k);
  return kernels;
}

TEST(SArrFdApplyPhases, MatchesTheDirectAngles) {
  struct Case {
    u64 n;
    f64 ph0, ph1;
  } cases[] = {
      {8, kPi / 2, 0},     {4, 0, 2 * kPi},   {4, 0, 3 * kPi},  // a step beyond a quarter turn
      {16, -1.0, 7 * kPi}, {1000, 0.3, -2.5}, {4096, 2.0, 40.0}, {3, 0, 1e-17},
  };
  for (const auto& c : cases) {
    Spectrum in(2 * c.n);
    for (u64 i = 0; i < 2 * c.n; ++i) in[i] = std::sin(0.37 * static_cast<f64>(i) + 1.0);
    Spectrum out(2 * c.n);
    ASSERT_EQ(SArrFdApplyPhases(c.n, in.data(), out.data(), c.ph0, c.ph1), 0u);
    EXPECT_LT(MaxDifference(out, TurnedDirectly(in, c.ph0, c.ph1)), 1e-11) << c.n << " " << c.ph1;
    // Applying the negated pair recovers the input, in place.
    ASSERT_EQ(SArrFdApplyPhases(c.n, out.data(), out.data(), -c.ph0, -c.ph1), 0u);
    EXPECT_LT(MaxDifference(out, in), 1e-11) << c.n << " " << c.ph1;
  }
}

// The points are turned by interleaved rotations (vectors of them): at every length, also
// past the last full group of chains, both kernels agree with the direct angles, and with
// each other bit for bit.
TEST(SArrFdApplyPhases, KernelsAgreeWithTheDirectAnglesAtEveryLength) {
  struct Case {
    u64 n;
    f64 ph0, ph1;
  } cases[] = {
      {5, 0.1, 1.0},   {15, -0.4, 3.0}, {16, 2.0, -7.0},   {17, 0.0, 0.5},
      {33, 1.0, 40.0}, {1000, 0.3, -2.5}, {65536, 0.013, -0.2}, {65536, -2.5, 300.0},
  };
  for (const auto& c : cases) {
    Spectrum in(2 * c.n);
    for (u64 i = 0; i < 2 * c.n; ++i) in[i] = std::sin(0.37 * static_cast<f64>(i) + 1.0);
    Spectrum baseline(2 * c.n);
    ASSERT_EQ(vo::ApplyPhases(c.n, in.data(), baseline.data(), c.ph0, c.ph1, vo::Kernel::kSse2), 0u);
    EXPECT_LT(MaxDifference(baseline, TurnedDirectly(in, c.ph0, c.ph1)), 1e-11) << c.n << " " << c.ph1;
    for (const vo::Kernel kernel : WiderKernels()) {
      Spectrum wide(2 * c.n);
      ASSERT_EQ(vo::ApplyPhases(c.n, in.data(), wide.data(), c.ph0, c.ph1, kernel), 0u);
      EXPECT_EQ(wide, baseline) << c.n << " " << c.ph1 << " kernel " << static_cast<int>(kernel);
    }
  }
}

TEST(SArrFdApplyPhases, SmallExactCases) {
  Spectrum s = Constant(8, 1, 0);
  ASSERT_EQ(SArrFdApplyPhases(8, s.data(), s.data(), kPi / 2, 0), 0u);
  for (u64 i = 0; i < 8; ++i) {
    EXPECT_NEAR(s[i], 0, 1e-15);
    EXPECT_EQ(s[8 + i], 1);
  }
  // n = 4, ph1 = 2 pi: the points turn by -pi, -pi/2, 0 and pi/2.
  s = Constant(4, 1, 0);
  ASSERT_EQ(SArrFdApplyPhases(4, s.data(), s.data(), 0, 2 * kPi), 0u);
  const f64 re[] = {-1, 0, 1, 0}, im[] = {0, -1, 0, 1};
  for (u64 i = 0; i < 4; ++i) {
    EXPECT_NEAR(s[i], re[i], 1e-15) << i;
    EXPECT_NEAR(s[4 + i], im[i], 1e-15) << i;
  }
  // n = 4, ph1 = 3 pi: steps of three quarters of a half turn, -3pi/2 to 3pi/4.
  s = Constant(4, 1, 0);
  ASSERT_EQ(SArrFdApplyPhases(4, s.data(), s.data(), 0, 3 * kPi), 0u);
  for (u64 i = 0; i < 4; ++i) {
    const f64 phi = -1.5 * kPi + static_cast<f64>(i) * 0.75 * kPi;
    EXPECT_NEAR(s[i], std::cos(phi), 1e-15) << i;
    EXPECT_NEAR(s[4 + i], std::sin(phi), 1e-15) << i;
  }
}

TEST(SArrFdApplyPhases, RefusesBadArguments) {
  Spectrum s = Constant(4, 1, 2), keep = s;
  EXPECT_EQ(SArrFdApplyPhases(4, nullptr, s.data(), 0, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrFdApplyPhases(0, s.data(), s.data(), 0, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrFdApplyPhases(4, s.data(), nullptr, 0, 0), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(SArrFdApplyPhases(4, s.data(), s.data(), NAN, 0), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(SArrFdApplyPhases(4, s.data(), s.data(), 0, INFINITY), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(s, keep);
}

TEST(SArrFdLocalPhase, StrongestPointOfTheWindow) {
  // Points: powers 1, 4, 4, 9, 1, 16, 1, 1 -> overall strongest at 5; in 2..4 it is 3.
  const Spectrum s = {1, 0, 2, 0, 1, 0, 1, 1, /*imag*/ 0, 2, 0, 3, 0, 4, 0, 0};
  u64 index = 0;
  EXPECT_NEAR(SArrFdLocalPhase(8, s.data(), &index, VO_ALL, VO_ALL), kPi / 2, 1e-15);
  EXPECT_EQ(index, 5u);
  EXPECT_NEAR(SArrFdLocalPhase(8, s.data(), &index, 4, 2), kPi / 2, 1e-15);
  EXPECT_EQ(index, 3u);
  EXPECT_NEAR(SArrFdLocalPhase(8, s.data(), &index, 1, 2), kPi / 2, 1e-15);  // equal powers: first
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(SArrFdLocalPhase(8, s.data(), &index, 6, 100), 0.0);  // cut at the last point
  EXPECT_EQ(index, 6u);
  EXPECT_TRUE(std::isnan(SArrFdLocalPhase(8, nullptr, &index, 0, 3)));
  EXPECT_EQ(index, VO_ALL);
  EXPECT_TRUE(std::isnan(SArrFdLocalPhase(8, s.data(), &index, 20, 30)));
  EXPECT_EQ(index, VO_ALL);
  EXPECT_TRUE(std::isnan(SArrFdLocalPhase(0, s.data(), nullptr, 0, 3)));
}

TEST(SArrFdCalcPhases, LocalMode) {
  Spectrum s = Constant(4, 0.1, 0);
  s[2] = 0;
  s[4 + 2] = 2;  // strongest point 0 + 2i
  f64 ph0 = 0, ph1 = 0;
  EXPECT_EQ(SArrFdCalcPhases(4, s.data(), 1, &ph0, &ph1), 0u);
  EXPECT_NEAR(ph0, kPi / 2, 1e-15);
  EXPECT_EQ(ph1, 0.0);
  EXPECT_EQ(SArrFdCalcPhases(4, s.data(), 3, &ph0, &ph1), 0u);
  EXPECT_TRUE(std::isnan(ph0));
  EXPECT_TRUE(std::isnan(ph1));
  EXPECT_EQ(SArrFdCalcPhases(0, s.data(), 1, &ph0, &ph1), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrFdCalcPhases(4, nullptr, 1, &ph0, &ph1), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrFdCalcPhases(4, s.data(), 1, nullptr, &ph1), VO_ERR_MISSING_OUTPUT);
  EXPECT_TRUE(std::isnan(ph1));
}

TEST(SArrFdCalcPhases, LocalModeRecoversAZeroOrderPhaseExactly) {
  // One line: at its peak the dispersion is zero, so the strongest point carries ph0 alone.
  const Spectrum pure = Lorentzians(256, {{{128, 3, 1.0}}});
  for (f64 ph0 : {-3.0, -0.4, 0.0, 1.1, 3.1}) {
    const Spectrum s = TurnedDirectly(pure, ph0, 0);
    f64 got0 = 0, got1 = 0;
    ASSERT_EQ(SArrFdCalcPhases(256, s.data(), 1, &got0, &got1), 0u);
    EXPECT_NEAR(got0, ph0, 1e-14);
    EXPECT_EQ(got1, 0.0);
  }
}

TEST(SArrFdCalcPhases, RefinedModeOnAnAbsorptionSpectrum) {
  // Real, non-negative absorption with no imaginary part, turned by 0.5 rad.
  Spectrum pure = Lorentzians(512, {{{256, 4, 1.0}, {150, 3, 0.5}}});
  for (u64 i = 0; i < 512; ++i) pure[512 + i] = 0;
  const Spectrum s = TurnedDirectly(pure, 0.5, 0);
  f64 ph0 = 0, ph1 = 0;
  ASSERT_EQ(SArrFdCalcPhases(512, s.data(), 2, &ph0, &ph1), 0u);
  EXPECT_NEAR(ph0, 0.5, 1e-3);
  EXPECT_NEAR(ph1, 0.0, 1e-2);
  Spectrum back(s.size());
  ASSERT_EQ(SArrFdApplyPhases(512, s.data(), back.data(), -ph0, -ph1), 0u);
  for (u64 i = 0; i < 512; ++i) EXPECT_GE(back[i], -1e-5) << i;
}

// The score of a pair of phases, through the library's objective.
f64 Score(Spectrum& s, Spectrum& work, f64 ph0, f64 ph1) {
  FitData data;
  FitDataInit(&data);
  vo::FitWord(data, 1) = s.size() / 2;
  vo::FitWord(data, 2) = vo::AddressWord(s.data());
  vo::FitWord(data, 3) = vo::AddressWord(work.data());
  FitEngine engine{};
  FitEngineInit(&engine, 0, nullptr, &data);
  f64* params[] = {&ph1, &ph0};
  const u64 free[] = {vo::AddressWord(&ph1), vo::AddressWord(&ph0)};
  EXPECT_EQ(FitEngineSetup(&engine, 0, 2, params, free, &SArrFdPhaseObjective), 0u);
  EXPECT_EQ(SArrFdPhaseObjective(&engine), 0u);
  FitEngineFree(&engine);
  return engine.current;
}

TEST(SArrFdCalcPhases, RefinedModeOnThreeLines) {
  constexpr u64 n = 1024;
  Spectrum s = TurnedDirectly(Lorentzians(n, {{{100, 2, 0.8}, {512, 2, 1.0}, {924, 2, 0.8}}}), 0.7, 1.5);
  Spectrum work(2 * n);
  f64 ph0 = 0, ph1 = 0;
  ASSERT_EQ(SArrFdCalcPhases(n, s.data(), 2, &ph0, &ph1), 0u);
  EXPECT_NEAR(ph0, 0.7, 0.02);
  EXPECT_NEAR(ph1, 1.5, 0.3);
  // The spectrum here and in the reference script agree to rounding, so the scores agree to
  // far better than the margin allowed.
  EXPECT_NEAR(Score(s, work, 0.7, 1.5), kScoreAtTruePhases, 1e-12);
  EXPECT_LE(Score(s, work, ph0, ph1), kReferenceScore + 1e-9);
  std::printf("  ph0 %.6f ph1 %.6f score %.12g (reference %.12g)\n", ph0, ph1, Score(s, work, ph0, ph1),
              kReferenceScore);
}

// The score of the spectrum turned by ApplyPhases: 100 x the squares of the negative real
// parts less those of the others, point i added to running sum i mod 8 of its sign and the
// running sums added up in order at the end.
f64 ScoreOfTurned(u64 n, const f64* in, f64 ph0, f64 ph1, vo::Kernel kernel) {
  Spectrum turned(2 * n);
  EXPECT_EQ(vo::ApplyPhases(n, in, turned.data(), ph0, ph1, kernel), 0u);
  f64 positive[8] = {}, negative[8] = {};
  for (u64 i = 0; i < n; ++i) {
    const f64 v = turned[i];
    f64* sums = v >= 0.0 ? positive : negative;
    sums[i % 8] += v * v;
  }
  f64 p = 0, q = 0;
  for (int k = 0; k < 8; ++k) {
    p += positive[k];
    q += negative[k];
  }
  return 100.0 * q - p;
}

// The score turns the points without storing them; it must equal the score of the stored
// turned spectrum bit for bit, at lengths around the rounds of the chains and of the running
// sums, with a first-order phase and with the zero-order one alone, and with a NaN point.
TEST(PhaseScore, EqualsTheScoreOfTheTurnedSpectrumBitForBit) {
  std::vector<vo::Kernel> kernels = WiderKernels();
  kernels.push_back(vo::Kernel::kSse2);
  const u64 lengths[] = {1, 2, 7, 8, 15, 16, 17, 31, 33, 100, 1027};
  const f64 phases[][2] = {{0.7, 1.5}, {-2.0, 0.0}, {0.3, -40.0}};
  for (const vo::Kernel kernel : kernels)
    for (const u64 n : lengths)
      for (const auto& ph : phases)
        for (const bool withNaN : {false, true}) {
          SCOPED_TRACE(testing::Message() << "kernel " << static_cast<int>(kernel) << " n " << n << " ph0 " << ph[0] << " ph1 " << ph[1]
                                          << " NaN " << withNaN);
          Spectrum s = TurnedDirectly(Lorentzians(n, {{{n / 3.0, 2, 1.0}, {n * 0.8, 1, 0.5}}}), 0.4, 1.1);
          if (withNaN) s[n / 2] = std::nan("");
          f64 score = 0;
          ASSERT_EQ(vo::PhaseScore(n, s.data(), ph[0], ph[1], kernel, &score), 0u);
          const f64 expected = ScoreOfTurned(n, s.data(), ph[0], ph[1], kernel);
          EXPECT_EQ(std::memcmp(&score, &expected, sizeof score), 0) << score << " vs " << expected;
        }
  f64 score = 0;
  const Spectrum s = Constant(4, 1, 0);
  EXPECT_EQ(vo::PhaseScore(0, s.data(), 0, 0, vo::Kernel::kSse2, &score), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(vo::PhaseScore(4, nullptr, 0, 0, vo::Kernel::kSse2, &score), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(vo::PhaseScore(4, s.data(), std::nan(""), 0, vo::Kernel::kSse2, &score), VO_ERR_ILLEGAL_ARGUMENT);
}

TEST(SArrFdPhaseObjective, ChecksItsRecord) {
  EXPECT_EQ(SArrFdPhaseObjective(nullptr), VO_ERR_MISSING_INPUT);
  FitEngine engine{};
  FitEngineInit(&engine, 0, nullptr, nullptr);
  EXPECT_EQ(SArrFdPhaseObjective(&engine), VO_ERR_MISSING_INPUT);
}

}  // namespace
