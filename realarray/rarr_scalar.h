// Scalar helpers the real-array routines are written against: powers of magnitudes and of
// signed values, the guarded logarithm and exponential, two-value means, the guarded
// division and the rounding of a real to a clamped 32-bit integer. They keep the error
// conventions of the library's scalar routines (a pole gives ___NAN, overflow of a power
// gives ___MaxReal) so the reductions built on them behave the same everywhere.
#pragma once

#include "runtime/vo_types.h"
#include "scalar/cmath_names.h"
#include "scalar/special_reals.h"

namespace vo::rarr {

// |x|^k for an integer order.
inline f64 AbsPowerI(f64 x, i64 k) { return riPower(rAbs(x), k); }

// sign(x) |x|^k for an integer order.
inline f64 SignedPowerI(f64 x, i64 k) { return x < 0 ? -riPower(-x, k) : riPower(x, k); }

// sign(x) |x|^p.
inline f64 SignedPower(f64 x, f64 p) { return x < 0 ? -rPow(-x, p) : rPow(x, p); }

// Natural logarithm; ___NAN at or below the smallest positive real (0 and negatives too).
inline f64 Log(f64 x) { return x <= kMinReal ? ___NAN : c_Log(x); }

// e^x; ___NAN above ln(MaxReal), 0 below ln(MinReal).
inline f64 Exp(f64 x) {
  if (x > kLnMaxReal) return ___NAN;
  if (x < kLnMinReal) return 0.0;
  return c_Exp(x);
}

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

// a/b, except a signed infinity where the quotient would overflow.
inline f64 SafeDiv(f64 a, f64 b) {
  const f64 absA = rAbs(a), absB = rAbs(b);
  if (absB < 1 && absA > absB && absA > kMaxReal * absB) {
    const bool sameSign = (a < 0) == (b < 0);
    return sameSign ? ___PlsINF : ___MnsINF;
  }
  return a / b;
}

// x rounded half away from zero and clamped to [-2147483647, 2147483647]; NaN gives 0
// (a NaN has no integer value, and converting it would be undefined).
inline i32 RoundToClampedLong(f64 x) {
  if (x != x) return 0;
  const f64 r = c_Round(x);  // half away from zero
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483647.0) return -2147483647;
  return static_cast<i32>(r);
}

}  // namespace vo::rarr
