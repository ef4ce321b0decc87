// Singular-value decomposition, least-squares solving and reconstruction from the factors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "realarray/lcg.h"
#include "realarray/rmat.h"
#include "realarray/rmat_svd.h"

namespace {

#include "svd_reference.inc"

using Block = std::vector<f64>;
constexpr f64 kEps = std::numeric_limits<f64>::epsilon();

using test_support::Lcg;

// The recipes of the reference script, element for element.
Block RandomMatrix(u64 rows, u64 cols, u64 seed) {
  Lcg lcg(seed);
  Block a(rows * cols);
  for (f64& v : a) v = lcg.Next();
  return a;
}

Block GradedMatrix(u64 rows, u64 cols, u64 seed) {
  Block a = RandomMatrix(rows, cols, seed);
  for (u64 j = 0; j < cols; ++j)
    for (u64 i = 0; i < rows; ++i) a[j * rows + i] *= std::ldexp(1.0, -4 * static_cast<int>(j));
  return a;
}

Block LowRankMatrix(u64 rows, u64 cols, u64 rank, u64 seed) {
  const Block left = RandomMatrix(rows, rank, seed), right = RandomMatrix(rank, cols, seed + 1);
  Block a(rows * cols);
  for (u64 i = 0; i < rows; ++i)
    for (u64 j = 0; j < cols; ++j) {
      f64 s = 0.0;
      for (u64 k = 0; k < rank; ++k) s += left[k * rows + i] * right[j * rank + k];
      a[j * rows + i] = s;
    }
  return a;
}

Block HadamardScaled(u64 n, const std::vector<f64>& scales) {
  Block h = {1.0};
  for (u64 m = 1; m < n; m *= 2) {
    Block next(4 * m * m);
    for (u64 j = 0; j < m; ++j)
      for (u64 i = 0; i < m; ++i) {
        const f64 v = h[j * m + i];
        next[j * 2 * m + i] = v;
        next[j * 2 * m + i + m] = v;
        next[(j + m) * 2 * m + i] = v;
        next[(j + m) * 2 * m + i + m] = -v;
      }
    h = next;
  }
  for (u64 j = 0; j < n; ++j)
    for (u64 i = 0; i < n; ++i) h[j * n + i] *= scales[j % scales.size()];
  return h;
}

struct SvdCase {
  const char* name;
  u64 rows, cols;
  std::function<Block()> make;
  const f64* singularValues;  // min(rows, cols) of them
};

const SvdCase kSvdCases[] = {
    {"Random8x8", 8, 8, [] { return RandomMatrix(8, 8, 11); }, kSingularValuesRandom8x8},
    {"Random40x25", 40, 25, [] { return RandomMatrix(40, 25, 12); }, kSingularValuesRandom40x25},
    {"Random25x40", 25, 40, [] { return RandomMatrix(25, 40, 13); }, kSingularValuesRandom25x40},
    {"Random100x100", 100, 100, [] { return RandomMatrix(100, 100, 14); }, kSingularValuesRandom100x100},
    {"Random1x7", 1, 7, [] { return RandomMatrix(1, 7, 15); }, kSingularValuesRandom1x7},
    {"Random7x1", 7, 1, [] { return RandomMatrix(7, 1, 16); }, kSingularValuesRandom7x1},
    {"Random16x200", 16, 200, [] { return RandomMatrix(16, 200, 17); }, kSingularValuesRandom16x200},
    {"Graded30x20", 30, 20, [] { return GradedMatrix(30, 20, 18); }, kSingularValuesGraded30x20},
    {"Graded20x30", 20, 30, [] { return GradedMatrix(20, 30, 19); }, kSingularValuesGraded20x30},
    {"LowRank40x30", 40, 30, [] { return LowRankMatrix(40, 30, 10, 20); }, kSingularValuesLowRank40x30},
    {"LowRank30x40", 30, 40, [] { return LowRankMatrix(30, 40, 7, 22); }, kSingularValuesLowRank30x40},
    {"Hadamard64", 64, 64, [] { return HadamardScaled(64, {1.0}); }, kSingularValuesHadamard64},
    {"Hadamard32Scaled", 32, 32, [] { return HadamardScaled(32, {3.0, 3.0, 1.0, -1.0}); },
     kSingularValuesHadamard32Scaled},
};

f64 Frobenius(const Block& M) {
  f64 s = 0.0;
  for (f64 v : M) s += v * v;
  return std::sqrt(s);
}

// ||Qt Q - I|| of the first k columns of Q (rows x k).
f64 OrthogonalityError(const Block& Q, u64 rows, u64 k) {
  f64 s = 0.0;
  for (u64 a = 0; a < k; ++a)
    for (u64 b = 0; b < k; ++b) {
      f64 dot = 0.0;
      for (u64 i = 0; i < rows; ++i) dot += Q[a * rows + i] * Q[b * rows + i];
      const f64 d = dot - (a == b ? 1.0 : 0.0);
      s += d * d;
    }
  return std::sqrt(s);
}

// ||A - U(:, 0..k-1) diag(s) V(:, 0..k-1)t|| for A rows x cols, U with rows rows, V cols x cols.
f64 ReconstructionError(const Block& A, u64 rows, u64 cols, const Block& U, const Block& s, const Block& V, u64 k) {
  Block R = A;
  for (u64 l = 0; l < k; ++l)
    for (u64 j = 0; j < cols; ++j)
      for (u64 i = 0; i < rows; ++i) R[j * rows + i] -= U[l * rows + i] * s[l] * V[l * cols + j];
  return Frobenius(R);
}

// Every case with all vectors (job 11), the thin left vectors (21) and values only (0): the
// values agree with LAPACK's and are ordered, U diag(s) Vt gives A back and the vectors are
// orthonormal, each to 1e-13 of the norm.
TEST(RMatSVD, HardCasesAgainstLapack) {
  for (const SvdCase& c : kSvdCases) {
    const u64 n = c.rows, p = c.cols, k = std::min(n, p), count = std::min(n + 1, p);
    const Block A = c.make();
    const f64 norm = Frobenius(A);
    for (u32 job : {11u, 21u, 0u}) {
      SCOPED_TRACE(std::string(c.name) + " job " + std::to_string(job));
      const u64 ncu = job / 10 == 1 ? n : k;
      Block work = A, U(n * ncu, -7.0), s(count, -7.0), V(p * p, -7.0);
      ASSERT_EQ(RMatSVD(work.data(), n, p, job ? U.data() : nullptr, s.data(), job ? V.data() : nullptr, job), 0u);
      for (u64 l = 0; l < k; ++l) EXPECT_NEAR(s[l], c.singularValues[l], 1e-13 * c.singularValues[0]) << "value " << l;
      for (u64 l = 0; l + 1 < count; ++l) EXPECT_GE(s[l], s[l + 1]);
      if (count > k) {
        EXPECT_EQ(s[k], 0.0);
      }
      if (job == 0) continue;
      EXPECT_LE(ReconstructionError(A, n, p, U, s, V, k), 1e-13 * norm);
      EXPECT_LE(OrthogonalityError(U, n, ncu), 1e-13);
      EXPECT_LE(OrthogonalityError(V, p, p), 1e-13);
    }
  }
}

TEST(RMatSVD, SmallExamples) {
  {  // columns (3, 0, 0) and (0, 4, 0): s = (4, 3) with permutation-like vectors
    Block A = {3, 0, 0, 0, 4, 0}, U(9), s(2), V(4);
    ASSERT_EQ(RMatSVD(A.data(), 3, 2, U.data(), s.data(), V.data(), 11), 0u);
    EXPECT_NEAR(s[0], 4.0, 4 * kEps);
    EXPECT_NEAR(s[1], 3.0, 4 * kEps);
    EXPECT_NEAR(std::fabs(U[1]), 1.0, 4 * kEps);  // u1 = +-e2
    EXPECT_NEAR(std::fabs(U[3]), 1.0, 4 * kEps);  // u2 = +-e1
    EXPECT_NEAR(std::fabs(V[1]), 1.0, 4 * kEps);  // v1 = +-e2
    EXPECT_NEAR(std::fabs(V[2]), 1.0, 4 * kEps);  // v2 = +-e1
    EXPECT_LE(ReconstructionError({3, 0, 0, 0, 4, 0}, 3, 2, U, s, V, 2), 8 * kEps * 5);
  }
  {  // [-2]: the sign goes into V
    f64 A = -2, U = 0, s = 0, V = 0;
    ASSERT_EQ(RMatSVD(&A, 1, 1, &U, &s, &V, 11), 0u);
    EXPECT_EQ(s, 2.0);
    EXPECT_EQ(U, 1.0);
    EXPECT_EQ(V, -1.0);
  }
  {  // rows (1, 2, 3) and (4, 5, 6): three values, the last 0
    Block A = {1, 4, 2, 5, 3, 6}, U(4), s(3), V(9);
    ASSERT_EQ(RMatSVD(A.data(), 2, 3, U.data(), s.data(), V.data(), 11), 0u);
    EXPECT_NEAR(s[0], 9.508032000695724, 1e-14);
    EXPECT_NEAR(s[1], 0.7728696356734838, 1e-14);
    EXPECT_EQ(s[2], 0.0);
    EXPECT_LE(ReconstructionError({1, 4, 2, 5, 3, 6}, 2, 3, U, s, V, 2), 16 * kEps * 9.6);
  }
  {  // a zero matrix needs no sweep
    Block A(12, 0.0), U(16), s(3, 5.0), V(9);
    ASSERT_EQ(RMatSVD(A.data(), 4, 3, U.data(), s.data(), V.data(), 11), 0u);
    for (f64 v : s) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(vo::LastSvdSweepCount(), 0u);
    EXPECT_LE(OrthogonalityError(U, 4, 4), 0.0);
  }
}

// The shift is the eigenvalue of the trailing 2 x 2 of B Bt nearer to the last diagonal
// element squared; for a 2 x 2 bidiagonal that is an exact eigenvalue, so one sweep deflates.
TEST(RMatSVD, WilkinsonShiftFinishesTwoByTwoInOneSweep) {
  const Block cases[] = {{3, 0, 1, 2}, {1, 0, 1, 1}, {2, 1, 1, 3}, {1e-3, 0, 1, 1e3}};
  for (const Block& c : cases) {
    Block A = c, U(4), s(2), V(4);
    ASSERT_EQ(RMatSVD(A.data(), 2, 2, U.data(), s.data(), V.data(), 11), 0u);
    EXPECT_EQ(vo::LastSvdSweepCount(), 1u);
    EXPECT_LE(ReconstructionError(c, 2, 2, U, s, V, 2), 8 * kEps * Frobenius(c));
  }
}

TEST(RMatSVD, Statuses) {
  Block A(6, 1.0), U(9), s(3), V(4);
  EXPECT_EQ(RMatSVD(nullptr, 3, 2, U.data(), s.data(), V.data(), 11), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(RMatSVD(A.data(), 0, 2, U.data(), s.data(), V.data(), 11), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(RMatSVD(A.data(), 3, 0, U.data(), s.data(), V.data(), 11), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(RMatSVD(A.data(), 3, 2, U.data(), nullptr, V.data(), 11), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RMatSVD(A.data(), 3, 2, nullptr, s.data(), V.data(), 11), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RMatSVD(A.data(), 3, 2, U.data(), s.data(), nullptr, 1), VO_ERR_MISSING_OUTPUT);
  // Vectors that are not asked for may be missing; hundreds count as nothing.
  EXPECT_EQ(RMatSVD(A.data(), 3, 2, nullptr, s.data(), nullptr, 100), 0u);
  // A NaN or an infinity anywhere never converges: refused at once with "Too many iterations".
  for (const f64 poison : {std::numeric_limits<f64>::quiet_NaN(), std::numeric_limits<f64>::infinity(),
                           -std::numeric_limits<f64>::infinity()})
    for (u64 at = 0; at < 16; at += 5) {
      Block bad = RandomMatrix(4, 4, 3), U4(16), s4(4), V4(16);
      bad[at] = poison;
      EXPECT_EQ(RMatSVD(bad.data(), 4, 4, U4.data(), s4.data(), V4.data(), 11), VO_ERR_TOO_MANY_ITERATIONS) << at;
    }
  // A size whose element count overflows is refused before anything is touched.
  EXPECT_EQ(RMatSVD(A.data(), u64{1} << 33, u64{1} << 33, U.data(), s.data(), V.data(), 0), VO_ERR_ALLOC);
}

// Equal columns (the kernel of an inverse Laplace transform whose rates are all equal): rank
// one, the rest of every column the rounding of a cancellation, down to subnormal numbers,
// whose reciprocal overflows. The decomposition ends with the one value and A back.
TEST(RMatSVD, RankOneMatricesWithSubnormalRemaindersConverge) {
  for (const u64 n : {40, 80, 100})
    for (const f64 rate : {0.01, 0.1, 1.0}) {
      Block A(n * n);
      for (u64 j = 0; j < n; ++j)
        for (u64 i = 0; i < n; ++i) A[j * n + i] = std::exp(-rate * static_cast<f64>(i));
      Block work = A, U(n * n), s(n), V(n * n);
      ASSERT_EQ(RMatSVD(work.data(), n, n, U.data(), s.data(), V.data(), 11), 0u) << n << " " << rate;
      EXPECT_NEAR(s[0], Frobenius(A), 1e-13 * Frobenius(A));
      EXPECT_LE(s[1], 1e-13 * s[0]);
      EXPECT_LE(ReconstructionError(A, n, n, U, s, V, n), 1e-13 * Frobenius(A));
      EXPECT_LE(OrthogonalityError(U, n, n), 1e-12);
    }
}

TEST(RMatThinSVD, ThinLeftVectorsAndFullRight) {
  const Block A = RandomMatrix(9, 4, 5);
  Block work = A, U(9 * 4), s(4), V(16);
  ASSERT_EQ(RMatThinSVD(work.data(), 9, 4, U.data(), s.data(), V.data()), 0u);
  EXPECT_LE(ReconstructionError(A, 9, 4, U, s, V, 4), 1e-14 * Frobenius(A));
  EXPECT_LE(OrthogonalityError(U, 9, 4), 1e-14);
}

TEST(SolveLinearSystemBySVD, IllConditionedSystemsAgainstLstsq) {
  for (const LstsqCase& c : kLstsqCases) {
    SCOPED_TRACE(c.name);
    const u64 rows = c.rows, cols = c.cols;
    const Block A(c.a, c.a + rows * cols);
    Block a = A, x(cols, -1.0);
    ASSERT_EQ(SolveLinearSystemBySVD(a.data(), x.data(), c.b, rows, cols, c.cut), 0u);
    EXPECT_EQ(a, A);  // A unchanged
    f64 diff = 0.0, norm = 0.0;
    for (u64 j = 0; j < cols; ++j) {
      diff += (x[j] - c.x[j]) * (x[j] - c.x[j]);
      norm += c.x[j] * c.x[j];
    }
    EXPECT_LE(std::sqrt(diff), c.tol * std::sqrt(norm));
  }
}

TEST(SolveLinearSystemBySVD, ExactAndMinimumNormSolutions) {
  {  // square and regular: the exact solution
    const Block A = {4, 1, 2, 1, 3, 0, 2, 0, 5};
    const Block b = {1 * 4 + 2 * 1 + 3 * 2, 1 * 1 + 2 * 3, 1 * 2 + 3 * 5};
    Block x(3);
    ASSERT_EQ(SolveLinearSystemBySVD(A.data(), x.data(), b.data(), 3, 3, 1e-12), 0u);
    EXPECT_NEAR(x[0], 1.0, 1e-14);
    EXPECT_NEAR(x[1], 2.0, 1e-14);
    EXPECT_NEAR(x[2], 3.0, 1e-14);
  }
  {  // two equal columns: the smaller value is cut and both unknowns share the weight
    const Block A = {1, 2, 3, 1, 2, 3};
    const Block b = {2, 4, 6};
    Block x(2);
    ASSERT_EQ(SolveLinearSystemBySVD(A.data(), x.data(), b.data(), 3, 2, 1e-12), 0u);
    EXPECT_NEAR(x[0], 1.0, 1e-14);
    EXPECT_NEAR(x[1], 1.0, 1e-14);
  }
  {  // cut 0 keeps every value; a cut above 1 keeps only the largest
    const Block A = {2, 0, 0, 1};
    const Block b = {2, 1};
    Block x(2);
    ASSERT_EQ(SolveLinearSystemBySVD(A.data(), x.data(), b.data(), 2, 2, 0.0), 0u);
    EXPECT_NEAR(x[0], 1.0, 1e-15);
    EXPECT_NEAR(x[1], 1.0, 1e-15);
    ASSERT_EQ(SolveLinearSystemBySVD(A.data(), x.data(), b.data(), 2, 2, 2.0), 0u);
    EXPECT_NEAR(x[0], 1.0, 1e-15);
    EXPECT_NEAR(x[1], 0.0, 1e-15);
  }
}

TEST(SolveLinearSystemBySVD, Statuses) {
  const Block A = {1, 0, 0, 1}, b = {1, 2};
  Block x = {7, 7};
  EXPECT_EQ(SolveLinearSystemBySVD(nullptr, x.data(), b.data(), 2, 2, 0.0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SolveLinearSystemBySVD(A.data(), x.data(), nullptr, 2, 2, 0.0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(SolveLinearSystemBySVD(A.data(), nullptr, b.data(), 2, 2, 0.0), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(SolveLinearSystemBySVD(A.data(), x.data(), b.data(), 0, 2, 0.0), VO_ERR_MISSING_ARGUMENT);
  const Block nan = {1, 0, 0, std::numeric_limits<f64>::quiet_NaN()};
  EXPECT_EQ(SolveLinearSystemBySVD(nan.data(), x.data(), b.data(), 2, 2, 0.0), VO_ERR_TOO_MANY_ITERATIONS);
  EXPECT_EQ(x, (Block{7, 7}));  // x written only on success
}

// Equal columns with threshold 0 keep singular values of rounding size, down to subnormal
// ones: dividing by them leaves infinities and NaN, which are no solution. The same for data
// that are no numbers. x is left as it was.
TEST(SolveLinearSystemBySVD, NonFiniteSolutionsAreRefused) {
  constexpr u64 rows = 64, cols = 23;
  Block A(rows * cols), b(rows);
  for (u64 i = 0; i < rows; ++i) {
    const f64 t = 0.0002 * (static_cast<f64>(i) + 0.5);
    b[i] = 0.3 * std::exp(-20.0 * t);
    for (u64 k = 0; k < cols; ++k) A[k * rows + i] = std::exp(-1000.0 * t);
  }
  Block x(cols, 7.0);
  EXPECT_EQ(SolveLinearSystemBySVD(A.data(), x.data(), b.data(), rows, cols, 0.0), VO_ERR_NO_SOLUTION);
  EXPECT_EQ(x, Block(cols, 7.0));
  // With a threshold that cuts the rounding-size values the same system has its answer: the
  // weight shared equally by the equal columns.
  ASSERT_EQ(SolveLinearSystemBySVD(A.data(), x.data(), b.data(), rows, cols, 1e-12), 0u);
  for (f64 v : x) EXPECT_NEAR(v, x[0], 1e-12 * std::fabs(x[0]));
  // Data that are no number, and a quotient beyond the largest real: no NaN anywhere, yet
  // an infinity is no solution either.
  const struct {
    const char* what;
    Block A, b;
  } cases[] = {
      {"data that are no number", {1, 0, 0, 1}, {1, std::numeric_limits<f64>::quiet_NaN()}},
      {"a quotient that overflows", {1e-300}, {1e300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const u64 n = c.b.size();
    Block y(n, 7.0);
    EXPECT_EQ(SolveLinearSystemBySVD(c.A.data(), y.data(), c.b.data(), n, c.A.size() / n, 0.0), VO_ERR_NO_SOLUTION);
    EXPECT_EQ(y, Block(n, 7.0));
  }
}

TEST(RMatSVDBacksub, AllZeroValuesGiveZero) {
  const Block U = {1, 0, 0, 1}, w = {0, 0}, V = {1, 0, 0, 1}, b = {3, 4};
  Block x = {5, 5};
  ASSERT_EQ(RMatSVDBacksub(U.data(), w.data(), V.data(), 2, 2, b.data(), x.data()), 0u);
  EXPECT_EQ(x, (Block{0, 0}));
  x = {5, 5};
  ASSERT_EQ(RMatSVDBacksub(U.data(), w.data(), V.data(), 2, 0, b.data(), x.data()), 0u);
  EXPECT_EQ(x, (Block{5, 5}));
}

TEST(RMatFromSVD, RebuildsTallAndWideMatrices) {
  for (auto [rows, cols] : {std::pair<u64, u64>{7, 4}, {4, 7}, {5, 5}}) {
    const Block A = RandomMatrix(rows, cols, 40 + rows);
    const u64 k = std::min(rows, cols);
    Block work = A, U(rows * rows), s(std::min(rows + 1, cols)), V(cols * cols), B(rows * cols, 9.0);
    ASSERT_EQ(RMatSVD(work.data(), rows, cols, U.data(), s.data(), V.data(), 11), 0u);
    ASSERT_EQ(RMatFromSVD(B.data(), rows, cols, U.data(), s.data(), V.data()), 0u);
    for (u64 i = 0; i < rows * cols; ++i) EXPECT_NEAR(B[i], A[i], 1e-14);
    if (rows < cols) {
      EXPECT_EQ(RMatFromThinSVD(B.data(), rows, cols, U.data(), s.data(), V.data()), VO_ERR_ILLEGAL_ARGUMENT);
      continue;
    }
    // The thin form, written over the block that holds U.
    work = A;
    Block Ut(rows * k);
    ASSERT_EQ(RMatThinSVD(work.data(), rows, cols, Ut.data(), s.data(), V.data()), 0u);
    ASSERT_EQ(RMatFromThinSVD(Ut.data(), rows, cols, Ut.data(), s.data(), V.data()), 0u);
    for (u64 i = 0; i < rows * cols; ++i) EXPECT_NEAR(Ut[i], A[i], 1e-14);
  }
  const Block one = {1};
  Block out = {0};
  EXPECT_EQ(RMatFromSVD(out.data(), 0, 1, one.data(), one.data(), one.data()), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(RMatFromSVD(out.data(), 1, 1, nullptr, one.data(), one.data()), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(RMatFromSVD(nullptr, 1, 1, one.data(), one.data(), one.data()), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RMatFromThinSVD(out.data(), 1, 1, one.data(), nullptr, one.data()), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RMatFromThinSVD(nullptr, 1, 1, one.data(), one.data(), one.data()), VO_ERR_MISSING_OUTPUT);
}

TEST(RArrPlaneRotation, QuarterTurn) {
  Block x = {1, 2}, y = {3, 4};
  RArrPlaneRotation(2, x.data(), y.data(), 0.0, 1.0);
  EXPECT_EQ(x, (Block{3, 4}));
  EXPECT_EQ(y, (Block{-1, -2}));
  const f64 c = 0.6, s = 0.8;
  x = {1};
  y = {2};
  RArrPlaneRotation(1, x.data(), y.data(), c, s);
  EXPECT_DOUBLE_EQ(x[0], c * 1 + s * 2);
  EXPECT_DOUBLE_EQ(y[0], c * 2 - s * 1);
}

}  // namespace
