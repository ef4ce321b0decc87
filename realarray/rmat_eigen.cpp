#include "realarray/rmat_eigen.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "realarray/rarr.h"
#include "runtime/memory.h"
#include "scalar/plane_geometry.h"
#include "scalar/powers_roots.h"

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
  f64 r = vo::Hypot(g, 1.0);
  g = d[m] - d[l] + e[l] / (g + (g < 0.0 ? -std::fabs(r) : std::fabs(r)));
  f64 s = 1.0, c = 1.0, p = 0.0;
  for (u64 i = m; i-- > l;) {
    const f64 f = s * e[i];
    const f64 b = c * e[i];
    r = vo::Hypot(f, g);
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
