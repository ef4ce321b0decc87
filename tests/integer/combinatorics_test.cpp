#include <gtest/gtest.h>

#include "integer/combinatorics.h"
#include "runtime/numflags.h"

namespace {

TEST(Factorials, TableHoldsEveryProductUpTo20) {
  u64 product = 1;
  for (u64 n = 0; n <= 20; ++n) {
    if (n > 0) product *= n;
    u32 flags = 0xFFFF0000u | NUM_ACCEPTPREFIX;
    EXPECT_EQ(uFactorial(n, &flags), product) << n;
    EXPECT_EQ(flags, u32{NUM_ACCEPTPREFIX}) << "status cleared, option kept, n = " << n;
    EXPECT_EQ(iFactorial(static_cast<i64>(n), nullptr), static_cast<i64>(product)) << n;
  }
  EXPECT_EQ(uFactorial(20, nullptr), 2432902008176640000ull);
}

struct OverflowCase {
  i64 n;
  u64 unsignedValue;
  i64 signedValue;
  u32 flags;
};

TEST(Factorials, OverflowAndNegativeOrders) {
  const OverflowCase cases[] = {
      {21, ~u64{0}, INT64_MIN, NUM_OVERFLOW},
      {1000, ~u64{0}, INT64_MIN, NUM_OVERFLOW},
      {INT64_MAX, ~u64{0}, INT64_MIN, NUM_OVERFLOW},
  };
  for (const auto& c : cases) {
    u32 flags = 0;
    EXPECT_EQ(uFactorial(static_cast<u64>(c.n), &flags), c.unsignedValue) << c.n;
    EXPECT_EQ(flags, c.flags) << c.n;
    flags = 0;
    EXPECT_EQ(iFactorial(c.n, &flags), c.signedValue) << c.n;
    EXPECT_EQ(flags, c.flags) << c.n;
  }
  u32 flags = NUM_OVERFLOW;
  EXPECT_EQ(iFactorial(-1, &flags), 0);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(iFactorial(INT64_MIN, nullptr), 0);
}

}  // namespace
