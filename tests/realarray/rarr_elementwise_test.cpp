/*
 * Tests the element-wise real-array routines: arithmetic on one or two arrays, rearrangements
 * (rotation, shifts, reversal, half swaps and zeroing, lagged differences) and the box moving
 * average. Most cases run twice, once into a separate output and once with the output aliasing the
 * input, and both results must match the same expectations. Reference results come from literal
 * tables, std::rotate, or BoxAverage, which evaluates the definition term by term. Each routine's
 * status checks are exercised too, including the order in which null input, null output and a zero
 * count are reported.
 */
#include "realarray/rarr_elementwise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Vec = std::vector<f64>;
// The one i64 whose negation does not fit in i64; the rotate, shift and lag cases use it to probe
// how a negative amount's magnitude is handled.
constexpr i64 kMinI64 = INT64_MIN;

// ---- Arithmetic -------------------------------------------------------------------------

struct UnaryCase {
  // Label printed with each failing expectation.
  const char* what;
  // Routines with an extra parameter are wrapped in captureless lambdas, which convert to this
  // plain function pointer.
  ErrorCode (*call)(u64, const f64*, f64*);
  Vec in;
  Vec expect;
  // Absolute tolerance; 0 demands an exact result.
  f64 tol;
};

// Modf keeps the dividend's sign (-5 gives -1), while the signed variant's expected values stay in
// [-1, 1): 3.75 gives 3.75 - 4 = -0.25 and 5 gives -1.
TEST(ElementWise, ArithmeticTable) {
  const UnaryCase cases[] = {
      {"mul const", [](u64 n, const f64* i, f64* o) { return RArrMulConst(n, i, o, -2.5); }, {1, -2, 0}, {-2.5, 5, -0}, 0},
      {"power 3", [](u64 n, const f64* i, f64* o) { return RArrPowerI(n, i, o, 3); }, {2, -3, 0.5}, {8, -27, 0.125}, 0},
      {"power -2", [](u64 n, const f64* i, f64* o) { return RArrPowerI(n, i, o, -2); }, {2, -4}, {0.25, 0.0625}, 0},
      {"square", RArrSquare, {-3, 1.5}, {9, 2.25}, 0},
      {"signed power 2", [](u64 n, const f64* i, f64* o) { return RArrSignedPowerI(n, i, o, 2); }, {-3, 2}, {-9, 4}, 0},
      {"signed power 3", [](u64 n, const f64* i, f64* o) { return RArrSignedPowerI(n, i, o, 3); }, {-2, 2}, {-8, 8}, 0},
      {"signed square", RArrSignedSquare, {-3, 0, 4}, {-9, 0, 16}, 0},
      {"signed power 1/3", [](u64 n, const f64* i, f64* o) { return RArrSignedPower(n, i, o, 1.0 / 3); }, {-8, 27}, {-2, 3}, 1e-14},
      {"signed power 0.5", [](u64 n, const f64* i, f64* o) { return RArrSignedPower(n, i, o, 0.5); }, {-4, 9}, {-2, 3}, 1e-15},
      {"modf 2", [](u64 n, const f64* i, f64* o) { return RArrModf(n, i, o, 2); }, {5, -5, 4, 0.5, 7.25}, {1, -1, 0, 0.5, 1.25}, 0},
      {"signed modf 2", [](u64 n, const f64* i, f64* o) { return RArrSignedModf(n, i, o, 2); }, {5, 4.5, 0.25, 3.75, -5},
       {-1, 0.5, 0.25, -0.25, -1}, 0},
      {"modf 2 pi", [](u64 n, const f64* i, f64* o) { return RArrModf(n, i, o, 2 * M_PI); }, {7.0}, {7.0 - 2 * M_PI}, 1e-15},
  };
  for (const auto& c : cases) {
    // Prefilled with 99 so any slot the routine leaves unwritten fails the comparison.
    Vec out(c.in.size(), 99);
    EXPECT_EQ(c.call(c.in.size(), c.in.data(), out.data()), 0u) << c.what;
    for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.expect[i], c.tol) << c.what << " at " << i;
    // The same through the output as input.
    Vec same = c.in;
    EXPECT_EQ(c.call(same.size(), same.data(), same.data()), 0u) << c.what;
    for (size_t i = 0; i < same.size(); ++i) EXPECT_NEAR(same[i], c.expect[i], c.tol) << c.what << " in place " << i;
    // Input is checked before output, both before the count.
    EXPECT_EQ(c.call(0, nullptr, out.data()), VO_ERR_MISSING_INPUT) << c.what;
    EXPECT_EQ(c.call(0, c.in.data(), nullptr), VO_ERR_MISSING_OUTPUT) << c.what;
  }
}

