// Weighted linear least squares in a basis of functions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/special_reals.h"
#include "spectra/linear_fits.h"

#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "realarray/savitzky_golay.h"

#include "fits_reference.inc"

namespace {

// Basis term k is x^k: the quadratic row's coefficients {1, -1, 2} give 1 - x + 2x^2, which is 11
// at x = -2 and 16 at x = 3, matching its data.
f64 Power(f64 x, u64 k) { return ruPower(x, k); }
// Term 0 is 1, term 1 is cos x, and every higher k is sin x, so this basis is only distinct for m
// up to 3.
f64 Trig(f64 x, u64 k) { return k == 0 ? 1.0 : (k == 1 ? std::cos(x) : std::sin(x)); }

// One row of the table; when status is nonzero the expected coefficients and tolerance are not
// read.
struct FitCase {
  const char* name;
  LinearFitBasis basis;
  std::vector<f64> x, y, w;  // w empty: no weight array
  // Number of basis terms, which is also the length of the coefficient array handed to the fit.
  u64 m;
  std::vector<f64> expected;
  // Absolute tolerance per coefficient.
  f64 tol;
  ErrorCode status;
};

// The weighted-mean row fits one constant term through two points at the same x: (3*2 + 1*8)/(3 +
// 1) = 3.5. The equal-abscissae row has only two distinct x for three power terms, so the fit
// cannot separate them and must refuse.
TEST(MultiLinearFit, Table) {
  const FitCase cases[] = {
      {"straight line", Power, {0, 1, 2, 3}, {1, 3, 5, 7}, {1, 1, 1, 1}, 2, {1, 2}, 1e-13, 0},
      {"no weights means unit weights", Power, {0, 1, 2, 3}, {1, 3, 5, 7}, {}, 2, {1, 2}, 1e-13, 0},
      {"zero weight drops an outlier", Power, {0, 1, 2, 3, 4}, {1, 3, 5, 7, 100}, {1, 1, 1, 1, 0}, 2, {1, 2}, 1e-12, 0},
      {"weighted mean", Power, {0, 0}, {2, 8}, {3, 1}, 1, {3.5}, 1e-14, 0},
      {"quadratic", Power, {-2, -1, 0, 1, 2, 3}, {11, 4, 1, 2, 7, 16}, {}, 3, {1, -1, 2}, 1e-12, 0},
      {"trigonometric basis", Trig, {0.1, 0.7, 1.9, 2.5, 4.0}, {}, {}, 3, {0.5, -1.5, 2.0}, 1e-12, 0},
      {"two equal abscissae for three terms", Power, {1, 1, 2}, {1, 2, 3}, {}, 3, {}, 0, VO_ERR_ILLEGAL_ARGUMENT},
      {"no points", Power, {}, {}, {}, 2, {}, 0, VO_ERR_MISSING_ARGUMENT},
  };
  for (const FitCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    std::vector<f64> y = tc.y;
    if (y.empty() && !tc.x.empty())  // made from the expected coefficients
      for (f64 x : tc.x) {
        // Each made-up y is the exact model value, so only rounding separates the fit from the
        // expected coefficients; with no abscissae y stays empty and a null pointer is passed.
        f64 v = 0.0;
        for (u64 k = 0; k < tc.m; ++k) v += tc.expected[k] * tc.basis(x, k);
        y.push_back(v);
      }
    // Seeded with -99 so a refused call can be shown to leave the output untouched.
    std::vector<f64> coef(tc.m, -99.0);
    // Empty vectors become null pointers, so the "no points" row passes zero points together with
    // null arrays.
    const ErrorCode st = MultiLinearFit(tc.m, coef.data(), tc.x.size(), tc.x.empty() ? nullptr : tc.x.data(),
                                        y.empty() ? nullptr : y.data(), tc.w.empty() ? nullptr : tc.w.data(), tc.basis);
    EXPECT_EQ(st, tc.status);
    if (st != 0) {
      for (f64 c : coef) EXPECT_EQ(c, -99.0) << "untouched on failure";
      continue;
    }
    for (u64 k = 0; k < tc.m; ++k) EXPECT_NEAR(coef[k], tc.expected[k], tc.tol) << "coefficient " << k;
  }
}

// Null abscissae, ordinates or basis are missing arguments; a null coefficient array or zero terms
// are missing parameters.
TEST(MultiLinearFit, MissingArguments) {
  const f64 x[3] = {0, 1, 2}, y[3] = {1, 2, 3};
  f64 coef[2] = {7, 7};
  EXPECT_EQ(MultiLinearFit(2, coef, 3, nullptr, y, nullptr, Power), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(MultiLinearFit(2, coef, 3, x, nullptr, nullptr, Power), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(MultiLinearFit(2, coef, 3, x, y, nullptr, nullptr), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(MultiLinearFit(2, nullptr, 3, x, y, nullptr, Power), VO_ERR_MISSING_PARAMETERS);
  EXPECT_EQ(MultiLinearFit(0, coef, 3, x, y, nullptr, Power), VO_ERR_MISSING_PARAMETERS);
  // After five refusals the coefficients still hold their starting value.
  EXPECT_EQ(coef[0], 7.0);
}

// ---- Exponential and rational fits ---------------------------------------------------------

TEST(ExponentialMultiLinearFit, FitsTheLogarithmAndDropsPathologicalPoints) {
  namespace ref = fits_reference;
  const std::vector<f64> x(std::begin(ref::kExpLinX), std::end(ref::kExpLinX));
  const std::vector<f64> y(std::begin(ref::kExpLinY), std::end(ref::kExpLinY));
  std::vector<f64> w(x.size(), 1.0);
  // The fit prints a warning for each point it drops, so standard output is captured to check the
  // exact text.
  f64 coef[3];
  testing::internal::CaptureStdout();
  ASSERT_EQ(ExponentialMultiLinearFit(3, coef, x.size(), x.data(), y.data(), w.data(), Power), 0u);
  const std::string console = testing::internal::GetCapturedStdout();
  // The console text comes from the library's formatting engine.
  char* expected = NewSprintfA("\n Warning: point (x,y) = (%.5g,%.5g) is pathological in an exponential fit.", 0.7, -0.25);
  // The whole captured output equals a single warning, so exactly one point, at x = 0.7 with a
  // negative y, is dropped.
  EXPECT_EQ(console, expected);
  // Checks that the %.5g conversion printed 0.7 in its short form.
  EXPECT_NE(console.find("(0.7"), std::string::npos);
  Kill(expected);
  // The dropped point is marked by setting its weight to zero in the caller's array.
  for (u64 i = 0; i < w.size(); ++i) EXPECT_EQ(w[i], i == 7 ? 0.0 : 1.0) << "weight " << i;
  for (u64 k = 0; k < 3; ++k) EXPECT_NEAR(coef[k], ref::kExpLinCoef[k], 1e-10) << "coefficient " << k;

  // Without a weight array the point is dropped all the same.
  f64 unweighted[3];
  // Output is captured only to keep the console quiet; the text is discarded.
  testing::internal::CaptureStdout();
  ASSERT_EQ(ExponentialMultiLinearFit(3, unweighted, x.size(), x.data(), y.data(), nullptr, Power), 0u);
  testing::internal::GetCapturedStdout();
  for (u64 k = 0; k < 3; ++k) EXPECT_NEAR(unweighted[k], coef[k], 1e-12);
  EXPECT_EQ(ExponentialMultiLinearFit(3, coef, 0, x.data(), y.data(), nullptr, Power), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(ExponentialMultiLinearFit(0, coef, x.size(), x.data(), y.data(), nullptr, Power),
            VO_ERR_MISSING_PARAMETERS);
}

// The fit returns p + q - 1 coefficients: p numerator terms, then q - 1 denominator terms, the
// denominator's constant being fixed at 1.
TEST(RationalFit, MatchesTheLeastSquaresSolutionOfTheLinearisedModel) {
  namespace ref = fits_reference;
  const std::vector<f64> x(std::begin(ref::kRationalX), std::end(ref::kRationalX));
  const std::vector<f64> y(std::begin(ref::kRationalY), std::end(ref::kRationalY));
  const std::vector<f64> w(std::begin(ref::kRationalW), std::end(ref::kRationalW));
  f64 coef[4] = {};
  ASSERT_EQ(RationalFit(3, 2, coef, x.size(), x.data(), y.data(), w.data(), Power), 0u);
  for (u64 k = 0; k < 4; ++k) EXPECT_NEAR(coef[k], ref::kRationalCoef[k], 1e-9) << "coefficient " << k;
  // The coefficients are those of (a0 + a1 x + a2 x^2)/(1 - b1 x): near 1, 2, 0.5 and 0.3.
  EXPECT_NEAR(coef[3], 0.3, 0.05);
}

TEST(RationalFit, ExactRationalAndChecks) {
  // y = (2 - x)/(1 - 0.5x - 0.25x^2): p = 2, q = 3, no weights.
  std::vector<f64> x, y;
  for (u64 i = 0; i < 12; ++i) {
    x.push_back(0.1 * static_cast<f64>(i));
    y.push_back((2.0 - x.back()) / (1.0 - 0.5 * x.back() - 0.25 * x.back() * x.back()));
  }
  f64 coef[4] = {};
  // Here p = 2 and q = 3, so four coefficients are returned.
  ASSERT_EQ(RationalFit(2, 3, coef, x.size(), x.data(), y.data(), nullptr, Power), 0u);
  // The numerator 2 - x gives 2 and -1; the denominator 1 - 0.5x - 0.25x^2 is stored as 1 minus
  // the sum of b_k x^k, so its terms appear as +0.5 and +0.25.
  const f64 expected[4] = {2.0, -1.0, 0.5, 0.25};
  for (u64 k = 0; k < 4; ++k) EXPECT_NEAR(coef[k], expected[k], 1e-9) << "coefficient " << k;
  // q = 1 is a plain linear fit.
  ASSERT_EQ(RationalFit(2, 1, coef, 3, std::vector<f64>{0, 1, 2}.data(), std::vector<f64>{1, 3, 5}.data(), nullptr,
                        Power),
            0u);
  EXPECT_NEAR(coef[0], 1.0, 1e-12);
  EXPECT_NEAR(coef[1], 2.0, 1e-12);
  // A denominator without even its constant term is refused as missing parameters.
  EXPECT_EQ(RationalFit(2, 0, coef, x.size(), x.data(), y.data(), nullptr, Power), VO_ERR_MISSING_PARAMETERS);
  EXPECT_EQ(RationalFit(2, 2, coef, 0, x.data(), y.data(), nullptr, Power), VO_ERR_MISSING_ARGUMENT);
  // Fewer points than unknowns: singular.
  EXPECT_EQ(RationalFit(3, 2, coef, 2, x.data(), y.data(), nullptr, Power), VO_ERR_ILLEGAL_ARGUMENT);
}

// ---- Decomposition into component shapes --------------------------------------------------

TEST(OptimalLinearDecomposition, CoefficientsAndVarianceAnalysisErrors) {
  namespace ref = fits_reference;
  // The shapes are stored one after another, each n values long, so shape j starts at index j*n.
  const u64 n = std::size(ref::kDecompositionY), m = 3;
  f64 coef[3], errors[3];
  ASSERT_EQ(OptimalLinearDecomposition(ref::kDecompositionY, n, ref::kDecompositionShapes, m, coef, 0.95, errors, 1,
                                       nullptr),
            0u);
  for (u64 j = 0; j < m; ++j) {
    EXPECT_NEAR(coef[j], ref::kDecompositionCoef[j], 1e-12) << "coefficient " << j;
    // The error tolerance is relative because the reference errors differ in size from the
    // coefficients.
    EXPECT_NEAR(errors[j], ref::kDecompositionErrors[j], 1e-9 * ref::kDecompositionErrors[j]) << "error " << j;
  }
}

TEST(OptimalLinearDecomposition, OrthogonalShapesAndNoiseErrors) {
  // Two orthogonal unit shapes: the coefficients are the dot products with y.
  const u64 n = 64;
  std::vector<f64> shapes(2 * n, 0.0), y(n);
  for (u64 i = 0; i < n; ++i) {
    // Over one full period the sum of sin^2 is n/2, so dividing by sqrt(n/2) makes each shape a
    // unit vector, and sine and cosine are orthogonal.
    shapes[i] = std::sin(2 * 3.14159265358979323846 * i / n) / std::sqrt(n / 2.0);
    shapes[n + i] = std::cos(2 * 3.14159265358979323846 * i / n) / std::sqrt(n / 2.0);
    // The 0.01 sin(7.3 i) term adds noise, so the coefficients are only near 3 and -2, while the
    // dot products match them exactly.
    y[i] = 3 * shapes[i] - 2 * shapes[n + i] + 0.01 * std::sin(7.3 * i);
  }
  // Seeded with -7 so mode 0 can be shown to leave the errors alone.
  f64 coef[2], errors[2] = {-7, -7};
  ASSERT_EQ(OptimalLinearDecomposition(y.data(), n, shapes.data(), 2, coef, 0.95, errors, 0, nullptr), 0u);
  for (u64 j = 0; j < 2; ++j) {
    f64 dot = 0;
    for (u64 i = 0; i < n; ++i) dot += shapes[j * n + i] * y[i];
    EXPECT_NEAR(coef[j], dot, 1e-12);
    EXPECT_EQ(errors[j], -7.0) << "mode 0 writes no errors";
  }
  // Mode 2: for orthonormal shapes every error profile has unit norm, so the error is the
  // noise of y times the two-sided normal quantile (1.96 at 95 %), the shapes' variances added.
  f64 sigma = 0;
  // Mode 2 is expected to match this noise estimate to within a relative 1e-6.
  ASSERT_EQ(RArrNoiseEstimateBySavitskyGolay(n, y.data(), &sigma, nullptr, 3, 17, 3, 3.0), 0u);
  ASSERT_EQ(OptimalLinearDecomposition(y.data(), n, shapes.data(), 2, coef, 0.95, errors, 2, nullptr), 0u);
  for (u64 j = 0; j < 2; ++j) EXPECT_NEAR(errors[j], sigma * 1.959963984540054, 1e-6 * sigma);
  const f64 variances[2] = {1e-4, 4e-4};
  ASSERT_EQ(OptimalLinearDecomposition(y.data(), n, shapes.data(), 2, coef, 0.95, errors, 2, variances), 0u);
  // Each shape's variance is weighted by its squared coefficient; with coefficients near 3 and -2
  // this adds about 9e-4 + 16e-4 = 2.5e-3 to sigma^2.
  const f64 v = sigma * sigma + coef[0] * coef[0] * 1e-4 + coef[1] * coef[1] * 4e-4;
  for (u64 j = 0; j < 2; ++j) EXPECT_NEAR(errors[j], std::sqrt(v) * 1.959963984540054, 1e-6 * std::sqrt(v));
}

TEST(OptimalLinearDecomposition, RefusesBadInput) {
  // The two shapes are identical, {1, 0, 1, 0} each, which makes the Gram matrix singular.
  const f64 y[4] = {1, 2, 3, 4}, same[8] = {1, 0, 1, 0, 1, 0, 1, 0};
  f64 coef[2], errors[2];
  // A null y or null shapes is missing input, zero points or zero shapes is missing parameters,
  // and a null coefficient or error array is missing output.
  EXPECT_EQ(OptimalLinearDecomposition(nullptr, 4, same, 2, coef, 0.9, errors, 1, nullptr), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(OptimalLinearDecomposition(y, 4, nullptr, 2, coef, 0.9, errors, 1, nullptr), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(OptimalLinearDecomposition(y, 0, same, 2, coef, 0.9, errors, 1, nullptr), VO_ERR_MISSING_PARAMETERS);
  EXPECT_EQ(OptimalLinearDecomposition(y, 4, same, 0, coef, 0.9, errors, 1, nullptr), VO_ERR_MISSING_PARAMETERS);
  EXPECT_EQ(OptimalLinearDecomposition(y, 4, same, 2, nullptr, 0.9, errors, 1, nullptr), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(OptimalLinearDecomposition(y, 4, same, 2, coef, 0.9, nullptr, 1, nullptr), VO_ERR_MISSING_OUTPUT);
  // Two equal shapes: the Gram matrix is singular.
  EXPECT_EQ(OptimalLinearDecomposition(y, 4, same, 2, coef, 0.9, errors, 1, nullptr), VO_ERR_ILLEGAL_ARGUMENT);
}

}  // namespace
