// Cosine and sine of a fraction of a full turn, for the routines whose angle is a rational
// multiple of pi: the fraction is reduced exactly, so the values at whole quarter turns come
// out exactly (0 where the function vanishes) and the angle itself is never rounded large.
#pragma once

#include <cmath>

#include "runtime/vo_types.h"

namespace vo {

struct Turn {
  f64 cos, sin;
};

// cos(2 pi r) and sin(2 pi r) for |r| < 2^50. r less its nearest quarter is exact (r and
// that quarter are within a factor of 2 of each other, or the quarter is 0).
inline Turn TurnOf(f64 r) {
  const f64 quarters = std::nearbyint(4.0 * r);
  const f64 t = r - 0.25 * quarters;  // in [-1/8, 1/8]
  const f64 angle = 6.283185307179586 * t;
  const f64 c = std::cos(angle), s = std::sin(angle);
  switch (static_cast<i64>(quarters) & 3) {
    case 0: return {c, s};
    case 1: return {-s, c};
    case 2: return {-c, -s};
    default: return {s, -c};
  }
}

}  // namespace vo
