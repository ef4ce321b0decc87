// Closed-form sums of arithmetic and geometric progressions of n terms (n = 0 gives 0). The
// geometric forms stay accurate for a ratio next to 1, where 1 - q^n and 1 - q cancel: there
// the quotient is formed as expm1(n ln q) / expm1(ln q).
#pragma once

#include "runtime/vo_types.h"

// a + (a + d) + ... + (a + (n - 1) d).
VO_API f64 rAriSum(u64 n, f64 a, f64 d);
// n (first + last) / 2.
VO_API f64 rAriSumFl(u64 n, f64 first, f64 last);
// The sum of the squares of the n terms, formed around the middle term c as n c^2 +
// d^2 n (n^2 - 1)/12 so that terms of both signs do not cancel.
VO_API f64 rAriSumPow2(u64 n, f64 a, f64 d);
// a + a q + ... + a q^(n-1).
VO_API f64 rGeoSum(u64 n, f64 a, f64 q);
// rGeoSum(n, a^2, q^2), the sum of the squares of the terms.
VO_API f64 rGeoSumPow2(u64 n, f64 a, f64 q);
// The sum of the n terms of the geometric progression from first to last; ___NAN when first is
// 0 or the two differ in sign.
VO_API f64 rGeoSumFl(u64 n, f64 first, f64 last);
// q^n + d (1 - q^n)/(1 - q) (1 + n d for q = 1), the n-th value of x_(k+1) = q x_k + d from
// x_0 = 1; ___NAN when q^n is not finite.
VO_API f64 rGeoAri(u64 n, f64 q, f64 d);
