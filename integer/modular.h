// Modular arithmetic on 64-bit words whose results lie in [0, m) for every input: the
// intermediate sums and products that would pass 2^64 are corrected, never ignored, for every
// modulus (also above 2^63). A modulus of 0 has no residues; the routines answer 0 for it
// rather than divide by zero.
#pragma once

#include "runtime/vo_types.h"

VO_API u64 uModAdd(u64 a, u64 b, u64 m);
VO_API u64 uModAdd3(u64 a, u64 b, u64 c, u64 m);
// (a - b) mod m.
VO_API u64 uModSub(u64 a, u64 b, u64 m);
// (a b) mod m without a 128-bit product: the larger factor is halved recursively while the
// 64-bit product would overflow.
VO_API u64 uModMul(u64 a, u64 b, u64 m);
// b^e mod m by binary exponentiation; 0 for m < 2, 1 for e = 0.
VO_API u64 uModPwr(u64 b, u64 e, u64 m);

namespace vo {

// b^e mod m (m >= 2) through the exact double-word product, for the number theory's own
// inner loops.
u64 PowModWide(u64 b, u64 e, u64 m);

}  // namespace vo
