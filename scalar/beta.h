// The Beta function in its two-, three- and many-argument logarithmic forms, and the
// Pochhammer symbol (rising and falling factorials) with its logarithm. Stateless.
//
// The logarithmic forms take the Stirling series of every argument from 8.5 on and combine
// its terms before evaluating them, so that nothing cancels when the arguments are large or
// far apart; smaller arguments enter through ln Gamma.
#pragma once

#include "runtime/vo_types.h"

// B(a, b) = Gamma(a) Gamma(b)/Gamma(a + b), for any real a and b that are not poles.
VO_API f64 rBeta(f64 a, f64 b);
// ln B(a, b), ln(Gamma(a) Gamma(b) Gamma(c)/Gamma(a + b + c)) and the form over n values;
// an argument below 2 ___MinReal (or a null array) gives ___NAN, fewer than two values 0.
VO_API f64 rBetaLn(f64 a, f64 b);
VO_API f64 rBeta3Ln(f64 a, f64 b, f64 c);
VO_API f64 rBetaMultiLn(u32 n, const f64* a);
// x (x + 1) ... (x + n - 1) for n > 0, x (x - 1) ... (x + n + 1) for n < 0, 1 for n = 0.
VO_API f64 rPochhammer(f64 x, i64 n);
// ln |rPochhammer(x, n)|; ___MnsINF when one of the factors is 0.
VO_API f64 rPochhammerLn(f64 x, i64 n);
