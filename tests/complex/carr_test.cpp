// Complex arrays and matrices: allocation and its refusals, fills, copies and the SArr
// conversions, the level-1 kernels, the matrix products, transposition and the adjoint.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "complex/carr.h"
#include "runtime/memory.h"

namespace {

constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();
using Values = std::vector<COMPLEX>;

bool Equal(const COMPLEX* got, const Values& want) {
  for (size_t i = 0; i < want.size(); ++i)
    if (!(got[i] == want[i])) return false;
  return true;
}

TEST(CArr, AllocationAndItsRefusals) {
  u32 status = 99;
  EXPECT_EQ(CArrNew(&status, 0), nullptr);
  EXPECT_EQ(status, VO_OK);
  EXPECT_EQ(CArrNew(&status, u64{1} << 60), nullptr);
  EXPECT_EQ(status, VO_ERR_ALLOC);
  COMPLEX* a = CArrNew0(&status, 3);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(Equal(a, {{0, 0}, {0, 0}, {0, 0}}));
  EXPECT_FALSE(std::signbit(a[1].im));
  CArrKill(reinterpret_cast<void**>(&a));
  EXPECT_EQ(a, nullptr);
  // rows x cols beyond 64 bits is refused, not wrapped into a small block.
  EXPECT_EQ(CMatNew(&status, u64{1} << 33, u64{1} << 33), nullptr);
  EXPECT_EQ(status, VO_ERR_ALLOC);
  EXPECT_EQ(CMatNew0(&status, ~u64{0}, 3), nullptr);
  EXPECT_EQ(status, VO_ERR_ALLOC);
  const COMPLEX one(1, 0);
  EXPECT_EQ(CMatNewCopy(&status, &one, u64{1} << 40, u64{1} << 40), nullptr);
  EXPECT_EQ(status, VO_ERR_ALLOC);
  COMPLEX target;
  EXPECT_EQ(CMatCopy(&one, u64{1} << 40, u64{1} << 40, &target), VO_ERR_ALLOC);
  // A missing source is no error for the copies: nothing to copy.
  EXPECT_EQ(CArrNewCopy(&status, 4, nullptr), nullptr);
  EXPECT_EQ(status, VO_OK);
  const Values m = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  COMPLEX* copy = CMatNewCopy(&status, m.data(), 2, 2);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(Equal(copy, m));
  Kill(copy);
}

TEST(CArr, SplitLayoutConversions) {
  const f64 split[] = {1, 2, 3, -1, -2, -3};
  u32 status = 99;
  COMPLEX* c = CArrNewFromSArr(&status, 3, split);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(status, VO_OK);
  EXPECT_TRUE(Equal(c, {{1, -1}, {2, -2}, {3, -3}}));
  f64* back = SArrNewFromCArr(&status, 3, c);
  ASSERT_NE(back, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back[i], split[i]);
  Kill(back);
  Kill(c);
  // A missing source makes no block: nothing is handed out with a failure status.
  EXPECT_EQ(CArrNewFromSArr(&status, 3, nullptr), nullptr);
  EXPECT_EQ(status, VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SArrNewFromCArr(&status, 3, nullptr), nullptr);
  EXPECT_EQ(status, VO_ERR_MISSING_INPUT);
  EXPECT_EQ(CArrNewFromSArr(&status, 0, split), nullptr);
  EXPECT_EQ(status, VO_OK);
  COMPLEX out[3];
  f64 flat[6];
  EXPECT_EQ(CArrFillFromSArr(0, nullptr, nullptr), VO_OK);
  EXPECT_EQ(CArrFillFromSArr(3, nullptr, out), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(CArrFillFromSArr(3, split, nullptr), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(SArrFillFromCArr(3, out, nullptr), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(SArrFillFromCArr(3, nullptr, flat), VO_ERR_MISSING_INPUT);
}

TEST(CArr, FillsAndCopies) {
  Values x(10, COMPLEX(0, 0));
  const COMPLEX fill(2, -1);
  EXPECT_EQ(CArrSkipFill(10, x.data(), 1, 3, &fill), VO_OK);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(x[i] == fill, i == 1 || i == 4 || i == 7) << i;
  // A step of 0 would never advance: refused, nothing written.
  Values y(4, COMPLEX(0, 0));
  EXPECT_EQ(CArrSkipFill(4, y.data(), 0, 0, &fill), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_TRUE(Equal(y.data(), Values(4, COMPLEX(0, 0))));
  EXPECT_EQ(CArrSkipFill(4, y.data(), 9, 1, &fill), VO_OK);  // starts beyond the end
  EXPECT_EQ(CArrSkipFill(4, y.data(), 3, ~u64{0}, &fill), VO_OK);  // no wrap around
  EXPECT_TRUE(y[3] == fill && y[0] == COMPLEX(0, 0));
  EXPECT_EQ(CArrSkipFill(0, y.data(), 0, 1, &fill), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(CArrSkipFill(4, nullptr, 0, 1, &fill), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(CArrFill(4, y.data(), &fill), VO_OK);
  EXPECT_TRUE(Equal(y.data(), Values(4, fill)));
  EXPECT_EQ(CArrZero(4, y.data()), VO_OK);
  EXPECT_TRUE(Equal(y.data(), Values(4, COMPLEX(0, 0))));
  EXPECT_EQ(CArrFill(0, nullptr, &fill), VO_OK);
  EXPECT_EQ(CArrFill(4, nullptr, &fill), VO_ERR_MISSING_OUTPUT);
  // The copy tests its target before its source.
  EXPECT_EQ(CArrCopy(4, nullptr, nullptr), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(CArrCopy(4, nullptr, y.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(CArrCopy(0, nullptr, nullptr), VO_OK);
  EXPECT_EQ(CMatCopy(x.data(), 2, 2, y.data()), VO_OK);
  EXPECT_TRUE(Equal(y.data(), Values(x.begin(), x.begin() + 4)));
}

TEST(CArr, VectorKernels) {
  Values x = {{1, 1}, {kNaN, 0}}, y = {{5, 5}, {6, 6}};
  const COMPLEX zero(0, 0), two(2, 0), i(0, 1);
  // A scale of 0 leaves y as it is, whatever x holds.
  EXPECT_EQ(CArrAdd(2, x.data(), y.data(), &zero), VO_OK);
  EXPECT_TRUE(Equal(y.data(), {{5, 5}, {6, 6}}));
  EXPECT_EQ(CArrAdd(2, x.data(), y.data(), nullptr), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(CArrMulConst(2, x.data(), y.data(), nullptr), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(CArrAdd(0, x.data(), y.data(), &two), VO_ERR_MISSING_ARGUMENT);
  x = {{1, 1}, {2, 0}};
  EXPECT_EQ(CArrAdd(2, x.data(), y.data(), &i), VO_OK);
  EXPECT_TRUE(Equal(y.data(), {{4, 6}, {6, 8}}));
  EXPECT_EQ(CArrMulConst(2, x.data(), x.data(), &two), VO_OK);  // in place
  EXPECT_TRUE(Equal(x.data(), {{2, 2}, {4, 0}}));
  Values c(2);
  EXPECT_EQ(CArrConjugate(2, x.data(), c.data()), VO_OK);
  EXPECT_TRUE(Equal(c.data(), {{2, -2}, {4, -0.0}}));
  EXPECT_EQ(CArrConjugate(2, c.data(), nullptr), VO_OK);
  EXPECT_TRUE(Equal(c.data(), x));
  EXPECT_EQ(CArrConjugate(0, c.data(), nullptr), VO_ERR_MISSING_ARGUMENT);
  Values p = {{1, 2}}, q = {{3, 4}};
  EXPECT_EQ(CArrSwap(1, p.data(), q.data()), VO_OK);
  EXPECT_TRUE(p[0] == COMPLEX(3, 4) && q[0] == COMPLEX(1, 2));
  EXPECT_EQ(CArrRot(1, p.data(), q.data(), 0.0, 1.0), VO_OK);  // (x, y) -> (y, -x)
  EXPECT_TRUE(p[0] == COMPLEX(1, 2) && q[0] == COMPLEX(-3, -4));
  EXPECT_EQ(CArrRot(1, nullptr, q.data(), 0.0, 1.0), VO_ERR_MISSING_ARGUMENT);
}

TEST(CArr, DotProductAndNorm) {
  const Values i = {{0, 1}};
  COMPLEX r(7, 7);
  EXPECT_EQ(CArrDotProduct(1, i.data(), i.data(), &r), VO_OK);
  EXPECT_TRUE(r == COMPLEX(1, 0));  // the first operand is conjugated
  r = COMPLEX(7, 7);
  EXPECT_EQ(CArrDotProduct(0, i.data(), i.data(), &r), VO_ERR_MISSING_INPUT);
  EXPECT_TRUE(r == COMPLEX(0, 0));
  EXPECT_EQ(CArrDotProduct(1, i.data(), i.data(), nullptr), VO_ERR_MISSING_OUTPUT);
  const Values v = {{3, 4}, {0, 0}};
  EXPECT_EQ(CArrNorm(2, v.data()), 5.0);
  EXPECT_EQ(CArrNorm(0, v.data()), 0.0);
  EXPECT_EQ(CArrNorm(2, nullptr), 0.0);
  // Beyond the reach of plain squares the sum is scaled.
  const Values huge = {{3e200, 4e200}, {0, 0}}, tiny = {{3e-200, 0}, {0, -4e-200}};
  EXPECT_DOUBLE_EQ(CArrNorm(2, huge.data()), 5e200);
  EXPECT_DOUBLE_EQ(CArrNorm(2, tiny.data()), 5e-200);
  const Values infinite = {{std::numeric_limits<f64>::infinity(), 0}};
  EXPECT_EQ(CArrNorm(1, infinite.data()), std::numeric_limits<f64>::infinity());
}

TEST(CMat, ProductsTransposeAndAdjoint) {
  const Values m = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};  // columns (1, 2) and (3, 4)
  const Values ones = {{1, 0}, {1, 0}};
  Values out(2);
  EXPECT_EQ(CMatByCArr(m.data(), ones.data(), 2, 2, out.data()), VO_OK);
  EXPECT_TRUE(Equal(out.data(), {{4, 0}, {6, 0}}));
  EXPECT_EQ(CArrByCMat(m.data(), ones.data(), 2, 2, out.data()), VO_OK);
  EXPECT_TRUE(Equal(out.data(), {{3, 0}, {7, 0}}));
  EXPECT_EQ(CMatByCArr(m.data(), ones.data(), 0, 2, out.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(CMatByCArr(m.data(), ones.data(), 2, 2, nullptr), VO_ERR_MISSING_OUTPUT);
  // a (2 x 3) times b (3 x 1), and a product written over its own left factor.
  const Values a = {{1, 1}, {0, 1}, {2, 0}, {1, 0}, {0, 0}, {1, -1}};
  const Values b = {{1, 0}, {0, 1}, {2, 0}};
  Values ab(2);
  EXPECT_EQ(CMatByMat(a.data(), b.data(), 2, 3, 1, ab.data()), VO_OK);
  EXPECT_TRUE(Equal(ab.data(), {{1, 3}, {2, 0}}));
  Values square = {{1, 1}, {2, 0}, {0, 1}, {1, 0}}, copy = square;
  Values expected(4);
  EXPECT_EQ(CMatByMat(copy.data(), square.data(), 2, 2, 2, expected.data()), VO_OK);
  EXPECT_EQ(CMatByMat(square.data(), copy.data(), 2, 2, 2, square.data()), VO_OK);
  EXPECT_TRUE(Equal(square.data(), expected));
  // Transpose into another block and in place: a 2 x 3 matrix becomes its 3 x 2 transpose.
  Values t = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};  // rows (1, 3, 5), (2, 4, 6)
  Values tt(6);
  EXPECT_EQ(CMatTranspose(t.data(), 2, 3, tt.data()), VO_OK);
  EXPECT_TRUE(Equal(tt.data(), {{1, 0}, {3, 0}, {5, 0}, {2, 0}, {4, 0}, {6, 0}}));
  EXPECT_EQ(CMatTranspose(t.data(), 2, 3, t.data()), VO_OK);
  EXPECT_TRUE(Equal(t.data(), tt));
  EXPECT_EQ(CMatTranspose(nullptr, 2, 3, t.data()), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(CMatTranspose(t.data(), 2, 3, nullptr), VO_ERR_MISSING_OUTPUT);
  // In place with no room for the copy: the failure is reported and nothing is touched (the
  // sizes here are never read, the copy is refused first).
  Values small = {{1, 2}};
  EXPECT_EQ(CMatTranspose(small.data(), 1u << 31, 1u << 30, small.data()), VO_ERR_ALLOC);
  EXPECT_TRUE(small[0] == COMPLEX(1, 2));
  EXPECT_EQ(CMatAdjoint(small.data(), 1u << 31, 1u << 30, nullptr), VO_ERR_ALLOC);
  EXPECT_TRUE(small[0] == COMPLEX(1, 2));
  // The adjoint of ((1, 2)) is ((1, -2)); of a 2 x 1 column, the conjugated row.
  EXPECT_EQ(CMatAdjoint(small.data(), 1, 1, nullptr), VO_OK);
  EXPECT_TRUE(small[0] == COMPLEX(1, -2));
  Values column = {{1, 1}, {2, -3}}, row(2);
  EXPECT_EQ(CMatAdjoint(column.data(), 2, 1, row.data()), VO_OK);
  EXPECT_TRUE(Equal(row.data(), {{1, -1}, {2, 3}}));
  Values rect = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
  EXPECT_EQ(CMatAdjoint(rect.data(), 2, 3, nullptr), VO_OK);
  EXPECT_TRUE(Equal(rect.data(), {{1, -1}, {3, -3}, {5, -5}, {2, -2}, {4, -4}, {6, -6}}));
  EXPECT_EQ(CMatAdjoint(nullptr, 1, 1, nullptr), VO_ERR_MISSING_ARGUMENT);
}

}  // namespace
