#include "complex/vectors.h"

#include <algorithm>
#include <cmath>

#include "realarray/rarr.h"
#include "runtime/memory.h"
#include "runtime/number_text.h"
#include "runtime/special_reals.h"
#include "scalar/elliptic_integrals.h"
#include "scalar/powers_roots.h"
#include "scalar/trigonometric.h"

using namespace vo;

namespace {

constexpr u32 kMostDigits = 17;

// 2^-k with 2^k the power of 2 at or below the largest magnitude among the values at(0) ..
// at(n - 1); 1 when that is 0, infinite or NaN. Scaling by it changes no rounding.
template <typename At>
f64 ScaleOf(u64 n, At at) {
  f64 largest = 0.0;
  for (u64 i = 0; i < n; ++i) largest = std::fmax(largest, std::fabs(at(i)));
  if (largest == 0.0 || !std::isfinite(largest)) return 1.0;
  // Subnormal magnitudes are lifted only to 2^-30, so that the factor itself stays finite.
  return std::ldexp(1.0, std::min(1000, -std::ilogb(largest)));
}

// sqrt(sum at(i)^2), summed in order on the scaled values.
template <typename At>
f64 Length(u64 n, At at) {
  const f64 s = ScaleOf(n, at);
  f64 sum = 0.0;
  for (u64 i = 0; i < n; ++i) {
    const f64 v = at(i) * s;
    sum += v * v;
  }
  return rSqrt(sum) / s;
}

template <typename At>
f64 SquaredLength(u64 n, At at) {
  f64 sum = 0.0;
  for (u64 i = 0; i < n; ++i) sum += at(i) * at(i);
  return sum;
}

// (a . b)/(|a| |b|) on the scaled vectors, within [-1, 1]; ___NAN when a length is 0.
template <typename A, typename B>
f64 CosAngle(u64 n, A a, B b) {
  const f64 sa = ScaleOf(n, a), sb = ScaleOf(n, b);
  f64 dot = 0.0, aa = 0.0, bb = 0.0;
  for (u64 i = 0; i < n; ++i) {
    const f64 x = a(i) * sa, y = b(i) * sb;
    dot += x * y;
    aa += x * x;
    bb += y * y;
  }
  const f64 lengths = rSqrt(aa) * rSqrt(bb);
  if (lengths == 0.0) return ___NAN;
  // The rounding of three sums may carry the quotient a unit past +-1, where no angle is.
  const f64 c = dot / lengths;
  return c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
}

// |a - b| / (sqrt(1 + |a|^2) sqrt(1 + |b|^2)), the roots formed as hypotenuses.
template <typename A, typename B>
f64 ChordalMetric(u64 n, A a, B b) {
  const f64 d = Length(n, [&](u64 i) { return a(i) - b(i); });
  return d / std::hypot(1.0, Length(n, a)) / std::hypot(1.0, Length(n, b));
}

// Accessors of the components.
auto Of(const VECTOR2D* v) {
  return [v](u64 i) { return i == 0 ? v->x : v->y; };
}
auto Of(const VECTOR3D* v) {
  return [v](u64 i) { return i == 0 ? v->x : (i == 1 ? v->y : v->z); };
}
auto Of(const VECTORnD* v) {
  return [v](u64 i) { return v->values[i]; };
}

// A second n-D operand must hold at least the first one's values.
bool Fits(const VECTORnD* a, const VECTORnD* b) { return a && b && b->dimension >= a->dimension; }

// x' = x cos t - y sin t, y' = x sin t + y cos t, both from the old values.
void Rotate(f64* x, f64* y, f64 t) {
  const f64 c = rCos(t), s = rSin(t), x0 = *x, y0 = *y;
  *x = x0 * c - y0 * s;
  *y = x0 * s + y0 * c;
}

// The sides scaled by the power of 2 of the largest, so that their squares and the products
// of four of them stay within range; *unscale is the factor that undoes it for a length.
struct ScaledSides {
  f64 a, b, c, unscale;
};

ScaledSides Scaled(f64 a, f64 b, f64 c) {
  const f64 sides[3] = {a, b, c};
  const f64 s = ScaleOf(3, [&sides](u64 i) { return sides[i]; });
  return {a * s, b * s, c * s, 1.0 / s};
}

// Kahan's form of Heron's formula for the sorted sides a >= b >= c:
// sqrt((a + (b + c)) (c - (a - b)) (c + (a - b)) (a + (b - c)))/4, whose factors carry no
// cancellation for a needle-like triangle; ___NAN when the product is negative.
f64 SortedArea(f64 a, f64 b, f64 c) {
  if (a < b) std::swap(a, b);
  if (a < c) std::swap(a, c);
  if (b < c) std::swap(b, c);
  const f64 p = (a + (b + c)) * (c - (a - b)) * (c + (a - b)) * (a + (b - c));
  return p < 0.0 ? ___NAN : 0.25 * rSqrt(p);
}

f64 CosineOpposite(f64 a, f64 b, f64 c) {
  const f64 numerator = c * c + b * b - a * a, denominator = 2.0 * b * c;
  if (denominator == 0.0 || rAbs(numerator) > rAbs(denominator)) return ___NAN;
  return numerator / denominator;
}

template <typename At>
u64 WritePattern(u64 n, At at, wch* buffer, u32 digits, const wch* pattern) {
  if (!buffer) return 0;
  if (!pattern) {
    buffer[0] = 0;
    return 0;
  }
  const i32 d = static_cast<i32>(std::min(digits, kMostDigits));
  u64 length = 0, next = 0;
  for (const wch* p = pattern; *p; ++p) {
    if (*p == u'/' && next < n) {
      length += RealToBuffer(at(next++), buffer + length, d, 10);
    } else {
      buffer[length++] = *p;
    }
  }
  buffer[length] = 0;
  return length;
}

}  // namespace

