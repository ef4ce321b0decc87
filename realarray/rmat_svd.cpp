#include "realarray/rmat_svd.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "realarray/bidiagonal_qr.h"
#include "realarray/rarr.h"
#include "realarray/rarr_means.h"
#include "realarray/rarr_sums.h"
#include "realarray/rmat.h"
#include "runtime/memory.h"
#include "scalar/plane_geometry.h"

namespace {

thread_local u64 gLastSweepCount = 0;

// More sweeps than this since the last converged singular value end the iteration.
constexpr u64 kMaxSweeps = 100;

// Lifts the smallest subnormal number to about 1e-143, exactly.
constexpr int kSubnormalShift = 600;

// ---- Vector kernels ----------------------------------------------------------------------
// Eight doubles at a time, as two vector values of four; loads and stores go through memcpy
// because columns start at any multiple of 8 bytes. Each kernel is built for AVX2 too and the
// better build is chosen at load time; neither build fuses a multiplication with an addition,
// so both give the same results.
typedef f64 Quad __attribute__((vector_size(32)));

// By address only: a vector passed by value would change the calling convention between the
// builds.
inline void Load8(Quad* lo, Quad* hi, const f64* p) {
  __builtin_memcpy(lo, p, sizeof *lo);
  __builtin_memcpy(hi, p + 4, sizeof *hi);
}
inline void Store8(f64* p, const Quad& lo, const Quad& hi) {
  __builtin_memcpy(p, &lo, sizeof lo);
  __builtin_memcpy(p + 4, &hi, sizeof hi);
}

// Eight partial sums, so that the additions do not wait for one another.
__attribute__((target_clones("avx2", "default")))
f64 Dot(u64 n, const f64* x, const f64* y) {
  Quad s0 = {0, 0, 0, 0}, s1 = {0, 0, 0, 0}, x0, x1, y0, y1;
  u64 i = 0;
  for (; i + 8 <= n; i += 8) {
    Load8(&x0, &x1, x + i);
    Load8(&y0, &y1, y + i);
    s0 += x0 * y0;
    s1 += x1 * y1;
  }
  const Quad q = s0 + s1;
  f64 tail = 0.0;
  for (; i < n; ++i) tail += x[i] * y[i];
  return ((q[0] + q[1]) + (q[2] + q[3])) + tail;
}

// y += t x.
__attribute__((target_clones("avx2", "default")))
void Axpy(u64 n, f64 t, const f64* x, f64* y) {
  Quad x0, x1, y0, y1;
  u64 i = 0;
  for (; i + 8 <= n; i += 8) {
    Load8(&x0, &x1, x + i);
    Load8(&y0, &y1, y + i);
    Store8(y + i, y0 + t * x0, y1 + t * x1);
  }
  for (; i < n; ++i) y[i] += t * x[i];
}

void Scale(u64 n, f64 t, f64* x) {
  for (u64 i = 0; i < n; ++i) x[i] *= t;
}

// Turns v (len values) into the vector of the reflector that maps it onto a multiple of the
// first unit vector: v / r with 1 added to its first element, r being the norm of v with the
// sign of v's first element. Returns -r, the element the reflection leaves (0 for v = 0,
// which stays as it is). A vector of subnormal numbers (the rounding left of a rank-deficient
// matrix) has few digits and a norm whose reciprocal overflows: it is first scaled by an exact
// power of two, so that its reflector is as orthogonal as any other.
f64 HouseholderVector(u64 len, f64* v) {
  f64 r = RArrNormL2(len, v);
  if (r == 0.0) return -r;
  int shift = 0;
  if (r < std::numeric_limits<f64>::min()) {
    shift = kSubnormalShift;
    Scale(len, std::ldexp(1.0, shift), v);
    r = RArrNormL2(len, v);
  }
  if (v[0] != 0.0) r = std::copysign(r, v[0] < 0.0 ? -1.0 : 1.0);
  Scale(len, 1.0 / r, v);
  v[0] += 1.0;
  return -std::ldexp(r, -shift);
}

void UnitVector(u64 n, u64 j, f64* x) {
  std::fill(x, x + n, 0.0);
  x[j] = 1.0;
}

// x := c x + s y and y := c y - s x over n elements, from the old values.
__attribute__((target_clones("avx2", "default")))
void RotatePair(u64 n, f64* x, f64* y, f64 c, f64 s) {
  Quad x0, x1, y0, y1;
  u64 i = 0;
  for (; i + 8 <= n; i += 8) {
    Load8(&x0, &x1, x + i);
    Load8(&y0, &y1, y + i);
    Store8(x + i, c * x0 + s * y0, c * x1 + s * y1);
    Store8(y + i, c * y0 - s * x0, c * y1 - s * x1);
  }
  for (; i < n; ++i) {
    const f64 xi = x[i], yi = y[i];
    x[i] = c * xi + s * yi;
    y[i] = c * yi - s * xi;
  }
}

// Columns k0, k0 + 1, ..., k0 + count of M (rows x ?) rotated by the sequence of rotations
// r = 0..count-1 on the pairs (k0 + r, k0 + r + 1), in that order.
void RotateAdjacentColumns(f64* M, u64 rows, u64 k0, u64 count, const f64* c, const f64* s) {
  for (u64 r = 0; r < count; ++r) RotatePair(rows, M + (k0 + r) * rows, M + (k0 + r + 1) * rows, c[r], s[r]);
}

// ---- The decomposition -------------------------------------------------------------------
// Indexes in the member functions count from 1 as in the textbook formulation: X(i, j) is
// row i, column j of the matrix being reduced, S(k) and E(k) the diagonal and the
// super-diagonal of the bidiagonal form.
class Svd {
 public:
  Svd(f64* A, u64 n, u64 p, f64* U, f64* s, f64* V, u32 job, f64* work)
      : A_(A), U_(U), V_(V), s_(s), n_(n), p_(p) {
    const u32 jobu = (job % 100) / 10;
    wantu_ = jobu != 0;
    wantv_ = job % 10 != 0;
    ncu_ = jobu > 1 ? std::min(n, p) : n;
    mm_ = std::min(n + 1, p);
    e_ = work;
    work_ = e_ + p;
    cu_ = work_ + n;
    su_ = cu_ + mm_;
    cv_ = su_ + mm_;
    sv_ = cv_ + mm_;
  }