TEST(ElementWise, BinaryProductsAndDifferences) {
  const Vec a{1, 2, 3}, b{4, -5, 0.5};
  Vec out(3);
  ASSERT_EQ(RArrMul(3, a.data(), b.data(), out.data()), 0u);
  EXPECT_EQ(out, (Vec{4, -10, 1.5}));
  ASSERT_EQ(RArrSub(3, a.data(), b.data(), out.data()), 0u);
  EXPECT_EQ(out, (Vec{-3, 7, 2.5}));
  out = {2, 2, 2};
  // RArrMul2 multiplies out by a in place: {2,2,2} becomes {2,4,6}.
  ASSERT_EQ(RArrMul2(3, a.data(), out.data()), 0u);
  EXPECT_EQ(out, (Vec{2, 4, 6}));
  out = {10, 10, 10};
  // RArrSub2 computes out -= c * in: 10 - 2*1 = 8, 10 - 2*2 = 6, 10 - 2*3 = 4.
  ASSERT_EQ(RArrSub2(3, a.data(), out.data(), 2.0), 0u);
  EXPECT_EQ(out, (Vec{8, 6, 4}));

  // With c exactly 1 the input is subtracted as it is: a product c * x would round here.
  Vec small{0.1}, target{0.3};
  ASSERT_EQ(RArrSub2(1, small.data(), target.data(), 1.0), 0u);
  // The expectation is the directly rounded difference, so the result must match it bit for bit.
  EXPECT_EQ(target[0], 0.3 - 0.1);

  struct Case {
    const char* what;
    ErrorCode got, expect;
  } statuses[] = {
      {"mul n=0 nulls", RArrMul(0, nullptr, nullptr, nullptr), 0},
      {"mul missing a", RArrMul(3, nullptr, b.data(), out.data()), VO_ERR_MISSING_INPUT},
      {"mul missing b", RArrMul(3, a.data(), nullptr, out.data()), VO_ERR_MISSING_INPUT},
      {"mul missing out", RArrMul(3, a.data(), b.data(), nullptr), VO_ERR_MISSING_OUTPUT},
      {"sub n=0 nulls", RArrSub(0, nullptr, nullptr, nullptr), 0},
      {"sub missing b", RArrSub(3, a.data(), nullptr, out.data()), VO_ERR_MISSING_INPUT},
      {"sub missing out", RArrSub(3, a.data(), b.data(), nullptr), VO_ERR_MISSING_OUTPUT},
      {"sub2 n=0 nulls", RArrSub2(0, nullptr, nullptr, 1), 0},
      {"sub2 missing in", RArrSub2(3, nullptr, out.data(), 1), VO_ERR_MISSING_INPUT},
      {"sub2 missing out", RArrSub2(3, a.data(), nullptr, 1), VO_ERR_MISSING_OUTPUT},
      {"mul2 missing in", RArrMul2(3, nullptr, out.data()), VO_ERR_MISSING_INPUT},
      {"mul2 missing out", RArrMul2(3, a.data(), nullptr), VO_ERR_MISSING_INPUT},  // out is also a factor
  };
  // The statuses were all evaluated when the table was built; only the comparisons happen here.
  for (const auto& c : statuses) EXPECT_EQ(c.got, c.expect) << c.what;
}

// ---- Rearrangements -----------------------------------------------------------------------

struct MoveCase {
  const char* what;
  Vec in;
  i64 k;
  Vec expect;
};

// Runs each case out of place on a -1 prefill and again in place, so both paths must agree with
// the table.
void CheckMoves(ErrorCode (*call)(u64, const f64*, f64*, i64), const std::vector<MoveCase>& cases) {
  for (const auto& c : cases) {
    Vec out(c.in.size(), -1);
    EXPECT_EQ(call(c.in.size(), c.in.data(), out.data(), c.k), 0u) << c.what;
    EXPECT_EQ(out, c.expect) << c.what;
    Vec same = c.in;
    EXPECT_EQ(call(same.size(), same.data(), same.data(), c.k), 0u) << c.what;
    EXPECT_EQ(same, c.expect) << c.what << " in place";
  }
}

