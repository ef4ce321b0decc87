// Splines through tabulated data y(x) (abscissae strictly increasing), evaluated at query
// abscissae: the cubic spline with natural or given end slopes, the quadratic spline, and a
// windowed piecewise polynomial whose segments join with continuous derivatives.
#pragma once

#include "runtime/vo_types.h"

// The natural cubic spline through n knots at the m queries. 22 for missing x, y or xq or
// n < 2, 18 for missing yq, 26 for a bracketing interval of zero width.
VO_API ErrorCode RArrSpline3XarrYarr(const f64* x, const f64* y, u64 n, const f64* xq, f64* yq, u64 m);
// The second derivatives y2 (n values) of the cubic spline with end slopes slope0 and slopeN.
VO_API ErrorCode CubicSplineSecondDerivatives(const f64* x, const f64* y, u64 n, f64* y2, f64 slope0, f64 slopeN);
// The cubic spline at t (outside the knots: the first or last interval's cubic).
VO_API ErrorCode CubicSplineValue(const f64* x, const f64* y, u64 n, const f64* y2, f64 t, f64* value);
// The quadratic spline; mode 2 (with n >= 3) starts with the slope of the parabola through the
// first three knots, any other mode with the first chord's. Queries ascending.
VO_API ErrorCode RArrSpline2XarrYarr(const f64* x, const f64* y, u64 n, const f64* xq, f64* yq, u64 m, u64 mode);
// The windowed spline: segments of `step` intervals, each a polynomial through the points of
// a window of w knots around it that continues the nd derivatives of the previous segment
// (d0 at x_0 for the first). Queries ascending; queries no segment reaches stay ___NAN.
// 22 for missing x, y or xq (or d0 or reserved when nd > 0), 18 for missing yq or m = 0,
// 25 for step = 0, n < 2, w <= step or fewer knots than the first window needs, 26 for a
// singular segment system.
VO_API ErrorCode RArrSplineEx(const f64* x, const f64* y, u64 n, const f64* d0, const void* reserved, u64 nd,
                              const f64* xq, f64* yq, u64 m, u64 w, u64 step);

namespace vo {
// An end slope above this marks a natural end (zero second derivative) of the cubic spline.
inline constexpr f64 kSplineNaturalEnd = 9.9e29;
}  // namespace vo
