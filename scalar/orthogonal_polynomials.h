// Orthogonal polynomials: the Chebyshev polynomials of the first and second kinds and the
// generalised Laguerre polynomials, with their derivatives, antiderivatives, zeros, coefficient
// lists in powers of x and the sums of a coefficient series over them. A coefficient list of
// degree n holds n + 1 entries, c[i] the coefficient of x^i; a FillPoly routine fills the
// caller's array (VO_ERR_MISSING_OUTPUT for a null one), a NewPoly routine allocates it
// (released with KillString) and answers null with the status on failure. Stateless.
#pragma once

#include "runtime/vo_types.h"

// T_n(x) and U_n(x).
VO_API f64 rChebyshevT(f64 x, u64 n);
VO_API f64 rChebyshevU(f64 x, u64 n);
// Antiderivatives without a constant: x, x^2/2, then (T_(n+1)/(n + 1) - T_(n-1)/(n - 1))/2;
// T_(n+1)(x)/(n + 1) for U_n.
VO_API f64 rChebyshevTA(f64 x, u64 n);
VO_API f64 rChebyshevUA(f64 x, u64 n);
// Derivatives T_n'(x) = n U_(n-1)(x) and U_n'(x), finite at x = +-1 as well.
VO_API f64 rChebyshevTD(f64 x, u64 n);
VO_API f64 rChebyshevUD(f64 x, u64 n);
// The k-th zero (k = 0 .. n - 1, in decreasing order of x) of T_n and of U_n; ___NAN for
// k >= n. cos(pi (k + 1/2)/n) and cos(pi (k + 1)/(n + 1)), written as the sine of the
// complementary angle so that zeros next to 0 keep their relative precision (the middle zero
// of an odd degree is exactly 0).
VO_API f64 rChebyshevTRoot(u64 k, u64 n);
VO_API f64 rChebyshevURoot(u64 k, u64 n);
// c[0] T_0(x) + ... + c[n] T_n(x) and the same over U_k (n + 1 coefficients); ___NAN
// without coefficients.
VO_API f64 rChebyshevTSeries(f64 x, const f64* c, u64 n);
VO_API f64 rChebyshevUSeries(f64 x, const f64* c, u64 n);
// 1/sqrt(1 - x^2); ___NAN for |x| > 1.
VO_API f64 rChebyshevWeight(f64 x);
// Coefficient lists of T_n and U_n. The integer forms are exact up to degree 52 (T) and 51
// (U); from there a coefficient passes 2^63 and they answer VO_ERR_OVERFLOW with the array
// zeroed.
VO_API ErrorCode rChebyshevTFillPoly(u64 n, f64* c);
VO_API ErrorCode rChebyshevUFillPoly(u64 n, f64* c);
VO_API ErrorCode rChebyshevTFillPolyIQ(u64 n, i64* c);
VO_API ErrorCode rChebyshevUFillPolyIQ(u64 n, i64* c);
VO_API f64* rChebyshevTNewPoly(u32* status, u64 n);
VO_API f64* rChebyshevUNewPoly(u32* status, u64 n);
VO_API i64* rChebyshevTNewPolyIQ(u32* status, u64 n);
VO_API i64* rChebyshevUNewPolyIQ(u32* status, u64 n);
// L_n^(alpha)(x) (by its power form where that does not cancel, else by the three-term
// recurrence), its derivative -L_(n-1)^(alpha+1)(x), its coefficient list and the sum
// c[0] L_0^(alpha)(x) + ... + c[n] L_n^(alpha)(x) (by the recurrence).
VO_API f64 rLaguerrePolynomial(f64 x, u64 n, f64 alpha);
VO_API f64 rLaguerrePolyD(f64 x, u64 n, f64 alpha);
VO_API ErrorCode rLaguerreFillPoly(u64 n, f64* c, f64 alpha);
VO_API f64* rLaguerreNewPoly(u32* status, u64 n, f64 alpha);
VO_API f64 rLaguerreSeries(f64 x, const f64* c, u64 n, f64 alpha);
// cos(n t) and sin(n t)/sin t from c = cos t; ___NAN for |c| > 1.
VO_API f64 rCosNFromCos(f64 c, u64 n);
VO_API f64 rSinNDivSinFromCos(f64 c, u64 n);
