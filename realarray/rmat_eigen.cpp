#include "realarray/rmat_eigen.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "integer/int_arrays.h"
#include "realarray/rarr.h"
#include "runtime/memory.h"
#include "scalar/plane_geometry.h"
#include "scalar/powers_roots.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

// Swaps element (r, c) with (c, r) for every pair: turns a column-major square block into the
// row-major layout of the same matrix and back.
void TransposeSquareInPlace(f64* A, u64 n) {
  constexpr u64 kTile = 32;
  for (u64 c0 = 0; c0 < n; c0 += kTile) {
    const u64 c1 = std::min(n, c0 + kTile);
    for (u64 r0 = 0; r0 <= c0; r0 += kTile) {
      const u64 r1 = std::min(n, r0 + kTile);
      for (u64 c = c0; c < c1; ++c)
        for (u64 r = r0; r < std::min(r1, c); ++r) std::swap(A[c * n + r], A[r * n + c]);
    }
  }
}

// The Householder reduction works on the row-major view W(r, c) = W[r * n + c]: the reflector
// of step i lives in row i and every update of the leading block walks along contiguous rows.
// The sums keep the element-by-element order of the textbook row/column formulation.
class Tridiagonalizer {
 public:
  Tridiagonalizer(f64* W, u64 n, f64* d, f64* e) : W_(W), n_(n), d_(d), e_(e), work_(n) {}

  void Run() {
    for (u64 i = n_ - 1; i >= 1; --i) Reduce(i);
    d_[0] = 0.0;
    e_[0] = 0.0;
    for (u64 i = 0; i < n_; ++i) Accumulate(i);
  }

 private:
  f64* Row(u64 r) { return W_ + r * n_; }
  f64& At(u64 r, u64 c) { return W_[r * n_ + c]; }

  // Step i annihilates row i left of the subdiagonal; the leading block is rows/columns 0..i-1.
  void Reduce(u64 i) {
    const u64 l = i - 1;
    f64* u = Row(i);
    f64 h = 0.0;
    if (l > 0) {
      f64 scale = 0.0;
      for (u64 k = 0; k <= l; ++k) scale += std::fabs(u[k]);
      if (scale == 0.0) {
        e_[i] = u[l];
      } else {
        for (u64 k = 0; k <= l; ++k) {
          u[k] /= scale;
          h += u[k] * u[k];
        }
        f64 f = u[l];
        f64 g = f >= 0.0 ? -rSqrt(h) : rSqrt(h);
        e_[i] = scale * g;
        h -= f * g;
        u[l] = f - g;
        SymmetricProduct(u, l);
        f = 0.0;
        for (u64 j = 0; j <= l; ++j) {
          At(j, i) = u[j] / h;
          e_[j] /= h;
          f += e_[j] * u[j];
        }
        const f64 hh = f / (h + h);
        for (u64 j = 0; j <= l; ++j) {
          f = u[j];
          g = e_[j] - hh * f;
          e_[j] = g;
          f64* row = Row(j);
          for (u64 k = 0; k <= j; ++k) row[k] -= (f * e_[k] + g * u[k]);
        }
      }
    } else {
      e_[i] = u[l];
    }
    d_[i] = h;
  }

  // e[j] := sum over k of A(j, k) u(k) for j, k in 0..l, from the lower triangle only. Row k
  // gives its own sum and adds A(k, j) u(k) to every earlier j, so each e[j] collects its terms
  // in ascending k exactly as the row-then-column sums would.
  void SymmetricProduct(const f64* u, u64 l) {
    for (u64 k = 0; k <= l; ++k) {
      const f64* row = Row(k);
      const f64 uk = u[k];
      f64 s = 0.0;
      for (u64 j = 0; j < k; ++j) {
        e_[j] += row[j] * uk;
        s += row[j] * u[j];
      }
      s += row[k] * uk;
      e_[k] = s;
    }
  }

