// The blocked matrix product against the plain triple loop in ascending k, bit for bit, for
// every vector form the processor runs: shapes that end inside a register tile and beyond the
// panel sizes, transposed operands, operands inside larger blocks, both signs.
#include <gtest/gtest.h>

#include <vector>

#include "realarray/lcg.h"
#include "realarray/matrix_product.h"

namespace {

using test_support::Lcg;
using vo::Accumulate;
using vo::Kernel;
using vo::MatrixOperand;

// Fills count values in [-1, 1) from an Lcg with the given seed, so every run and every kernel
// sees the same operands.
std::vector<f64> Random(u64 count, u64 seed) {
  Lcg lcg(seed);
  std::vector<f64> v(count);
  for (f64& x : v) x = lcg.Next();
  return v;
}

// Operands are column-major with leading dimension ld: untransposed, element (i, j) is data[j*ld +
// i]; transposed, it is data[i*ld + j]. With ld 4, element (1, 2) is at 9 or 6.
f64 At(const MatrixOperand& M, u64 i, u64 j) { return M.transposed ? M.data[i * M.ld + j] : M.data[j * M.ld + i]; }

// Only kernels that vo::Runs accepts on this processor are tried, so an unsupported vector form is
// skipped rather than failing.
std::vector<Kernel> KernelsHere() {
  std::vector<Kernel> kernels;
  for (Kernel k : {Kernel::kSse2, Kernel::kAvx2, Kernel::kAvx512})
    if (vo::Runs(k)) kernels.push_back(k);
  return kernels;
}

// Describes C (m by n) updated with A (m by k) times B (k by n).
struct Shape {
  u64 m, n, k;
  bool aTransposed, bTransposed;
  u64 margin;  // extra rows of every block: the operands sit inside larger ones
};

TEST(MatrixMultiplyAdd, EqualsTheTripleLoopInEveryVectorForm) {
  const Shape shapes[] = {
      {1, 1, 1, false, false, 0},    {3, 5, 2, false, false, 0},   {16, 12, 7, false, false, 0},
      {17, 13, 9, false, true, 3},   {33, 25, 40, true, false, 1}, {100, 37, 300, false, false, 5},
      {97, 61, 257, true, true, 2},  {5, 970, 3, false, true, 0},  {200, 9, 31, true, false, 0},
  };
  for (const Shape& s : shapes) {
    // A transposed A is stored as k rows by m columns, so its leading dimension covers k rows plus
    // the margin.
    const u64 aRows = s.aTransposed ? s.k : s.m, aCols = s.aTransposed ? s.m : s.k;
    const u64 bRows = s.bTransposed ? s.n : s.k, bCols = s.bTransposed ? s.k : s.n;
    const u64 lda = aRows + s.margin, ldb = bRows + s.margin, ldc = s.m + s.margin;
    const std::vector<f64> a = Random(lda * aCols, 1 + s.m), b = Random(ldb * bCols, 2 + s.n);
    const std::vector<f64> c0 = Random(ldc * s.n, 3 + s.k);
    const MatrixOperand A{a.data(), lda, s.aTransposed}, B{b.data(), ldb, s.bTransposed};
    for (Accumulate sign : {Accumulate::kAdd, Accumulate::kSubtract}) {
      // The reference adds the products in ascending p, rounding after each step; EXPECT_EQ
      // demands that order exactly, and padding entries must still hold their c0 values.
      std::vector<f64> expected = c0;
      for (u64 j = 0; j < s.n; ++j)
        for (u64 i = 0; i < s.m; ++i) {
          f64& c = expected[j * ldc + i];
          for (u64 p = 0; p < s.k; ++p) c = sign == Accumulate::kAdd ? c + At(A, i, p) * At(B, p, j) : c - At(A, i, p) * At(B, p, j);
        }
      for (Kernel kernel : KernelsHere()) {
        std::vector<f64> c = c0;
        vo::MatrixMultiplyAdd(s.m, s.n, s.k, A, B, c.data(), ldc, sign, kernel);
        EXPECT_EQ(c, expected) << s.m << "x" << s.n << "x" << s.k << " kernel " << static_cast<u32>(kernel)
                               << (sign == Accumulate::kAdd ? " add" : " subtract");
      }
    }
  }
}

TEST(MatrixMultiplyAdd, EmptyShapesLeaveTheOutputAlone) {
  const std::vector<f64> a(4, 1.0), b(4, 1.0);
  std::vector<f64> c(4, 7.0);
  // The braced operands leave transposed at its default, and a zero k or m must leave c unchanged.
  vo::MatrixMultiplyAdd(2, 2, 0, {a.data(), 2}, {b.data(), 2}, c.data(), 2, Accumulate::kAdd);
  vo::MatrixMultiplyAdd(0, 2, 2, {a.data(), 2}, {b.data(), 2}, c.data(), 2, Accumulate::kAdd);
  EXPECT_EQ(c, std::vector<f64>(4, 7.0));
}

}  // namespace
