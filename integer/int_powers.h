// Integer powers and roots: the largest power of a base below a bound, the multiplicity of a
// divisor, perfect and proper powers, integer r-th roots, powers of two and differences that
// are powers.
#pragma once

#include "runtime/vo_types.h"

// The largest e with b^e <= n; *power (optional) receives b^e. b < 2 or n < b give e = 0 and
// power 1.
VO_API u64 uMaxLePower(u64 n, u64 b, u64* power);
// How often p divides n; *cofactor (optional) receives n divided by that power. p < 2 gives 0
// with the cofactor n; n = 0 gives 0 with the cofactor 0.
VO_API u64 uMaxPowerDivisor(u64 n, u64 p, u64* cofactor);
// n = b^e for some e >= 0 (so 1 is a power of every base); *e (optional) receives e, or 0.
VO_API bool uIsPowerOf(u64 n, u64 b, u64* e);
// As uIsPowerOf with e >= 2; *e receives the exponent found, also when it is below 2.
VO_API bool uIsProperPowerOf(u64 n, u64 b, u64* e);
// The smallest base m with n = m^k for some k >= 2, *e (optional) receiving the largest such
// k: 64 gives 2 with 6, 324 = 18^2 gives 18 with 2. n itself with *e = 1 when n is no proper
// power; 1 with *e = 0 for n <= 1.
VO_API u64 uIsProperPower(u64 n, u64* e);
// The integer r-th root, the largest x with x^r <= n; *power (optional) receives x^r. r = 0
// gives 0 with power 1, r = 1 gives n with power n, n = 0 gives 0 with power 0.
VO_API u64 uLeRthRoot(u64 n, u64 r, u64* power);
// n is a power of two (false for 0), and its negation.
VO_API bool uIsTwo2N(u64 n);
VO_API bool uIsNotTwo2N(u64 n);
// |a - b| is a power of two (1 included); false for a = b.
VO_API bool uDiffersByTwo2n(u64 a, u64 b);
VO_API bool iDiffersByTwo2n(i64 a, i64 b);
// |a - b| is a power of base (uIsPowerOf); for a = b true only for base 0.
VO_API bool uDiffersByPowerOf(u64 a, u64 b, u64 base);

namespace vo {

// b^n by binary exponentiation modulo 2^64; 1 for n = 0. Also used by the evaluation engine.
u64 uPowerBySquaring(const u64* b, u64 n);

}  // namespace vo