  // Number of doubles of the work block the decomposition needs.
  static u64 WorkSize(u64 n, u64 p) { return p + n + 4 * std::min(n + 1, p); }

  ErrorCode Run() {
    Bidiagonalize();
    const u64 m = FinalBidiagonal();
    if (wantu_) AccumulateLeft();
    if (wantv_) AccumulateRight();
    return Iterate(m);
  }

  u64 sweeps() const { return sweeps_; }

 private:
  f64& X(u64 i, u64 j) { return A_[(j - 1) * n_ + (i - 1)]; }
  f64* XCol(u64 i, u64 j) { return &X(i, j); }
  f64* UCol(u64 i, u64 j) { return U_ + (j - 1) * n_ + (i - 1); }
  f64* VCol(u64 i, u64 j) { return V_ + (j - 1) * p_ + (i - 1); }
  f64& S(u64 k) { return s_[k - 1]; }
  f64& E(u64 k) { return e_[k - 1]; }
  f64& W(u64 i) { return work_[i - 1]; }

  // Step 1: Householder transformations from the left (columns) and from the right (rows)
  // alternately, leaving the diagonal in s and the super-diagonal in e.
  void Bidiagonalize() {
    nct_ = std::min(n_ - 1, p_);
    nrt_ = p_ >= 2 ? std::min(p_ - 2, n_) : 0;
    const u64 lu = std::max(nct_, nrt_);
    for (u64 l = 1; l <= lu; ++l) {
      const u64 len = n_ - l + 1;
      if (l <= nct_) {
        S(l) = HouseholderVector(len, XCol(l, l));
      }
      for (u64 j = l + 1; j <= p_; ++j) {
        if (l <= nct_ && S(l) != 0.0) {
          const f64* xl = XCol(l, l);
          f64* xj = XCol(l, j);
          const f64 t = -Dot(len, xl, xj) / xl[0];
          Axpy(len, t, xl, xj);
        }
        E(j) = X(l, j);
      }
      if (wantu_ && l <= nct_) std::copy(XCol(l, l), XCol(l, l) + len, UCol(l, l));
      if (l <= nrt_) RowTransformation(l);
    }
  }

