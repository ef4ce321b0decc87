// Factorials as doubles and as logarithms, a real value multiplied or divided by a factorial
// without forming the factorial, and the harmonic numbers. Up to 20! the exact integer table
// serves; beyond, ln Gamma(n + 1). Stateless.
#pragma once

#include "runtime/vo_types.h"

// n!: 0 for a negative n, exact up to 20, from ln Gamma up to 170, ___PlsINF beyond.
VO_API f64 rFactorial(i64 n);
// ln n!: ___NAN for a negative n.
VO_API f64 rFactorialLn(i64 n);
// x n! and x / n! (x = 0 gives x).
VO_API f64 rMulByFact(f64 x, u64 n);
VO_API f64 rDivByFact(f64 x, u64 n);
// ln(|x| n!) and ln(|x| / n!); x = 0 gives ___NAN.
VO_API f64 rMulByFactLn(f64 x, u64 n);
VO_API f64 rDivByFactLn(f64 x, u64 n);
// H_n = 1 + 1/2 + ... + 1/n (0 for n = 0): the exact table below 40, the sum continued up to
// 49, and the asymptotic expansion gamma + ln n + 1/(2n) - ... from 50 on.
VO_API f64 rHarmonicNumber(u64 n);
