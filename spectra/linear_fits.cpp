/*
 * Fits coefficients by least squares and turns their uncertainty into error bars. MultiLinearFit
 * and its Chebyshev, logarithmic and rational variants each describe one design row per point and
 * hand it to SolveNormalEquations. That function adds each row to the normal equations and solves
 * them. LinearRegression works from running sums instead. OptimalLinearDecomposition solves for
 * fixed shapes through their Gram matrix, keeps the inverse, and derives per-coefficient errors by
 * one of two modes.
 */
#include "spectra/linear_fits.h"

#include "realarray/rmat.h"
#include "realarray/rmat_eigen.h"
#include "realarray/savitzky_golay.h"
#include "runtime/console_output.h"
#include "runtime/memory.h"
#include "scalar/exp_log.h"
#include "scalar/distributions.h"
#include "scalar/orthogonal_polynomials.h"
#include "scalar/statistical_tests.h"
#include "scalar/powers_roots.h"
#include "runtime/special_reals.h"

namespace {


// Adds one weighted point to the normal equations G c = b (G is m x m, column-major).
void AddNormalTerms(u64 m, const f64* basisValues, f64 weight, f64 y, f64* G, f64* b) {
  // G gains weight·f_k·f_j and b gains weight·f_k·y, so G stays symmetric. Example: row (1, 3),
  // weight 2, y 5 adds (10, 30) to b and 2, 6, 6, 18 to G.
  for (u64 k = 0; k < m; ++k) {
    const f64 wk = weight * basisValues[k];
    b[k] += wk * y;
    for (u64 j = 0; j < m; ++j) G[j * m + k] += wk * basisValues[j];
  }
}

// Least squares through the normal equations: fillRow(i, row) writes the m values of the
// design row of point i; coef is written only on success. A missing weight array weighs
// every point 1.
template <typename FillRow>
ErrorCode SolveNormalEquations(u64 m, f64* coef, u64 n, const f64* y, const f64* w, FillRow fillRow) {
  // Each allocation runs only when the previous one succeeded, so status keeps the first
  // allocator's code.
  u32 status = VO_OK;
  f64* G = RMatNew0(&status, m, m);
  f64* b = G ? RMatNew0(&status, m, 1) : nullptr;
  f64* row = b ? NewRealArray(&status, m, nullptr) : nullptr;
  if (row) {
    for (u64 i = 0; i < n; ++i) {
      fillRow(i, row);
      AddNormalTerms(m, row, w ? w[i] : 1.0, y[i], G, b);
    }
    // RMatInvert overwrites G and leaves the solution in b; coef stays untouched when it fails.
    status = RMatInvert(G, m, b, 1);
    if (status == VO_OK) MemCopy(coef, b, m * sizeof(f64));
  } else if (status == VO_OK) {
    status = VO_ERR_ALLOC;
  }
  Kill(row);
  Kill(b);
  Kill(G);
  return status;
}

}  // namespace

VO_API ErrorCode MultiLinearFit(u64 m, f64* coef, u64 n, const f64* x, const f64* y, const f64* w,
                                LinearFitBasis basis) {
  if (!x || !y || !basis || n == 0) return VO_ERR_MISSING_ARGUMENT;
  if (!coef || m == 0) return VO_ERR_MISSING_PARAMETERS;
  return SolveNormalEquations(m, coef, n, y, w, [&](u64 i, f64* row) {
    // The basis is called with the function index k = 0 .. m-1.
    for (u64 k = 0; k < m; ++k) row[k] = basis(x[i], k);
  });
}

VO_API ErrorCode MultiLinearFitChebyshev(u64 m, f64* coef, u64 n, const f64* x, const f64* y, const f64* w) {
  return MultiLinearFit(m, coef, n, x, y, w, rChebyshevT);
}

