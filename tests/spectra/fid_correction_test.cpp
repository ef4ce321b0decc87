// FID correction: group-delay removal, phase unwrapping, time-domain phase polynomials and the
// mean decay measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "spectra/fid_correction.h"
#include "spectra/sarr.h"

namespace {

// Pi to double precision. Twice it is the turn that the phase tests add or remove.
constexpr f64 kPi = 3.141592653589793;
// All bits set. Passed as first or last, it selects the whole record, and these tests then take
// the polynomial origin as point 0.
constexpr u64 kAll = ~u64{0};
const f64 kInf = std::numeric_limits<f64>::infinity();
const f64 kNaN = std::numeric_limits<f64>::quiet_NaN();

// Builds the split layout that the SArr functions take for n complex points: the n real parts
// first, then the n imaginary parts, 2n values in all.
std::vector<f64> Concat(const std::vector<f64>& re, const std::vector<f64>& im) {
  std::vector<f64> s = re;
  s.insert(s.end(), im.begin(), im.end());
  return s;
}

// A complex decaying oscillation, n points: exp(-i/tau) * exp(j*(phase + omega*i)).
std::vector<f64> DecayingFid(u64 n, f64 tau, f64 omega, f64 phase = 0.0, f64 height = 1.0) {
  // Real parts fill [0, n) and imaginary parts fill [n, 2n). For example, with tau = 30 the
  // amplitude at point 30 is height/e.
  std::vector<f64> s(2 * n);
  for (u64 i = 0; i < n; ++i) {
    const f64 a = height * std::exp(-static_cast<f64>(i) / tau);
    const f64 p = phase + omega * static_cast<f64>(i);
    s[i] = a * std::cos(p);
    s[n + i] = a * std::sin(p);
  }
  return s;
}

// ---------------------------------------------------------------- group delay

struct DelayCase {
  const char* name;
  u64 n, d;
  // When in or out is false, nullptr is passed for that array.
  bool in, out;
  ErrorCode expected;
};

// Every case here, including the accepted d = 0, must leave the output untouched. Refusals show
// that d must stay below n/2 rounded down: n = 9 with d = 4 is refused just as n = 8 with d = 4
// is. An n below 2 counts as missing input.
TEST(CorrectBrukerFid, StatusAndUntouchedOutput) {
  const DelayCase cases[] = {
      {"d = 0 writes nothing", 8, 0, true, true, 0},
      {"d = n/2 is refused", 8, 4, true, true, VO_ERR_ILLEGAL_ARGUMENT},
      {"d beyond n", 8, 100, true, true, VO_ERR_ILLEGAL_ARGUMENT},
      {"missing in", 8, 2, false, true, VO_ERR_MISSING_INPUT},
      {"n below 2", 1, 0, true, true, VO_ERR_MISSING_INPUT},
      {"missing out", 8, 2, true, false, VO_ERR_MISSING_OUTPUT},
      {"odd n, d = n/2", 9, 4, true, true, VO_ERR_ILLEGAL_ARGUMENT},
  };
  // Eighteen values hold the largest case, n = 9, in split layout.
  const std::vector<f64> in(18, 1.0);
  for (const DelayCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    std::vector<f64> out(18, -3.0);
    EXPECT_EQ(SArrCorrectBrukerFid(tc.n, tc.in ? in.data() : nullptr, tc.out ? out.data() : nullptr, tc.d), tc.expected);
    // A sentinel of -3 in every slot proves that nothing was written.
    EXPECT_EQ(out, std::vector<f64>(18, -3.0));
  }
}

TEST(CorrectBrukerFid, SubtractsTheMirrorAndShifts) {
  const std::vector<f64> in = Concat({1, 2, 3, 4, 5, 6, 7, 8}, {10, 20, 30, 40, 50, 60, 70, 80});
  std::vector<f64> out(16, -1.0);
  ASSERT_EQ(SArrCorrectBrukerFid(8, in.data(), out.data(), 2), 0u);
  // n = 8, d = 2. The output starts d points later and the first d of those points lose their
  // mirror: 3 - 2 = 1 and 4 - 1 = 3, then 5 to 8 follow unchanged. The last d points are zeroed.
  // The imaginary half gives 30 - 20 = 10 and 40 - 10 = 30 in the same way.
  EXPECT_EQ(out, Concat({1, 3, 5, 6, 7, 8, 0, 0}, {10, 30, 50, 60, 70, 80, 0, 0}));
  // In place gives the same.
  std::vector<f64> same = in;
  // Input and output may be the same buffer, and the result must be identical to the
  // separate-buffer run.
  ASSERT_EQ(SArrCorrectBrukerFid(8, same.data(), same.data(), 2), 0u);
  EXPECT_EQ(same, out);
}

// An FID preceded by d points of filter response, which also spills mirrored into the first d
// points of the decay, comes back as the decay alone, moved to time 0.
TEST(CorrectBrukerFid, RemovesTheLeadingFilterResponse) {
  constexpr u64 n = 256;
  // 127 is the largest d accepted for n = 256, because d must stay below n/2 = 128.
  for (u64 d : {1u, 5u, 37u, 127u}) {
    SCOPED_TRACE(testing::Message() << "d " << d);
    const std::vector<f64> fid = DecayingFid(n - d, 30.0, 0.21, 0.4, 1000.0);
    std::vector<f64> record(2 * n, 0.0);
    for (u64 part = 0; part < 2; ++part) {
      const f64* f = fid.data() + part * (n - d);
      f64* r = record.data() + part * n;
      // Arbitrary decaying response values, made different in each half by adding part to the
      // sine's argument.
      for (u64 j = 0; j < d; ++j) r[j] = 3.0 * std::sin(0.7 * static_cast<f64>(j) + part) / (1.0 + j);  // response
      // Point d + k carries the decay plus the response mirrored about d, which is the term the
      // correction subtracts.
      for (u64 k = 0; k < n - d; ++k) r[d + k] = f[k] + (k < d ? r[d - 1 - k] : 0.0);
    }
    std::vector<f64> out(2 * n, 99.0);
    ASSERT_EQ(SArrCorrectBrukerFid(n, record.data(), out.data(), d), 0u);
    for (u64 part = 0; part < 2; ++part)
      for (u64 i = 0; i < n; ++i) {
        // The last d points of each half come back as zero, because the decay was only n - d long.
        const f64 expected = i < n - d ? fid[part * (n - d) + i] : 0.0;
        EXPECT_NEAR(out[part * n + i], expected, 1e-12) << "part " << part << " point " << i;
      }
  }
}

// ---------------------------------------------------------------- phase unwrapping

struct PhaseCase {
  const char* name;
  std::vector<f64> in, expected;
};

// Each output keeps its value plus or minus whole turns so that it lies within half a turn of the
// previous output, and the first value is kept. For {3, -3}, the step of -6 exceeds pi, so 2*pi is
// added, giving 3.283. In the neighbour case, -2.5 is compared with that 3.283 rather than with
// the raw -3, so it also gains a turn.
TEST(RegularizePhase, EveryStepEndsWithinHalfATurn) {
  const f64 t = 2 * kPi;
  const PhaseCase cases[] = {
      {"one wrap down", {3.0, -3.0}, {3.0, t - 3.0}},
      {"one wrap up", {-3.0, 3.0}, {-3.0, 3.0 - t}},
      {"small steps stay", {0.1, 0.5, -0.2, 1.0}, {0.1, 0.5, -0.2, 1.0}},
      {"several turns at once", {0.0, 0.2 + 3 * t}, {0.0, 0.2 + 3 * t - t - t - t}},
      {"against the unwrapped neighbour", {3.0, -3.0, -2.5}, {3.0, t - 3.0, t - 2.5}},
      {"single value", {5.0}, {5.0}},
  };
  for (const PhaseCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    std::vector<f64> out(tc.in.size(), -9.0);
    ASSERT_EQ(RArrRegularizePhase(tc.in.size(), tc.in.data(), out.data()), 0u);
    for (u64 i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], tc.expected[i], 1e-12) << i;
    std::vector<f64> same = tc.in;
    // In place gives a bit-identical result.
    ASSERT_EQ(RArrRegularizePhase(same.size(), same.data(), same.data()), 0u);
    EXPECT_EQ(same, out);
  }
}

