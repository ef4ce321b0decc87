// Linear least squares in a basis of functions.
#pragma once

#include "runtime/vo_types.h"

// The k-th basis function at x (ruPower gives x^k, rChebyshevT gives T_k(x)).
using LinearFitBasis = f64 (*)(f64 x, u64 k);

// Fits coef[0..m-1] so that sum_i w_i (y_i - sum_k coef_k f(x_i, k))^2 is least, through the
// normal equations solved by matrix inversion. A missing weight array weighs every point 1.
// 22 for missing x, y or basis or n = 0, 21 for missing coef or m = 0, 26 for a singular
// system, 0x80001 when the work matrices cannot be made; coef is written only on success.
VO_API ErrorCode MultiLinearFit(u64 m, f64* coef, u64 n, const f64* x, const f64* y, const f64* w,
                                LinearFitBasis basis);
// MultiLinearFit in the basis of the Chebyshev polynomials T_k.
VO_API ErrorCode MultiLinearFitChebyshev(u64 m, f64* coef, u64 n, const f64* x, const f64* y, const f64* w);
// The least-squares straight line through the pairs whose x and y are both numbers: slope,
// intercept and, when asked for, the standard deviation of the residuals (N - 1 in the
// denominator). 22 for missing x or y or n = 0, 21 for missing slope or intercept.
VO_API ErrorCode LinearRegression(const f64* x, const f64* y, u64 n, f64* slope, f64* intercept, f64* sigma);
// MultiLinearFit of ln y. A point whose y is not positive takes no part: its weight becomes 0
// (in the caller's weight array when one is given) and the console shows a warning with its x
// and y. Statuses as MultiLinearFit's.
VO_API ErrorCode ExponentialMultiLinearFit(u64 m, f64* coef, u64 n, const f64* x, const f64* y, f64* w,
                                           LinearFitBasis basis);
// The weighted linearised rational fit
//   y = (a_0 f_0 + ... + a_(p-1) f_(p-1)) / (1 - b_1 f_1 - ... - b_(q-1) f_(q-1)),
// solved as the normal equations of y = sum_k a_k f_k + y sum_j b_j f_j; coef receives
// a_0 .. a_(p-1), b_1 .. b_(q-1). A missing weight array weighs every point 1. 22 for missing
// x, y or basis or n = 0, 21 for missing coef or p = 0 or q = 0, 26 for a singular system,
// 0x80001 without memory.
VO_API ErrorCode RationalFit(u64 p, u64 q, f64* coef, u64 n, const f64* x, const f64* y, const f64* w,
                             LinearFitBasis basis);
// The coefficients c (m) that best build y (n points) from m component shapes (shape j,
// point i at j n + i), with error estimates at the given confidence: mode 1 from the analysis
// of variance of the fit, mode 2 from the noise of y (plus, when variances are given, the
// shapes' own variances weighted by c_k^2); any other mode leaves the errors unwritten.
// 14 for missing y or shapes, 21 for n = 0 or m = 0, 18 for missing coef or errors; a singular
// Gram matrix and the failures of the error estimates give their statuses; 0x80001 without
// memory.
VO_API ErrorCode OptimalLinearDecomposition(const f64* y, u64 n, const f64* shapes, u64 m, f64* coef, f64 confidence,
                                            f64* errors, u64 mode, const f64* variances);
