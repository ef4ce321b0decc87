// Complex continued fractions (from coefficient arrays, from a coefficient function and of
// the C-fraction type) and exponential and ordinary generating functions of a caller's
// coefficients, with their derivatives and repeated integrals: the complex twins of the real
// evaluators (scalar/series_engines.h), on the same engines.
//
// Automatic mode (min terms > 0) stops when the value agrees with the last three to five units
// of rounding (cConvergenceTest3 with ___5EpsReal) and returns 39 when the term limit comes
// first; min terms 0 evaluates exactly up to the last index. Statuses: 0, 18 for a missing
// result, 26 for a missing callback or coefficient array, 39.
#pragma once

#include "complex/complex.h"
#include "runtime/vo_types.h"

// b_k of a continued fraction at x; a_k goes through the pointer (discarded for k = 0).
using ComplexContFracCoefFunction = COMPLEX (*)(u64 k, COMPLEX x, COMPLEX* a);
// The coefficient c_k of a generating function, or the ratio r(k) = c_k/c_(k-1) (r(0) = c_0).
using ComplexCoefFunction = COMPLEX (*)(u64 k);

// f = b0 + a1/(b1 + a2/(b2 + ...)) with a_k = a[k], b_k = b[k] for k = 1 .. min(last, n - 1),
// b0 = b[0]; a missing array counts as all (1, 0). a[0], when a is given, is an estimate of the
// tail: the value is then (A_k + a[0] A_(k-1))/(B_k + a[0] B_(k-1)). x is not used. convergents
// (when given) receives b0 and every approximant.
VO_API u32 cContFrac(const COMPLEX* x, COMPLEX* f, u64 n, const COMPLEX* a, const COMPLEX* b, COMPLEX* convergents,
                     u64 last, u64 min_terms);
// b_k and a_k from cf(k, x, &a_k) for k = 0 .. last.
VO_API u32 cContFracCoefFunc(const COMPLEX* x, COMPLEX* f, ComplexContFracCoefFunction cf, COMPLEX* convergents,
                             u64 last, u64 min_terms);
// b0 + a1/(1 + a2/(1 + ...)) with a_k = c[k] z^e[k] (c[k] z when e is null); c holds last + 1
// values. The count n is not used.
VO_API u32 cContFracCtype(const COMPLEX* z, COMPLEX* f, u64 n, const COMPLEX* b0, const COMPLEX* c, const u64* e,
                          COMPLEX* convergents, u64 last, u64 min_terms);

// The s-th derivative (s > 0) or the (-s)-fold integral from 0 (s < 0) of
// EGF(x) = sum c_k x^k/k! and OGF(x) = sum c_k x^k, the coefficients from c or from the ratios
// r. min terms below 3 counts as 3. cOgfCoefFunc sets the result to (0, 0) before it tests its
// callback; the others leave it alone on 26.
VO_API u32 cEgfCoefFunc(const COMPLEX* x, COMPLEX* result, ComplexCoefFunction c, i64 s, u64 max_terms,
                        u64 min_terms);
VO_API u32 cEgfCoefRatioFunc(const COMPLEX* x, COMPLEX* result, ComplexCoefFunction r, i64 s, u64 max_terms,
                             u64 min_terms);
VO_API u32 cOgfCoefFunc(const COMPLEX* x, COMPLEX* result, ComplexCoefFunction c, i64 s, u64 max_terms,
                        u64 min_terms);
VO_API u32 cOgfCoefRatioFunc(const COMPLEX* x, COMPLEX* result, ComplexCoefFunction r, i64 s, u64 max_terms,
                             u64 min_terms);