TEST(RegularizePhase, WrappedRampComesBack) {
  constexpr u64 n = 200;
  std::vector<f64> wrapped(n), ramp(n);
  for (u64 i = 0; i < n; ++i) {
    // The slope of -0.45 per point stays below pi, so no step is ambiguous and the ramp is fully
    // recoverable. atan2 folds each value into (-pi, pi].
    ramp[i] = 0.3 - 0.45 * static_cast<f64>(i);
    wrapped[i] = std::atan2(std::sin(ramp[i]), std::cos(ramp[i]));
  }
  std::vector<f64> out(n);
  ASSERT_EQ(RArrRegularizePhase(n, wrapped.data(), out.data()), 0u);
  for (u64 i = 0; i < n; ++i) EXPECT_NEAR(out[i], ramp[i], 1e-9) << i;
}

// Values the turn-by-turn loop could never bring within half a turn end without hanging.
TEST(RegularizePhase, WildValuesEnd) {
  std::vector<f64> in = {0.0, 1e10, 1e300, kInf, 1.0, kNaN, 0.5, -1e20};
  std::vector<f64> out(in.size());
  ASSERT_EQ(RArrRegularizePhase(in.size(), in.data(), out.data()), 0u);
  EXPECT_LT(std::fabs(out[1]), kPi);
  EXPECT_TRUE(std::isfinite(out[2]));
  EXPECT_EQ(out[3], kInf);
  EXPECT_EQ(out[4], 1.0);
  EXPECT_TRUE(std::isnan(out[5]));
  EXPECT_EQ(out[6], 0.5);
  EXPECT_LT(std::fabs(out[7] - 0.5), kPi);
}

