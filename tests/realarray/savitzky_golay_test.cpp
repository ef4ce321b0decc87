#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "realarray/rarr.h"
#include "realarray/rarr_elementwise.h"
#include "realarray/sample_statistics.h"
#include "realarray/savitzky_golay.h"
#include "realarray/smoothing.h"
#include "runtime/memory.h"

namespace {

using Vec = std::vector<f64>;

// ---- Coefficient sets ----

struct ExactSet {
  u64 k, N, P;
  f64 delta;
  i64 denominator;
  i64 numerators[17];
  i64 normSquaredNumerator, normSquaredDenominator;
};

#include "tests/realarray/savitzky_golay_reference.inc"

using namespace vo;

TEST(SGcoefficients, AgreeWithExactRationals) {
  for (const auto& s : kExactSets) {
    f64 norm = -1;
    f64* c = RArrNewSGcoeff(s.k, s.N, s.P, s.delta, &norm);
    ASSERT_NE(c, nullptr) << "k " << s.k << " N " << s.N << " P " << s.P << " delta " << s.delta;
    for (u64 i = 0; i < s.N; ++i) {
      const f64 exact = static_cast<f64>(s.numerators[i]) / static_cast<f64>(s.denominator);
      EXPECT_NEAR(c[i], exact, 1e-13) << "k " << s.k << " N " << s.N << " P " << s.P << " delta " << s.delta
                                      << " at " << i;
    }
    const f64 exactNorm =
        std::sqrt(static_cast<f64>(s.normSquaredNumerator) / static_cast<f64>(s.normSquaredDenominator));
    EXPECT_NEAR(norm, exactNorm, 1e-13 * exactNorm) << "norm, k " << s.k << " N " << s.N << " delta " << s.delta;
    Kill(c);
  }
}

struct RefusedSet {
  const char* why;
  u64 k, N, P;
};

// A derivative above the order has no coefficient to pick; N <= P points cannot determine
// the P + 1 polynomial coefficients (singular normal equations).
TEST(SGcoefficients, RefusedWindowsGiveNullAndLeaveTheNorm) {
  const RefusedSet cases[] = {
      {"derivative above order", 3, 7, 2},   {"derivative far above order", 1000, 7, 2},
      {"order equals points", 0, 5, 5},      {"order above points", 0, 3, 4},
      {"no points", 0, 0, 0},                {"huge order", 0, 7, ~u64{0}},
  };
  for (const auto& c : cases) {
    f64 norm = 123.0;
    f64* set = RArrNewSGcoeff(c.k, c.N, c.P, 0.0, &norm);
    EXPECT_EQ(set, nullptr) << c.why;
    EXPECT_EQ(norm, 123.0) << c.why;
    Kill(set);
    u32 status = 0;
    set = NewSGcoefficients(c.k, c.N, c.P, 0.0, &norm, &status);
    EXPECT_EQ(status, VO_ERR_ILLEGAL_ARGUMENT) << c.why;
    Kill(set);
  }
}

struct PointsCase {
  u64 k;
  f64 width;
  u64 order, points;
};

TEST(SGpoints, OrderAndOddPointCount) {
  const PointsCase cases[] = {
      {0, 0.5, 3, 5}, {1, 2.0, 4, 7}, {0, 0.0, 3, 5}, {0, -2.5, 3, 7}, {2, 3.9, 5, 9},
      {0, 1e300, 3, 0xFFFFFFFFFFFFFFFFull}, {0, std::nan(""), 3, 1},
  };
  for (const auto& c : cases) {
    u64 order = 0;
    EXPECT_EQ(RArrSGpoints(c.k, c.width, &order), c.points) << c.k << ", " << c.width;
    EXPECT_EQ(order, c.order) << c.k << ", " << c.width;
  }
}

// ---- Filter with its own end sets ----

// A polynomial sampled at j + shift, and its first two derivatives.
struct Polynomial {
  Vec a;  // coefficients of t^0, t^1, ...
  f64 At(f64 t, u64 derivative) const {
    f64 sum = 0.0;
    for (u64 j = derivative; j < a.size(); ++j) {
      f64 factor = 1.0;
      for (u64 d = 0; d < derivative; ++d) factor *= static_cast<f64>(j - d);
      sum += a[j] * factor * std::pow(t, static_cast<f64>(j - derivative));
    }
    return sum;
  }
  Vec Sample(u64 n, f64 scale = 0.1) const {
    Vec y(n);
    for (u64 j = 0; j < n; ++j) y[j] = At(scale * static_cast<f64>(j), 0);
    return y;
  }
};

struct ReproductionCase {
  u64 P, N, n;
  f64 delta;
  Polynomial p;  // degree <= P, in t = j / 10
};

// With derivative 0 a polynomial up to the order is reproduced at j + delta, ends included;
// with derivative 1 its slope per sample comes out.
TEST(SavitskyGolayEx, ReproducesPolynomialsUpToTheOrder) {
  const ReproductionCase cases[] = {
      {2, 5, 12, 0.0, {{1.5, -2.0, 0.75}}},
      {3, 7, 20, 0.0, {{-1.0, 0.5, 2.0, -0.25}}},
      {3, 17, 40, 0.0, {{0.3, 1.0, -0.5, 0.125}}},
      {4, 9, 25, 0.0, {{2.0, -1.0, 0.5, 0.25, -0.0625}}},
      {2, 5, 12, 0.5, {{1.0, 3.0, -1.0}}},
      {3, 7, 15, -1.25, {{0.0, 1.0, 1.0, 1.0}}},
      {2, 7, 16, 0.0, {{4.0, -3.0}}},  // a line under a quadratic window
  };
  for (const auto& c : cases) {
    const Vec y = c.p.Sample(c.n);
    Vec out(c.n, 0.0);
    f64 norm = 0;
    ASSERT_EQ(RArrSavitskyGolayEx(c.n, y.data(), out.data(), &norm, c.delta, 0, c.P, c.N, 0, nullptr), 0u);
    for (u64 j = 0; j < c.n; ++j) {
      const f64 want = c.p.At(0.1 * (static_cast<f64>(j) + c.delta), 0);
      EXPECT_NEAR(out[j], want, 1e-12 * (1 + std::fabs(want))) << "P " << c.P << " N " << c.N << " at " << j;
    }
    ASSERT_EQ(RArrSavitskyGolayEx(c.n, y.data(), out.data(), &norm, c.delta, 1, c.P, c.N, 0, nullptr), 0u);
    for (u64 j = 0; j < c.n; ++j) {
      const f64 want = 0.1 * c.p.At(0.1 * (static_cast<f64>(j) + c.delta), 1);  // d/dj = 0.1 d/dt
      EXPECT_NEAR(out[j], want, 1e-11 * (1 + std::fabs(want))) << "slope, P " << c.P << " N " << c.N << " at " << j;
    }
  }
}

// The default second derivative is the Taylor coefficient (divided by 2!); flag 2 keeps it.
TEST(SavitskyGolayEx, SecondDerivativeScaling) {
  const u64 n = 11;
  Vec y(n), out(n);
  for (u64 j = 0; j < n; ++j) y[j] = static_cast<f64>(j) * static_cast<f64>(j);
  f64 norm = 0, normUnscaled = 0;
  ASSERT_EQ(RArrSavitskyGolayEx(n, y.data(), out.data(), &norm, 0.0, 2, 2, 5, 0, nullptr), 0u);
  for (f64 v : out) EXPECT_NEAR(v, 1.0, 1e-12);
  ASSERT_EQ(RArrSavitskyGolayEx(n, y.data(), out.data(), &normUnscaled, 0.0, 2, 2, 5, SG_UNSCALED_DERIVATIVE,
                                nullptr),
            0u);
  for (f64 v : out) EXPECT_NEAR(v, 2.0, 1e-12);
  EXPECT_NEAR(normUnscaled, 2.0 * norm, 1e-12);
}

// Output of a run with the given window, for comparing windows.
Vec Filtered(const Vec& y, u64 P, u64 N, f64* norm = nullptr, f64* centre = nullptr) {
  Vec out(y.size(), 0.0);
  f64 ownNorm = 0;
  EXPECT_EQ(RArrSavitskyGolayEx(y.size(), y.data(), out.data(), norm ? norm : &ownNorm, 0.0, 0, P, N, 0, centre),
            0u);
  return out;
}

TEST(SavitskyGolayEx, WindowIsMadeOddAndFitted) {
  Vec y(12);
  for (u64 j = 0; j < y.size(); ++j) y[j] = std::sin(1.3 * static_cast<f64>(j)) + 0.1 * static_cast<f64>(j);
  EXPECT_EQ(Filtered(y, 2, 4), Filtered(y, 2, 5));  // 4 points become 5
  EXPECT_EQ(Filtered(y, 1, 2), Filtered(y, 1, 3));  // at least 3
  EXPECT_EQ(Filtered(y, 1, 0), Filtered(y, 1, 3));
  const Vec four(y.begin(), y.begin() + 4);
  EXPECT_EQ(Filtered(four, 1, 7), Filtered(four, 1, 3));  // (4 - 1) with its lowest bit set
  const Vec five(y.begin(), y.begin() + 5);
  EXPECT_EQ(Filtered(five, 1, 9), Filtered(five, 1, 5));
}

// The norm ends as that of the last output point's set (the right-end set); centre is the
// middle coefficient of the central set.
TEST(SavitskyGolayEx, NormAndCentreReports) {
  const Vec y = {1, 4, 2, 8, 5, 7, 1, 0, 3};
  f64 norm = 0, centre = 0;
  Filtered(y, 2, 5, &norm, &centre);
  EXPECT_NEAR(norm, std::sqrt(31.0 / 35.0), 1e-14);
  EXPECT_NEAR(centre, 17.0 / 35.0, 1e-14);
}

TEST(SavitskyGolayEx, InPlaceMatchesSeparateOutput) {
  Vec y(30);
  for (u64 j = 0; j < y.size(); ++j) y[j] = std::cos(0.4 * static_cast<f64>(j)) * static_cast<f64>(j % 7);
  const Vec separate = Filtered(y, 3, 9);
  f64 norm = 0;
  ASSERT_EQ(RArrSavitskyGolayEx(y.size(), y.data(), y.data(), &norm, 0.0, 0, 3, 9, 0, nullptr), 0u);
  EXPECT_EQ(y, separate);
}

struct ExStatusCase {
  const char* why;
  u64 n;
  bool input, output;
  u64 k, P, N;
  ErrorCode status;
};

// Refusals come before any output is written; the norm stays and centre reads 0.
TEST(SavitskyGolayEx, StatusesLeaveOutputUntouched) {
  const ExStatusCase cases[] = {
      {"missing input", 8, false, true, 0, 2, 5, VO_ERR_MISSING_INPUT},
      {"no samples", 0, true, true, 0, 2, 5, VO_ERR_MISSING_INPUT},
      {"missing output", 8, true, false, 0, 2, 5, VO_ERR_MISSING_OUTPUT},
      {"derivative above order", 8, true, true, 3, 2, 5, VO_ERR_ILLEGAL_ARGUMENT},
      {"order capped at points, singular", 8, true, true, 0, 9, 5, VO_ERR_ILLEGAL_ARGUMENT},
      {"two samples leave one point", 2, true, true, 0, 1, 5, VO_ERR_ILLEGAL_ARGUMENT},
      {"order equals the capped window", 3, true, true, 0, 3, 5, VO_ERR_ILLEGAL_ARGUMENT},
  };
  const Vec y = {1, 2, 3, 4, 5, 6, 7, 8};
  for (const auto& c : cases) {
    Vec out(8, -7.0);
    f64 norm = 55.0, centre = 9.0;
    const ErrorCode s = RArrSavitskyGolayEx(c.n, c.input ? y.data() : nullptr, c.output ? out.data() : nullptr,
                                            &norm, 0.0, c.k, c.P, c.N, 0, &centre);
    EXPECT_EQ(s, c.status) << c.why;
    EXPECT_EQ(out, Vec(8, -7.0)) << c.why;
    EXPECT_EQ(norm, 55.0) << c.why;
    EXPECT_EQ(centre, 0.0) << c.why;
  }
}

// ---- One set convolved over the array ----

TEST(SavitskyGolay, ConvolvesOneSetWithRepeatedEnds) {
  Vec y(15);
  for (u64 j = 0; j < y.size(); ++j) y[j] = 0.5 * static_cast<f64>(j * j) - static_cast<f64>(j);
  u64 order = 0, points = 0;
  f64 norm = 0;
  Vec out(y.size());
  ASSERT_EQ(RArrSavitskyGolay(y.size(), y.data(), out.data(), 0.2, 0, &order, &points, &norm, 0, 0.0), 0u);
  EXPECT_EQ(order, 3u);  // width below 0.5 counts as 0.5
  EXPECT_EQ(points, 5u);
  f64 setNorm = 0;
  f64* c = RArrNewSGcoeff(0, 5, 3, 0.0, &setNorm);
  ASSERT_NE(c, nullptr);
  Vec want(y.size());
  ASSERT_EQ(RArrConvolute(y.size(), y.data(), want.data(), 5, c), 0u);
  Kill(c);
  EXPECT_EQ(out, want);
  EXPECT_EQ(norm, setNorm);
  for (u64 j = 2; j + 2 < y.size(); ++j) EXPECT_NEAR(out[j], y[j], 1e-12) << j;  // interior reproduced
}

// Derivatives come out per sample; from the first on they are divided by k! unless flag 2.
TEST(SavitskyGolay, DerivativesAndCallerWindow) {
  const u64 n = 20;
  Vec y(n), out(n);
  for (u64 j = 0; j < n; ++j) y[j] = 3.0 * static_cast<f64>(j * j);
  u64 order = 2, points = 7;
  f64 norm = 0, normUnscaled = 0;
  ASSERT_EQ(RArrSavitskyGolay(n, y.data(), out.data(), 0.0, 2, &order, &points, &norm, SG_KEEP_WINDOW, 0.0), 0u);
  EXPECT_EQ(order, 2u);
  EXPECT_EQ(points, 7u);
  for (u64 j = 3; j + 3 < n; ++j) EXPECT_NEAR(out[j], 3.0, 1e-12) << j;
  ASSERT_EQ(RArrSavitskyGolay(n, y.data(), out.data(), 0.0, 2, &order, &points, &normUnscaled,
                              SG_KEEP_WINDOW | SG_UNSCALED_DERIVATIVE, 0.0),
            0u);
  for (u64 j = 3; j + 3 < n; ++j) EXPECT_NEAR(out[j], 6.0, 1e-12) << j;
  EXPECT_NEAR(normUnscaled, 2.0 * norm, 1e-12);
  ASSERT_EQ(RArrSavitskyGolay(n, y.data(), out.data(), 3.0, 1, &order, &points, &norm, 0, 0.0), 0u);
  EXPECT_EQ(order, 4u);
  EXPECT_EQ(points, 9u);
  for (u64 j = 4; j + 4 < n; ++j) EXPECT_NEAR(out[j], 6.0 * static_cast<f64>(j), 1e-10) << j;
}

TEST(SavitskyGolay, Statuses) {
  const Vec y = {1, 2, 3, 4, 5, 6};
  Vec out(6, -1.0);
  u64 order = 2, points = 5;
  f64 norm = 0;
  EXPECT_EQ(RArrSavitskyGolay(6, nullptr, out.data(), 1.0, 0, &order, &points, &norm, 0, 0.0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrSavitskyGolay(6, y.data(), nullptr, 1.0, 0, &order, &points, &norm, 0, 0.0), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RArrSavitskyGolay(0, y.data(), out.data(), 1.0, 0, &order, &points, &norm, 0, 0.0), 0u);
  order = 2, points = 5;
  EXPECT_EQ(RArrSavitskyGolay(6, y.data(), out.data(), 1.0, 3, &order, &points, &norm, SG_KEEP_WINDOW, 0.0), VO_ERR_ILLEGAL_ARGUMENT);
  order = 5, points = 5;
  EXPECT_EQ(RArrSavitskyGolay(6, y.data(), out.data(), 1.0, 0, &order, &points, &norm, SG_KEEP_WINDOW, 0.0), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(RArrSavitskyGolay(6, y.data(), out.data(), 1.0, 0, nullptr, &points, &norm, SG_KEEP_WINDOW, 0.0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(out, Vec(6, -1.0));
  // Without flag 1 the window outputs may be left out.
  EXPECT_EQ(RArrSavitskyGolay(6, y.data(), out.data(), 1.0, 0, nullptr, nullptr, nullptr, 0, 0.0), 0u);
}

// ---- Noise estimates ----

// A 64-bit linear congruential generator and Box-Muller: the same numbers on every run.
class NormalNoise {
 public:
  explicit NormalNoise(u64 seed) : state_(seed) {}
  f64 Next() {
    if (spare_) {
      spare_ = false;
      return second_;
    }
    const f64 u1 = Uniform(), u2 = Uniform();
    const f64 r = std::sqrt(-2.0 * std::log(u1));
    second_ = r * std::sin(6.283185307179586 * u2);
    spare_ = true;
    return r * std::cos(6.283185307179586 * u2);
  }

 private:
  f64 Uniform() {  // in (0, 1]
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return (static_cast<f64>(state_ >> 11) + 1.0) * 0x1p-53;
  }
  u64 state_;
  bool spare_ = false;
  f64 second_ = 0.0;
};

struct Line {
  f64 position, halfWidth, height;
};

// Lorentzian lines on a flat baseline plus white noise of deviation sigma.
Vec Spectrum(u64 n, const std::vector<Line>& lines, f64 sigma, u64 seed) {
  NormalNoise noise(seed);
  Vec y(n);
  for (u64 j = 0; j < n; ++j) {
    f64 v = 0.2;
    for (const auto& l : lines) {
      const f64 d = (static_cast<f64>(j) - l.position) / l.halfWidth;
      v += l.height / (1.0 + d * d);
    }
    y[j] = v + sigma * noise.Next();
  }
  return y;
}

const std::vector<Line> kLines = {{300, 4, 1.0}, {900, 12, 0.6}, {1500, 2.5, 2.0}, {1530, 6, 0.8}, {2600, 20, 0.3},
                                  {3400, 8, 1.5}};

struct NoiseCase {
  u64 n;
  f64 sigma;
  u64 seed;
};

// With the settings the spectral code uses (order 3, 17 points, 3 passes at factor 3).
TEST(NoiseEstimateBySavitskyGolay, WithinTenPercentOnLorentzianLines) {
  const NoiseCase cases[] = {{4096, 0.01, 1}, {4096, 0.05, 2}, {4096, 0.002, 3}, {2000, 0.02, 4}, {8192, 0.1, 5}};
  for (const auto& c : cases) {
    const Vec y = Spectrum(c.n, kLines, c.sigma, c.seed);
    f64 noise = -1;
    ASSERT_EQ(RArrNoiseEstimateBySavitskyGolay(c.n, y.data(), &noise, nullptr, 3, 17, 3, 3.0), 0u);
    EXPECT_NEAR(noise / c.sigma, 1.0, 0.1) << "sigma " << c.sigma << " seed " << c.seed;
  }
}

// Quadratic plus white noise with a quadratic window: the residual is noise only.
TEST(NoiseEstimateBySavitskyGolay, QuadraticPlusNoise) {
  const u64 n = 3000;
  NormalNoise noise(77);
  Vec y(n);
  for (u64 j = 0; j < n; ++j) {
    const f64 t = static_cast<f64>(j) / n;
    y[j] = 5.0 - 3.0 * t + 8.0 * t * t + 0.3 * noise.Next();
  }
  f64 estimate = 0;
  ASSERT_EQ(RArrNoiseEstimateBySavitskyGolay(n, y.data(), &estimate, nullptr, 2, 11, 0, 3.0), 0u);
  EXPECT_NEAR(estimate / 0.3, 1.0, 0.05);
}

// Under white noise of deviation sigma the residual y_j - sum c_i y_(j-h+i) at a central point
// has the deviation sigma sqrt(1 + |c|^2 - 2 c_h), c the central set, and the estimate divides
// the residual's deviation by exactly that. The central set is a row of a least-squares
// projection, so |c|^2 = c_h and the divisor is sqrt(1 - c_h). The norm of the last set made,
// that of the window's end point whose fit leans far more on its own sample, does not belong in
// it: on the same data it would give an estimate 12-25% below sigma.
TEST(NoiseEstimateBySavitskyGolay, ScalesTheResidualByTheCentralSet) {
  const u64 n = 20000;
  const f64 sigma = 0.25;
  NormalNoise noise(41);
  Vec y(n);
  for (u64 j = 0; j < n; ++j) {
    const f64 t = static_cast<f64>(j) / n;
    y[j] = 1.0 + 4.0 * t - 6.0 * t * t + sigma * noise.Next();
  }
  const struct {
    u64 P, N;
  } windows[] = {{3, 17}, {2, 11}, {2, 21}, {4, 31}};
  for (const auto& w : windows) {
    f64 estimate = -1;
    ASSERT_EQ(RArrNoiseEstimateBySavitskyGolay(n, y.data(), &estimate, nullptr, w.P, w.N, 3, 3.0), 0u);

    Vec smooth(n), residual(n);
    f64 lastNorm = 0, centre = 0, centralNorm = 0;
    ASSERT_EQ(RArrSavitskyGolayEx(n, y.data(), smooth.data(), &lastNorm, 0.0, 0, w.P, w.N, 0, &centre), 0u);
    RArrSub(n, y.data(), smooth.data(), residual.data());
    const f64 residualDeviation = pRArrStdThreshold(n, residual.data(), 3.0, 3);
    f64* central = RArrNewSGcoeff(0, w.N, w.P, 0.0, &centralNorm);
    ASSERT_NE(central, nullptr);
    Kill(central);

    EXPECT_NEAR(centralNorm * centralNorm, centre, 1e-14) << w.P << " " << w.N;
    EXPECT_DOUBLE_EQ(estimate, residualDeviation / std::sqrt(1.0 + centralNorm * centralNorm - 2.0 * centre));
    EXPECT_NEAR(estimate / sigma, 1.0, 0.03) << w.P << " " << w.N;
    const f64 byLastSet = residualDeviation / std::sqrt(1.0 + lastNorm * lastNorm - 2.0 * centre);
    EXPECT_LT(byLastSet / sigma, 0.9) << w.P << " " << w.N;
  }
}

TEST(NoiseEstimateBySavitskyGolay, NoiseFreeDataGiveZeroNotNaN) {
  Vec zeros(500, 0.0);
  f64 noise = -1;
  ASSERT_EQ(RArrNoiseEstimateBySavitskyGolay(zeros.size(), zeros.data(), &noise, nullptr, 3, 17, 3, 3.0), 0u);
  EXPECT_EQ(noise, 0.0);
  // A constant or a cubic leaves residuals of rounding size at most.
  Vec cubic(500);
  for (u64 j = 0; j < cubic.size(); ++j) {
    const f64 t = static_cast<f64>(j) / 500.0;
    cubic[j] = 2.5 + t * (1.0 - t * (3.0 - t));
  }
  for (const Vec& y : {Vec(500, 2.5), cubic}) {
    ASSERT_EQ(RArrNoiseEstimateBySavitskyGolay(y.size(), y.data(), &noise, nullptr, 3, 17, 3, 3.0), 0u);
    EXPECT_FALSE(std::isnan(noise));
    EXPECT_LT(noise, 1e-13);
  }
  // A noise-free line: what is left is the cubic's misfit of the line, small and finite.
  const Vec smooth = Spectrum(1000, {{500, 30, 1.0}}, 0.0, 9);
  ASSERT_EQ(RArrNoiseEstimateBySavitskyGolay(smooth.size(), smooth.data(), &noise, nullptr, 3, 17, 3, 3.0), 0u);
  EXPECT_FALSE(std::isnan(noise));
  EXPECT_LT(noise, 0.01);
}

TEST(NoiseEstimateBySavitskyGolay, SmoothedCopyAndStatuses) {
  Vec y = Spectrum(200, {{100, 10, 1.0}}, 0.01, 11);
  const Vec smoothed = Filtered(y, 3, 17);
  Vec out(200, 0.0);
  f64 noise = -1;
  ASSERT_EQ(RArrNoiseEstimateBySavitskyGolay(y.size(), y.data(), &noise, out.data(), 3, 17, 3, 3.0), 0u);
  EXPECT_EQ(out, smoothed);
  f64 again = -1;  // the smoothed copy may replace the data
  ASSERT_EQ(RArrNoiseEstimateBySavitskyGolay(y.size(), y.data(), &again, y.data(), 3, 17, 3, 3.0), 0u);
  EXPECT_EQ(again, noise);
  EXPECT_EQ(y, smoothed);

  f64 untouched = 5.0;
  EXPECT_EQ(RArrNoiseEstimateBySavitskyGolay(0, y.data(), &untouched, nullptr, 3, 17, 3, 3.0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrNoiseEstimateBySavitskyGolay(10, nullptr, &untouched, nullptr, 3, 17, 3, 3.0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrNoiseEstimateBySavitskyGolay(10, y.data(), nullptr, nullptr, 3, 17, 3, 3.0), VO_ERR_MISSING_OUTPUT);
  // A window that interpolates its points (3 points, order 2) leaves no residual to measure.
  EXPECT_EQ(RArrNoiseEstimateBySavitskyGolay(10, y.data(), &untouched, nullptr, 2, 3, 3, 3.0), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(RArrNoiseEstimateBySavitskyGolay(3, y.data(), &untouched, nullptr, 2, 17, 3, 3.0), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(RArrNoiseEstimateBySavitskyGolay(10, y.data(), &untouched, nullptr, 12, 5, 3, 3.0), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(untouched, 5.0);
}

TEST(NoiseEstimateBySorting, WhiteNoiseLevel) {
  for (u64 seed : {21ull, 22ull, 23ull}) {
    const Vec y = Spectrum(4000, {}, 0.5, seed);
    f64 plain = 0, corrected = 0;
    ASSERT_EQ(RArrNoiseEstimateBySorting(y.size(), y.data(), &plain, 0), 0u);
    ASSERT_EQ(RArrNoiseEstimateBySorting(y.size(), y.data(), &corrected, 1), 0u);
    EXPECT_NEAR(plain / 0.5, 1.0, 0.15) << seed;
    EXPECT_NEAR(corrected / 0.5, 1.0, 0.15) << seed;
  }
}

TEST(NoiseEstimateBySorting, FlatDataAndShortInput) {
  Vec flat(64, 2.0);
  f64 noise = -1;
  ASSERT_EQ(RArrNoiseEstimateBySorting(flat.size(), flat.data(), &noise, 1), 0u);
  EXPECT_EQ(noise, 0.0);
  Vec ramp(40);
  for (u64 j = 0; j < ramp.size(); ++j) ramp[j] = static_cast<f64>(j);
  ASSERT_EQ(RArrNoiseEstimateBySorting(ramp.size(), ramp.data(), &noise, 0), 0u);
  EXPECT_FALSE(std::isnan(noise));
  f64 untouched = 5.0;
  EXPECT_EQ(RArrNoiseEstimateBySorting(15, ramp.data(), &untouched, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(untouched, 5.0);
  EXPECT_EQ(RArrNoiseEstimateBySorting(16, nullptr, &untouched, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrNoiseEstimateBySorting(16, ramp.data(), nullptr, 0), VO_ERR_MISSING_OUTPUT);
}

}  // namespace
