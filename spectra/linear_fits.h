// Linear least squares in a basis of functions.
#pragma once

#include "runtime/vo_types.h"

// The k-th basis function at x (ruPower gives x^k).
using LinearFitBasis = f64 (*)(f64 x, u64 k);

// Fits coef[0..m-1] so that sum_i w_i (y_i - sum_k coef_k f(x_i, k))^2 is least, through the
// normal equations solved by matrix inversion. A missing weight array weighs every point 1.
// 22 for missing x, y or basis or n = 0, 21 for missing coef or m = 0, 26 for a singular
// system, 0x80001 when the work matrices cannot be made; coef is written only on success.
VO_API ErrorCode MultiLinearFit(u64 m, f64* coef, u64 n, const f64* x, const f64* y, const f64* w,
                                LinearFitBasis basis);
