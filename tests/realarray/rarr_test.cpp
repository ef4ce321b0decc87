/*
 * Exercises the double-array routines: allocation with a status out-parameter, conversions between
 * integer, float and double arrays, copy and fill, strided fill, elementwise arithmetic, phase
 * unwrapping, and the in-place twins of the out-of-place routines. Most tests feed null pointers
 * or a zero count and check which status code comes back, since the routines differ in the order
 * they check their arguments. Values are compared exactly, or bit for bit through SameBits where
 * signed zeros or NaNs matter. The tests share no state beyond the constant kAll and that helper.
 */
#include "realarray/rarr.h"

#include "realarray/rarr_elementwise.h"
#include "realarray/rarr_quadrature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/memory.h"
#include "runtime/special_reals.h"

namespace {

using Vec = std::vector<f64>;
// Every bit set, so this is the largest u64; used as a stride where start plus stride would wrap
// past 2^64.
constexpr u64 kAll = ~u64{0};

// Stricter than ==: it tells -0.0 from 0.0 and treats two NaNs as equal only when their bit
// patterns match.
bool SameBits(f64 a, f64 b) { return vo::ToBits(a) == vo::ToBits(b); }

TEST(RArrConstructors, CountsAndFills) {
  // Status is preset to 99 before each call so that a null result with status 0 shows the routine
  // wrote the status; a zero count is not an error.
  u32 status = 99;
  EXPECT_EQ(RArrNew(&status, 0), nullptr);
  EXPECT_EQ(status, 0u);
  status = 99;
  // 2^61 doubles of 8 bytes make 2^64 bytes, one more than u64 can hold, and the expected outcome
  // is an allocation error.
  EXPECT_EQ(RArrNew(&status, u64{1} << 61), nullptr);
  EXPECT_EQ(status, VO_ERR_ALLOC);
  status = 99;
  // Likewise 2^62 floats of 4 bytes are 2^64 bytes.
  EXPECT_EQ(NewFloatArray(&status, u64{1} << 62, nullptr), nullptr);
  EXPECT_EQ(status, VO_ERR_ALLOC);

  f64* zeros = RArrNew0(&status, 4);
  ASSERT_NE(zeros, nullptr);
  EXPECT_EQ(status, 0u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(SameBits(zeros[i], 0.0));
  // RArrKill gets the address of the pointer and is expected to null it, while Kill further down
  // gets the pointer itself.
  RArrKill(reinterpret_cast<void**>(&zeros));
  EXPECT_EQ(zeros, nullptr);

  const f64 src[3] = {1.5, -2, 3};
  f64* copy = RArrNewCopy(&status, 3, src);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Vec(copy, copy + 3), Vec(src, src + 3));
  Kill(copy);
  status = 99;
  // A null source and a zero count both give a null array with status 0, not an error code.
  EXPECT_EQ(RArrNewCopy(&status, 3, nullptr), nullptr);
  EXPECT_EQ(status, 0u);
  status = 99;
  EXPECT_EQ(RArrNewCopy(&status, 0, src), nullptr);
  EXPECT_EQ(status, 0u);

  const f32 fill = 2.5f;
  f32* floats = NewFloatArray(&status, 3, &fill);
  ASSERT_NE(floats, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(floats[i], 2.5f);
  Kill(floats);
}

TEST(RArrConversions, ValuesAndChecks) {
  const u64 big[3] = {~u64{0}, u64{1} << 63, 5};
  f64 out[3] = {};
  // 2^64 - 1 needs 64 significant bits, so it rounds to 2^64 = 1.8446744073709552e19; 2^63 and 5
  // convert exactly.
  EXPECT_EQ(RArrFillFromUQArr(3, big, out), 0u);
  EXPECT_EQ(out[0], 1.8446744073709552e19);
  EXPECT_EQ(out[1], 9.223372036854775808e18);
  EXPECT_EQ(out[2], 5.0);

  const i64 signedVals[2] = {-3, std::numeric_limits<i64>::min()};
  // The most negative i64 is -2^63, a power of two, so it converts exactly.
  EXPECT_EQ(RArrFillFromIQArr(2, signedVals, out), 0u);
  EXPECT_EQ(out[0], -3.0);
  EXPECT_EQ(out[1], -9.223372036854775808e18);

  // Narrowing rounds to nearest; beyond the float range it gives an infinity, not UB.
  // The fourth value lies just below the midpoint between the largest float and 2^128.
  const f64 wide[5] = {0.1, 1e300, -1e300, std::nextafter(3.4028235677973366e38, 0.0), vo::kNaN};
  f32 narrow[5] = {};
  EXPECT_EQ(FArrFillFromRArr(5, wide, narrow), 0u);
  EXPECT_EQ(narrow[0], 0.1f);
  EXPECT_TRUE(std::isinf(narrow[1]) && narrow[1] > 0);
  EXPECT_TRUE(std::isinf(narrow[2]) && narrow[2] < 0);
  EXPECT_EQ(narrow[3], std::numeric_limits<f32>::max());
  // A NaN stays a NaN through narrowing.
  EXPECT_TRUE(std::isnan(narrow[4]));

  const f32 back[2] = {0.1f, -2.0f};
  EXPECT_EQ(RArrFillFromFArr(2, back, out), 0u);
  // Widening is exact, so the result equals the float 0.1f widened, not the double 0.1.
  EXPECT_EQ(out[0], static_cast<f64>(0.1f));

  // Checks in order: n = 0, source (14), destination (18).
  EXPECT_EQ(RArrFillFromFArr(0, nullptr, nullptr), 0u);
  EXPECT_EQ(RArrFillFromFArr(2, nullptr, nullptr), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrFillFromFArr(2, back, nullptr), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(FArrFillFromRArr(2, wide, nullptr), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RArrFillFromIQArr(2, nullptr, out), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrFillFromUQArr(2, big, nullptr), VO_ERR_MISSING_OUTPUT);
}

// The allocating conversions keep the RArrNewCopy convention: null source or zero count gives null
// with status 0.
TEST(RArrConversions, AllocatingForms) {
  u32 status = 99;
  const u64 big[2] = {~u64{0}, 7};
  f64* r = RArrNewFromUQArr(&status, 2, big);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(r[0], 1.8446744073709552e19);
  Kill(r);
  const i64 s[1] = {-4};
  r = RArrNewFromIQArr(&status, 1, s);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[0], -4.0);
  Kill(r);
  const f64 d[2] = {1.25, -0.5};
  f32* f = FArrNewFromRArr(&status, 2, d);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f[0], 1.25f);
  // 1.25 and -0.5 are exact in both widths, so the float round trip returns them unchanged.
  f64* again = RArrNewFromFArr(&status, 2, f);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again[1], -0.5);
  Kill(f);
  Kill(again);
  status = 99;
  EXPECT_EQ(RArrNewFromFArr(&status, 2, nullptr), nullptr);
  EXPECT_EQ(status, 0u);
  status = 99;
  EXPECT_EQ(RArrNewFromIQArr(&status, 0, s), nullptr);
  EXPECT_EQ(status, 0u);
}