  // Builds Q from the stored reflectors, growing the leading block by one row and column.
  void Accumulate(u64 i) {
    if (d_[i] != 0.0) {
      const f64* u = Row(i);
      f64* g = work_.data();
      std::fill(g, g + i, 0.0);
      for (u64 k = 0; k < i; ++k) {
        const f64* row = Row(k);
        const f64 uk = u[k];
        for (u64 j = 0; j < i; ++j) g[j] += uk * row[j];
      }
      for (u64 k = 0; k < i; ++k) {
        f64* row = Row(k);
        const f64 vk = At(k, i);
        for (u64 j = 0; j < i; ++j) row[j] -= g[j] * vk;
      }
    }
    d_[i] = At(i, i);
    At(i, i) = 1.0;
    for (u64 j = 0; j < i; ++j) At(j, i) = At(i, j) = 0.0;
  }

  f64* W_;
  u64 n_;
  f64* d_;
  f64* e_;
  std::vector<f64> work_;
};

// Columns i and i + 1 of Z rotated by (c, s).
inline void RotateColumns(f64* Z, u64 n, u64 i, f64 c, f64 s) {
  f64* zi = Z + i * n;
  f64* zj = zi + n;
  for (u64 k = 0; k < n; ++k) {
    const f64 f = zj[k];
    zj[k] = s * zi[k] + c * f;
    zi[k] = c * zi[k] - s * f;
  }
}

// First m >= l whose coupling e[m] is negligible beside its two diagonal neighbours
// (n - 1 when none is).
u64 SplitPoint(const f64* d, const f64* e, u64 l, u64 n) {
  for (u64 m = l; m + 1 < n; ++m) {
    const f64 dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
    if (std::fabs(e[m]) + dd == dd) return m;
  }
  return n - 1;
}

// One implicit-shift QL sweep over d[l..m]; false when a rotation vanished and the sweep had
// to be abandoned.
bool QlSweep(f64* Z, u64 n, f64* d, f64* e, u64 l, u64 m) {
  f64 g = (d[l + 1] - d[l]) / (2.0 * e[l]);
  f64 r = rHypot(g, 1.0);
  g = d[m] - d[l] + e[l] / (g + (g < 0.0 ? -std::fabs(r) : std::fabs(r)));
  f64 s = 1.0, c = 1.0, p = 0.0;
  for (u64 i = m; i-- > l;) {
    const f64 f = s * e[i];
    const f64 b = c * e[i];
    r = rHypot(f, g);
    e[i + 1] = r;
    if (r == 0.0) {
      d[i + 1] -= p;
      e[m] = 0.0;
      return false;
    }
    s = f / r;
    c = g / r;
    g = d[i + 1] - p;
    r = (d[i] - g) * s + 2.0 * c * b;
    p = s * r;
    d[i + 1] = g + p;
    g = c * r - b;
    RotateColumns(Z, n, i, c, s);
  }
  d[l] -= p;
  e[l] = g;
  e[m] = 0.0;
  return true;
}

}  // namespace

VO_API ErrorCode RMatTriDiagonalize(f64* A, u32 n, f64* d, f64* e) {
  if (!A) return VO_ERR_MISSING_INPUT;
  if (!d || !e) return VO_ERR_MISSING_OUTPUT;
  if (n == 0) return VO_OK;
  TransposeSquareInPlace(A, n);
  Tridiagonalizer(A, n, d, e).Run();
  TransposeSquareInPlace(A, n);
  return VO_OK;
}

VO_API ErrorCode RMatTriDiQL(f64* Z, u32 n, f64* d, f64* e) {
  if (!Z) return VO_ERR_MISSING_INPUT;
  if (!d || !e) return VO_ERR_MISSING_OUTPUT;
  if (n == 0) return VO_OK;
  for (u64 i = 1; i < n; ++i) e[i - 1] = e[i];
  e[n - 1] = 0.0;
  const u64 maxSweeps = 4 * u64{n} + 10;
  for (u64 l = 0; l < n; ++l) {
    u64 sweeps = 0;
    for (;;) {
      const u64 m = SplitPoint(d, e, l, n);
      if (m == l) break;
      if (++sweeps > maxSweeps) return VO_ERR_INTERNAL_SYSTEM;
      QlSweep(Z, n, d, e, l, m);
    }
  }
  return VO_OK;
}