  void RowTransformation(u64 l) {
    f64* tail = &E(l + 1);
    const u64 len = p_ - l;
    E(l) = HouseholderVector(len, tail);
    if (l + 1 <= n_ && E(l) != 0.0) {
      const u64 rows = n_ - l;
      f64* w = &W(l + 1);
      std::fill(w, w + rows, 0.0);
      for (u64 j = l + 1; j <= p_; ++j) Axpy(rows, E(j), XCol(l + 1, j), w);
      for (u64 j = l + 1; j <= p_; ++j) Axpy(rows, -E(j) / E(l + 1), w, XCol(l + 1, j));
    }
    if (wantv_) std::copy(tail, tail + len, VCol(l + 1, l));
  }

  // Step 2: the bidiagonal matrix of order m = min(p, n + 1).
  u64 FinalBidiagonal() {
    const u64 m = std::min(p_, n_ + 1);
    if (nct_ < p_) S(nct_ + 1) = X(nct_ + 1, nct_ + 1);
    if (n_ < m) S(m) = 0.0;
    if (nrt_ + 1 < m) E(nrt_ + 1) = X(nrt_ + 1, m);
    E(m) = 0.0;
    return m;
  }

  // Step 3: U from the stored column reflectors. Column j receives its own reflector's
  // completion (or the unit vector), then the reflectors l < j from the last to the first;
  // the columns are finished from the last, so every reflector is still intact while a later
  // column needs it.
  void AccumulateLeft() {
    for (u64 j = ncu_; j >= 1; --j) {
      f64* uj = UCol(1, j);
      u64 first;  // the reflectors first, first - 1, ..., 1 act on column j
      if (j > nct_) {
        UnitVector(n_, j - 1, uj);
        first = nct_;
      } else {
        if (S(j) != 0.0) {
          Scale(n_ - j + 1, -1.0, uj + (j - 1));
          uj[j - 1] += 1.0;
          std::fill(uj, uj + (j - 1), 0.0);
        } else {
          UnitVector(n_, j - 1, uj);
        }
        first = j - 1;
      }
      for (u64 l = first; l >= 1; --l) {
        if (S(l) == 0.0) continue;
        const u64 len = n_ - l + 1;
        const f64* ul = UCol(l, l);
        f64* target = UCol(l, j);
        const f64 t = -Dot(len, ul, target) / ul[0];
        Axpy(len, t, ul, target);
      }
    }
  }

  // Step 4: V from the stored row reflectors, column by column from the last as for U: the
  // unit vector, then the reflectors l < j from the last to the first.
  void AccumulateRight() {
    for (u64 j = p_; j >= 1; --j) {
      UnitVector(p_, j - 1, VCol(1, j));
      for (u64 l = std::min(j - 1, nrt_); l >= 1; --l) {
        if (E(l) == 0.0) continue;
        const u64 len = p_ - l;
        const f64* vl = VCol(l + 1, l);
        f64* target = VCol(l + 1, j);
        const f64 t = -Dot(len, vl, target) / vl[0];
        Axpy(len, t, vl, target);
      }
    }
  }

  // Step 5: QR iteration on the bidiagonal (s, e) of order m, the rotations of the vectors
  // through the hooks below.
  ErrorCode Iterate(u64 m) {
    vo::BidiagonalQr<Svd> qr(s_, e_, n_, *this);
    const ErrorCode status = qr.Run(m, kMaxSweeps + 1, VO_ERR_TOO_MANY_ITERATIONS);
    sweeps_ = qr.sweeps();
    return status;
  }

