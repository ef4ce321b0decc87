/*
 * Checks the special-value constants and helpers of the real-number runtime against exact bit
 * patterns, mathematical definitions and tables of inputs with their expected outputs. Constants
 * are compared by their raw 64-bit patterns, so signed zeros and NaN payloads cannot hide behind
 * floating-point equality. An error code travels inside a NaN and is checked in both directions.
 * The comparison, rounding, period, mantissa and power helpers are each driven through NaN,
 * infinity, zero, negative periods and results outside the finite range.
 */
#include "runtime/special_reals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

// Reinterpreting the bits makes -0.0 differ from 0.0 and lets a NaN equal itself; failure messages
// then print the pattern as an integer.
u64 Bits(f64 x) { return std::bit_cast<u64>(x); }

TEST(SpecialReals, ExactBitPatterns) {
  struct Case { const char* name; f64 value; u64 bits; } cases[] = {
      {"___NAN", ___NAN, 0x7FF8000000000000}, {"___PlsINF", ___PlsINF, 0x7FF0000000000000},
      {"___MnsINF", ___MnsINF, 0xFFF0000000000000}, {"___EpsReal", ___EpsReal, 0x3CB0000000000000},
      {"___2EpsReal", ___2EpsReal, 0x3CC0000000000000}, {"___5EpsReal", ___5EpsReal, 0x3CD4000000000000},
      {"___SqrtEpsReal", ___SqrtEpsReal, 0x3E50000000000000},
      {"___Root3EpsReal", ___Root3EpsReal, 0x3ED965FEA53D6E3D},
      {"___Root4EpsReal", ___Root4EpsReal, 0x3F20000000000000},
      {"___Root5EpsReal", ___Root5EpsReal, 0x3F48406003B2AE5C},
      {"___LnEpsReal", ___LnEpsReal, 0xC04205966F2B4F12}, {"___MaxReal", ___MaxReal, 0x7FEFFFFFFFFFFFFF},
      {"___SqrtMaxReal", ___SqrtMaxReal, 0x5FF0000000000000},
      {"___Root3MaxReal", ___Root3MaxReal, 0x554428A2F98D728B},
      {"___Root4MaxReal", ___Root4MaxReal, 0x4FF0000000000000},
      {"___Root5MaxReal", ___Root5MaxReal, 0x4CBBDB8CDADBE120},
      {"___LnMaxReal", ___LnMaxReal, 0x40862E42FEFA39EF}, {"___MinReal", ___MinReal, 0x0004000000000000},
      {"___SqrtMinReal", ___SqrtMinReal, 0x1FF0000000000000},
      {"___LnMinReal", ___LnMinReal, 0xC0862E42FEFA39EF},
      {"___MinRegularReal", ___MinRegularReal, 0x0330000000000000}};
  for (const auto& c : cases) EXPECT_EQ(Bits(c.value), c.bits) << c.name;
}

TEST(SpecialReals, ConstantsMatchTheirDefinitions) {
  // The patterns above encode these quantities; check them from mathematics as well.
  EXPECT_EQ(___EpsReal, std::ldexp(1.0, -52));
  EXPECT_EQ(___5EpsReal, 5 * std::ldexp(1.0, -52));
  EXPECT_NEAR(___Root3EpsReal, std::cbrt(___EpsReal), 1e-21);
  EXPECT_NEAR(___Root5EpsReal, std::pow(___EpsReal, 0.2), 1e-18);
  EXPECT_DOUBLE_EQ(___LnEpsReal, -52 * std::log(2.0));
  EXPECT_EQ(___MaxReal, std::numeric_limits<f64>::max());
  EXPECT_DOUBLE_EQ(___Root3MaxReal, std::cbrt(___MaxReal));
  EXPECT_NEAR(___Root5MaxReal / std::pow(___MaxReal, 0.2), 1.0, 1e-14);  // 0.2 itself is rounded
  EXPECT_DOUBLE_EQ(___LnMaxReal, std::log(___MaxReal));
  EXPECT_EQ(___LnMinReal, -___LnMaxReal);
  EXPECT_EQ(___MinReal, std::ldexp(1.0, -1024));
  EXPECT_EQ(___MinRegularReal, std::ldexp(1.0, -972));
}

