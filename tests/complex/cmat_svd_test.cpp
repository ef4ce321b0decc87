// The complex singular-value decomposition against LAPACK zgesvd on hard cases (graded,
// rank-deficient, repeated singular values, extreme scales), its residual and the
// orthogonality of its vectors, the job digits and the statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "complex/carr.h"
#include "complex/cmat_svd.h"
#include "realarray/lcg.h"

namespace {

#include "complex_svd_reference.inc"

using Block = std::vector<COMPLEX>;
constexpr f64 kEps = std::numeric_limits<f64>::epsilon();
using test_support::Lcg;

// The recipes of the reference script, element for element.
Block RandomMatrix(u64 rows, u64 cols, u64 seed) {
  // Fills the matrix in column-major order, taking two successive generator draws for each
  // element: the real part first, then the imaginary part.
  Lcg lcg(seed);
  Block a(rows * cols);
  for (COMPLEX& v : a) {
    // The real part is drawn in a statement of its own because the order in which the
    // constructor's two arguments are evaluated is unspecified. Folding both draws into one
    // expression could swap the parts, and the values would no longer match the reference.
    const f64 re = lcg.Next();
    v = COMPLEX(re, lcg.Next());
  }
  return a;
}

Block GradedMatrix(u64 rows, u64 cols, u64 seed) {
  Block a = RandomMatrix(rows, cols, seed);
  for (u64 j = 0; j < cols; ++j)
    for (u64 i = 0; i < rows; ++i) a[j * rows + i] = std::ldexp(1.0, -4 * static_cast<int>(j)) * a[j * rows + i];
  return a;
}

Block ScaledMatrix(u64 rows, u64 cols, u64 seed, int power) {
  Block a = RandomMatrix(rows, cols, seed);
  // Scales every element by 2^power exactly. At ±600 the squares of the entries pass 2^±1200,
  // beyond the range of a double, so any norm taken here must be scaled.
  for (COMPLEX& v : a) v = std::ldexp(1.0, power) * v;
  return a;
}

// Multiplies a rows x inner matrix by an inner x cols matrix, all in column-major order. Element
// (i, j) sits at j * rows + i and is the sum over k of left(i, k) * right(k, j).
Block Product(const Block& left, const Block& right, u64 rows, u64 inner, u64 cols) {
  Block a(rows * cols);
  for (u64 i = 0; i < rows; ++i)
    for (u64 j = 0; j < cols; ++j) {
      COMPLEX s;
      for (u64 k = 0; k < inner; ++k) s += left[k * rows + i] * right[j * inner + k];
      a[j * rows + i] = s;
    }
  return a;
}

Block LowRankMatrix(u64 rows, u64 cols, u64 rank, u64 seed) {
  // The two factors use seeds seed and seed + 1, so the product has rank at most rank. With rank 6
  // in a 30 x 20 case, the 14 trailing singular values are zero up to rounding.
  return Product(RandomMatrix(rows, rank, seed), RandomMatrix(rank, cols, seed + 1), rows, rank, cols);
}

Block PhasedHadamard(u64 n, const std::vector<COMPLEX>& scales) {
  Block a(n * n);
  for (u64 j = 0; j < n; ++j)
    for (u64 i = 0; i < n; ++i) {
      // The sign is (-1) to the parity of the common bits of i and j; for example, i = 3 and j = 1
      // share one bit, giving -1. For n a power of two this is the Sylvester Hadamard matrix,
      // whose columns are orthogonal with norm sqrt(n).
      const f64 sign = (__builtin_popcountll(i & j) % 2) ? -1.0 : 1.0;
      // Column j is multiplied by scales[j % size], so each singular value is sqrt(n) times a
      // scale's modulus. The phased case mixes moduli 1 and 2, which gives two values repeated 16
      // times each.
      a[j * n + i] = sign * scales[j % scales.size()];
    }
  return a;
}

Block WithZeroColumn(u64 rows, u64 cols, u64 seed, u64 column) {
  Block a = RandomMatrix(rows, cols, seed);
  // Zeroing one column makes the rank at most cols - 1, so one singular value is zero.
  for (u64 i = 0; i < rows; ++i) a[column * rows + i] = COMPLEX(0, 0);
  return a;
}

struct Case {
  const char* name;
  u32 rows, cols;
  std::function<Block()> make;
  // Points to the reference singular values in decreasing order. The test reads singular[0] as the
  // largest and the first min(rows, cols) entries.
  const double* singular;
};

const std::vector<Case>& Cases() {
  // Built once, on the first call, and shared by every later call.
  static const std::vector<Case> cases = {
      {"Random8x8", 8, 8, [] { return RandomMatrix(8, 8, 41); }, kComplexSingularValuesRandom8x8},
      {"Random30x20", 30, 20, [] { return RandomMatrix(30, 20, 42); }, kComplexSingularValuesRandom30x20},
      {"Random20x30", 20, 30, [] { return RandomMatrix(20, 30, 43); }, kComplexSingularValuesRandom20x30},
      {"Random60x60", 60, 60, [] { return RandomMatrix(60, 60, 44); }, kComplexSingularValuesRandom60x60},
      {"Random1x6", 1, 6, [] { return RandomMatrix(1, 6, 45); }, kComplexSingularValuesRandom1x6},
      {"Random6x1", 6, 1, [] { return RandomMatrix(6, 1, 46); }, kComplexSingularValuesRandom6x1},
      {"Random5x40", 5, 40, [] { return RandomMatrix(5, 40, 47); }, kComplexSingularValuesRandom5x40},
      {"Graded24x16", 24, 16, [] { return GradedMatrix(24, 16, 48); }, kComplexSingularValuesGraded24x16},
      {"Graded16x24", 16, 24, [] { return GradedMatrix(16, 24, 49); }, kComplexSingularValuesGraded16x24},
      {"LowRank30x20", 30, 20, [] { return LowRankMatrix(30, 20, 6, 50); }, kComplexSingularValuesLowRank30x20},
      {"LowRank20x30", 20, 30, [] { return LowRankMatrix(20, 30, 5, 52); }, kComplexSingularValuesLowRank20x30},
      {"Hadamard32", 32, 32, [] { return PhasedHadamard(32, {COMPLEX(1, 0)}); }, kComplexSingularValuesHadamard32},
      {"Hadamard32Phased", 32, 32,
       [] { return PhasedHadamard(32, {COMPLEX(0.6, 0.8), COMPLEX(0, -1), COMPLEX(2, 0), COMPLEX(-1.2, 1.6)}); },
       kComplexSingularValuesHadamard32Phased},
      {"Tiny12x9", 12, 9, [] { return ScaledMatrix(12, 9, 54, -600); }, kComplexSingularValuesTiny12x9},
      {"Huge12x9", 12, 9, [] { return ScaledMatrix(12, 9, 55, 600); }, kComplexSingularValuesHuge12x9},
      {"ZeroColumn10x7", 10, 7, [] { return WithZeroColumn(10, 7, 56, 3); }, kComplexSingularValuesZeroColumn10x7},
  };
  return cases;
}

f64 Frobenius(const Block& a) {
  f64 scale = 0.0;
  // Divides by the largest real or imaginary magnitude before squaring, so entries near 2^±600
  // neither overflow nor vanish; each scaled term is at most 2. An all-zero block returns 0 before
  // any division by zero.
  for (const COMPLEX& v : a) scale = std::max({scale, std::fabs(v.re), std::fabs(v.im)});
  if (scale == 0.0) return 0.0;
  f64 s = 0.0;
  for (const COMPLEX& v : a) s += (v.re / scale) * (v.re / scale) + (v.im / scale) * (v.im / scale);
  return scale * std::sqrt(s);
}

// ||X - U diag(s) V^H||_F with U's first k columns.
f64 Residual(const Block& X, u64 n, u64 p, const Block& U, const Block& S, const Block& V, u64 k) {
  Block r = X;
  for (u64 l = 0; l < k; ++l)
    for (u64 j = 0; j < p; ++j) {
      // V is p x p in column-major order, so column l starts at l * p. Each rank-one term
      // subtracted is s_l * U(:, l) * conj(V(j, l)), and only the real part of S is used.
      const COMPLEX vjl = V[l * p + j];
      const COMPLEX w = S[l].re * COMPLEX(vjl.re, -vjl.im);
      for (u64 i = 0; i < n; ++i) r[j * n + i] = r[j * n + i] - U[l * n + i] * w;
    }
  return Frobenius(r);
}

// The largest element of Q^H Q - I for the first k columns of Q (rows x ?).
f64 OrthogonalityError(const Block& Q, u64 rows, u64 k) {
  f64 worst = 0.0;
  for (u64 a = 0; a < k; ++a)
    for (u64 b = 0; b < k; ++b) {
      COMPLEX d;
      // CArrDotProduct conjugates its first operand, so d is entry (a, b) of Q^H Q. One is
      // subtracted on the diagonal to compare against the identity.
      CArrDotProduct(static_cast<u32>(rows), &Q[a * rows], &Q[b * rows], &d);
      if (a == b) d = d - 1.0;
      worst = std::max(worst, cAbs(&d));
    }
  return worst;
}

TEST(CMatSVD, HardCasesAgainstLapack) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const u64 n = c.rows, p = c.cols, k = std::min(n, p);
    const Block X = c.make();
    // Outputs are prefilled with a (9, 9) sentinel so that unwritten elements show up. S holds
    // min(n + 1, p) entries. For 20 x 30 that is 21 entries, and S[20] must come back zero; for 30
    // x 20 it is exactly 20.
    Block U(n * n, COMPLEX(9, 9)), S(std::min(n + 1, p), COMPLEX(9, 9)), V(p * p, COMPLEX(9, 9));
    const Block before = X;
    // As these tests use the job number, the tens digit selects U (1 for full, 2 for thin) and the
    // units digit selects V (1 to compute it, 0 to skip it). Job 11 therefore asks for full U and
    // V.
    ASSERT_EQ(CMatSVD(X.data(), c.rows, c.cols, U.data(), S.data(), V.data(), 11), VO_OK);
    // The input matrix must come back unchanged.
    EXPECT_TRUE(std::equal(X.begin(), X.end(), before.begin(), [](COMPLEX a, COMPLEX b) { return a == b; }));
    const f64 norm = Frobenius(X), top = c.singular[0];
    for (u64 i = 0; i < k; ++i) {
      EXPECT_EQ(S[i].im, 0.0);
      // The tolerance is relative to the largest reference value, so small values in the graded
      // and low-rank cases are held to an absolute bound.
      EXPECT_LE(std::fabs(S[i].re - c.singular[i]), 1e-13 * top) << i;
      if (i > 0) {
        EXPECT_LE(S[i].re, S[i - 1].re);
      }
    }
    if (n < p) {
      EXPECT_TRUE(S[n] == COMPLEX(0, 0));
    }
    EXPECT_LE(Residual(X, n, p, U, S, V, k), 1e-13 * norm);
    EXPECT_LE(OrthogonalityError(U, n, n), 1e-13);
    EXPECT_LE(OrthogonalityError(V, p, p), 1e-13);
  }
}