// ---- Value types ---------------------------------------------------------------------------

VO_CLASS VECTOR2D operator+(VECTOR2D a, VECTOR2D b) { return VECTOR2D(a.x + b.x, a.y + b.y); }
VO_CLASS VECTOR2D operator-(VECTOR2D a, VECTOR2D b) { return VECTOR2D(a.x - b.x, a.y - b.y); }
VO_CLASS VECTOR2D operator*(f64 s, VECTOR2D v) { return VECTOR2D(s * v.x, s * v.y); }
VO_CLASS VECTOR2D operator*(VECTOR2D v, f64 s) { return VECTOR2D(v.x * s, v.y * s); }

VECTORnD::VECTORnD(u64 n, const f64* source) : dimension(0), values(nullptr) {
  if (n == 0) return;
  u32 status = VO_OK;
  f64* block = RArrNew0(&status, n);
  if (!block) return;
  if (source) std::copy(source, source + n, block);
  dimension = n;
  values = block;
}

VECTORnD::VECTORnD(const VECTORnD& v) : VECTORnD(v.dimension, v.values) {}

VECTORnD::~VECTORnD() { Kill(values); }

VECTORnD& VECTORnD::operator=(const VECTORnD& v) {
  if (this == &v || v.dimension > dimension) return *this;
  if (v.dimension) std::copy(v.values, v.values + v.dimension, values);
  dimension = v.dimension;
  return *this;
}

VECTORnD VECTORnD::operator-(const VECTORnD& b) const {
  VECTORnD r(*this);
  const bool fits = b.dimension >= r.dimension;
  for (u64 i = 0; i < r.dimension; ++i) r.values[i] = fits ? r.values[i] - b.values[i] : ___NAN;
  return r;
}

VECTORnD VECTORnD::operator-() const {
  VECTORnD r(*this);
  for (u64 i = 0; i < r.dimension; ++i) r.values[i] = -r.values[i];
  return r;
}

VECTORnD& VECTORnD::operator/=(f64 s) {
  for (u64 i = 0; i < dimension; ++i) values[i] /= s;
  return *this;
}