VO_API ErrorCode LinearRegression(const f64* x, const f64* y, u64 n, f64* slope, f64* intercept, f64* sigma) {
  if (!x || !y || n == 0) return VO_ERR_MISSING_ARGUMENT;
  if (!slope || !intercept) return VO_ERR_MISSING_PARAMETERS;
  f64 count = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
  for (u64 i = 0; i < n; ++i) {
    // Points with a NaN in x or y are skipped, so count, not n, is the number of points used.
    if (!rIsNotNAN(x[i]) || !rIsNotNAN(y[i])) continue;
    count += 1.0;
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    // Example: points (0,1), (1,3), (2,5) give count 3, sx 3, sy 9, sxx 5, sxy 13, so the slope is
    // (39-27)/(15-9) = 2 and the intercept is (9-6)/3 = 1.
    sxy += x[i] * y[i];
  }
  *slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
  *intercept = (sy - *slope * sx) / count;
  if (sigma) {
    f64 squares = 0.0;
    for (u64 i = 0; i < n; ++i) {
      if (!rIsNotNAN(x[i]) || !rIsNotNAN(y[i])) continue;
      const f64 r = y[i] - *slope * x[i] - *intercept;
      squares += r * r;
    }
    *sigma = rSqrt(squares / (count - 1.0));
  }
  return VO_OK;
}

// A caller's w is written to: the weight of each non-positive point becomes 0.
VO_API ErrorCode ExponentialMultiLinearFit(u64 m, f64* coef, u64 n, const f64* x, const f64* y, f64* w,
                                           LinearFitBasis basis) {
  if (!x || !y || !basis || n == 0) return VO_ERR_MISSING_ARGUMENT;
  if (!coef || m == 0) return VO_ERR_MISSING_PARAMETERS;
  u32 status = VO_OK;
  f64* logs = NewRealArray(&status, n, nullptr);
  // Without the caller's weights the excluded points need weights of their own.
  f64* ownWeights = logs && !w ? NewRealArray(&status, n, nullptr) : nullptr;
  if (!logs || (!w && !ownWeights)) {
    Kill(logs);
    return status ? status : ErrorCode{VO_ERR_ALLOC};
  }
  f64* weights = w ? w : ownWeights;
  for (u64 i = 0; i < n; ++i) {
    // Own weights start at 1 for every point.
    if (!w) weights[i] = 1.0;
    if (y[i] > 0.0) {
      logs[i] = rLog(y[i]);
      continue;
    }
    // Not positive (or not a number): the logarithm has no value to fit.
    CoutfA("\n Warning: point (x,y) = (%.5g,%.5g) is pathological in an exponential fit.", x[i], y[i]);
    weights[i] = 0.0;
    // A zero weight drops the point from both sums, and the log slot still holds a finite value.
    logs[i] = 0.0;
  }
  // The fit is log y = sum c_k f_k(x), so the model is y = exp of that sum.
  status = MultiLinearFit(m, coef, n, x, logs, weights, basis);
  Kill(ownWeights);
  Kill(logs);
  return status;
}

VO_API ErrorCode RationalFit(u64 p, u64 q, f64* coef, u64 n, const f64* x, const f64* y, const f64* w,
                             LinearFitBasis basis) {
  if (!x || !y || !basis || n == 0) return VO_ERR_MISSING_ARGUMENT;
  if (!coef || p == 0 || q == 0) return VO_ERR_MISSING_PARAMETERS;
  // Unknowns a_0 .. a_(p-1), b_1 .. b_(q-1); the design row of a point is
  // (f_0 .. f_(p-1), y f_1 .. y f_(q-1)).
  return SolveNormalEquations(p + q - 1, coef, n, y, w, [&](u64 i, f64* row) {
    for (u64 k = 0; k < p; ++k) row[k] = basis(x[i], k);
    for (u64 j = 1; j < q; ++j) row[p + j - 1] = y[i] * basis(x[i], j);
  });
}

