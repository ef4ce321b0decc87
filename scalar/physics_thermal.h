// Black-body radiation (Stefan-Boltzmann, Wien, Planck), statistical mechanics (Einstein
// functions, partition functions of a harmonic oscillator and of a spin) and the Debye
// functions. Functions of x = E/(k T) that would overflow in an intermediate e^x are formed
// from e^-|x|, so they stay finite wherever their value is.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 rTemp2RadiantEmittance(f64 T);  // sigma T^4
// (M/sigma)^(1/4); ___NAN for M < 0.
VO_API f64 rRadiantEmittance2Temp(f64 M);
VO_API f64 rWienDisplacementLambda(f64 T);  // 0.002897771955 m K / T
VO_API f64 rWienDisplacementHz(f64 T);      // 58789238110 Hz/K * T
VO_API f64 rWienTempFromHz(f64 f);
// |x|^3/(e^|x| - 1) (0 at 0).
VO_API f64 rPlanckF(f64 x);
// y^5/(e^y - 1) with y = 1/|x|; 0 for x = 0.
VO_API f64 rPlanckL(f64 x);
// x^2 e^x/(e^x - 1)^2 (1 at 0), x/(e^x - 1) (1 at 0), ln(1 - e^-x) (___NAN for x <= 0) and
// the second less the third (___NAN at 0).
VO_API f64 rEinstein1(f64 x);
VO_API f64 rEinstein2(f64 x);
VO_API f64 rEinstein3(f64 x);
VO_API f64 rEinstein4(f64 x);
// e^(-delta x)/(1 - e^-x): delta = 0 classical, 0.5 quantum.
VO_API f64 rPartiHarmonicOsci(f64 x, f64 delta);
// (delta + (1 - delta) e^-x)/(1 - e^-x), the mean level n + delta.
VO_API f64 rPartiHarmonicOsciMeanE(f64 x, f64 delta);
// Over the n + 1 levels m = -n/2 .. n/2 (n twice the spin): the sum of e^(m x), the mean of m
// and the mean of m^2. The sums pair m with -m and are scaled by e^(-n|x|/2), so no term
// overflows where the result is finite and the mean of m does not cancel next to x = 0.
VO_API f64 rPartiSpin(f64 x, u32 n);
VO_API f64 rPartiSpinMeanSz(f64 x, u32 n);
VO_API f64 rPartiSpinMeanSz2(f64 x, u32 n);
VO_API f64 rSpinSquareMagnitude(u32 n);  // S (S + 1) for S = n/2
VO_API f64 rSpinMagnitude(u32 n);

// The normalised Debye function D_n(x) = (n/x^n) integral_0^x t^n/(e^t - 1) dt, for every x:
// the Bernoulli series for |x| < 3, the exponential series n (zeta(n + 1) n!/x^n - ...) for
// x >= max(3, n), and for 3 <= x < n, where that series would cancel, the positive sum
// (n x/(n + 1)) sum_k e^(-k x) 1F1(1; n + 2; k x). Negative x through D_n(-x) = D_n(x) +
// n x/(n + 1); D_0 = 1 (the limit). *ops (when given) receives a rough count of the arithmetic.
VO_API f64 rDebyeU(f64 x, u64 n, u64* ops);
// integral_0^x t^n/(e^t - 1) dt for a real order n > 0, by the same three expansions
// (zeta(n + 1) Gamma(n + 1) less the incomplete-Gamma tail for large x); ___NAN for n <= 0 or
// x < 0, 0 at x = 0.
VO_API f64 rDebyeR(f64 x, f64 n);
