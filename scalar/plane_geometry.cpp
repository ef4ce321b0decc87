#include "scalar/plane_geometry.h"

#include <utility>

#include "runtime/cmath_names.h"
#include "runtime/special_reals.h"

using namespace vo;

VO_API f64 rHypot(f64 a, f64 b) {
  const f64 ua = rAbs(a), ub = rAbs(b);
  // A NaN beside a 0 would otherwise pass as the larger magnitude 0 and give a clean 0.
  if (ua != ua || ub != ub) return (ua == kPlsInf || ub == kPlsInf) ? kPlsInf : kNaN;
  const f64 u = ua > ub ? ua : ub;
  const f64 v = ua > ub ? ub : ua;
  if (u == 0) return 0.0;
  if (u == kPlsInf) return kPlsInf;  // inf/inf below would make an infinite norm NaN
  const f64 r = v / u;
  const f64 r2 = r * r;
  if (r < 0.001) return u * (1 + r2 * (0.5 + r2 * (-0.125 + 0.0625 * r2)));
  return u * c_Sqrt(1 + r2);
}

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

// Scaling by the larger magnitude first keeps the hypotenuse free of overflow. A NaN input
// gives a NaN rotation and a NaN norm, so a corrupt element cannot turn into a clean zero.
VO_API void rGivensRotation(f64* a, f64* b, f64* c, f64* s) {
  const f64 ua = rAbs(*a), ub = rAbs(*b);
  if (ua != ua || ub != ub) {
    *a = *c = *s = kNaN;
  } else {
    const f64 m = ua > ub ? ua : ub;
    if (m > 0) {
      const f64 x = *a / m, y = *b / m;
      const f64 r = rHypot(x, y);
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
