// VECTOR3D: a plain three-component real vector with its value operators. It lives with the
// scalar functions because the physics formulas compute with it.
#pragma once

#include "runtime/vo_types.h"

struct VO_CLASS VECTOR3D {
  f64 x;
  f64 y;
  f64 z;

  constexpr VECTOR3D() : x(0.0), y(0.0), z(0.0) {}
  constexpr VECTOR3D(const f64& a, const f64& b, const f64& c) : x(a), y(b), z(c) {}
  constexpr VECTOR3D(const VECTOR3D& v) = default;
  VECTOR3D& operator=(const VECTOR3D& v) {
    if (this != &v) {
      x = v.x;
      y = v.y;
      z = v.z;
    }
    return *this;
  }
  VECTOR3D& operator/=(f64 s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }
};

VO_CLASS VECTOR3D CrossProduct(VECTOR3D a, VECTOR3D b);
VO_CLASS VECTOR3D operator+(VECTOR3D a, VECTOR3D b);
VO_CLASS VECTOR3D operator-(VECTOR3D a, VECTOR3D b);
VO_CLASS VECTOR3D operator*(double s, VECTOR3D v);
VO_CLASS VECTOR3D operator*(VECTOR3D v, double s);
VO_API f64 rAbsSquareV3(const f64* v);
