// Single-rate exponential and Gaussian fits, the multi-exponential fit and its automatic
// choice of the number of components.
#include "spectra/exp_fits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "fits_reference.inc"
#include "noise.h"

namespace {

// Builds n evenly spaced abscissae as first + step·i, so Grid(0, 0.1, 11) gives 0, 0.1, …, 1.0.
// Each point is computed from i directly, so rounding does not pile up along the grid as repeated
// addition would.
std::vector<f64> Grid(f64 first, f64 step, u64 n) {
  std::vector<f64> x(n);
  for (u64 i = 0; i < n; ++i) x[i] = first + step * static_cast<f64>(i);
  return x;
}

// Calls f once per abscissa, in order, so a lambda that draws noise gets its values in grid order.
// The result has the same length as x.
std::vector<f64> Sample(const std::vector<f64>& x, const std::function<f64(f64)>& f) {
  std::vector<f64> y;
  for (f64 v : x) y.push_back(f(v));
  return y;
}

// ---- Single-rate fits ----------------------------------------------------------------------

enum class Form { kExp2, kExp3, kGaus2, kGaus3 };

// One exact curve for the single-rate fits. Its x is copied into each run, so the test can check
// afterwards that the fit left the caller's abscissae untouched.
struct SingleCase {
  const char* name;
  Form form;
  std::vector<f64> x;
  f64 k, A, C;  // the curve's true values (C = 0 for the two-parameter forms)
};

// Puts the four fit functions behind one argument list. The two-parameter forms are not handed C,
// so C keeps whatever value the caller gave it.
ErrorCode RunSingle(Form form, const std::vector<f64>& x, const std::vector<f64>& y, u64 first, u64 last, f64* k,
                    f64* dk, f64* A, f64* C, f64* p) {
  switch (form) {
    case Form::kExp2:
      return MonoExp2ParFit(x.data(), y.data(), first, last, k, dk, A, p);
    case Form::kExp3:
      return MonoExp3ParFit(x.data(), y.data(), first, last, k, dk, A, C, p);
    case Form::kGaus2:
      return MonoGaus2ParFit(x.data(), y.data(), first, last, k, dk, A, p);
    case Form::kGaus3:
      return MonoGaus3ParFit(x.data(), y.data(), first, last, k, dk, A, C, p);
  }
  // Every enumerator returns from inside the switch; this return only keeps the function from
  // ending without a value.
  return 0;
}

// The Gaussian forms decay as exp(-k·x²) rather than exp(-k·x), and the sampling lambda in the
// first test follows this choice.
bool IsGaussian(Form f) { return f == Form::kGaus2 || f == Form::kGaus3; }

// The cases span rates from 0.013 to 2500 and abscissae from 1e-4 up to 195. A fit tuned to one
// scale would miss the 1e-4 relative tolerance at the other.
TEST(SingleRateFits, RecoverExactCurvesAndLeaveXAlone) {
  const SingleCase cases[] = {
      {"exp 3 e^-2x on 0..1", Form::kExp2, Grid(0, 0.1, 11), 2.0, 3.0, 0.0},
      {"exp slow rate in seconds", Form::kExp2, Grid(0, 5, 40), 0.013, 7.5, 0.0},
      {"exp fast rate, large abscissae", Form::kExp2, Grid(1e-4, 1e-4, 30), 2500.0, 0.8, 0.0},
      {"exp with offset", Form::kExp3, Grid(0, 0.05, 41), 1.3, 2.5, 0.4},
      {"exp with negative offset", Form::kExp3, Grid(0.5, 0.25, 20), 0.35, 10.0, -3.0},
      {"gauss e^-4x^2 up to 2", Form::kGaus2, Grid(0, 0.1, 21), 4.0, 1.0, 0.0},
      {"gauss on a symmetric range", Form::kGaus2, Grid(-3, 0.2, 31), 0.6, 2.0, 0.0},
      {"gauss with offset", Form::kGaus3, Grid(0, 0.02, 60), 3.0, 1.2, 0.3},
  };
  for (const SingleCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    const bool gauss = IsGaussian(tc.form);
    const std::vector<f64> y =
        Sample(tc.x, [&](f64 v) { return tc.A * std::exp(-tc.k * (gauss ? v * v : v)) + tc.C; });
    const std::vector<f64> xBefore = tc.x;
    std::vector<f64> x = tc.x;
    // C = -99 and p = -1 make an output that was never written stand out.
    f64 k = 0, dk = 0, A = 0, C = -99, p = -1;
    ASSERT_EQ(RunSingle(tc.form, x, y, 0, x.size() - 1, &k, &dk, &A, &C, &p), 0u);
    EXPECT_NEAR(k, tc.k, 1e-4 * tc.k);
    EXPECT_NEAR(A, tc.A, 1e-4 * std::abs(tc.A));
    if (tc.form == Form::kExp3 || tc.form == Form::kGaus3) {
      // The tolerance on C is taken from |A|, because C can be 0, and a tolerance relative to C
      // would then be zero.
      EXPECT_NEAR(C, tc.C, 1e-4 * std::abs(tc.A));
    }
    // On exact data the reported uncertainty must be tiny but never negative, and p must be a
    // probability in [0, 1].
    EXPECT_LT(dk, 1e-3 * tc.k);
    EXPECT_GE(dk, 0.0);
    EXPECT_GE(p, 0.0);
    EXPECT_LE(p, 1.0);
    EXPECT_EQ(x, xBefore) << "the caller's abscissae must not be rescaled";
  }
}

// The window is inclusive: 5..24 is 20 points. The outliers of ±100 on either side would drag k
// far off if any of them entered the fit.
TEST(SingleRateFits, WindowUsesOnlyItsPoints) {
  // Points outside 5..24 follow another curve; the fit of the window ignores them.
  std::vector<f64> x = Grid(0, 0.1, 30);
  std::vector<f64> y = Sample(x, [](f64 v) { return 2.0 * std::exp(-1.5 * v); });
  // Points 0..4 are overwritten with 100 and points 25..29 with -100, both outside the window.
  for (u64 i = 0; i < 5; ++i) y[i] = 100.0;
  for (u64 i = 25; i < 30; ++i) y[i] = -100.0;
  f64 k = 0, dk = 0, A = 0, p = 0;
  ASSERT_EQ(MonoExp2ParFit(x.data(), y.data(), 5, 24, &k, &dk, &A, &p), 0u);
  EXPECT_NEAR(k, 1.5, 1e-4);
  EXPECT_NEAR(A, 2.0, 1e-4);
}

TEST(SingleRateFits, RunsTestSeesSystematicResiduals) {
  // A sum of two exponentials is no single exponential: its residuals change sign rarely and
  // the runs p-value is near 1; alternating residuals give a p-value near 0.
  const std::vector<f64> x = Grid(0, 0.05, 60);
  // A sum of two rates fitted with one leaves long runs of residuals of the same sign, and that
  // reads as a p-value above 0.99.
  std::vector<f64> y = Sample(x, [](f64 v) { return std::exp(-v) + std::exp(-8 * v); });
  f64 k, dk, A, p = -1;
  ASSERT_EQ(MonoExp2ParFit(x.data(), y.data(), 0, x.size() - 1, &k, &dk, &A, &p), 0u);
  EXPECT_GT(p, 0.99);
  y = Sample(x, [](f64 v) { return std::exp(-2 * v); });
  // Alternating ±1e-3 flips the residual sign at every one of the 60 points, the most runs
  // possible, so p falls below 1e-6.
  for (u64 i = 0; i < y.size(); ++i) y[i] += (i % 2 ? 1e-3 : -1e-3);
  ASSERT_EQ(MonoExp2ParFit(x.data(), y.data(), 0, x.size() - 1, &k, &dk, &A, &p), 0u);
  EXPECT_LT(p, 1e-6);
}

// Each output starts at 7, so the test can see exactly which ones each failure writes.
TEST(SingleRateFits, TooFewPointsAndZeroAbscissae) {
  const std::vector<f64> x = {0.0, 1.0, 2.0, 3.0};
  const std::vector<f64> y = {3.0, 2.0, 1.5, 1.2};
  struct Case {
    const char* name;
    Form form;
    u64 first, last;
    ErrorCode status;
  } cases[] = {
      {"exp2 on one point", Form::kExp2, 1, 1, VO_ERR_EVAL_WINDOW_TOO_SMALL},
      {"gauss2 on one point", Form::kGaus2, 3, 3, VO_ERR_EVAL_WINDOW_TOO_SMALL},
      {"exp3 on two points", Form::kExp3, 1, 2, VO_ERR_ILLEGAL_ARGUMENT},
      {"gauss3 on two points", Form::kGaus3, 2, 3, VO_ERR_ILLEGAL_ARGUMENT},
      {"exp2 on the zero abscissa only", Form::kExp2, 0, 0, vo::FIT_ERR_ZERO_ABSCISSA},
      {"exp3 on the zero abscissa only", Form::kExp3, 0, 0, vo::FIT_ERR_ZERO_ABSCISSA},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    f64 k = 7, dk = 7, A = 7, C = 7, p = 7;
    EXPECT_EQ(RunSingle(tc.form, x, y, tc.first, tc.last, &k, &dk, &A, &C, &p), tc.status);
    EXPECT_EQ(p, 7.0) << "the p-value is never written on failure";
    // A window holding only x = 0 is also a single point, yet it returns FIT_ERR_ZERO_ABSCISSA,
    // not VO_ERR_EVAL_WINDOW_TOO_SMALL. The zero-abscissa check therefore comes first, and it
    // leaves k and A unwritten.
    if (tc.status == vo::FIT_ERR_ZERO_ABSCISSA) {
      EXPECT_EQ(k, 7.0);
      EXPECT_EQ(A, 7.0);
      continue;
    }
    // The other failures reset the results to k = dk = 1e-6 and A = 0, and C = 0 for the
    // three-parameter forms.
    EXPECT_EQ(k, 1e-6);
    EXPECT_EQ(dk, 1e-6);
    EXPECT_EQ(A, 0.0);
    if (tc.form == Form::kExp3 || tc.form == Form::kGaus3) {
      EXPECT_EQ(C, 0.0);
    }
  }
  f64 k, dk, A, p;
  // A missing input array is VO_ERR_MISSING_ARGUMENT. A missing result pointer, whether k or C, is
  // VO_ERR_MISSING_OUTPUT.
  EXPECT_EQ(MonoExp2ParFit(nullptr, y.data(), 0, 3, &k, &dk, &A, &p), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(MonoExp2ParFit(x.data(), y.data(), 0, 3, nullptr, &dk, &A, &p), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(MonoExp3ParFit(x.data(), y.data(), 0, 3, &k, &dk, &A, nullptr, &p), VO_ERR_MISSING_OUTPUT);
}

// On noisy curves the fits agree with SciPy's least-squares estimate to a small part of the
// standard error SciPy reports: the search minimises the same residual sum.
TEST(SingleRateFits, AgreeWithScipyOnNoisyCurves) {
  namespace ref = fits_reference;
  // The scipy, sigma and truth tables are read in the order k, A, C. Their third entry is used
  // only for the three-parameter forms.
  struct Case {
    const char* name;
    Form form;
    std::vector<f64> x, y;
    const f64* scipy;  // k, A (, C)
    const f64* sigma;
    const f64* truth;
  } cases[] = {
      {"exp2", Form::kExp2, {std::begin(ref::kExp2X), std::end(ref::kExp2X)},
       {std::begin(ref::kExp2Y), std::end(ref::kExp2Y)}, ref::kExp2Scipy, ref::kExp2Sigma, ref::kExp2Truth},
      {"exp3", Form::kExp3, {std::begin(ref::kExp3X), std::end(ref::kExp3X)},
       {std::begin(ref::kExp3Y), std::end(ref::kExp3Y)}, ref::kExp3Scipy, ref::kExp3Sigma, ref::kExp3Truth},
      {"gauss2", Form::kGaus2, {std::begin(ref::kGaus2X), std::end(ref::kGaus2X)},
       {std::begin(ref::kGaus2Y), std::end(ref::kGaus2Y)}, ref::kGaus2Scipy, ref::kGaus2Sigma, ref::kGaus2Truth},
      {"gauss3", Form::kGaus3, {std::begin(ref::kGaus3X), std::end(ref::kGaus3X)},
       {std::begin(ref::kGaus3Y), std::end(ref::kGaus3Y)}, ref::kGaus3Scipy, ref::kGaus3Sigma, ref::kGaus3Truth},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    f64 k, dk, A, C = 0, p;
    ASSERT_EQ(RunSingle(tc.form, tc.x, tc.y, 0, tc.x.size() - 1, &k, &dk, &A, &C, &p), 0u);
    const f64 ours[] = {k, A, C};
    // C starts at 0 and is compared only when the form fits it: three parameters for kExp3 and
    // kGaus3, two otherwise.
    const u64 count = (tc.form == Form::kExp3 || tc.form == Form::kGaus3) ? 3 : 2;
    for (u64 j = 0; j < count; ++j) {
      // Two separate bounds apply. Within 5% of SciPy's standard error of its estimate means the
      // same minimum was found. Within 3 standard errors of the truth means the data support the
      // answer.
      EXPECT_NEAR(ours[j], tc.scipy[j], 0.05 * tc.sigma[j]) << "parameter " << j;
      EXPECT_NEAR(ours[j], tc.truth[j], 3.0 * tc.sigma[j]) << "parameter " << j;
    }
    // The reported uncertainty is a rough figure of the same order as SciPy's.
    EXPECT_GT(dk, 0.1 * tc.sigma[0]);
    // dk must lie within a factor of 10 of SciPy's standard error for k, on either side.
    EXPECT_LT(dk, 10.0 * tc.sigma[0]);
  }
}

// ---- Multi-exponential fit -----------------------------------------------------------------

constexpr u32 kStart = EXPFIT_START_VALUES;
constexpr u32 kScale = EXPFIT_SCALE_DATA;
constexpr u32 kHold = EXPFIT_HOLD_OFFSET;
// The bit 2 goes along with the named flags on every fitting call in these tests.
constexpr u32 kSquares = 2;

TEST(MultiExpFit, RecoversComponentsOfExactDecays) {
  struct Case {
    const char* name;
    u32 flags;
    std::vector<f64> x;
    std::vector<f64> a, r;
    f64 offset;
    // tol is also used, unscaled, as the absolute tolerance on the offset.
    f64 tol;  // relative, on every parameter
  } cases[] = {
      {"one component with offset", kStart | kScale | kSquares, Grid(0, 0.1, 40), {2.0}, {1.5}, 0.3, 2e-3},
      {"one component, no scaling", kStart | kSquares, Grid(0, 0.1, 40), {2.0}, {1.5}, 0.3, 2e-3},
      {"two components", kStart | kScale | kSquares, Grid(0, 0.1, 80), {1.0, 0.6}, {5.0, 0.5}, 0.2, 2e-2},
      {"spacing weights", kStart | kScale | kSquares | EXPFIT_WEIGHT_SPACING, Grid(0, 0.1, 40), {2.0}, {1.5}, 0.3,
       2e-3},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    const u64 m = tc.a.size();
    const std::vector<f64> y = Sample(tc.x, [&](f64 v) {
      f64 s = tc.offset;
      for (u64 j = 0; j < m; ++j) s += tc.a[j] * std::exp(-tc.r[j] * v);
      return s;
    });
    // The residuals and rms start at -1, so a result the fit did not write would fail the
    // comparisons below.
    std::vector<f64> a(m, 0.0), r(m, 0.0), residuals(tc.x.size(), -1.0);
    f64 offset = 0.0, rms = -1.0;
    ASSERT_EQ(MultiExpFit(tc.flags, tc.x.size(), tc.x.data(), y.data(), m, a.data(), r.data(), &offset, &rms,
                          residuals.data(), nullptr),
              0u);
    // The components come out in the order the start rates give them: fastest first.
    for (u64 j = 0; j < m; ++j) {
      // Components are compared index by index. Each case lists its faster rate first (5.0 before
      // 0.5), matching the fit's output order.
      EXPECT_NEAR(a[j], tc.a[j], tc.tol * tc.a[j]) << "amplitude " << j;
      EXPECT_NEAR(r[j], tc.r[j], tc.tol * tc.r[j]) << "rate " << j;
    }
    EXPECT_NEAR(offset, tc.offset, tc.tol);
    f64 squares = 0;
    for (u64 i = 0; i < tc.x.size(); ++i) {
      f64 model = offset;
      for (u64 j = 0; j < m; ++j) model += a[j] * std::exp(-r[j] * tc.x[i]);
      // Residuals are taken as model minus data, at each point, to 1e-12.
      EXPECT_NEAR(residuals[i], model - y[i], 1e-12);
      squares += residuals[i] * residuals[i];
    }
    // The rms divides by the number of points (40, 80, …), not by the degrees of freedom.
    EXPECT_NEAR(rms, std::sqrt(squares / static_cast<f64>(tc.x.size())), 1e-12);
    EXPECT_LT(rms, 1e-2);
  }
}

TEST(MultiExpFit, AgreesWithScipyOnANoisyTwoComponentDecay) {
  namespace ref = fits_reference;
  const std::vector<f64> x(std::begin(ref::kMultiExp2X), std::end(ref::kMultiExp2X));
  const std::vector<f64> y(std::begin(ref::kMultiExp2Y), std::end(ref::kMultiExp2Y));
  f64 a[2], r[2], offset = 0, rms = 0;
  ASSERT_EQ(MultiExpFit(kStart | kScale | kSquares, x.size(), x.data(), y.data(), 2, a, r, &offset, &rms, nullptr,
                        nullptr),
            0u);
  // SciPy's order: offset, fast amplitude, slow amplitude, fast rate, slow rate.
  const f64 ours[] = {offset, a[0], a[1], r[0], r[1]};
  for (u64 j = 0; j < 5; ++j) {
    EXPECT_NEAR(ours[j], ref::kMultiExp2Scipy[j], 0.05 * ref::kMultiExp2Sigma[j]) << "parameter " << j;
    EXPECT_NEAR(ours[j], ref::kMultiExp2Truth[j], 3.0 * ref::kMultiExp2Sigma[j]) << "parameter " << j;
  }
  EXPECT_LT(rms, 0.006);
}

TEST(MultiExpFit, HeldOffsetComesBackExactly) {
  const std::vector<f64> x = Grid(0, 0.1, 30);
  const std::vector<f64> y = Sample(x, [](f64 v) { return 3.0 * std::exp(-2.0 * v) + 0.1; });
  for (u32 flags : {kStart | kHold | kSquares, kStart | kHold | kScale | kSquares}) {
    SCOPED_TRACE(flags);
    // 0.1/3 has no exact binary form, so dividing it by a scale and multiplying back can change
    // its last bit. EXPECT_EQ demands the held value back bit for bit, with scaling on and off.
    f64 a = 0, r = 0, offset = 0.1 / 3.0;  // a value that a division and a product would move
    const f64 given = offset;
    ASSERT_EQ(MultiExpFit(flags, x.size(), x.data(), y.data(), 1, &a, &r, &offset, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(offset, given);
  }
}

TEST(MultiExpFit, CallerStartValuesAndArgumentChecks) {
  // Without start-values flag the caller's values are the start; amplitudes come out
  // non-negative even from a negative start.
  const std::vector<f64> x = Grid(0, 0.2, 30);
  const std::vector<f64> y = Sample(x, [](f64 v) { return 1.5 * std::exp(-0.7 * v); });
  // The start amplitude is -1 and the start rate 0.1. The offset 0 is held, and it matches the
  // data, which carry no offset.
  f64 a = -1.0, r = 0.1, offset = 0.0;
  ASSERT_EQ(MultiExpFit(kSquares | kHold, x.size(), x.data(), y.data(), 1, &a, &r, &offset, nullptr, nullptr, nullptr),
            0u);
  EXPECT_NEAR(a, 1.5, 3e-3);
  EXPECT_NEAR(r, 0.7, 3e-3);
  // A zero point count is VO_ERR_MISSING_ARGUMENT. Zero components, or a null offset pointer, is
  // VO_ERR_MISSING_PARAMETERS.
  EXPECT_EQ(MultiExpFit(0, 0, x.data(), y.data(), 1, &a, &r, &offset, nullptr, nullptr, nullptr),
            VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(MultiExpFit(0, x.size(), x.data(), y.data(), 0, &a, &r, &offset, nullptr, nullptr, nullptr),
            VO_ERR_MISSING_PARAMETERS);
  EXPECT_EQ(MultiExpFit(0, x.size(), x.data(), y.data(), 1, &a, &r, nullptr, nullptr, nullptr, nullptr),
            VO_ERR_MISSING_PARAMETERS);
}

// The observer stops the fit at the first evaluation by returning 5. It returns 0 for every other
// event, and the fit goes on.
u32 StopAtFirstEvaluation(FitEngine*, u32 event, ...) { return event == FIT_EVENT_EVALUATED ? 5u : 0u; }

TEST(MultiExpFit, ObserverAbortIsReturned) {
  const std::vector<f64> x = Grid(0, 0.1, 20);
  const std::vector<f64> y = Sample(x, [](f64 v) { return std::exp(-v); });
  f64 a = 0, r = 0, offset = 0;
  // The observer's non-zero return is passed back as MultiExpFit's own result.
  EXPECT_EQ(MultiExpFit(kStart | kSquares, x.size(), x.data(), y.data(), 1, &a, &r, &offset, nullptr, nullptr,
                        StopAtFirstEvaluation),
            5u);
}

// ---- Automatic number of components --------------------------------------------------------

TEST(MultiExpAutoFit, FindsTheNumberOfComponents) {
  struct Case {
    const char* name;
    std::vector<f64> a, r;
    // capacity is the length of a and r and the count passed in. expected is the count that must
    // come back.
    u64 capacity;
    u64 expected;
  } cases[] = {
      {"one component", {2.0}, {1.0}, 4, 1},
      {"two components", {1.0, 1.0}, {8.0, 0.5}, 4, 2},
      {"two components, room for two", {1.0, 1.0}, {8.0, 0.5}, 2, 2},
      {"three components, room for two", {1.0, 1.0, 1.0}, {40.0, 4.0, 0.3}, 2, 2},
      {"room for one", {1.0, 1.0}, {8.0, 0.5}, 1, 1},
  };
  // Measured decays carry noise: without it, a further component would always find some of
  // the minimiser's own rounding to take away.
  const std::vector<f64> x = Grid(0, 0.05, 100);
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    // The noise is reseeded for each case, so every case draws the same noise sequence with the
    // same seed.
    spectra_test::Noise noise(17);
    const std::vector<f64> y = Sample(x, [&](f64 v) {
      f64 s = 0.05 + noise.Normal(2e-3);
      for (u64 j = 0; j < tc.a.size(); ++j) s += tc.a[j] * std::exp(-tc.r[j] * v);
      return s;
    });
    std::vector<f64> a(tc.capacity, -7.0), r(tc.capacity, -7.0), residuals(x.size());
    // count goes in as the room in a and r, and comes back as the number of components chosen.
    u64 count = tc.capacity;
    f64 offset = 0.0, rms = -1.0;
    ASSERT_EQ(MultiExpAutoFit(kStart | kScale | kSquares, x.size(), x.data(), y.data(), &count, a.data(), r.data(),
                              &offset, &rms, residuals.data(), nullptr, nullptr),
              0u);
    // With too little room the count is capped: three true rates with room for two give 2, and two
    // rates with room for one give 1.
    EXPECT_EQ(count, tc.expected);
    f64 squares = 0.0;
    for (u64 i = 0; i < x.size(); ++i) {
      f64 model = offset;
      // Only the first count components enter the model, so entries beyond count, still -7, do not
      // matter.
      for (u64 j = 0; j < count; ++j) model += a[j] * std::exp(-r[j] * x[i]);
      EXPECT_NEAR(residuals[i], model - y[i], 1e-12);
      squares += residuals[i] * residuals[i];
    }
    EXPECT_NEAR(rms, std::sqrt(squares / static_cast<f64>(x.size())), 1e-12);
    // The rms bound holds only when every true component was fitted. When one is left out, the
    // residuals carry its decay.
    if (tc.expected == tc.a.size()) {
      EXPECT_LT(rms, 3e-3);
    }
  }
}

TEST(MultiExpAutoFit, EmptyCapacityIsRefused) {
  const std::vector<f64> x = Grid(0, 0.1, 20);
  const std::vector<f64> y = Sample(x, [](f64 v) { return std::exp(-v); });
  f64 a = -7, r = -7, offset = -7;
  u64 count = 0;
  // A capacity of zero is VO_ERR_ILLEGAL_PARAMETERS and leaves a and count as they were.
  EXPECT_EQ(MultiExpAutoFit(kStart, x.size(), x.data(), y.data(), &count, &a, &r, &offset, nullptr, nullptr, nullptr,
                            nullptr),
            VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(a, -7.0);
  EXPECT_EQ(count, 0u);
  // A null count pointer is reported as VO_ERR_MISSING_PARAMETERS.
  EXPECT_EQ(MultiExpAutoFit(kStart, x.size(), x.data(), y.data(), nullptr, &a, &r, &offset, nullptr, nullptr, nullptr,
                            nullptr),
            VO_ERR_MISSING_PARAMETERS);
}

}  // namespace
