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

namespace vo {

// 0! .. 20! exactly; 21! no longer fits in 64 bits. The integer factorials serve from it too.
inline constexpr u64 kExactFactorials[21] = {
    1ull,
    1ull,
    2ull,
    6ull,
    24ull,
    120ull,
    720ull,
    5040ull,
    40320ull,
    362880ull,
    3628800ull,
    39916800ull,
    479001600ull,
    6227020800ull,
    87178291200ull,
    1307674368000ull,
    20922789888000ull,
    355687428096000ull,
    6402373705728000ull,
    121645100408832000ull,
    2432902008176640000ull,
};

}  // namespace vo
