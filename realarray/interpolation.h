// Interpolation in tabulated real data and extrapolation of sampled curves to x = 0.
//
// Tables come as one interleaved block (x_0, y_0, x_1, y_1, ...: the XY forms) or as two
// arrays (the X/Y forms), abscissae ascending. The two- and three-point forms hold the end
// values outside the table; the Lagrange and Newton forms use the polynomial through every
// point. The scalar formulas they stand on (the line through two points, the parabola through
// three, its vertex, one quadratic-spline step) come first.
#pragma once

#include "runtime/vo_types.h"

// The line through (x1, y1) and (x2, y2) at t.
VO_API f64 rIntExt2L(f64 t, f64 x1, f64 x2, f64 y1, f64 y2);
// The parabola through three points at t, written around the middle one.
VO_API f64 rIntExt3Q(f64 t, f64 x0, f64 x1, f64 x2, f64 y0, f64 y1, f64 y2);
// The second derivative of the parabola through three points; *xv, *yv (optional) its vertex.
VO_API f64 rIntExt3QExtreme(f64 x0, f64 x1, f64 x2, f64 y0, f64 y1, f64 y2, f64* xv, f64* yv);
// One segment of a quadratic spline from (x0, y0) with slope *slope to (x1, y1), at t; *slope
// becomes the slope at x1.
VO_API f64 rSplineQ2(f64 t, f64 x0, f64 x1, f64 y0, f64 y1, f64* slope);

// Table lookup: ___NAN for a missing table or one with too few points (1 for the two-point
// forms, 3 for the three-point forms, 2 for the polynomials).
VO_API f64 RArrIntExt2LXYarr(f64 x, const f64* xy, u64 n);
VO_API f64 RArrIntExt2LXarrYarr(f64 x, const f64* xs, const f64* ys, u64 n);
VO_API f64 RArrIntExt3QXYarr(f64 x, const f64* xy, u64 n);
VO_API f64 RArrIntExt3QXarrYarr(f64 x, const f64* xs, const f64* ys, u64 n);
// The XY form answers 0.0 for a missing table or n < 2; both answer ___NAN for two equal
// abscissae.
VO_API f64 RArrIntExtLagrangeXYarr(f64 x, const f64* xy, u64 n);
VO_API f64 RArrIntExtLagrangeXarrYarr(f64 x, const f64* xs, const f64* ys, u64 n);
// work holds n doubles; with mode 1 it ends with the derivatives p^(k)(x), k = 0..n-1.
VO_API f64 RArrIntExtNewtonXYarr(f64 x, const f64* xy, u64 n, f64* work, u64 mode);
VO_API f64 RArrIntExtNewtonXarrYarr(f64 x, const f64* xs, const f64* ys, u64 n, f64* work, u64 mode);

// Estimates at x = 0 of a curve sampled at x0 + i dx (i = 0, 1, ...).
// The k-th Taylor coefficient at 0 of the polynomial through the n + 1 samples y_0..y_n.
// 22 for missing y or value, x0 = 0, dx = 0 or n = 0; 26 for k > n or a singular system.
VO_API ErrorCode ExtrapToZeroByInterpolation(f64 x0, f64 dx, const f64* y, u64 n, u64 k, f64* value);
// One Savitzky-Golay set of the given order over the first `points` samples (made odd),
// evaluated at x = 0: the k-th derivative per sample step divided by k!; *norm (optional)
// the norm of the set. 14 missing y, 18 missing value, 25 dx = 0, 26 an unusable window.
VO_API ErrorCode ExtrapToZeroBySavGol(const f64* y, f64 x0, f64 dx, f64* value, f64* norm, u64 k, u64 points,
                                      u64 order);