TEST(RArrCopyFill, CheckOrder) {
  f64 a[3] = {1, 2, 3}, b[3] = {};
  // A zero count returns 0 before either pointer is looked at.
  EXPECT_EQ(RArrCopy(0, nullptr, nullptr), 0u);
  EXPECT_EQ(RArrCopy(5, nullptr, nullptr), VO_ERR_MISSING_OUTPUT);  // output before input
  EXPECT_EQ(RArrCopy(3, nullptr, b), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrCopy(3, a, b), 0u);
  EXPECT_EQ(Vec(b, b + 3), (Vec{1, 2, 3}));
  EXPECT_EQ(RArrFill(0, nullptr, 1.0), 0u);
  EXPECT_EQ(RArrFill(2, nullptr, 1.0), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RArrFill(3, b, -4.0), 0u);
  EXPECT_EQ(Vec(b, b + 3), (Vec{-4, -4, -4}));
}

// The value goes to indices start, start + stride, … while the index stays below n; for n = 10,
// start 1, stride 3 that is 1, 4, 7, and 10 ends it.
TEST(RArrCopyFill, SkipFill) {
  struct Case {
    u64 n, start, stride;
    bool withArray;
    u32 status;
    Vec expected;
  } cases[] = {
      {10, 1, 3, true, 0, {0, 9, 0, 0, 9, 0, 0, 9, 0, 0}},
      {10, 9, 1, true, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 9}},
      {10, 10, 1, true, 0, Vec(10, 0.0)},                      // start at n: nothing
      {10, 2, kAll, true, 0, {0, 0, 9, 0, 0, 0, 0, 0, 0, 0}},  // a huge stride never wraps
      {10, 0, 0, true, VO_ERR_ILLEGAL_ARGUMENT, Vec(10, 0.0)},                      // stride 0 would never end
      {0, 0, 1, true, VO_ERR_MISSING_INPUT, Vec(10, 0.0)},
      {10, 0, 1, false, VO_ERR_MISSING_INPUT, Vec(10, 0.0)},
  };
  // Each case starts from ten zeros, so error cases and skipped indices show that nothing was
  // written; unlike most routines here, n = 0 is reported as missing input.
  for (const auto& c : cases) {
    Vec arr(10, 0.0);
    // In the kAll case 2 + (2^64 - 1) wraps to 1, which is below n, so only index 2 being set
    // shows the index is not advanced by wrapping addition.
    EXPECT_EQ(RArrSkipFill(c.n, c.withArray ? arr.data() : nullptr, c.start, c.stride, 9.0), c.status)
        << c.n << " " << c.start << " " << c.stride;
    EXPECT_EQ(arr, c.expected) << c.n << " " << c.start << " " << c.stride;
  }
}