TEST(Rearrange, Rotate) {
  const Vec v{1, 2, 3, 4, 5};
  // A positive k moves the last k elements to the front; k = 7 on five elements acts like 2, and
  // -5 returns the array unchanged.
  CheckMoves(RArrRotate, {
                             {"by 2", v, 2, {4, 5, 1, 2, 3}},
                             {"by -2", v, -2, {3, 4, 5, 1, 2}},
                             {"by 7", v, 7, {4, 5, 1, 2, 3}},
                             {"by -5", v, -5, v},
                             {"by 0", v, 0, v},
                             {"by INT64_MIN", {1, 2, 3}, kMinI64, {3, 1, 2}},  // 2^63 mod 3 = 2, turned back
                             {"six by 2 (two cycles)", {1, 2, 3, 4, 5, 6}, 2, {5, 6, 1, 2, 3, 4}},
                         });
}

// s is the right-rotation amount reduced into [0, n); for n = 5 and k = -3 it is (5 - 3) % 5 = 2,
// and std::rotate with middle end - s moves the last two to the front.
TEST(Rearrange, RotateMatchesStdRotateOnManySizes) {
  std::mt19937_64 gen(11);
  for (u64 n = 1; n <= 60; ++n) {
    Vec v(n);
    for (u64 i = 0; i < n; ++i) v[i] = f64(i);
    // The last k is pseudo-random in [-500, 499], and the fixed seed keeps it repeatable.
    for (i64 k : {i64(1), i64(n / 2), i64(-3), i64(gen() % 1000) - 500}) {
      Vec expect = v;
      const u64 s = k >= 0 ? u64(k) % n : (n - (u64(-k) % n)) % n;
      std::rotate(expect.begin(), expect.end() - s, expect.end());
      Vec got = v;
      ASSERT_EQ(RArrRotate(n, got.data(), got.data(), k), 0u);
      EXPECT_EQ(got, expect) << "n " << n << " k " << k;
    }
  }
}

TEST(Rearrange, Shift) {
  const Vec v{1, 2, 3, 4};
  // RArrShiftR fills the vacated places with the edge value (1 on a right shift, 4 on a left one);
  // RArrShiftZ fills them with zeros. Shifts of n or more, and INT64_MIN, fill every place.
  CheckMoves(RArrShiftR, {
                             {"right 1", v, 1, {1, 1, 2, 3}},
                             {"left 1", v, -1, {2, 3, 4, 4}},
                             {"0", v, 0, v},
                             {"right n", v, 4, {1, 1, 1, 1}},
                             {"left beyond n", v, -9, {4, 4, 4, 4}},
                             {"INT64_MIN", v, kMinI64, {4, 4, 4, 4}},
                         });
  CheckMoves(RArrShiftZ, {
                             {"right 1", v, 1, {0, 1, 2, 3}},
                             {"left 2", v, -2, {3, 4, 0, 0}},
                             {"right beyond n", v, 100, {0, 0, 0, 0}},
                             {"INT64_MIN", v, kMinI64, {0, 0, 0, 0}},
                         });
}

