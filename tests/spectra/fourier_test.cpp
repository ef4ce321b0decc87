// The in-place Fourier transform of spectral arrays: results against exact references, the
// round trip, where a tone lands, and the refused lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <complex>
#include <vector>

#include "realarray/lcg.h"
#include "runtime/memory.h"
#include "spectra/fourier.h"
#include "spectra/sarr.h"

namespace {

struct FourierBin {
  u64 n;
  u32 inverse;
  u64 k;
  f64 re, im;
};

struct FourierChecksum {
  u64 n;
  u32 inverse;
  f64 re, im, scale;
};

#include "fourier_reference.inc"

using test_support::Lcg;

std::vector<f64> ReferenceData(u64 n) {
  Lcg g(0x9E3779B97F4A7C15ull ^ n);
  std::vector<f64> s(2 * n);
  for (u64 j = 0; j < n; ++j) {
    s[j] = g.Next();
    s[n + j] = g.Next();
  }
  return s;
}

std::vector<f64> ChecksumWeights(u64 n) {
  Lcg g(0x243F6A8885A308D3ull ^ n);
  std::vector<f64> w(n);
  for (auto& v : w) v = g.Next();
  return w;
}

f64 MaxMagnitude(const std::vector<f64>& s) {
  const u64 n = s.size() / 2;
  f64 m = 0;
  for (u64 k = 0; k < n; ++k) m = std::max(m, std::hypot(s[k], s[n + k]));
  return m;
}

std::vector<f64> Transformed(u64 n, u32 inverse) {
  std::vector<f64> s = ReferenceData(n);
  EXPECT_EQ(SArrFT(n, s.data(), inverse), 0u);
  return s;
}

constexpr f64 kRelTolerance = 1e-13;
constexpr f64 kRoundTripTolerance = 1e-14;

TEST(SArrFT, MatchesExactOutputs) {
  u64 currentN = 0;
  u32 currentDir = 2;
  std::vector<f64> s;
  f64 scale = 0;
  for (const FourierBin& b : kFourierBins) {
    if (b.n != currentN || b.inverse != currentDir) {
      currentN = b.n, currentDir = b.inverse;
      s = Transformed(b.n, b.inverse);
      scale = MaxMagnitude(s);
    }
    const f64 tol = kRelTolerance * scale;
    EXPECT_NEAR(s[b.k], b.re, tol) << "n=" << b.n << " inverse=" << b.inverse << " k=" << b.k;
    EXPECT_NEAR(s[b.n + b.k], b.im, tol) << "n=" << b.n << " inverse=" << b.inverse << " k=" << b.k;
  }
}

TEST(SArrFT, MatchesChecksumsOfAllOutputs) {
  for (const FourierChecksum& c : kFourierChecksums) {
    const std::vector<f64> s = Transformed(c.n, c.inverse);
    const std::vector<f64> w = ChecksumWeights(c.n);
    long double sr = 0, si = 0;
    for (u64 k = 0; k < c.n; ++k) {
      sr += static_cast<long double>(w[k]) * s[k];
      si += static_cast<long double>(w[k]) * s[c.n + k];
    }
    EXPECT_NEAR(static_cast<f64>(sr), c.re, kRelTolerance * c.scale) << "n=" << c.n << " inverse=" << c.inverse;
    EXPECT_NEAR(static_cast<f64>(si), c.im, kRelTolerance * c.scale) << "n=" << c.n << " inverse=" << c.inverse;
  }
}

// Beyond the reference table: against a direct sum in long double, both directions.
TEST(SArrFT, MatchesDirectSumUpTo1024) {
  for (u64 n = 1; n <= 1024; n *= 2) {
    for (u32 inverse = 0; inverse < 2; ++inverse) {
      const std::vector<f64> x = ReferenceData(n);
      const std::vector<f64> s = Transformed(n, inverse);
      const long double h = static_cast<long double>(n / 2);
      const long double twoPi = 6.283185307179586476925286766559L;
      f64 worst = 0;
      for (u64 k = 0; k < n; ++k) {
        std::complex<long double> sum = 0;
        for (u64 j = 0; j < n; ++j) {
          const long double phase = inverse ? -(static_cast<long double>(j) - h) * k : j * (static_cast<long double>(k) - h);
          const long double a = twoPi * std::fmod(phase, static_cast<long double>(n)) / n;
          sum += std::complex<long double>(x[j], x[n + j]) * std::polar(1.0L, a);
        }
        sum /= std::sqrt(static_cast<long double>(n));
        worst = std::max(worst, static_cast<f64>(std::abs(sum - std::complex<long double>(s[k], s[n + k]))));
      }
      EXPECT_LE(worst, kRelTolerance * MaxMagnitude(s)) << "n=" << n << " inverse=" << inverse;
    }
  }
}

// Every output of the large sizes, against a plain radix-2 transform in long double whose
// twiddles are each computed directly (its own error stays near 1e-18 of the largest output).
using LComplex = std::complex<long double>;

// y_k = sum_j x_j exp(sign 2 pi i jk/n), n a power of two: bit reversal, then butterflies.
std::vector<LComplex> LongDoubleDft(std::vector<LComplex> x, int sign) {
  const u64 n = x.size();
  for (u64 i = 0, j = 0; i < n; ++i) {
    if (j > i) std::swap(x[i], x[j]);
    u64 m = n >> 1;
    while (m > 0 && j >= m) j -= m, m >>= 1;
    j += m;
  }
  const long double twoPi = 6.283185307179586476925286766559L;
  std::vector<LComplex> roots(n / 2);
  for (u64 k = 0; k < n / 2; ++k) roots[k] = std::polar(1.0L, sign * twoPi * static_cast<long double>(k) / n);
  for (u64 half = 1; half < n; half *= 2) {
    const u64 stride = n / (2 * half);
    for (u64 base = 0; base < n; base += 2 * half)
      for (u64 j = 0; j < half; ++j) {
        const LComplex t = roots[j * stride] * x[base + j + half];
        x[base + j + half] = x[base + j] - t;
        x[base + j] += t;
      }
  }
  return x;
}

TEST(SArrFT, EveryOutputOfLargeSizes) {
  for (u64 n = 2048; n <= (u64{1} << 18); n *= 2) {
    for (u32 inverse = 0; inverse < 2; ++inverse) {
      const std::vector<f64> x = ReferenceData(n);
      const std::vector<f64> s = Transformed(n, inverse);
      // The half exchange as (-1)^j on the forward input or on the inverse output.
      std::vector<LComplex> in(n);
      for (u64 j = 0; j < n; ++j) in[j] = LComplex(x[j], x[n + j]) * ((!inverse && (j & 1)) ? -1.0L : 1.0L);
      std::vector<LComplex> y = LongDoubleDft(in, inverse ? -1 : 1);
      const long double scale = 1.0L / std::sqrt(static_cast<long double>(n));
      f64 worst = 0;
      for (u64 k = 0; k < n; ++k) {
        const LComplex expected = y[k] * scale * ((inverse && (k & 1)) ? -1.0L : 1.0L);
        worst = std::max(worst, static_cast<f64>(std::abs(expected - LComplex(s[k], s[n + k]))));
      }
      EXPECT_LE(worst, kRelTolerance * MaxMagnitude(s)) << "n=" << n << " inverse=" << inverse;
    }
  }
}

TEST(SArrFT, RoundTripRestoresInput) {
  for (u64 n = 1; n <= (u64{1} << 18); n *= 2) {
    const std::vector<f64> x = ReferenceData(n);
    for (u32 first = 0; first < 2; ++first) {
      std::vector<f64> s = x;
      ASSERT_EQ(SArrFT(n, s.data(), first), 0u);
      ASSERT_EQ(SArrFT(n, s.data(), 1 - first), 0u);
      f64 worst = 0;
      for (u64 i = 0; i < 2 * n; ++i) worst = std::max(worst, std::abs(s[i] - x[i]));
      EXPECT_LE(worst, kRoundTripTolerance * MaxMagnitude(x)) << "n=" << n << " forward first=" << (first == 0);
    }
  }
}

// An impulse at t = 0 is flat; its inverse is the impulse again.
TEST(SArrFT, ImpulseIsFlat) {
  constexpr u64 n = 8;
  std::vector<f64> s(2 * n, 0.0);
  s[0] = 1.0;
  ASSERT_EQ(SArrFT(n, s.data(), 0), 0u);
  for (u64 k = 0; k < n; ++k) {
    EXPECT_NEAR(s[k], 1.0 / std::sqrt(8.0), 1e-16);
    EXPECT_NEAR(s[n + k], 0.0, 1e-16);
  }
  ASSERT_EQ(SArrFT(n, s.data(), 1), 0u);
  for (u64 i = 0; i < 2 * n; ++i) EXPECT_NEAR(s[i], i == 0 ? 1.0 : 0.0, 1e-15) << i;
}

// x_j = exp(+2 pi i c j / n) peaks, with height sqrt n, at index n/2 - c; exp(-...) at n/2 + c.
struct ToneCase {
  u64 n;
  i64 cycles;
  u64 peak;
};

class SArrFTTone : public ::testing::TestWithParam<ToneCase> {};

TEST_P(SArrFTTone, LandsOnItsBin) {
  const ToneCase c = GetParam();
  std::vector<f64> s(2 * c.n);
  for (u64 j = 0; j < c.n; ++j) {
    const f64 a = 2 * M_PI * static_cast<f64>(c.cycles) * static_cast<f64>(j) / static_cast<f64>(c.n);
    s[j] = std::cos(a);
    s[c.n + j] = std::sin(a);
  }
  ASSERT_EQ(SArrFT(c.n, s.data(), 0), 0u);
  const f64 height = std::sqrt(static_cast<f64>(c.n));
  for (u64 k = 0; k < c.n; ++k) {
    EXPECT_NEAR(s[k], k == c.peak ? height : 0.0, 1e-12 * height) << k;
    EXPECT_NEAR(s[c.n + k], 0.0, 1e-12 * height) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Tones, SArrFTTone,
                         ::testing::Values(ToneCase{8, 1, 3}, ToneCase{8, -1, 5}, ToneCase{1024, 1, 511},
                                           ToneCase{1024, -1, 513}, ToneCase{2048, 100, 924},
                                           ToneCase{2048, -100, 1124}, ToneCase{4, 0, 2}, ToneCase{2, 1, 0}));

struct StatusCase {
  u64 n;
  bool withArray;
  ErrorCode expected;
};

class SArrFTStatus : public ::testing::TestWithParam<StatusCase> {};

// Refused lengths leave the data as they were.
TEST_P(SArrFTStatus, RefusesAndLeavesData) {
  const StatusCase c = GetParam();
  std::vector<f64> s(2 * std::max<u64>(c.n, 1));
  for (u64 i = 0; i < s.size(); ++i) s[i] = static_cast<f64>(i) + 0.5;
  const std::vector<f64> before = s;
  for (u32 inverse = 0; inverse < 2; ++inverse) {
    EXPECT_EQ(SArrFT(c.n, c.withArray ? s.data() : nullptr, inverse), c.expected);
    EXPECT_EQ(s, before);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, SArrFTStatus,
                         ::testing::Values(StatusCase{6, true, VO_ERR_ILLEGAL_ARGUMENT}, StatusCase{3, true, VO_ERR_ILLEGAL_ARGUMENT}, StatusCase{12, true, VO_ERR_ILLEGAL_ARGUMENT},
                                           StatusCase{1000, true, VO_ERR_ILLEGAL_ARGUMENT}, StatusCase{(u64{1} << 12) + 1, true, VO_ERR_ILLEGAL_ARGUMENT},
                                           StatusCase{0, true, VO_ERR_MISSING_INPUT}, StatusCase{8, false, VO_ERR_MISSING_INPUT}));

// Every vector form the processor runs gives the same values, bit for bit: they do the same
// operations lane by lane. So does a block that does not start on a cache line (the larger
// transforms then work in aligned memory, which the first pass reads the points into and the
// tiles write them back from), at every offset a double can have.
TEST(SArrFT, EveryVectorFormAndPlacementAgree) {
  std::vector<vo::Kernel> kernels;
  for (vo::Kernel k : {vo::Kernel::kSse2, vo::Kernel::kAvx2, vo::Kernel::kAvx512})
    if (vo::Runs(k)) kernels.push_back(k);
  for (u64 n = 1; n <= (u64{1} << 14); n *= 2) {
    for (u32 inverse = 0; inverse < 2; ++inverse) {
      const std::vector<f64> expected = Transformed(n, inverse);
      for (vo::Kernel kernel : kernels) {
        for (u64 offset = 0; offset < 8; offset += n >= 256 ? 1 : 8) {
          std::vector<f64> block(2 * n + 16);
          f64* s = block.data();
          while (reinterpret_cast<uintptr_t>(s) % 64 != 0) ++s;
          s += offset;
          const std::vector<f64> data = ReferenceData(n);
          std::copy(data.begin(), data.end(), s);
          vo::fourier::Transform(n, s, s + n, inverse != 0, kernel);
          EXPECT_TRUE(std::equal(expected.begin(), expected.end(), s))
              << "n=" << n << " inverse=" << inverse << " kernel=" << static_cast<u32>(kernel) << " offset=" << offset;
        }
      }
    }
  }
}

TEST(SArrFT, OnePointIsUnchanged) {
  f64 s[2] = {0.25, -3.0};
  EXPECT_EQ(SArrFT(1, s, 0), 0u);
  EXPECT_EQ(s[0], 0.25);
  EXPECT_EQ(s[1], -3.0);
  EXPECT_EQ(SArrFT(1, s, 7), 0u);
  EXPECT_EQ(s[0], 0.25);
  EXPECT_EQ(s[1], -3.0);
}

}  // namespace
