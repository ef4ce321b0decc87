// Spread estimates of a real array: the variance with a chosen divisor correction, the
// standard deviation built on it, the population covariance of two arrays and the standard
// deviation with iterative clipping around zero that the noise estimates use. ___NAN marks
// an input the estimate cannot be formed from. Stateless.
#pragma once

#include "runtime/vo_types.h"

// Sum (x_i - mean)^2 / (n + c): c = -1 the sample variance, c = 0 the population variance.
// The mean goes to meanOut when given. ___NAN when n + c < 0.001, n = 0 or x is null.
VO_API f64 pRArrVarianceCorr(u64 n, const f64* x, f64 c, f64* meanOut);
// The square root of pRArrVarianceCorr; ___NAN when n < 2 or x is null.
VO_API f64 pRArrStdCorr(u64 n, const f64* x, f64 c, f64* meanOut);
// Sum (x_i - mean x)(y_i - mean y) / n; ___NAN when n = 0 or an array is null.
VO_API f64 pRArrCovariance(u64 n, const f64* x, const f64* y);
// The sample standard deviation, then `passes` times recomputed over the values whose
// magnitude lies strictly below |t sigma|.
VO_API f64 pRArrStdThreshold(u64 n, const f64* x, f64 t, u64 passes);
