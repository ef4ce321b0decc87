// The engines for infinite series and continued fractions that the special functions run on,
// Aitken's delta-squared step, and the two hyperbolic ratio series. The engines stop when a
// value agrees with the last three within a relative 5 ___EpsReal (rConvergenceTest3, history
// started at 0, ___SqrtMaxReal and -___Root3MaxReal, values no iterate can match). Status:
// 0, VO_ERR_ILLEGAL_ARGUMENT (26) for a missing callback, VO_ERR_TOO_MANY_ITERATIONS (39) at
// the term cap while the convergence test is active. The output always holds the last value.
#pragma once

#include "runtime/vo_types.h"

// The k-th term of a series at x, k = 0, 1, 2, ...
using SeriesTermFunction = f64 (*)(f64 x, u64 k);
using SeriesTermFunction3 = f64 (*)(f64 a, f64 b, f64 c, u64 k);
// The partial denominator b_k of a continued fraction at x; the partial numerator a_k goes
// through the pointer.
using ContFracCoefFunction = f64 (*)(u64 k, f64 x, f64* a);

// *sum = f(x, 0) + f(x, 1) + ...; the test runs before each new term from k = max(window, 3) + 1
// on, and k > cap stops with 39.
VO_API u32 rSeriesTermFunc(f64 x, f64* sum, SeriesTermFunction f, u64 cap, u64 window);
VO_API u32 rSeriesTermFunc3(f64 a, f64 b, f64 c, f64* sum, SeriesTermFunction3 f, u64 cap, u64 window);

// b0 + a1/(b1 + a2/(b2 + ...)) by the fundamental recurrences, rescaled whenever |B_k| leaves
// [1e-10, 1e10]. The test is active for window > 0 (used unchanged, from step window + 1 on);
// window = 0 runs to kmax and answers 0. history, when given, receives b0 and every convergent
// (kmax + 1 doubles).
// rContFrac: a null a or b means all ones; kmax is cut to n - 1; a[0], when a is given, is an
// estimate of the tail, giving the modified convergents (A_k + a0 A_(k-1))/(B_k + a0 B_(k-1)).
VO_API u32 rContFrac(f64 x, f64* value, u64 n, f64* a, f64* b, f64* history, u64 kmax, u64 window);
// b0 = f(0, x, value), then b_k = f(k, x, &a_k).
VO_API u32 rContFracCoefFunc(f64 x, f64* value, ContFracCoefFunction f, f64* history, u64 kmax, u64 window);
// The C-fraction b0 + a1/(1 + a2/(1 + ...)) with a_k = c[k] x^e[k] (c[k] x when e is null);
// n is not read, kmax bounds the steps and c must hold kmax + 1 values (a null c gives 26).
VO_API u32 rContFracCtype(f64 x, f64* value, u64 n, f64 b0, f64* c, u64* e, f64* history, u64 kmax, u64 window);

// Aitken's estimate x2 - d2^2/(d2 - d1) of the limit of three iterates; when the steps do not
// shrink *diverging (if given) is set and x2 comes back, and steps of opposite signs give the
// midpoint of x1 and x2.
VO_API f64 rAitkenDelta2(f64 x0, f64 x1, f64 x2, bool* diverging);

// sum_{n>=0} cosh(x)/cosh(n x) and sum_{n>=1} sinh(x)/sinh(n x), both even in x; ___NAN at 0,
// where the series diverge, and where the series engine does not converge.
VO_API f64 rCoshSeries(f64 x);
VO_API f64 rSinhSeries(f64 x);