namespace {

// Any other mode leaves errors unwritten and returns the inversion status.
enum : u64 {
  DECOMPOSITION_ERRORS_BY_VARIANCE_ANALYSIS = 1,
  DECOMPOSITION_ERRORS_BY_NOISE = 2,
};

// The error profiles h_j = sum_k Ginv(j, k) shape_k, component after component.
void ErrorProfiles(u64 n, u64 m, const f64* shapes, const f64* Ginv, f64* h) {
  // Since c = Ginv·S·y, coefficient j equals sum_i h_j[i]·y_i, so h_j is the linear map from the
  // data to that coefficient.
  for (u64 j = 0; j < m; ++j) {
    f64* hj = h + j * n;
    for (u64 i = 0; i < n; ++i) hj[i] = 0.0;
    for (u64 k = 0; k < m; ++k) {
      const f64 g = Ginv[k * m + j];
      const f64* shape = shapes + k * n;
      for (u64 i = 0; i < n; ++i) hj[i] += g * shape[i];
    }
  }
}

f64 SumOfSquares(u64 n, const f64* x) {
  f64 s = 0.0;
  for (u64 i = 0; i < n; ++i) s += x[i] * x[i];
  return s;
}

ErrorCode ErrorsByVarianceAnalysis(u64 n, u64 m, const f64* h, const f64* Ginv, f64 ssr, f64 confidence,
                                   f64* errors) {
  u32 status = VO_OK;
  f64* weights = NewRealArray(&status, m, nullptr);
  if (!weights) return status ? status : ErrorCode{VO_ERR_ALLOC};
  for (u64 j = 0; j < m; ++j) {
    f64 absolute = 0.0;
    for (u64 i = 0; i < n; ++i) absolute += rAbs(h[j * n + i]);
    // By Cauchy–Schwarz the weight lies between 1/n and 1. It is 1 when every entry of h_j has the
    // same magnitude.
    weights[j] = absolute * absolute / (static_cast<f64>(n) * SumOfSquares(n, h + j * n));
  }
  // pAnovaTest receives n-1, the weights, the residual sum of squares and the inverse Gram matrix,
  // and fills errors.
  status = pAnovaTest(n - 1, confidence, weights, ssr, Ginv, m, errors);
  Kill(weights);
  return status;
}

ErrorCode ErrorsByNoise(const f64* y, u64 n, u64 m, const f64* h, const f64* coef, const f64* variances,
                        f64 confidence, f64* errors) {
  f64 sigma = 0.0;
  if (ErrorCode status = RArrNoiseEstimateBySavitskyGolay(n, y, &sigma, nullptr, 3, 17, 3, 3.0)) return status;
  f64 variance = sigma * sigma;
  // The variances add the coefficient-scaled variance of each shape to the data noise.
  if (variances)
    for (u64 k = 0; k < m; ++k) variance += coef[k] * coef[k] * variances[k];
  // The two-sided normal quantile of the confidence.
  const f64 z = pQfNormal0(1.0 - 0.5 * (1.0 - confidence));
  // The variance of c_j is variance·sum h_j², so each error is z times its square root.
  for (u64 j = 0; j < m; ++j) errors[j] = rSqrt(variance * SumOfSquares(n, h + j * n)) * z;
  return VO_OK;
}

}  // namespace

VO_API ErrorCode OptimalLinearDecomposition(const f64* y, u64 n, const f64* shapes, u64 m, f64* coef, f64 confidence,
                                            f64* errors, u64 mode, const f64* variances) {
  if (!y || !shapes) return VO_ERR_MISSING_INPUT;
  if (n == 0 || m == 0) return VO_ERR_MISSING_PARAMETERS;
  if (!coef || !errors) return VO_ERR_MISSING_OUTPUT;
  u32 status = VO_OK;
  f64* G = RMatNewGram(&status, m, n, shapes);
  f64* c = G ? NewRealArray(&status, m, nullptr) : nullptr;
  f64* h = c ? NewRealArray(&status, m * n, nullptr) : nullptr;
  // Any allocation failure reports VO_ERR_ALLOC, whatever status holds.
  if (!h) {
    Kill(c);
    Kill(G);
    return VO_ERR_ALLOC;
  }
  // shapes holds m runs of n values; c starts as the right-hand side S·y.
  for (u64 j = 0; j < m; ++j) {
    f64 dot = 0.0;
    for (u64 i = 0; i < n; ++i) dot += shapes[j * n + i] * y[i];
    c[j] = dot;
  }
  status = RMatInvert(G, m, c, 1);  // G becomes its inverse
  if (status == VO_OK) {
    MemCopy(coef, c, m * sizeof(f64));
    // ssr is the residual sum of squares of the fitted model, used only by the variance analysis.
    f64 ssr = 0.0;
    for (u64 i = 0; i < n; ++i) {
      f64 model = 0.0;
      for (u64 j = 0; j < m; ++j) model += c[j] * shapes[j * n + i];
      ssr += (model - y[i]) * (model - y[i]);
    }
    ErrorProfiles(n, m, shapes, G, h);
    if (mode == DECOMPOSITION_ERRORS_BY_VARIANCE_ANALYSIS)
      status = ErrorsByVarianceAnalysis(n, m, h, G, ssr, confidence, errors);
    else if (mode == DECOMPOSITION_ERRORS_BY_NOISE)
      status = ErrorsByNoise(y, n, m, h, c, variances, confidence, errors);
  }
  Kill(h);
  Kill(c);
  Kill(G);
  return status;
}
