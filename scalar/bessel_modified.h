// Modified Bessel functions of real order: I_nu and K_nu by region (the Definitive routines
// and their integer-order entries), and the single methods behind them: the power series and
// the asymptotic expansion of I_nu, I_nu as a series of the J_(nu+k), the asymptotic
// expansion and the reflection formula of K_nu, and the series of K_n. The argument comes
// first; negative arguments give ___NAN. Stateless; rBesselInuThroughMultiplication writes
// its term count to the console.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 rBesselIn(f64 x, i64 n);
// I_nu(x) for x >= 0 and every real nu (I_-nu = I_nu + (2/pi) sin(nu pi) K_nu).
VO_API f64 rBesselInuDefinitive(f64 x, f64 nu);
// The power series; ___NAN at its 1000-term cap and at negative integer orders. The term count
// goes to `terms` when given.
VO_API f64 rBesselInuSeries(f64 x, f64 nu, u32* terms);
// e^x/sqrt(2 pi x) times the asymptotic sum with the terms 0 to 25.
VO_API f64 rBesselInuAsymp(f64 x, f64 nu);
// sum_k x^k/k! J_(nu+k)(x), to an absolute 5 eps or 1000 terms; writes the term count.
VO_API f64 rBesselInuThroughMultiplication(f64 x, f64 nu);
// K_nu(x) for x > 0 and every real nu (K_-nu = K_nu).
VO_API f64 rBesselKnuDefinitive(f64 x, f64 nu);
// sqrt(pi/(2x)) e^-x times the asymptotic sum with the terms 0 to 2N.
VO_API f64 rBesselKnuAsympt(f64 x, f64 nu, u32 N);
// (pi/2) (I_-nu - I_nu)/sin(nu pi) where that difference keeps its digits (small x, orders
// away from the integers); elsewhere K_nu as rBesselKnuDefinitive computes it.
VO_API f64 rBessel_Knu(f64 x, f64 nu);
// K_n(x) by the series of integer order (its terms cancel for x beyond a few units).
VO_API f64 rBesselKnSeries(f64 x, i64 n);
