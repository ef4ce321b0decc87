/*
 * Vector arithmetic on VECTOR3D taken by value: cross product, sum, difference and scaling from
 * either side. rAbsSquareV3 gives the squared length of the three doubles at v.
 */
#include "scalar/vector3d.h"

VO_CLASS VECTOR3D CrossProduct(VECTOR3D a, VECTOR3D b) {
  return VECTOR3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

VO_CLASS VECTOR3D operator+(VECTOR3D a, VECTOR3D b) { return VECTOR3D(a.x + b.x, a.y + b.y, a.z + b.z); }
VO_CLASS VECTOR3D operator-(VECTOR3D a, VECTOR3D b) { return VECTOR3D(a.x - b.x, a.y - b.y, a.z - b.z); }
VO_CLASS VECTOR3D operator*(double s, VECTOR3D v) { return VECTOR3D(s * v.x, s * v.y, s * v.z); }
VO_CLASS VECTOR3D operator*(VECTOR3D v, double s) { return VECTOR3D(v.x * s, v.y * s, v.z * s); }
VO_API f64 rAbsSquareV3(const f64* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }
