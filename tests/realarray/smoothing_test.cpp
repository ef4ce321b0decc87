/*
 * Tests the smoothing routines: a sliding weighted sum that repeats the end samples, Gaussian
 * smoothing whose kernel length follows the width, clipping modes, autocorrelation, and
 * Gauss–Legendre nodes and weights. Each group checks small cases worked out by hand and checks
 * that output written over the input array matches the separate-array result. It also checks the
 * status returned for missing arrays or empty input. The Gauss–Legendre rules are compared with
 * included reference tables and closed forms, and checked by integrating polynomials exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "realarray/rarr.h"
#include "realarray/smoothing.h"

namespace {

using Vec = std::vector<f64>;

// ---- Sliding weighted sum ----

struct ConvoluteCase {
  const char* name;
  Vec in;
  Vec kernel;
  Vec expected;
};

TEST(Convolute, SmallExactCases) {
  const ConvoluteCase cases[] = {
      {"box of three, ends repeated", {1, 2, 3}, {1, 1, 1}, {4, 6, 8}},
      {"one weight doubles", {1, 2, 3}, {2}, {2, 4, 6}},
      {"weights apply in order", {1, 2, 3, 4}, {1, 10, 100}, {211, 321, 432, 443}},
      {"even kernel, half length rounded down", {1, 2, 3}, {1, 2}, {5, 8, 9}},
      {"kernel longer than the data", {5, 7}, {1, 1, 1, 1, 1}, {29, 31}},
      {"single sample", {3}, {1, 2, 4}, {21}},
  };
  for (const auto& c : cases) {
    // Prefilled with -1 so that any slot the call leaves unwritten shows up as a mismatch.
    Vec out(c.in.size(), -1.0);
    ASSERT_EQ(RArrConvolute(c.in.size(), c.in.data(), out.data(), c.kernel.size(), c.kernel.data()), 0u) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
    Vec inPlace = c.in;
    ASSERT_EQ(RArrConvolute(inPlace.size(), inPlace.data(), inPlace.data(), c.kernel.size(), c.kernel.data()), 0u);
    EXPECT_EQ(inPlace, c.expected) << c.name << " in place";
  }
}

TEST(Convolute, StatusesAndEmptyInput) {
  const Vec in = {1, 2}, h = {1};
  Vec out = {9, 9};
  EXPECT_EQ(RArrConvolute(2, nullptr, out.data(), 1, h.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrConvolute(2, in.data(), out.data(), 1, nullptr), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrConvolute(2, in.data(), nullptr, 1, h.data()), VO_ERR_MISSING_OUTPUT);
  // A zero length or an empty kernel succeeds without writing, so out keeps its 9s.
  EXPECT_EQ(RArrConvolute(0, in.data(), out.data(), 1, h.data()), 0u);
  EXPECT_EQ(RArrConvolute(2, in.data(), out.data(), 0, h.data()), 0u);
  EXPECT_EQ(out, (Vec{9, 9}));
}

// ---- Gaussian smoothing ----

// The impulse response of the smoothing, read in the middle of a long array: the kernel
// itself, mirrored (it is symmetric).
Vec ImpulseResponse(ErrorCode (*smooth)(u64, const f64*, f64*, f64), f64 width, u64 n = 401) {
  Vec in(n, 0.0), out(n, -1.0);
  // A unit impulse in the middle makes the output the kernel itself, centred at n / 2.
  in[n / 2] = 1.0;
  EXPECT_EQ(smooth(n, in.data(), out.data(), width), 0u);
  return out;
}

// Reorders the arguments so RArrGaussConvolution fits the same function-pointer type as
// RArrGaussSmooth.
ErrorCode GaussConvolution(u64 n, const f64* in, f64* out, f64 width) { return RArrGaussConvolution(n, in, width, out); }

// The kernel's half length (last non-zero place from the centre), its sum, its symmetry and
// its half height at the half width.
void ExpectGaussKernel(const Vec& response, u64 half, f64 w) {
  // Each tap relative to the centre must be exp(−ln 2 · (d / w)²), so at d = w it is one half: w
  // is the half width at half height. The taps must sum to 1, and the tap at half + 1 must be
  // exactly zero.
  const u64 c = response.size() / 2;
  f64 sum = 0.0;
  for (f64 v : response) sum += v;
  EXPECT_NEAR(sum, 1.0, 1e-14);
  EXPECT_GT(response[c + half], 0.0);
  EXPECT_EQ(response[c + half + 1], 0.0);
  for (u64 d = 1; d <= half; ++d) EXPECT_EQ(response[c - d], response[c + d]) << d;
  for (u64 d = 1; d <= half; ++d) {
    EXPECT_NEAR(response[c + d] / response[c], std::exp(-std::log(2.0) * (d / w) * (d / w)), 1e-14) << d;
  }
}

TEST(GaussSmoothing, KernelLengthsFollowTheWidthRules) {
  // Width 1 gives half length 3. A negative width is taken as a fraction of the length: 0.025 ·
  // 401 = 10.025, which gives half length 26, the same as width 10.
  ExpectGaussKernel(ImpulseResponse(RArrGaussSmooth, 1.0), 3, 1.0);
  ExpectGaussKernel(ImpulseResponse(RArrGaussSmooth, 2.5), 6, 2.5);        // 6.94 rounds to 6
  ExpectGaussKernel(ImpulseResponse(RArrGaussSmooth, -0.025, 401), 26, 10.025);  // fraction: 0.025 * 401
  ExpectGaussKernel(ImpulseResponse(GaussConvolution, 10.0), 26, 10.0);
  // A width of -0.1 on 100 points is w = 10: h = 26, m = 53.
  Vec in(100, 0.0), out(100, 0.0);
  in[50] = 1.0;
  ASSERT_EQ(RArrGaussConvolution(100, in.data(), -0.1, out.data()), 0u);
  EXPECT_GT(out[50 + 26], 0.0);
  EXPECT_EQ(out[50 + 27], 0.0);
  EXPECT_EQ(out[50 - 27], 0.0);
}

struct CopyCase {
  const char* name;
  bool convolution;  // RArrGaussConvolution, else RArrGaussSmooth
  f64 width;
};

// Each of these widths must return the input unchanged: tiny positive, zero, tiny negative and
// NaN. Output is prefilled with 99 so a skipped copy fails.
TEST(GaussSmoothing, WidthsThatCopy) {
  const f64 nan = std::nan("");
  const CopyCase cases[] = {
      {"convolution 0.005", true, 0.005},      {"convolution 0", true, 0.0},
      {"convolution -0.00001", true, -1e-5},   {"convolution NaN", true, nan},
      {"smooth 0.002 rounds to one point", false, 0.002}, {"smooth 0", false, 0.0},
      {"smooth 0.001", false, 0.001},          {"smooth NaN", false, nan},
  };
  const Vec in = {1, 5, -2, 8, 3, 0, 4};
  for (const auto& c : cases) {
    Vec out(in.size(), 99.0);
    const ErrorCode s = c.convolution ? RArrGaussConvolution(in.size(), in.data(), c.width, out.data())
                                      : RArrGaussSmooth(in.size(), in.data(), out.data(), c.width);
    EXPECT_EQ(s, 0u) << c.name;
    EXPECT_EQ(out, in) << c.name;
  }
}

TEST(GaussSmoothing, ConstantsStayAndInPlaceAgrees) {
  Vec flat(20, 3.25);
  ASSERT_EQ(RArrIpGaussSmooth(flat.size(), flat.data(), 4.0), 0u);
  // A constant stays within 1e-14 after smoothing, including at the ends, because the weights sum
  // to 1.
  for (f64 v : flat) EXPECT_NEAR(v, 3.25, 1e-14);
  Vec in(30);
  for (size_t i = 0; i < in.size(); ++i) in[i] = std::sin(0.7 * i) + 0.01 * i * i;
  Vec out(in.size());
  ASSERT_EQ(RArrGaussSmooth(in.size(), in.data(), out.data(), 1.7), 0u);
  Vec inPlace = in;
  ASSERT_EQ(RArrIpGaussSmooth(inPlace.size(), inPlace.data(), 1.7), 0u);
  // Bitwise equality: in-place smoothing must not read values it has already overwritten.
  EXPECT_EQ(inPlace, out);
}

TEST(GaussSmoothing, Statuses) {
  Vec out(3);
  const Vec in = {1, 2, 3};
  EXPECT_EQ(RArrGaussSmooth(3, nullptr, out.data(), 2.0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrGaussSmooth(3, in.data(), nullptr, 2.0), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RArrGaussConvolution(3, nullptr, 2.0, out.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrGaussConvolution(3, in.data(), 2.0, nullptr), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RArrGaussConvolution(0, in.data(), 2.0, out.data()), 0u);
  EXPECT_EQ(RArrGaussSmooth(0, in.data(), out.data(), 2.0), 0u);
}

// ---- Clipping ----

struct ClipCase {
  u64 mode;
  f64 t;
  Vec expected;
};

// Read from the t = 1 rows, the modes are: 0 gives min(x, t); 1 gives min(x − t, 0); 2 gives
// max(x, t); 3 gives max(x − t, 0); 4 clamps to [−t, t]; 5 shrinks toward zero by t and zeroes
// anything within t. The last two rows show mode 0 with t = −1 and mode 5 with t = 0, which
// changes nothing.
TEST(Clip, ModesOnOneInput) {
  const Vec in = {-3, -0.5, 0.5, 3};
  const ClipCase cases[] = {
      {0, 1, {-3, -0.5, 0.5, 1}},    {1, 1, {-4, -1.5, -0.5, 0}},     {2, 1, {1, 1, 1, 3}},
      {3, 1, {0, 0, 0, 2}},          {4, 1, {-1, -0.5, 0.5, 1}},      {5, 1, {-2, 0, 0, 2}},
      {0, -1, {-3, -1, -1, -1}},     {5, 0, {-3, -0.5, 0.5, 3}},
  };
  for (const auto& c : cases) {
    Vec out(4, 99.0);
    ASSERT_EQ(RArrClip(c.mode, in.size(), in.data(), out.data(), c.t), 0u) << c.mode;
    EXPECT_EQ(out, c.expected) << "mode " << c.mode << " t " << c.t;
    Vec inPlace = in;
    ASSERT_EQ(RArrIpClip(c.mode, inPlace.size(), inPlace.data(), c.t), 0u);
    EXPECT_EQ(inPlace, c.expected) << "in place, mode " << c.mode;
  }
}

TEST(Clip, SoftThresholdOfNaNIsZeroAndOtherModesLeaveOutAlone) {
  const Vec in = {std::nan(""), 2.0};
  Vec out(2, 9.0);
  // Under mode 5 a NaN sample comes out 0. Modes 6, 7 and the largest u64 still return success but
  // write nothing.
  ASSERT_EQ(RArrClip(5, 2, in.data(), out.data(), 1.0), 0u);
  EXPECT_EQ(out, (Vec{0.0, 1.0}));
  for (u64 mode : {6ull, 7ull, ~0ull}) {
    Vec untouched(2, 9.0);
    EXPECT_EQ(RArrClip(mode, 2, in.data(), untouched.data(), 1.0), 0u);
    EXPECT_EQ(untouched, (Vec{9.0, 9.0})) << mode;
  }
  // Empty input with null arrays succeeds here, while a length of 2 with a null array is refused.
  EXPECT_EQ(RArrClip(0, 0, nullptr, nullptr, 1.0), 0u);
  EXPECT_EQ(RArrClip(0, 2, nullptr, out.data(), 1.0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrClip(0, 2, in.data(), nullptr, 1.0), VO_ERR_MISSING_OUTPUT);
}

// ---- Autocorrelation ----

struct AutoCorrCase {
  Vec x;
  Vec expected;
};

// Lag k is the sum of x[i]·x[i+k] divided by the n − k products. For {1, 2, 3}: lag 0 is (1+4+9)/3
// = 14/3, lag 1 is (2+6)/2 = 4, and lag 2 is 3/1 = 3.
TEST(AutoCorr, SmallExactCases) {
  const AutoCorrCase cases[] = {
      {{1, 1, 1}, {1, 1, 1}},
      {{1, -1}, {1, -1}},
      {{1, 2, 3}, {14.0 / 3, 4, 3}},
      {{2}, {4}},
  };
  for (const auto& c : cases) {
    Vec out(c.x.size(), 0.0);
    ASSERT_EQ(RArrAutoCorr(c.x.size(), c.x.data(), out.data()), 0u);
    EXPECT_EQ(out, c.expected);
    Vec inPlace = c.x;
    ASSERT_EQ(RArrAutoCorr(inPlace.size(), inPlace.data(), inPlace.data()), 0u);
    EXPECT_EQ(inPlace, c.expected) << "in place";
  }
  Vec out(2);
  // Unlike the other routines, a zero length is refused as missing input.
  EXPECT_EQ(RArrAutoCorr(0, out.data(), out.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrAutoCorr(2, nullptr, out.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrAutoCorr(2, out.data(), nullptr), VO_ERR_MISSING_OUTPUT);
}

// ---- Gauss-Legendre nodes ----

#include "tests/realarray/gauss_legendre_reference.inc"

template <u64 N>
void ExpectReferenceRule(const double (&reference)[N][2]) {
  // Nodes are checked on [−1, 1] to 4e-16 absolute. Weights get a relative bound of 4e-15 plus
  // 3e-16 absolute.
  Vec nodes(N), weights(N);
  RArrGaussLegendrePoints(-1.0, 1.0, N, nodes.data(), weights.data());
  for (u64 i = 0; i < N; ++i) {
    EXPECT_NEAR(nodes[i], reference[i][0], 4e-16) << "n = " << N << ", node " << i;
    // Next to the ends a node's last unit of rounding moves 1 - z^2, and with it the weight,
    // by a few 1e-16 absolute.
    EXPECT_NEAR(weights[i], reference[i][1], 4e-15 * reference[i][1] + 3e-16) << "n = " << N << ", weight " << i;
  }
}

TEST(GaussLegendre, AgreesWithReferenceRules) {
  ExpectReferenceRule(kGaussLegendre1);
  ExpectReferenceRule(kGaussLegendre2);
  ExpectReferenceRule(kGaussLegendre3);
  ExpectReferenceRule(kGaussLegendre4);
  ExpectReferenceRule(kGaussLegendre5);
  ExpectReferenceRule(kGaussLegendre6);
  ExpectReferenceRule(kGaussLegendre7);
  ExpectReferenceRule(kGaussLegendre10);
  ExpectReferenceRule(kGaussLegendre16);
  ExpectReferenceRule(kGaussLegendre33);
  ExpectReferenceRule(kGaussLegendre64);
}

TEST(GaussLegendre, ClosedFormsForTwoAndThreePoints) {
  f64 x[3], w[3];
  RArrGaussLegendrePoints(-1, 1, 2, x, w);
  // The two-point rule has nodes ±1/√3 with weights 1. The three-point rule has nodes ±√0.6 with
  // weights 5/9, and a middle node of exactly 0 with weight 8/9.
  EXPECT_NEAR(x[0], -1 / std::sqrt(3.0), 2.3e-16);
  EXPECT_NEAR(x[1], 1 / std::sqrt(3.0), 2.3e-16);
  EXPECT_NEAR(w[0], 1.0, 1e-15);
  EXPECT_NEAR(w[1], 1.0, 1e-15);
  RArrGaussLegendrePoints(-1, 1, 3, x, w);
  EXPECT_NEAR(x[0], -std::sqrt(0.6), 2.3e-16);
  EXPECT_EQ(x[1], 0.0);
  EXPECT_NEAR(x[2], std::sqrt(0.6), 2.3e-16);
  EXPECT_NEAR(w[0], 5.0 / 9, 1e-15);
  EXPECT_NEAR(w[1], 8.0 / 9, 1e-15);
  EXPECT_NEAR(w[2], 5.0 / 9, 1e-15);
}

// n points integrate polynomials up to degree 2n - 1 exactly; on [a, b] the nodes run
// ascending from a and the middle node of an odd rule is the centre.
TEST(GaussLegendre, IntegratesPolynomialsOnAnInterval) {
  // Each sum is compared as a ratio to (b^(d+1) − a^(d+1)) / (d+1). For n = 1 there is one node at
  // 2.5 with weight 3, and degree 1 gives 3 · 2.5 = 7.5 = (16 − 1)/2.
  const f64 a = 1.0, b = 4.0;
  for (u64 n : {1ull, 2ull, 5ull, 8ull, 13ull}) {
    Vec x(n), w(n);
    RArrGaussLegendrePoints(a, b, n, x.data(), w.data());
    for (u64 i = 1; i < n; ++i) EXPECT_LT(x[i - 1], x[i]);
    if (n % 2) {
      EXPECT_EQ(x[n / 2], 2.5);
    }
    for (u64 degree = 0; degree < 2 * n; ++degree) {
      f64 sum = 0.0;
      for (u64 i = 0; i < n; ++i) sum += w[i] * std::pow(x[i], static_cast<f64>(degree));
      const f64 exact = (std::pow(b, degree + 1.0) - std::pow(a, degree + 1.0)) / (degree + 1.0);
      EXPECT_NEAR(sum / exact, 1.0, 1e-13) << "n = " << n << ", degree " << degree;
    }
  }
}

TEST(GaussLegendre, MissingArraysOrNoPoints) {
  // The 7s show that a missing node or weight array, or zero points, leaves the first entries
  // unwritten.
  f64 x[2] = {7, 7}, w[2] = {7, 7};
  RArrGaussLegendrePoints(0, 1, 2, x, nullptr);
  RArrGaussLegendrePoints(0, 1, 2, nullptr, w);
  RArrGaussLegendrePoints(0, 1, 0, x, w);
  EXPECT_EQ(x[0], 7.0);
  EXPECT_EQ(w[0], 7.0);
}

}  // namespace
