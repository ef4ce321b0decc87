// Factorials as doubles and as logarithms, and a real value multiplied or divided by a
// factorial without forming the factorial. Up to 20! the exact integer table serves; beyond,
// ln Gamma(n + 1). Stateless.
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
