// Truncated power series held as real arrays of n coefficients. In the ordinary form a_k is
// the coefficient of x^k; in the exponential form a_k is the coefficient of x^k / k!. Every
// operation keeps the first n terms of its exact result, and its output may be one of its
// inputs (the result is then formed in a temporary series first).
//
// Statuses: 14 a missing input or n = 0, 18 a missing output (tested after the inputs), 15 a
// leading coefficient the operation cannot divide by, 0x80001 no memory for a temporary.
#pragma once

#include "runtime/vo_types.h"

// Exponential generating functions.
VO_API ErrorCode RArrEgfAdd(u64 n, const f64* a, const f64* b, f64* out);
VO_API ErrorCode RArrEgfSub(u64 n, const f64* a, const f64* b, f64* out);
VO_API ErrorCode RArrEgfMul(u64 n, const f64* a, const f64* b, f64* out);
VO_API ErrorCode RArrEgfDiv(u64 n, const f64* a, const f64* b, f64* out);
VO_API ErrorCode RArrEgf1Div(u64 n, const f64* a, f64* out);
VO_API ErrorCode RArrEgfSqrt(u64 n, const f64* a, f64* out);
// Ordinary coefficients to exponential ones: out_k = c_k k!.
VO_API ErrorCode RArrEgfOfOgf(u64 n, const f64* c, f64* out);
VO_API ErrorCode RArrIpEgfOfOgf(u64 n, f64* arr);
// *value = sum of a_k x^k / k!; with minTerms > 0 (raised to 3) the sum may stop after that
// many terms once it no longer changes.
VO_API ErrorCode RArrEgfEval(f64 x, f64* value, u64 n, const f64* a, u64 minTerms);

// Ordinary generating functions.
VO_API ErrorCode RArrOgfMul(u64 n, const f64* a, const f64* b, f64* c);
VO_API ErrorCode RArrOgfDiv(u64 n, const f64* a, const f64* b, f64* c);
VO_API ErrorCode RArrOgf1Div(u64 n, const f64* a, f64* b);
VO_API ErrorCode RArrOgfSqrt(u64 n, const f64* a, f64* b);
// Exponential coefficients to ordinary ones: a_k = e_k / k!.
VO_API ErrorCode RArrOgfOfEgf(u64 n, const f64* e, f64* a);
VO_API ErrorCode RArrIpOgfOfEgf(u64 n, f64* arr);
// The series (d = 0), its d-th derivative (d > 0) or its |d|-fold integral from 0 (d < 0) at
// x; past minTerms terms the sum stops once it no longer changes.
VO_API ErrorCode RArrOgfEval(f64 x, f64* value, const f64* a, u64 n, i64 d, u64 minTerms);

// Coefficients of standard series.
VO_API f64* RArrNewOgf_1Div1Plsx(u64 n);  // 1/(1 + x): 1, -1, 1, ...
VO_API f64* RArrNewEgf_Exp(u64 n);        // e^x in the exponential form: all ones
VO_API f64 rOgfCoef_Exp(u64 k);           // 1/k!
VO_API f64 rOgfCoefRatio_Exp(u64 k);      // 1/k (1 for k = 0)
VO_API f64 rEgfCoef_Exp(u64 k);           // 1
VO_API f64 rOgfCoef_1Div1Plsx(u64 k);     // (-1)^k