VO_API ErrorCode RMatDiagonalize(f64* A, u32 n, f64* values) {
  if (n == 0) return VO_ERR_ILLEGAL_ARGUMENT;
  if (!A) return VO_ERR_MISSING_INPUT;
  if (!values) return VO_ERR_MISSING_OUTPUT;
  if (n == 1) {
    values[0] = A[0];
    A[0] = 1.0;
    return VO_OK;
  }
  u32 status = VO_OK;
  f64* e = RArrNew0(&status, n);
  if (!e) return status;
  status = RMatTriDiagonalize(A, n, values, e);
  if (status == VO_OK) status = RMatTriDiQL(A, n, values, e);
  Kill(e);
  return status;
}

// ---- Inversion -------------------------------------------------------------------------------

namespace {

constexpr u64 kUnused = VO_ALL;

// Gauss-Jordan elimination on column-major blocks: row operations are carried out column by
// column so that every inner loop runs down a contiguous column.
class GaussJordan {
 public:
  GaussJordan(f64* A, u64 n, f64* B, u64 m, u64* marks, u64* pivotRows, u64* pivotCols, u64* active,
              f64* multipliers)
      : A_(A), n_(n), B_(B), m_(m), marks_(marks), pivotRows_(pivotRows), pivotCols_(pivotCols),
        active_(active), multipliers_(multipliers) {}

  ErrorCode Run() {
    std::fill(marks_, marks_ + n_, kUnused);
    f64 bigMax = 0.0;
    for (u64 step = 0; step < n_; ++step) {
      u64 row = kUnused, col = kUnused;
      const f64 big = FindPivot(&row, &col);
      bigMax = std::max(bigMax, big);
      if (row == kUnused) return VO_ERR_ILLEGAL_ARGUMENT;  // only NaN left
      marks_[col] = 0;
      if (row != col) {
        SwapRows(A_, n_, row, col);
        SwapRows(B_, m_, row, col);
      }
      pivotRows_[step] = row;
      pivotCols_[step] = col;
      const f64 pivot = A_[col * n_ + col];
      // Relative to the largest magnitude met so far; an exact zero pivot (an all-zero
      // matrix) is singular too rather than a division by zero.
      if (bigMax * ___5EpsReal > std::fabs(pivot) || pivot == 0.0) return VO_ERR_ILLEGAL_ARGUMENT;
      Eliminate(col, 1.0 / pivot);
    }
    for (u64 step = n_; step-- > 0;) {
      if (pivotRows_[step] != pivotCols_[step]) {
        f64* a = A_ + pivotRows_[step] * n_;
        std::swap_ranges(a, a + n_, A_ + pivotCols_[step] * n_);
      }
    }
    return VO_OK;
  }

 private:
  // The largest magnitude among unused rows and columns; among equal magnitudes the one that a
  // row-by-row scan meets last wins (highest row, then highest column). NaN never qualifies.
  f64 FindPivot(u64* pivotRow, u64* pivotCol) {
    u64 count = 0;
    for (u64 j = 0; j < n_; ++j)
      if (marks_[j] == kUnused) active_[count++] = j;
    f64 big = 0.0;
    for (u64 a = 0; a < count; ++a) {
      const u64 k = active_[a];
      const f64* column = A_ + k * n_;
      for (u64 b = 0; b < count; ++b) {
        const u64 j = active_[b];
        const f64 magnitude = std::fabs(column[j]);
        if (magnitude > big || (magnitude == big && (*pivotRow == kUnused || j >= *pivotRow))) {
          big = magnitude;
          *pivotRow = j;
          *pivotCol = k;
        }
      }
    }
    return big;
  }

