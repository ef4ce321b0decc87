// Power series of the Bessel family: J_nu and I_nu of real order, Y_0 and Y_1. Each serves
// where its terms do not cancel (small arguments); the general routines hand larger
// arguments to the engine of bessel_engine.h.
#pragma once

#include "runtime/vo_types.h"

namespace vo {

// The power series (h^nu/Gamma(nu + 1)) sum_k (s h^2)^k/(k! (nu + 1)_k), h = |x|/2, with
// s = -1 for J_nu and s = +1 for I_nu. It stops when a term falls below 2 eps of the sum;
// reaching 1000 terms gives ___NAN. The term count goes to `terms` when given. h = 0 gives 1
// for nu = 0 and 0 otherwise. The prefactor has the sign of Gamma(nu + 1).
f64 BesselPowerSeries(f64 x, f64 nu, f64 s, u32* terms);

// J_nu(x) by its power series; a negative order within 1e-7 of an integer -m is taken as that
// integer, (-1)^m J_m(x).
f64 BesselJnuSeries(f64 x, f64 nu, u32* terms);

// Y_0(x) and Y_1(x) by their power series with the harmonic numbers; ___NAN for x <= 0 and
// at the 1000-term cap.
f64 BesselY0Series(f64 x, u32* terms);
f64 BesselY1Series(f64 x, u32* terms);

// True where the power series of J_nu or I_nu (nu >= 0) converges without cancelling digits:
// x^2/4 <= nu + 1, its terms then fall from the first on.
bool BesselSeriesIsSound(f64 x, f64 nu);

}  // namespace vo
