// Two-value means that the array means are built on: the geometric mean and the
// arithmetic-geometric mean of two values, with the error conventions of the library's
// scalar means (a negative product or argument gives ___NAN).
#pragma once

#include "runtime/vo_types.h"
#include "runtime/cmath_names.h"
#include "runtime/special_reals.h"

namespace vo::rarr {

// sqrt(ab); ___NAN when the product is negative.
inline f64 MeanG(f64 a, f64 b) {
  const f64 ab = a * b;
  return ab < 0 ? ___NAN : c_Sqrt(ab);
}

// Arithmetic-geometric mean of two non-negative values.
inline f64 MeanAGM(f64 a, f64 b) {
  if (a < 0 || b < 0) return ___NAN;
  if (b > a) {
    const f64 t = a;
    a = b;
    b = t;
  }
  if (b == 0) return 0.0;
  // A NaN argument fails the loop test at once and travels to the result.
  while (a - b > a * k5Eps) {
    const f64 next = 0.5 * (a + b);
    b = c_Sqrt(a * b);
    a = next;
  }
  return 0.5 * (a + b);
}

}  // namespace vo::rarr
