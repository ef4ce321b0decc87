#include "complex/complex.h"

#include <cmath>

#include "scalar/convergence.h"
#include "scalar/plane_geometry.h"
#include "scalar/powers_roots.h"
#include "runtime/special_reals.h"
#include "scalar/trigonometric.h"

// ___NAN is constant-initialised, so the complex NaN built from it here is always complete.
const COMPLEX ComplexZero(0.0, 0.0);
const COMPLEX ComplexOne(1.0, 0.0);
const COMPLEX ComplexTwo(2.0, 0.0);
const COMPLEX ComplexI(0.0, 1.0);
const COMPLEX ComplexMinusOne(-1.0, 0.0);
const COMPLEX ComplexMinusI(0.0, -1.0);
const COMPLEX ComplexNaN(___NAN, ___NAN);

namespace {

// u64 to double over the full unsigned range (a plain conversion, never through i64).
f64 ToReal(u64 n) { return static_cast<f64>(n); }

}  // namespace

COMPLEX& COMPLEX::operator+=(const COMPLEX& z) {
  re += z.re;
  im += z.im;
  return *this;
}

COMPLEX& COMPLEX::operator*=(f64 r) {
  re *= r;
  im *= r;
  return *this;
}

COMPLEX& COMPLEX::operator*=(const COMPLEX& z) { return *this = *this * z; }

COMPLEX& COMPLEX::operator/=(f64 r) {
  re /= r;
  im /= r;
  return *this;
}

COMPLEX& COMPLEX::operator/=(u64 n) { return *this /= ToReal(n); }

VO_CLASS COMPLEX operator+(COMPLEX a, COMPLEX b) { return COMPLEX(a.re + b.re, a.im + b.im); }
VO_CLASS COMPLEX operator-(COMPLEX a, COMPLEX b) { return COMPLEX(a.re - b.re, a.im - b.im); }
VO_CLASS COMPLEX operator-(COMPLEX a) { return COMPLEX(-a.re, -a.im); }
VO_CLASS COMPLEX operator+(COMPLEX a, double r) { return COMPLEX(a.re + r, a.im); }
VO_CLASS COMPLEX operator+(double r, COMPLEX z) { return COMPLEX(r + z.re, z.im); }
VO_CLASS COMPLEX operator-(COMPLEX a, double r) { return COMPLEX(a.re - r, a.im); }
VO_CLASS COMPLEX operator-(double r, COMPLEX a) { return COMPLEX(r - a.re, -a.im); }

VO_CLASS COMPLEX operator*(COMPLEX a, COMPLEX b) {
  return COMPLEX(a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re);
}

VO_CLASS COMPLEX operator*(double s, COMPLEX z) { return COMPLEX(s * z.re, s * z.im); }
VO_CLASS COMPLEX operator*(COMPLEX z, double s) { return COMPLEX(z.re * s, z.im * s); }
VO_CLASS COMPLEX operator*(COMPLEX z, u64 n) { return z * ToReal(n); }
VO_CLASS COMPLEX operator*(u64 n, COMPLEX z) { return ToReal(n) * z; }

