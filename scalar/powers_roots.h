// Square and cube roots with their antiderivatives, derivatives and accurate quotients next
// to 0, the n-th root and the signed powers. The powers go through rPow, riPower and
// ruPower and inherit their behaviour: |x|^y, ___MaxReal and ___MinReal at overflow and
// underflow.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 rSqrt(f64 x);
VO_API f64 rSqrtA(f64 x);
VO_API f64 rSqrtD(f64 x);
VO_API f64 rSqrtT1(f64 x);
VO_API f64 rSqrt1DivBplusAxA(f64 x, f64 b, f64 a);
VO_API f64 rCbrt(f64 x);
VO_API f64 rCbrtA(f64 x);
VO_API f64 rCbrtD(f64 x);
VO_API f64 rCbrtT1(f64 x);
VO_API f64 rRoot(f64 x, u64 n);
VO_API f64 rSignedPower(f64 x, f64 y);
VO_API f64 riAbsPower(f64 x, i64 n);
VO_API f64 riSignedPower(f64 x, i64 n);

namespace vo {
// x^(j/k) for a positive finite x and k >= 1, to a few units in the last place for any x:
// the binary exponent of x is divided by k in integers, so that exp only ever sees an
// argument in [-ln 2, ln 2]. Overflow and underflow come out as infinity and 0.
f64 PowerOfRational(f64 x, u64 j, u64 k);
}  // namespace vo
