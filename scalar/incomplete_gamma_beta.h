// The incomplete Gamma function in its four forms with the inverse of P, and the incomplete
// Beta function, plain and regularised, over [0, x] or between two points, with the inverse
// of the regularised form. Out-of-domain arguments, an iteration cap and an inverse that does
// not converge give ___NAN. Stateless.
//
// Note the argument orders: the parameter first for the Gamma forms, x first for the Beta
// forms and the probability first for the inverses.
#pragma once

#include "runtime/vo_types.h"

// gamma(a, x), Gamma(a, x), P(a, x) = gamma(a, x)/Gamma(a) and Q(a, x) = 1 - P(a, x), for
// a > 0 and x >= 0.
VO_API f64 rGammaIncLower(f64 a, f64 x);
VO_API f64 rGammaIncUpper(f64 a, f64 x);
VO_API f64 rGammaIncP(f64 a, f64 x);
VO_API f64 rGammaIncQ(f64 a, f64 x);
// The x at which P(a, x) = p; p = 1 gives the larger of 100 and a + 100 sqrt(a), beyond
// which P is 1 to double precision.
VO_API f64 rGammaIncPInv(f64 a, f64 p);
// B_x(a, b) and I_x(a, b) = B_x(a, b)/B(a, b) for a, b > 0 and x in [0, 1].
VO_API f64 rBetaInc(f64 x, f64 a, f64 b);
VO_API f64 rBetaIncReg(f64 x, f64 a, f64 b);
// I_x2(a, b) - I_x1(a, b), and that times B(a, b).
VO_API f64 rBetaIncReg2(f64 x1, f64 x2, f64 a, f64 b);
VO_API f64 rBetaInc2(f64 x1, f64 x2, f64 a, f64 b);
// The x at which I_x(a, b) = p.
VO_API f64 rBetaIncRegInv(f64 p, f64 a, f64 b);

namespace vo {
// x^a e^-x / Gamma(a) for a > 0, x > 0, without the cancellation of a ln x - x - ln Gamma(a)
// for large a.
f64 GammaIncPrefactor(f64 a, f64 x);
// x^a y^b / B(a, b) for a, b > 0, where y = 1 - x and the smaller of x and y is exact.
f64 BetaIncPrefactor(f64 x, f64 y, f64 a, f64 b);
}  // namespace vo