TEST(RegularizePhase, MissingArrays) {
  f64 v[2] = {1.0, 2.0};
  EXPECT_EQ(RArrRegularizePhase(2, nullptr, v), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(RArrRegularizePhase(2, v, nullptr), VO_ERR_MISSING_OUTPUT);
  // n = 0 succeeds without reading either array.
  EXPECT_EQ(RArrRegularizePhase(0, v, v), 0u);
}

// ---------------------------------------------------------------- phase polynomial

TEST(TdPhasorApply, RotatesByMinusThePolynomial) {
  // Expected output is in * exp(-j*phi(u)) at every point, with u = i - origin. The origin is the
  // smaller of first and last, or 0 for kAll, so reversed windows such as 9 and 3 act like 3 and
  // 9. Points before the window get negative u.
  constexpr u64 n = 12;
  const std::vector<f64> in = DecayingFid(n, 5.0, 0.37, 0.1, 2.0);
  struct Case {
    std::vector<f64> coef;
    u64 first, last;
  };
  const Case cases[] = {{{0.8}, 0, kAll}, {{0.3, 0.05}, 3, 9}, {{0.3, 0.05}, 9, 3}, {{-1.0, 0.02, 0.004}, kAll, kAll}};
  for (const Case& tc : cases) {
    std::vector<f64> out(2 * n);
    ASSERT_EQ(SArrTdPhasorApplyCoefs(n, in.data(), out.data(), tc.coef.size(), tc.coef.data(), tc.first, tc.last), 0u);
    const u64 origin = tc.first == kAll ? 0 : std::min(tc.first, tc.last);
    for (u64 i = 0; i < n; ++i) {
      const f64 u = static_cast<f64>(i) - static_cast<f64>(origin);  // negative before the window
      f64 phi = 0.0;
      // coef[k] multiplies u^k, so coef[0] is the constant offset.
      for (u64 k = 0; k < tc.coef.size(); ++k) phi += tc.coef[k] * std::pow(u, static_cast<f64>(k));
      const std::complex<f64> expected = std::complex<f64>(in[i], in[n + i]) * std::polar(1.0, -phi);
      EXPECT_NEAR(out[i], expected.real(), 1e-14) << i;
      EXPECT_NEAR(out[n + i], expected.imag(), 1e-14) << i;
    }
    std::vector<f64> same = in;
    ASSERT_EQ(SArrTdPhasorApplyCoefs(n, same.data(), same.data(), tc.coef.size(), tc.coef.data(), tc.first, tc.last), 0u);
    EXPECT_EQ(same, out);
  }
}

// A null or empty coefficient list and a null input all report missing input. n = 0 succeeds even
// with a window of 0..3.
TEST(TdPhasorApply, Status) {
  std::vector<f64> s(8, 1.0), out(8);
  const f64 c[1] = {0.5};
  EXPECT_EQ(SArrTdPhasorApplyCoefs(4, s.data(), out.data(), 1, nullptr, 0, 3), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrTdPhasorApplyCoefs(4, s.data(), out.data(), 0, c, 0, 3), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrTdPhasorApplyCoefs(4, nullptr, out.data(), 1, c, 0, 3), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrTdPhasorApplyCoefs(4, s.data(), nullptr, 1, c, 0, 3), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(SArrTdPhasorApplyCoefs(0, s.data(), out.data(), 1, c, 0, 3), 0u);
}

struct PhaseFitCase {
  const char* name;
  // The window runs from first to last, in either order. Outside it the same polynomial still
  // defines the phase.
  std::vector<f64> phase;  // polynomial of the FID's phase in u = i - first
  u64 first, last;
};

// An FID whose phase is a polynomial over the window gives that polynomial back, also when the
// phase wraps around; removing it leaves a phase of 0 over the window.
TEST(TdPhasorCalc, RecoversThePhasePolynomial) {
  constexpr u64 n = 128;
  const PhaseFitCase cases[] = {
      {"offset and slope", {0.3, 0.01}, 10, 90},
      {"wrapping slope", {2.5, 0.1}, 0, 59},
      {"reversed window", {-1.2, 0.05}, 100, 20},
      {"quadratic", {0.7, -0.02, 0.0015}, 5, 120},
      {"whole record", {-0.4, 0.03}, kAll, kAll},
      {"one point, offset only", {0.9}, 7, 7},
  };
  for (const PhaseFitCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    const u64 origin = tc.first == kAll ? 0 : std::min(tc.first, tc.last);
    std::vector<f64> fid(2 * n);
    for (u64 i = 0; i < n; ++i) {
      const f64 u = static_cast<f64>(i) - static_cast<f64>(origin);
      f64 phi = 0.0;
      for (u64 k = 0; k < tc.phase.size(); ++k) phi += tc.phase[k] * std::pow(u, static_cast<f64>(k));
      const f64 a = 50.0 * std::exp(-static_cast<f64>(i) / 200.0);
      fid[i] = a * std::cos(phi);
      fid[n + i] = a * std::sin(phi);
    }
    std::vector<f64> coef(tc.phase.size(), -99.0);
    ASSERT_EQ(SArrTdPhasorCalcCoefs(n, fid.data(), coef.size(), coef.data(), tc.first, tc.last), 0u);
    for (u64 k = 0; k < coef.size(); ++k) EXPECT_NEAR(coef[k], tc.phase[k], 1e-9) << "coefficient " << k;
    std::vector<f64> flat(2 * n);
    ASSERT_EQ(SArrTdPhasorApplyCoefs(n, fid.data(), flat.data(), coef.size(), coef.data(), tc.first, tc.last), 0u);
    const u64 last = tc.last == kAll ? n - 1 : std::max(tc.first, tc.last);
    // With the phase removed and the amplitude positive, the imaginary part vanishes across the
    // window.
    for (u64 i = origin; i <= last; ++i) EXPECT_NEAR(flat[n + i], 0.0, 1e-7) << i;
  }
}

// The window must hold at least as many points as coefficients. 5..5 gives one point for two
// coefficients. 14..40 is clamped to 14..15, giving two points for three coefficients. A refused
// call leaves coef untouched.
TEST(TdPhasorCalc, Status) {
  std::vector<f64> s(32, 1.0);
  f64 coef[3] = {7, 7, 7};
  EXPECT_EQ(SArrTdPhasorCalcCoefs(16, s.data(), 2, nullptr, 0, 15), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrTdPhasorCalcCoefs(16, s.data(), 0, coef, 0, 15), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrTdPhasorCalcCoefs(16, nullptr, 2, coef, 0, 15), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrTdPhasorCalcCoefs(0, s.data(), 2, coef, 0, 15), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrTdPhasorCalcCoefs(16, s.data(), 2, coef, 5, 5), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(SArrTdPhasorCalcCoefs(16, s.data(), 3, coef, 14, 40), VO_ERR_ILLEGAL_ARGUMENT);  // clamped to 14..15
  EXPECT_EQ(coef[0], 7.0);
}

// ---------------------------------------------------------------- mean decay

TEST(MeanDecay, ExponentialDecayIsContained) {
  const std::vector<f64> fid = DecayingFid(1024, 10.0, 0.3);
  f64 decay = -1.0;
  u8 truncated = 7;
  ASSERT_EQ(SArrMeanDecayInPoints(1024, fid.data(), 0, &decay, &truncated), 0u);
  // The measure is bounded near tau = 10 without equalling it. With 1024 points the decay ends
  // well inside the record, so truncated is 0.
  EXPECT_GT(decay, 8.0);
  EXPECT_LT(decay, 10.0);
  EXPECT_EQ(truncated, 0);
  // The axis form scales the points onto the axis; the line width is n/(pi*decay).
  EXPECT_NEAR(SArrMeanDecayInPhysicalUnits(1024, fid.data(), 2.0, 2.0 + 1023 * 0.5, nullptr), 2.0 + 0.5 * decay, 1e-12);
  EXPECT_NEAR(SArrMeanLineWidthInPoints(1024, fid.data(), 0), 1024.0 / (kPi * decay), 1e-12);
}

TEST(MeanDecay, ConstantRecordIsTruncated) {
  constexpr u64 n = 100;
  std::vector<f64> s(2 * n, 0.0);
  for (u64 i = 0; i < n; ++i) s[i] = 3.0;
  f64 decay = 0.0;
  u8 truncated = 0;
  ASSERT_EQ(SArrMeanDecayInPoints(n, s.data(), 0, &decay, &truncated), 0u);
  EXPECT_EQ(truncated, 1);
  EXPECT_NEAR(decay, (n - 1) / std::sqrt(2.0), 1e-12);
}

// The same decay measured from its spectrum: the inverse transform brings the decay back and
// the first half of it is measured.
TEST(MeanDecay, SpectrumIsMeasuredThroughItsDecay) {
  constexpr u64 n = 1024;
  const std::vector<f64> fid = DecayingFid(n, 12.0, 0.5);
  std::vector<f64> spectrum = fid;
  // With isSpectrum set, the length must be a power of two; the Status cases refuse 1000.
  ASSERT_EQ(SArrFT(n, spectrum.data(), 0), 0u);
  f64 direct = 0.0, viaSpectrum = 0.0;
  ASSERT_EQ(SArrMeanDecayInPoints(n, fid.data(), 0, &direct, nullptr), 0u);
  ASSERT_EQ(SArrMeanDecayInPoints(n, spectrum.data(), 1, &viaSpectrum, nullptr), 0u);
  EXPECT_NEAR(viaSpectrum, direct, 1e-9);
  EXPECT_NEAR(SArrMeanLineWidthInPoints(n, spectrum.data(), 1), n / (kPi * direct), 1e-6);
}

// A decay far shorter than a point leaves no window for another round: it is measured, not
// reported as missing data.
TEST(MeanDecay, SpikeAtTimeZero) {
  std::vector<f64> s(64, 0.0);
  s[0] = 5.0;
  f64 decay = -1.0;
  // n is 32 here, so s holds exactly one record in split layout with only real point 0 nonzero.
  EXPECT_EQ(SArrMeanDecayInPoints(32, s.data(), 0, &decay, nullptr), 0u);
  EXPECT_EQ(decay, 0.0);
}

struct DecayStatusCase {
  const char* name;
  u64 n;
  bool s;
  u8 isSpectrum;
  bool decay;
  // Non-finite poison values are the ones that exercise the ILLEGAL_DATA status.
  f64 poison;  // put into point 3 when not zero
  ErrorCode expected;
};

// Each refused call still resets truncated to 0 and writes 0 to decay when decay is given. The
// line-width and physical-unit forms return NaN for the same input instead of a status.
TEST(MeanDecay, Status) {
  const DecayStatusCase cases[] = {
      {"missing s", 16, false, 0, true, 0.0, VO_ERR_MISSING_INPUT},
      {"missing decay", 16, true, 0, false, 0.0, VO_ERR_MISSING_OUTPUT},
      {"n below 2", 1, true, 0, true, 0.0, VO_ERR_ILLEGAL_ARGUMENT},
      {"all zero", 16, true, 0, true, 0.0, VO_ERR_MISSING_INPUT},
      {"spectrum length no power of two", 1000, true, 1, true, 0.0, VO_ERR_ILLEGAL_ARGUMENT},
      {"infinite point", 16, true, 0, true, kInf, VO_ERR_ILLEGAL_DATA},
      {"NaN point", 16, true, 0, true, kNaN, VO_ERR_ILLEGAL_DATA},
  };
  for (const DecayStatusCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    std::vector<f64> s(2 * tc.n, 0.0);
    if (tc.poison != 0.0) {
      // The real part is set to 1 first, so the poison point is the only fault and the record is
      // not all zero.
      for (u64 i = 0; i < tc.n; ++i) s[i] = 1.0;
      s[3] = tc.poison;
    } else if (tc.n == 1000) {
      // A genuine decay here makes the non-power-of-two length the only fault.
      s = DecayingFid(1000, 10.0, 0.1);
    }
    f64 decay = -1.0;
    u8 truncated = 9;
    EXPECT_EQ(SArrMeanDecayInPoints(tc.n, tc.s ? s.data() : nullptr, tc.isSpectrum, tc.decay ? &decay : nullptr,
                                    &truncated),
              tc.expected);
    EXPECT_EQ(truncated, 0);
    if (tc.decay) {
      EXPECT_EQ(decay, 0.0);
    }
    if (tc.s && tc.decay) {
      EXPECT_TRUE(std::isnan(SArrMeanLineWidthInPoints(tc.n, s.data(), tc.isSpectrum)));
      if (!tc.isSpectrum) {
        EXPECT_TRUE(std::isnan(SArrMeanDecayInPhysicalUnits(tc.n, s.data(), 0.0, 1.0, nullptr)));
      }
    }
  }
}

}  // namespace
