// Double-word primitives against the compiler's 128-bit integers.
#include <gtest/gtest.h>

#include <vector>

#include "integer/double_word.h"

namespace {

using u128 = unsigned __int128;
constexpr u64 kAll = ~u64{0};

// Operands that reach every carry: the extremes, the halves and a spread of odd words.
std::vector<u64> Words() {
  // Shift-and-xor steps from a fixed seed then append the same twelve further words on every run.
  std::vector<u64> words = {0, 1, 2, 3, 7, 0xFFFFFFFFull, u64{1} << 32, (u64{1} << 32) + 1, u64{1} << 63,
                            (u64{1} << 63) - 1, kAll - 1, kAll};
  u64 x = 0x2545F4914F6CDD1Dull;
  for (int i = 0; i < 12; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    words.push_back(x);
  }
  return words;
}

// The carry of b + carry itself must not be lost: 2^64 - 1 + 1 wraps to 0 inside the sum.
TEST(DoubleWord, AddWithCarryAndSubtractWithBorrow) {
  for (u64 a : Words()) {
    for (u64 b : Words()) {
      for (u64 carry : {u64{0}, u64{1}}) {
        const u128 sum = u128{a} + b + carry;
        u64 word = a;
        // uAddc stores the low word of a + b + carry in place and returns the carry out, which is
        // the high word of the 128-bit sum.
        EXPECT_EQ(uAddc(&word, b, carry), static_cast<u64>(sum >> 64)) << a << " " << b << " " << carry;
        EXPECT_EQ(word, static_cast<u64>(sum));
        // b + carry is formed in 128 bits, so b = all ones with carry 1 counts as 2^64 and the
        // borrow is 1.
        const u128 taken = u128{b} + carry;
        word = a;
        EXPECT_EQ(uSubb(&word, b, carry), taken > a ? 1u : 0u) << a << " " << b << " " << carry;
        EXPECT_EQ(word, static_cast<u64>(u128{a} - taken));
      }
    }
  }
  u64 word = kAll;
  EXPECT_EQ(uAddc(&word, kAll, 1), 1u);  // 2^64 - 1 + 2^64 - 1 + 1 = 2^65 - 1
  EXPECT_EQ(word, kAll);
  word = 5;
  EXPECT_EQ(uSubb(&word, kAll, 1), 1u);  // 5 - 2^64: the word stays 5, the borrow is out
  EXPECT_EQ(word, 5u);
  // The signed forms report the carry of the same bit patterns. -1 is all ones, so adding 1
  // carries and leaves 0, and then 0 - 1 borrows.
  i64 signedWord = -1;
  EXPECT_EQ(iAddc(&signedWord, 1, 0), 1u);
  EXPECT_EQ(signedWord, 0);
  EXPECT_EQ(iSubb(&signedWord, 1, 0), 1u);
  EXPECT_EQ(signedWord, -1);
}

TEST(DoubleWord, ComplementWithCarry) {
  u64 word = 0;
  // The result is ~word + carry: ~0 + 1 wraps to 0 with a carry, and ~5 + 1 is -5.
  EXPECT_EQ(uComplc(&word, 1), 1u);
  EXPECT_EQ(word, 0u);
  word = 5;
  EXPECT_EQ(uComplc(&word, 1), 0u);
  EXPECT_EQ(static_cast<i64>(word), -5);
  word = 5;
  EXPECT_EQ(uComplc(&word, 0), 0u);
  EXPECT_EQ(word, ~u64{5});
  i64 signedWord = -7;
  EXPECT_EQ(iComplc(&signedWord, 1), 0u);
  EXPECT_EQ(signedWord, 7);
}

TEST(DoubleWord, MultiplyAccumulate) {
  for (u64 a : Words()) {
    for (u64 b : Words()) {
      for (u64 c : {u64{0}, u64{7}, kAll}) {
        const u128 exact = u128{a} * b + c;
        u64 low = a;
        // With all three at their maximum, (2^64 - 1)^2 + 2^64 - 1 = 2^128 - 2^64, which still
        // fits the returned high word and the low word.
        EXPECT_EQ(uMulc(&low, b, c), static_cast<u64>(exact >> 64)) << a << " " << b << " " << c;
        EXPECT_EQ(low, static_cast<u64>(exact));
      }
    }
  }
  u64 low = u64{1} << 32;
  EXPECT_EQ(uMulc(&low, u64{1} << 32, 0), 1u);
  EXPECT_EQ(low, 0u);
}

TEST(DoubleWord, DivideADoubleWord) {
  for (u64 d : Words()) {
    if (d == 0) continue;
    for (u64 hi : Words()) {
      for (u64 lo : Words()) {
        const u128 n = (u128{hi} << 64) | lo;
        u64 quotient = lo;
        // The low word carries the dividend's low half in and the quotient out. The remainder is
        // the return value.
        const u64 remainder = uDivr(&quotient, d, hi);
        EXPECT_EQ(remainder, static_cast<u64>(n % d)) << hi << " " << lo << " " << d;
        // The low word of the quotient, exact whenever it fits (hi < d).
        EXPECT_EQ(quotient, static_cast<u64>(n / d)) << hi << " " << lo << " " << d;
      }
    }
  }
  u64 lo = 0;
  EXPECT_EQ(uDivr(&lo, 3, 1), 1u);
  // 3 * 6148914691236517205 = 2^64 - 1, so 2^64 / 3 leaves 1.
  EXPECT_EQ(lo, 6148914691236517205ull);
  lo = 0;
  EXPECT_EQ(uDivr(&lo, 2, 1), 0u);
  EXPECT_EQ(lo, u64{1} << 63);
  lo = 100;
  EXPECT_EQ(uDivr(&lo, 7, 0), 2u);
  EXPECT_EQ(lo, 14u);
  lo = 100;
  // A zero divisor yields 0 for both the quotient and the remainder.
  EXPECT_EQ(uDivr(&lo, 0, 5), 0u);
  EXPECT_EQ(lo, 0u);
}

}  // namespace
