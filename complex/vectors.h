// Real vectors of 2, 3 and n dimensions and elementary geometry: lengths, distances, angles,
// scalar and vector products, normalisation, rotations, points on the line through two
// points, Ptolemy's inequality, triangles from their three sides, the perimeter of an ellipse,
// and text forms. Export names carry the dimension: no suffix VECTORnD, 2 VECTOR2D, 3 VECTOR3D.
//
// Lengths and angles are formed from the components scaled by a power of 2 near the largest
// one, which changes no rounding and keeps the squares from overflowing or vanishing. Routines
// of two VECTORnD operands run over the first operand's dimension; a second operand with fewer
// values is refused (NaN, or the first operand left unchanged), never read out of bounds.
#pragma once

#include "complex/complex.h"
#include "runtime/vo_types.h"
#include "scalar/vector3d.h"

// Two doubles x, y: the layout of COMPLEX.
struct VO_CLASS VECTOR2D {
  f64 x;
  f64 y;

  constexpr VECTOR2D() : x(0.0), y(0.0) {}
  constexpr VECTOR2D(const f64& a, const f64& b) : x(a), y(b) {}
  VECTOR2D& operator/=(f64 s) {
    x /= s;
    y /= s;
    return *this;
  }
};

static_assert(sizeof(VECTOR2D) == sizeof(COMPLEX), "VECTOR2D has the layout of COMPLEX");

VO_CLASS VECTOR2D operator+(VECTOR2D a, VECTOR2D b);
VO_CLASS VECTOR2D operator-(VECTOR2D a, VECTOR2D b);
VO_CLASS VECTOR2D operator*(f64 s, VECTOR2D v);
VO_CLASS VECTOR2D operator*(VECTOR2D v, f64 s);

// An n-dimensional vector owning its values (released with the library's release routine).
class VO_CLASS VECTORnD {
 public:
  // A vector of n values, copied from values when given, else 0; n = 0 holds no array. When no
  // array of n values can be had the vector is empty (dimension 0).
  explicit VECTORnD(u64 n = 0, const f64* values = nullptr);
  VECTORnD(const VECTORnD& v);
  virtual ~VECTORnD();
  // Copies v's dimension and values into the existing array; refused (nothing changes) when
  // v has more values than this vector.
  VECTORnD& operator=(const VECTORnD& v);
  // A copy of this vector with b subtracted (all NaN when b has fewer values), the negation and
  // the division by a real number in place.
  VECTORnD operator-(const VECTORnD& b) const;
  VECTORnD operator-() const;
  VECTORnD& operator/=(f64 s);

  u64 dimension;
  f64* values;
};

// The sum of the squared components and its root, the length.
VO_API f64 rAbsSquareV(const VECTORnD* a);
VO_API f64 rAbsSquareV2(const VECTOR2D* a);
VO_API f64 rAbsV(const VECTORnD* a);
VO_API f64 rAbsV2(const VECTOR2D* a);
VO_API f64 rAbsV3(const VECTOR3D* a);
VO_API f64 rScalarProductV(const VECTORnD* a, const VECTORnD* b);
VO_API f64 rScalarProductV2(const VECTOR2D* a, const VECTOR2D* b);
VO_API f64 rScalarProductV3(const VECTOR3D* a, const VECTOR3D* b);
// (a . b)/(|a| |b|), never beyond [-1, 1]; ___NAN when a length is 0.
VO_API f64 rCosAngleV(const VECTORnD* a, const VECTORnD* b);
VO_API f64 rCosAngleV2(const VECTOR2D* a, const VECTOR2D* b);
VO_API f64 rCosAngleV3(const VECTOR3D* a, const VECTOR3D* b);
// The distance of two points, the length of their difference.
VO_API f64 rDistanceP(const VECTORnD* a, const VECTORnD* b);
VO_API f64 rDistanceP2(const VECTOR2D* a, const VECTOR2D* b);
VO_API f64 rDistanceP3(const VECTOR3D* a, const VECTOR3D* b);
VO_API f64 rDistanceV(const VECTORnD* a, const VECTORnD* b);
VO_API f64 rDistanceV2(const VECTOR2D* a, const VECTOR2D* b);
VO_API f64 rDistanceV3(const VECTOR3D* a, const VECTOR3D* b);
// |a - b| / (sqrt(1 + |a|^2) sqrt(1 + |b|^2)).
VO_API f64 rChordalMetricV(const VECTORnD* a, const VECTORnD* b);
VO_API f64 rChordalMetricV2(const VECTOR2D* a, const VECTOR2D* b);
VO_API f64 rChordalMetricV3(const VECTOR3D* a, const VECTOR3D* b);