// With an odd count the middle element stays put in a half swap, and both zeroing routines clear
// it: for three elements each clears two.
TEST(Rearrange, HalvesAndReverse) {
  using Call = ErrorCode (*)(u64, const f64*, f64*);
  struct Case {
    const char* what;
    Call call;
    Vec in, expect;
  } cases[] = {
      {"reverse odd", RArrReverse, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
      {"reverse even", RArrReverse, {1, 2, 3, 4}, {4, 3, 2, 1}},
      {"reverse one", RArrReverse, {7}, {7}},
      {"swap halves odd", RArrSwapHalfs, {1, 2, 3, 4, 5}, {4, 5, 3, 1, 2}},
      {"swap halves even", RArrSwapHalfs, {1, 2, 3, 4}, {3, 4, 1, 2}},
      {"swap halves one", RArrSwapHalfs, {9}, {9}},
      {"zero lower odd", RArrZeroLowerHalf, {1, 2, 3}, {0, 0, 3}},
      {"zero lower even", RArrZeroLowerHalf, {1, 2, 3, 4}, {0, 0, 3, 4}},
      {"zero upper odd", RArrZeroUpperHalf, {1, 2, 3}, {1, 0, 0}},
      {"zero upper even", RArrZeroUpperHalf, {1, 2, 3, 4}, {1, 2, 0, 0}},
  };
  for (const auto& c : cases) {
    Vec out(c.in.size(), -1);
    EXPECT_EQ(c.call(c.in.size(), c.in.data(), out.data()), 0u) << c.what;
    EXPECT_EQ(out, c.expect) << c.what;
    Vec same = c.in;
    EXPECT_EQ(c.call(same.size(), same.data(), same.data()), 0u) << c.what;
    EXPECT_EQ(same, c.expect) << c.what << " in place";
    EXPECT_EQ(c.call(3, nullptr, out.data()), VO_ERR_MISSING_INPUT) << c.what;
    EXPECT_EQ(c.call(3, c.in.data(), nullptr), VO_ERR_MISSING_OUTPUT) << c.what;
  }
  // A rotation checks only the input before the copy, which reports the missing output.
  const Vec v{1, 2};
  EXPECT_EQ(RArrRotate(2, nullptr, nullptr, 1), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrRotate(2, v.data(), nullptr, 1), VO_ERR_MISSING_OUTPUT);
  // With a zero count, a null output does not cause an error here.
  EXPECT_EQ(RArrRotate(0, v.data(), nullptr, 1), 0u);
}

TEST(Rearrange, ZeroAndSwap) {
  Vec a{1, 2, 3}, b{4, 5, 6};
  EXPECT_EQ(RArrSwap(3, a.data(), b.data()), 0u);
  EXPECT_EQ(a, (Vec{4, 5, 6}));
  EXPECT_EQ(b, (Vec{1, 2, 3}));
  // Swapping an array with itself leaves it unchanged.
  EXPECT_EQ(RArrSwap(3, a.data(), a.data()), 0u);
  EXPECT_EQ(a, (Vec{4, 5, 6}));
  EXPECT_EQ(RArrSwap(3, nullptr, b.data()), VO_ERR_MISSING_INPUT);
  // A null second array is reported as missing input, not output, since both arrays are read as
  // well as written.
  EXPECT_EQ(RArrSwap(3, a.data(), nullptr), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrZero(3, a.data()), 0u);
  EXPECT_EQ(a, (Vec{0, 0, 0}));
  EXPECT_EQ(RArrZero(0, nullptr), 0u);
  // A null output fails only when there is something to write.
  EXPECT_EQ(RArrZero(2, nullptr), VO_ERR_MISSING_OUTPUT);
}

// out[i] = in[i] - in[i + lag] wherever that partner exists; other places keep their prior 7. Lag
// 1 gives 1-4, 4-9 and keeps the last; lag -1 gives 4-1 and 9-4 and keeps the first.
TEST(Rearrange, SelfDiffKeepsPlacesWithoutPartner) {
  const Vec in{1, 4, 9};
  struct Case {
    const char* what;
    i64 lag;
    Vec expect;
  } cases[] = {
      {"lag 1", 1, {-3, -5, 7}},
      {"lag -1", -1, {7, 3, 5}},
      {"lag 2", 2, {-8, 7, 7}},
      {"lag -2", -2, {7, 7, 8}},
      {"lag 0", 0, {0, 0, 0}},
      {"lag n", 3, {7, 7, 7}},
      {"lag INT64_MIN", kMinI64, {7, 7, 7}},
  };
  for (const auto& c : cases) {
    Vec out{7, 7, 7};
    EXPECT_EQ(RArrSelfDiff(3, in.data(), out.data(), c.lag), 0u) << c.what;
    EXPECT_EQ(out, c.expect) << c.what;
  }
  // In place, the differences are those of the original values.
  Vec same{1, 4, 9, 16};
  // Each difference must use the original values: 1-4, 4-9, 9-16, with 16 kept at the end.
  ASSERT_EQ(RArrSelfDiff(4, same.data(), same.data(), 1), 0u);
  EXPECT_EQ(same, (Vec{-3, -5, -7, 16}));
  same = {1, 4, 9, 16};
  ASSERT_EQ(RArrSelfDiff(4, same.data(), same.data(), -1), 0u);
  // With lag -1 the first value, 1, has no partner and stays; 16-9 = 7 must use the unmodified 9.
  EXPECT_EQ(same, (Vec{1, 3, 5, 7}));
  EXPECT_EQ(RArrSelfDiff(3, nullptr, same.data(), 1), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrSelfDiff(3, in.data(), nullptr, 1), VO_ERR_MISSING_OUTPUT);
}

// ---- Box moving average ---------------------------------------------------------------------

// The definition, term by term: the mean of the m samples around k, ends repeated.
Vec BoxAverage(const Vec& in, u64 m) {
  // h is the half-width; m is assumed odd so the window is k-h..k+h, and std::clamp repeats the
  // end samples for indices outside 0..n-1.
  const i64 n = i64(in.size()), h = i64(m - 1) / 2;
  Vec out(in.size());
  for (i64 k = 0; k < n; ++k) {
    f64 s = 0;
    for (i64 j = k - h; j <= k + h; ++j) s += in[std::clamp<i64>(j, 0, n - 1)];
    out[k] = s / f64(m);
  }
  return out;
}

// Widths round to the nearest integer and an even result grows by one, so 2 acts as 3 and 0.4 acts
// as 1 (a copy). For {6, 0} with a window of 5, index 0 averages 6,6,6,0,0 = 3.6 and index 1
// averages 6,6,0,0,0 = 2.4.
TEST(RectConvolution, ExamplesAndWindows) {
  struct Case {
    const char* what;
    Vec in;
    f64 width;
    Vec expect;
  } cases[] = {
      {"width 3", {0, 0, 3, 0, 0}, 3, {0, 1, 1, 1, 0}},
      {"width 0.4 copies", {1, 5, 2}, 0.4, {1, 5, 2}},
      {"width 1 copies", {1, 5, 2}, 1, {1, 5, 2}},
      {"width 2 becomes 3", {0, 0, 3, 0, 0}, 2, {0, 1, 1, 1, 0}},
      {"ends repeated", {3, 0, 0}, 3, {2, 1, 0}},
      {"wider than the array", {6, 0}, 5, {3.6, 2.4}},
  };
  for (const auto& c : cases) {
    Vec out(c.in.size(), -1);
    EXPECT_EQ(RArrRectConvolution(c.in.size(), c.in.data(), c.width, out.data()), 0u) << c.what;
    for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.expect[i], 1e-15) << c.what << " at " << i;
  }
}

