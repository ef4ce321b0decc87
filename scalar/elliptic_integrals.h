// Elliptic integrals: Carlson's symmetric integrals R_C, R_F and R_J by duplication; the
// complete integrals K, E and Pi by the arithmetic-geometric mean; the incomplete integrals F
// and E by the descending Landen transformation and Pi by Carlson's integrals; the nome q.
//
// Argument conventions: a name ending in m takes the parameter m = k^2, the name without it the
// modulus k; the characteristic n of the third kind comes first; the incomplete integrals of the
// first and second kind take the modulus first; Pi(n; phi, k) = int_0^phi dt/((1 - n sin^2 t)
// sqrt(1 - k^2 sin^2 t)), its Cauchy principal value where 1 - n sin^2 t changes sign.
// Stateless; rEllipticP and rIncompleteElliptics write their iteration counts to the console.
#pragma once

#include "runtime/vo_types.h"

// ___NAN for a NaN or infinite argument and outside the domains: R_C needs x >= 0, y != 0
// (y < 0 gives the principal value); R_F nonnegative arguments, at most one of them 0; R_J
// as R_F for x, y, z and p != 0 (p < 0 gives the principal value).
VO_API f64 rCarlsonIntegralRc(f64 x, f64 y);
VO_API f64 rCarlsonIntegralRf(f64 x, f64 y, f64 z);
VO_API f64 rCarlsonIntegralRj(f64 x, f64 y, f64 z, f64 p);
// K and E for 0 <= k <= 1 (K(1) = ___PlsINF, E(1) = 1); a NaN argument is returned as it is.
VO_API f64 rEllipticK(f64 k);
VO_API f64 rEllipticKm(f64 m);
VO_API f64 rEllipticE(f64 k);
VO_API f64 rEllipticEm(f64 m);
// Pi(n, k) for every n (the principal value for n > 1, ___PlsINF at n = 1) and 0 <= k <= 1.
VO_API f64 rEllipticP(f64 n, f64 k);
VO_API f64 rEllipticPm(f64 n, f64 m);
// F(phi, k) and E(phi, k) for 0 <= k <= 1 and phi <= pi/2 (every negative amplitude: both are
// odd in phi): 0, or VO_ERR_ILLEGAL_ARGUMENT (and nothing written) for an argument outside that
// range or NaN.
VO_API ErrorCode rIncompleteElliptics(f64 k, f64 phi, f64* F, f64* E);
VO_API f64 rIncompleteEllipticF(f64 k, f64 phi);
VO_API f64 rIncompleteEllipticE(f64 k, f64 phi);
// Pi(n; phi, k) for 0 <= k <= 1 and 0 <= phi <= pi/2.
VO_API f64 rIncompleteEllipticP(f64 n, f64 phi, f64 k);
// q(m) = exp(-pi K(1 - m)/K(m)) and q1(m) = q(1 - m) for 0 <= m <= 1.
VO_API f64 rEllipticNomeQ(f64 m);
VO_API f64 rEllipticNomeQ1(f64 m);

namespace vo {
// R_F(x, y, z) with the number of duplications it took (the exported routine without the count).
f64 CarlsonRfCounted(f64 x, f64 y, f64 z, u64* steps);
// K and E from the complementary modulus k' = sqrt(1 - k^2), 0 <= k' <= 1, for callers that hold
// k' to full precision where k itself would lose it (k next to 1): a pendulum swinging up to
// nearly pi, a thin ellipse.
f64 EllipticKComplementary(f64 kc);
f64 EllipticEComplementary(f64 kc);
}  // namespace vo
