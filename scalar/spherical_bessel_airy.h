// Spherical Bessel functions j_n and y_n (closed forms of orders 0 to 2 with their first
// derivatives, real order through the cylinder functions, and the power series of integer
// order) and the Airy functions Ai and Bi. Stateless; rAi and rBi write the number of
// Maclaurin terms they summed to the console on every call.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 rBessel_j0(f64 x);
VO_API f64 rBessel_j0D(f64 x);
VO_API f64 rBessel_j1(f64 x);
VO_API f64 rBessel_j1D(f64 x);
VO_API f64 rBessel_j2(f64 x);
// sqrt(pi/(2x)) J_(nu+1/2)(x) for x > 0.
VO_API f64 rBessel_jnu(f64 x, f64 nu);
// j_n(x) for x > 0 and n >= 0 by its power series (its terms cancel for large x).
VO_API f64 rBessel_jnu_series(f64 x, i64 n);
// The second kind; a zero argument gives the signed infinity of rSafeDiv.
VO_API f64 rBessel_y0(f64 x);
VO_API f64 rBessel_y0D(f64 x);
VO_API f64 rBessel_y1(f64 x);
VO_API f64 rBessel_y1D(f64 x);
VO_API f64 rBessel_y2(f64 x);
VO_API f64 rBessel_y2D(f64 x);
// sqrt(pi/(2x)) Y_(nu+1/2)(x) for x > 0.
VO_API f64 rBessel_ynu(f64 x, f64 nu);
// y_n(x) for x > 0 and n >= 0 by its power series.
VO_API f64 rBessel_ynu_series(f64 x, i64 n);
// Ai(x) and Bi(x): the Maclaurin series (100 terms) near 0, Bessel functions of order 1/3
// of (2/3)|x|^(3/2) farther out.
VO_API f64 rAi(f64 x);
VO_API f64 rBi(f64 x);
