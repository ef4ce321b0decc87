// Orthogonal polynomials: the Chebyshev polynomials of the first kind and sums of a
// coefficient series over them.
#pragma once

#include "runtime/vo_types.h"

// T_n(x).
VO_API f64 rChebyshevT(f64 x, u64 n);
// c[0] T_0(x) + ... + c[n] T_n(x) (n + 1 coefficients); ___NAN without coefficients.
VO_API f64 rChebyshevTSeries(f64 x, const f64* c, u64 n);
