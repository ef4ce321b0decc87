// Symmetric eigen-decomposition and the inversion with the full pivoting of Gauss-Jordan
// elimination.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "realarray/lcg.h"
#include "realarray/rmat.h"
#include "realarray/rmat_eigen.h"

namespace {

#include "symmetric_eigenvalues.inc"

using Block = std::vector<f64>;
const f64 kNaN = std::numeric_limits<f64>::quiet_NaN();

using test_support::Lcg;

// Lower triangle drawn column by column and mirrored, seeded by the size.
Block SymmetricTestMatrix(u32 n) {
  Lcg lcg(1000 + n);
  Block A(u64{n} * n);
  for (u32 j = 0; j < n; ++j)
    for (u32 i = j; i < n; ++i) A[u64{j} * n + i] = A[u64{i} * n + j] = lcg.Next();
  return A;
}

f64 FrobeniusNorm(const Block& M) {
  f64 s = 0.0;
  for (f64 v : M) s += v * v;
  return std::sqrt(s);
}

// ||A V - V diag(values)|| / ||A|| and ||Vt V - I|| for the decomposition of A.
struct Quality {
  f64 residual, orthogonality;
};

Quality Measure(const Block& A, const Block& V, const Block& values, u32 n) {
  Block AV(A.size()), VtV(A.size());
  EXPECT_EQ(RMatByMat(A.data(), V.data(), n, n, n, AV.data()), 0u);
  for (u32 k = 0; k < n; ++k)
    for (u32 i = 0; i < n; ++i) AV[u64{k} * n + i] -= V[u64{k} * n + i] * values[k];
  Block Vt(A.size());
  EXPECT_EQ(RMatTranspose(V.data(), n, n, Vt.data()), 0u);
  EXPECT_EQ(RMatByMat(Vt.data(), V.data(), n, n, n, VtV.data()), 0u);
  for (u32 i = 0; i < n; ++i) VtV[u64{i} * n + i] -= 1.0;
  return {FrobeniusNorm(AV) / FrobeniusNorm(A), FrobeniusNorm(VtV)};
}

TEST(RMatDiagonalize, TwoByTwo) {
  Block A = {2, 1, 1, 2};
  f64 values[2];
  ASSERT_EQ(RMatDiagonalize(A.data(), 2, values), 0u);
  EXPECT_NEAR(values[0], 1.0, 1e-15);
  EXPECT_NEAR(values[1], 3.0, 1e-15);
  const f64 r = std::numbers::sqrt2 / 2;
  // Eigenvectors (1, -1)/sqrt2 and (1, 1)/sqrt2, each up to its sign.
  EXPECT_NEAR(std::fabs(A[0]), r, 1e-15);
  EXPECT_NEAR(A[0] + A[1], 0.0, 1e-15);
  EXPECT_NEAR(std::fabs(A[2]), r, 1e-15);
  EXPECT_NEAR(A[2] - A[3], 0.0, 1e-15);
}

TEST(RMatDiagonalize, DiagonalMatrixKeepsItsOrder) {
  Block A = {3, 0, 0, 0, -1, 0, 0, 0, 7};
  f64 values[3];
  ASSERT_EQ(RMatDiagonalize(A.data(), 3, values), 0u);
  EXPECT_EQ(values[0], 3.0);
  EXPECT_EQ(values[1], -1.0);
  EXPECT_EQ(values[2], 7.0);
  EXPECT_EQ(A, (Block{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(RMatDiagonalize, OnlyTheLowerTriangleIsRead) {
  Block A = SymmetricTestMatrix(16);
  Block B = A;
  for (u32 j = 1; j < 16; ++j)
    for (u32 i = 0; i < j; ++i) B[j * 16 + i] = kNaN;  // the upper triangle is never read
  Block va(16), vb(16);
  ASSERT_EQ(RMatDiagonalize(A.data(), 16, va.data()), 0u);
  ASSERT_EQ(RMatDiagonalize(B.data(), 16, vb.data()), 0u);
  EXPECT_EQ(va, vb);
  EXPECT_EQ(A, B);
}

TEST(RMatDiagonalize, SmallAndMissingArguments) {
  f64 one = 5.0, value = 0.0;
  EXPECT_EQ(RMatDiagonalize(&one, 1, &value), 0u);
  EXPECT_EQ(value, 5.0);
  EXPECT_EQ(one, 1.0);
  EXPECT_EQ(RMatDiagonalize(&one, 0, &value), VO_ERR_ILLEGAL_ARGUMENT);
  Block A = {2, 1, 1, 2};
  f64 values[2];
  EXPECT_EQ(RMatDiagonalize(nullptr, 2, values), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatDiagonalize(A.data(), 2, nullptr), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RMatTriDiagonalize(nullptr, 2, values, values), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RMatTriDiQL(A.data(), 2, nullptr, values), VO_ERR_MISSING_OUTPUT);
}

// A coupling of exactly -2 (|d0| + |d1|) is not negligible: e + dd = -dd has the magnitude of
// dd, but the coupling itself is twice as large as the diagonal.
TEST(RMatDiagonalize, LargeNegativeCouplingIsNotTakenAsConverged) {
  Block A = {1, -4, -4, 1};
  f64 values[2];
  ASSERT_EQ(RMatDiagonalize(A.data(), 2, values), 0u);
  EXPECT_NEAR(std::min(values[0], values[1]), -3.0, 1e-14);
  EXPECT_NEAR(std::max(values[0], values[1]), 5.0, 1e-14);
  Block Z = {1, 0, 0, 1}, d = {1, 1}, e = {0, -4};
  ASSERT_EQ(RMatTriDiQL(Z.data(), 2, d.data(), e.data()), 0u);
  EXPECT_NEAR(std::min(d[0], d[1]), -3.0, 1e-14);
  EXPECT_NEAR(std::max(d[0], d[1]), 5.0, 1e-14);
}

TEST(RMatDiagonalize, NonFiniteInputEndsWithIterationStatus) {
  Block A = {1, kNaN, kNaN, 2, 0, 0, 0, 1, 3};
  A[3] = kNaN;
  Block values(3);
  EXPECT_EQ(RMatDiagonalize(A.data(), 3, values.data()), VO_ERR_INTERNAL_SYSTEM);
}

// The reduction alone: A = Q T Qt with Q orthogonal, T = tridiag(e, d, e) where e[i] couples
// rows i - 1 and i and e[0] = 0.
TEST(RMatTriDiagonalize, ReductionReproducesTheMatrix) {
  const u32 n = 7;
  const Block A = SymmetricTestMatrix(n);
  Block Q = A, d(n, -1.0), e(n, -1.0);
  ASSERT_EQ(RMatTriDiagonalize(Q.data(), n, d.data(), e.data()), 0u);
  EXPECT_EQ(e[0], 0.0);
  Block T(n * n, 0.0);
  for (u32 i = 0; i < n; ++i) {
    T[i * n + i] = d[i];
    if (i > 0) T[i * n + (i - 1)] = T[(i - 1) * n + i] = e[i];
  }
  Block QT(n * n), QTQt(n * n);
  ASSERT_EQ(RMatByMat(Q.data(), T.data(), n, n, n, QT.data()), 0u);
  ASSERT_EQ(RMatByMatT(QT.data(), Q.data(), n, n, n, QTQt.data()), 0u);
  for (u32 i = 0; i < n * n; ++i) EXPECT_NEAR(QTQt[i], A[i], 1e-14) << i;
  Block QtQ(n * n), Qt(n * n);
  ASSERT_EQ(RMatTranspose(Q.data(), n, n, Qt.data()), 0u);
  ASSERT_EQ(RMatByMat(Qt.data(), Q.data(), n, n, n, QtQ.data()), 0u);
  for (u32 j = 0; j < n; ++j)
    for (u32 i = 0; i < n; ++i) EXPECT_NEAR(QtQ[j * n + i], i == j ? 1.0 : 0.0, 1e-14);
}

// The tridiagonal -1, 2, -1 (the discrete Laplacian) with Z = I: eigenvalues
// 2 - 2 cos(k pi / (n + 1)) in closed form, eigenvectors sin(j k pi / (n + 1)).
TEST(RMatTriDiQL, BareTridiagonalProblem) {
  const u32 n = 30;
  Block Z(n * n, 0.0), d(n, 2.0), e(n, -1.0);
  for (u32 i = 0; i < n; ++i) Z[i * n + i] = 1.0;
  e[0] = 0.0;  // e[i] couples rows i - 1 and i
  ASSERT_EQ(RMatTriDiQL(Z.data(), n, d.data(), e.data()), 0u);
  Block sorted = d;
  std::sort(sorted.begin(), sorted.end());
  for (u32 k = 1; k <= n; ++k)
    EXPECT_NEAR(sorted[k - 1], 2.0 - 2.0 * std::cos(k * std::numbers::pi / (n + 1)), 1e-14) << k;
  for (u32 c = 0; c < n; ++c) {  // each column is the sine vector of its eigenvalue, up to sign
    const f64 theta = std::acos((2.0 - d[c]) / 2.0);
    const f64 norm = std::sqrt((n + 1) / 2.0);
    const f64 sign = Z[c * n] * std::sin(theta) >= 0 ? 1.0 : -1.0;
    for (u32 j = 0; j < n; ++j) EXPECT_NEAR(Z[c * n + j], sign * std::sin((j + 1) * theta) / norm, 1e-12);
  }
}

struct ReferenceCase {
  u32 n;
  const f64* values;
};

// Random symmetric matrices up to 200 x 200: residual and orthogonality, and the eigenvalues
// against the high-precision reference.
TEST(RMatDiagonalize, RandomSymmetricAgainstReference) {
  const ReferenceCase cases[] = {{2, kSymmetricEigenvalues2},
                                 {5, kSymmetricEigenvalues5},
                                 {16, kSymmetricEigenvalues16},
                                 {64, kSymmetricEigenvalues64},
                                 {200, kSymmetricEigenvalues200}};
  for (const ReferenceCase& c : cases) {
    const Block A = SymmetricTestMatrix(c.n);
    Block V = A, values(c.n);
    ASSERT_EQ(RMatDiagonalize(V.data(), c.n, values.data()), 0u) << c.n;
    const Quality q = Measure(A, V, values, c.n);
    EXPECT_LT(q.residual, 1e-12) << c.n;
    EXPECT_LT(q.orthogonality, 1e-12) << c.n;
    std::sort(values.begin(), values.end());
    f64 largest = 0.0;
    for (u32 k = 0; k < c.n; ++k) largest = std::max(largest, std::fabs(c.values[k]));
    for (u32 k = 0; k < c.n; ++k) EXPECT_NEAR(values[k], c.values[k], 1e-12 * largest) << c.n << " k=" << k;
  }
}

// Hard spectra: repeated eigenvalues, a huge spread of magnitudes, a rank-one matrix.
TEST(RMatDiagonalize, ClusteredAndGradedSpectra) {
  const u32 n = 40;
  Block Q(n * n);
  {  // an orthogonal Q from the decomposition of a random matrix
    Block S = SymmetricTestMatrix(n), w(n);
    ASSERT_EQ(RMatDiagonalize(S.data(), n, w.data()), 0u);
    Q = S;
  }
  const std::vector<Block> spectra = {
      Block(n, 1.0),
      [] { Block s(n); for (u32 i = 0; i < n; ++i) s[i] = i % 3 == 0 ? 2.0 : -1.0; return s; }(),
      [] { Block s(n); for (u32 i = 0; i < n; ++i) s[i] = std::pow(10.0, -12.0 + 0.6 * i); return s; }(),
      [] { Block s(n, 0.0); s[7] = 5.0; return s; }(),
  };
  for (const Block& spectrum : spectra) {
    Block A(n * n, 0.0);  // A = Q diag(spectrum) Qt
    for (u32 k = 0; k < n; ++k)
      for (u32 j = 0; j < n; ++j)
        for (u32 i = 0; i < n; ++i) A[j * n + i] += Q[k * n + i] * spectrum[k] * Q[k * n + j];
    Block V = A, values(n);
    ASSERT_EQ(RMatDiagonalize(V.data(), n, values.data()), 0u);
    const Quality q = Measure(A, V, values, n);
    EXPECT_LT(q.residual, 1e-12);
    EXPECT_LT(q.orthogonality, 1e-12);
    Block expected = spectrum;
    std::sort(expected.begin(), expected.end());
    std::sort(values.begin(), values.end());
    const f64 largest = std::max(std::fabs(expected.front()), std::fabs(expected.back()));
    for (u32 k = 0; k < n; ++k) EXPECT_NEAR(values[k], expected[k], 1e-13 * largest) << k;
  }
}

// ---- Inversion -------------------------------------------------------------------------------

// ||A inv(A) - I|| (max element) for the n x n matrix A.
f64 InverseError(const Block& A, const Block& inverse, u32 n) {
  Block P(A.size());
  EXPECT_EQ(RMatByMat(A.data(), inverse.data(), n, n, n, P.data()), 0u);
  f64 worst = 0.0;
  for (u32 j = 0; j < n; ++j)
    for (u32 i = 0; i < n; ++i) worst = std::max(worst, std::fabs(P[j * n + i] - (i == j ? 1.0 : 0.0)));
  return worst;
}

TEST(RMatInvert, SmallExactCases) {
  struct Case {
    Block A;
    u32 status;
    Block inverse;
  };
  const Case cases[] = {
      {{0, 1, 1, 0}, 0, {0, 1, 1, 0}},
      {{1, 2, 2, 4}, VO_ERR_ILLEGAL_ARGUMENT, {}},
      {{4, 0, 0, 1e-16}, VO_ERR_ILLEGAL_ARGUMENT, {}},
      {{4, 0, 0, 1e-14}, 0, {0.25, 0, 0, 1e14}},
      {{2, 0, 0, 0, 4, 0, 0, 0, 8}, 0, {0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125}},
      {{0, 0, 0, 0}, VO_ERR_ILLEGAL_ARGUMENT, {}},     // all zero: no pivot at all
      {{0}, VO_ERR_ILLEGAL_ARGUMENT, {}},
      {{kNaN, kNaN, kNaN, kNaN}, VO_ERR_ILLEGAL_ARGUMENT, {}},
      {{1, kNaN, kNaN, kNaN}, VO_ERR_ILLEGAL_ARGUMENT, {}},  // only NaN left after the first step
      {{-4}, 0, {-0.25}},
  };
  for (const Case& c : cases) {
    Block A = c.A;
    const u32 n = static_cast<u32>(std::lround(std::sqrt(static_cast<f64>(A.size()))));
    EXPECT_EQ(RMatInvert(A.data(), n, nullptr, 5), c.status) << n << " " << c.A[0];
    if (c.status == 0) {
      EXPECT_EQ(A, c.inverse);
    }
  }
  EXPECT_EQ(RMatInvert(nullptr, 2, nullptr, 0), VO_ERR_MISSING_INPUT);
  Block A = {1, 0, 0, 1};
  EXPECT_EQ(RMatInvert(A.data(), 0, nullptr, 0), VO_ERR_MISSING_INPUT);
}

TEST(RMatInvert, WellConditionedRandom) {
  // Orders around the block, leaf and vector sizes of the blocked inverse.
  for (u32 n : {3u, 10u, 31u, 33u, 49u, 50u, 97u, 129u, 150u, 260u}) {
    Lcg lcg(77 + n);
    Block A(n * n);
    for (auto& v : A) v = lcg.Next();
    for (u32 i = 0; i < n; ++i) A[i * n + i] += 2.0 * std::sqrt(static_cast<f64>(n));  // well conditioned
    Block inverse = A;
    ASSERT_EQ(RMatInvert(inverse.data(), n, nullptr, 0), 0u);
    EXPECT_LT(InverseError(A, inverse, n), 1e-13) << n;
  }
}

TEST(RMatInvert, SolvesRightHandSides) {
  const u32 n = 25, m = 3;
  Lcg lcg(5);
  Block A(n * n), X(n * m), B(n * m);
  for (auto& v : A) v = lcg.Next();
  for (u32 i = 0; i < n; ++i) A[i * n + i] += 10.0;
  for (auto& v : X) v = lcg.Next();
  ASSERT_EQ(RMatByMat(A.data(), X.data(), n, n, m, B.data()), 0u);
  Block inverse = A;
  ASSERT_EQ(RMatInvert(inverse.data(), n, B.data(), m), 0u);
  for (u32 i = 0; i < n * m; ++i) EXPECT_NEAR(B[i], X[i], 1e-13);
  EXPECT_LT(InverseError(A, inverse, n), 1e-13);

  // With B = I both blocks end as the inverse.
  Block I(n * n, 0.0);
  for (u32 i = 0; i < n; ++i) I[i * n + i] = 1.0;
  Block A2 = A;
  ASSERT_EQ(RMatInvert(A2.data(), n, I.data(), n), 0u);
  EXPECT_EQ(A2, I);
  EXPECT_EQ(A2, inverse);
}

// Gauss-Jordan elimination with full pivoting, step by step as the routine is specified: the
// pivots and the singularity test that the blocked inverse must reproduce.
u32 GaussJordanReference(Block& A, u32 n) {
  std::vector<int> used(n, 0), pivotRow(n), pivotCol(n);
  f64 bigMax = 0.0;
  for (u32 step = 0; step < n; ++step) {
    f64 big = 0.0;
    int row = -1, col = -1;
    for (u32 j = 0; j < n; ++j) {
      if (used[j]) continue;
      for (u32 k = 0; k < n; ++k) {
        if (used[k]) continue;
        if (std::fabs(A[k * n + j]) >= big) big = std::fabs(A[k * n + j]), row = j, col = k;
      }
    }
    bigMax = std::max(bigMax, big);
    if (row < 0) return VO_ERR_ILLEGAL_ARGUMENT;
    used[col] = 1;
    if (row != col)
      for (u32 k = 0; k < n; ++k) std::swap(A[k * n + row], A[k * n + col]);
    pivotRow[step] = row;
    pivotCol[step] = col;
    const f64 pivot = A[col * n + col];
    if (bigMax * 5.0 * 0x1p-52 > std::fabs(pivot) || pivot == 0.0) return VO_ERR_ILLEGAL_ARGUMENT;
    const f64 pivinv = 1.0 / pivot;
    A[col * n + col] = 1.0;
    for (u32 k = 0; k < n; ++k) A[k * n + col] *= pivinv;
    for (u32 r = 0; r < n; ++r) {
      if (r == static_cast<u32>(col)) continue;
      const f64 dum = A[col * n + r];
      A[col * n + r] = 0.0;
      for (u32 k = 0; k < n; ++k) A[k * n + r] -= dum * A[k * n + col];
    }
  }
  for (u32 step = n; step-- > 0;)
    if (pivotRow[step] != pivotCol[step])
      for (u32 i = 0; i < n; ++i) std::swap(A[pivotRow[step] * n + i], A[pivotCol[step] * n + i]);
  return VO_OK;
}

// Small matrices of thirds, with many ties among the magnitudes, whose last row nearly repeats
// the sum of two others: their last pivot is rounding of the size of the singularity
// threshold, and which rounding depends on every earlier pivot, so the status tells whether
// the pivots (ties included) are those of Gauss-Jordan elimination. A few hold a NaN.
TEST(RMatInvert, PivotsAndSingularityAsGaussJordan) {
  Lcg lcg(2024);
  u32 singular = 0, compared = 0;
  for (u32 trial = 0; trial < 6000; ++trial) {
    const u32 n = 3 + trial % 5;
    Block A(n * n);
    for (f64& v : A) {
      const f64 draw = lcg.Next();
      v = draw > 0.998 ? kNaN : std::round(3.5 * draw) / 3.0;
    }
    for (u32 k = 0; k < n; ++k)
      A[k * n + n - 1] = A[k * n] + A[k * n + 1] + std::ldexp(lcg.Next(), -46 - static_cast<int>(trial % 4));
    Block ours = A, reference = A;
    const u32 status = RMatInvert(ours.data(), n, nullptr, 0);
    ASSERT_EQ(status, GaussJordanReference(reference, n)) << "trial " << trial;
    ++(status == VO_OK ? compared : singular);
  }
  RecordProperty("singular", static_cast<int>(singular));
  RecordProperty("inverted", static_cast<int>(compared));
  EXPECT_GT(singular, 1000u);
  EXPECT_GT(compared, 1000u);
}

TEST(RMatInvert, RankDeficiencyFoundLate) {
  const u32 n = 100;
  Lcg lcg(9);
  Block A(n * n);
  for (f64& v : A) v = lcg.Next();
  for (u32 i = 0; i < n; ++i) A[99 * n + i] = A[3 * n + i] - 2.0 * A[7 * n + i];
  EXPECT_EQ(RMatInvert(A.data(), n, nullptr, 0), VO_ERR_ILLEGAL_ARGUMENT);
}

// Hilbert matrices grow ill-conditioned by about a factor 30 per order: the relative pivot test
// (5 eps of the largest magnitude) lets them pass while the condition number stays well below
// 1/(5 eps) ~ 9e14 and stops them once it is far above.
TEST(RMatInvert, HilbertMatricesReachTheSingularityTest) {
  u32 firstSingular = 0;
  for (u32 n = 1; n <= 16; ++n) {
    Block H(n * n);
    for (u32 j = 0; j < n; ++j)
      for (u32 i = 0; i < n; ++i) H[j * n + i] = 1.0 / (i + j + 1);
    Block inverse = H;
    const u32 status = RMatInvert(inverse.data(), n, nullptr, 0);
    if (status == 0) {
      EXPECT_EQ(firstSingular, 0u) << "n=" << n << " passes after a smaller order failed";
      // cond(H_n) ~ exp(3.5 n): the product is as good as the condition number allows
      EXPECT_LT(InverseError(H, inverse, n), 1e-15 * std::exp(3.5 * n)) << n;
    } else {
      EXPECT_EQ(status, VO_ERR_ILLEGAL_ARGUMENT) << n;
      if (firstSingular == 0) firstSingular = n;
    }
  }
  RecordProperty("first_singular_hilbert_order", static_cast<int>(firstSingular));
  EXPECT_GE(firstSingular, 11u);  // cond(H_10) = 1.6e13 passes
  EXPECT_LE(firstSingular, 12u);  // cond(H_12) = 1.7e16 fails
}

}  // namespace
