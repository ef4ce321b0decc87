// Sums of power series whose coefficients a_k a caller supplies, read as an exponential
// generating function sum a_k x^k/k! or an ordinary one sum a_k x^k, optionally differentiated
// (m > 0) or integrated |m| times from 0 (m < 0). The callback gives a_k itself (CoefFunc) or
// the ratios f(0) = a_0, f(k) = a_k/a_(k-1) (CoefRatioFunc); it is called in increasing k,
// possibly past the last term used. A term is added while k <= kmax; from k = max(window, 3) + 1
// on, a sum that agrees with the last three within a relative 5 ___EpsReal (rConvergenceTest3)
// ends the loop. Status: 0; VO_ERR_ILLEGAL_ARGUMENT (26) for a missing callback or an order
// |m| of 2^32 or more, *sum untouched; VO_ERR_TOO_MANY_ITERATIONS (39) at the cap, *sum holding
// the partial sum (without the factor x^|m| of an integral, except in rOgfCoefFunc).
// Stateless; *sum must point to a double.
#pragma once

#include "runtime/vo_types.h"

// The coefficient a_k, or the ratio a_k/a_(k-1) (a_0 for k = 0).
using GfCoefFunction = f64 (*)(u64 k);

// sum a_(k+m) x^k/k! (m >= 0), or x^|m| sum a_k x^k/(k + |m|)! (m < 0).
VO_API ErrorCode rEgfCoefFunc(f64 x, f64* sum, GfCoefFunction f, i64 m, u64 kmax, u64 window);
VO_API ErrorCode rEgfCoefRatioFunc(f64 x, f64* sum, GfCoefFunction f, i64 m, u64 kmax, u64 window);
// sum a_(k+m) ((k + m)!/k!) x^k (m >= 0), or x^|m| sum a_k (k!/(k + |m|)!) x^k (m < 0).
VO_API ErrorCode rOgfCoefFunc(f64 x, f64* sum, GfCoefFunction f, i64 m, u64 kmax, u64 window);
VO_API ErrorCode rOgfCoefRatioFunc(f64 x, f64* sum, GfCoefFunction f, i64 m, u64 kmax, u64 window);
// x^n/n!, one factor x/k at a time so that neither x^n nor n! has to exist as a double.
VO_API f64 rEgfFactor(f64 x, u64 n);