// a c + b d - e f, and d12 d34 + d23 d41 - d13 d24 for the distances dij of four points
// (n is not used; the n-D points are passed by value).
VO_API f64 rPtolemysExcess(f64 a, f64 b, f64 c, f64 d, f64 e, f64 f);
VO_API f64 rPtolemysExcessV(u64 n, VECTORnD P1, VECTORnD P2, VECTORnD P3, VECTORnD P4);
VO_API f64 rPtolemysExcessV2(const VECTOR2D* P1, const VECTOR2D* P2, const VECTOR2D* P3, const VECTOR2D* P4);
VO_API f64 rPtolemysExcessV3(const VECTOR3D* P1, const VECTOR3D* P2, const VECTOR3D* P3, const VECTOR3D* P4);

// Triangles from their side lengths a, b, c: the area (___NAN for sides that form none); the
// cosine and the sine of the angle opposite a (___NAN when b or c is 0 or the cosine leaves
// [-1, 1]); the median to side a and the distance from vertex A to the centroid (___NAN for a
// negative radicand); the longest side minus the other two.
VO_API f64 rTriangleArea(f64 a, f64 b, f64 c);
VO_API f64 rTriangleAcos(f64 a, f64 b, f64 c);
VO_API f64 rTriangleAsin(f64 a, f64 b, f64 c);
VO_API f64 rTriangleMedian(f64 a, f64 b, f64 c);
VO_API f64 rTriangleA2Centroid(f64 a, f64 b, f64 c);
VO_API f64 rTriangularExcess(f64 a, f64 b, f64 c);
// The perimeter of the ellipse of semi-axes a and b (in either order); ___NAN for a negative
// axis, 0 when the larger is 0.
VO_API f64 rEllipsePerimeter(f64 a, f64 b);

// P1 + t (P2 - P1) into *result; returns result.
VO_API VECTOR2D* rTwoPointsMnf2D(const VECTOR2D* P1, const VECTOR2D* P2, f64 t, VECTOR2D* result);
VO_API VECTOR3D* rTwoPointsMnf3D(const VECTOR3D* P1, const VECTOR3D* P2, f64 t, VECTOR3D* result);

// In place over a's dimension; return a.
VO_API VECTORnD* vAddV(VECTORnD* a, const VECTORnD* b);
VO_API VECTORnD* vSubV(VECTORnD* a, const VECTORnD* b);
// a s and a / s (s = 0 makes every component ___NAN).
VO_API VECTORnD* vMulV(VECTORnD* a, const f64* s);
VO_API VECTORnD* vDivV(VECTORnD* a, const f64* s);
VO_API VECTORnD* vChangeSignV(VECTORnD* a);
VO_API VECTOR2D* vChangeSignV2(VECTOR2D* a);
VO_API VECTOR3D* vChangeSignV3(VECTOR3D* a);
// a divided by its length, without a zero test (a zero vector becomes NaN components).
VO_API VECTORnD* vVersorV(VECTORnD* a);
VO_API VECTOR2D* vVersorV2(VECTOR2D* a);
VO_API VECTOR3D* vVersorV3(VECTOR3D* a);
// a := a x b.
VO_API VECTOR3D* vVectorProductV3(VECTOR3D* a, const VECTOR3D* b);
// Rotations by the angle t in place: about the z axis (x and y; vRotateV2 and vRotateByZV3 are
// the same rotation), about the x axis (y and z) and about the y axis (x' = x cos t - z sin t,
// z' = x sin t + z cos t).
VO_API VECTOR2D* vRotateV2(VECTOR2D* a, f64 t);
VO_API VECTOR3D* vRotateByZV3(VECTOR3D* a, f64 t);
VO_API VECTOR3D* vRotateByXV3(VECTOR3D* a, f64 t);
VO_API VECTOR3D* vRotateByYV3(VECTOR3D* a, f64 t);

// Text forms: each "/" of the template replaced by the next component written with
// RealToBuffer (digits significant digits, at most 17), other template units copied; vToBuffer
// writes delimiter 0, the first n components separated by delimiters 1 and 2, then delimiter 3
// (n above the vector's dimension is refused with an empty text). Return the units written.
VO_API u64 v2ToBuffer(const VECTOR2D* a, wch* buffer, u32 digits, const wch* pattern);
VO_API u64 v3ToBuffer(const VECTOR3D* a, wch* buffer, u32 digits, const wch* pattern);
VO_API u64 vToBuffer(u64 n, VECTORnD v, wch* buffer, u32 digits, const wch* delimiters);
