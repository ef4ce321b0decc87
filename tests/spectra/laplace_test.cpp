// Inverse Laplace transforms: the regularised transform, the truncated-SVD inverse, the forward
// sum and the kernel builder.
#include "spectra/laplace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "distribution_peaks.h"
#include "fits_reference.inc"
#include "realarray/grids.h"
#include "runtime/memory.h"
#include "spectra/exp_fits.h"

namespace {

namespace ref = fits_reference;

template <typename T, u64 N>
std::vector<f64> Vec(const T (&a)[N]) {
  return std::vector<f64>(std::begin(a), std::end(a));
}

std::vector<f64> LogGrid(f64 lo, f64 hi, u64 n) {
  std::vector<f64> x(n);
  for (u64 i = 0; i < n; ++i) x[i] = std::exp(std::log(lo) + (std::log(hi) - std::log(lo)) * i / (n - 1.0));
  return x;
}

std::vector<u64> Peaks(const std::vector<f64>& a) { return spectra_test::DistributionPeaks(a.data(), a.size()); }

// Grid steps between two rates on a logarithmic grid of the given ratio per step.
f64 GridSteps(f64 a, f64 b, f64 ratio) { return std::abs(std::log(a / b) / std::log(ratio)); }

constexpr u32 kSquares = 2;

TEST(InverseLaplaceTransform, ConcentratedDistributionStaysWhereItIs) {
  // Amplitude at one interior rate of a logarithmic grid of 20 rates.
  const std::vector<f64> rates = LogGrid(0.1, 1000.0, 20);
  const std::vector<f64> x = LogGrid(1e-4, 30.0, 50);
  const u64 peak = 9;
  std::vector<f64> y(x.size());
  for (u64 i = 0; i < x.size(); ++i) y[i] = 2.0 * std::exp(-rates[peak] * x[i]);
  std::vector<f64> a(rates.size()), residuals(x.size());
  f64 offset = 0.0;
  ASSERT_EQ(InverseLaplaceTransform(ILT_MODEL_REGULARISED, EXPFIT_START_VALUES | EXPFIT_SCALE_DATA | kSquares,
                                    x.size(), x.data(), y.data(), rates.size(), rates.data(), a.data(), &offset,
                                    nullptr, residuals.data(), nullptr, nullptr),
            0u);
  f64 total = 0.0, near = 0.0;
  for (u64 k = 0; k < a.size(); ++k) {
    EXPECT_GE(a[k], 0.0);
    total += a[k];
    if (k + 2 >= peak && k <= peak + 2) near += a[k];
  }
  EXPECT_GT(near, 0.9 * total) << "most of the amplitude within two grid points of the rate";
  const f64 s = y[0] - y.back();
  for (u64 k : {u64{0}, u64{1}, u64{18}, u64{19}}) EXPECT_NEAR(a[k], 1e-5 * s, 1e-12) << "pinned edge " << k;
  for (u64 i = 0; i < x.size(); ++i) {
    f64 model = offset;
    for (u64 k = 0; k < a.size(); ++k) model += a[k] * std::exp(-rates[k] * x[i]);
    EXPECT_NEAR(residuals[i], y[i] - model, 1e-12);
  }
  f64 rms = 0;
  for (f64 r : residuals) rms += r * r;
  EXPECT_LT(std::sqrt(rms / x.size()), 0.01);
}

TEST(InverseLaplaceTransform, HeldOffsetComesBackUnchanged) {
  const std::vector<f64> rates = LogGrid(0.1, 100.0, 12);
  const std::vector<f64> x = LogGrid(1e-3, 10.0, 30);
  std::vector<f64> y(x.size());
  for (u64 i = 0; i < x.size(); ++i) y[i] = std::exp(-3.0 * x[i]) + 0.3;
  for (u32 scale : {0u, u32{EXPFIT_SCALE_DATA}}) {
    SCOPED_TRACE(scale);
    std::vector<f64> a(rates.size(), 0.05);
    f64 offset = 0.3 / 7.0;
    const f64 given = offset;
    ASSERT_EQ(InverseLaplaceTransform(ILT_MODEL_REGULARISED, EXPFIT_HOLD_OFFSET | scale | kSquares, x.size(),
                                      x.data(), y.data(), rates.size(), rates.data(), a.data(), &offset, nullptr,
                                      nullptr, nullptr, nullptr),
              0u);
    EXPECT_EQ(offset, given);
  }
}

TEST(InverseLaplaceTransform, RefusesBeforeTouchingTheCaller) {
  const std::vector<f64> rates = {1, 2, 3, 4, 5};
  const std::vector<f64> x = {0.1, 0.2, 0.3}, y = {3, 2, 1};
  std::vector<f64> a = {0.5, 0.5, 0.5, 0.5, 0.5};
  f64 offset = 0.25;
  struct Case {
    const char* name;
    u64 model, n, m;
    const f64* x;
    ErrorCode status;
  } cases[] = {
      {"model 2", 2, 3, 5, x.data(), VO_ERR_ILLEGAL_MODE},
      {"no points", 1, 0, 5, x.data(), VO_ERR_MISSING_ARGUMENT},
      {"no abscissae", 1, 3, 5, nullptr, VO_ERR_MISSING_ARGUMENT},
      {"no rates", 1, 3, 0, x.data(), VO_ERR_MISSING_PARAMETERS},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    EXPECT_EQ(InverseLaplaceTransform(tc.model, EXPFIT_START_VALUES, tc.n, tc.x, y.data(), tc.m, rates.data(),
                                      a.data(), &offset, nullptr, nullptr, nullptr, nullptr),
              tc.status);
    for (f64 v : a) EXPECT_EQ(v, 0.5);
    EXPECT_EQ(offset, 0.25);
  }
}

// Two concurrent transforms keep their own regularisation weights: an objective evaluation of
// one run never sees the weights of another.
TEST(IltObjective, WeightsBelongToTheirRun) {
  const std::vector<f64> rates = LogGrid(0.1, 100.0, 10);
  const std::vector<f64> x = LogGrid(1e-3, 10.0, 20);
  std::vector<f64> y(x.size());
  for (u64 i = 0; i < x.size(); ++i) y[i] = std::exp(-2.0 * x[i]);
  struct Run {
    std::vector<f64> logA;
    f64 offset = 0.0;
    FitData data;
    FitEngine engine{};
    std::vector<f64*> params;
    std::vector<u64> free;
  };
  auto setUp = [&](Run& r, f64 level) {
    r.logA.assign(rates.size(), std::log(level));
    r.logA[4] = std::log(3 * level);
    FitDataInit(&r.data);
    vo::FitWord(r.data, 1) = x.size();
    vo::FitWord(r.data, 2) = vo::AddressWord(x.data());
    vo::FitWord(r.data, 3) = vo::AddressWord(y.data());
    vo::FitWord(r.data, 4) = rates.size();
    vo::FitWord(r.data, 5) = vo::AddressWord(r.logA.data());
    vo::FitWord(r.data, 6) = vo::AddressWord(rates.data());
    r.params.push_back(&r.offset);
    for (f64& v : r.logA) r.params.push_back(&v);
    for (f64* p : r.params) r.free.push_back(vo::AddressWord(p));
    FitEngineInit(&r.engine, kSquares, nullptr, &r.data);
    ASSERT_EQ(FitEngineSetup(&r.engine, kSquares, r.params.size(), r.params.data(), r.free.data(), IltObjective), 0u);
  };
  Run a, b;
  setUp(a, 0.1);
  setUp(b, 0.01);
  ASSERT_EQ(FitEngineEvaluate(&a.engine), 0u);
  const f64 first = a.engine.current;
  ASSERT_EQ(FitEngineEvaluate(&b.engine), 0u);  // the other run's first evaluation
  // A second evaluation of run a at the same point gives the same value: its weights were not
  // replaced by run b's.
  a.logA.assign(rates.size(), std::log(0.1));
  a.logA[4] = std::log(0.3);
  ASSERT_EQ(FitEngineEvaluate(&a.engine), 0u);
  EXPECT_DOUBLE_EQ(a.engine.current, first);
  FitEngineFree(&a.engine);
  FitEngineFree(&b.engine);
}

// The decay of two log-normal rate peaks: the regularised transform, started as the ILT step
// starts it, finds both peaks where they are, where SciPy's regularised NNLS finds them, and
// where the truncated-SVD inverse finds them.
TEST(InverseLaplaceTransform, FindsTwoLogNormalPeaks) {
  const std::vector<f64> t = Vec(ref::kIltT), y = Vec(ref::kIltY);
  const u64 n = t.size();
  const f64 lower = 0.2 / t.back(), upper = 5.0 / t[0];
  const u64 N = static_cast<u64>(10.0 * (1.0 + std::log10(upper / lower)));
  std::vector<f64> grid(N);
  RArrGridFill(GRID_LOG, lower, upper, N, grid.data());
  const f64 ratio = grid[1] / grid[0];

  // Start: the components of a multi-exponential fit on their nearest grid points.
  u64 count = 10;
  std::vector<f64> a(10), r(10), dist(N, 0.0);
  f64 offset = 0.0;
  ASSERT_EQ(MultiExpAutoFit(0x60002, n, t.data(), y.data(), &count, a.data(), r.data(), &offset, nullptr, nullptr,
                            nullptr, nullptr),
            0u);
  for (u64 j = 0; j < count; ++j) {
    const u64 k = RArrGridIndex(r[j], GRID_LOG, N, lower, upper);
    if (k < N) dist[k] += a[j];
  }
  ASSERT_EQ(InverseLaplaceTransform(ILT_MODEL_REGULARISED, 0x40002, n, t.data(), y.data(), N, grid.data(), dist.data(),
                                    &offset, nullptr, nullptr, nullptr, nullptr),
            0u);
  const std::vector<u64> peaks = Peaks(dist);
  ASSERT_EQ(peaks.size(), 2u);
  for (u64 j = 0; j < 2; ++j) {
    EXPECT_LE(GridSteps(grid[peaks[j]], ref::kIltTruePeaks[j], ratio), 1.5) << "true peak " << j;
    EXPECT_LE(GridSteps(grid[peaks[j]], ref::kIltNnlsPeaks[j], ratio), 1.5) << "NNLS peak " << j;
  }

  // The truncated-SVD inverse of the same decay (less the offset) agrees with LAPACK's and
  // finds the same two peaks within two grid points.
  std::vector<f64> svd(N), fit(n);
  ASSERT_EQ(LaplaceInverseBySVD(t.data(), y.data(), n, grid.data(), N, svd.data(), 0.003, fit.data()), 0u);
  f64 largest = 0;
  for (f64 v : ref::kIltSvdAmplitudes) largest = std::max(largest, std::abs(v));
  for (u64 k = 0; k < N; ++k) EXPECT_NEAR(svd[k], ref::kIltSvdAmplitudes[k], 1e-8 * largest) << "amplitude " << k;
  for (u64 i = 0; i < n; ++i) {
    f64 model = 0;
    for (u64 k = 0; k < N; ++k) model += svd[k] * std::exp(-grid[k] * t[i]);
    EXPECT_NEAR(fit[i], model, 1e-12) << "fit is K a";
  }
  const std::vector<u64> svdPeaks = Peaks(svd);
  ASSERT_EQ(svdPeaks.size(), 2u);
  for (u64 j = 0; j < 2; ++j) EXPECT_LE(GridSteps(grid[svdPeaks[j]], grid[peaks[j]], ratio), 2.0) << "peak " << j;
}

TEST(LaplaceInverseBySVD, ThresholdKeepsTheLargeSingularValues) {
  // With a cut-off of 0.5 only the singular values above half the largest take part: the
  // solution lies in the span of their right vectors, so adding a tiny cut-off changes it.
  const std::vector<f64> rates = {0.5, 1.0, 2.0, 4.0};
  const std::vector<f64> x = {0.0, 0.2, 0.5, 1.0, 1.5, 2.5};
  std::vector<f64> y(x.size());
  for (u64 i = 0; i < x.size(); ++i) y[i] = std::exp(-x[i]) + 0.5 * std::exp(-4 * x[i]);
  std::vector<f64> all(4), truncated(4), fit(x.size());
  ASSERT_EQ(LaplaceInverseBySVD(x.data(), y.data(), x.size(), rates.data(), 4, all.data(), 0.0, nullptr), 0u);
  EXPECT_NEAR(all[1], 1.0, 1e-8);
  EXPECT_NEAR(all[3], 0.5, 1e-8);
  ASSERT_EQ(LaplaceInverseBySVD(x.data(), y.data(), x.size(), rates.data(), 4, truncated.data(), 0.5, fit.data()), 0u);
  // One singular value survives: the solution is a multiple of the first right vector, whose
  // entries all have one sign.
  for (u64 k = 1; k < 4; ++k) EXPECT_GT(truncated[k] * truncated[0], 0.0);
  for (u64 i = 0; i < x.size(); ++i) {
    f64 model = 0;
    for (u64 k = 0; k < 4; ++k) model += truncated[k] * std::exp(-rates[k] * x[i]);
    EXPECT_NEAR(fit[i], model, 1e-14);
  }
  EXPECT_EQ(LaplaceInverseBySVD(nullptr, y.data(), x.size(), rates.data(), 4, all.data(), 0.0, nullptr),
            VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(LaplaceInverseBySVD(x.data(), y.data(), x.size(), rates.data(), 0, all.data(), 0.0, nullptr),
            VO_ERR_MISSING_ARGUMENT);
}

TEST(RArrLaplaceDecay, SumsAndChecks) {
  const f64 x[3] = {0.0, 1.0, 2.0}, a[2] = {2.0, 1.0}, r[2] = {1.0, 3.0};
  f64 out[3] = {};
  ASSERT_EQ(RArrLaplaceDecay(3, out, x, 2, a, r, 0.5), 0u);
  for (u64 i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(out[i], 2 * std::exp(-x[i]) + std::exp(-3 * x[i]) + 0.5);
  ASSERT_EQ(RArrLaplaceDecay(3, out, x, 0, a, r, 0.25), 0u);
  for (f64 v : out) EXPECT_EQ(v, 0.25);
  EXPECT_EQ(RArrLaplaceDecay(0, nullptr, nullptr, 0, nullptr, nullptr, 0.0), 0u);
  EXPECT_EQ(RArrLaplaceDecay(3, out, x, 2, nullptr, r, 0.0), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(RArrLaplaceDecay(3, nullptr, x, 2, a, r, 0.0), VO_ERR_MISSING_OUTPUT);
}

TEST(NewLaplaceKernel, GridsAndLayout) {
  f64 rates[3], x[4];
  f64* K = NewLaplaceKernel(rates, 3, 1.0, 3.0, x, 4, 0.0, 3.0, 0);
  ASSERT_NE(K, nullptr);
  EXPECT_EQ(rates[0], 1.0);
  EXPECT_EQ(rates[1], 2.0);
  EXPECT_EQ(rates[2], 3.0);
  EXPECT_EQ(x[3], 3.0);
  for (u64 i = 0; i < 4; ++i)
    for (u64 k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(K[i * 3 + k], std::exp(-x[i] * rates[k]));
  Kill(K);

  K = NewLaplaceKernel(rates, 3, 1.0, 100.0, x, 4, 0.001, 1.0, 11);
  ASSERT_NE(K, nullptr);
  EXPECT_NEAR(rates[1], 10.0, 1e-12);
  EXPECT_NEAR(x[1], 0.01, 1e-15);
  EXPECT_NEAR(x[3], 1.0, 1e-15);
  Kill(K);

  // A one-point logarithmic grid is its first value, not 0/0.
  K = NewLaplaceKernel(rates, 1, 5.0, 5.0, x, 4, 0.0, 1.0, 10);
  ASSERT_NE(K, nullptr);
  EXPECT_EQ(rates[0], 5.0);
  Kill(K);

  EXPECT_EQ(NewLaplaceKernel(rates, 3, 3.0, 1.0, x, 4, 0.0, 1.0, 0), nullptr);
  EXPECT_EQ(NewLaplaceKernel(rates, 3, 1.0, 3.0, x, 4, 2.0, 1.0, 0), nullptr);
  EXPECT_EQ(NewLaplaceKernel(rates, 0, 1.0, 3.0, x, 4, 0.0, 1.0, 0), nullptr);
  EXPECT_EQ(NewLaplaceKernel(nullptr, 3, 1.0, 3.0, x, 4, 0.0, 1.0, 0), nullptr);
  EXPECT_EQ(NewLaplaceKernel(rates, 3, 1.0, 3.0, x, 4, 0.0, 1.0, 1), nullptr) << "logarithmic grid from 0";
}

}  // namespace
