/*
 * Checks the real elementary functions against a reference table, against exact conventions at
 * overflow, domain edges and signed zeros, and for smoothness where a routine changes method. Each
 * function is reached by its stringified name through one table of lambdas that take three
 * doubles, so a case row or a switch entry names a routine as a string and any argument the
 * routine doesn't use is ignored. Routines that also write through an output pointer appear twice:
 * once called with a null pointer, and once as "name.out" returning what was stored. A few tests
 * call routines directly for checks that don't fit the three-argument form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scalar/elementary.h"
#include "runtime/special_reals.h"
#include "tests/scalar/reference_check.h"

using namespace scalar_test;

namespace {

// Each element comes from the included file as a RefCase initializer, so the array length is
// whatever that file holds.
const RefCase kElementaryReference[] = {
#include "tests/scalar/elementary_reference.inc"
};

// Each macro builds one {name, evaluator} entry named by the stringified routine; the evaluator
// adapts the routine to the common (x, y, z) signature and drops the arguments it doesn't need.
#define UNARY(f) {#f, [](f64 x, f64, f64) { return f(x); }}
#define BINARY(f) {#f, [](f64 x, f64 y, f64) { return f(x, y); }}
// Integer orders travel as doubles in the table rows and reach the routine through AsU64 or AsI64.
#define WITH_U64(f) {#f, [](f64 x, f64 n, f64) { return f(x, AsU64(n)); }}
#define WITH_I64(f) {#f, [](f64 x, f64 n, f64) { return f(x, AsI64(n)); }}
// The first result with no output pointer, and the value stored through the pointer.
#define WITH_OUTPUT(f, out)                                        \
  {#f, [](f64 x, f64, f64) { return f(x, nullptr); }},             \
  {#f "." #out, [](f64 x, f64, f64) {                              \
     f64 second = -12345.0;                                        \
     f(x, &second);                                                \
     return second;                                                \
   }}

// Tests look routines up here by name, so a name in a case row or switch must match an entry
// exactly, including the ".sin", ".cos", ".sinh" or ".cosh" suffix of the pointer variants.
const EvaluatorTable& Elementary() {
  // A function-local static is built on the first call and reused afterwards. The WITH_OUTPUT
  // ".out" entries start their output at -12345.0, so a routine that leaves the pointer unwritten
  // shows that value. rSqrt1DivBplusAxA is written out by hand because it alone uses all three
  // arguments, in the order x, b, a.
  static const EvaluatorTable table = {
      UNARY(rExp), UNARY(rExp2), UNARY(rExpM1), UNARY(rExpT1), UNARY(rExpT2), WITH_U64(rExpt), UNARY(rExpSym),
      UNARY(rExpSym10), UNARY(rLog2), UNARY(rLog), UNARY(rLog10), UNARY(rLog1p), UNARY(rLogT1), UNARY(rLogSym),
      UNARY(rLogSym10), BINARY(rLogInBase), BINARY(rLogRatio), UNARY(rLogA), UNARY(rLogD),
      UNARY(rSqrt), UNARY(rSqrtA), UNARY(rSqrtD), UNARY(rSqrtT1),
      {"rSqrt1DivBplusAxA", [](f64 x, f64 b, f64 a) { return rSqrt1DivBplusAxA(x, b, a); }},
      UNARY(rCbrt), UNARY(rCbrtA), UNARY(rCbrtD), UNARY(rCbrtT1), WITH_U64(rRoot), BINARY(rSignedPower),
      WITH_I64(riAbsPower), WITH_I64(riSignedPower),
      UNARY(rSin), UNARY(rCos), UNARY(rTan), UNARY(rSec), UNARY(rTanD), UNARY(rTanA), UNARY(rTanT3),
      UNARY(rCosT2), UNARY(rCosT1), UNARY(rHsinc), UNARY(rSinc), UNARY(rSincNormalized), UNARY(rAsin),
      UNARY(rAtan), UNARY(rAcos), UNARY(rAtanD), BINARY(rAtanXY), BINARY(rAzimuth), BINARY(rAcotanXY),
      BINARY(rAcosXR), BINARY(rAsinXR), BINARY(rAcosXY), BINARY(rAsinXY),
      UNARY(rSinh), UNARY(rTanh), UNARY(rCosh), UNARY(rSech), UNARY(rAsinh), UNARY(rAcosh), UNARY(rAtanh),
      WITH_U64(rCoshNRatio), WITH_U64(rSinhNRatio),
      UNARY(rCosFromSin), UNARY(rSinFromCos), WITH_OUTPUT(rCosSinFromTan, sin), WITH_OUTPUT(rSinCosFromTan, cos),
      UNARY(rTan2XFromTanX), UNARY(rTanXFromTan2X), UNARY(rCoshFromSinh), UNARY(rSinhFromCosh),
      UNARY(rTanhFromCosh), UNARY(rTanhFromSinh), WITH_OUTPUT(rCoshSinhFromTanh, sinh),
      WITH_OUTPUT(rSinhCoshFromTanh, cosh),
  };
  return table;
}

constexpr f64 kPi = 3.141592653589793;
constexpr f64 kHalfPi = 1.5707963267948966;
// 0x1p-1024 is 2^-1024, below the smallest normal double 2^-1022, so it is subnormal; 4e-320 lies
// below it as well.
constexpr f64 kMinReal = 0x1p-1024;

// CheckReferenceTable pairs each RefCase row with its evaluator in Elementary() by name.
TEST(Elementary, AgreesWithReferenceWithinStatedTolerance) { CheckReferenceTable(kElementaryReference, Elementary()); }

// The overflow, domain and signed-zero conventions: exact results, NaN where the value is
// missing.
TEST(Elementary, OverflowAndDomainConventions) {
  // Each row is {routine name, x, y, z, exact expected value}, with unused arguments set to 0.
  // Overflowing exponentials give NaN rather than infinity: exp(709.79) exceeds the largest
  // double, whose logarithm is about 709.78. The rExpt rows show the truncated series: order 0
  // gives 1 for any x, and order 1 at 2.5 gives 1 + 2.5 = 3.5.
  const ExactCase cases[] = {
      {"rExp", 709.79, 0, 0, kNaN},
      {"rExp", -709.79, 0, 0, 0.0},
      {"rExp", kInf, 0, 0, kNaN},
      {"rExp", -kInf, 0, 0, 0.0},
      {"rExp", kNaN, 0, 0, kNaN},
      {"rExpM1", 1e-20, 0, 0, 1e-20},
      {"rExpM1", -0.0, 0, 0, -0.0},
      {"rExpM1", 710.0, 0, 0, kNaN},
      {"rExpM1", -kInf, 0, 0, -1.0},
      {"rExpT1", 0.0, 0, 0, 1.0},
      {"rExpT1", 710.0, 0, 0, kNaN},
      {"rExpT2", 0.0, 0, 0, 0.5},
      {"rExpT2", -0.0, 0, 0, 0.5},
      {"rExpt", 5.0, 0, 0, 1.0},
      {"rExpt", 2.5, 1, 0, 3.5},
      {"rExpt", kNaN, 4, 0, kNaN},
      {"rExpt", -kInf, 3, 0, -kInf},
      {"rExpSym", 0.0, 0, 0, std::exp(-1.0)},
      {"rExpSym", -0.0, 0, 0, std::exp(-1.0)},  // the test is x < 0
      {"rExpSym", -1e-300, 0, 0, -std::exp(-1.0)},
      {"rLog2", 0.0, 0, 0, kNaN},
      {"rLog2", -1.0, 0, 0, kNaN},
      {"rLog2", kMinReal, 0, 0, kNaN},
      {"rLog2", 4e-320, 0, 0, kNaN},  // subnormals at or below ___MinReal
      {"rLog2", kInf, 0, 0, kInf},
      {"rLog2", kNaN, 0, 0, kNaN},
      {"rLog", 0.0, 0, 0, kNaN},
      {"rLog", -1.0, 0, 0, kNaN},
      {"rLog", kMinReal, 0, 0, kNaN},
      {"rLog10", -0.0, 0, 0, kNaN},
      {"rLogT1", 0.0, 0, 0, 1.0},
      {"rLogT1", -1.0, 0, 0, kNaN},
      {"rLogT1", -2.0, 0, 0, kNaN},
      {"rLogInBase", 8.0, 0.0, 0, kNaN},
      {"rLogInBase", 8.0, -2.0, 0, kNaN},
      {"rLogInBase", 8.0, 1.0, 0, kInf},
      {"rLogRatio", 8.0, 1.0, 0, kNaN},
      {"rLogA", -1.0, 0, 0, kNaN},
      {"rLogA", 0.0, 0, 0, 0.0},
      {"rLogA", kInf, 0, 0, kInf},
      {"rLogD", 0.0, 0, 0, kInf},
      {"rLogD", -0.0, 0, 0, kInf},
      {"rLogD", -1e-310, 0, 0, -kInf},
      {"rSqrtT1", 0.0, 0, 0, 0.5},
      {"rSqrtT1", -2.0, 0, 0, kNaN},
      {"rCbrtT1", 0.0, 0, 0, 0.3333333333333333},
      {"rSqrtD", 0.0, 0, 0, kInf},
      {"rCbrtD", 0.0, 0, 0, kInf},
      {"rSqrt1DivBplusAxA", 1.0, -1.0, 0.0, kNaN},
      {"rSqrt1DivBplusAxA", 1.0, 1.0, -2.0, kNaN},
      {"rRoot", 8.0, 0, 0, kNaN},
      {"rRoot", -5.0, 1, 0, -5.0},
      {"rTanT3", kHalfPi, 0, 0, kNaN},
      {"rTanT3", -2.0, 0, 0, kNaN},
      {"rTanT3", 0.0, 0, 0, 0.3333333333333333},
      {"rTanT3", -0.0, 0, 0, 0.3333333333333333},
      {"rCosT2", 0.0, 0, 0, 0.5},
      {"rCosT1", 0.0, 0, 0, 0.0},
      {"rSinc", 0.0, 0, 0, 1.0},
      {"rSinc", -0.0, 0, 0, 1.0},
      {"rSinc", kInf, 0, 0, kNaN},
      {"rAcos", -1.0, 0, 0, kPi},
      {"rAcos", 1.5, 0, 0, kNaN},
      {"rAcos", -1.5, 0, 0, kNaN},
      {"rAcos", -0.0, 0, 0, kHalfPi},
      {"rAcos", kNaN, 0, 0, kNaN},
      {"rCosh", 710.0, 0, 0, kNaN},
      {"rCosh", -710.0, 0, 0, kNaN},
      {"rSech", 710.0, 0, 0, kNaN},
      {"rCoshNRatio", 1.0, 1000, 0, kNaN},
      {"rSinhNRatio", 1.0, 0, 0, kInf},
      {"rCosFromSin", 1.5, 0, 0, kNaN},
      {"rCosFromSin", -1.5, 0, 0, kNaN},
      {"rTan2XFromTanX", 1.0, 0, 0, kNaN},
      {"rTan2XFromTanX", 2.0, 0, 0, kNaN},
      {"rTan2XFromTanX", -1.0, 0, 0, kNaN},
      {"rSinhFromCosh", 0.5, 0, 0, kNaN},
      {"rTanhFromCosh", 0.5, 0, 0, kNaN},
      {"rTanhFromCosh", -0.5, 0, 0, kNaN},
      {"rCoshSinhFromTanh", 1.5, 0, 0, kNaN},
      {"rCoshSinhFromTanh", 1.0, 0, 0, kInf},
      {"rSinhCoshFromTanh", -1.5, 0, 0, kNaN},
  };
  CheckExactTable(cases, Elementary());
}

TEST(Elementary, AnglesOfLinesAndPoints) {
  // rAtanXY gives the angle of the line through the origin, within [-π/2, π/2], while rAzimuth
  // keeps the quadrant: rAtanXY(-1, 1) is -π/4 but rAzimuth(-1, 0) is π. The ratio forms clamp a
  // ratio beyond ±1 to the end of their range, so rAcosXR(2, 1) is 0 and rAsinXR(-2, 1) is -π/2,
  // while r = 0 with x = 0 gives NaN.
  const ExactCase cases[] = {
      {"rAtanXY", -1.0, 1.0, 0, -0.7853981633974483},  // the line, not the quadrant
      {"rAtanXY", 0.0, 0.0, 0, 0.0},
      {"rAtanXY", 0.0, -3.0, 0, -kHalfPi},
      {"rAtanXY", 1e300, 1.0, 0, 0.0},  // |y| negligible beside x
      {"rAtanXY", 1.0, 1e300, 0, kHalfPi},
      {"rAtanXY", kInf, 1.0, 0, 0.0},
      {"rAtanXY", kNaN, 1.0, 0, kNaN},
      {"rAtanXY", 1.0, kNaN, 0, kNaN},
      {"rAzimuth", -1.0, 0.0, 0, kPi},
      {"rAzimuth", -1.0, -0.0, 0, kPi},  // the test is y < 0
      {"rAzimuth", 0.0, -1.0, 0, -kHalfPi},
      {"rAzimuth", -0.0, -1.0, 0, -kHalfPi},
      {"rAzimuth", 0.0, 0.0, 0, 0.0},
      {"rAzimuth", -1.0, -1e-300, 0, -kPi},
      {"rAzimuth", kNaN, 0.0, 0, kNaN},
      {"rAcotanXY", 2.0, 0.0, 0, kHalfPi},
      {"rAcosXR", 2.0, 1.0, 0, 0.0},
      {"rAcosXR", -2.0, 1.0, 0, kPi},
      {"rAsinXR", 2.0, 1.0, 0, kHalfPi},
      {"rAsinXR", -2.0, 1.0, 0, -kHalfPi},
      {"rAcosXR", 0.0, 0.0, 0, kNaN},
      {"rAsinXR", 0.0, 0.0, 0, kNaN},
      {"rAcosXR", 1.0, 0.0, 0, 0.0},  // the ratio exceeds 1
      {"rAcosXR", kNaN, 1.0, 0, kNaN},
      {"rAcosXY", 0.0, 0.0, 0, kNaN},
      {"rAsinXY", 0.0, 0.0, 0, kNaN},
  };
  CheckExactTable(cases, Elementary());
}

TEST(Elementary, EdgeValuesOfTheFamilies) {
  // exp(709.78) lies just below the largest double, so it stays finite, while 709.79 in the
  // convention table gives NaN.
  EXPECT_TRUE(std::isfinite(rExp(709.78)));
  EXPECT_TRUE(WithinTolerance(rLog10(1000.0), 3.0, 2));
  // At x = 1 and order 3 this is 1 + 1 + 1/2 + 1/6 = 8/3 in nested form. EXPECT_EQ asks for this
  // exact double, so the test fixes how the terms are rounded as well as their sum.
  EXPECT_EQ(rExpt(1.0, 3), 1.0 + (1.0 + (1.0 / 2) * (1.0 + 1.0 / 3)));
  EXPECT_TRUE(WithinTolerance(rRoot(-8.0, 3), 2.0, 8));
  EXPECT_TRUE(WithinTolerance(rSignedPower(-8.0, 1.0 / 3), -2.0, 8));
  // A tan 2x of 1e300 puts 2x next to π/2, so x is next to π/4 and tan x is close to 1.
  EXPECT_TRUE(WithinTolerance(rTanXFromTan2X(1e300), 1.0, 2));
  // rExpSym jumps from -1/e to 1/e at 0 and is not the inverse of rLogSym.
  EXPECT_LT(rExpSym(-1e-300), 0.0);
  EXPECT_GT(rExpSym(1e-300), 0.0);
  EXPECT_NE(rLogSym(rExpSym(2.0)), 2.0);
}

// The truncated series needs no more terms than its sum can show, so a huge order must not
// loop through all of them.
TEST(Elementary, TruncatedExponentialWithHugeOrderFinishes) {
  // ~u64{0} is 2^64 - 1, and 1 << 62 is about 4.6e18, so a loop over every term could not finish;
  // passing shows the series stops early.
  EXPECT_TRUE(WithinTolerance(rExpt(2.0, ~u64{0}), std::exp(2.0), 8));
  // At -1.5 the terms alternate in sign and cancel, and the allowance here is 32 rather than 8.
  EXPECT_TRUE(WithinTolerance(rExpt(-1.5, u64{1} << 62), std::exp(-1.5), 32));
}

// Values of the T forms on both sides of each switch point must join without a step: the
// largest relative jump between neighbouring doubles stays within a few eps.
TEST(Elementary, QuotientsJoinAtTheirSwitchPoints) {
  // Each entry pairs a routine name with a positive argument where that routine changes method;
  // both +at and -at are checked.
  struct Switch {
    const char* function;
    f64 at;
  } switches[] = {
      {"rExpM1", 0x1p-52}, {"rExpM1", 0x1p-26}, {"rExpM1", 0x1p-13}, {"rExpM1", 1.0},
      {"rExpT1", 0x1p-26}, {"rExpT1", 0x1p-13}, {"rExpT1", 1.0},     {"rExpT2", 0x1p-26},
      {"rExpT2", 0x1p-13}, {"rExpT2", 1.0},     {"rLogT1", 0x1p-13}, {"rLogT1", 0.001},
      {"rLogT1", 1.0},     {"rSqrtT1", 1e-6},   {"rSqrtT1", 0.001},  {"rSqrtT1", 1.0},
      {"rCbrtT1", 1e-6},   {"rCbrtT1", 0.001},  {"rCbrtT1", 1.0},    {"rTanT3", 0.001},
      {"rTanT3", 1.0},     {"rCosT2", 0.001},   {"rCosT2", 1.0},     {"rSinc", 0.001},
  };
  // For each point, f one ulp nearer zero is compared with f at the point. For example, rExpM1 at
  // 2^-26 compares f(2^-26 - 2^-79) with f(2^-26).
  for (const Switch& s : switches) {
    // Only the first argument matters for these routines, so the other two are passed as 0.
    const auto& f = Elementary().at(s.function);
    // ln(1 + x) and the roots of 1 + x have a branch point at x = -1, where no smooth join is
    // to be had; the reference table covers the values there.
    const bool branch_point_at_minus_one = s.at == 1.0 && std::string(s.function).find("T1") != std::string::npos &&
                                           std::string(s.function) != "rExpT1";
    // On the negative side, nextafter(at, 0.0) is the neighbour just above -at, so the step is
    // approached from the right.
    for (f64 side : {1.0, -1.0}) {
      // Only the -1 side of the three branch-point entries is skipped; their +1 side is still
      // compared.
      if (side < 0 && branch_point_at_minus_one) continue;
      const f64 at = side * s.at;
      const f64 before = f(std::nextafter(at, 0.0), 0, 0);
      const f64 after = f(at, 0, 0);
      // the function's own slope over one ulp is far below eps, so any difference is a step
      EXPECT_TRUE(WithinTolerance(after, before, 8)) << s.function << " at " << at;
    }
  }
}

TEST(Elementary, OutputPointersWrittenOnlyWhenGiven) {
  f64 second = 7.0;
  // 1.5 lies outside (-1, 1), the range of tanh, so the routine refuses it.
  EXPECT_TRUE(std::isnan(rCoshSinhFromTanh(1.5, &second)));
  EXPECT_EQ(second, 7.0);  // nothing written on a domain error
  EXPECT_TRUE(std::isnan(rSinhCoshFromTanh(-2.0, &second)));
  EXPECT_EQ(second, 7.0);
  // tan 0 gives cos 1, and a null pointer is accepted for the second output.
  EXPECT_EQ(rCosSinFromTan(0.0, nullptr), 1.0);
  // The routine returns sin 0 = 0 and stores cos 0 = 1 through the pointer.
  EXPECT_EQ(rSinCosFromTan(0.0, &second), 0.0);
  EXPECT_EQ(second, 1.0);
}

TEST(Elementary, MantissaAndPowerOfTwo) {
  i32 e = 0;
  // 48 = 0.75 × 2^6, with the mantissa in [0.5, 1).
  EXPECT_EQ(rFrexp(48.0, &e), 0.75);
  EXPECT_EQ(e, 6);
  EXPECT_EQ(rLdexp(0.75, 6), 48.0);
  // 2^-1074 is the smallest subnormal double, so the scaling must reach the subnormal range
  // instead of giving 0.
  EXPECT_EQ(rLdexp(1.0, -1074), std::numeric_limits<f64>::denorm_min());
}

}  // namespace