// With the thin left vectors (job 21) only min(n, p) columns of U are written.
TEST(CMatSVD, ThinLeftVectors) {
  const Block X = RandomMatrix(9, 4, 60);
  Block U(9 * 4 + 1, COMPLEX(7, 7)), S(4), V(16);
  ASSERT_EQ(CMatSVD(X.data(), 9, 4, U.data(), S.data(), V.data(), 21), VO_OK);
  // U has 37 elements; the thin 9 x 4 factor fills only the first 36, so U[36] must keep its
  // sentinel.
  EXPECT_TRUE(U[36] == COMPLEX(7, 7));
  EXPECT_LE(Residual(X, 9, 4, U, S, V, 4), 1e-14 * Frobenius(X));
  EXPECT_LE(OrthogonalityError(U, 9, 4), 1e-14);
  // Job 20 with n = 3, p = 2: a 3 x 2 U, V untouched.
  const Block Y = RandomMatrix(3, 2, 61);
  Block U2(7, COMPLEX(7, 7)), S2(2), V2(4, COMPLEX(5, 5));
  ASSERT_EQ(CMatSVD(Y.data(), 3, 2, U2.data(), S2.data(), V2.data(), 20), VO_OK);
  // A thin 3 x 2 U fills U2[0..5], so U2[5] changes and U2[6] keeps the sentinel.
  EXPECT_TRUE(U2[6] == COMPLEX(7, 7) && !(U2[5] == COMPLEX(7, 7)));
  for (const COMPLEX& v : V2) EXPECT_TRUE(v == COMPLEX(5, 5));
  EXPECT_LE(OrthogonalityError(U2, 3, 2), 1e-14);
}

