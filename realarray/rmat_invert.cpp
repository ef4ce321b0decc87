// The inversion of a square matrix with full pivoting (declared in rmat_eigen.h).
//
// The pivots are those of Gauss-Jordan elimination with full pivoting: at every step the
// element of largest magnitude among the rows and columns not used yet, ties going to the one
// a row-by-row scan of the Gauss-Jordan layout meets last. The work is ordered for the cache
// and the vector units instead of row operations on the whole matrix:
//  1. an LU factorisation with complete pivoting, P A Q = L U (L lower with the pivots on its
//     diagonal, U unit upper), whose trailing updates are those of Gauss-Jordan elimination
//     value for value (the pivot row scaled first), so that the pivots and the singularity
//     test come out the same; each update also finds the largest magnitude of every column,
//     so the next pivot search reads only the column maxima;
//  2. U is inverted in place;
//  3. X L = inv(U) is solved for X = inv(L U) column block by column block from the right,
//     most of the work in the matrix product of realarray/matrix_product.h;
//  4. inv(A) = Q X P by exchanging columns and rows, and B := inv(A) B as a product.
#include <algorithm>
#include <cmath>
#include <utility>

#include "integer/int_arrays.h"
#include "realarray/matrix_product.h"
#include "realarray/rarr.h"
#include "realarray/rmat_eigen.h"
#include "realarray/vector_lanes.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

using lanes::kLanes;
using lanes::Load;
using lanes::Splat;
using lanes::Store;

// Columns of the inverse per block of the backward sweep.
constexpr u64 kBlock = 48;
// Order of the triangles that the triangle routines multiply through copies.
constexpr u64 kLeaf = 32;

// The work arrays of one inversion, all allocated before A or B is touched.
struct Work {
  u64* pivotRows = nullptr;  // the row exchanged with row k at step k
  u64* pivotCols = nullptr;  // the column exchanged with column k at step k
  u64* rowLabel = nullptr;   // the Gauss-Jordan row position of each row of the factor
  u64* rowAt = nullptr;      // its inverse: the row of the factor at each position
  u64* colLabel = nullptr;   // the Gauss-Jordan column of each column of the factor
  f64* columnMax = nullptr;  // largest magnitude of each trailing column, -1 when none
  f64* lower = nullptr;      // a block of columns of L during the backward sweep
  f64* rhs = nullptr;        // a copy of B for the final product
  f64* triangle = nullptr;   // the scratch of the triangle routines
  f64* scratch = nullptr;

  ~Work() {
    Kill(scratch);
    Kill(triangle);
    Kill(rhs);
    Kill(lower);
    Kill(columnMax);
    Kill(colLabel);
    Kill(rowAt);
    Kill(rowLabel);
    Kill(pivotCols);
    Kill(pivotRows);
  }

  ErrorCode Allocate(u64 n, u64 m) {
    u32 status = VO_OK;
    for (u64** a : {&pivotRows, &pivotCols, &rowLabel, &rowAt, &colLabel})
      if (!(*a = IQArrAlloc(&status, n, nullptr))) return status ? status : VO_ERR_ALLOC;
    if (!(columnMax = RArrNew(&status, n))) return status;
    if (!(lower = RArrNew(&status, n * std::min(n, kBlock)))) return status;
    if (m > 0 && !(rhs = RArrNew(&status, n * m))) return status;
    if (!(triangle = RArrNew(&status, kLeaf * kLeaf))) return status;
    if (!(scratch = RArrNew(&status, kLeaf * n))) return status;
    return VO_OK;
  }
};

template <class V>
[[gnu::always_inline]] inline V Larger(V x, V big) {
  return x > big ? x : big;
}

// |x| lane by lane (-0 for -0); a NaN stays NaN and never wins a comparison above.
template <class V>
[[gnu::always_inline]] inline V Magnitude(V x) {
  return Larger(-x, x);
}

// True in the first `count` lanes (0 < count < lanes): the head of a run that a vector
// covers together with values already done by the vectors after it.
template <class V>
[[gnu::always_inline]] inline auto FirstLanes(u64 count) {
  static constexpr f64 kSteps[16] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  return Load<V>(kSteps + 8 - count) != 0.0;
}

// The largest lane, by halving: lanes never hold NaN here.
[[gnu::always_inline]] inline f64 LargestLane(lanes::V2 v) { return Larger(v[1], v[0]); }

