#include "scalar/trig_conversions.h"

#include "runtime/cmath_names.h"
#include "runtime/special_reals.h"

namespace {

// sqrt(1 + t^2) without overflow: above |t| = 1 the square is taken of 1/t instead.
f64 SqrtOnePlusSquare(f64 t) {
  const f64 a = rAbs(t);
  if (a > 1) return a * c_Sqrt(1 + 1 / (a * a));
  return c_Sqrt(1 + t * t);
}

// 1 - t^2 as (1 - |t|)(1 + |t|): exact cancellation in the first factor, so the result
// keeps its digits as |t| approaches 1.
f64 OneMinusSquare(f64 t) {
  const f64 a = rAbs(t);
  return (1 - a) * (1 + a);
}

}  // namespace

VO_API f64 rCosFromSin(f64 s) {
  if (rAbs(s) > 1) return ___NAN;
  return c_Sqrt(1 + s) * c_Sqrt(1 - s);
}

VO_API f64 rSinFromCos(f64 c) VO_ALIAS(rCosFromSin);

VO_API f64 rCosSinFromTan(f64 t, f64* sin) {
  const f64 cos = 1 / SqrtOnePlusSquare(t);
  if (sin) *sin = t * cos;
  return cos;
}

VO_API f64 rSinCosFromTan(f64 t, f64* cos) {
  const f64 h = SqrtOnePlusSquare(t);
  if (cos) *cos = 1 / h;
  return t / h;
}

VO_API f64 rTan2XFromTanX(f64 t) {
  const f64 a = rAbs(t);
  if (a >= 1) return ___NAN;
  return 2 * t / ((1 + a) * (1 - a));
}

VO_API f64 rTanXFromTan2X(f64 T) { return T / (1 + SqrtOnePlusSquare(T)); }

// The square roots below are taken of 1 + s^2 and c^2 - 1 without forming the squares of
// large arguments, which would overflow long before the results do.
VO_API f64 rCoshFromSinh(f64 s) { return SqrtOnePlusSquare(s); }

VO_API f64 rSinhFromCosh(f64 c) {
  if (c < 1) return ___NAN;
  return c_Sqrt(c + 1) * c_Sqrt(c - 1);
}

VO_API f64 rTanhFromCosh(f64 c) {
  const f64 a = rAbs(c);
  if (a < 1) return ___NAN;  // c^2 - 1 < 0
  const f64 inv = 1 / a;
  return c_Sqrt((1 - inv) * (1 + inv));
}

VO_API f64 rTanhFromSinh(f64 s) { return s / SqrtOnePlusSquare(s); }

VO_API f64 rCoshSinhFromTanh(f64 t, f64* sinh) {
  if (rAbs(t) > 1) return ___NAN;
  const f64 cosh = 1 / c_Sqrt(OneMinusSquare(t));
  if (sinh) *sinh = t * cosh;
  return cosh;
}

VO_API f64 rSinhCoshFromTanh(f64 t, f64* cosh) {
  if (rAbs(t) > 1) return ___NAN;
  const f64 root = c_Sqrt(OneMinusSquare(t));
  if (cosh) *cosh = 1 / root;
  return t / root;
}