VO_CLASS COMPLEX operator/(COMPLEX a, COMPLEX b) {
  const f64 d = b.re * b.re + b.im * b.im;
  return COMPLEX((a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d);
}

VO_CLASS COMPLEX operator/(double r, COMPLEX z) {
  const f64 d = z.re * z.re + z.im * z.im;
  return COMPLEX(r * z.re / d, -r * z.im / d);
}

VO_CLASS COMPLEX operator/(COMPLEX a, double r) { return COMPLEX(a.re / r, a.im / r); }
VO_CLASS COMPLEX operator/(COMPLEX a, u64 n) { return a / ToReal(n); }

// Exponentiation by squaring from the lowest bit; the result is first set by a plain copy
// of the base, so z^1 is z exactly.
VO_CLASS COMPLEX ComplexPowerU(COMPLEX z, u64 n) {
  if (n == 0) return ComplexOne;
  if (n == 1) return z;
  COMPLEX base = z, result;
  bool set = false;
  for (;;) {
    if (n & 1) {
      result = set ? result * base : base;
      set = true;
    }
    if (n < 2) break;
    n >>= 1;
    base = base * base;
  }
  return result;
}

VO_CLASS COMPLEX ComplexPowerI(COMPLEX z, i64 n) {
  if (n >= 0) return ComplexPowerU(z, static_cast<u64>(n));
  // 0 - n in unsigned arithmetic is the magnitude, 2^63 included.
  return ComplexPowerU(COMPLEX(1.0, 0.0) / z, u64{0} - static_cast<u64>(n));
}

namespace {

// The principal root from t = sqrt((|x| + |z|)/2), which forms no difference: t is the part of
// larger magnitude, the other part is y/(2t). So both parts keep full accuracy, the axes give
// exact roots, and a zero imaginary part keeps its sign, which chooses the side of the cut
// along the negative real axis (-4 - 0i has the root -2i). Moduli near the top of the range
// are scaled down by 4 and tiny ones up by 2^108, so neither |x| + |z| overflows nor the
// halving of a subnormal loses a digit.
COMPLEX PrincipalSqrt(f64 x, f64 y) {
  if (x == 0.0 && y == 0.0) return COMPLEX(0.0, y);
  const f64 m = std::fmax(std::fabs(x), std::fabs(y));
  f64 scale = 1.0;
  if (m > 0x1p1020) {
    x *= 0x1p-2;
    y *= 0x1p-2;
    scale = 2.0;
  } else if (m < 0x1p-1000) {
    x *= 0x1p108;
    y *= 0x1p108;
    scale = 0x1p-54;
  }
  const f64 t = std::sqrt(0.5 * (std::fabs(x) + std::hypot(x, y)));
  if (std::isinf(y)) return COMPLEX(std::fabs(y), y);
  if (x >= 0.0) return COMPLEX(scale * t, scale * (y / (2.0 * t)));
  return COMPLEX(scale * (std::fabs(y) / (2.0 * t)), scale * std::copysign(t, y));
}

}  // namespace

// Even branches give the principal root, odd branches its negative.
VO_CLASS COMPLEX ComplexSqrt(COMPLEX z, u64 branch) {
  const COMPLEX root = PrincipalSqrt(z.re, z.im);
  return (branch & 1) ? -root : root;
}

VO_CLASS COMPLEX ComplexExpI(f64 t) { return COMPLEX(rCos(t), rSin(t)); }

VO_CLASS COMPLEX ComplexPolar(f64 r, f64 t) { return r * ComplexExpI(t); }

VO_API f64 cAbs(const COMPLEX* z) { return rHypot(z->re, z->im); }
VO_API f64 cAbs2(const COMPLEX* z) { return rSqrNorm2D(z->re, z->im); }
VO_API f64 cArg(const COMPLEX* z) { return rAzimuth(z->re, z->im); }
VO_API f64 cReal(const COMPLEX* z) { return z->re; }
VO_API f64 cImag(const COMPLEX* z) { return z->im; }
VO_API f64 cNormL1(const COMPLEX* z) { return rAbs(z->re) + rAbs(z->im); }

VO_API f64 cNormalize(COMPLEX* z) {
  const f64 r = cAbs(z);
  if (r > 0.0) *z /= r;
  return r;
}

// A zero part of either sign counts as non-negative.
VO_API u32 cQuadrant(const COMPLEX* z) { return (z->re < 0.0 ? 1u : 0u) | (z->im < 0.0 ? 2u : 0u); }

VO_API bool cAreInSameQuadrant(const COMPLEX* z, const COMPLEX* w) {
  return rHaveSameSign(z->re, w->re) && rHaveSameSign(z->im, w->im);
}

VO_API bool cIsAngleAcute(const COMPLEX* z, const COMPLEX* w) { return z->re * w->re + z->im * w->im >= 0.0; }

VO_API f64 cDistance(const COMPLEX* z, const COMPLEX* w) {
  const COMPLEX d = *w - *z;
  return cAbs(&d);
}

VO_API f64 cDistanceL1(const COMPLEX* z, const COMPLEX* w) {
  const COMPLEX d = *w - *z;
  return cNormL1(&d);
}

VO_API f64 cDistanceSquare(const COMPLEX* z, const COMPLEX* w) {
  const COMPLEX d = *w - *z;
  return cAbs2(&d);
}

VO_API bool cConvergenceTest3(const COMPLEX* z, COMPLEX* p1, COMPLEX* p2, COMPLEX* p3, f64 tol) {
  return rConvergenceTest3(z->re, &p1->re, &p2->re, &p3->re, tol) &&
         rConvergenceTest3(z->im, &p1->im, &p2->im, &p3->im, tol);
}