 public:
  // The hooks of the QR iteration. Within a sweep the rotations of U and V are recorded and
  // applied to the vectors when the sweep ends.
  void Givens(f64* a, f64* b, f64* c, f64* s) { rGivensRotation(a, b, c, s); }
  void RotateV(u64 k, u64 j, f64 cs, f64 sn) {
    if (wantv_) RArrPlaneRotation(p_, VCol(1, k), VCol(1, j), cs, sn);
  }
  void RotateU(u64 k, u64 j, f64 cs, f64 sn) {
    if (wantu_) RArrPlaneRotation(n_, UCol(1, k), UCol(1, j), cs, sn);
  }
  void SweepV(u64 l, u64 k, f64 cs, f64 sn) {
    cv_[k - l] = cs;
    sv_[k - l] = sn;
  }
  void SweepU(u64 l, u64 k, f64 cs, f64 sn) {
    cu_[k - l] = cs;
    su_[k - l] = sn;
    ++uCount_;
  }
  void EndSweep(u64 l, u64 m) {
    if (wantv_) RotateAdjacentColumns(V_, p_, l - 1, m - l, cv_, sv_);
    if (wantu_) RotateAdjacentColumns(U_, n_, l - 1, uCount_, cu_, su_);
    uCount_ = 0;
  }
  void NegateV(u64 l) {
    if (wantv_) Scale(p_, -1.0, VCol(1, l));
  }
  void SwapColumns(u64 l) {
    if (wantv_ && l < p_) std::swap_ranges(VCol(1, l), VCol(1, l) + p_, VCol(1, l + 1));
    if (wantu_ && l < n_) std::swap_ranges(UCol(1, l), UCol(1, l) + n_, UCol(1, l + 1));
  }

 private:
  f64* A_;
  f64* U_;
  f64* V_;
  f64* s_;
  f64* e_ = nullptr;
  f64* work_ = nullptr;
  f64 *cu_ = nullptr, *su_ = nullptr, *cv_ = nullptr, *sv_ = nullptr;
  u64 n_, p_, ncu_ = 0, mm_ = 0, nct_ = 0, nrt_ = 0;
  bool wantu_ = false, wantv_ = false;
  u64 uCount_ = 0;
  u64 sweeps_ = 0;
};

}  // namespace

namespace vo {
u64 LastSvdSweepCount() { return gLastSweepCount; }
}  // namespace vo

// ---- Exported routines -------------------------------------------------------------------

VO_API ErrorCode RMatSVD(f64* A, u64 n, u64 p, f64* U, f64* s, f64* V, u32 job) {
  gLastSweepCount = 0;
  if (!A || n == 0 || p == 0) return VO_ERR_MISSING_ARGUMENT;
  const bool wantu = (job % 100) / 10 != 0, wantv = job % 10 != 0;
  if (!s || (wantu && !U) || (wantv && !V)) return VO_ERR_MISSING_OUTPUT;
  u64 elements = 0;
  if (__builtin_mul_overflow(n, p, &elements)) return VO_ERR_ALLOC;
  // A NaN or an infinity would keep the iteration from converging: refused at once with the
  // status of an iteration that does not converge.
  if (!std::all_of(A, A + elements, [](f64 a) { return std::isfinite(a); })) return VO_ERR_TOO_MANY_ITERATIONS;
  u32 status = VO_OK;
  f64* work = RArrNew(&status, Svd::WorkSize(n, p));
  if (!work) return status;
  Svd svd(A, n, p, U, s, V, job, work);
  status = svd.Run();
  gLastSweepCount = svd.sweeps();
  Kill(work);
  return status;
}

VO_API ErrorCode RMatThinSVD(f64* A, u64 n, u64 p, f64* U, f64* s, f64* V) { return RMatSVD(A, n, p, U, s, V, 22); }

VO_API ErrorCode RMatSVDBacksub(const f64* U, const f64* w, const f64* V, u64 rows, u64 cols, const f64* b, f64* x) {
  if (cols == 0) return VO_OK;
  u32 status = VO_OK;
  f64* t = RArrNew(&status, cols);
  if (!t) return status;
  for (u64 j = 0; j < cols; ++j) t[j] = w[j] != 0.0 ? RArrDotProduct(rows, U + j * rows, b) / w[j] : 0.0;
  std::fill(x, x + cols, 0.0);
  for (u64 j = 0; j < cols; ++j) Axpy(cols, t[j], V + j * cols, x);
  Kill(t);
  return VO_OK;
}