TEST(CMatSVD, SmallExactCases) {
  {  // 1 x 1: |3 + 4i| = 5, U the phase, V = 1
    const Block X = {{3, 4}};
    Block U(1), S(1), V(1);
    ASSERT_EQ(CMatSVD(X.data(), 1, 1, U.data(), S.data(), V.data(), 11), VO_OK);
    EXPECT_NEAR(S[0].re, 5.0, 1e-15);
    // The left vector is (3 + 4i) / 5, the phase of the entry.
    EXPECT_NEAR(U[0].re, 0.6, 1e-15);
    EXPECT_NEAR(U[0].im, 0.8, 1e-15);
    EXPECT_NEAR(V[0].re, 1.0, 1e-15);
    EXPECT_NEAR(V[0].im, 0.0, 1e-15);
  }
  {  // diag(1, 2): the values in decreasing order, the vectors swapped with them
    const Block X = {{1, 0}, {0, 0}, {0, 0}, {2, 0}};
    Block U(4), S(2), V(4);
    ASSERT_EQ(CMatSVD(X.data(), 2, 2, U.data(), S.data(), V.data(), 11), VO_OK);
    // A diagonal input needs no rotation, so exact equality is expected.
    EXPECT_TRUE(S[0] == COMPLEX(2, 0) && S[1] == COMPLEX(1, 0));
    EXPECT_EQ(std::fabs(U[1].re), 1.0);  // first left vector along e2
    EXPECT_EQ(std::fabs(V[1].re), 1.0);
  }
  {  // a zero matrix: all values zero, identity vectors, no sweep
    const Block X(12, COMPLEX(0, 0));
    Block U(16), S(3, COMPLEX(5, 5)), V(9);
    ASSERT_EQ(CMatSVD(X.data(), 4, 3, U.data(), S.data(), V.data(), 11), VO_OK);
    for (const COMPLEX& s : S) EXPECT_TRUE(s == COMPLEX(0, 0));
    EXPECT_EQ(vo::LastComplexSvdSweepCount(), 0u);
    // A bound of 0 demands that U be exactly the identity.
    EXPECT_LE(OrthogonalityError(U, 4, 4), 0.0);
    for (u64 i = 0; i < 3; ++i) EXPECT_TRUE(V[i * 3 + i] == COMPLEX(1, 0));
  }
  {  // job 0: the values only; U and V must be given but are not touched
    const Block X = RandomMatrix(4, 3, 62);
    Block U(16, COMPLEX(3, 3)), S(3), V(9, COMPLEX(3, 3));
    ASSERT_EQ(CMatSVD(X.data(), 4, 3, U.data(), S.data(), V.data(), 0), VO_OK);
    for (const COMPLEX& v : U) EXPECT_TRUE(v == COMPLEX(3, 3));
    for (const COMPLEX& v : V) EXPECT_TRUE(v == COMPLEX(3, 3));
    EXPECT_GT(S[2].re, 0.0);
  }
}

