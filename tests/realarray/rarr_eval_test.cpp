/*
 * Checks that RArrEval, given a numeric code and a real parameter, acts exactly like the
 * real-array routine each offered code names. Each row runs both on the same data and compares the
 * status and every output bit. Codes outside the table must return VO_ERR_NOT_IMPLEMENTED and
 * write nothing, and a coverage test ties the table to codes 1 to 43 minus the block 25 to 38.
 * Further tests pin the rounding of shift parameters, and check that NewRArrEval allocates the
 * output, runs the code and frees the array when the operation fails.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "realarray/rarr.h"
#include "realarray/rarr_elementwise.h"
#include "realarray/rarr_quadrature.h"
#include "realarray/rarr_sort.h"
#include "realarray/smoothing.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"

namespace {

using Vec = std::vector<f64>;
using Reference = std::function<ErrorCode(u64, const f64*, f64*)>;

// Each offered code against the routine it names, called directly on the same data.
struct Row {
  // Dispatch code handed to RArrEval; codes 19 to 22 appear twice so that both a positive and a
  // negative parameter are traced.
  u32 code;
  // Parameter handed to RArrEval with the code. The reference hard-codes the argument the
  // dispatcher must derive from it: code 22 with 1.5 expects a lag of 2, and code 42 with 0.5
  // expects RArrAdd2 with -0.5.
  f64 x;
  // Direct call whose status and output define the expected result for its code.
  Reference reference;
};

// Rows are not in code order, and only each code's presence matters. Codes 10 to 15 reach RArrClip
// with modes 0 to 5, and code 21 with -1.4 rounds to a shift of -1.
std::vector<Row> OfferedCodes() {
  return {
      {1, 0.0, [](u64 n, const f64* i, f64* o) { return RArrCopy(n, i, o); }},
      {2, 2.5, [](u64 n, const f64*, f64* o) { return RArrFill(n, o, 2.5); }},
      {3, 1.5, [](u64 n, const f64* i, f64* o) { return RArrAddConst(n, i, o, 1.5); }},
      // Noise of deviation 0 keeps the comparison exact; the draws themselves are checked
      // with the generator.
      {41, 0.0, [](u64 n, const f64* i, f64* o) { return RArrAddNoise(n, i, o, 0.0); }},
      {4, -2.0, [](u64 n, const f64* i, f64* o) { return RArrMulConst(n, i, o, -2.0); }},
      {5, 0.0, [](u64 n, const f64* i, f64* o) { return RArrAbs(n, i, o); }},
      {6, 0.0, [](u64 n, const f64* i, f64* o) { return RArrInvertSign(n, i, o); }},
      {7, 0.0, [](u64 n, const f64* i, f64* o) { return RArrSquare(n, i, o); }},
      {8, 0.0, [](u64 n, const f64* i, f64* o) { return RArrSignedSquare(n, i, o); }},
      {9, 0.0, [](u64 n, const f64* i, f64* o) { return RArrRunningSum(n, i, o); }},
      {16, 0.0, [](u64 n, const f64* i, f64* o) { return RArrReverse(n, i, o); }},
      {17, 0.0, [](u64 n, const f64* i, f64* o) { return RArrZeroUpperHalf(n, i, o); }},
      {18, 0.0, [](u64 n, const f64* i, f64* o) { return RArrSwapHalfs(n, i, o); }},
      // The shift is x rounded half away from zero: 2.5 gives 3, -2.5 gives -3.
      {19, 2.5, [](u64 n, const f64* i, f64* o) { return RArrRotate(n, i, o, 3); }},
      {19, -2.5, [](u64 n, const f64* i, f64* o) { return RArrRotate(n, i, o, -3); }},
      {20, 2.5, [](u64 n, const f64* i, f64* o) { return RArrShiftZ(n, i, o, 3); }},
      {20, -2.5, [](u64 n, const f64* i, f64* o) { return RArrShiftZ(n, i, o, -3); }},
      {21, 2.5, [](u64 n, const f64* i, f64* o) { return RArrShiftR(n, i, o, 3); }},
      {21, -1.4, [](u64 n, const f64* i, f64* o) { return RArrShiftR(n, i, o, -1); }},
      {22, 1.5, [](u64 n, const f64* i, f64* o) { return RArrSelfDiff(n, i, o, 2); }},
      {22, -2.5, [](u64 n, const f64* i, f64* o) { return RArrSelfDiff(n, i, o, -3); }},
      {23, 0.5, [](u64 n, const f64* i, f64* o) { return RArrAdd2(n, i, o, 0.5); }},
      {24, 0.0, [](u64 n, const f64* i, f64* o) { return RArrMul2(n, i, o); }},
      {39, 0.0, [](u64 n, const f64* i, f64* o) { return RArrHeapSortCopy(n, i, o, 1); }},
      {42, 0.5, [](u64 n, const f64* i, f64* o) { return RArrAdd2(n, i, o, -0.5); }},
      {43, 0.0, [](u64 n, const f64* i, f64* o) { return RArrDiv2(n, i, o); }},
      {10, 0.5, [](u64 n, const f64* i, f64* o) { return RArrClip(0, n, i, o, 0.5); }},
      {11, 0.5, [](u64 n, const f64* i, f64* o) { return RArrClip(1, n, i, o, 0.5); }},
      {12, 0.5, [](u64 n, const f64* i, f64* o) { return RArrClip(2, n, i, o, 0.5); }},
      {13, 0.5, [](u64 n, const f64* i, f64* o) { return RArrClip(3, n, i, o, 0.5); }},
      {14, 1.5, [](u64 n, const f64* i, f64* o) { return RArrClip(4, n, i, o, 1.5); }},
      {15, 1.5, [](u64 n, const f64* i, f64* o) { return RArrClip(5, n, i, o, 1.5); }},
      {40, 1.0, [](u64 n, const f64* i, f64* o) { return RArrGaussSmooth(n, i, o, 1.0); }},
  };
}

// Codes whose routines are not part of the build (none at present): they would answer 9.
const std::set<u32> kPendingCodes = {};

const Vec kInput = {3.0, -1.0, 0.0, 2.5, -4.0};
// Outputs start from these values rather than zeros, so places an operation leaves alone are
// compared too.
const Vec kStart = {1.0, 2.0, -3.0, 4.0, 0.5};

TEST(RArrEvalTable, OfferedCodesCallTheirRoutine) {
  for (const auto& row : OfferedCodes()) {
    Vec got = kStart, want = kStart;
    const ErrorCode s1 = RArrEval(kInput.size(), kInput.data(), got.data(), row.code, row.x);
    const ErrorCode s2 = row.reference(kInput.size(), kInput.data(), want.data());
    EXPECT_EQ(s1, s2) << "code " << row.code;
    ASSERT_EQ(got.size(), want.size());
    // Bit patterns are compared so that NaN results and the sign of zero must match, which == on
    // doubles would not check.
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(vo::ToBits(got[i]), vo::ToBits(want[i])) << "code " << row.code << " at " << i;
    // n = 0 and the missing-array checks are the routine's own.
    EXPECT_EQ(RArrEval(0, nullptr, nullptr, row.code, row.x), row.reference(0, nullptr, nullptr)) << row.code;
    // With n = 3 and null arrays, whatever the routine reports for missing arrays must come back
    // unchanged through RArrEval.
    EXPECT_EQ(RArrEval(3, nullptr, nullptr, row.code, row.x), row.reference(3, nullptr, nullptr)) << row.code;
  }
}

// Refused codes are the pending ones, the block 25 to 38, and values outside 1 to 43 up to the
// largest u32.
TEST(RArrEvalTable, CodesNotOfferedWriteNothing) {
  std::set<u32> refused = kPendingCodes;
  for (u32 c = 25; c <= 38; ++c) refused.insert(c);
  for (u32 c : {0u, 44u, 100u, 0xFFFFFFFFu}) refused.insert(c);
  for (u32 code : refused) {
    Vec out = kStart;
    EXPECT_EQ(RArrEval(kInput.size(), kInput.data(), out.data(), code, 1.0), VO_ERR_NOT_IMPLEMENTED) << "code " << code;
    // Equality with kStart shows that no element was written before the refusal.
    EXPECT_EQ(out, kStart) << "code " << code;
  }
}

TEST(RArrEvalTable, EveryCodeIsOfferedOrListedPending) {
  std::set<u32> offered;
  for (const auto& row : OfferedCodes()) offered.insert(row.code);
  for (u32 code = 1; code <= 43; ++code) {
    if (code >= 25 && code <= 38) continue;
    // A code that is in both the table and kPendingCodes, or in neither, gives a count other than
    // 1.
    EXPECT_TRUE(offered.count(code) + kPendingCodes.count(code) == 1) << "code " << code;
  }
}

TEST(RArrEvalTable, ShiftCodesSeeTheRoundedShift) {
  const Vec in = {1, 2, 3, 4, 5};
  Vec out(5, 0.0);
  // Rotating {1,..,5} by 3 moves element 0 to place 3. A parameter of -2.5 rounds to -3 and puts
  // element 0 at place 2.
  EXPECT_EQ(RArrEval(5, in.data(), out.data(), 19, 2.5), 0u);
  EXPECT_EQ(out, (Vec{3, 4, 5, 1, 2}));
  EXPECT_EQ(RArrEval(5, in.data(), out.data(), 19, -2.5), 0u);
  EXPECT_EQ(out, (Vec{4, 5, 1, 2, 3}));
  EXPECT_EQ(RArrEval(5, in.data(), out.data(), 20, 1e300), 0u);  // clamped, every place vacated
  EXPECT_EQ(out, (Vec{0, 0, 0, 0, 0}));
  // The clamping routine takes a NaN to the lower end: the largest shift downward.
  EXPECT_EQ(RArrEval(5, in.data(), out.data(), 21, vo::kNaN), 0u);
  // Every place ends up holding the last input value, 5.
  EXPECT_EQ(out, (Vec{5, 5, 5, 5, 5}));
}

TEST(RArrEvalTable, FillIgnoresInput) {
  f64 out[2] = {0, 0};
  // Code 2 gets a null input with n = 2 and still returns 0, because the fill routine is given no
  // input.
  EXPECT_EQ(RArrEval(2, nullptr, out, 2, 7.0), 0u);
  EXPECT_EQ(out[0], 7.0);
  EXPECT_EQ(out[1], 7.0);
}

TEST(NewRArrEval, AllocatesRunsAndReleasesOnFailure) {
  u32 status = 0;
  f64* out = RArrNew(&status, 3);
  ASSERT_NE(out, nullptr);
  // A failing operation releases the old array and leaves null behind.
  EXPECT_EQ(NewRArrEval(kInput.size(), kInput.data(), &out, 25, 0.0), VO_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(NewRArrEval(kInput.size(), kInput.data(), &out, 5, 0.0), 0u);
  ASSERT_NE(out, nullptr);
  // Code 5 is the absolute value of kInput, written into the array NewRArrEval provided.
  EXPECT_EQ(Vec(out, out + kInput.size()), (Vec{3, 1, 0, 2.5, 4}));
  // n = 0: *out stays null and the status is the operation's for a null output.
  EXPECT_EQ(NewRArrEval(0, kInput.data(), &out, 1, 0.0), 0u);
  // For n = 0 no array appears, so the status is what the operation gives for a null output: copy
  // returned 0 just above, and abs below reports the output as missing.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(NewRArrEval(0, kInput.data(), &out, 5, 0.0), VO_ERR_MISSING_OUTPUT);  // the element-wise check of out
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(NewRArrEval(2, nullptr, &out, 5, 0.0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(NewRArrEval(1u << 20, kInput.data(), nullptr, 5, 0.0), VO_ERR_MISSING_OUTPUT);
  // 2^61 eight-byte elements need 2^64 bytes, which cannot be allocated, so the call reports
  // VO_ERR_ALLOC and leaves *out null.
  EXPECT_EQ(NewRArrEval(u64{1} << 61, kInput.data(), &out, 1, 0.0), VO_ERR_ALLOC);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