[[gnu::always_inline]] inline f64 LargestLane(lanes::V4 v) {
  return LargestLane(Larger(__builtin_shufflevector(v, v, 2, 3), __builtin_shufflevector(v, v, 0, 1)));
}

[[gnu::always_inline]] inline f64 LargestLane(lanes::V8 v) {
  return LargestLane(Larger(__builtin_shufflevector(v, v, 4, 5, 6, 7), __builtin_shufflevector(v, v, 0, 1, 2, 3)));
}

// -1 in every lane: below every magnitude.
template <class V>
[[gnu::always_inline]] inline V BelowAll() {
  static constexpr f64 kMinusOnes[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  return Load<V>(kMinusOnes);
}

// Columns c[0..C) (len rows each) minus l times u[c]: the trailing update of one elimination
// step, each element once, x - l u exactly as Gauss-Jordan forms it. Returns the largest
// magnitude of each updated column in big[c] (-1 when every value is NaN). Whole vectors run
// from the end of the columns; the rows left at the head are done last by one vector that
// also covers rows done already, whose values it keeps.
template <class V, u64 C>
[[gnu::always_inline]] inline void EliminateColumns(u64 len, const f64* l, f64* const* c, const f64* u, f64* big) {
  constexpr u64 L = kLanes<V>;
  if (len < L) {
    for (u64 j = 0; j < C; ++j) {
      f64 most = -1.0;
      for (u64 r = 0; r < len; ++r) {
        c[j][r] -= l[r] * u[j];
        most = Larger(Magnitude(c[j][r]), most);
      }
      big[j] = most;
    }
    return;
  }
  V factor[C], most[C];
  for (u64 j = 0; j < C; ++j) {
    factor[j] = Splat<V>(u[j]);
    most[j] = BelowAll<V>();
  }
  const u64 head = len % L;
  for (u64 i = head; i < len; i += L) {
    const V li = Load<V>(l + i);
    for (u64 j = 0; j < C; ++j) {
      const V x = Load<V>(c[j] + i) - li * factor[j];
      Store(c[j] + i, x);
      most[j] = Larger(Magnitude(x), most[j]);
    }
  }
  if (head > 0) {
    const auto fresh = FirstLanes<V>(head);
    const V li = Load<V>(l);
    for (u64 j = 0; j < C; ++j) {
      const V old = Load<V>(c[j]);
      const V x = fresh ? old - li * factor[j] : old;
      Store(c[j], x);
      most[j] = Larger(Magnitude(x), most[j]);
    }
  }
  for (u64 j = 0; j < C; ++j) big[j] = LargestLane(most[j]);
}

// y -= t x over len values, in the same order of vectors.
template <class V>
[[gnu::always_inline]] inline void SubtractMultiple(u64 len, f64 t, const f64* x, f64* y) {
  constexpr u64 L = kLanes<V>;
  if (len < L) {
    for (u64 i = 0; i < len; ++i) y[i] -= x[i] * t;
    return;
  }
  const V tv = Splat<V>(t);
  const u64 head = len % L;
  for (u64 i = head; i < len; i += L) Store(y + i, Load<V>(y + i) - Load<V>(x + i) * tv);
  if (head > 0) {
    const V old = Load<V>(y);
    Store(y, FirstLanes<V>(head) ? old - Load<V>(x) * tv : old);
  }
}

// ---- Triangular blocks ------------------------------------------------------------------
// Unit upper triangles (the strict upper part of a block with column stride ld; their
// diagonal and lower part are not read), multiplied and inverted in place by halving: the
// products of the halves go to the matrix product, and so do the leaves, through copies.

// The split of a triangle of order n > kLeaf: a multiple of 8 near the middle.
u64 Half(u64 n) { return (n / 2 + 7) / 8 * 8; }

// The strict upper part of U (order n <= kLeaf) as a full n x n block with zeros elsewhere.
void StrictUpperCopy(const f64* U, u64 n, u64 ld, f64* S) {
  for (u64 j = 0; j < n; ++j) {
    std::copy(U + j * ld, U + j * ld + j, S + j * n);
    std::fill(S + j * n + j, S + (j + 1) * n, 0.0);
  }
}

void CopyBlock(const f64* from, u64 ldFrom, u64 rows, u64 cols, f64* to, u64 ldTo) {
  for (u64 j = 0; j < cols; ++j) std::copy(from + j * ldFrom, from + j * ldFrom + rows, to + j * ldTo);
}

// The scratch of the triangle routines: a leaf's triangle and a copy of at most kLeaf rows or
// columns of the block it multiplies.
struct TriangleScratch {
  f64* triangle;  // kLeaf x kLeaf
  f64* block;     // kLeaf x (order of the matrix)
};

// B (m x p) := U B, U of order m: B + S B for a leaf, S its strict upper part.
void UpperTimesLeft(const f64* U, u64 m, f64* B, u64 p, u64 ld, const TriangleScratch& t) {
  if (m <= kLeaf) {
    StrictUpperCopy(U, m, ld, t.triangle);
    CopyBlock(B, ld, m, p, t.block, m);
    MatrixMultiplyAdd(m, p, m, {t.triangle, m}, {t.block, m}, B, ld, Accumulate::kAdd);
    return;
  }
  const u64 h = Half(m);
  UpperTimesLeft(U, h, B, p, ld, t);
  MatrixMultiplyAdd(h, p, m - h, {U + h * ld, ld}, {B + h, ld}, B, ld, Accumulate::kAdd);
  UpperTimesLeft(U + h * ld + h, m - h, B + h, p, ld, t);
}

// B (m x p) := B U, U of order p: B + B S for a leaf.
void UpperTimesRight(const f64* U, u64 p, f64* B, u64 m, u64 ld, const TriangleScratch& t) {
  if (p <= kLeaf) {
    StrictUpperCopy(U, p, ld, t.triangle);
    CopyBlock(B, ld, m, p, t.block, m);
    MatrixMultiplyAdd(m, p, p, {t.block, m}, {t.triangle, p}, B, ld, Accumulate::kAdd);
    return;
  }
  const u64 h = Half(p);
  UpperTimesRight(U + h * ld + h, p - h, B + h * ld, m, ld, t);
  MatrixMultiplyAdd(m, p - h, h, {B, ld}, {U + h * ld, ld}, B + h * ld, ld, Accumulate::kAdd);
  UpperTimesRight(U, h, B, m, ld, t);
}

// U of order n := its inverse: inv([U11 U12; 0 U22]) = [inv U11, -inv U11 U12 inv U22; 0, inv U22];
// a leaf column by column, column j becoming -inv(U11) u from the columns before it.
void InvertUnitUpper(f64* U, u64 n, u64 ld, const TriangleScratch& t) {
  if (n <= kLeaf) {
    for (u64 j = 1; j < n; ++j) {
      f64* x = U + j * ld;
      for (u64 k = 1; k < j; ++k) {
        const f64* u = U + k * ld;
        const f64 xk = x[k];
        for (u64 i = 0; i < k; ++i) x[i] += u[i] * xk;
      }
      for (u64 i = 0; i < j; ++i) x[i] = -x[i];
    }
    return;
  }
  const u64 h = Half(n);
  f64* U12 = U + h * ld;
  InvertUnitUpper(U, h, ld, t);
  InvertUnitUpper(U12 + h, n - h, ld, t);
  UpperTimesLeft(U, h, U12, n - h, ld, t);
  UpperTimesRight(U12 + h, n - h, U12, h, ld, t);
  for (u64 j = 0; j < n - h; ++j)
    for (u64 i = 0; i < h; ++i) U12[j * ld + i] = -U12[j * ld + i];
}

// Every member is inlined into the function of its vector form (a member compiled on its own
// would take the baseline target).
template <class V>
class Inversion {
 public:
  Inversion(f64* A, u64 n, Work& w) : A_(A), n_(n), w_(w) {}

  [[gnu::always_inline]] ErrorCode Factor() {
    for (u64 i = 0; i < n_; ++i) w_.rowLabel[i] = w_.rowAt[i] = w_.colLabel[i] = i;
    for (u64 j = 0; j < n_; ++j) {
      const f64* c = Col(j);
      f64 big = -1.0;
      for (u64 i = 0; i < n_; ++i) big = Larger(Magnitude(c[i]), big);
      w_.columnMax[j] = big;
    }
    f64 bigMax = 0.0;
    for (u64 k = 0; k < n_; ++k) {
      u64 row = 0, col = 0;
      const f64 big = FindPivot(k, &row, &col);
      if (big < 0.0) return VO_ERR_ILLEGAL_ARGUMENT;  // only NaN left
      bigMax = std::max(bigMax, big);
      Exchange(k, row, col);
      const f64 pivot = Col(k)[k];
      // Relative to the largest magnitude met so far; an exact zero pivot (an all-zero
      // matrix) is singular too rather than a division by zero.
      if (bigMax * ___5EpsReal > std::fabs(pivot) || pivot == 0.0) return VO_ERR_ILLEGAL_ARGUMENT;
      Eliminate(k, row, 1.0 / pivot);
    }
    ExchangeRowsOfLower();
    return VO_OK;
  }

  // U (unit upper, above the diagonal) replaced by its inverse.
  [[gnu::always_inline]] void InvertUpper() { InvertUnitUpper(A_, n_, n_, {w_.triangle, w_.scratch}); }

  // X L = inv(U) for X, in place, blocks of columns from the last: a block's columns of L go
  // to the work block, the block's columns become those of inv(U), take off the product of
  // the columns of X already known with L's rows below the block, and are finally solved
  // against the block's own triangle of L from its last column.
  [[gnu::always_inline]] void SolveLower() {
    const u64 blocks = (n_ + kBlock - 1) / kBlock;
    for (u64 b = blocks; b-- > 0;) {
      const u64 j0 = b * kBlock, width = std::min(kBlock, n_ - j0), j1 = j0 + width;
      const u64 height = n_ - j0;
      f64* W = w_.lower;
      for (u64 c = 0; c < width; ++c) {
        f64* a = Col(j0 + c);
        f64* w = W + c * height;
        std::fill(w, w + c, 0.0);
        std::copy(a + j0 + c, a + n_, w + c);
        a[j0 + c] = 1.0;
        std::fill(a + j0 + c + 1, a + n_, 0.0);
      }
      if (j1 < n_)
        MatrixMultiplyAdd(n_, width, n_ - j1, {Col(j1), n_}, {W + width, height}, Col(j0), n_, Accumulate::kSubtract);
      for (u64 c = width; c-- > 0;) {
        f64* z = Col(j0 + c);
        const f64* w = W + c * height;
        for (u64 d = c + 1; d < width; ++d) SubtractMultiple<V>(n_, w[d], Col(j0 + d), z);
        const f64 reciprocal = 1.0 / w[c];
        for (u64 i = 0; i < n_; ++i) z[i] *= reciprocal;
      }
    }
  }

  // inv(A) = Q X P: the column exchanges of the rows' pivoting undone from the last step,
  // then the rows put in the order of the columns' pivoting, column by column.
  [[gnu::always_inline]] void Unpermute() {
    for (u64 k = n_; k-- > 0;) {
      const u64 r = w_.pivotRows[k];
      if (r != k) std::swap_ranges(Col(k), Col(k) + n_, Col(r));
    }
    u64* source = w_.rowAt;  // free again: row i of the result is row source[i] of X
    for (u64 i = 0; i < n_; ++i) source[i] = i;
    for (u64 k = n_; k-- > 0;) std::swap(source[k], source[w_.pivotCols[k]]);
    f64* column = w_.lower;
    for (u64 j = 0; j < n_; ++j) {
      f64* c = Col(j);
      for (u64 i = 0; i < n_; ++i) column[i] = c[source[i]];
      std::copy(column, column + n_, c);
    }
  }

 private:
  [[gnu::always_inline]] f64* Col(u64 j) { return A_ + j * n_; }

  // The largest magnitude of the trailing block from the column maxima, and where it is:
  // among equal magnitudes the element with the last Gauss-Jordan row, then the last column.
  [[gnu::always_inline]] f64 FindPivot(u64 k, u64* row, u64* col) {
    f64 big = -1.0;
    for (u64 j = k; j < n_; ++j) big = Larger(w_.columnMax[j], big);
    if (big < 0.0) return big;
    bool found = false;
    for (u64 j = k; j < n_; ++j) {
      if (w_.columnMax[j] != big) continue;
      const f64* c = Col(j);
      for (u64 i = k; i < n_; ++i) {
        if (Magnitude(c[i]) != big) continue;
        const bool later = !found || w_.rowLabel[i] > w_.rowLabel[*row] ||
                           (i == *row && w_.colLabel[j] > w_.colLabel[*col]);
        if (later) *row = i, *col = j, found = true;
      }
    }
    return big;
  }

  // Gauss-Jordan moves the pivot row to the position of the pivot column, and the row there
  // to the pivot row's position; then the pivot column becomes column k and, within it, the
  // pivot row becomes row k. The other columns exchange the two rows later: the trailing
  // ones as they are eliminated, those of L when the factorisation ends.
  [[gnu::always_inline]] void Exchange(u64 k, u64 row, u64 col) {
    const u64 from = w_.rowLabel[row], to = w_.colLabel[col];
    if (from != to) {
      const u64 displaced = w_.rowAt[to];
      w_.rowLabel[displaced] = from;
      w_.rowAt[from] = displaced;
      w_.rowLabel[row] = to;
      w_.rowAt[to] = row;
    }
    if (col != k) {
      std::swap_ranges(Col(col), Col(col) + n_, Col(k));
      std::swap(w_.colLabel[col], w_.colLabel[k]);
      std::swap(w_.columnMax[col], w_.columnMax[k]);
    }
    if (row != k) {
      std::swap(Col(k)[row], Col(k)[k]);
      std::swap(w_.rowLabel[row], w_.rowLabel[k]);
      w_.rowAt[w_.rowLabel[row]] = row;
      w_.rowAt[w_.rowLabel[k]] = k;
    }
    w_.pivotRows[k] = row;
    w_.pivotCols[k] = col;
  }

  // The row exchanges of the later steps in every column of L, each column in the cache.
  [[gnu::always_inline]] void ExchangeRowsOfLower() {
    for (u64 j = 0; j < n_; ++j) {
      f64* c = Col(j);
      for (u64 k = j + 1; k < n_; ++k) std::swap(c[k], c[w_.pivotRows[k]]);
    }
  }

  // In every trailing column: rows k and `row` exchanged, the element of row k scaled by
  // 1/pivot (U's row), then the pivot column times it taken off the rows below; four columns
  // at a time.
  [[gnu::always_inline]] void Eliminate(u64 k, u64 row, f64 pivinv) {
    const u64 first = k + 1, len = n_ - first;
    const f64* l = Col(k) + first;
    auto pivotRowElement = [&](u64 j) {
      f64* c = Col(j);
      std::swap(c[k], c[row]);
      c[k] *= pivinv;
      return c[k];
    };
    u64 j = first;
    for (; j + 4 <= n_; j += 4) {
      f64* c[4] = {Col(j) + first, Col(j + 1) + first, Col(j + 2) + first, Col(j + 3) + first};
      const f64 u[4] = {pivotRowElement(j), pivotRowElement(j + 1), pivotRowElement(j + 2), pivotRowElement(j + 3)};
      EliminateColumns<V, 4>(len, l, c, u, w_.columnMax + j);
    }
    for (; j < n_; ++j) {
      f64* c[1] = {Col(j) + first};
      const f64 u[1] = {pivotRowElement(j)};
      EliminateColumns<V, 1>(len, l, c, u, w_.columnMax + j);
    }
  }

  f64* A_;
  u64 n_;
  Work& w_;
};

template <class V>
[[gnu::always_inline]] inline ErrorCode InvertWith(f64* A, u64 n, Work& w) {
  Inversion<V> inversion(A, n, w);
  if (const ErrorCode status = inversion.Factor()) return status;
  inversion.InvertUpper();
  inversion.SolveLower();
  inversion.Unpermute();
  return VO_OK;
}

__attribute__((target("avx512f"))) ErrorCode InvertAvx512(f64* A, u64 n, Work& w) {
  return InvertWith<lanes::V8>(A, n, w);
}

__attribute__((target("avx2"))) ErrorCode InvertAvx2(f64* A, u64 n, Work& w) { return InvertWith<lanes::V4>(A, n, w); }

ErrorCode InvertBaseline(f64* A, u64 n, Work& w) { return InvertWith<lanes::V2>(A, n, w); }

}  // namespace

VO_API ErrorCode RMatInvert(f64* A, u64 n, f64* B, u32 m) {
  if (!A || n == 0) return VO_ERR_MISSING_INPUT;
  const u64 rhs = B ? m : 0;
  Work work;
  if (const ErrorCode status = work.Allocate(n, rhs)) return status;
  ErrorCode status;
  switch (WidestKernel()) {
    case Kernel::kAvx512: status = InvertAvx512(A, n, work); break;
    case Kernel::kAvx2: status = InvertAvx2(A, n, work); break;
    default: status = InvertBaseline(A, n, work); break;
  }
  if (status == VO_OK && rhs > 0) {
    // B := inv(A) B as a product from a copy of B: for B = I exactly the inverse.
    std::copy(B, B + n * rhs, work.rhs);
    std::fill(B, B + n * rhs, 0.0);
    MatrixMultiplyAdd(n, rhs, n, {A, n}, {work.rhs, n}, B, n, Accumulate::kAdd);
  }
  return status;
}
