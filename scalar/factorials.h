// Factorials and double factorials as doubles and as logarithms, binomial coefficients of a
// real or an integer upper argument with the counts built on them, and a real value
// multiplied or divided by a factorial without forming the factorial. Stateless.
//
// Every factorial up to the largest that can still meet a double in a product (306!) and
// every double factorial up to 300!! comes from a table of correctly rounded values, so the
// products and quotients round once; the logarithms go through ln Gamma.
#pragma once

#include "runtime/vo_types.h"

// n!: 0 for a negative n, correctly rounded up to 170!, ___PlsINF beyond.
VO_API f64 rFactorial(i64 n);
// ln n!: ___NAN for a negative n.
VO_API f64 rFactorialLn(i64 n);
// n!!: 0 for a negative n, correctly rounded up to 300!!, ___PlsINF beyond.
VO_API f64 rDoubleFactorial(i64 n);
// ln n!!: ___NAN for a negative n.
VO_API f64 rDoubleFactorialLn(i64 n);
// The binomial coefficient Gamma(x + 1)/(k! Gamma(x - k + 1)) of a real x, with its sign;
// 0 for a negative k; ___NAN when it lies beyond the doubles. rBinomialLn gives ln of its
// absolute value (___MnsINF where the coefficient is 0).
VO_API f64 rBinomialLn(f64 x, i64 k);
VO_API f64 rBinomial(f64 x, i64 k);
// C(n, k) for integers, negative n included through C(n, k) = (-1)^k C(k - n - 1, k); exact
// while it fits 64 bits, correctly computed in doubles beyond.
VO_API f64 riBinomial(i64 n, i64 k);
// C(2n, n)/(n + 1), C(n, floor(n/2)) (___NAN for a negative n) and C(n + k - 1, k).
VO_API f64 riCatalanNumber(i64 n);
VO_API f64 riCentralBinomial(i64 n);
VO_API f64 riCountMultisets(u64 n, u64 k);
// H_n = 1 + 1/2 + ... + 1/n (H_0 = 0): an exact table below 40, the sum continued to 49, then
// gamma + ln n + 1/(2n) - 1/(12 n^2) + 1/(120 n^4) - 1/(252 n^6).
VO_API f64 rHarmonicNumber(u64 n);
// x n! and x / n! (x = 0 gives x; a result beyond the doubles ___NAN).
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
