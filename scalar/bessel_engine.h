// The computing engine behind the Bessel family: J and Y, I and K of one real order
// nu >= 0 at one argument x > 0, to nearly full double precision in every region.
//
// - Low orders mu in [-1/2, 1/2) and mu + 1 come from Temme's series for x < 2 (Y and K),
//   from Steed's complex continued fraction (Y and J) or the trapezoidal rule on
//   K_nu(x) = int_0^inf exp(-x cosh t) cosh(nu t) dt (K) for larger x, and from the Hankel
//   expansion once x is large enough for it to reach full precision.
// - The order is then moved to nu by recurrences in their stable direction: Y and K upwards;
//   J and I downwards from a ratio given by their first continued fraction and normalised by
//   the Wronskian, or J upwards while the order stays below x, where that recurrence is
//   neutral.
// - Work is bounded: orders and arguments that would need more than kBesselStepCap steps
//   outside the reach of the asymptotic expansions are refused (false).
//
// Also the small helpers the Bessel and Airy routines share: cos(pi x) with an exact argument
// reduction, 1/Gamma(1 +- mu) for |mu| <= 1/2, and the
// power h^nu / Gamma(nu + 1) without the rounding of exp(nu ln h - ln Gamma).
#pragma once

#include "runtime/vo_types.h"

namespace vo {

// Recurrence and continued-fraction steps one evaluation may take.
inline constexpr u64 kBesselStepCap = 20000000;

// cos(pi x) with the argument reduced exactly (the sine is SinPi of gamma.h); NaN for NaN or
// infinity.
f64 CosPi(f64 x);

// Temme's coefficients for |mu| <= 1/2: gamma1 = (1/Gamma(1 - mu) - 1/Gamma(1 + mu))/(2 mu)
// and gamma2 = (1/Gamma(1 - mu) + 1/Gamma(1 + mu))/2, from their Taylor series in mu (both
// smooth at mu = 0, where gamma1 = -Euler's constant and gamma2 = 1).
void TemmeGammas(f64 mu, f64* gamma1, f64* gamma2);

// h^nu / Gamma(nu + 1) for h > 0 and nu >= -1/2, to a few units of rounding for orders up to
// about 10^4 (a product of factors h/(mu + k) with the binary exponent kept apart), and
// through exp(nu ln h - ln Gamma(nu + 1)) beyond.
f64 PowerOverGamma(f64 h, f64 nu);

// e^a 2^e2 without overflow or underflow on the way (the result itself may be 0 or inf).
f64 ScaledExp(f64 a, i64 e2);

// Temme's series at |mu| <= 1/2, 0 < x <= 2: Y_mu(x) and Y_(mu+1)(x), and the number of
// terms summed. Stops when a term is below eps (1 + |sum|)/2 (capped at 1000 terms).
void TemmeSeriesY(f64 mu, f64 x, f64* y_mu, f64* y_mu1, u32* terms);
// The same for K_mu(x) and K_(mu+1)(x).
void TemmeSeriesK(f64 mu, f64 x, f64* k_mu, f64* k_mu1);

// The Hankel expansion of J_nu and Y_nu with as many terms as it needs, false when its terms
// do not fall below the rounding of the sums before they start to grow again (the expansion
// then cannot give full precision at this x).
bool HankelJY(f64 nu, f64 x, f64* j, f64* y);

// J_nu(x) and Y_nu(x) for nu >= 0 and x > 0. Overflowing Y gives -inf, underflowing J 0.
// False (and NaN) only when the work would exceed kBesselStepCap.
bool CylinderBessel(f64 nu, f64 x, f64* j, f64* y);

// I_nu(x) and K_nu(x) for nu >= 0 and x > 0. Overflow gives +inf, underflow 0. False (and
// NaN) only when the work would exceed kBesselStepCap.
bool ModifiedBessel(f64 nu, f64 x, f64* i, f64* k);

}  // namespace vo
