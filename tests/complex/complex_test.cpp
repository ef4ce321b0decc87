/*
 * Checks the COMPLEX value type and its free functions against std::complex<double> and exact
 * expected values: constants, arithmetic with complex, real and unsigned operands, integer powers,
 * square roots on both sides of the branch cut, polar forms, real-valued helpers, quadrants and
 * the three-step convergence test. Results that are exact in binary are compared with ==. Others
 * go through Near, whose tolerance scales with max(1, |want|). The shared kValues table feeds the
 * loops over arithmetic, powers, roots and polar forms.
 */
#include "complex/complex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

namespace {

using Std = std::complex<double>;

Std ToStd(COMPLEX z) { return Std(z.re, z.im); }

// Agreement part by part within a tolerance relative to the size of the expected value.
::testing::AssertionResult Near(COMPLEX got, Std want, double rel) {
  // With the scale floored at 1 the bound becomes absolute for small expected values: for want =
  // 1e-150 the bound is rel itself, so a result of 0 still passes.
  const double scale = std::max(1.0, std::abs(want));
  // Each part is checked on its own against the same bound, so a large real part also widens the
  // tolerance on a small imaginary part.
  if (std::abs(got.re - want.real()) <= rel * scale && std::abs(got.im - want.imag()) <= rel * scale)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.re << ", " << got.im << ") want (" << want.real() << ", "
                                       << want.imag() << ")";
}

// Values on and around the axes, the branch cut of the square root (the negative real axis),
// zeros of both signs, tiny and large magnitudes.
const std::vector<COMPLEX> kValues = {
    {0.0, 0.0},   {1.0, 0.0},     {-1.0, 0.0},   {0.0, 1.0},    {0.0, -1.0},    {1.0, 2.0},
    {3.0, -4.0},  {-4.0, 0.0},    {-2.5, 1e-12}, {-2.5, -1e-12}, {0.5, -0.25},  {-3.0, -3.0},
    {1e-150, 2e-150}, {1e150, -3e150}, {-7.0, 0.1}, {0.0, -9.0},
};

TEST(Complex, ConstructionComparisonAndConstants) {
  EXPECT_TRUE(COMPLEX() == COMPLEX(0.0, 0.0));
  EXPECT_TRUE(COMPLEX(2.5) == COMPLEX(2.5, 0.0));
  EXPECT_TRUE(COMPLEX(-7) == COMPLEX(-7.0, 0.0));
  COMPLEX a(1.0, 2.0);
  // Assigning a value to itself through a reference must leave it unchanged.
  COMPLEX& same = a;
  a = same;
  EXPECT_TRUE(a == COMPLEX(1.0, 2.0));
  // Equality is false for the NaN constant compared with itself, as it is for NaN doubles.
  EXPECT_FALSE(ComplexNaN == ComplexNaN);
  EXPECT_TRUE(ComplexOne == COMPLEX(1.0, 0.0));
  EXPECT_TRUE(ComplexI == COMPLEX(0.0, 1.0));
  EXPECT_TRUE(ComplexMinusOne == COMPLEX(-1.0, 0.0));
  EXPECT_TRUE(ComplexTwo == COMPLEX(2.0, 0.0));
  EXPECT_TRUE(ComplexMinusI == COMPLEX(0.0, -1.0));
  EXPECT_TRUE(ComplexZero == COMPLEX());
  EXPECT_TRUE(std::isnan(ComplexNaN.re) && std::isnan(ComplexNaN.im));
}

TEST(Complex, ArithmeticAgainstStdComplex) {
  for (COMPLEX a : kValues) {
    for (COMPLEX b : kValues) {
      const Std sa = ToStd(a), sb = ToStd(b);
      EXPECT_TRUE(Near(a + b, sa + sb, 1e-15));
      EXPECT_TRUE(Near(a - b, sa - sb, 1e-15));
      EXPECT_TRUE(Near(a * b, sa * sb, 1e-15));
      // The unscaled quotient overflows for the largest divisor; std scales, so compare only
      // where d = |b|^2 is an ordinary number.
      const double d = b.re * b.re + b.im * b.im;
      // Three divisors of kValues fall outside the range: 0 (d = 0), 1e-150 + 2e-150i (d = 5e-300)
      // and 1e150 - 3e150i (d = 1e301).
      if (d > 1e-290 && d < 1e290) {
        EXPECT_TRUE(Near(a / b, sa / sb, 1e-14));
      }
      // Compound assignment must give bit-identical results to the binary operators, so == is used
      // here rather than Near.
      COMPLEX c = a;
      c += b;
      EXPECT_TRUE(c == a + b);
      c = a;
      c *= b;
      EXPECT_TRUE(c == a * b);
    }
  }
}

TEST(Complex, MixedOperandsTable) {
  struct Case {
    const char* what;
    COMPLEX got, want;
  } cases[] = {
      {"(1,2)*(3,4)", COMPLEX(1, 2) * COMPLEX(3, 4), COMPLEX(-5, 10)},
      {"2/(0,1)", 2.0 / COMPLEX(0, 1), COMPLEX(0, -2)},
      {"-a", -COMPLEX(1, -2), COMPLEX(-1, 2)},
      {"a+r", COMPLEX(1, 2) + 0.5, COMPLEX(1.5, 2)},
      {"r+a", 0.5 + COMPLEX(1, 2), COMPLEX(1.5, 2)},
      {"a-r", COMPLEX(1, 2) - 0.5, COMPLEX(0.5, 2)},
      {"r-a", 0.5 - COMPLEX(1, 2), COMPLEX(-0.5, -2)},
      {"a*r", COMPLEX(1, 2) * 3.0, COMPLEX(3, 6)},
      {"r*a", 3.0 * COMPLEX(1, 2), COMPLEX(3, 6)},
      {"a*n", COMPLEX(1, 2) * u64{3}, COMPLEX(3, 6)},
      {"n*a", u64{3} * COMPLEX(1, 2), COMPLEX(3, 6)},
      {"a*2^64-1", COMPLEX(1, 0) * ~u64{0}, COMPLEX(18446744073709551615.0, 0)},
      {"a/r", COMPLEX(3, 6) / 3.0, COMPLEX(1, 2)},
      {"a/n", COMPLEX(3, 6) / u64{3}, COMPLEX(1, 2)},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.got == c.want) << c.what;
  // (1+2i)/(3+4i) = (1+2i)(3-4i)/25 = (11+2i)/25 = 0.44 + 0.08i, which is not exact in binary and
  // so goes through Near.
  EXPECT_TRUE(Near(COMPLEX(1, 2) / COMPLEX(3, 4), Std(0.44, 0.08), 1e-16));
  COMPLEX z(3, 6);
  z /= 3.0;
  EXPECT_TRUE(z == COMPLEX(1, 2));
  z *= 2.0;
  EXPECT_TRUE(z == COMPLEX(2, 4));
  z /= u64{4};
  EXPECT_TRUE(z == COMPLEX(0.5, 1));
}

TEST(Complex, DivisionByZeroGivesNaNPartsWithoutFault) {
  const COMPLEX q = COMPLEX(1, 1) / COMPLEX(0, 0);
  EXPECT_TRUE(std::isnan(q.re) && std::isnan(q.im));
  // For a real numerator the test accepts either NaN or infinity in the real part.
  const COMPLEX r = 1.0 / COMPLEX(0, 0);
  EXPECT_TRUE(std::isnan(r.re) || std::isinf(r.re));
}

// Powers against repeated multiplication in std::complex.
TEST(Complex, IntegerPowersAgainstStdComplex) {
  for (COMPLEX z : kValues) {
    // Moduli above 1e100, or nonzero below 1e-100, are skipped because their twelfth powers
    // (around 1e1800 or 1e-1800) leave double range.
    if (std::abs(ToStd(z)) > 1e100 || (std::abs(ToStd(z)) < 1e-100 && std::abs(ToStd(z)) > 0)) continue;
    Std want(1.0, 0.0);
    for (u64 n = 0; n <= 12; ++n) {
      EXPECT_TRUE(Near(ComplexPowerU(z, n), want, 1e-13)) << "n=" << n;
      EXPECT_TRUE(Near(ComplexPowerI(z, static_cast<i64>(n)), want, 1e-13)) << "n=" << n;
      // Negative exponents are skipped for zero, whose reciprocal is not finite.
      if (z.re != 0.0 || z.im != 0.0) {
        const Std inv = Std(1.0, 0.0) / want;
        EXPECT_TRUE(Near(ComplexPowerI(z, -static_cast<i64>(n)), inv, 1e-13)) << "n=-" << n;
      }
      // want holds z^n before this product, so n runs from z^0 = 1 up to z^12 built by repeated
      // products.
      want *= ToStd(z);
    }
  }
}

TEST(Complex, PowerEdgeCases) {
  EXPECT_TRUE(ComplexPowerU(COMPLEX(0, 0), 0) == COMPLEX(1, 0));
  const COMPLEX nan0 = ComplexPowerU(ComplexNaN, 0);
  // A zero exponent yields exactly 1 even for a NaN base.
  EXPECT_TRUE(nan0 == COMPLEX(1, 0));
  // (1+i)^2 = 2i and (2i)^2 = -4, so (1+i)^5 = -4(1+i) = -4 - 4i, exact.
  EXPECT_TRUE(ComplexPowerU(COMPLEX(1, 1), 5) == COMPLEX(-4, -4));
  EXPECT_TRUE(ComplexPowerI(COMPLEX(0, 1), -1) == COMPLEX(0, -1));
  // (2i)^-2 = 1/(2i)^2 = 1/(-4) = -0.25.
  EXPECT_TRUE(ComplexPowerI(COMPLEX(0, 2), -2) == COMPLEX(-0.25, 0));
  // The most negative exponent is taken as 2^63: 1^(2^63) = 1, (-1)^(2^63) = 1.
  EXPECT_TRUE(ComplexPowerI(COMPLEX(-1, 0), std::numeric_limits<i64>::min()) == COMPLEX(1, 0));
  // A negative power of zero must not be finite; whether it is infinite or NaN is left open.
  const COMPLEX inf = ComplexPowerI(COMPLEX(0, 0), -3);
  EXPECT_FALSE(std::isfinite(inf.re) && std::isfinite(inf.im));
  // Large exponents of a unit value stay on the unit circle.
  const COMPLEX u = ComplexPowerU(ComplexExpI(0.001), 1000);
  // exp(0.001i)^1000 is exp(i), the unit point at angle 1 radian; the looser 1e-12 tolerance
  // allows for rounding in the 1000th power.
  EXPECT_TRUE(Near(u, std::polar(1.0, 1.0), 1e-12));
}

TEST(Complex, SquareRootsAgainstStdComplex) {
  for (COMPLEX z : kValues) {
    const Std want = std::sqrt(ToStd(z));
    // The expected values make choices 0 and 2 give the principal root, and 1 and 7 its negative.
    EXPECT_TRUE(Near(ComplexSqrt(z, 0), want, 1e-15));
    EXPECT_TRUE(Near(ComplexSqrt(z, 2), want, 1e-15));
    EXPECT_TRUE(Near(ComplexSqrt(z, 1), -want, 1e-15));
    EXPECT_TRUE(Near(ComplexSqrt(z, 7), -want, 1e-15));
    const COMPLEX r = ComplexSqrt(z, 0);
    // Squaring the principal root must give back z.
    EXPECT_TRUE(Near(r * r, ToStd(z), 1e-14));
  }
  // On the cut itself the sign of the zero imaginary part chooses the side, as in the C
  // library: -4 + 0i has the root +2i, -4 - 0i the root -2i, both exact.
  EXPECT_TRUE(ComplexSqrt(COMPLEX(-4.0, 0.0), 0) == COMPLEX(0, 2));
  const COMPLEX below = ComplexSqrt(COMPLEX(-4.0, -0.0), 0);
  EXPECT_TRUE(below == COMPLEX(0, -2));
  // The real part of the lower root must be +0; == alone cannot tell +0 from -0.
  EXPECT_FALSE(std::signbit(below.re));
  // Choice 1 negates the upper root 2i; since -0.0 == 0.0, this comparison does not check the sign
  // of that zero.
  EXPECT_TRUE(ComplexSqrt(COMPLEX(-4.0, 0.0), 1) == COMPLEX(-0.0, -2));
  EXPECT_TRUE(ComplexSqrt(COMPLEX(0, 0), 0) == COMPLEX(0, 0));
  const COMPLEX n = ComplexSqrt(ComplexNaN, 0);
  EXPECT_TRUE(std::isnan(n.re) && std::isnan(n.im));
}

TEST(Complex, PolarFormsAgainstStdComplex) {
  const double radii[] = {0.0, 1.0, 2.5, 1e-200, 1e200};
  // The angles include ±pi, pi/2 and 100, which lies far outside one turn.
  const double angles[] = {0.0, 0.5, -0.5, 3.141592653589793, -3.141592653589793, 1.5707963267948966, 100.0};
  for (double r : radii) {
    for (double t : angles) {
      EXPECT_TRUE(Near(ComplexPolar(r, t), std::polar(r, t), 1e-15)) << r << " " << t;
    }
  }
  for (double t : angles) EXPECT_TRUE(Near(ComplexExpI(t), std::polar(1.0, t), 1e-16));
  for (COMPLEX z : kValues) {
    EXPECT_NEAR(cAbs(&z), std::abs(ToStd(z)), 1e-15 * std::abs(ToStd(z)));
    // Exact agreement with std::arg is asserted only off the negative real axis, where the sign of
    // a zero imaginary part decides the result (see ArgumentRange).
    if (z.im != 0.0 || z.re >= 0.0) {
      EXPECT_DOUBLE_EQ(cArg(&z), std::arg(ToStd(z)));
    }
    // Rebuilding z from its modulus and argument must give z back.
    EXPECT_TRUE(Near(ComplexPolar(cAbs(&z), cArg(&z)), ToStd(z), 1e-15));
  }
}

TEST(Complex, ArgumentRange) {
  struct Case {
    COMPLEX z;
    double want;
  } cases[] = {
      {{-1, 0}, M_PI}, {{-1, -0.0}, M_PI}, {{0, -1}, -M_PI / 2}, {{0, 0}, 0.0}, {{-0.0, 0.0}, 0.0},
      {{-1, -1e-300}, -M_PI}, {{1, 1}, M_PI / 4},
  };
  // Unlike std::arg, -1 - 0i is expected to give +pi and -0 + 0i to give 0, while -1 - 1e-300i
  // lies within 1e-15 of -pi.
  for (const auto& c : cases) EXPECT_NEAR(cArg(&c.z), c.want, 1e-15) << c.z.re << " " << c.z.im;
}

TEST(Complex, RealValuedFunctions) {
  const COMPLEX z(3, -4), w(-1, 2), big(3e200, 4e200);
  EXPECT_EQ(cAbs(&z), 5.0);
  // 3e200 and 4e200 squared are 9e400 and 1.6e401, beyond double range, yet the modulus must come
  // out as 5e200.
  EXPECT_DOUBLE_EQ(cAbs(&big), 5e200);
  EXPECT_EQ(cAbs2(&z), 25.0);
  EXPECT_EQ(cReal(&z), 3.0);
  EXPECT_EQ(cImag(&z), -4.0);
  EXPECT_EQ(cNormL1(&z), 7.0);
  // From 3-4i to -1+2i the differences are 4 and -6: Euclidean sqrt(52), L1 10, squared 52.
  EXPECT_DOUBLE_EQ(cDistance(&z, &w), std::sqrt(16.0 + 36.0));
  EXPECT_EQ(cDistanceL1(&z, &w), 10.0);
  EXPECT_EQ(cDistanceSquare(&z, &w), 52.0);

  COMPLEX n(3, 4);
  // cNormalize returns the old modulus and scales the value in place to unit length: 3+4i becomes
  // 0.6+0.8i.
  EXPECT_EQ(cNormalize(&n), 5.0);
  EXPECT_DOUBLE_EQ(n.re, 0.6);
  EXPECT_DOUBLE_EQ(n.im, 0.8);
  COMPLEX zero(0, 0);
  // A zero value gives modulus 0 and stays zero rather than turning into NaN.
  EXPECT_EQ(cNormalize(&zero), 0.0);
  EXPECT_TRUE(zero == COMPLEX(0, 0));
}

TEST(Complex, QuadrantsAndAngles) {
  struct Case {
    COMPLEX z;
    u32 quadrant;
  } cases[] = {{{1, 1}, 0}, {{-1, 1}, 1}, {{-1, -1}, 3}, {{1, -1}, 2}, {{-0.0, 5}, 0}, {{0, -0.0}, 0}};
  // The expected numbers read as bit 0 for a negative real part and bit 1 for a negative imaginary
  // part; -0.0 does not count as negative.
  for (const auto& c : cases) EXPECT_EQ(cQuadrant(&c.z), c.quadrant) << c.z.re << " " << c.z.im;

  const COMPLEX a(1, 0), b(0, 1), c(-1, 0.1), d(2, 3), e(0, 3);
  // 1 and i, at exactly 90 degrees, are expected to count as acute; 1 and -1+0.1i, with dot
  // product -1, are not.
  EXPECT_TRUE(cIsAngleAcute(&a, &b));
  EXPECT_FALSE(cIsAngleAcute(&a, &c));
  EXPECT_TRUE(cAreInSameQuadrant(&a, &d));
  EXPECT_TRUE(cAreInSameQuadrant(&b, &e));
  EXPECT_FALSE(cAreInSameQuadrant(&a, &c));
}

// The real parts are tested first; the imaginary history moves only when they agreed.
TEST(Complex, ConvergenceTestShiftsTheImaginaryHistoryOnlyAfterTheRealParts) {
  COMPLEX p1(1.0, 5.0), p2(1.0, 6.0), p3(9.0, 7.0);
  const COMPLEX z(1.0, 5.0);
  EXPECT_FALSE(cConvergenceTest3(&z, &p1, &p2, &p3, 1e-3));  // real parts differ (9 vs 1)
  EXPECT_TRUE(p1 == COMPLEX(1.0, 5.0));
  EXPECT_TRUE(p2 == COMPLEX(1.0, 6.0));
  EXPECT_TRUE(p3 == COMPLEX(1.0, 7.0));  // real history shifted, imaginary one not
  EXPECT_FALSE(cConvergenceTest3(&z, &p1, &p2, &p3, 1e-3));  // real parts agree, imaginary do not
  // The second call shifts the imaginary history: p3 takes p2's 6, and p2 and p1 take 5.
  EXPECT_TRUE(p3 == COMPLEX(1.0, 6.0));
  EXPECT_TRUE(p1 == COMPLEX(1.0, 5.0));
  // The oldest imaginary slot still holds 6, so this call fails and shifts it out; only then are
  // all three imaginary parts 5.
  EXPECT_FALSE(cConvergenceTest3(&z, &p1, &p2, &p3, 1e-3));
  EXPECT_TRUE(cConvergenceTest3(&z, &p1, &p2, &p3, 1e-3));
  const COMPLEX far(1.0, 50.0);
  EXPECT_FALSE(cConvergenceTest3(&far, &p1, &p2, &p3, -1.0));  // absolute tolerance 1
}

}  // namespace