TEST(SpecialReals, NanTests) {
  const f64 nanWithPayload = std::bit_cast<f64>(u64{0x7FF0000000000001});
  // By this table rIsNAN is true for both infinities and for error values as well as for NaN; only
  // the pls and mns columns single out the two infinities.
  struct Case { f64 x; bool isNan, pls, mns; } cases[] = {
      {___NAN, true, false, false}, {___PlsINF, true, true, false}, {___MnsINF, true, false, true},
      {nanWithPayload, true, false, false}, {rSetERR(73), true, false, false}, {0.0, false, false, false},
      {-0.0, false, false, false}, {___MaxReal, false, false, false}, {___MinReal, false, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(rIsNAN(c.x), c.isNan) << Bits(c.x);
    EXPECT_EQ(rIsNotNAN(c.x), !c.isNan) << Bits(c.x);
    EXPECT_EQ(rIsPlsINF(c.x), c.pls) << Bits(c.x);
    EXPECT_EQ(rIsMnsINF(c.x), c.mns) << Bits(c.x);
  }
  f64 p = 1;
  rSetNAN(&p);
  EXPECT_EQ(Bits(p), 0x7FF8000000000000u);
  rSetPlsINF(&p);
  EXPECT_TRUE(rIsPlsINF(p));
  rSetMnsINF(&p);
  EXPECT_TRUE(rIsMnsINF(p));
}

TEST(SpecialReals, ErrorValueRoundTrip) {
  for (u32 code : {0u, 1u, 26u, 73u, 0x80001u, 0xFFFFFFFFu}) {
    const f64 e = rSetERR(code);
    // The code fills the low 32 bits under the fixed top pattern: code 73 gives
    // 0xFFFF000000000049. Even code 0 stays a NaN, because the top 16 bits are all set.
    EXPECT_EQ(Bits(e), 0xFFFF000000000000u | code);
    EXPECT_TRUE(rIsNAN(e));
    EXPECT_EQ(rGetERR(e), code);
  }
  EXPECT_EQ(rGetERR(___NAN), 0u);
  EXPECT_EQ(rGetERR(___PlsINF), 0u);
  EXPECT_EQ(rGetERR(1.5), 0u);
}

TEST(Comparison, ToleranceTests) {
  // rCompare returns 1, 0 or -1, with values inside the tolerance reported as 0; a tolerance of 0
  // still tells 1 from 1 + 1e-9.
  EXPECT_EQ(rCompare(-1, -2, 0), 1);
  EXPECT_EQ(rCompare(-2, -1, 0), -1);
  EXPECT_EQ(rCompare(1, 1.05, 0.05), 0);
  EXPECT_EQ(rCompare(0, 0, 0), 0);
  EXPECT_EQ(rCompare(1, 1 + 1e-9, 0), -1);
  EXPECT_EQ(rCompareTo0(-0.5, 0.1), -1);
  EXPECT_EQ(rCompareTo0(0.05, 0.1), 0);
  EXPECT_EQ(rCompareTo0(0.5, 0.1), 1);
  EXPECT_TRUE(rIsZeroAbs(___NAN, 1));
  EXPECT_FALSE(rIsDifferentAbs(___NAN, 0, 1));
  EXPECT_TRUE(rIsDifferentAbs(1, 1.2, 0.1));
  EXPECT_FALSE(rIsDifferentRel(100, 101, 0.01));
  EXPECT_TRUE(rIsDifferentRel(100, 102, 0.01));
  EXPECT_EQ(rKronDelta(2, 2, 0), 1.0);
  EXPECT_EQ(rKronDelta(2, 3, 0), 0.0);
  f64 p = 1.0;
  EXPECT_FALSE(rReplaceIfDifferentAbs(&p, 1.05, 0.1));
  EXPECT_EQ(p, 1.0);
  EXPECT_TRUE(rReplaceIfDifferentAbs(&p, 1.5, 0.1));
  EXPECT_EQ(p, 1.5);
  EXPECT_TRUE(rReplaceIfDifferentRel(&p, 3.0, 0.1));
  EXPECT_EQ(p, 3.0);
  // The bounds may come in either order and are inclusive, so 3 lies between 1 and 3, and 2
  // between 3 and 1.
  EXPECT_TRUE(rIsBetweenAtoB(2, 3, 1));
  EXPECT_TRUE(rIsBetweenAtoB(3, 1, 3));
  EXPECT_FALSE(rIsBetweenAtoB(4, 3, 1));
  EXPECT_TRUE(rHaveSameSign(0, -5));
  EXPECT_TRUE(rHaveSameSign(0, 5));
  EXPECT_FALSE(rHaveSameSign(-1, 5));
}

TEST(Comparison, IsIntegerWithoutUndefinedConversions) {
  // Only values that fit a signed 64-bit integer are accepted: -2^63 passes, while +2^63 and 1e300
  // fail even though every double that large is a whole number. NaN and infinity fail.
  struct Case { f64 x; bool want; } cases[] = {
      {0, true}, {-3, true}, {2.5, false}, {1e300, false}, {___NAN, false}, {___PlsINF, false},
      {-9223372036854775808.0, true}, {9223372036854775808.0, false}, {4503599627370497.0, true}};
  for (const auto& c : cases) EXPECT_EQ(rIsInteger(c.x), c.want) << c.x;
}

TEST(Helpers, SignsRoundingAndPeriods) {
  EXPECT_EQ(Bits(rAbs(-0.0)), Bits(-0.0));
  EXPECT_EQ(rAbs(-2), 2);
  // These helpers multiply by -1 raised to the second argument: 2·(-1)^3 is -2 and 2·(-1)^4 is 2.
  EXPECT_EQ(rByMin1toI(2, 3), -2);
  EXPECT_EQ(rByMin1toU(2, 4), 2);
  EXPECT_EQ(rMin1toI(7), -1);
  EXPECT_EQ(rMin1toU(0), 1);
  EXPECT_EQ(rRound(-2.5), -3);
  EXPECT_EQ(rCeil(1.2), 2);
  EXPECT_EQ(rFloor(-1.2), -2);
  EXPECT_EQ(rTrunc(-1.7), -1);
  EXPECT_EQ(rFmod(7, 3), 1);
  f64 ip = 0;
  EXPECT_EQ(rModf(-2.75, &ip), -0.75);
  EXPECT_EQ(ip, -2);
  EXPECT_EQ(rModf(2.5, nullptr), 0.5);

  // The remainder lands in [0, |period|) and base is x minus the remainder, so -7 with period 3
  // gives 2 and base -9. A negative period counts by its magnitude: 7 with -3 gives 1 and base 6.
  struct ModCase { f64 x, period, want, base; } mods[] = {
      {-0.25, 1, 0.75, -1}, {7, -3, 1, 6}, {-7, 3, 2, -9}, {6, 3, 0, 6}, {1e300, 1, 0, 1e300}};
  for (const auto& m : mods) {
    f64 base = 0;
    EXPECT_DOUBLE_EQ(rModuloPeriod(m.x, m.period, &base), m.want) << m.x;
    EXPECT_DOUBLE_EQ(base, m.base) << m.x;
  }
  EXPECT_EQ(rModuloOne(-0.25, &ip), 0.75);
  EXPECT_EQ(ip, -1);
  EXPECT_EQ(rModuloOne(___PlsINF, &ip), 0);
  EXPECT_TRUE(rIsPlsINF(ip));
  EXPECT_DOUBLE_EQ(rPhaseInPeriod(1.5, 2, nullptr), 1.5 * M_PI);
  EXPECT_EQ(rHzToRads(1), 6.283185307179586);
  EXPECT_EQ(rRadsToHz(6.283185307179586), 1);
  EXPECT_EQ(rHzToPeriod(4), 0.25);
  EXPECT_EQ(rPeriodToHz(4), 0.25);
  EXPECT_EQ(rPeriodToRads(1), 6.283185307179586);
  EXPECT_EQ(rRadsToPeriod(1), 6.283185307179586);
}

TEST(Helpers, MantissaAndExponent) {
  // The mantissa keeps the sign of x, its magnitude lies in [1, radix), and x = m·radix^e. For
  // example, 255 in radix 16 is 15.9375·16^1, and the smallest subnormal still splits into 1 and
  // -1074.
  struct Case { f64 x; u32 radix; f64 m; i32 e; } cases[] = {
      {1000, 10, 1.0, 3}, {-0.015, 10, -1.5, -2}, {8, 2, 1, 3}, {0.75, 2, 1.5, -1},
      {255, 16, 15.9375, 1}, {std::ldexp(1.0, -1074), 2, 1, -1074}};
  for (const auto& c : cases) {
    i32 e = 0;
    EXPECT_DOUBLE_EQ(rMantissaAndExponent(c.x, &e, c.radix), c.m) << c.x;
    EXPECT_EQ(e, c.e) << c.x;
    EXPECT_DOUBLE_EQ(rMultiplyByRadixToExponent(c.m, c.e, c.radix), c.x) << c.x;
  }
  i32 e = 5;
  EXPECT_TRUE(std::isnan(rMantissaAndExponent(3, &e, 1)));
  EXPECT_EQ(e, 0);
  EXPECT_EQ(rMantissaAndExponent(0, &e, 10), 0);
  // Zero has no exponent, so it reports the fixed exponent one above the most negative i32. Radix
  // 1 instead gives a NaN with exponent 0.
  EXPECT_EQ(e, static_cast<i32>(0x80000001u));
  EXPECT_TRUE(rIsPlsINF(rMantissaAndExponent(___PlsINF, &e, 10)));
  EXPECT_EQ(e, 0);
}

TEST(Powers, IntegerAndGeneral) {
  EXPECT_EQ(ruPower(___NAN, 0), 1);
  EXPECT_EQ(ruPower(3, 5), 243);
  EXPECT_EQ(ruPower(-2, 3), -8);
  EXPECT_EQ(ruPower(1.5, 20), 3486784401.0 / 1048576.0);  // exact: 3^20 fits 53 bits
  EXPECT_EQ(ruPower(2, 1100), ___PlsINF);                  // no overflow test, IEEE gives infinity
  EXPECT_TRUE(std::isnan(riPower(0, -1)));
  EXPECT_EQ(riPower(2, -3), 0.125);
  EXPECT_EQ(riPower(2, INT64_MIN), 0.0);
  // An exponent near zero gives exactly 1. A negative base counts by its magnitude, so (-2)^3
  // gives 8. Results are clamped to [___MinReal, ___MaxReal]: 0^2 gives ___MinReal, while 0^-2 and
  // 10^400 give ___MaxReal.
  EXPECT_EQ(rPow(7, 1e-17), 1);
  EXPECT_DOUBLE_EQ(rPow(-2, 2), 4);
  EXPECT_DOUBLE_EQ(rPow(-2, 3), 8);
  EXPECT_EQ(rPow(0, 2), ___MinReal);
  EXPECT_EQ(rPow(0, -2), ___MaxReal);
  EXPECT_EQ(rPow(10, 400), ___MaxReal);
  EXPECT_TRUE(std::isnan(rPow(___NAN, 2)));
}

}  // namespace