  // Rows r1 and r2 of a block with n rows and the given number of columns change places.
  void SwapRows(f64* M, u64 cols, u64 r1, u64 r2) const {
    for (u64 k = 0; k < cols; ++k) std::swap(M[k * n_ + r1], M[k * n_ + r2]);
  }

  // Row c scaled by pivinv (A(c, c) becoming pivinv), then row c times A(r, c) subtracted
  // from every other row r of A and B.
  void Eliminate(u64 c, f64 pivinv) {
    f64* pivotColumn = A_ + c * n_;
    pivotColumn[c] = 1.0;
    for (u64 r = 0; r < n_; ++r) {
      multipliers_[r] = r == c ? 0.0 : pivotColumn[r];
      if (r != c) pivotColumn[r] = 0.0;
    }
    EliminateIn(A_, n_, c, pivinv);
    EliminateIn(B_, m_, c, pivinv);
  }

  void EliminateIn(f64* M, u64 cols, u64 c, f64 pivinv) {
    u64 k = 0;
    for (; k + 4 <= cols; k += 4) UpdateFourColumns(M + k * n_, c, pivinv);
    for (; k < cols; ++k) UpdateColumn(M + k * n_, c, pivinv);
  }

  void UpdateColumn(f64* column, u64 c, f64 pivinv) const {
    column[c] *= pivinv;
    const f64 ack = column[c];
    const f64* multipliers = multipliers_;
    for (u64 r = 0; r < c; ++r) column[r] -= multipliers[r] * ack;
    for (u64 r = c + 1; r < n_; ++r) column[r] -= multipliers[r] * ack;
  }

  // Four neighbouring columns at once share each multiplier load; every element gets the same
  // single update as in UpdateColumn.
  void UpdateFourColumns(f64* first, u64 c, f64 pivinv) const {
    f64* __restrict c0 = first;
    f64* __restrict c1 = first + n_;
    f64* __restrict c2 = first + 2 * n_;
    f64* __restrict c3 = first + 3 * n_;
    c0[c] *= pivinv;
    c1[c] *= pivinv;
    c2[c] *= pivinv;
    c3[c] *= pivinv;
    const f64 a0 = c0[c], a1 = c1[c], a2 = c2[c], a3 = c3[c];
    const f64* __restrict multipliers = multipliers_;
    auto rows = [&](u64 begin, u64 end) {
      for (u64 r = begin; r < end; ++r) {
        const f64 m = multipliers[r];
        c0[r] -= m * a0;
        c1[r] -= m * a1;
        c2[r] -= m * a2;
        c3[r] -= m * a3;
      }
    };
    rows(0, c);
    rows(c + 1, n_);
  }

  f64* A_;
  u64 n_;
  f64* B_;
  u64 m_;
  u64* marks_;
  u64* pivotRows_;
  u64* pivotCols_;
  u64* active_;
  f64* multipliers_;
};

}  // namespace

VO_API ErrorCode RMatInvert(f64* A, u64 n, f64* B, u32 m) {
  if (!A || n == 0) return VO_ERR_MISSING_INPUT;
  const u64 rhs = B ? m : 0;
  // Work: pivot marks, pivot rows and pivot columns, then the unused indexes and the
  // multipliers of one elimination step. Any that could be made are released on failure.
  u32 status = VO_OK;
  u64* marks = IQArrAlloc(&status, n, nullptr);
  u64* pivotRows = marks ? IQArrAlloc(&status, n, nullptr) : nullptr;
  u64* pivotCols = pivotRows ? IQArrAlloc(&status, n, nullptr) : nullptr;
  u64* active = pivotCols ? IQArrAlloc(&status, n, nullptr) : nullptr;
  f64* multipliers = active ? RArrNew(&status, n) : nullptr;
  if (multipliers) status = GaussJordan(A, n, B, rhs, marks, pivotRows, pivotCols, active, multipliers).Run();
  Kill(multipliers);
  Kill(active);
  Kill(pivotCols);
  Kill(pivotRows);
  Kill(marks);
  return status;
}
