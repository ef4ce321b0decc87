// A small calculus toolkit: derivatives and repeated antiderivatives of any order of ln x and
// of x^n (order k > 0 a derivative, k < 0 the antiderivative of order -k, k = 0 the function),
// and closed-form antiderivatives of a few rational and irrational expressions, named after
// their formula numbers in the Handbook of Mathematical Functions (rAS_3_3_14 is 3.3.14).
// They carry the constant of integration their formulas produce; only rAS4_1_51 is a definite
// integral, from 0 to x. ln stands for rLog of the absolute value shown. Domain errors give
// ___NAN. Stateless.
#pragma once

#include "runtime/vo_types.h"

// k = 1, 2 accept a negative x (1/x, -1/x^2); from k = 3 on (-1)^(k-1) (k-1)!/x^k for x > 0.
// k < 0: 0 at x = 0, ___NAN for x < 0, (ln x - H_m) x^m/m! for m = -k.
VO_API f64 rLogAD(f64 x, i64 k);
// x^(n+m)/((n+1) ... (n+m)) for k = -m < 0; n (n-1) ... (n-k+1) x^(n-k) for 0 < k <= n, 0 for k > n.
VO_API f64 ruPowerAD(f64 x, u64 n, i64 k);
// The same for a signed exponent; antiderivatives that pass through x^-1 continue with the
// antiderivatives of ln|x|.
VO_API f64 riPowerAD(f64 x, i64 n, i64 k);

// Antiderivatives of (a + b x)^n, of 1/X, x/X and 1/sqrt(X) with X = a + b x + c x^2, of
// 1/((a1 x + b1)(a2 x + b2)), of 1/(a^2 + b^2 x^2) and of x/(a^2 + b^2 x^2).
VO_API f64 rAS_3_3_14(f64 x, f64 a, f64 b, i64 n);
VO_API f64 rAS_3_3_16(f64 x, f64 a, f64 b, f64 c);
VO_API f64 rAS_3_3_19(f64 x, f64 a, f64 b, f64 c);
VO_API f64 rAS_3_3_20(f64 x, f64 a1, f64 b1, f64 a2, f64 b2);
VO_API f64 rAS_3_3_21(f64 x, f64 a, f64 b);
VO_API f64 rAS_3_3_22(f64 x, f64 a, f64 b);
VO_API f64 rAS_3_3_33(f64 x, f64 a, f64 b, f64 c);
// integral_0^x t^m (ln t)^n dt; ___NAN for x < 0 and for a NaN or infinite x, 0 at x = 0.
VO_API f64 rAS4_1_51(f64 x, u64 m, u64 n);
