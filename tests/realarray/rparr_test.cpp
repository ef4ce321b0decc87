/*
 * Tests the pointer-array helpers: status codes and copying between caller arrays, allocating a
 * copy that RPArrKill frees and nulls, and building an array from trailing arguments.
 */
#include "realarray/rparr.h"

#include <gtest/gtest.h>

#include "runtime/memory.h"

namespace {

int a, b, c;  // three distinct addresses to carry around

TEST(PointerArrays, Copy) {
  void* src[3] = {&a, nullptr, &c};
  void* dst[3] = {&b, &b, &b};
  struct Case {
    const char* what;
    u64 n;
    void* const* src;
    void** dst;
    ErrorCode status;
  } cases[] = {
      {"n = 0 with nulls", 0, nullptr, nullptr, 0},
      {"missing dst first", 3, nullptr, nullptr, VO_ERR_MISSING_OUTPUT},
      {"missing src", 3, nullptr, dst, VO_ERR_MISSING_INPUT},
      {"copy", 3, src, dst, 0},
  };
  // A missing dst is reported before a missing src, and n = 0 succeeds even with both null, so
  // only the last case writes dst.
  for (const auto& k : cases) EXPECT_EQ(RPArrCopy(k.n, k.src, k.dst), k.status) << k.what;
  EXPECT_EQ(dst[0], &a);
  EXPECT_EQ(dst[1], nullptr);
  EXPECT_EQ(dst[2], &c);
}

TEST(PointerArrays, NewCopy) {
  void* src[2] = {&a, &b};
  u32 status = 99;
  void** copy = RPArrNewCopy(&status, 2, src);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(copy[0], &a);
  EXPECT_EQ(copy[1], &b);
  RPArrKill(reinterpret_cast<void**>(&copy));
  EXPECT_EQ(copy, nullptr);
  status = 99;
  // No elements or no source yield a null array with status 0, so callers must test the pointer,
  // not only the status.
  EXPECT_EQ(RPArrNewCopy(&status, 0, src), nullptr);
  EXPECT_EQ(status, 0u);
  status = 99;
  EXPECT_EQ(RPArrNewCopy(&status, 2, nullptr), nullptr);
  EXPECT_EQ(status, 0u);
}

TEST(PointerArrays, NewFromArguments) {
  u32 status = 99;
  u64 count = 0;
  // With count 0 on entry, arguments are read up to the first null; count comes back as 2 and &c
  // is never read.
  void** p = RPArrNewVa(&status, &count, &a, &b, nullptr, &c);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(p[0], &a);
  EXPECT_EQ(p[1], &b);
  Kill(p);

  // A count given on entry takes that many arguments, nulls included.
  count = 3;
  p = RPArrNewVa(&status, &count, &c, nullptr, &a);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], &c);
  EXPECT_EQ(p[1], nullptr);
  EXPECT_EQ(p[2], &a);
  Kill(p);

  count = 0;
  status = 99;
  EXPECT_EQ(RPArrNewVa(&status, &count, nullptr), nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(RPArrNewVa(&status, nullptr, &a, nullptr), nullptr);
  EXPECT_EQ(status, VO_ERR_MISSING_INPUT);
}

}  // namespace
