#include "scalar/plane_geometry.h"

#include <utility>

#include "runtime/cmath_names.h"
#include "runtime/special_reals.h"

using namespace vo;

VO_API f64 rHypot(f64 a, f64 b) { return vo::Hypot(a, b); }

VO_API f64 rNorm2D(f64 a, f64 b) { return rHypot(a, b); }

VO_API f64 rNorm3D(f64 a, f64 b, f64 c) {
  f64 m = rAbs(a), p = rAbs(b), q = rAbs(c);
  if (p > m) std::swap(m, p);
  if (q > m) std::swap(m, q);
  if (m == 0) return 0.0;
  if (m == kPlsInf) return kPlsInf;
  const f64 rp = p / m, rq = q / m;
  return m * c_Sqrt(1 + rq * rq + rp * rp);
}

VO_API f64 rSqrNorm2D(f64 a, f64 b) { return a * a + b * b; }
VO_API f64 rSqrNorm3D(f64 a, f64 b, f64 c) { return a * a + b * b + c * c; }

VO_API void rGivensRotation(f64* a, f64* b, f64* c, f64* s) { vo::GivensRotation(a, b, c, s); }

// R = [c, s; -s, c] diagonalises the symmetric block [app, apq; apq, aqq]: R A R^T has the
// new app and aqq on its diagonal and zero off it. t = s/c is the smaller root of
// t^2 + 2 theta t - 1 = 0, theta = (app - aqq)/(2 apq), which keeps the rotation angle
// at most 45 degrees.
VO_API void rJacobiRotation(f64* app, f64* aqq, f64* apq, f64* c, f64* s) {
  const f64 d = *app - *aqq;
  const f64 off = *apq;
  // An exactly zero off-diagonal element needs no rotation even when the diagonal is equal
  // (the formulas below would divide 0 by 0 there).
  if (k5Eps * rAbs(d) > rAbs(off) || off == 0) {
    *s = 0.0;
    if (!(*app < *aqq)) {
      *c = 1.0;
    } else {
      // The 90-degree rotation c = 0, s = 1 maps [app, apq; apq, aqq] onto
      // [aqq, -apq; -apq, app]: the diagonal exchanged, the negligible element dropped.
      std::swap(*app, *aqq);
      *c = 0.0;
      *s = 1.0;
    }
    *apq = 0.0;
    return;
  }
  f64 t;
  if (k5Eps * rAbs(off) > rAbs(d)) {
    const bool same_sign = (d < 0) == (off < 0);
    *c = 0.7071067811865476;
    *s = same_sign ? 0.7071067811865476 : -0.7071067811865476;
    t = *s > 0 ? 1.0 : -1.0;
  } else {
    const f64 theta = 0.5 * d / off;
    t = 1.0 / (rAbs(theta) + c_Sqrt(1 + theta * theta));
    if (theta < 0) t = -t;
    *c = 1.0 / c_Sqrt(1 + t * t);
    *s = *c * t;
  }
  *app += t * off;
  *aqq -= t * off;
  *apq = 0.0;
}

VO_API f64 rDegToRad(f64 x) { return 0.017453292519943295 * x; }
VO_API f64 rRadToDeg(f64 x) { return 57.29577951308232 * x; }