// ---- Lengths, products, angles and distances -----------------------------------------------

VO_API f64 rAbsSquareV(const VECTORnD* a) { return a ? SquaredLength(a->dimension, Of(a)) : ___NAN; }
VO_API f64 rAbsSquareV2(const VECTOR2D* a) { return SquaredLength(2, Of(a)); }
VO_API f64 rAbsV(const VECTORnD* a) { return a ? Length(a->dimension, Of(a)) : ___NAN; }
VO_API f64 rAbsV2(const VECTOR2D* a) { return Length(2, Of(a)); }
VO_API f64 rAbsV3(const VECTOR3D* a) { return Length(3, Of(a)); }

VO_API f64 rScalarProductV(const VECTORnD* a, const VECTORnD* b) {
  if (!Fits(a, b)) return ___NAN;
  f64 sum = 0.0;
  for (u64 i = 0; i < a->dimension; ++i) sum += a->values[i] * b->values[i];
  return sum;
}
VO_API f64 rScalarProductV2(const VECTOR2D* a, const VECTOR2D* b) { return a->x * b->x + a->y * b->y; }
VO_API f64 rScalarProductV3(const VECTOR3D* a, const VECTOR3D* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

VO_API f64 rCosAngleV(const VECTORnD* a, const VECTORnD* b) {
  return Fits(a, b) ? CosAngle(a->dimension, Of(a), Of(b)) : ___NAN;
}
VO_API f64 rCosAngleV2(const VECTOR2D* a, const VECTOR2D* b) { return CosAngle(2, Of(a), Of(b)); }
VO_API f64 rCosAngleV3(const VECTOR3D* a, const VECTOR3D* b) { return CosAngle(3, Of(a), Of(b)); }

VO_API f64 rDistanceP(const VECTORnD* a, const VECTORnD* b) {
  if (!Fits(a, b)) return ___NAN;
  return Length(a->dimension, [a, b](u64 i) { return a->values[i] - b->values[i]; });
}
VO_API f64 rDistanceP2(const VECTOR2D* a, const VECTOR2D* b) {
  return Length(2, [a, b](u64 i) { return Of(a)(i) - Of(b)(i); });
}
VO_API f64 rDistanceP3(const VECTOR3D* a, const VECTOR3D* b) {
  return Length(3, [a, b](u64 i) { return Of(a)(i) - Of(b)(i); });
}

// The n-D form measures b - a, the 2-D and 3-D forms a - b: the same length.
VO_API f64 rDistanceV(const VECTORnD* a, const VECTORnD* b) {
  if (!Fits(a, b)) return ___NAN;
  return Length(a->dimension, [a, b](u64 i) { return b->values[i] - a->values[i]; });
}
VO_API f64 rDistanceV2(const VECTOR2D* a, const VECTOR2D* b) { return rDistanceP2(a, b); }
VO_API f64 rDistanceV3(const VECTOR3D* a, const VECTOR3D* b) { return rDistanceP3(a, b); }

VO_API f64 rChordalMetricV(const VECTORnD* a, const VECTORnD* b) {
  return Fits(a, b) ? ChordalMetric(a->dimension, Of(a), Of(b)) : ___NAN;
}
VO_API f64 rChordalMetricV2(const VECTOR2D* a, const VECTOR2D* b) { return ChordalMetric(2, Of(a), Of(b)); }
VO_API f64 rChordalMetricV3(const VECTOR3D* a, const VECTOR3D* b) { return ChordalMetric(3, Of(a), Of(b)); }

// ---- Ptolemy's inequality ------------------------------------------------------------------

VO_API f64 rPtolemysExcess(f64 a, f64 b, f64 c, f64 d, f64 e, f64 f) { return a * c + b * d - e * f; }

VO_API f64 rPtolemysExcessV(u64, VECTORnD P1, VECTORnD P2, VECTORnD P3, VECTORnD P4) {
  return rPtolemysExcess(rDistanceV(&P1, &P2), rDistanceV(&P2, &P3), rDistanceV(&P3, &P4), rDistanceV(&P4, &P1),
                         rDistanceV(&P1, &P3), rDistanceV(&P2, &P4));
}
VO_API f64 rPtolemysExcessV2(const VECTOR2D* P1, const VECTOR2D* P2, const VECTOR2D* P3, const VECTOR2D* P4) {
  return rPtolemysExcess(rDistanceV2(P1, P2), rDistanceV2(P2, P3), rDistanceV2(P3, P4), rDistanceV2(P4, P1),
                         rDistanceV2(P1, P3), rDistanceV2(P2, P4));
}
VO_API f64 rPtolemysExcessV3(const VECTOR3D* P1, const VECTOR3D* P2, const VECTOR3D* P3, const VECTOR3D* P4) {
  return rPtolemysExcess(rDistanceV3(P1, P2), rDistanceV3(P2, P3), rDistanceV3(P3, P4), rDistanceV3(P4, P1),
                         rDistanceV3(P1, P3), rDistanceV3(P2, P4));
}

// ---- Triangles and the ellipse -------------------------------------------------------------

VO_API f64 rTriangleArea(f64 a, f64 b, f64 c) {
  const ScaledSides s = Scaled(a, b, c);
  return SortedArea(s.a, s.b, s.c) * s.unscale * s.unscale;
}

VO_API f64 rTriangleAcos(f64 a, f64 b, f64 c) {
  const ScaledSides s = Scaled(a, b, c);
  return CosineOpposite(s.a, s.b, s.c);
}

// sin A = 2 area/|b c|, which keeps its digits for a small angle, where sqrt(1 - cos^2 A)
// loses them; a degenerate triangle whose product rounds below 0 has the sine 0.
VO_API f64 rTriangleAsin(f64 a, f64 b, f64 c) {
  const ScaledSides s = Scaled(a, b, c);
  if (rIsNAN(CosineOpposite(s.a, s.b, s.c))) return ___NAN;
  const f64 area = SortedArea(s.a, s.b, s.c);
  return rIsNAN(area) ? 0.0 : 2.0 * area / rAbs(s.b * s.c);
}

VO_API f64 rTriangleMedian(f64 a, f64 b, f64 c) {
  const ScaledSides s = Scaled(a, b, c);
  const f64 radicand = 2.0 * (s.b * s.b + s.c * s.c) - s.a * s.a;
  return radicand < 0.0 ? ___NAN : 0.5 * rSqrt(radicand) * s.unscale;
}

VO_API f64 rTriangleA2Centroid(f64 a, f64 b, f64 c) { return 0.6666666666666666 * rTriangleMedian(a, b, c); }

VO_API f64 rTriangularExcess(f64 a, f64 b, f64 c) { return 2.0 * std::max({a, b, c}) - (a + b + c); }

// 4 b E(1 - (a/b)^2) with a <= b, the complete elliptic integral of the second kind.
VO_API f64 rEllipsePerimeter(f64 a, f64 b) {
  if (a != a || b != b) return ___NAN;
  if (a > b) std::swap(a, b);
  if (a < 0.0) return ___NAN;
  if (b == 0.0) return 0.0;
  if (a == 0.0 || b == kPlsInf) return 4.0 * b;
  // E with the complementary modulus k' = a/b itself: for a thin ellipse 1 - (a/b)^2 would
  // round away the digits that E depends on.
  return 4.0 * b * vo::EllipticEComplementary(a / b);
}

// ---- Points, products and rotations in place -------------------------------------------------

VO_API VECTOR2D* rTwoPointsMnf2D(const VECTOR2D* P1, const VECTOR2D* P2, f64 t, VECTOR2D* result) {
  if (result) *result = *P1 + t * (*P2 - *P1);
  return result;
}
VO_API VECTOR3D* rTwoPointsMnf3D(const VECTOR3D* P1, const VECTOR3D* P2, f64 t, VECTOR3D* result) {
  if (result) *result = *P1 + t * (*P2 - *P1);
  return result;
}

VO_API VECTORnD* vAddV(VECTORnD* a, const VECTORnD* b) {
  if (Fits(a, b))
    for (u64 i = 0; i < a->dimension; ++i) a->values[i] += b->values[i];
  return a;
}
VO_API VECTORnD* vSubV(VECTORnD* a, const VECTORnD* b) {
  if (Fits(a, b))
    for (u64 i = 0; i < a->dimension; ++i) a->values[i] -= b->values[i];
  return a;
}

VO_API VECTORnD* vMulV(VECTORnD* a, const f64* s) {
  if (a && s)
    for (u64 i = 0; i < a->dimension; ++i) a->values[i] *= *s;
  return a;
}
VO_API VECTORnD* vDivV(VECTORnD* a, const f64* s) {
  if (!a || !s) return a;
  if (*s == 0.0) {
    std::fill(a->values, a->values + a->dimension, ___NAN);
    return a;
  }
  *a /= *s;
  return a;
}

VO_API VECTORnD* vChangeSignV(VECTORnD* a) {
  if (a)
    for (u64 i = 0; i < a->dimension; ++i) a->values[i] = -a->values[i];
  return a;
}
VO_API VECTOR2D* vChangeSignV2(VECTOR2D* a) {
  *a = -1.0 * *a;
  return a;
}
VO_API VECTOR3D* vChangeSignV3(VECTOR3D* a) {
  *a = -1.0 * *a;
  return a;
}

VO_API VECTORnD* vVersorV(VECTORnD* a) {
  if (a) *a /= rAbsV(a);
  return a;
}
VO_API VECTOR2D* vVersorV2(VECTOR2D* a) {
  *a /= rAbsV2(a);
  return a;
}
VO_API VECTOR3D* vVersorV3(VECTOR3D* a) {
  *a /= rAbsV3(a);
  return a;
}

VO_API VECTOR3D* vVectorProductV3(VECTOR3D* a, const VECTOR3D* b) {
  *a = CrossProduct(*a, *b);
  return a;
}

VO_API VECTOR2D* vRotateV2(VECTOR2D* a, f64 t) {
  Rotate(&a->x, &a->y, t);
  return a;
}
VO_API VECTOR3D* vRotateByZV3(VECTOR3D* a, f64 t) {
  Rotate(&a->x, &a->y, t);
  return a;
}
VO_API VECTOR3D* vRotateByXV3(VECTOR3D* a, f64 t) {
  Rotate(&a->y, &a->z, t);
  return a;
}
// x' = x cos t - z sin t, z' = x sin t + z cos t: the rotation of (x, z).
VO_API VECTOR3D* vRotateByYV3(VECTOR3D* a, f64 t) {
  Rotate(&a->x, &a->z, t);
  return a;
}

// ---- Text forms ----------------------------------------------------------------------------

VO_API u64 v2ToBuffer(const VECTOR2D* a, wch* buffer, u32 digits, const wch* pattern) {
  return WritePattern(2, Of(a), buffer, digits, pattern);
}
VO_API u64 v3ToBuffer(const VECTOR3D* a, wch* buffer, u32 digits, const wch* pattern) {
  return WritePattern(3, Of(a), buffer, digits, pattern);
}

VO_API u64 vToBuffer(u64 n, VECTORnD v, wch* buffer, u32 digits, const wch* delimiters) {
  if (!buffer) return 0;
  buffer[0] = 0;
  if (!delimiters || n > v.dimension || !delimiters[0] || !delimiters[1] || !delimiters[2] || !delimiters[3])
    return 0;
  const i32 d = static_cast<i32>(std::min(digits, kMostDigits));
  u64 length = 0;
  buffer[length++] = delimiters[0];
  for (u64 i = 0; i < n; ++i) {
    if (i > 0) {
      buffer[length++] = delimiters[1];
      buffer[length++] = delimiters[2];
    }
    length += RealToBuffer(v.values[i], buffer + length, d, 10);
  }
  buffer[length++] = delimiters[3];
  buffer[length] = 0;
  return length;
}