// The shift is the eigenvalue of the trailing 2 x 2 of B^T B nearer to the last diagonal
// element squared; for a 2 x 2 bidiagonal that is an exact eigenvalue, so one sweep deflates.
TEST(CMatSVD, WilkinsonShiftFinishesTwoByTwoInOneSweep) {
  // Each block is a column-major 2 x 2 whose (2, 1) element is zero. The last case has diagonal
  // entries six orders of magnitude apart.
  const Block cases[] = {{{3, 0}, {0, 0}, {1, 1}, {2, 0}}, {{1, 0}, {0, 0}, {1, 0}, {1, 0}},
                         {{2, 1}, {1, 0}, {1, 0}, {3, -1}}, {{1e-3, 0}, {0, 0}, {1, 0}, {1e3, 0}}};
  for (const Block& X : cases) {
    Block U(4), S(2), V(4);
    ASSERT_EQ(CMatSVD(X.data(), 2, 2, U.data(), S.data(), V.data(), 11), VO_OK);
    EXPECT_EQ(vo::LastComplexSvdSweepCount(), 1u);
    EXPECT_LE(Residual(X, 2, 2, U, S, V, 2), 8 * kEps * Frobenius(X));
  }
}

// Equal columns: rank one, the rest of every column down to subnormal numbers whose reciprocal
// overflows; the decomposition ends with the one value.
TEST(CMatSVD, RankOneMatricesWithSubnormalRemaindersConverge) {
  for (const u64 n : {40, 80}) {
    Block X(n * n);
    for (u64 j = 0; j < n; ++j)
      for (u64 i = 0; i < n; ++i) X[j * n + i] = COMPLEX(std::exp(-1.0 * static_cast<f64>(i)), 0.0);
    Block U(n * n), S(n + 1), V(n * n);
    ASSERT_EQ(CMatSVD(X.data(), static_cast<u32>(n), static_cast<u32>(n), U.data(), S.data(), V.data(), 11), 0u) << n;
    f64 norm = 0.0;
    // For a rank-one matrix the sum of all squared entries is the square of its single nonzero
    // singular value.
    for (const COMPLEX& z : X) norm += z.re * z.re;
    EXPECT_NEAR(S[0].re, std::sqrt(norm), 1e-13 * std::sqrt(norm));
    EXPECT_LE(std::fabs(S[1].re), 1e-13 * S[0].re);
  }
}

