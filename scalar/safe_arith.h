// Arithmetic that guards itself against overflow and underflow. Two styles:
// - safe: the exact result would overflow, so a signed infinity comes back;
// - bounded: the result is clipped to the largest or smallest representable magnitude and
//   an optional NumFlags word tells which limit was hit (NUM_OVERFLOW, NUM_UNDERFLOW or
//   NUM_PRECISIONLIM, assigned, not ORed).
// Sign tests are x < 0 and x > 0: -0.0 counts as not negative.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 rSafeDiv(f64 a, f64 b);
VO_API f64 rSafeInv(f64 x);
VO_API f64 rSafeMul(f64 a, f64 b);
VO_API f64 rSafeProportion(f64 a, f64 b, f64 c);

VO_API f64 rBoundAdd(f64 a, f64 b, u32* flags);
VO_API f64 rBoundSub(f64 a, f64 b, u32* flags);
VO_API f64 rBoundMul(f64 a, f64 b, u32* flags);
VO_API f64 rBoundDiv(f64 a, f64 b, u32* flags);
VO_API f64 rBoundMod(f64 x, f64 p, f64* quotient, u32* flags);
VO_API f64 rRoundToEps(f64 x, f64 eps);
