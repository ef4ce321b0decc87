/*
 * Checks the guarded arithmetic, bounded arithmetic, interval, norm, rotation and angle routines
 * against a generated reference table and against exact cases written out here. SafeGeometry maps
 * each routine name, with a ".suffix" for a value written through a pointer, to an evaluator
 * taking three doubles. CheckReferenceTable and CheckExactTable look up each row's name in that
 * map. Bounded routines join the reference table only through Unclipped, so any clipped row fails
 * there; their flags are tested in BoundCase tables. The remaining tests call routines directly to
 * check pointer outputs, raised floating-point exceptions and bit-exact agreement of the Givens
 * rotation with its defining steps.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/numflags.h"
#include "scalar/intervals.h"
#include "scalar/plane_geometry.h"
#include "scalar/safe_arith.h"
#include "runtime/special_reals.h"
#include "tests/scalar/reference_check.h"

using namespace scalar_test;

namespace {

// The generated rows must be brace initialisers of RefCase. The array size is deduced from them
// and reaches CheckReferenceTable through its array-reference template parameter.
const RefCase kSafeGeometryReference[] = {
#include "tests/scalar/safe_geometry_reference.inc"
};

// The largest finite double, the value the bounded routines clip overflowing results to.
constexpr f64 kMax = 0x1.fffffffffffffp+1023;
// 2^-1024 lies below the smallest normal double 2^-1022, so it is subnormal. The BoundCase table
// expects underflowing products and quotients to clip to it (or its negative) rather than to zero.
constexpr f64 kMinReal = 0x1p-1024;

// A bounded result only counts when no limit was hit: a flag turns it into NaN.
template <f64 (*F)(f64, f64, u32*)>
f64 Unclipped(f64 a, f64 b, f64) {
  // Starts nonzero, so a routine that never writes the flags word turns the result into NaN
  // instead of passing silently.
  u32 flags = 99;
  const f64 r = F(a, b, &flags);
  // A NaN fails WithinTolerance for every expected value: fabs(NaN - want) <= allowed is false,
  // and NaN == inf is false. So any row that hits a limit counts as a mismatch.
  return flags == 0 ? r : kNaN;
}

// Built once on the first call, as a function-local static. Its keys must match the function
// strings of the generated rows and of the ExactCase tables, or the lookup's ASSERT_NE ends the
// table check at that row.
const EvaluatorTable& SafeGeometry() {
  static const EvaluatorTable table = {
      {"rSafeDiv", [](f64 a, f64 b, f64) { return rSafeDiv(a, b); }},
      {"rSafeInv", [](f64 x, f64, f64) { return rSafeInv(x); }},
      {"rSafeMul", [](f64 a, f64 b, f64) { return rSafeMul(a, b); }},
      {"rSafeProportion", [](f64 a, f64 b, f64 c) { return rSafeProportion(a, b, c); }},
      {"rBoundAdd", Unclipped<rBoundAdd>},
      {"rBoundSub", Unclipped<rBoundSub>},
      {"rBoundMul", Unclipped<rBoundMul>},
      {"rBoundDiv", Unclipped<rBoundDiv>},
      {"rBoundMod", [](f64 x, f64 p, f64) {
         u32 flags = 99;
         // Passes a null quotient pointer, so the remainder path is exercised without a quotient
         // output.
         const f64 r = rBoundMod(x, p, nullptr, &flags);
         return flags == 0 ? r : kNaN;
       }},
      {"rBoundMod.quotient", [](f64 x, f64 p, f64) {
         // Starts as NaN, so a call that leaves the quotient unwritten cannot match a finite
         // expected value. The flags pointer is null here, so a flagged case is not filtered out.
         f64 q = kNaN;
         rBoundMod(x, p, &q, nullptr);
         return q;
       }},
      {"rRoundToEps", [](f64 x, f64 eps, f64) { return rRoundToEps(x, eps); }},
      {"rHypot", [](f64 a, f64 b, f64) { return rHypot(a, b); }},
      {"rNorm2D", [](f64 a, f64 b, f64) { return rNorm2D(a, b); }},
      {"rNorm3D", [](f64 a, f64 b, f64 c) { return rNorm3D(a, b, c); }},
      {"rSqrNorm2D", [](f64 a, f64 b, f64) { return rSqrNorm2D(a, b); }},
      {"rSqrNorm3D", [](f64 a, f64 b, f64 c) { return rSqrNorm3D(a, b, c); }},
      {"rDegToRad", [](f64 x, f64, f64) { return rDegToRad(x); }},
      {"rRadToDeg", [](f64 x, f64, f64) { return rRadToDeg(x); }},
      {"rGivensRotation.a", [](f64 a, f64 b, f64) { f64 c, s; rGivensRotation(&a, &b, &c, &s); return a; }},
      {"rGivensRotation.c", [](f64 a, f64 b, f64) { f64 c, s; rGivensRotation(&a, &b, &c, &s); return c; }},
      {"rGivensRotation.s", [](f64 a, f64 b, f64) { f64 c, s; rGivensRotation(&a, &b, &c, &s); return s; }},
      {"rJacobiRotation.app", [](f64 p, f64 q, f64 o) { f64 c, s; rJacobiRotation(&p, &q, &o, &c, &s); return p; }},
      {"rJacobiRotation.aqq", [](f64 p, f64 q, f64 o) { f64 c, s; rJacobiRotation(&p, &q, &o, &c, &s); return q; }},
      {"rJacobiRotation.c", [](f64 p, f64 q, f64 o) { f64 c, s; rJacobiRotation(&p, &q, &o, &c, &s); return c; }},
      {"rJacobiRotation.s", [](f64 p, f64 q, f64 o) { f64 c, s; rJacobiRotation(&p, &q, &o, &c, &s); return s; }},
  };
  // The Givens and Jacobi entries rotate their by-value parameters in place; each suffix runs the
  // whole rotation again and returns only the named output.
  return table;
}

TEST(SafeArithmetic, AgreesWithReferenceWithinStatedTolerance) {
  // Each row passes when the error is at most tolerance_eps eps relative to the expected value,
  // plus its absolute tolerance and the subnormal floor.
  CheckReferenceTable(kSafeGeometryReference, SafeGeometry());
}

TEST(SafeArithmetic, ExtremeOperandsGiveSignedInfinities) {
  // Compared with SameValue, so the sign of zero counts and any NaN matches a NaN. Example:
  // 1/kMinReal = 2^1024 exceeds kMax, hence +inf. Likewise 1e300/1e-10 = 1e310 and kMax/0.5 = 2
  // kMax both overflow.
  const ExactCase cases[] = {
      {"rSafeInv", 0.0, 0, 0, kInf},
      {"rSafeInv", -0.0, 0, 0, kInf},  // -0.0 counts as not negative
      {"rSafeInv", -1e-310, 0, 0, -kInf},
      {"rSafeInv", kMinReal, 0, 0, kInf},
      {"rSafeInv", kInf, 0, 0, 0.0},
      {"rSafeInv", kNaN, 0, 0, kNaN},
      {"rSafeDiv", 1.0, 0.0, 0, kInf},
      {"rSafeDiv", -1.0, 0.0, 0, -kInf},
      {"rSafeDiv", 1.0, -0.0, 0, kInf},
      {"rSafeDiv", -1.0, -0.0, 0, -kInf},
      {"rSafeDiv", 0.0, 0.0, 0, kNaN},
      {"rSafeDiv", 1e300, 1e-10, 0, kInf},
      {"rSafeDiv", -1e300, 1e-10, 0, -kInf},
      {"rSafeDiv", 1e300, -1e-10, 0, -kInf},
      {"rSafeDiv", -1e300, -1e-10, 0, kInf},
      {"rSafeDiv", kMax, 0.5, 0, kInf},
      {"rSafeMul", 1e200, -1e200, 0, -kInf},
      {"rSafeMul", -1e200, -1e200, 0, kInf},
      {"rSafeMul", kMax, 1.0000000000000002, 0, kInf},
      {"rSafeProportion", 1e300, 1e300, 1e-300, kInf},
      {"rSafeProportion", -1e300, 1e300, 1e-300, -kInf},
      {"rSafeProportion", 1.0, 1.0, 0.0, kInf},
  };
  CheckExactTable(cases, SafeGeometry());
  // The first value above ___MinReal inverts to a finite number.
  const f64 smallest_invertible = std::nextafter(kMinReal, 1.0);
  EXPECT_TRUE(std::isfinite(rSafeInv(smallest_invertible)));
  // Exact equality with plain division: where the quotient is representable, the guard must return
  // it unchanged.
  EXPECT_EQ(rSafeInv(smallest_invertible), 1.0 / smallest_invertible);
}

// The guarded routines answer without performing the overflowing or dividing-by-zero
// operation, so no floating-point exception is raised (and none could trap).
TEST(SafeArithmetic, GuardedOperationsRaiseNoOverflowOrDivisionByZero) {
  // Only the bounded routines write this word; this test does not inspect it.
  u32 flags;
  // Exception flags are sticky, so they are cleared first; only the calls in the array below can
  // then raise the tested ones.
  std::feclearexcept(FE_ALL_EXCEPT);
  // rRoundToEps(1e308, 0.5) is included because 1e308 / 0.5 = 2e308 exceeds kMax.
  const f64 results[] = {
      rSafeInv(0.0),           rSafeInv(-1e-310),          rSafeInv(kMinReal),
      rSafeDiv(1.0, 0.0),      rSafeDiv(kMax, 1e-300),     rSafeMul(1e200, 1e200),
      rSafeProportion(1e300, 1e300, 1e-300),               rBoundAdd(kMax, kMax, &flags),
      rBoundMul(1e200, 1e200, &flags),                     rBoundMul(0x1p512, 0x1p512, &flags),
      rBoundDiv(1.0, 0.0, &flags),                         rBoundDiv(1e300, 1e-300, &flags),
      rRoundToEps(1e308, 0.5),
  };
  // Read immediately after the calls, before the checks below run.
  const int raised = std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO);
  // Each guarded call must either clip or return an infinity, never produce NaN.
  for (f64 r : results) EXPECT_FALSE(std::isnan(r));
  EXPECT_EQ(raised, 0);
}

// One bounded-operation case: the routine, its operands, the exact clipped result and the exact
// flags word it must report.
struct BoundCase {
  const char* what;
  f64 (*op)(f64, f64, u32*);
  f64 a, b;
  f64 expected;
  u32 flags;
};

TEST(BoundedArithmetic, ClipsAndReportsExactlyOneFlag) {
  // Worked cases: 1e308 + 1e308 = 2e308 clips to kMax. 1e-200 * 1e-200 = 1e-400 and 1e-160^2 =
  // 1e-320 fall below kMinReal and clip to it. 1e-154^2 = 1e-308 is subnormal but above kMinReal
  // (about 5.6e-309), so it passes with no flag. An exact zero sum such as 3 + -3 still reports
  // NUM_UNDERFLOW.
  const BoundCase cases[] = {
      {"1e308 + 1e308", rBoundAdd, 1e308, 1e308, kMax, NUM_OVERFLOW},
      {"-1e308 + -1e308", rBoundAdd, -1e308, -1e308, -kMax, NUM_OVERFLOW},
      {"max + 1", rBoundAdd, kMax, 1.0, kMax, NUM_OVERFLOW},
      {"3 + -3", rBoundAdd, 3.0, -3.0, 0.0, NUM_UNDERFLOW},
      {"-3 + 3", rBoundAdd, -3.0, 3.0, 0.0, NUM_UNDERFLOW},
      {"0 + 5", rBoundAdd, 0.0, 5.0, 5.0, 0},
      {"5 + 0", rBoundAdd, 5.0, 0.0, 5.0, 0},
      {"1e308 - -1e308", rBoundSub, 1e308, -1e308, kMax, NUM_OVERFLOW},
      {"-1e308 - 1e308", rBoundSub, -1e308, 1e308, -kMax, NUM_OVERFLOW},
      {"2 - 2", rBoundSub, 2.0, 2.0, 0.0, NUM_UNDERFLOW},
      {"1e-200 * 1e-200", rBoundMul, 1e-200, 1e-200, kMinReal, NUM_UNDERFLOW},
      {"-1e-200 * 1e-200", rBoundMul, -1e-200, 1e-200, -kMinReal, NUM_UNDERFLOW},
      {"1e-160 * 1e-160", rBoundMul, 1e-160, 1e-160, kMinReal, NUM_UNDERFLOW},
      {"1e200 * 1e200", rBoundMul, 1e200, 1e200, kMax, NUM_OVERFLOW},
      {"-1e200 * 1e200", rBoundMul, -1e200, 1e200, -kMax, NUM_OVERFLOW},
      {"2^512 * 2^512", rBoundMul, 0x1p512, 0x1p512, kMax, NUM_OVERFLOW},
      {"-2^512 * -2^512", rBoundMul, -0x1p512, -0x1p512, kMax, NUM_OVERFLOW},
      {"1e-154 * 1e-154", rBoundMul, 1e-154, 1e-154, 1e-154 * 1e-154, 0},
      {"0 * inf", rBoundMul, 0.0, kInf, 0.0, 0},
      {"1 / 0", rBoundDiv, 1.0, 0.0, kMax, NUM_OVERFLOW},
      {"-1 / 0", rBoundDiv, -1.0, 0.0, -kMax, NUM_OVERFLOW},
      {"NaN / 0", rBoundDiv, kNaN, 0.0, -kMax, NUM_OVERFLOW},  // the test a > 0 fails
      {"0 / 0", rBoundDiv, 0.0, 0.0, 0.0, 0},
      {"1e-300 / 1e10", rBoundDiv, 1e-300, 1e10, kMinReal, NUM_UNDERFLOW},
      {"-1e-300 / 1e10", rBoundDiv, -1e-300, 1e10, -kMinReal, NUM_UNDERFLOW},
      {"1e300 / 1e-10", rBoundDiv, 1e300, 1e-10, kMax, NUM_OVERFLOW},
      {"1e300 / -1e-10", rBoundDiv, 1e300, -1e-10, -kMax, NUM_OVERFLOW},
      {"max / (1 - 2^-53)", rBoundDiv, kMax, 1 - 0x1p-53, kMax, NUM_OVERFLOW},
      {"6 / 3", rBoundDiv, 6.0, 3.0, 2.0, 0},
  };
  for (const BoundCase& c : cases) {
    // A preset the routine must overwrite, including with 0 for unclipped cases.
    u32 flags = 0xDEAD;
    const f64 r = c.op(c.a, c.b, &flags);
    EXPECT_EQ(r, c.expected) << c.what;
    EXPECT_EQ(flags, c.flags) << c.what;
    // The same operation with a null flags pointer must return the identical result.
    EXPECT_EQ(c.op(c.a, c.b, nullptr), r) << c.what << " without a flags word";
  }
}

TEST(BoundedArithmetic, RemainderAndQuotient) {
  struct Case {
    f64 x, p;
    f64 remainder, quotient;
    u32 flags;
  } cases[] = {
      {7.5, 2.0, 1.5, 3.0, 0},
      {-7.5, 2.0, -1.5, -3.0, 0},
      {7.5, -2.0, 1.5, 3.0, 0},
      {2.0, 2.0, 0.0, 1.0, 0},
      {1.0, 3.0, 1.0, 0.0, 0},
      {1e300, 1.0, 0.0, 1e300, NUM_PRECISIONLIM},
      {-1e300, 1.0, 0.0, -1e300, NUM_PRECISIONLIM},
      {kInf, 2.0, 0.0, kInf, NUM_PRECISIONLIM},
  };
  for (const Case& c : cases) {
    f64 q = kNaN;
    u32 flags = 0xDEAD;
    EXPECT_EQ(rBoundMod(c.x, c.p, &q, &flags), c.remainder) << c.x << " mod " << c.p;
    EXPECT_EQ(q, c.quotient) << c.x << " mod " << c.p;
    EXPECT_EQ(flags, c.flags) << c.x << " mod " << c.p;
  }
  // The quotient starts at 42 so the zero-period case can show it is left unwritten.
  f64 q = 42.0;
  u32 flags = 0xDEAD;
  EXPECT_EQ(rBoundMod(5.0, 0.0, &q, &flags), 5.0);
  EXPECT_EQ(q, 42.0);  // a zero period leaves the quotient alone
  EXPECT_EQ(flags, 0u);
  // The NaN-period call reuses q and flags; only the NaN remainder and the NaN written to q are
  // checked.
  EXPECT_TRUE(std::isnan(rBoundMod(5.0, kNaN, &q, &flags)));  // no remainder by a NaN period
  EXPECT_TRUE(std::isnan(q));
}

TEST(BoundedArithmetic, RoundingToMultiplesOfAStep) {
  // Ties round away from zero: 2.5 to 3 and -2.5 to -3. A zero, negative or NaN step returns x
  // unchanged. A step of 1e300 rounds 0.3 to 0.
  const ExactCase cases[] = {
      {"rRoundToEps", 2.5, 1.0, 0, 3.0},
      {"rRoundToEps", -2.5, 1.0, 0, -3.0},
      {"rRoundToEps", 0.26, 0.0, 0, 0.26},
      {"rRoundToEps", 0.26, -1.0, 0, 0.26},
      {"rRoundToEps", 0.26, kNaN, 0, 0.26},
      {"rRoundToEps", kNaN, 1.0, 0, kNaN},
      {"rRoundToEps", 0.3, 1e300, 0, 0.0},
      // x far beyond the resolution of its step is already a multiple of it
      {"rRoundToEps", 1e308, 0.5, 0, 1e308},
      {"rRoundToEps", kInf, 0.1, 0, kInf},
  };
  CheckExactTable(cases, SafeGeometry());
  // Tolerance rather than exact equality, because 3 * 0.1 is not exactly the double 0.3.
  EXPECT_TRUE(WithinTolerance(rRoundToEps(0.26, 0.1), 0.3, 2));
}

TEST(Intervals, NormalizeAndDistances) {
  f64 a = 5, b = 2;
  // Returns the signed width b - a of the ends as given (2 - 5 = -3), then orders them. A second
  // call on the ordered pair returns +3 and swaps nothing.
  EXPECT_EQ(rIntervalNormalize(&a, &b), -3.0);
  EXPECT_EQ(a, 2.0);
  EXPECT_EQ(b, 5.0);
  EXPECT_EQ(rIntervalNormalize(&a, &b), 3.0);
  EXPECT_EQ(a, 2.0);
  f64 n = kNaN, m = 1.0;
  // With a NaN end the width is NaN and the other end stays as it was.
  EXPECT_TRUE(std::isnan(rIntervalNormalize(&n, &m)));
  EXPECT_EQ(m, 1.0);

  struct PointCase {
    f64 x, a, b, expected;
  } points[] = {{0, 1, 3, -1}, {5, 3, 1, 2}, {2, 1, 3, 0}, {1, 3, 1, 0}, {3, 1, 3, 0}, {-4, -1, -2, -2}};
  for (const PointCase& c : points)
    EXPECT_EQ(rIntervalDistanceFromPoint(c.x, c.a, c.b), c.expected) << c.x << " from [" << c.a << ", " << c.b << "]";

  struct GapCase {
    f64 a1, b1, a2, b2, expected;
  } gaps[] = {{0, 1, 3, 4, 2}, {3, 4, 0, 1, -2}, {0, 2, 1, 3, 0}, {0, 1, 1, 2, 0}, {1, 0, 4, 3, 2}, {0, 10, 2, 3, 0}};
  for (const GapCase& c : gaps)
    EXPECT_EQ(rIntervalsDistance(c.a1, c.b1, c.a2, c.b2), c.expected)
        << "[" << c.a1 << ", " << c.b1 << "] to [" << c.a2 << ", " << c.b2 << "]";
}

TEST(Intervals, GapAndUnion) {
  struct Case {
    f64 a1, b1, a2, b2;
    bool overlap;
    f64 hull_lo, hull_hi, second_lo, second_hi;
  } cases[] = {
      {0, 1, 3, 4, false, 0, 4, 1, 3},  // gap above
      {3, 4, 0, 1, false, 0, 4, 1, 3},  // gap below
      {0, 2, 1, 3, true, 0, 3, 1, 2},   // overlap: intersection
      {0, 1, 1, 2, true, 0, 2, 1, 1},   // touching
      {4, 3, 1, 0, false, 0, 4, 1, 3},  // ends given in reverse
      {0, 10, 2, 3, true, 0, 10, 2, 3}, // nested
  };
  for (const Case& c : cases) {
    f64 a1 = c.a1, b1 = c.b1, a2 = c.a2, b2 = c.b2;
    EXPECT_EQ(rIntervalsGapAndUnion(&a1, &b1, &a2, &b2), c.overlap) << c.a1 << " " << c.b1 << " " << c.a2 << " " << c.b2;
    EXPECT_EQ(a1, c.hull_lo);
    EXPECT_EQ(b1, c.hull_hi);
    EXPECT_EQ(a2, c.second_lo);
    EXPECT_EQ(b2, c.second_hi);
  }
}

TEST(Intervals, RangeOfTheAbsoluteValue) {
  struct Case {
    f64 lo, hi, new_lo, new_hi;
    u32 flags;
  } cases[] = {
      {-3, 2, 0, 3, INTERVAL_STRADDLES_ZERO},
      {2, -5, 0, 5, INTERVAL_ENDS_EXCHANGED | INTERVAL_STRADDLES_ZERO},
      {-4, -1, 1, 4, 0},
      {1, 4, 1, 4, 0},
      {4, 1, 1, 4, INTERVAL_ENDS_EXCHANGED},
      {-1, -4, 1, 4, INTERVAL_ENDS_EXCHANGED},
      {0, 2, 0, 2, 0},
      {-2, 0, 0, 2, 0},
  };
  for (const Case& c : cases) {
    f64 lo = c.lo, hi = c.hi;
    u32 flags = 0xDEAD;
    EXPECT_EQ(rIntervalAbsVal(-7.0, &lo, &hi, &flags), 7.0);
    EXPECT_EQ(lo, c.new_lo) << "[" << c.lo << ", " << c.hi << "]";
    EXPECT_EQ(hi, c.new_hi) << "[" << c.lo << ", " << c.hi << "]";
    EXPECT_EQ(flags, c.flags) << "[" << c.lo << ", " << c.hi << "]";
  }
  f64 lo = -1, hi = 1;
  // A null flags pointer is accepted; [-1, 1] becomes [0, 1], so hi stays 1.
  EXPECT_EQ(rIntervalAbsVal(2.0, &lo, &hi, nullptr), 2.0);
  EXPECT_EQ(hi, 1.0);
}

TEST(Norms, ZerosInfinitiesAndNaN) {
  // An infinite element gives +inf even beside a NaN, but a NaN beside a finite element, zero
  // included, gives NaN.
  const ExactCase cases[] = {
      {"rHypot", 0.0, 0.0, 0, 0.0},
      {"rHypot", -0.0, 0.0, 0, 0.0},
      {"rHypot", kInf, 1.0, 0, kInf},
      {"rHypot", -kInf, -kInf, 0, kInf},  // an infinite norm, not inf/inf
      {"rHypot", kNaN, 1.0, 0, kNaN},
      {"rHypot", kNaN, 0.0, 0, kNaN},  // never a clean 0 from a NaN
      {"rHypot", 0.0, kNaN, 0, kNaN},
      {"rHypot", kNaN, kInf, 0, kInf},
      {"rNorm3D", 0.0, 0.0, 0.0, 0.0},
      {"rNorm3D", 1.0, -kInf, kInf, kInf},
      {"rNorm3D", 1.0, kNaN, 2.0, kNaN},
      {"rSqrNorm2D", 3.0, -4.0, 0, 25.0},
      {"rSqrNorm3D", 1.0, 2.0, 2.0, 9.0},
  };
  CheckExactTable(cases, SafeGeometry());
}

TEST(Rotations, GivensMapsTheVectorOntoTheFirstAxis) {
  f64 a = 3, b = 4, c = 0, s = 0;
  rGivensRotation(&a, &b, &c, &s);
  EXPECT_EQ(a, 5.0);
  EXPECT_EQ(b, 0.0);
  // 0.6 and 0.8 are not exact doubles, so c and s are compared within 1 eps while the norm 5 is
  // exact.
  EXPECT_TRUE(WithinTolerance(c, 0.6, 1));
  EXPECT_TRUE(WithinTolerance(s, 0.8, 1));

  // The zero vector gives the identity rotation with a zero norm.
  a = 0, b = -0.0;
  rGivensRotation(&a, &b, &c, &s);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 0.0);
  EXPECT_EQ(c, 1.0);
  EXPECT_EQ(s, 0.0);

  // A NaN element gives a NaN rotation instead of a clean identity.
  a = kNaN, b = 1;
  rGivensRotation(&a, &b, &c, &s);
  EXPECT_TRUE(std::isnan(a));
  EXPECT_TRUE(std::isnan(c));
  EXPECT_TRUE(std::isnan(s));
  EXPECT_EQ(b, 0.0);
}

// The rotation takes its shortcuts (the exact +-1 of the larger scaled element, the division
// of the hypotenuse by 1) only where they give the values of the defining steps: bit for bit
// against those steps, over ties, signed zeros, subnormal and huge elements, infinities, NaN
// and a spread of ordinary ratios.
TEST(Rotations, GivensEqualsItsDefiningStepsBitForBit) {
  // The defining steps: scale both elements by the larger magnitude m, take the hypotenuse r of
  // the scaled pair, and return c = x/r, s = y/r and norm m r. A NaN element makes all three NaN;
  // a zero m gives the identity.
  auto defining = [](f64 a, f64 b, f64* c, f64* s) {
    const f64 ua = std::fabs(a), ub = std::fabs(b);
    if (std::isnan(ua) || std::isnan(ub)) {
      *c = *s = kNaN;
      return kNaN;
    }
    const f64 m = ua > ub ? ua : ub;
    // m cannot be NaN here, so the negated test catches exactly m == 0.
    if (!(m > 0)) {
      *c = 1.0, *s = 0.0;
      return 0.0;
    }
    const f64 x = a / m, y = b / m, r = rHypot(x, y);
    *c = x / r, *s = y / r;
    return m * r;
  };
  // memcmp compares bit patterns, so +0 and -0 differ; any two NaNs count as equal whatever their
  // payloads.
  auto same = [](f64 x, f64 y) { return std::memcmp(&x, &y, sizeof x) == 0 || (std::isnan(x) && std::isnan(y)); };
  std::vector<f64> values = {0.0, -0.0, 1.0, -1.0, 3.0, -4.0, 1e-320, -4.9e-324, 1e300, -1e308, kInf, -kInf, kNaN};
  // A fixed seed and linear congruential step give the same 400 extra values on every run.
  u64 state = 12345;
  for (int k = 0; k < 400; ++k) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The top 53 bits of the state, scaled by 2^-53, give [0, 1); doubling and subtracting 1 maps
    // that to [-1, 1).
    const f64 mantissa = static_cast<f64>(state >> 11) * 0x1p-53 * 2.0 - 1.0;
    // state % 40 - 20 scales each value by 2^-20 through 2^19.
    values.push_back(std::ldexp(mantissa, static_cast<int>(state % 40) - 20));
  }
  // Every ordered pair of the 413 values is tried, 413^2 rotations in all.
  for (f64 a : values)
    for (f64 b : values) {
      // The outputs start at 7, so one left unwritten cannot match the defining value.
      f64 ra = a, rb = b, c = 7, s = 7, dc = 7, ds = 7;
      rGivensRotation(&ra, &rb, &c, &s);
      const f64 da = defining(a, b, &dc, &ds);
      // The second element must always be zeroed, even when the other outputs are NaN.
      EXPECT_TRUE(same(ra, da) && same(c, dc) && same(s, ds) && rb == 0.0) << a << " " << b;
    }
}

// R = [c, s; -s, c] must carry the block A onto R A R^T = diag(app', aqq').
TEST(Rotations, JacobiDiagonalisesTheSymmetricBlock) {
  struct Case {
    f64 app, aqq, apq;
  } cases[] = {
      {2, 1, 1},          {1, 2, 1},       {1, 1, 1},      {1, 1, -2},     {3, -1, 0.5},
      {1e-3, 1e-3, 5e-3}, {5, 2, -1e-20},  {2, 5, 1e-20},  {2, 5, -1e-20}, {2, 2, 0},
      {-7, 4, 0},         {4, -7, 0},      {1, 1 + 1e-16, 1}, {1e200, -1e200, 1e199},
  };
  for (const Case& k : cases) {
    f64 app = k.app, aqq = k.aqq, apq = k.apq, c = kNaN, s = kNaN;
    rJacobiRotation(&app, &aqq, &apq, &c, &s);
    // The tolerance is 16 eps times the sum of the block's magnitudes, so huge blocks such as the
    // 1e200 case get proportionally larger bounds.
    const f64 scale = std::fabs(k.app) + std::fabs(k.aqq) + std::fabs(k.apq);
    // r11, r22 and r12 rebuild R A R^T from the original entries with the returned c and s. r12
    // must vanish and the other two must match the diagonal the routine wrote.
    const f64 r11 = c * c * k.app + 2 * c * s * k.apq + s * s * k.aqq;
    const f64 r22 = s * s * k.app - 2 * c * s * k.apq + c * c * k.aqq;
    const f64 r12 = (c * c - s * s) * k.apq + c * s * (k.aqq - k.app);
    const f64 tol = 16 * kEpsilon * scale;
    EXPECT_NEAR(c * c + s * s, 1.0, 4 * kEpsilon) << k.app << " " << k.aqq << " " << k.apq;
    EXPECT_NEAR(r12, 0.0, tol) << k.app << " " << k.aqq << " " << k.apq;
    EXPECT_NEAR(app, r11, tol) << k.app << " " << k.aqq << " " << k.apq;
    EXPECT_NEAR(aqq, r22, tol) << k.app << " " << k.aqq << " " << k.apq;
    // The routine must store an exact zero off the diagonal, not merely a small residue.
    EXPECT_EQ(apq, 0.0);
  }
}

TEST(Rotations, JacobiPutsTheLargerDiagonalElementFirstWhenNoRotationIsNeeded) {
  // apq = 1e-20 is negligible next to the diagonal. With app < aqq the routine swaps them through
  // c = 0, s = 1, which makes r11 = aqq and r22 = app.
  f64 app = 2, aqq = 5, apq = 1e-20, c = kNaN, s = kNaN;
  rJacobiRotation(&app, &aqq, &apq, &c, &s);
  EXPECT_EQ(app, 5.0);
  EXPECT_EQ(aqq, 2.0);
  EXPECT_EQ(apq, 0.0);
  EXPECT_EQ(c, 0.0);  // the 90-degree rotation that performs the exchange
  EXPECT_EQ(s, 1.0);

  app = 5, aqq = 2, apq = 1e-20;  // already in order: no rotation
  rJacobiRotation(&app, &aqq, &apq, &c, &s);
  EXPECT_EQ(app, 5.0);
  EXPECT_EQ(aqq, 2.0);
  EXPECT_EQ(c, 1.0);
  EXPECT_EQ(s, 0.0);

  // The block [2, 1; 1, 1] has eigenvalues (3 +- sqrt 5)/2, about 2.618 and 0.382, with the larger
  // placed first.
  app = 2, aqq = 1, apq = 1;
  rJacobiRotation(&app, &aqq, &apq, &c, &s);
  EXPECT_TRUE(WithinTolerance(app, 2.618033988749895, 4));
  EXPECT_TRUE(WithinTolerance(aqq, 0.3819660112501051, 8));
  EXPECT_EQ(apq, 0.0);
}

TEST(Angles, DegreesAndRadians) {
  // Exact equality: 180 degrees must give the double nearest pi, and converting that double back
  // must give exactly 180.
  EXPECT_EQ(rDegToRad(180.0), 3.141592653589793);
  EXPECT_EQ(rRadToDeg(3.141592653589793), 180.0);
  EXPECT_EQ(rDegToRad(-0.0), -0.0);
}

}  // namespace