TEST(CMatSVD, Statuses) {
  const Block X(6, COMPLEX(1, 1));
  Block U(9), S(3), V(4);
  EXPECT_EQ(CMatSVD(nullptr, 3, 2, U.data(), S.data(), V.data(), 11), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(CMatSVD(X.data(), 0, 2, U.data(), S.data(), V.data(), 11), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(CMatSVD(X.data(), 3, 0, U.data(), S.data(), V.data(), 11), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(CMatSVD(X.data(), 3, 2, U.data(), nullptr, V.data(), 11), VO_ERR_MISSING_OUTPUT);
  // U and V are required even with job 0, which never writes them.
  EXPECT_EQ(CMatSVD(X.data(), 3, 2, nullptr, S.data(), V.data(), 11), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(CMatSVD(X.data(), 3, 2, U.data(), S.data(), nullptr, 0), VO_ERR_MISSING_OUTPUT);
  // A NaN or an infinity in either part never converges: refused at once with a status, and
  // nothing printed.
  const f64 nan = std::numeric_limits<f64>::quiet_NaN(), inf = std::numeric_limits<f64>::infinity();
  for (const COMPLEX& poison : {COMPLEX(nan, 0), COMPLEX(0, nan), COMPLEX(inf, 1), COMPLEX(1, -inf)}) {
    Block bad = RandomMatrix(4, 4, 3), U4(16), S4(4), V4(16);
    // Index 6 is row 2 of column 1 in the column-major 4 x 4.
    bad[6] = poison;
    // Captures both streams to check that the refusal writes nothing.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(CMatSVD(bad.data(), 4, 4, U4.data(), S4.data(), V4.data(), 11), VO_ERR_SOLUTION_NOT_FOUND);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

}  // namespace