TEST(RArrElementwise, Values) {
  const f64 nan = vo::kNaN;
  f64 out[4];
  const f64 in[4] = {-2.5, -0.0, 3.0, nan};
  EXPECT_EQ(RArrAbs(4, in, out), 0u);
  EXPECT_EQ(out[0], 2.5);
  EXPECT_TRUE(std::signbit(out[1]));  // -0.0 is copied as it is
  EXPECT_EQ(out[2], 3.0);
  EXPECT_TRUE(std::isnan(out[3]));

  const f64 p[2] = {-2.0, 4.0};
  // |x|^0.5: |-2|^0.5 = sqrt 2 and 4^0.5 = 2, within one ulp.
  EXPECT_EQ(RArrAbsPower(2, p, out, 0.5), 0u);
  EXPECT_NEAR(out[0], std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(out[1], 2.0, 1e-15);
  EXPECT_EQ(RArrAbsPowerI(2, p, out, 3), 0u);
  EXPECT_EQ(out[0], 8.0);
  EXPECT_EQ(out[1], 64.0);
  // A negative integer power gives reciprocals: |-2|^-1 = 0.5.
  EXPECT_EQ(RArrAbsPowerI(2, p, out, -1), 0u);
  EXPECT_EQ(out[0], 0.5);

  const f64 a[3] = {1, 2, 3}, b[3] = {4, 0, -2};
  EXPECT_EQ(RArrAdd(3, a, b, out), 0u);
  EXPECT_EQ(Vec(out, out + 3), (Vec{5, 2, 1}));
  EXPECT_EQ(RArrDiv(3, a, b, out), 0u);
  EXPECT_EQ(out[0], 0.25);
  EXPECT_TRUE(std::isnan(out[1]));  // zero divisor, and the rest goes on
  EXPECT_EQ(out[2], -1.5);
  f64 bb[3] = {4, 0, -2};
  // The quotient goes into the second array: 4/1 = 4, 0/2 = 0, -2/3.
  EXPECT_EQ(RArrDiv2(3, a, bb), 0u);  // b / a
  EXPECT_EQ(Vec(bb, bb + 3), (Vec{4, 0, -2.0 / 3}));
  // 2a - b elementwise: 2 - 4 = -2, 4 - 0 = 4, 6 + 2 = 8.
  EXPECT_EQ(RArrLinCombi(3, a, 2.0, b, -1.0, out), 0u);
  EXPECT_EQ(Vec(out, out + 3), (Vec{-2, 4, 8}));
  EXPECT_EQ(RArrInvertSign(3, a, out), 0u);
  EXPECT_EQ(Vec(out, out + 3), (Vec{-1, -2, -3}));
  EXPECT_EQ(RArrAddConst(3, a, out, 0.5), 0u);
  EXPECT_EQ(Vec(out, out + 3), (Vec{1.5, 2.5, 3.5}));
}

// RArrAdd2 adds c times the input onto the output in place.
TEST(RArrElementwise, Add2WithOneAddsUnrounded) {
  // 0.1 * 1.0 is exact anyway; the point is the c == 1 path and the general path agree there,
  // and that another c multiplies.
  const f64 in[2] = {0.1, 1e-17};
  f64 out[2] = {1.0, 1.0};
  EXPECT_EQ(RArrAdd2(2, in, out, 1.0), 0u);
  EXPECT_EQ(out[0], 1.0 + 0.1);
  // 1e-17 is below half an ulp of 1.0 (about 1.1e-16), so the sum rounds back to 1.0.
  EXPECT_EQ(out[1], 1.0);
  f64 out2[2] = {1.0, 1.0};
  EXPECT_EQ(RArrAdd2(2, in, out2, 3.0), 0u);
  EXPECT_EQ(out2[0], 1.0 + 3.0 * 0.1);
}

// Every call runs while the table is built, before the loop. Abs and AddConst report a null input
// even at n = 0, while Add and LinCombi return 0 for n = 0; InversSignedModf reports a missing
// argument and needs a finite positive period.
TEST(RArrElementwise, CheckOrder) {
  f64 buf[2] = {1, 2};
  struct Case {
    const char* what;
    u32 got, expected;
  } cases[] = {
      {"Abs n=0 null in", RArrAbs(0, nullptr, buf), VO_ERR_MISSING_INPUT},
      {"Abs null out", RArrAbs(2, buf, nullptr), VO_ERR_MISSING_OUTPUT},
      {"Abs n=0 both", RArrAbs(0, buf, buf), 0},
      {"AbsPower null in", RArrAbsPower(0, nullptr, buf, 2), VO_ERR_MISSING_INPUT},
      {"AbsPowerI null out", RArrAbsPowerI(2, buf, nullptr, 2), VO_ERR_MISSING_OUTPUT},
      {"AddConst null in", RArrAddConst(0, nullptr, nullptr, 1), VO_ERR_MISSING_INPUT},
      {"InvertSign null out", RArrInvertSign(1, buf, nullptr), VO_ERR_MISSING_OUTPUT},
      {"Add n=0 nulls", RArrAdd(0, nullptr, nullptr, nullptr), 0},
      {"Add null b", RArrAdd(2, buf, nullptr, buf), VO_ERR_MISSING_INPUT},
      {"Add null out", RArrAdd(2, buf, buf, nullptr), VO_ERR_MISSING_OUTPUT},
      {"Add2 n=0", RArrAdd2(0, nullptr, nullptr, 1), 0},
      {"Add2 null in", RArrAdd2(2, nullptr, nullptr, 1), VO_ERR_MISSING_INPUT},
      {"Add2 null out", RArrAdd2(2, buf, nullptr, 1), VO_ERR_MISSING_OUTPUT},
      {"Div null a", RArrDiv(2, nullptr, buf, buf), VO_ERR_MISSING_INPUT},
      {"Div null out", RArrDiv(2, buf, buf, nullptr), VO_ERR_MISSING_OUTPUT},
      {"LinCombi null a", RArrLinCombi(2, nullptr, 1, buf, 1, buf), VO_ERR_MISSING_INPUT},
      {"LinCombi n=0", RArrLinCombi(0, nullptr, 1, nullptr, 1, nullptr), 0},
      {"Unwrap null in", RArrInversSignedModf(2, nullptr, nullptr, 1), VO_ERR_MISSING_ARGUMENT},
      {"Unwrap null out", RArrInversSignedModf(2, buf, nullptr, 1), VO_ERR_MISSING_OUTPUT},
      {"Unwrap period 0", RArrInversSignedModf(2, buf, buf, 0.0), VO_ERR_ILLEGAL_ARGUMENT},
      {"Unwrap period < 0", RArrInversSignedModf(2, buf, buf, -1.0), VO_ERR_ILLEGAL_ARGUMENT},
      {"Unwrap period NaN", RArrInversSignedModf(2, buf, buf, vo::kNaN), VO_ERR_ILLEGAL_ARGUMENT},
      {"Unwrap period inf", RArrInversSignedModf(2, buf, buf, vo::kPlsInf), VO_ERR_ILLEGAL_ARGUMENT},
  };
  // The label names the failing row, since all rows share one line.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(RArrElementwise, PhaseUnwrapping) {
  const f64 twoPi = 2 * M_PI;
  f64 out[3];
  const f64 jumps[3] = {0, 4, 8};
  // Each step between inputs is brought into [-p/2, p/2) and accumulated; the step 4 exceeds pi,
  // so one period comes off and out[1] = 4 - 2pi, about -2.283.
  EXPECT_EQ(RArrInversSignedModf(3, jumps, out, twoPi), 0u);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(out[1], 4 - twoPi);
  EXPECT_EQ(out[2], (8 - twoPi) - twoPi);  // one period at a time
  const f64 smooth[3] = {0, 3, 6};
  // Steps of 3 are below pi, so nothing is removed and the input comes back unchanged.
  EXPECT_EQ(RArrInversSignedModf(3, smooth, out, twoPi), 0u);
  EXPECT_EQ(Vec(out, out + 3), (Vec{0, 3, 6}));

  // In place, and the steps end in [-p/2, p/2).
  f64 arr[4] = {0, 1.0, -1.0, 0.5};
  // Period 2 keeps steps in [-1, 1): step 1 becomes -1 (out -1), step -2 becomes 0 (out -1), step
  // 1.5 becomes -0.5 (out -1.5).
  EXPECT_EQ(RArrIpInversSignedModf(4, arr, 2.0), 0u);
  EXPECT_EQ(Vec(arr, arr + 4), (Vec{0, -1.0, -1.0, -1.5}));

  // Inputs that stepping one period at a time could never finish: an infinite value, a
  // period far below the value's resolution, a gap of 1e12 periods.
  const f64 hard[4] = {0, vo::kPlsInf, 1e300, 1e12};
  f64 res[4];
  // These inputs test only that the call returns; only the infinite entry's result is checked.
  EXPECT_EQ(RArrInversSignedModf(4, hard, res, 1.0), 0u);
  EXPECT_TRUE(std::isinf(res[1]));
  const f64 gap[2] = {0, 1e12 + 0.25};
  EXPECT_EQ(RArrInversSignedModf(2, gap, res, 1.0), 0u);
  // 1e12 + 0.25 is exact in a double (ulp 2^-13 there), so removing 1e12 whole periods leaves
  // exactly 0.25.
  EXPECT_EQ(res[1], 0.25);
}

// Every in-place routine must give, bit for bit, what its out-of-place twin gives on the same
// input; captureless lambdas convert to the plain function pointers in the table.
TEST(RArrInPlace, TwinsMatchOutOfPlace) {
  const Vec in = {-1.5, 2.0, -0.25, 4.0};
  struct Case {
    const char* what;
    ErrorCode (*ip)(Vec&);
    ErrorCode (*op)(const Vec&, Vec&);
  } cases[] = {
      {"Abs", [](Vec& v) { return RArrIpAbs(v.size(), v.data()); },
       [](const Vec& i, Vec& o) { return RArrAbs(i.size(), i.data(), o.data()); }},
      {"AbsPower", [](Vec& v) { return RArrIpAbsPower(v.size(), v.data(), 1.5); },
       [](const Vec& i, Vec& o) { return RArrAbsPower(i.size(), i.data(), o.data(), 1.5); }},
      {"AbsPowerI", [](Vec& v) { return RArrIpAbsPowerI(v.size(), v.data(), 3); },
       [](const Vec& i, Vec& o) { return RArrAbsPowerI(i.size(), i.data(), o.data(), 3); }},
      {"AddConst", [](Vec& v) { return RArrIpAddConst(v.size(), v.data(), 0.5); },
       [](const Vec& i, Vec& o) { return RArrAddConst(i.size(), i.data(), o.data(), 0.5); }},
      {"InvertSign", [](Vec& v) { return RArrIpInvertSign(v.size(), v.data()); },
       [](const Vec& i, Vec& o) { return RArrInvertSign(i.size(), i.data(), o.data()); }},
      {"InversSignedModf", [](Vec& v) { return RArrIpInversSignedModf(v.size(), v.data(), 3.0); },
       [](const Vec& i, Vec& o) { return RArrInversSignedModf(i.size(), i.data(), o.data(), 3.0); }},
      {"Modf", [](Vec& v) { return RArrIpModf(v.size(), v.data(), 1.5); },
       [](const Vec& i, Vec& o) { return RArrModf(i.size(), i.data(), o.data(), 1.5); }},
      {"MulConst", [](Vec& v) { return RArrIpMulConst(v.size(), v.data(), -3.0); },
       [](const Vec& i, Vec& o) { return RArrMulConst(i.size(), i.data(), o.data(), -3.0); }},
      {"PowerI", [](Vec& v) { return RArrIpPowerI(v.size(), v.data(), -2); },
       [](const Vec& i, Vec& o) { return RArrPowerI(i.size(), i.data(), o.data(), -2); }},
      {"Reverse", [](Vec& v) { return RArrIpReverse(v.size(), v.data()); },
       [](const Vec& i, Vec& o) { return RArrReverse(i.size(), i.data(), o.data()); }},
      {"Rotate", [](Vec& v) { return RArrIpRotate(v.size(), v.data(), -1); },
       [](const Vec& i, Vec& o) { return RArrRotate(i.size(), i.data(), o.data(), -1); }},
      {"RunningModTrapez", [](Vec& v) { return RArrIpRunningModTrapez(v.size(), v.data(), 0.5, 2.0); },
       [](const Vec& i, Vec& o) { return RArrRunningModTrapez(i.size(), i.data(), o.data(), 0.5, 2.0); }},
      {"RunningProduct", [](Vec& v) { return RArrIpRunningProduct(v.size(), v.data()); },
       [](const Vec& i, Vec& o) { return RArrRunningProduct(i.size(), i.data(), o.data()); }},
      {"RunningSum", [](Vec& v) { return RArrIpRunningSum(v.size(), v.data()); },
       [](const Vec& i, Vec& o) { return RArrRunningSum(i.size(), i.data(), o.data()); }},
      {"RunningTrapez2", [](Vec& v) { return RArrIpRunningTrapez2(v.size(), v.data()); },
       [](const Vec& i, Vec& o) { return RArrRunningTrapez2(i.size(), i.data(), o.data()); }},
      {"ShiftR", [](Vec& v) { return RArrIpShiftR(v.size(), v.data(), 1); },
       [](const Vec& i, Vec& o) { return RArrShiftR(i.size(), i.data(), o.data(), 1); }},
      {"ShiftZ", [](Vec& v) { return RArrIpShiftZ(v.size(), v.data(), -2); },
       [](const Vec& i, Vec& o) { return RArrShiftZ(i.size(), i.data(), o.data(), -2); }},
      {"SignedModf", [](Vec& v) { return RArrIpSignedModf(v.size(), v.data(), 1.5); },
       [](const Vec& i, Vec& o) { return RArrSignedModf(i.size(), i.data(), o.data(), 1.5); }},
      {"SignedPower", [](Vec& v) { return RArrIpSignedPower(v.size(), v.data(), 0.5); },
       [](const Vec& i, Vec& o) { return RArrSignedPower(i.size(), i.data(), o.data(), 0.5); }},
      {"SignedPowerI", [](Vec& v) { return RArrIpSignedPowerI(v.size(), v.data(), 3); },
       [](const Vec& i, Vec& o) { return RArrSignedPowerI(i.size(), i.data(), o.data(), 3); }},
      {"SignedSquare", [](Vec& v) { return RArrIpSignedSquare(v.size(), v.data()); },
       [](const Vec& i, Vec& o) { return RArrSignedSquare(i.size(), i.data(), o.data()); }},
      {"Square", [](Vec& v) { return RArrIpSquare(v.size(), v.data()); },
       [](const Vec& i, Vec& o) { return RArrSquare(i.size(), i.data(), o.data()); }},
      {"SwapHalfs", [](Vec& v) { return RArrIpSwapHalfs(v.size(), v.data()); },
       [](const Vec& i, Vec& o) { return RArrSwapHalfs(i.size(), i.data(), o.data()); }},
  };
  for (const auto& c : cases) {
    // a is a fresh copy that the in-place routine overwrites; b is zeroed so every output the
    // out-of-place routine fails to write shows as a mismatch.
    Vec a = in, b(in.size(), 0.0);
    EXPECT_EQ(c.ip(a), 0u) << c.what;
    EXPECT_EQ(c.op(in, b), 0u) << c.what;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(SameBits(a[i], b[i])) << c.what << " at " << i;
  }
  // The in-place form checks its array pointer too and reports a null one as missing input.
  EXPECT_EQ(RArrIpAbs(2, nullptr), VO_ERR_MISSING_INPUT);
}

}  // namespace