TEST(RectConvolution, MatchesTheDefinitionInAndOutOfPlace) {
  std::mt19937_64 gen(3);
  std::uniform_real_distribution<f64> u(-1, 1);
  Vec in(200);
  for (auto& v : in) v = u(gen);
  for (f64 width : {3.0, 4.6, 9.0, 51.0, -0.5, -0.05}) {
    // Mirrors the width rule: a negative width is a fraction of the 200 samples, so -0.05 gives
    // 10, made odd to 11; 4.6 rounds to 5.
    const u64 m = [&] {
      f64 w = width < 0 ? -width * 200 : width;
      u64 mm = u64(std::floor(w + 0.5));
      return mm % 2 ? mm : mm + 1;
    }();
    const Vec expect = BoxAverage(in, m);
    Vec out(in.size());
    ASSERT_EQ(RArrRectConvolution(in.size(), in.data(), width, out.data()), 0u);
    Vec same = in;
    // The in-place result must equal the out-of-place one bit for bit, not just within tolerance.
    ASSERT_EQ(RArrRectConvolution(same.size(), same.data(), width, same.data()), 0u);
    for (size_t i = 0; i < in.size(); ++i) {
      EXPECT_NEAR(out[i], expect[i], 1e-13) << "width " << width << " at " << i;
      EXPECT_EQ(same[i], out[i]) << "in place, width " << width;
    }
  }
}

TEST(RectConvolution, NegativeWidthIsAFractionOfTheCount) {
  // Ten samples with width -0.5: a window of 5 points, so a single spike spreads over 5.
  Vec in(10, 0.0);
  in[5] = 5;
  Vec out(10);
  // 10 * 0.5 = 5, already odd, so the spike of 5 spreads as 1 over indices 3 through 7.
  ASSERT_EQ(RArrRectConvolution(10, in.data(), -0.5, out.data()), 0u);
  EXPECT_EQ(out, (Vec{0, 0, 0, 1, 1, 1, 1, 1, 0, 0}));
}

TEST(RectConvolution, Statuses) {
  const Vec in{1, 2, 3};
  Vec out(3, -1);
  EXPECT_EQ(RArrRectConvolution(3, nullptr, 3, out.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrRectConvolution(3, in.data(), 3, nullptr), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RArrRectConvolution(0, in.data(), 3, out.data()), 0u);
  // A NaN width is refused before any output is written, as the unchanged -1 values confirm.
  EXPECT_EQ(RArrRectConvolution(3, in.data(), std::nan(""), out.data()), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(out, (Vec{-1, -1, -1}));
  // A window too large for any block is refused by the allocation, not converted blindly.
  EXPECT_EQ(RArrRectConvolution(3, in.data(), 1e300, out.data()), VO_ERR_ALLOC);
  EXPECT_EQ(RArrRectConvolution(3, in.data(), HUGE_VAL, out.data()), VO_ERR_ALLOC);
  EXPECT_EQ(out, (Vec{-1, -1, -1}));
}

}  // namespace
