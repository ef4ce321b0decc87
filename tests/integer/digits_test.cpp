// Digits in a radix, Gray code and signed shifts.
#include <gtest/gtest.h>

#include "integer/digits.h"
#include "integer/integer_reference.h"

namespace {

using namespace integer_reference;

constexpr u64 kAll = ~u64{0};

// A number with no digits has an empty product, which is 1.
TEST(Digits, AgainstTheReference) {
  for (const auto& r : kDigits) {
    SCOPED_TRACE(testing::Message() << r.n << " in radix " << r.radix);
    EXPECT_EQ(uNumberOfDigits(r.n, r.radix), r.count);
    EXPECT_EQ(uSumOfDigits(r.n, r.radix), r.sum);
    EXPECT_EQ(uProductOfDigits(r.n, r.radix), r.count == 0 ? 1 : r.product);
    EXPECT_EQ(uReverseDigits(r.n, r.radix), r.reverse);
    EXPECT_EQ(uComplementDigits(r.n, r.radix), r.complement);
    EXPECT_EQ(uDigitalRoot(r.n, r.radix), r.root);
    // A palindrome is a number equal to its own reversal in the radix.
    EXPECT_EQ(uIsPalindrome(r.n, r.radix), r.reverse == r.n);
  }
  EXPECT_TRUE(uIsPalindrome(1221, 10));
  EXPECT_FALSE(uIsPalindrome(1200, 10));
}

// Radix 0 would divide by zero and radix 1 never end: there are no such digits.
TEST(Digits, RadixBelowTwo) {
  // Counts, sums, products and roots all report 0, while reversal and complement hand n back
  // unchanged.
  for (u64 radix : {u64{0}, u64{1}}) {
    EXPECT_EQ(uNumberOfDigits(12345, radix), 0u) << radix;
    EXPECT_EQ(uNumberOfDigits(kAll, radix), 0u) << radix;
    EXPECT_EQ(uSumOfDigits(12345, radix), 0u) << radix;
    EXPECT_EQ(uProductOfDigits(12345, radix), 0u) << radix;
    EXPECT_EQ(uDigitalRoot(12345, radix), 0u) << radix;
    EXPECT_EQ(uReverseDigits(12345, radix), 12345u) << radix;
    EXPECT_EQ(uComplementDigits(12345, radix), 12345u) << radix;
  }
}

TEST(GrayCode, RoundTripAndSingleBitSteps) {
  // 5 ^ (5 >> 1) = 101 ^ 010 = 111 = 7.
  EXPECT_EQ(uGrayCode(5), 7u);
  EXPECT_EQ(uGrayDecode(7), 5u);
  u64 x = 0x9E3779B97F4A7C15ull;
  // A fixed multiply-and-add step gives the same 200 words on each run. Consecutive Gray codes
  // must differ in exactly one bit.
  for (int i = 0; i < 200; ++i, x = x * 6364136223846793005ull + 1442695040888963407ull) {
    EXPECT_EQ(uGrayDecode(uGrayCode(x)), x);
    EXPECT_EQ(__builtin_popcountll(uGrayCode(x) ^ uGrayCode(x + 1)), 1);
  }
  EXPECT_EQ(uGrayDecode(uGrayCode(kAll)), kAll);
}

TEST(Shifts, SignedCounts) {
  struct UnsignedCase {
    u64 x;
    i64 e;
    u64 value;
  };
  // Positive counts shift left and negative ones shift right. A count of 64 or more either way
  // clears the word, as do INT64_MIN and INT64_MAX.
  const UnsignedCase unsignedCases[] = {
      {1, 63, u64{1} << 63}, {1, 64, 0}, {u64{1} << 63, -63, 1}, {kAll, -64, 0}, {kAll, 0, kAll},
      {kAll, INT64_MIN, 0},  {kAll, INT64_MAX, 0}, {6, -1, 3},
  };
  for (const auto& c : unsignedCases) {
    EXPECT_EQ(uShift(c.x, c.e), c.value) << c.x << " " << c.e;
    EXPECT_EQ(uMulBy2ToE(c.x, c.e), c.value) << c.x << " " << c.e;
  }
  struct SignedCase {
    i64 x, e, value;
  };
  // Right shifts keep the sign, so -8 by 2 is -2 and INT64_MIN by 62 is -2. Yet a count of 63
  // either way gives 0, even for -1.
  const SignedCase signedCases[] = {
      {-8, -2, -2}, {-1, -63, 0}, {-1, -62, -1}, {1, 62, i64{1} << 62}, {1, 63, 0},
      {-3, 2, -12}, {7, 0, 7},    {INT64_MIN, -62, -2}, {5, INT64_MIN, 0},
  };
  for (const auto& c : signedCases) {
    EXPECT_EQ(iShift(c.x, c.e), c.value) << c.x << " " << c.e;
    EXPECT_EQ(iMulBy2ToE(c.x, c.e), c.value) << c.x << " " << c.e;
  }
}

}  // namespace
