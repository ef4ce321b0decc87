// Real matrices: column-major layout, construction, fills, products, transpose, trace,
// reversal and running sums, on small exact cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "realarray/rmat.h"
#include "runtime/memory.h"

namespace {

using Block = std::vector<f64>;
// The status every constructor leaves when the element count of the requested shape cannot be
// allocated, as the overflow test below checks for each of them.
constexpr u32 kAlloc = 0x80001;

// The 2 x 3 matrix with rows (1, 2, 3) and (4, 5, 6).
const Block k2x3 = {1, 4, 2, 5, 3, 6};

// Element (i, j) sits at j * rows + i. For example, (1, 2) is at 2 * 2 + 1 = 5, which holds 6.
TEST(RMatLayout, ColumnMajor) {
  const u64 rows = 2;
  auto at = [&](u64 i, u64 j) { return k2x3[j * rows + i]; };
  EXPECT_EQ(at(0, 0), 1);
  EXPECT_EQ(at(0, 2), 3);
  EXPECT_EQ(at(1, 0), 4);
  EXPECT_EQ(at(1, 2), 6);
  Block t(6);
  // The 3 x 2 transpose stored column by column reads the rows of the original one after another.
  ASSERT_EQ(RMatTranspose(k2x3.data(), 2, 3, t.data()), 0u);
  EXPECT_EQ(t, (Block{1, 2, 3, 4, 5, 6}));
  // The trace runs along the diagonal up to the smaller dimension: (0,0) and (1,1) give 1 + 5 = 6
  // for either orientation.
  EXPECT_EQ(RMatTrace(2, 3, k2x3.data()), 6.0);
  EXPECT_EQ(RMatTrace(3, 2, t.data()), 6.0);
}

// The VIZA data matrix: one row per kept spectral point, one column per gradient step. Each
// step's kept values lie back to back in its column; a point's decay over the steps is a row,
// strided by the number of kept points, and the transpose turns it into a contiguous column.
TEST(RMatLayout, GradientStepsAsColumns) {
  const u64 points = 6, steps = 3;
  const u32 kept[points] = {0, 1, 1, 0, 1, 0};
  const f64 spectra[steps][points] = {{10, 11, 12, 13, 14, 15}, {20, 21, 22, 23, 24, 25}, {30, 31, 32, 33, 34, 35}};
  const u64 m = 3;
  u32 status = 7;
  f64* data = RMatNew(&status, m, steps);
  ASSERT_NE(data, nullptr);
  // For each step, k counts only the kept points. Kept spectral columns 1, 2 and 4 therefore land
  // at s * 3 + 0, 1, 2, with no gaps in the column.
  for (u64 s = 0; s < steps; ++s) {
    u64 k = 0;
    for (u64 c = 0; c < points; ++c)
      if (kept[c]) data[s * m + k++] = spectra[s][c];
  }
  EXPECT_EQ(Block(data, data + m * steps), (Block{11, 12, 14, 21, 22, 24, 31, 32, 34}));
  // The decay of kept point 1 (spectral column 2) over the steps.
  Block decays(steps * m);
  // The transpose is steps x m, so column k is kept point k over the steps. Column 1 starts at
  // index steps = 3.
  ASSERT_EQ(RMatTranspose(data, static_cast<u32>(m), static_cast<u32>(steps), decays.data()), 0u);
  EXPECT_EQ(Block(decays.begin() + steps, decays.begin() + 2 * steps), (Block{12, 22, 32}));
  // A weighted sum over the steps is the matrix times a vector of step weights.
  const f64 weights[steps] = {1, -1, 0.5};
  f64 summed[m];
  // Each entry is a row of data dotted with the weights. Row 0 gives 11 * 1 + 21 * (-1) + 31 * 0.5
  // = 11 - 21 + 15.5.
  ASSERT_EQ(RMatByRArr(data, m, steps, weights, summed), 0u);
  EXPECT_EQ(Block(summed, summed + m), (Block{11 - 21 + 15.5, 12 - 22 + 16, 14 - 24 + 17}));
  // RMatKill takes the address of the pointer; the next test shows that it also sets that pointer
  // to null.
  RMatKill(reinterpret_cast<void**>(&data));
}

TEST(RMatConstruct, NewZeroCopy) {
  // The status starts at 7 so that the check after the call proves the constructor wrote 0 on
  // success.
  u32 status = 7;
  f64* M = RMatNew0(&status, 3, 4);
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(status, 0u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(M[i], 0.0);
  RMatKill(reinterpret_cast<void**>(&M));
  EXPECT_EQ(M, nullptr);

  f64* C = RMatNewCopy(&status, 2, 3, k2x3.data());
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(Block(C, C + 6), k2x3);
  // Kill releases a block made by the constructors; unlike RMatKill, the pointer itself is not
  // reset.
  Kill(C);

  struct Case {
    u64 rows, cols;
    bool withSource;
    u32 status;
  };
  // An empty shape or a missing source yields no matrix but status 0. These inputs are not counted
  // as errors.
  const Case empty[] = {{0, 3, true, 0}, {3, 0, true, 0}, {2, 3, false, 0}};
  for (const Case& c : empty) {
    // Reset before each call so that each status check sees only that call's write.
    status = 7;
    EXPECT_EQ(RMatNewCopy(&status, c.rows, c.cols, c.withSource ? k2x3.data() : nullptr), nullptr);
    EXPECT_EQ(status, c.status);
    status = 7;
    if (c.withSource) {
      EXPECT_EQ(RMatNew(&status, c.rows, c.cols), nullptr);
      EXPECT_EQ(status, 0u);
    }
  }
}

TEST(RMatConstruct, OverflowingShapeIsRefused) {
  const u64 big = u64{1} << 33;
  struct Case {
    u64 rows, cols;
  };
  // Each shape overflows in a different place. 2^33 * 2^33 and 3 * 2^63 wrap the element count,
  // and so does (2^64 - 1) * 2. 2^31 * 2^30 = 2^61 elements fits, but at 8 bytes each the byte
  // count of 2^64 does not.
  for (const Case c : {Case{big, big}, Case{~u64{0}, 2}, Case{3, u64{1} << 63}, Case{u64{1} << 31, u64{1} << 30}}) {
    u32 status = 0;
    EXPECT_EQ(RMatNew(&status, c.rows, c.cols), nullptr);
    EXPECT_EQ(status, kAlloc);
    status = 0;
    EXPECT_EQ(RMatNew0(&status, c.rows, c.cols), nullptr);
    EXPECT_EQ(status, kAlloc);
    status = 0;
    EXPECT_EQ(RMatNewCopy(&status, c.rows, c.cols, k2x3.data()), nullptr);
    EXPECT_EQ(status, kAlloc);
    status = 0;
    EXPECT_EQ(RMatNewIdentity(&status, c.rows, c.cols), nullptr);
    EXPECT_EQ(status, kAlloc);
  }
}

TEST(RMatConstruct, Identity) {
  struct Case {
    u64 rows, cols;
    Block expected;
  };
  // The case with zero columns is read as square: rows x rows, so 2 x 0 gives the 2 x 2 identity.
  // Non-square shapes put ones at (i, i) only up to the smaller dimension.
  const Case cases[] = {
      {2, 5, {1, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
      {3, 2, {1, 0, 0, 0, 1, 0}},
      {2, 0, {1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    // Prefilled with 9.0 so that any element the fill skipped would show.
    Block M(c.expected.size(), 9.0);
    EXPECT_EQ(RMatFillIdentity(M.data(), c.rows, c.cols), 0u);
    EXPECT_EQ(M, c.expected);
    u32 status = 7;
    f64* N = RMatNewIdentity(&status, c.rows, c.cols);
    ASSERT_NE(N, nullptr);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(Block(N, N + c.expected.size()), c.expected);
    Kill(N);
  }
  Block M(4);
  EXPECT_EQ(RMatFillIdentity(M.data(), 0, 2), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatFillIdentity(nullptr, 2, 2), VO_ERR_MISSING_OUTPUT);
  u32 status = 7;
  // Unlike RMatNewCopy on an empty shape, a zero row count here leaves the status untouched.
  EXPECT_EQ(RMatNewIdentity(&status, 0, 3), nullptr);
  EXPECT_EQ(status, 7u);  // left as it was
}

TEST(RMatConstruct, Vandermonde) {
  const f64 x[] = {2, 3};
  Block M(6, -1.0);
  // Row i holds x_i^0, x_i^1 and so on up to x_i^(cols-1). Column-major storage puts the column of
  // ones first, then x, then x squared.
  EXPECT_EQ(RMatFillVandermonde(M.data(), x, 2, 3), 0u);
  EXPECT_EQ(M, (Block{1, 1, 2, 3, 4, 9}));  // rows (1, 2, 4) and (1, 3, 9)
  u32 status = 7;
  // Zero columns again means square, here 2 x 2.
  f64* V = RMatNewVandermonde(&status, x, 2, 0);  // square
  ASSERT_NE(V, nullptr);
  EXPECT_EQ(Block(V, V + 4), (Block{1, 1, 2, 3}));
  Kill(V);
  status = 7;
  EXPECT_EQ(RMatNewVandermonde(&status, x, 0, 3), nullptr);
  EXPECT_EQ(status, 7u);
  // A missing x, unlike a zero count, writes a status.
  EXPECT_EQ(RMatNewVandermonde(&status, nullptr, 2, 3), nullptr);
  EXPECT_EQ(status, VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatFillVandermonde(M.data(), nullptr, 2, 3), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatFillVandermonde(M.data(), x, 0, 3), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatFillVandermonde(nullptr, x, 2, 3), VO_ERR_MISSING_OUTPUT);
}

TEST(RMatConstruct, VandermondeDeterminant) {
  struct Case {
    Block x;
    f64 expected;
  };
  // The expected values are the product of (x_i - x_j) over i < j. For (1, 2, 4) this is
  // (-1)(-3)(-2) = -6. A single point gives the empty product, 1.
  const Case cases[] = {
      {{1, 2, 4}, -6.0},
      {{1, 1 + 1e-17, 3}, 0.0},
      {{5}, 1.0},
      // Closeness is relative: one unit of the last place at any scale is singular, tiny but
      // distinct abscissae are not.
      {{0.5, 0.5 + 1.1102230246251565e-16}, 0.0},
      {{1e20, 1e20 + 16384}, 0.0},
      {{0.5, 0.5 + 2.220446049250313e-16}, -2.220446049250313e-16},
      {{0x1p-70, 0x1p-69, 0x1p-68}, -0x1p-70 * -0x3p-70 * -0x1p-69},
      {{3, 1, 0, -2}, 2.0 * 3 * 5 * 1 * 3 * 2},
  };
  // The sizes in the cases make the closeness rule visible. 1 + 1e-17 rounds to 1, so the points
  // are equal. A gap of one unit in the last place gives exactly 0, while two units at 0.5 give
  // the plain difference.
  for (const Case& c : cases) EXPECT_EQ(RMatVandermondeDeterminant(c.x.size(), c.x.data()), c.expected);
  // An empty or missing array is reported as NaN, since this function returns no status.
  EXPECT_TRUE(std::isnan(RMatVandermondeDeterminant(0, cases[0].x.data())));
  EXPECT_TRUE(std::isnan(RMatVandermondeDeterminant(3, nullptr)));
}

TEST(RMatCopyFill, StatusesAndEffect) {
  Block M(6, 0.0);
  // The output pointer is checked before the input, so two nulls report the missing output. A zero
  // size returns 0 without touching either pointer.
  EXPECT_EQ(RMatCopy(2, 3, k2x3.data(), M.data()), 0u);
  EXPECT_EQ(M, k2x3);
  EXPECT_EQ(RMatCopy(2, 3, k2x3.data(), nullptr), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RMatCopy(2, 3, nullptr, nullptr), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RMatCopy(2, 3, nullptr, M.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatCopy(0, 3, nullptr, nullptr), 0u);
  EXPECT_EQ(RMatFill(2, 3, M.data(), 2.5), 0u);
  EXPECT_EQ(M, Block(6, 2.5));
  EXPECT_EQ(RMatZero(2, 3, M.data()), 0u);
  EXPECT_EQ(M, Block(6, 0.0));
  EXPECT_EQ(RMatFill(2, 3, nullptr, 1.0), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RMatZero(3, 0, nullptr), 0u);
}

TEST(RMatProducts, ByMatAndTransposedForms) {
  // A (2 x 3) * B (3 x 2), B with rows (7, 8), (9, 10), (11, 12).
  const Block B = {7, 9, 11, 8, 10, 12};
  Block C(4, -1.0);
  // For example, C(0,0) = 1 * 7 + 2 * 9 + 3 * 11 = 58, and C(1,1) = 4 * 8 + 5 * 10 + 6 * 12 = 154.
  EXPECT_EQ(RMatByMat(k2x3.data(), B.data(), 2, 3, 2, C.data()), 0u);
  EXPECT_EQ(C, (Block{58, 139, 64, 154}));
  // A * Bt with Bt given as its transpose (2 x 3): the same product.
  const Block Bt = {7, 8, 9, 10, 11, 12};
  Block D(4, -1.0);
  EXPECT_EQ(RMatByMatT(k2x3.data(), Bt.data(), 2, 3, 2, D.data()), 0u);
  EXPECT_EQ(D, C);
  Block E(4, -1.0);
  EXPECT_EQ(RMatTByMat(k2x3.data(), Bt.data(), 2, 3, 2, E.data()), 0u);
  EXPECT_EQ(E, C);
  // A * At is the 2 x 2 Gram of the rows.
  EXPECT_EQ(RMatByMatT(k2x3.data(), k2x3.data(), 2, 3, 2, D.data()), 0u);
  EXPECT_EQ(D, (Block{14, 32, 32, 77}));

  struct Case {
    bool a, b, c;
    u32 m, k, n, status;
  };
  // A zero dimension reports missing input even when the output is also null, as the last case
  // shows. Missing factors are reported before a missing product block.
  const Case statuses[] = {{false, true, true, 2, 3, 2, VO_ERR_MISSING_INPUT}, {true, false, true, 2, 3, 2, VO_ERR_MISSING_INPUT},
                           {true, true, false, 2, 3, 2, VO_ERR_MISSING_OUTPUT}, {true, true, true, 0, 3, 2, VO_ERR_MISSING_INPUT},
                           {true, true, true, 2, 0, 2, VO_ERR_MISSING_INPUT},  {true, true, true, 2, 3, 0, VO_ERR_MISSING_INPUT},
                           {true, true, false, 0, 3, 2, VO_ERR_MISSING_INPUT}};
  for (const Case& s : statuses) {
    const f64* a = s.a ? k2x3.data() : nullptr;
    const f64* b = s.b ? B.data() : nullptr;
    f64* c = s.c ? C.data() : nullptr;
    EXPECT_EQ(RMatByMat(a, b, s.m, s.k, s.n, c), s.status);
    EXPECT_EQ(RMatByMatT(a, b, s.m, s.k, s.n, c), s.status);
  }
}

TEST(RMatProducts, ByVectorAndDiagonal) {
  const f64 x[] = {1, -1, 2};
  f64 y[2] = {9, 9};
  // y0 = 1 - 2 + 6 = 5 and y1 = 4 - 5 + 12 = 11. The previous 9s are overwritten, not added to.
  EXPECT_EQ(RMatByRArr(k2x3.data(), 2, 3, x, y), 0u);
  EXPECT_EQ(y[0], 5.0);
  EXPECT_EQ(y[1], 11.0);
  EXPECT_EQ(RMatByRArr(k2x3.data(), 2, 3, nullptr, y), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatByRArr(k2x3.data(), 0, 3, x, y), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatByRArr(k2x3.data(), 2, 3, x, nullptr), VO_ERR_MISSING_OUTPUT);

  const f64 d[] = {2, 10};
  Block A = {1, 3, 2, 4};  // rows (1, 2), (3, 4)
  // The left diagonal factor scales row i by d[i], so (3, 4) becomes (30, 40). The right factor at
  // 788 scales column j instead.
  EXPECT_EQ(RMatByDiagL(A.data(), 2, d), 0u);
  EXPECT_EQ(A, (Block{2, 30, 4, 40}));
  A = {1, 3, 2, 4};
  EXPECT_EQ(RMatByDiagR(A.data(), 2, d), 0u);
  EXPECT_EQ(A, (Block{2, 6, 20, 40}));
  EXPECT_EQ(RMatByDiagL(nullptr, 2, d), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatByDiagR(A.data(), 2, nullptr), VO_ERR_MISSING_OUTPUT);
}

TEST(RMatProducts, BySquareMatrixSwapsRowsOrColumns) {
  const Block swap = {0, 1, 1, 0};
  Block A = k2x3;  // 2 x 3
  // The product is written back into A. Left multiplication by swap exchanges the two rows, and
  // right multiplication at 800 exchanges the two columns.
  EXPECT_EQ(RMatBySquareMatL(A.data(), 2, 3, swap.data()), 0u);
  EXPECT_EQ(A, (Block{4, 1, 5, 2, 6, 3}));
  Block T = {1, 2, 3, 4, 5, 6};  // 3 x 2
  EXPECT_EQ(RMatBySquareMatR(T.data(), 3, 2, swap.data()), 0u);
  EXPECT_EQ(T, (Block{4, 5, 6, 1, 2, 3}));
  // A general square factor: S * A with S rows (1, 1), (0, 2).
  const Block S = {1, 0, 1, 2};
  A = k2x3;
  // S * A gives row 0 as row0 + row1 = (5, 7, 9) and row 1 as 2 * row1 = (8, 10, 12). Stored by
  // columns, this is 5, 8, 7, 10, 9, 12.
  EXPECT_EQ(RMatBySquareMatL(A.data(), 2, 3, S.data()), 0u);
  EXPECT_EQ(A, (Block{5, 8, 7, 10, 9, 12}));
  EXPECT_EQ(RMatBySquareMatL(nullptr, 2, 3, S.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatBySquareMatR(A.data(), 2, 3, nullptr), VO_ERR_MISSING_OUTPUT);
}

TEST(RMatTranspose, InPlaceChangesTheShape) {
  Block M = k2x3;
  // Input and output are the same block; afterwards the block holds the 3 x 2 transpose.
  EXPECT_EQ(RMatTranspose(M.data(), 2, 3, M.data()), 0u);
  EXPECT_EQ(M, (Block{1, 2, 3, 4, 5, 6}));
  // A larger, non-square matrix crossing the tile size both ways.
  const u32 rows = 45, cols = 70;
  Block A(rows * cols), B(rows * cols);
  for (u32 j = 0; j < cols; ++j)
    for (u32 i = 0; i < rows; ++i) A[j * rows + i] = 1000.0 * i + j;
  EXPECT_EQ(RMatTranspose(A.data(), rows, cols, B.data()), 0u);
  for (u32 j = 0; j < cols; ++j)
    for (u32 i = 0; i < rows; ++i) ASSERT_EQ(B[i * cols + j], 1000.0 * i + j);
  EXPECT_EQ(RMatTranspose(A.data(), rows, cols, A.data()), 0u);
  EXPECT_EQ(A, B);
  EXPECT_EQ(RMatTranspose(nullptr, 2, 3, M.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatTranspose(M.data(), 2, 3, nullptr), VO_ERR_MISSING_OUTPUT);
}

TEST(RMatTrace, DiagonalSums) {
  const Block square = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(RMatTrace(3, 3, square.data()), 15.0);
  // A 1 x 9 or 9 x 1 shape has a diagonal of one element.
  EXPECT_EQ(RMatTrace(1, 9, square.data()), 1.0);
  EXPECT_EQ(RMatTrace(9, 1, square.data()), 1.0);
  EXPECT_TRUE(std::isnan(RMatTrace(0, 3, square.data())));
  EXPECT_TRUE(std::isnan(RMatTrace(3, 3, nullptr)));
}

TEST(RMatRearrange, ReversalAndRunningSums) {
  struct Case {
    ErrorCode (*op)(u32, u32, const f64*, f64*);
    u32 rows, cols;
    Block in, expected;
  };
  // ReverseC reverses the order of the columns, (1,2)(3,4)(5,6) becoming (5,6)(3,4)(1,2). ReverseR
  // reverses each column top to bottom. RunningSumC accumulates down each column, so (1,2,3)
  // becomes (1,3,6). RunningSumR accumulates along each row, so row (1, 4) becomes (1, 5).
  const Case cases[] = {
      {RMatReverseC, 2, 3, {1, 2, 3, 4, 5, 6}, {5, 6, 3, 4, 1, 2}},
      {RMatReverseR, 2, 3, {1, 2, 3, 4, 5, 6}, {2, 1, 4, 3, 6, 5}},
      {RMatReverseC, 3, 1, {1, 2, 3}, {1, 2, 3}},
      {RMatReverseR, 3, 1, {1, 2, 3}, {3, 2, 1}},
      {RMatRunningSumC, 2, 2, {1, 2, 3, 4}, {1, 3, 3, 7}},
      {RMatRunningSumR, 2, 2, {1, 2, 3, 4}, {1, 2, 4, 6}},
      {RMatRunningSumC, 3, 2, {1, 2, 3, 4, 5, 6}, {1, 3, 6, 4, 9, 15}},
      {RMatRunningSumR, 3, 2, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 5, 7, 9}},
  };
  for (const Case& c : cases) {
    Block out(c.in.size(), -1.0);
    EXPECT_EQ(c.op(c.rows, c.cols, c.in.data(), out.data()), 0u);
    EXPECT_EQ(out, c.expected);
    // Each operation must also give the same result when the output block is the input block.
    Block inPlace = c.in;
    EXPECT_EQ(c.op(c.rows, c.cols, inPlace.data(), inPlace.data()), 0u);
    EXPECT_EQ(inPlace, c.expected);
  }
  Block out(6);
  for (auto op : {RMatReverseC, RMatReverseR}) {
    EXPECT_EQ(op(2, 3, nullptr, out.data()), VO_ERR_MISSING_INPUT);
    EXPECT_EQ(op(0, 3, k2x3.data(), out.data()), VO_ERR_MISSING_INPUT);
    EXPECT_EQ(op(2, 3, k2x3.data(), nullptr), VO_ERR_MISSING_OUTPUT);
  }
  for (auto op : {RMatRunningSumC, RMatRunningSumR}) {
    EXPECT_EQ(op(2, 3, nullptr, out.data()), VO_ERR_MISSING_INPUT);
    EXPECT_EQ(op(2, 3, k2x3.data(), nullptr), VO_ERR_MISSING_OUTPUT);
    // Running sums accept a zero size with status 0, where the reversals at 865 report missing
    // input.
    EXPECT_EQ(op(0, 3, k2x3.data(), out.data()), 0u);
  }
}

TEST(RMatGram, ColumnDotProducts) {
  // X (3 x 2) with columns (1, 2, 2) and (3, 0, 4): XtX = [[9, 11], [11, 25]].
  const Block X = {1, 2, 2, 3, 0, 4};
  Block G(4, -1.0);
  // The arguments are the column count, then G, then the row count, then X. The off-diagonal 1 * 3
  // + 2 * 0 + 2 * 4 = 11 is stored in both halves.
  EXPECT_EQ(RMatFillGram(2, G.data(), 3, X.data()), 0u);
  EXPECT_EQ(G, (Block{9, 11, 11, 25}));
  u32 status = 7;
  f64* N = RMatNewGram(&status, 2, 3, X.data());
  ASSERT_NE(N, nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(Block(N, N + 4), G);
  Kill(N);
  EXPECT_EQ(RMatNewGram(&status, 2, 3, nullptr), nullptr);
  EXPECT_EQ(status, VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatNewGram(&status, 2, 0, X.data()), nullptr);
  EXPECT_EQ(status, VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatFillGram(0, G.data(), 3, X.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatFillGram(2, nullptr, 3, X.data()), VO_ERR_MISSING_OUTPUT);
}

TEST(RMatSumDiff, ElementWise) {
  const Block B = {10, 20, 30, 40, 50, 60};
  Block C(6);
  EXPECT_EQ(RMatSum(k2x3.data(), B.data(), 2, 3, C.data()), 0u);
  EXPECT_EQ(C, (Block{11, 24, 32, 45, 53, 66}));
  // RMatDiff subtracts its second operand from its first: 10 - 1 = 9.
  EXPECT_EQ(RMatDiff(B.data(), k2x3.data(), 2, 3, C.data()), 0u);
  EXPECT_EQ(C, (Block{9, 16, 28, 35, 47, 54}));
  EXPECT_EQ(RMatSum(nullptr, B.data(), 2, 3, C.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatSum(k2x3.data(), B.data(), 2, 3, nullptr), VO_ERR_MISSING_OUTPUT);
  // With a zero size, both functions return 0 even when every pointer is null.
  EXPECT_EQ(RMatSum(nullptr, nullptr, 0, 3, nullptr), 0u);
  EXPECT_EQ(RMatDiff(k2x3.data(), nullptr, 2, 3, C.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatDiff(k2x3.data(), B.data(), 2, 3, nullptr), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatDiff(nullptr, nullptr, 2, 0, nullptr), 0u);
}

TEST(RMatNorms, SumsOfPowers) {
  const Block M = {1, -2, 2, 4};
  // The L2 norm is the square root of 1 + 4 + 4 + 16 = 25.
  EXPECT_EQ(RMatNormL2(2, 2, M.data()), 5.0);
  // The integer powers keep their sign: the first power sums to 1 - 2 + 2 + 4 = 5, and the cube of
  // -2 subtracts 8. Power 0 counts the elements.
  EXPECT_EQ(RMatSumOfPowersI(2, 2, M.data(), 1), 5.0);
  EXPECT_EQ(RMatSumOfPowersI(2, 2, M.data(), 2), 25.0);
  EXPECT_EQ(RMatSumOfPowersI(2, 2, M.data(), 3), 1.0 - 8 + 8 + 64);
  EXPECT_EQ(RMatSumOfPowersI(2, 2, M.data(), 0), 4.0);
  EXPECT_TRUE(std::isnan(RMatNormL2(0, 2, M.data())));
  EXPECT_TRUE(std::isnan(RMatNormL2(2, 2, nullptr)));
}

TEST(RMatEval, ColumnsAndRows) {
  struct Case {
    u32 code;
    f64 x;
    Block byColumns, byRows;
    u32 status;
  };
  // k2x3 is [1, 4, 2, 5, 3, 6].
  const Case cases[] = {
      {3, 2.0, {3, 6, 4, 7, 5, 8}, {3, 6, 4, 7, 5, 8}, 0},       // element-wise: the same both ways
      {6, 0.0, {-1, -4, -2, -5, -3, -6}, {-1, -4, -2, -5, -3, -6}, 0},
      {9, 0.0, {}, {1, 4, 3, 9, 6, 15}, 0},                      // running sums along rows
      {16, 0.0, {}, {4, 1, 5, 2, 6, 3}, 0},                      // order of the rows reversed
      {17, 0.0, {}, {}, VO_ERR_NOT_IMPLEMENTED},                                        // not offered along rows
      {25, 0.0, {}, {}, VO_ERR_NOT_IMPLEMENTED},
  };
  for (const Case& c : cases) {
    Block out(6, -1.0);
    if (!c.byColumns.empty()) {
      EXPECT_EQ(RMatEvalC(2, 3, k2x3.data(), out.data(), c.code, c.x), c.status) << c.code;
      EXPECT_EQ(out, c.byColumns) << c.code;
    }
    out.assign(6, -1.0);
    EXPECT_EQ(RMatEvalR(2, 3, k2x3.data(), out.data(), c.code, c.x), c.status) << c.code;
    EXPECT_EQ(out, c.byRows.empty() ? Block(6, -1.0) : c.byRows) << c.code;
  }
  EXPECT_EQ(RMatEvalC(2, 0, nullptr, nullptr, 4, 1.0), 0u);
  Block out(6);
  EXPECT_EQ(RMatEvalC(2, 3, nullptr, out.data(), 3, 1.0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatEvalC(2, 3, k2x3.data(), nullptr, 3, 1.0), VO_ERR_MISSING_OUTPUT);
}

TEST(RMatHelpers, RowsAppendedAndRemoved) {
  const Block a = {1, 2, 3, 4};  // 2 x 2
  // One zero row is appended, so the 2 x 2 becomes 3 x 2 and each column gains a trailing 0.
  f64* grown = NewRMatAppendRows0(a.data(), 2, 2, 1);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(Block(grown, grown + 6), (Block{1, 2, 0, 3, 4, 0}));
  Kill(grown);
  // With 1, only the first row (1, 3) is kept; with 2, as at 963, no matrix comes back.
  f64* kept = NewRMatRemoveRows(a.data(), 2, 2, 1);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(Block(kept, kept + 2), (Block{1, 3}));
  Kill(kept);
  EXPECT_EQ(NewRMatRemoveRows(a.data(), 2, 2, 2), nullptr);
  EXPECT_EQ(NewRMatRemoveRows(nullptr, 2, 2, 1), nullptr);
  EXPECT_EQ(NewRMatRemoveRows(a.data(), 2, 0, 1), nullptr);
  EXPECT_EQ(NewRMatAppendRows0(nullptr, 2, 2, 1), nullptr);
  // Sizes whose element count does not fit in 64 bits are refused, not wrapped.
  EXPECT_EQ(NewRMatAppendRows0(a.data(), 2, 2, ~u64{0}), nullptr);
  // 2^40 columns times 2^40 + 2 rows wraps a 64-bit element count.
  EXPECT_EQ(NewRMatAppendRows0(a.data(), 2, u64{1} << 40, u64{1} << 40), nullptr);
  Block b(4);
  EXPECT_EQ(RMatCopy(u64{1} << 33, u64{1} << 33, a.data(), b.data()), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(RMatFill(u64{1} << 33, u64{1} << 33, b.data(), 0.0), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(RMatSum(a.data(), a.data(), u64{1} << 33, u64{1} << 33, b.data()), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_TRUE(std::isnan(RMatNormL2(u64{1} << 33, u64{1} << 33, a.data())));
  // None of the refused calls wrote into b, so it still holds its initial zeros.
  EXPECT_EQ(b, Block(4, 0.0));
}

TEST(RMatHelpers, AllocatingEvaluatorsAndRowVectorProduct) {
  const Block a = {1, 2, 3, 4};
  f64* out = nullptr;
  ASSERT_EQ(NewRMatEvalC(2, 2, a.data(), &out, 4, 2.0), 0u);
  EXPECT_EQ(Block(out, out + 4), (Block{2, 4, 6, 8}));
  Kill(out);
  // Code 9 along the rows of the 2 x 2 with rows (1, 3) and (2, 4) gives (1, 4) and (2, 6).
  ASSERT_EQ(NewRMatEvalR(2, 2, a.data(), &out, 9, 0.0), 0u);  // running sums along the rows
  EXPECT_EQ(Block(out, out + 4), (Block{1, 2, 4, 6}));
  Kill(out);
  // A failing operation releases the new matrix; no leak shows under the sanitizer.
  out = reinterpret_cast<f64*>(0x1);
  EXPECT_EQ(NewRMatEvalR(2, 2, a.data(), &out, 17, 0.0), VO_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(NewRMatEvalC(2, 2, nullptr, &out, 4, 2.0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(NewRMatEvalC(2, 2, a.data(), nullptr, 4, 2.0), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(NewRMatFromAsciFile(), VO_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(NewRMatFromAsciFile(u"file", 1, 2.0), VO_ERR_NOT_IMPLEMENTED);
  const Block x = {1, 1};
  Block y(2, -1.0);
  // The row vector times A: (1, 1) times the columns (1, 2) and (3, 4) gives 3 and 7.
  ASSERT_EQ(RArrByRMat(a.data(), 2, 2, x.data(), y.data()), 0u);
  EXPECT_EQ(y, (Block{3, 7}));
  EXPECT_EQ(RArrByRMat(a.data(), 0, 2, x.data(), y.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrByRMat(a.data(), 2, 2, nullptr, y.data()), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrByRMat(a.data(), 2, 2, x.data(), nullptr), VO_ERR_MISSING_OUTPUT);
}

}  // namespace
