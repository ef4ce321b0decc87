/*
 * Checks the real-to-integer conversions, which round halves away from zero, clamp out-of-range
 * input and optionally report through a flags word. It also checks the interval conversions,
 * floor, ceiling and round with their leftover fractions, bounded and checked multiplication, bit
 * and sign helpers, index-window normalization and sample spacing. INT64_MIN serves as the invalid
 * result of the 64-bit floor and round family and of iBoundMul. Every table passes a flags word
 * pre-set to 0xDEAD, so the expected values show that the conversions assign the whole word rather
 * than adding bits to it.
 */
#include "runtime/integer_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/numflags.h"

namespace {

constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();
constexpr f64 kInf = std::numeric_limits<f64>::infinity();
constexpr f64 k2p52 = 4503599627370496.0;
constexpr f64 k2p53 = 9007199254740992.0;
constexpr f64 k2p63 = 9223372036854775808.0;
constexpr f64 k2p64 = 18446744073709551616.0;
// Also a legitimate result when it is exact: iRound(-2^63) and iRealToQlongInterval(-2^63) return
// it as a value.
constexpr i64 kInvalid = INT64_MIN;

// The clamp is symmetric: the lowest result is -2147483647, so -2147483648.0 is treated as out of
// range. Cases that drop a fraction expect 0x40 and exact ones expect 0. NaN gives INT32_MIN with
// 0x40.
TEST(RoundToLong, Table) {
  struct Case {
    f64 x;
    i32 value;
    u32 flags;
  } cases[] = {
      {2.5, 3, 0x40},
      {-2.5, -3, 0x40},
      {7.0, 7, 0},
      {-0.0, 0, 0},
      {0.49, 0, 0x40},
      {-2147483648.0, -2147483647, 0x2200},
      {-2147483647.5, -2147483647, 0x2200},
      {-2147483647.4, -2147483647, 0x40},
      {2147483647.4, 2147483647, 0x40},
      {2147483647.5, 2147483647, 0x1100},
      {1e300, 2147483647, 0x1100},
      {kInf, 2147483647, 0x1100},
      {-kInf, -2147483647, 0x2200},
      {kNaN, INT32_MIN, 0x40},
  };
  for (const auto& c : cases) {
    u32 flags = 0xDEAD;
    EXPECT_EQ(iRealRoundToLong(c.x, &flags), c.value) << c.x;
    EXPECT_EQ(flags, c.flags) << c.x;
    // A null flags pointer must still give the same value.
    EXPECT_EQ(iRealRoundToLong(c.x, nullptr), c.value);
  }
}

// The lower clamp is again -INT64_MAX, even for exactly -2^63. Near and above 2^52 the table
// expects 0x400 instead of 0x40, and 2^52 - 0.5 is cut to 4503599627370495 rather than rounded up.
TEST(RoundToQlong, Table) {
  struct Case {
    f64 x;
    i64 value;
    u32 flags;
  } cases[] = {
      {2.5, 3, 0x40},
      {-1e6 - 0.5, -1000001, 0x40},
      {k2p53, 9007199254740992, 0x400},
      {-k2p53, -9007199254740992, 0x400},
      {4503599627370495.5, 4503599627370495, 0x400},  // the precision limit truncates
      {4503599627370494.5, 4503599627370495, 0x40},
      {-1e300, -INT64_MAX, 0x8200},
      {-k2p63, -INT64_MAX, 0x8200},
      {k2p63, INT64_MAX, 0x4100},
      {9223372036854774784.0, 9223372036854774784, 0x400},  // the largest double below 2^63
      {kInf, INT64_MAX, 0x4100},
      {kNaN, kInvalid, 0x40},
  };
  for (const auto& c : cases) {
    u32 flags = 0xDEAD;
    EXPECT_EQ(iRealRoundToQlong(c.x, &flags), c.value) << c.x;
    EXPECT_EQ(flags, c.flags) << c.x;
  }
}

// The top result is 0xFFFFFFFE, so all ones is never produced. Anything below zero, even -0.1,
// which would round to zero, saturates low with 0x20200, and NaN takes that same path. -0.0 stays
// exact.
TEST(RoundToDword, Table) {
  struct Case {
    f64 x;
    u32 value;
    u32 flags;
  } cases[] = {
      {4294967294.4, 0xFFFFFFFE, 0x40}, {4294967294.5, 0xFFFFFFFE, 0x10100}, {-0.1, 0, 0x20200},
      {-0.0, 0, 0},                     {0.5, 1, 0x40},                      {123.0, 123, 0},
      {kInf, 0xFFFFFFFE, 0x10100},      {-kInf, 0, 0x20200},                 {kNaN, 0, 0x20200},
  };
  for (const auto& c : cases) {
    u32 flags = 0xDEAD;
    EXPECT_EQ(uRealRoundToDword(c.x, &flags), c.value) << c.x;
    EXPECT_EQ(flags, c.flags) << c.x;
  }
}

// The top result is all ones minus one. 1.8e19 lies above 2^63 yet comes back exact.
TEST(RoundToQword, Table) {
  struct Case {
    f64 x;
    u64 value;
    u32 flags;
  } cases[] = {
      {1.8e19, 18000000000000000000ull, 0x400},  // exact through the 2^63 split
      {k2p63, 9223372036854775808ull, 0x400},
      {18446744073709549568.0, 18446744073709549568ull, 0x400},  // the largest double below 2^64
      {k2p64, 0xFFFFFFFFFFFFFFFEull, 0x40100},
      {-1.0, 0, 0x80200},
      {2.5, 3, 0x40},
      {k2p52 - 0.5, 4503599627370495ull, 0x400},
      {kNaN, 0, 0x80200},
      {kInf, 0xFFFFFFFFFFFFFFFEull, 0x40100},
  };
  for (const auto& c : cases) {
    u32 flags = 0xDEAD;
    EXPECT_EQ(uRealRoundToQword(c.x, &flags), c.value) << c.x;
    EXPECT_EQ(flags, c.flags) << c.x;
  }
}

// The output is the rounded value clamped into [lo, hi], and the return tells whether no clamping
// was needed: 1.5 rounds to 2 and counts as inside [2, 5]. Any negative input counts as outside,
// even -0.2 with lo 0. NaN yields lo and infinity yields hi.
TEST(IntervalConversions, Unsigned) {
  struct Case {
    f64 x;
    u32 lo, hi;
    u32 out;
    bool inside;
  } cases[] = {
      {7.6, 0, 5, 5, false}, {-1, 2, 5, 2, false}, {3.2, 0, 5, 3, true}, {-0.2, 0, 5, 0, false},
      {1.5, 2, 5, 2, true},  {0.4, 1, 5, 1, false}, {kNaN, 1, 5, 1, false}, {kInf, 1, 5, 5, false},
  };
  for (const auto& c : cases) {
    u32 v = 99;
    EXPECT_EQ(uRealToDwordInterval(c.x, &v, c.lo, c.hi), c.inside) << c.x;
    EXPECT_EQ(v, c.out) << c.x;
    u64 q = 99;
    EXPECT_EQ(uRealToQwordInterval(c.x, &q, c.lo, c.hi), c.inside) << c.x;
    EXPECT_EQ(q, c.out) << c.x;
  }
  u64 q = 0;
  // At full 64-bit range the clamp still holds, and 1.8e19 converts exactly when hi is all ones.
  EXPECT_FALSE(uRealToQwordInterval(1e30, &q, 0, ~u64{0} - 1));
  EXPECT_EQ(q, ~u64{0} - 1);
  EXPECT_TRUE(uRealToQwordInterval(1.8e19, &q, 0, ~u64{0}));
  EXPECT_EQ(q, 18000000000000000000ull);
}

// -2.5 rounds away from zero to -3, which is inside; -3.5 becomes -4 and is clamped. -0.4 rounds
// to 0, inside. NaN clamps to lo.
TEST(IntervalConversions, Signed) {
  struct Case {
    f64 x;
    i32 lo, hi;
    i32 out;
    bool inside;
  } cases[] = {
      {-2.5, -3, 3, -3, true}, {-3.5, -3, 3, -3, false}, {3.5, -3, 3, 3, false}, {-0.4, -3, 3, 0, true},
      {kNaN, -3, 3, -3, false}, {-kInf, -3, 3, -3, false}, {kInf, -3, 3, 3, false},
  };
  for (const auto& c : cases) {
    i32 v = 99;
    EXPECT_EQ(iRealToLongInterval(c.x, &v, c.lo, c.hi), c.inside) << c.x;
    EXPECT_EQ(v, c.out) << c.x;
    i64 q = 99;
    EXPECT_EQ(iRealToQlongInterval(c.x, &q, c.lo, c.hi), c.inside) << c.x;
    EXPECT_EQ(q, c.out) << c.x;
  }
  i64 q = 0;
  // Unlike iRealRoundToQlong, the interval form reaches INT64_MIN: exact -2^63 counts as inside,
  // while -1e19 is clamped to it and reported outside.
  EXPECT_FALSE(iRealToQlongInterval(1e19, &q, INT64_MIN, INT64_MAX));
  EXPECT_EQ(q, INT64_MAX);
  EXPECT_TRUE(iRealToQlongInterval(-k2p63, &q, INT64_MIN, INT64_MAX));
  EXPECT_EQ(q, INT64_MIN);
  EXPECT_FALSE(iRealToQlongInterval(-1e19, &q, INT64_MIN, INT64_MAX));
  EXPECT_EQ(q, INT64_MIN);
}

TEST(FloorCeilRound, Table) {
  struct Case {
    const char* what;
    i64 (*call)(f64, f64*);
    f64 x;
    i64 value;
    f64 frac;
  } cases[] = {
      {"floor", iFloorFrac, -2.25, -3, 0.75},
      {"floor", iFloorFrac, 2.25, 2, 0.25},
      {"floor", iFloorFrac, -5.0, -5, 0.0},
      {"floor", iFloorFrac, -1e-17, 0, 0.0},  // x - floor(x) rounds to 1: carried into the integer
      {"floor", iFloorFrac, 1e19, kInvalid, 0.0},
      {"floor", iFloorFrac, -1e19, kInvalid, 0.0},
      {"floor", iFloorFrac, kNaN, kInvalid, 0.0},
      {"ceil", iCeilFrac, -2.25, -2, -0.25},
      {"ceil", iCeilFrac, 2.25, 3, -0.75},
      {"ceil", iCeilFrac, 1e19, kInvalid, 0.0},
      {"round", iRoundFrac, 2.5, 3, -0.5},
      {"round", iRoundFrac, -2.5, -3, 0.5},
      {"round", iRoundFrac, 1e19, kInvalid, 0.0},
      {"symfloor", iSymFloorFrac, -2.75, -2, -0.75},
      {"symfloor", iSymFloorFrac, 2.75, 2, 0.75},
      {"symround", iSymRoundFrac, -2.5, -3, 0.5},
      {"symround", iSymRoundFrac, 2.4, 2, 0.4},
  };
  for (const auto& c : cases) {
    f64 frac = 99;
    EXPECT_EQ(c.call(c.x, &frac), c.value) << c.what << " " << c.x;
    EXPECT_NEAR(frac, c.frac, 1e-15) << c.what << " " << c.x;
  }
  EXPECT_EQ(iFloor(-2.25), -3);
  EXPECT_EQ(iFloor(1e19), kInvalid);
  EXPECT_EQ(iCeil(-2.25), -2);
  EXPECT_EQ(iCeil(kNaN), kInvalid);
  EXPECT_EQ(iRound(kNaN), kInvalid);
  EXPECT_EQ(iRound(-kInf), kInvalid);
  EXPECT_EQ(iSymFloor(-2.75), -2);
  EXPECT_EQ(iSymFloor(kNaN), kInvalid);
  EXPECT_EQ(iSymRound(-2.5), -3);
  EXPECT_EQ(iRound(-k2p63), INT64_MIN);
}

// A fraction that rounds to a whole unit is carried into the integer, so the fraction always
// lies in its half-open interval (floor of -1e-17 is then 0 with fraction 0).
TEST(FloorCeilRound, FractionStaysInItsInterval) {
  // The values include tiny magnitudes of both signs, -0.0, a value just past an integer, and a
  // large one.
  for (f64 x : {-1e-300, -1e-17, 1e-17, -0.0, -3.0000000000000004, 123456789.123}) {
    f64 f;
    i64 v = iFloorFrac(x, &f);
    EXPECT_GE(f, 0.0) << x;
    EXPECT_LT(f, 1.0) << x;
    // The tolerance grows with |x|, since v + f is only as exact as x itself.
    EXPECT_NEAR(static_cast<f64>(v) + f, x, 1e-15 * (1 + std::fabs(x))) << x;
    v = iCeilFrac(x, &f);
    EXPECT_LE(f, 0.0) << x;
    EXPECT_GT(f, -1.0) << x;
    EXPECT_NEAR(static_cast<f64>(v) + f, x, 1e-15 * (1 + std::fabs(x))) << x;
  }
}

// uBoundMul saturates to all ones on overflow, while 0x7FFF...F times 2 is exact. iBoundMul
// signals overflow with INT64_MIN, so INT64_MIN times 1 is indistinguishable from overflow.
// INT64_MAX times -1 is representable.
TEST(Multiplication, Table) {
  constexpr u64 k2p32 = u64{1} << 32;
  EXPECT_EQ(uBoundMul(k2p32, k2p32), ~u64{0});
  EXPECT_EQ(uBoundMul(k2p32, u64{1} << 31), u64{1} << 63);
  EXPECT_EQ(uBoundMul(0, ~u64{0}), 0u);
  EXPECT_EQ(uBoundMul(3, 5), 15u);
  EXPECT_EQ(uBoundMul(0xFFFFFFFFFFFFFFFEull, 1), 0xFFFFFFFFFFFFFFFEull);
  EXPECT_EQ(uBoundMul(0x7FFFFFFFFFFFFFFFull, 2), 0xFFFFFFFFFFFFFFFEull);
  EXPECT_EQ(uBoundMul(0x8000000000000000ull, 2), ~u64{0});
  EXPECT_EQ(iBoundMul(i64{1} << 31, i64{1} << 32), kInvalid);
  EXPECT_EQ(iBoundMul(-3, 4), -12);
  EXPECT_EQ(iBoundMul(-3, -4), 12);
  EXPECT_EQ(iBoundMul(INT64_MIN, 1), kInvalid);
  EXPECT_EQ(iBoundMul(INT64_MAX, -1), -INT64_MAX);

  // The checked forms leave flags alone on success and, on overflow, set them to exactly 0x4000
  // (the prior 7 is gone) and return 0 for the unsigned form.
  u32 flags = 7;
  EXPECT_EQ(uSafeMul(6, 7, &flags), 42u);
  EXPECT_EQ(flags, 7u);  // untouched without an overflow
  EXPECT_EQ(uSafeMul(k2p32, k2p32, &flags), 0u);
  EXPECT_EQ(flags, 0x4000u);
  flags = 7;
  uSafeMul(0x5555555555555555ull, 3, &flags);  // exactly all ones: no value
  EXPECT_EQ(flags, 0x4000u);
  flags = 7;
  EXPECT_EQ(iSafeMul(-6, 7, &flags), -42);
  EXPECT_EQ(flags, 7u);
  EXPECT_EQ(iSafeMul(i64{1} << 32, -(i64{1} << 32), &flags), 1);  // saturated magnitude, negated
  EXPECT_EQ(flags, 0x4000u);
  flags = 7;
  iSafeMul(INT64_MIN, -1, &flags);
  EXPECT_EQ(flags, 0x4000u);
}

// Zero still needs one bit, and signed counts include a sign bit: 5 needs 4 and -1 needs 65.
// uCompare returns a wrapped difference, so 3 against 5 reads as -2. The range tests accept bounds
// in either order, zero has the same sign as either sign, and iTriangularExcess matches c - (a +
// b) in both cases.
TEST(BitsAndSigns, Table) {
  EXPECT_EQ(uBitsNeeded(0), 1u);
  EXPECT_EQ(uBitsNeeded(1), 1u);
  EXPECT_EQ(uBitsNeeded(255), 8u);
  EXPECT_EQ(uBitsNeeded(256), 9u);
  EXPECT_EQ(uBitsNeeded(u64{1} << 63), 64u);
  EXPECT_EQ(uBitsNeeded(~u64{0}), 64u);
  EXPECT_EQ(iBitsNeeded(-1), 65u);
  EXPECT_EQ(iBitsNeeded(5), 4u);
  EXPECT_EQ(uHammingWeight(0xF0F0), 8u);
  EXPECT_EQ(iHammingWeight(-1), 64u);
  EXPECT_TRUE(uIsOddParity(0b1011));
  EXPECT_FALSE(iIsOddParity(-1));
  EXPECT_TRUE(iIsEven(-4));
  EXPECT_TRUE(iIsOdd(-3));
  EXPECT_TRUE(uIsEven(0));
  EXPECT_TRUE(uIsOdd(~u64{0}));
  EXPECT_EQ(iKronDelta(3, 3), 1);
  EXPECT_EQ(uKronDelta(3, 4), 0u);
  EXPECT_EQ(iMin1toI(3), -1);
  EXPECT_EQ(iMin1toI(-2), 1);
  EXPECT_EQ(iMin1toU(~u64{0}), -1);
  EXPECT_EQ(iByMin1toI(5, 1), -5);
  EXPECT_EQ(iByMin1toU(5, 2), 5);
  EXPECT_EQ(iByMin1toI(INT64_MIN, 1), INT64_MIN);  // two's complement, no trap
  EXPECT_EQ(iAbs(-7), 7);
  EXPECT_EQ(iAbs(INT64_MIN), INT64_MIN);
  EXPECT_TRUE(iHaveSameSign(0, -5));
  EXPECT_TRUE(iHaveSameSign(0, 5));
  EXPECT_FALSE(iHaveSameSign(-1, 1));
  EXPECT_TRUE(iIsInRangeMtoN(3, 5, 1));
  EXPECT_FALSE(iIsInRangeMtoN(6, 5, 1));
  EXPECT_TRUE(uIsInRangeMtoN(5, 1, 5));
  EXPECT_FALSE(uIsInRangeMtoN(0, 5, 1));
  EXPECT_EQ(static_cast<i64>(uCompare(3, 5)), -2);
  EXPECT_EQ(uCompare(5, 3), 2u);
  EXPECT_EQ(iTriangularExcess(3, 4, 10), 3u);
  EXPECT_EQ(static_cast<i64>(iTriangularExcess(3, 4, 5)), -2);
}

// An all-ones first becomes lo, reversed bounds are swapped, and bounds past the limits are
// clamped, with an all-ones hi giving a last of all ones minus one. The count is last - first + 1,
// except that a window wholly outside [lo, hi] keeps first above last and counts 0, not a wrapped
// value.
TEST(IndexWindow, Table) {
  struct Case {
    u64 first, last, hi, lo;
    u64 outFirst, outLast, count;
  } cases[] = {
      {~u64{0}, 3, 9, 2, 2, 3, 2},
      {8, 4, 9, 2, 4, 8, 5},
      {0, ~u64{0}, 9, 2, 2, 9, 8},
      {~u64{0}, ~u64{0}, ~u64{0}, 0, 0, 0xFFFFFFFFFFFFFFFEull, ~u64{0}},
      {12, 15, 9, 2, 12, 9, 0},  // the window lies above hi: empty, not wrapped
      {0, 1, 9, 5, 5, 1, 0},     // and below lo
  };
  for (const auto& c : cases) {
    u64 first = c.first, last = c.last;
    EXPECT_EQ(uNormalizeIndexWindow(&first, &last, c.hi, c.lo), c.count) << c.first << ".." << c.last;
    EXPECT_EQ(first, c.outFirst);
    EXPECT_EQ(last, c.outLast);
  }
}

// The return is the step between samples. Asking for k of n gives step (n - 1) / (k - 1) rounded
// down, so 3 of 10 gives 4. A k of 0, or a k of at least n, takes all n at step 1. The span is
// step * (count - 1), and 0 when count is 0 or 1.
TEST(DistributeMinN, Table) {
  struct Case {
    u64 n, k, step, count, span;
  } cases[] = {
      {101, 5, 25, 5, 100}, {10, 0, 1, 10, 9}, {10, 10, 1, 10, 9}, {10, 3, 4, 3, 8},
      {10, 1, 9, 1, 0},     // one sample: no division by zero
      {0, 0, 1, 0, 0},      {1, 1, 1, 1, 0},
  };
  for (const auto& c : cases) {
    u64 count = 99, span = 99;
    EXPECT_EQ(uqDistributeMinN(c.n, c.k, &count, &span), c.step) << c.n << " " << c.k;
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(span, c.span);
  }
}

}  // namespace
