// Vectors and elementary geometry: the n-dimensional vector's ownership and its refusals,
// lengths, angles and distances at every scale, Ptolemy's inequality, triangles, the ellipse,
// rotations and text forms. Their accuracy against mpmath is checked in
// complex_scalar_reference_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "complex/vectors.h"
#include "runtime/number_text.h"

namespace {

constexpr f64 kPi = 3.141592653589793;

std::string Narrow(const wch* text) {
  std::string s;
  for (; *text; ++text) s += static_cast<char>(*text);
  return s;
}

TEST(VectorND, OwnershipCopiesAndRefusedAssignment) {
  const f64 v3[] = {1, 2, 3}, v2[] = {7, 8};
  VECTORnD a(3, v3), b(2, v2), empty;
  EXPECT_EQ(empty.dimension, 0u);
  EXPECT_EQ(empty.values, nullptr);
  VECTORnD c(a);
  EXPECT_NE(c.values, a.values);  // a copy of its own
  EXPECT_EQ(c.values[2], 3.0);
  // Assigning a smaller vector copies into the existing array; a larger one does not fit and
  // is refused, the target left as it was.
  f64* array = c.values;
  c = b;
  EXPECT_EQ(c.values, array);
  EXPECT_EQ(c.dimension, 2u);
  EXPECT_EQ(c.values[1], 8.0);
  b = a;
  EXPECT_EQ(b.dimension, 2u);
  EXPECT_EQ(b.values[0], 7.0);
  // The difference runs over the left operand; a shorter right one gives NaN, never a read
  // past its end.
  const VECTORnD d = a - a;
  EXPECT_EQ(d.values[1], 0.0);
  const VECTORnD bad = a - b;
  EXPECT_TRUE(std::isnan(bad.values[2]));
  const VECTORnD negated = -a;
  EXPECT_EQ(negated.values[0], -1.0);
  VECTORnD half(a);
  half /= 2.0;
  EXPECT_EQ(half.values[2], 1.5);
  // A dimension no array can hold leaves the vector empty.
  VECTORnD impossible(u64{1} << 62);
  EXPECT_EQ(impossible.dimension, 0u);
}

TEST(VectorND, TwoOperandRoutinesRefuseAShorterSecondOperand) {
  const f64 v3[] = {1, 2, 2}, v2[] = {1, 1};
  VECTORnD a(3, v3), b(2, v2);
  for (f64 r : {rScalarProductV(&a, &b), rCosAngleV(&a, &b), rDistanceP(&a, &b), rDistanceV(&a, &b),
                rChordalMetricV(&a, &b)}) {
    EXPECT_TRUE(std::isnan(r));
  }
  vAddV(&a, &b);
  vSubV(&a, &b);
  EXPECT_EQ(a.values[2], 2.0);  // unchanged
  // The other way round reads only the first two values of the longer vector.
  EXPECT_EQ(rScalarProductV(&b, &a), 3.0);
  vAddV(&b, &a);
  EXPECT_EQ(b.values[1], 3.0);
  EXPECT_EQ(rAbsV(&a), 3.0);
  EXPECT_EQ(rAbsSquareV(&a), 9.0);
  const f64 two = 2.0, zero = 0.0;
  vMulV(&a, &two);
  EXPECT_EQ(a.values[2], 4.0);
  vDivV(&a, &zero);
  for (u64 i = 0; i < 3; ++i) EXPECT_TRUE(std::isnan(a.values[i]));
  VECTORnD u(3, v3);
  vVersorV(&u);
  EXPECT_NEAR(u.values[1], 2.0 / 3.0, 1e-16);
  vChangeSignV(&u);
  EXPECT_LT(u.values[0], 0.0);
}

TEST(Vectors, LengthsAndAnglesAtEveryScale) {
  struct Case {
    f64 scale;
  } scales[] = {{1.0}, {1e200}, {1e-200}, {1e-310}};
  for (const Case& c : scales) {
    const VECTOR2D a(3 * c.scale, 4 * c.scale), b(-4 * c.scale, 3 * c.scale), zero;
    const VECTOR3D p(c.scale, 2 * c.scale, 2 * c.scale), q(-c.scale, 5 * c.scale, 8 * c.scale), origin;
    const struct {
      const char* what;
      f64 got, want;
    } lengths[] = {
        {"rAbsV2", rAbsV2(&a), 5},
        {"rDistanceV2", rDistanceV2(&a, &zero), 5},
        {"rAbsV3", rAbsV3(&p), 3},
        {"rDistanceV3", rDistanceV3(&p, &origin), 3},
        {"rDistanceP3", rDistanceP3(&p, &q), 7},  // p - q = (2, -3, -6)
    };
    for (const auto& l : lengths)
      EXPECT_NEAR(l.got / c.scale, l.want, 1e-15 * (c.scale < 1e-300 ? 1e3 : 1)) << l.what << " " << c.scale;
    EXPECT_NEAR(rCosAngleV2(&a, &b), 0.0, 1e-16);
    EXPECT_NEAR(rCosAngleV2(&a, &a), 1.0, 2.3e-16);
    EXPECT_LE(rCosAngleV2(&a, &a), 1.0);  // never past 1, where no angle is
  }
  const VECTOR2D zero, unit(1, 0);
  const VECTOR3D zero3, unit3(0, 0, 1);
  EXPECT_TRUE(std::isnan(rCosAngleV2(&zero, &unit)));
  EXPECT_TRUE(std::isnan(rCosAngleV3(&zero3, &unit3)));
  EXPECT_EQ(rAbsSquareV2(&unit), 1.0);
  // Far from the origin the chordal metric neither overflows nor vanishes: 2e300/(1e300 1e300).
  const VECTOR3D far(1e300, 0, 0), opposite(-1e300, 0, 0);
  EXPECT_NEAR(rChordalMetricV3(&far, &opposite), 2e-300, 1e-315);
  EXPECT_EQ(rScalarProductV3(&unit3, &unit3), 1.0);
}

TEST(Vectors, PtolemysExcess) {
  // A square is cyclic: equality. Four collinear points in order: equality as well.
  const VECTOR2D s1(0, 0), s2(1, 0), s3(1, 1), s4(0, 1);
  EXPECT_NEAR(rPtolemysExcessV2(&s1, &s2, &s3, &s4), 0.0, 1e-15);
  const VECTOR3D c1(0, 0, 0), c2(1, 1, 1), c3(3, 3, 3), c4(6, 6, 6);
  EXPECT_NEAR(rPtolemysExcessV3(&c1, &c2, &c3, &c4), 0.0, 1e-13);
  // A point off the circle makes the sum exceed the product of the diagonals.
  const VECTOR2D inside(0.5, 0.5);
  EXPECT_GT(rPtolemysExcessV2(&s1, &s2, &s3, &inside), 0.0);
  const f64 q1[] = {0, 0}, q2[] = {1, 0}, q3[] = {1, 1}, q4[] = {0, 1};
  EXPECT_NEAR(rPtolemysExcessV(2, VECTORnD(2, q1), VECTORnD(2, q2), VECTORnD(2, q3), VECTORnD(2, q4)), 0.0, 1e-15);
  EXPECT_TRUE(std::isnan(rPtolemysExcessV(2, VECTORnD(2, q1), VECTORnD(1, q2), VECTORnD(2, q3), VECTORnD(2, q4))));
  EXPECT_EQ(rPtolemysExcess(1, 2, 3, 4, 5, 6), 3.0 + 8.0 - 30.0);
}

TEST(Triangles, DocumentedCases) {
  const f64 nan = std::numeric_limits<f64>::quiet_NaN();
  struct Case {
    const char* name;
    f64 got, want;
  } cases[] = {
      {"area 3 4 5", rTriangleArea(3, 4, 5), 6},
      {"area 1 1 3", rTriangleArea(1, 1, 3), nan},
      {"acos 5 3 4", rTriangleAcos(5, 3, 4), 0},
      {"asin 5 3 4", rTriangleAsin(5, 3, 4), 1},
      {"acos 1 1 3", rTriangleAcos(1, 1, 3), nan},
      {"acos b 0", rTriangleAcos(1, 0, 1), nan},
      {"asin 1 1 3", rTriangleAsin(3, 1, 1), nan},
      {"median 2 2 2", rTriangleMedian(2, 2, 2), std::sqrt(3.0)},
      {"centroid 2 2 2", rTriangleA2Centroid(2, 2, 2), 2 / std::sqrt(3.0)},
      {"median negative", rTriangleMedian(10, 1, 1), nan},
      {"excess 1 1 3", rTriangularExcess(1, 1, 3), 1},
      {"excess 3 4 5", rTriangularExcess(3, 4, 5), -2},
      // A needle: Heron's s - a would lose half the digits of the area.
      {"needle area", rTriangleArea(1e-8, 1, 1), 5e-9},
      {"needle sine", rTriangleAsin(1e-8, 1, 1), 1e-8},
      {"ellipse 2 1", rEllipsePerimeter(2, 1), rEllipsePerimeter(1, 2)},
      {"circle", rEllipsePerimeter(1, 1), 2 * kPi},
      {"flat", rEllipsePerimeter(0, 1), 4},
      {"negative axis", rEllipsePerimeter(-1, 2), nan},
      {"point", rEllipsePerimeter(0, 0), 0},
  };
  for (const Case& c : cases) {
    if (std::isnan(c.want)) {
      EXPECT_TRUE(std::isnan(c.got)) << c.name;
    } else {
      EXPECT_NEAR(c.got, c.want, 4e-16 * std::fabs(c.want) + 1e-16) << c.name;
    }
  }
}

TEST(Vectors, PointsProductsAndRotations) {
  const VECTOR2D p1(0, 0), p2(2, 4);
  VECTOR2D mid;
  EXPECT_EQ(rTwoPointsMnf2D(&p1, &p2, 0.5, &mid), &mid);
  EXPECT_TRUE(mid.x == 1 && mid.y == 2);
  const VECTOR3D q1(1, 1, 1), q2(3, 1, -1);
  VECTOR3D third;
  rTwoPointsMnf3D(&q1, &q2, 0.25, &third);
  EXPECT_TRUE(third.x == 1.5 && third.y == 1 && third.z == 0.5);
  VECTOR3D x(1, 0, 0);
  const VECTOR3D y(0, 1, 0);
  vVectorProductV3(&x, &y);
  EXPECT_TRUE(x.x == 0 && x.y == 0 && x.z == 1);
  VECTOR2D r(1, 0);
  vRotateV2(&r, kPi / 2);
  EXPECT_EQ(r.x, 6.123233995736766e-17);
  EXPECT_EQ(r.y, 1.0);
  VECTOR3D v(1, 2, 3);
  vRotateByZV3(&v, kPi);
  EXPECT_NEAR(v.x, -1, 1e-15);
  EXPECT_NEAR(v.y, -2, 1e-15);
  EXPECT_EQ(v.z, 3.0);
  VECTOR3D w(1, 2, 3);
  vRotateByXV3(&w, kPi / 2);  // (y, z) -> (-z, y)
  EXPECT_NEAR(w.y, -3, 1e-15);
  EXPECT_NEAR(w.z, 2, 1e-15);
  EXPECT_EQ(w.x, 1.0);
  VECTOR3D u(1, 2, 3);
  vRotateByYV3(&u, kPi / 2);  // x' = -z, z' = x
  EXPECT_NEAR(u.x, -3, 1e-15);
  EXPECT_NEAR(u.z, 1, 1e-15);
  VECTOR2D n(3, 4);
  vVersorV2(&n);
  EXPECT_NEAR(n.x, 0.6, 1e-16);
  VECTOR3D zero;
  vVersorV3(&zero);
  EXPECT_TRUE(std::isnan(zero.x));
  vChangeSignV2(&n);
  EXPECT_NEAR(n.y, -0.8, 1e-16);
  VECTOR3D m(1, -2, 0);
  EXPECT_EQ(vChangeSignV3(&m), &m);
  EXPECT_TRUE(m.x == -1 && m.y == 2 && std::signbit(m.z));
  const VECTOR2D e(3, -1);
  EXPECT_EQ(rScalarProductV2(&p2, &e), 2.0);  // 2 * 3 + 4 * (-1)
  EXPECT_EQ(rScalarProductV2(&e, &e), 10.0);
}

std::string Real(f64 x, i32 digits) {
  wch text[64];
  RealToBuffer(x, text, digits, 10);
  return Narrow(text);
}

TEST(Vectors, TextForms) {
  wch buffer[256];
  const VECTOR2D a(1.5, -2);
  const std::string two = "[" + Real(1.5, 3) + "; " + Real(-2, 3) + "]";
  EXPECT_EQ(v2ToBuffer(&a, buffer, 3, u"[/; /]"), two.size());
  EXPECT_EQ(Narrow(buffer), two);
  const VECTOR3D b(1, 2, 3);
  v3ToBuffer(&b, buffer, 1, u"/,/,/ and / left");
  // A "/" beyond the components stays as it is.
  EXPECT_EQ(Narrow(buffer), Real(1, 1) + "," + Real(2, 1) + "," + Real(3, 1) + " and / left");
  const f64 values[] = {1, 2, 3};
  const std::string three = "(" + Real(1, 1) + ", " + Real(2, 1) + ", " + Real(3, 1) + ")";
  EXPECT_EQ(vToBuffer(3, VECTORnD(3, values), buffer, 1, u"(, )"), three.size());
  EXPECT_EQ(Narrow(buffer), three);
  // More components than the vector holds: refused with an empty text.
  EXPECT_EQ(vToBuffer(5, VECTORnD(3, values), buffer, 1, u"(, )"), 0u);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(Narrow(buffer + 0), "");
  vToBuffer(2, VECTORnD(3, values), buffer, 1, u"(, )");
  EXPECT_EQ(Narrow(buffer), "(" + Real(1, 1) + ", " + Real(2, 1) + ")");
  // However many digits are asked for, no more than a double carries are written.
  const u64 n = vToBuffer(1, VECTORnD(1, values), buffer, 4000000000u, u"(, )");
  EXPECT_EQ(Narrow(buffer), "(" + Real(1, 17) + ")");
  EXPECT_LT(n, 64u);
}

}  // namespace
