// Bessel functions of real order: J_nu and Y_nu with their derivatives, Y_n of integer
// order, and the special evaluators of Y_nu (the reflection formula, the average over two
// orders next to an integer, Temme's series). The argument comes first, then the order;
// negative arguments give ___NAN. Stateless; rBesselYnuSmallTemme writes its term count to
// the console.
#pragma once

#include "runtime/vo_types.h"

// J_nu(x) for x >= 0 and every real nu (J_-nu through the reflection formula).
VO_API f64 rBesselJnu(f64 x, f64 nu);
VO_API f64 rBesselJnuD(f64 x, f64 nu);
VO_API f64 rBesselJnuD2(f64 x, f64 nu);
// Y_nu(x) for x > 0 and every real nu (___NAN at x = 0, where it has a pole).
VO_API f64 rBesselYnuDefinitive(f64 x, f64 nu);
VO_API f64 rBesselYn(f64 x, i64 n);
// (J_nu cos(nu pi) - J_-nu)/sin(nu pi), or rBesselYnuDefinitive where its two terms cancel:
// at an integer order (the limit Y_n) and next to one.
VO_API f64 rBesselYnu(f64 x, f64 nu);
// The mean of Y at nu - 1e-6 and nu + 1e-6, for orders at or next to an integer. It differs
// from Y_nu by its curvature in the order, about (1e-12/2) d^2Y/dnu^2, a few 1e-12 relative.
VO_API f64 rBesselYnuCloseIntegers(f64 x, f64 nu);
// dY_nu/dx = (Y_(nu-1) - Y_(nu+1))/2, for every order.
VO_API f64 rBesselYnuD(f64 x, f64 nu);
// Y_nu(x) by Temme's series for 0 < x <= 2 and |nu| <= 1/2; writes the term count.
VO_API f64 rBesselYnuSmallTemme(f64 x, f64 nu);
