#include "scalar/intervals.h"

#include <utility>

#include "runtime/special_reals.h"

namespace {
f64 Lower(f64 a, f64 b) { return b < a ? b : a; }
f64 Upper(f64 a, f64 b) { return b > a ? b : a; }
}  // namespace

// Returns the width as it was before the exchange, so a negative result tells the caller
// that the ends came in reverse order.
VO_API f64 rIntervalNormalize(f64* a, f64* b) {
  const f64 d = *b - *a;
  if (d < 0) std::swap(*a, *b);
  return d;
}

VO_API f64 rIntervalDistanceFromPoint(f64 x, f64 a, f64 b) {
  rIntervalNormalize(&a, &b);
  if (x < a) return x - a;
  if (x > b) return x - b;
  return 0.0;
}

VO_API f64 rIntervalsDistance(f64 a1, f64 b1, f64 a2, f64 b2) {
  rIntervalNormalize(&a1, &b1);
  rIntervalNormalize(&a2, &b2);
  if (a2 > b1) return a2 - b1;
  if (b2 < a1) return b2 - a1;
  return 0.0;
}

// The first interval becomes the hull of both; the second becomes the gap between them
// (result false) or their intersection (result true).
VO_API bool rIntervalsGapAndUnion(f64* a1, f64* b1, f64* a2, f64* b2) {
  rIntervalNormalize(a1, b1);
  rIntervalNormalize(a2, b2);
  const f64 first_lo = *a1, first_hi = *b1;
  *a1 = Lower(*a1, *a2);
  *b1 = Upper(*b1, *b2);
  if (*a2 > first_hi) {
    *b2 = *a2;
    *a2 = first_hi;
    return false;
  }
  if (first_lo > *b2) {
    *a2 = *b2;
    *b2 = first_lo;
    return false;
  }
  *b2 = Lower(*b2, first_hi);
  *a2 = Upper(*a2, first_lo);
  return true;
}

VO_API f64 rIntervalAbsVal(f64 x, f64* lo, f64* hi, u32* flags) {
  u32 state = 0;
  if (*lo > *hi) {
    std::swap(*lo, *hi);
    state |= INTERVAL_ENDS_EXCHANGED;
  }
  if (*lo >= 0) {
    // already non-negative
  } else if (*hi <= 0) {
    const f64 new_lo = rAbs(*hi);
    *hi = rAbs(*lo);
    *lo = new_lo;
  } else if (*lo < 0 && *hi > 0) {
    *hi = Upper(rAbs(*lo), rAbs(*hi));
    *lo = 0.0;
    state |= INTERVAL_STRADDLES_ZERO;
  }
  if (flags) *flags = state;
  return rAbs(x);
}
