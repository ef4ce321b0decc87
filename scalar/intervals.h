// Closed intervals of the real line given by their two ends, accepted in either order.
// NaN ends make every comparison fail and pass through unchanged.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 rIntervalNormalize(f64* a, f64* b);
VO_API f64 rIntervalDistanceFromPoint(f64 x, f64 a, f64 b);
VO_API f64 rIntervalsDistance(f64 a1, f64 b1, f64 a2, f64 b2);
VO_API bool rIntervalsGapAndUnion(f64* a1, f64* b1, f64* a2, f64* b2);
VO_API f64 rIntervalAbsVal(f64 x, f64* lo, f64* hi, u32* flags);

// Bits of the rIntervalAbsVal flags word.
enum : u32 {
  INTERVAL_ENDS_EXCHANGED = 0x1,
  INTERVAL_STRADDLES_ZERO = 0x2,
};
