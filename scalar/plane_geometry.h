// Norms without overflow, the plane rotations that eliminate a matrix element, and angle
// unit conversions.
#pragma once

#include <cmath>

#include "runtime/special_reals.h"
#include "runtime/vo_types.h"

VO_API f64 rHypot(f64 a, f64 b);
VO_API f64 rNorm2D(f64 a, f64 b);
VO_API f64 rNorm3D(f64 a, f64 b, f64 c);
VO_API f64 rSqrNorm2D(f64 a, f64 b);
VO_API f64 rSqrNorm3D(f64 a, f64 b, f64 c);
VO_API void rGivensRotation(f64* a, f64* b, f64* c, f64* s);
VO_API void rJacobiRotation(f64* app, f64* aqq, f64* apq, f64* c, f64* s);
VO_API f64 rDegToRad(f64 x);
VO_API f64 rRadToDeg(f64 x);

namespace vo {

// The bodies of rHypot and rGivensRotation, for the inner loops that call them by the hundred
// thousand (the QR sweeps of the singular-value decomposition): the same operations, inline.
inline f64 Hypot(f64 a, f64 b) {
  const f64 ua = a < 0 ? -a : a, ub = b < 0 ? -b : b;
  // A NaN beside a 0 would otherwise pass as the larger magnitude 0 and give a clean 0.
  if (ua != ua || ub != ub) return (ua == kPlsInf || ub == kPlsInf) ? kPlsInf : kNaN;
  const f64 u = ua > ub ? ua : ub;
  const f64 v = ua > ub ? ub : ua;
  if (u == 0) return 0.0;
  if (u == kPlsInf) return kPlsInf;  // inf/inf below would make an infinite norm NaN
  const f64 r = v / u;
  const f64 r2 = r * r;
  if (r < 0.001) return u * (1 + r2 * (0.5 + r2 * (-0.125 + 0.0625 * r2)));
  return u * std::sqrt(1 + r2);
}

// Scaling by the larger magnitude first keeps the hypotenuse free of overflow. A NaN input
// gives a NaN rotation and a NaN norm, so a corrupt element cannot turn into a clean zero.
// For a finite larger magnitude m the larger of a/m, b/m is exactly +-1 and the hypotenuse's
// own scaling divides by exactly 1, so those steps are taken as the values they give: the same
// results with one division fewer on the chain that the QR sweeps wait for.
inline void GivensRotation(f64* a, f64* b, f64* c, f64* s) {
  const f64 ua = *a < 0 ? -*a : *a, ub = *b < 0 ? -*b : *b;
  if (ua != ua || ub != ub) {
    *a = *c = *s = kNaN;
  } else {
    const f64 m = ua > ub ? ua : ub;
    if (m > 0 && m != kPlsInf) {
      const bool aLarger = ua > ub;
      const f64 x = aLarger ? std::copysign(1.0, *a) : *a / m;
      const f64 y = aLarger ? *b / m : std::copysign(1.0, *b);
      const f64 v = aLarger ? (y < 0 ? -y : y) : (x < 0 ? -x : x);
      const f64 r2 = v * v;
      const f64 r = v < 0.001 ? 1 + r2 * (0.5 + r2 * (-0.125 + 0.0625 * r2)) : std::sqrt(1 + r2);
      *c = x / r;
      *s = y / r;
      *a = m * r;
    } else if (m > 0) {
      const f64 x = *a / m, y = *b / m;
      const f64 r = Hypot(x, y);
      *c = x / r;
      *s = y / r;
      *a = m * r;
    } else {
      *c = 1.0;
      *s = 0.0;
      *a = 0.0;
    }
  }
  *b = 0.0;
}

}  // namespace vo
