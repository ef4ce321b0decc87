/*
 * Tests the spectral filter routines on small cases whose results can be worked out by hand:
 * histograms, autocorrelation, effective peak counts, the artifact-removal entry points,
 * convolution, Savitsky-Golay smoothing and differentiation, and the resolution booster. A
 * spectrum is laid out as n real values followed by n imaginary values, and each half is processed
 * without mixing into the other. Each test first checks values, then the error codes for null
 * arrays, zero sizes and illegal arguments. The Savitsky-Golay test checks the returned norm
 * against a coefficient set built independently with RArrNewSGcoeff.
 */
#include "spectra/spectral_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/memory.h"

namespace {

using Vec = std::vector<f64>;

// The expected counts fit four bins of width 1 starting at -2, with values outside the range
// counted in the end bins: 0.5 goes to bin 2, -0.5 to bin 1, and 7 to bin 3.
TEST(SArrHistogram, CountsEachHalf) {
  // Real parts 0.5, -0.5, 7; imaginary parts -7, 0.2, 1.5; 4 bins of width 1.
  const Vec s = {0.5, -0.5, 7, -7, 0.2, 1.5};
  // Every bin starts at -1, so the checks below also show that all 2 * 4 bins are overwritten.
  Vec hist(8, -1);
  ASSERT_EQ(SArrHistogram(3, s.data(), hist.data(), 4, 1.0, 0), 0u);
  EXPECT_EQ(hist, (Vec{0, 1, 1, 1, /*imaginary*/ 1, 0, 1, 1}));
  // Mode 1 leaves out the first and last point of each half, so only -0.5 (real bin 1) and 0.2
  // (imaginary bin 2) are counted.
  ASSERT_EQ(SArrHistogram(3, s.data(), hist.data(), 4, 1.0, 1), 0u);  // the ends skipped
  EXPECT_EQ(hist, (Vec{0, 1, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(SArrHistogram(3, s.data(), hist.data(), 4, 0.0, 0), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(SArrHistogram(3, nullptr, hist.data(), 4, 1.0, 0), VO_ERR_MISSING_INPUT);
  // A zero point count is reported as missing input, not as an empty histogram.
  EXPECT_EQ(SArrHistogram(0, s.data(), hist.data(), 4, 1.0, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrHistogram(3, s.data(), nullptr, 4, 1.0, 0), VO_ERR_MISSING_OUTPUT);
}

// Unless raw is set, each lag is divided by its number of terms, n - lag. For a single point 1+1i
// in four, lag 0 is |1+i|^2 = 2 over 4 terms, giving 0.5; raw leaves it at 2.
TEST(SArrAutoCorr, SmallExactCases) {
  struct Case {
    const char* what;
    Vec in;
    u32 raw;
    Vec expected;
  } cases[] = {
      {"one point 1+1i of four", {1, 0, 0, 0, 1, 0, 0, 0}, 0, {0.5, 0, 0, 0, 0, 0, 0, 0}},
      {"one point 1+1i of four, raw", {1, 0, 0, 0, 1, 0, 0, 0}, 1, {2, 0, 0, 0, 0, 0, 0, 0}},
      // z = (1, i): lag 0 sums |z|^2 = 2 over 2 terms; lag 1 is z_0 conj(z_1) = 1 * (-i).
      {"1, i", {1, 0, 0, 1}, 0, {1, 0, 0, -1}},
      // z = (1, 2, 3) real: lags 14/3, (2 + 6)/2, 3/1.
      {"1, 2, 3", {1, 2, 3, 0, 0, 0}, 0, {14.0 / 3, 4, 3, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const u64 n = c.in.size() / 2;
    Vec out(2 * n, -9);
    ASSERT_EQ(SArrAutoCorr(n, c.in.data(), out.data(), c.raw), 0u) << c.what;
    for (u64 i = 0; i < 2 * n; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-15) << c.what << " " << i;
  }
  Vec s = {1, 2, 3, 4};
  // Passing the same array as input and output is refused.
  EXPECT_EQ(SArrAutoCorr(2, s.data(), s.data(), 0), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(SArrAutoCorr(2, nullptr, s.data(), 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrAutoCorr(0, s.data(), s.data() + 2, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrAutoCorr(2, s.data(), nullptr, 0), VO_ERR_MISSING_OUTPUT);
}

// The separated cases fit (sum of heights)^2 / (sum of squared heights): equal peaks count 1 each,
// peaks at one position merge into one, and heights 1 and 3 give 1.6.
TEST(RArrEffectivePeaks, CountsSeparatePeaks) {
  struct Case {
    const char* what;
    Vec amp, pos;
    f64 width;
    u32 k;
    f64 expected, tol;
  } cases[] = {
      {"one peak", {3}, {5}, 1, 10, 1, 1e-12},
      {"two equal peaks ten widths apart", {1, 1}, {0, 10}, 1, 10, 2, 1e-12},
      {"two peaks at one position", {1, 1}, {4, 4}, 1, 10, 1, 1e-12},
      {"three equal peaks far apart", {2, 2, 2}, {0, 50, 100}, 2, 8, 3, 1e-12},
      // Unequal heights count less than two: (1 + 3)^2 / (1 + 9) = 1.6.
      {"heights 1 and 3", {1, 3}, {0, 20}, 1, 10, 1.6, 1e-12},
  };
  for (const auto& c : cases) {
    f64 result = -1;
    ASSERT_EQ(RArrEffectivePeaks(c.amp.size(), c.amp.data(), c.pos.data(), c.width, &result, 0, c.k), 0u) << c.what;
    EXPECT_NEAR(result, c.expected, c.tol) << c.what;
  }
  // Half-overlapping peaks count between one and two.
  const Vec amp = {1, 1}, pos = {0, 0.5};
  f64 result = 0;
  ASSERT_EQ(RArrEffectivePeaks(2, amp.data(), pos.data(), 1, &result, 0, 10), 0u);
  EXPECT_GT(result, 1.0);
  EXPECT_LT(result, 2.0);
}

// An empty set succeeds with a result of 0. A k of 0, a zero or NaN width, and positions 1e12
// apart with a width of 1e-3 are all illegal arguments.
TEST(RArrEffectivePeaks, RefusesWhatHasNoGrid) {
  const Vec amp = {1}, pos = {0};
  f64 result = -1;
  EXPECT_EQ(RArrEffectivePeaks(0, nullptr, nullptr, 1, &result, 0, 10), 0u);
  EXPECT_EQ(result, 0.0);
  EXPECT_EQ(RArrEffectivePeaks(1, amp.data(), pos.data(), 1, &result, 0, 0), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(RArrEffectivePeaks(1, amp.data(), pos.data(), 0, &result, 0, 10), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(RArrEffectivePeaks(1, amp.data(), pos.data(), NAN, &result, 0, 10), VO_ERR_ILLEGAL_ARGUMENT);
  const Vec far = {0, 1e12};
  const Vec two = {1, 1};
  EXPECT_EQ(RArrEffectivePeaks(2, two.data(), far.data(), 1e-3, &result, 0, 10), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(RArrEffectivePeaks(1, nullptr, pos.data(), 1, &result, 0, 10), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrEffectivePeaks(1, amp.data(), pos.data(), 1, nullptr, 0, 10), VO_ERR_MISSING_OUTPUT);
}

TEST(ArtifactPlaceholders, Behaviour) {
  Vec data = {1, 2};
  int params = 0;
  EXPECT_EQ(RArrArtifactRemoval(nullptr, 0, 0, &params), 0u);
  EXPECT_EQ(RArrArtifactRemoval(data.data(), 0, 0, nullptr), VO_ERR_MISSING_PARAMETERS);
  EXPECT_EQ(data[0], 1);
  EXPECT_EQ(RArrArtifactRemoval(data.data(), 0, 0, &params), 0u);
  EXPECT_TRUE(std::isnan(data[0]));
  Vec s = {1, 2, 3, 4};
  EXPECT_EQ(SArrArtifactRemoval(nullptr, 2, 0, &params), 0u);
  EXPECT_EQ(SArrArtifactRemoval(s.data(), 2, 0, nullptr), VO_ERR_MISSING_PARAMETERS);
  EXPECT_EQ(SArrArtifactRemoval(s.data(), 2, 0, &params), 0u);
  EXPECT_TRUE(std::isnan(s[0]));
  EXPECT_TRUE(std::isnan(s[2]));
  EXPECT_EQ(s[1], 2);
  EXPECT_EQ(RArrMonotoneFilter(1, 2, 3, 4), 0u);
}

}  // namespace

namespace {

// With a kernel of three ones and end values repeated, the real half {1, 2, 3} gives 1+1+2, 1+2+3
// and 2+3+3. The imaginary half {4, 5, 6} gives 13, 15 and 17 in the same way.
TEST(SArrConvolute, BothHalves) {
  const Vec in = {1, 2, 3, 4, 5, 6};
  const Vec kernel = {1, 1, 1};
  Vec out(6);
  ASSERT_EQ(SArrConvolute(3, in.data(), out.data(), 3, kernel.data()), 0u);
  EXPECT_EQ(out, (Vec{4, 6, 8, 13, 15, 17}));  // ends repeated within each half
  Vec same = in;
  // Convolution in place must give the same result as a separate output array.
  ASSERT_EQ(SArrConvolute(3, same.data(), same.data(), 3, kernel.data()), 0u);
  EXPECT_EQ(same, out);
  EXPECT_EQ(SArrConvolute(3, nullptr, out.data(), 3, kernel.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrConvolute(3, in.data(), nullptr, 3, kernel.data()), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(SArrConvolute(3, in.data(), out.data(), 3, nullptr), VO_ERR_MISSING_INPUT);
}

// A spectrum whose halves are polynomials in the point index.
Vec Polynomials(u64 n, f64 (*re)(f64), f64 (*im)(f64)) {
  Vec s(2 * n);
  for (u64 i = 0; i < n; ++i) {
    s[i] = re(static_cast<f64>(i));
    s[n + i] = im(static_cast<f64>(i));
  }
  return s;
}

// The width sets the window: width 3 gives 7 points at order 3, width 4 gives 9 points at order 4,
// and a second derivative at width 4 gives 11 points at order 5.
TEST(SArrSavitskyGolay, SmoothsAndDifferentiatesPerLineWidth) {
  constexpr u64 n = 40;
  const Vec s = Polynomials(
      n, [](f64 x) { return 0.01 * x * x * x - x; }, [](f64 x) { return 2 * x; });
  struct Case {
    const char* what;
    f64 width;
    u64 deriv;
    u32 flags;
    u64 points, order;
    f64 (*re)(f64);  // expected interior values
    f64 (*im)(f64);
  } cases[] = {
      // Width 3: 7 points, order 3; a cubic passes unchanged and nothing is rescaled.
      {"smoothing", 3, 0, 0, 7, 3, [](f64 x) { return 0.01 * x * x * x - x; }, [](f64 x) { return 2 * x; }},
      // First derivative times the width 4 (9 points, order 4).
      {"first derivative", 4, 1, 0, 9, 4, [](f64 x) { return 4 * (0.03 * x * x - 1); }, [](f64) { return 8.0; }},
      {"first derivative, unscaled", 4, 1, SG_UNSCALED_DERIVATIVE, 9, 4, [](f64 x) { return 0.03 * x * x - 1; },
       [](f64) { return 2.0; }},
      // Second derivative times 4^2/2! of the real half only; the imaginary half keeps its input.
      {"second derivative, real half", 4, 2, SG_REAL_ONLY, 11, 5, [](f64 x) { return 8 * 0.06 * x; },
       [](f64 x) { return 2 * x; }},
  };
  for (const auto& c : cases) {
    Vec out = s;
    u64 order = 0, points = 0;
    f64 norm = 0;
    ASSERT_EQ(SArrSavitskyGolay(n, s.data(), out.data(), c.width, c.deriv, &order, &points, &norm, c.flags), 0u)
        << c.what;
    EXPECT_EQ(points, c.points) << c.what;
    EXPECT_EQ(order, c.order) << c.what;
    // Only interior points with a full window on both sides are compared, since edge points fall
    // outside the exact-polynomial case.
    for (u64 i = points / 2; i < n - points / 2; ++i) {
      EXPECT_NEAR(out[i], c.re(static_cast<f64>(i)), 1e-9) << c.what << " " << i;
      EXPECT_NEAR(out[n + i], c.im(static_cast<f64>(i)), 1e-9) << c.what << " " << i;
    }
    // The norm carries the same scale as the result.
    f64 plainNorm = 0;
    // RArrNewSGcoeff returns the unscaled norm through its last argument. The set itself is only
    // needed for that norm and is freed with RArrKill, which takes the pointer's address.
    f64* set = RArrNewSGcoeff(c.deriv, points, order, 0.0, &plainNorm);
    ASSERT_NE(set, nullptr);
    RArrKill(reinterpret_cast<void**>(&set));
    f64 scale = 1;
    // The scale is width^deriv / deriv!, for example 4^2 / 2 = 8 for the second derivative, unless
    // SG_UNSCALED_DERIVATIVE is set.
    if (!(c.flags & SG_UNSCALED_DERIVATIVE))
      for (u64 j = 1; j <= c.deriv; ++j) scale *= c.width / static_cast<f64>(j);
    EXPECT_NEAR(norm, plainNorm * scale, 1e-12 * norm) << c.what;
  }
}

// SG_KEEP_WINDOW uses the caller's points and order, 5 and 2, even though width 30 would choose a
// wider window.
TEST(SArrSavitskyGolay, KeepsTheCallersWindowAndChecksArguments) {
  constexpr u64 n = 20;
  const Vec s = Polynomials(
      n, [](f64 x) { return x; }, [](f64 x) { return -x; });
  Vec out(2 * n);
  u64 order = 2, points = 5;
  f64 norm = 0;
  ASSERT_EQ(SArrSavitskyGolay(n, s.data(), out.data(), 30, 0, &order, &points, &norm, SG_KEEP_WINDOW), 0u);
  EXPECT_EQ(points, 5u);
  EXPECT_EQ(order, 2u);
  EXPECT_EQ(SArrSavitskyGolay(n, nullptr, out.data(), 3, 0, &order, &points, &norm, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrSavitskyGolay(n, s.data(), nullptr, 3, 0, &order, &points, &norm, 0), VO_ERR_MISSING_OUTPUT);
  // Null order or norm pointers count as missing input, because the window is read from them.
  EXPECT_EQ(SArrSavitskyGolay(n, s.data(), out.data(), 3, 0, nullptr, &points, &norm, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrSavitskyGolay(n, s.data(), out.data(), 3, 0, &order, &points, nullptr, 0), VO_ERR_MISSING_INPUT);
  // A derivative above the order has no coefficient set.
  order = 1;
  points = 5;
  // A second derivative at order 1 cannot be built, and the failure surfaces as an allocation
  // error.
  EXPECT_EQ(SArrSavitskyGolay(n, s.data(), out.data(), 3, 2, &order, &points, &norm, SG_KEEP_WINDOW), VO_ERR_ALLOC);
}

// Mode 1 is illegal and mode 2 is the one tested. Only the real half is written, so the imaginary
// half of out keeps its 0.5 fill.
TEST(SArrResolutionBooster, NegatedSecondDerivativeAndClipping) {
  constexpr u64 n = 40;
  // Real half -x^2 (a peak shape: second derivative -2); imaginary half must stay untouched.
  const Vec s = Polynomials(
      n, [](f64 x) { return -x * x; }, [](f64 x) { return 7 + x; });
  u64 order = 0, points = 0;
  f64 norm = 0;
  Vec out(2 * n, 0.5);
  EXPECT_EQ(SArrResolutionBooster(n, s.data(), out.data(), 4, 1, 0, 1, &order, &points, &norm, 0), VO_ERR_ILLEGAL_MODE);
  EXPECT_EQ(SArrResolutionBooster(n, nullptr, out.data(), 4, 1, 0, 2, &order, &points, &norm, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrResolutionBooster(n, s.data(), nullptr, 4, 1, 0, 2, &order, &points, &norm, 0), VO_ERR_MISSING_OUTPUT);
  // k = 0: -(second derivative * 4^2/2) = 16 inside, no clipping.
  ASSERT_EQ(SArrResolutionBooster(n, s.data(), out.data(), 4, 1, 0, 2, &order, &points, &norm, 0), 0u);
  // With k = 0 there is no clipping: the second derivative of -x^2 is -2, scaled by 4^2 / 2 to -16
  // and then negated to 16.
  for (u64 i = points / 2; i < n - points / 2; ++i) EXPECT_NEAR(out[i], 16, 1e-9) << i;
  for (u64 i = 0; i < n; ++i) EXPECT_EQ(out[n + i], 0.5) << i;
  // k = 1, noise 0.5: the threshold t = -norm; x := min(x - t, 0), then negated.
  ASSERT_EQ(SArrResolutionBooster(n, s.data(), out.data(), 4, 0.5, 1, 2, &order, &points, &norm, 0), 0u);
  // The threshold is -2 * k * norm * noise. Here k = 1 and noise = 0.5, so t = -norm.
  const f64 t = -2 * 1 * norm * 0.5;
  // The scaled value minus t must stay negative, so that the minimum with 0 keeps it and the
  // expected value is -(-16 - t).
  ASSERT_LT(-16 - t, 0.0);
  for (u64 i = points / 2; i < n - points / 2; ++i) EXPECT_NEAR(out[i], -(-16 - t), 1e-9) << i;
  // A dip (positive second derivative) is clipped away entirely.
  const Vec dip = Polynomials(
      n, [](f64 x) { return x * x; }, [](f64) { return 0.0; });
  // For x^2 the scaled derivative is +16, and 16 - t is positive because t is negative. The
  // minimum with 0 is therefore 0 at every interior point.
  ASSERT_EQ(SArrResolutionBooster(n, dip.data(), out.data(), 4, 0.5, 1, 2, &order, &points, &norm, 0), 0u);
  for (u64 i = points / 2; i < n - points / 2; ++i) EXPECT_EQ(out[i], 0.0) << i;
}

}  // namespace
