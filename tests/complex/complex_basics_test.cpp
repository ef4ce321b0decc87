/*
 * Checks the complex constants, mixed real and complex operators, self-assignment and a few
 * three-dimensional vector operations, each on values whose results are exact or nearly so.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "complex/complex.h"
#include "runtime/special_reals.h"
#include "scalar/vector3d.h"

namespace {

TEST(ComplexBasics, ConstantsBuiltAfterTheSpecialReals) {
  // The NaN constant is compared bit for bit rather than with isnan, so each part must carry
  // exactly this pattern.
  EXPECT_EQ(std::bit_cast<u64>(ComplexNaN.re), 0x7FF8000000000000u);
  EXPECT_EQ(std::bit_cast<u64>(ComplexNaN.im), 0x7FF8000000000000u);
  EXPECT_EQ(ComplexOne.re, 1.0);
  EXPECT_EQ(ComplexI.im, 1.0);
  EXPECT_EQ(ComplexMinusOne.re, -1.0);
  EXPECT_EQ(ComplexZero.re + ComplexZero.im, 0.0);
}

TEST(ComplexBasics, MixedOperators) {
  COMPLEX z(3.0, 4.0);
  // 25 / (3 + 4i) = 25 (3 - 4i) / 25 = 3 - 4i, which is exact in doubles.
  COMPLEX a = 2.0 * z, b = z * 2.0, c = 1.0 + z, d = 25.0 / z;
  EXPECT_EQ(a.re, 6.0);
  EXPECT_EQ(b.im, 8.0);
  EXPECT_EQ(c.re, 4.0);
  EXPECT_EQ(c.im, 4.0);
  EXPECT_EQ(d.re, 3.0);
  EXPECT_EQ(d.im, -4.0);
  // cos(pi/2) rounds to a tiny nonzero value, so the real part is only near 0.
  COMPLEX e = ComplexExpI(M_PI / 2);
  EXPECT_NEAR(e.re, 0.0, 1e-16);
  EXPECT_EQ(e.im, 1.0);
  COMPLEX self(1.0, 2.0);
  // Assigning a value to itself must leave its parts intact.
  self = self;
  EXPECT_EQ(self.im, 2.0);
}

TEST(Vector3D, CrossProductAndScaling) {
  VECTOR3D x(1.0, 0.0, 0.0), y(0.0, 1.0, 0.0);
  VECTOR3D z = CrossProduct(x, y);
  EXPECT_EQ(z.z, 1.0);
  EXPECT_EQ(z.x, 0.0);
  VECTOR3D s = 2.0 * (x + y);
  s /= 4.0;
  EXPECT_EQ(s.x, 0.5);
  EXPECT_EQ((s * 2.0).y, 1.0);
  const f64 v[3] = {1, 2, 2};
  // 1 + 4 + 4 = 9: the square of the length, with no root taken.
  EXPECT_EQ(rAbsSquareV3(v), 9.0);
}

}  // namespace
