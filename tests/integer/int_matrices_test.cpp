/*
 * Runs the matrix routines of each of the four integer families through one typed suite:
 * allocation with its status codes, copying, filling and zeroing with their argument checks, and
 * transposition into a separate block, onto the source itself and onto an overlapping block. A
 * matrix is a flat block of rows times cols elements. The tables fix how a zero dimension, a
 * product that wraps in 64 bits and a count at the family's refusal limit are each answered. Block
 * from the shared header owns the heap buffers of most tests, and the allocation test kills each
 * result itself. A last plain test checks that the signed and unsigned 32-bit names write the same
 * bits.
 */
#include "tests/integer/int_families.h"

#include <cstring>

namespace {

template <typename F>
class IntMatrices : public ::testing::Test {};
TYPED_TEST_SUITE(IntMatrices, IntFamilies, IntFamilyNames);

// The smallest element count whose size in bytes reaches 2^64: 2^62 four-byte elements or 2^61
// eight-byte ones.
template <typename T>
constexpr u64 FirstRefusedCount() {
  return sizeof(T) == 4 ? u64{1} << 62 : u64{1} << 61;
}

TYPED_TEST(IntMatrices, AllocationStatusAndNull) {
  using F = TypeParam;
  using T = typename F::T;
  const T src[6] = {1, 2, 3, 4, 5, 6};
  // gives says whether a block must come back, and status is the code expected in the
  // out-parameter. The limit row asks for FirstRefusedCount/2 rows of 2 columns, so the product is
  // exactly the refused count. The wrap rows give 2^32 * 2^32 = 2^64, which is 0 modulo 2^64, and
  // (2^63 + 1) * 2 = 2^64 + 2, which is 2. Both must be refused rather than read as a tiny size. A
  // zero dimension gives no block but is not an error.
  struct Case {
    const char* what;
    u64 rows, cols;
    bool gives;
    u32 status;
  } cases[] = {
      {"rows 0", 0, 5, false, 0},
      {"cols 0", 5, 0, false, 0},
      {"product at the limit", FirstRefusedCount<T>() / 2, 2, false, VO_ERR_ALLOC},
      {"product wraps to 0", u64{1} << 32, u64{1} << 32, false, VO_ERR_ALLOC},
      {"product wraps to a small count", (u64{1} << 63) + 1, 2, false, VO_ERR_ALLOC},
      {"2 x 3", 2, 3, true, 0},
  };
  for (const auto& c : cases) {
    // kind 0 is MatNew, 1 MatNew0 and 2 MatNewCopy. Contents are checked only for the zeroed and
    // copied blocks.
    for (int kind = 0; kind < 3; ++kind) {
      // Seeded with a value no routine returns, so a routine that never writes status fails the
      // check even where 0 is expected.
      u32 status = 12345;
      T* m = kind == 0   ? F::MatNew(&status, c.rows, c.cols)
             : kind == 1 ? F::MatNew0(&status, c.rows, c.cols)
                         : F::MatNewCopy(&status, src, c.rows, c.cols);
      EXPECT_EQ(m != nullptr, c.gives) << c.what << " kind " << kind;
      EXPECT_EQ(status, c.status) << c.what << " kind " << kind;
      if (m && kind == 1) {
        EXPECT_EQ(std::vector<T>(m, m + 6), std::vector<T>(6, 0));
      }
      if (m && kind == 2) {
        EXPECT_EQ(std::vector<T>(m, m + 6), std::vector<T>(src, src + 6));
      }
      Kill(m);
    }
  }
  // A missing source with a nonzero size gives no block, yet the status is cleared from 5 to 0
  // rather than set to an error code.
  u32 status = 5;
  EXPECT_EQ(F::MatNewCopy(&status, nullptr, 2, 3), nullptr);
  EXPECT_EQ(status, 0u);
}

TYPED_TEST(IntMatrices, CopyFillZeroStatus) {
  using F = TypeParam;
  using T = typename F::T;
  Block<F> src(Elements<T>({1, 2, 3, 4, 5, 6}));
  // Every refused copy below must leave this block all zeros.
  Block<F> dst(std::vector<T>(6, 0));
  // An empty 2 x 0 copy succeeds even with both pointers null. With both missing and a nonzero
  // size, the output is reported first. A wrapping product is an illegal argument and writes
  // nothing.
  struct Case {
    const char* what;
    u64 rows, cols;
    const T* from;
    T* to;
    u32 status;
  } copies[] = {
      {"empty touches nothing", 2, 0, nullptr, nullptr, 0},
      {"missing both: output first", 2, 3, nullptr, nullptr, VO_ERR_MISSING_OUTPUT},
      {"missing input", 2, 3, nullptr, dst.data, VO_ERR_MISSING_INPUT},
      {"product wraps", u64{1} << 32, u64{1} << 32, src.data, dst.data, VO_ERR_ILLEGAL_ARGUMENT},
  };
  for (const auto& c : copies) {
    EXPECT_EQ(F::MatCopy(c.rows, c.cols, c.from, c.to), c.status) << c.what;
    EXPECT_EQ(dst.Values(), std::vector<T>(6, 0)) << c.what;
  }
  EXPECT_EQ(F::MatCopy(3, 2, src.data, dst.data), 0u);
  EXPECT_EQ(dst.Values(), src.Values());
  // Source and destination are the same block: this succeeds and leaves the values as they were.
  EXPECT_EQ(F::MatCopy(3, 2, dst.data, dst.data), 0u);  // in place
  EXPECT_EQ(dst.Values(), src.Values());

  EXPECT_EQ(F::MatFill(2, 0, nullptr, T{1}), 0u);
  EXPECT_EQ(F::MatFill(2, 3, nullptr, T{1}), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(F::MatZero(2, 3, nullptr), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(F::MatFill(u64{1} << 32, u64{1} << 32, dst.data, T{1}), VO_ERR_ILLEGAL_ARGUMENT);
  // A 2 x 2 fill writes only the first four of the six elements, and 5 and 6 survive. So exactly
  // rows times cols elements are touched.
  EXPECT_EQ(F::MatFill(2, 2, dst.data, static_cast<T>(-1)), 0u);
  EXPECT_EQ(dst.Values(), Elements<T>({-1, -1, -1, -1, 5, 6}));
  // Zeroing 1 x 3 clears the first three elements and keeps the rest of the earlier fill.
  EXPECT_EQ(F::MatZero(1, 3, dst.data), 0u);
  EXPECT_EQ(dst.Values(), Elements<T>({0, 0, 0, -1, 5, 6}));
}

TYPED_TEST(IntMatrices, Transpose) {
  using F = TypeParam;
  using T = typename F::T;
  struct Case {
    const char* what;
    u64 rows, cols;
    std::vector<i64> block, transposed;
  } cases[] = {
      {"2 x 3", 2, 3, {1, 2, 3, 4, 5, 6}, {1, 3, 5, 2, 4, 6}},
      {"3 x 2", 3, 2, {1, 3, 5, 2, 4, 6}, {1, 2, 3, 4, 5, 6}},
      {"row", 1, 4, {1, -2, 3, -4}, {1, -2, 3, -4}},
      {"square", 2, 2, {1, 2, 3, 4}, {1, 3, 2, 4}},
      {"3 x 3", 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 4, 7, 2, 5, 8, 3, 6, 9}},
  };
  for (const auto& c : cases) {
    Block<F> src(Elements<T>(c.block));
    // The destination is sized from the source so each shape gets a block of exactly rows times
    // cols elements.
    Block<F> dst(std::vector<T>(src.n, 0));
    EXPECT_EQ(F::MatTranspose(src.data, c.rows, c.cols, dst.data), 0u) << c.what;
    EXPECT_EQ(dst.Values(), Elements<T>(c.transposed)) << c.what;
    // The out-of-place transpose must leave its source as it was.
    EXPECT_EQ(src.Values(), Elements<T>(c.block)) << c.what;
    // Passing the source as its own destination must give the same result as the separate block,
    // for non-square shapes as well as square ones.
    EXPECT_EQ(F::MatTranspose(src.data, c.rows, c.cols, src.data), 0u) << c.what << " in place";
    EXPECT_EQ(src.Values(), Elements<T>(c.transposed)) << c.what << " in place";
  }
}

// The transposition writes into a block that shares elements with its source: the result must
// still be the transpose of the source as it was.
TYPED_TEST(IntMatrices, TransposeOntoOverlappingBlock) {
  using F = TypeParam;
  using T = typename F::T;
  Block<F> both(Elements<T>({1, 2, 3, 4, 5, 6, 0, 0}));
  // The output starts two elements into the block, so it covers indices 2 to 7 while the source
  // covers 0 to 5. The transpose {1, 3, 5, 2, 4, 6} lands at 2 to 7, and 1, 2 stay at 0 and 1.
  // Writing in order without care would overwrite source elements 3 to 6 before reading them.
  EXPECT_EQ(F::MatTranspose(both.data, 2, 3, both.data + 2), 0u);
  EXPECT_EQ(both.Values(), Elements<T>({1, 2, 1, 3, 5, 2, 4, 6}));
}

TYPED_TEST(IntMatrices, TransposeStatus) {
  using F = TypeParam;
  using T = typename F::T;
  Block<F> m(Elements<T>({1, 2}));
  // Unlike MatCopy, with both pointers missing the input is reported first. The last row passes a
  // count far beyond m's two elements, so the refusal must come before any element is touched.
  struct Case {
    const char* what;
    u64 rows, cols;
    const T* from;
    T* to;
    u32 status;
  } cases[] = {
      {"empty", 0, 3, nullptr, nullptr, 0},
      {"missing both: input first", 1, 2, nullptr, nullptr, VO_ERR_MISSING_INPUT},
      {"missing output", 1, 2, m.data, nullptr, VO_ERR_MISSING_OUTPUT},
      {"product wraps", u64{1} << 32, u64{1} << 32, m.data, m.data, VO_ERR_ILLEGAL_ARGUMENT},
      {"product beyond the limit", FirstRefusedCount<T>(), 1, m.data, m.data, VO_ERR_ILLEGAL_ARGUMENT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(F::MatTranspose(c.from, c.rows, c.cols, c.to), c.status) << c.what;
    EXPECT_EQ(m.Values(), Elements<T>({1, 2})) << c.what;
  }
}

TEST(IntMatricesShared, SignedAndUnsignedNamesFillTheSameBits) {
  u32 status = 0;
  u32* m = UMatNew(&status, 2, 2);
  ASSERT_EQ(UMatFill(2, 2, m, 0xFFFFFFFFu), 0u);
  i32 asSigned;
  // memcpy reads the bits as i32 without going through a pointer of the other type.
  std::memcpy(&asSigned, m, sizeof asSigned);
  EXPECT_EQ(asSigned, -1);
  ASSERT_EQ(IMatFill(2, 2, reinterpret_cast<i32*>(m), -1), 0u);
  EXPECT_EQ(m[3], 4294967295u);
  // UMatKill takes the address of the pointer and clears it, as the next check shows.
  UMatKill(reinterpret_cast<void**>(&m));
  EXPECT_EQ(m, nullptr);
}

}  // namespace