VO_API ErrorCode SolveLinearSystemBySVD(const f64* A, f64* x, const f64* b, u64 rows, u64 cols, f64 threshold) {
  if (!A || !b) return VO_ERR_MISSING_INPUT;
  if (!x) return VO_ERR_MISSING_OUTPUT;
  u32 status = VO_OK;
  f64* U = nullptr;
  f64* w = nullptr;
  f64* V = nullptr;
  f64* copy = nullptr;
  // U is zeroed: when rows < cols its columns beyond the thin factor are never written.
  if ((U = RMatNew0(&status, rows, cols)) && (w = RArrNew0(&status, cols)) && (V = RMatNew(&status, cols, cols)) &&
      (copy = RMatNewCopy(&status, rows, cols, A))) {
    status = RMatThinSVD(copy, rows, cols, U, w, V);
    if (status == VO_OK) {
      for (u64 i = 1; i < cols; ++i)
        if (threshold * w[0] > w[i]) w[i] = 0.0;
      status = RMatSVDBacksub(U, w, V, rows, cols, b, x);
    }
  } else if (status == VO_OK) {
    status = VO_ERR_MISSING_ARGUMENT;  // an empty shape: nothing was allocated
  }
  Kill(copy);
  Kill(V);
  Kill(w);
  Kill(U);
  return status;
}

namespace {

// A (rows x cols) = U (rows x k) diag(w) Vt, V being cols x cols: column j of A collects
// U(:, l) w_l V(j, l) over ascending l.
ErrorCode ProductOfFactors(f64* A, u64 rows, u64 cols, u64 k, const f64* U, const f64* w, const f64* V) {
  u32 status = VO_OK;
  f64* T = RMatNew(&status, k, cols);  // diag(w) Vt, its first k rows
  if (!T) return status;
  for (u64 j = 0; j < cols; ++j)
    for (u64 l = 0; l < k; ++l) T[j * k + l] = w[l] * V[l * cols + j];
  for (u64 j = 0; j < cols; ++j) {
    f64* a = A + j * rows;
    std::fill(a, a + rows, 0.0);
    for (u64 l = 0; l < k; ++l) Axpy(rows, T[j * k + l], U + l * rows, a);
  }
  Kill(T);
  return VO_OK;
}

bool FitsInMemory(u64 rows, u64 cols) {
  u64 count = 0;
  return !__builtin_mul_overflow(rows, cols, &count) && !__builtin_mul_overflow(count, sizeof(f64), &count);
}

}  // namespace

VO_API ErrorCode RMatFromSVD(f64* A, u64 rows, u64 cols, const f64* U, const f64* w, const f64* V) {
  if (rows == 0 || cols == 0 || !U || !w || !V) return VO_ERR_MISSING_ARGUMENT;
  if (!A) return VO_ERR_MISSING_OUTPUT;
  if (!FitsInMemory(rows, cols) || !FitsInMemory(cols, cols)) return VO_ERR_ALLOC;
  return ProductOfFactors(A, rows, cols, std::min(rows, cols), U, w, V);
}

VO_API ErrorCode RMatFromThinSVD(f64* A, u64 rows, u64 cols, const f64* U, const f64* w, const f64* V) {
  if (rows == 0 || cols == 0 || !U || !V) return VO_ERR_MISSING_ARGUMENT;
  if (!w || !A) return VO_ERR_MISSING_OUTPUT;
  // The thin U of a wider matrix has fewer than cols columns.
  if (rows < cols) return VO_ERR_ILLEGAL_ARGUMENT;
  if (!FitsInMemory(rows, cols) || !FitsInMemory(cols, cols)) return VO_ERR_ALLOC;
  // Into a block of its own first, so that A may be the block that holds U.
  u32 status = VO_OK;
  f64* product = RMatNew(&status, rows, cols);
  if (!product) return status;
  status = ProductOfFactors(product, rows, cols, cols, U, w, V);
  if (status == VO_OK) std::copy(product, product + rows * cols, A);
  Kill(product);
  return status;
}

VO_API void RArrPlaneRotation(u64 n, f64* x, f64* y, f64 c, f64 s) {
  if (x && y) RotatePair(n, x, y, c, s);
}
