// Weighted linear least squares in a basis of functions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/special_reals.h"
#include "spectra/linear_fits.h"

namespace {

f64 Power(f64 x, u64 k) { return ruPower(x, k); }
f64 Trig(f64 x, u64 k) { return k == 0 ? 1.0 : (k == 1 ? std::cos(x) : std::sin(x)); }

struct FitCase {
  const char* name;
  LinearFitBasis basis;
  std::vector<f64> x, y, w;  // w empty: no weight array
  u64 m;
  std::vector<f64> expected;
  f64 tol;
  ErrorCode status;
};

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
        f64 v = 0.0;
        for (u64 k = 0; k < tc.m; ++k) v += tc.expected[k] * tc.basis(x, k);
        y.push_back(v);
      }
    std::vector<f64> coef(tc.m, -99.0);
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

TEST(MultiLinearFit, MissingArguments) {
  const f64 x[3] = {0, 1, 2}, y[3] = {1, 2, 3};
  f64 coef[2] = {7, 7};
  EXPECT_EQ(MultiLinearFit(2, coef, 3, nullptr, y, nullptr, Power), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(MultiLinearFit(2, coef, 3, x, nullptr, nullptr, Power), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(MultiLinearFit(2, coef, 3, x, y, nullptr, nullptr), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(MultiLinearFit(2, nullptr, 3, x, y, nullptr, Power), VO_ERR_MISSING_PARAMETERS);
  EXPECT_EQ(MultiLinearFit(0, coef, 3, x, y, nullptr, Power), VO_ERR_MISSING_PARAMETERS);
  EXPECT_EQ(coef[0], 7.0);
}

}  // namespace
