#include "realarray/rmat_svd.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "realarray/bidiagonal_qr.h"
#include "realarray/bidiagonal_reduction.h"
#include "realarray/matrix_product.h"
#include "realarray/rarr.h"
#include "realarray/rarr_means.h"
#include "realarray/rarr_sums.h"
#include "realarray/rmat.h"
#include "realarray/vector_lanes.h"
#include "runtime/memory.h"
#include "scalar/plane_geometry.h"

namespace {

thread_local u64 gLastSweepCount = 0;

// More sweeps than this since the last converged singular value end the iteration.
constexpr u64 kMaxSweeps = 100;

// Lifts the smallest subnormal number to about 1e-143, exactly.
constexpr int kSubnormalShift = 600;

// ---- Vector kernels ----------------------------------------------------------------------
// Written once over a vector of lanes and compiled for AVX-512, AVX2 and the SSE2 baseline,
// the widest the processor runs chosen at load time; no form fuses a multiplication with an
// addition, and each adds in the same order, so all give the same results.

using vo::lanes::Load;
using vo::lanes::Store;
using vo::lanes::V2;
using vo::lanes::V4;
using vo::lanes::V8;

// Eight partial sums (lane l of the eight adds the products l, l + 8, ...), so that the
// additions do not wait for one another; then (s0 + s4) + (s1 + s5), (s2 + s6) + (s3 + s7).
template <class V>
[[gnu::always_inline]] inline f64 DotWith(u64 n, const f64* x, const f64* y) {
  constexpr u64 L = vo::lanes::kLanes<V>, G = 8 / L;
  static constexpr f64 kZeros[8] = {};
  V sum[G];
  for (u64 g = 0; g < G; ++g) sum[g] = Load<V>(kZeros);
  u64 i = 0;
  for (; i + 8 <= n; i += 8)
    for (u64 g = 0; g < G; ++g) sum[g] += Load<V>(x + i + g * L) * Load<V>(y + i + g * L);
  f64 lanes[8];
  for (u64 g = 0; g < G; ++g) Store(lanes + g * L, sum[g]);
  f64 tail = 0.0;
  for (; i < n; ++i) tail += x[i] * y[i];
  return (((lanes[0] + lanes[4]) + (lanes[1] + lanes[5])) + ((lanes[2] + lanes[6]) + (lanes[3] + lanes[7]))) + tail;
}

// y += t x.
template <class V>
[[gnu::always_inline]] inline void AxpyWith(u64 n, f64 t, const f64* x, f64* y) {
  constexpr u64 L = vo::lanes::kLanes<V>;
  const V tv = vo::lanes::Splat<V>(t);
  u64 i = 0;
  for (; i + L <= n; i += L) Store(y + i, Load<V>(y + i) + tv * Load<V>(x + i));
  for (; i < n; ++i) y[i] += t * x[i];
}

__attribute__((target("avx512f"))) f64 DotAvx512(u64 n, const f64* x, const f64* y) { return DotWith<V8>(n, x, y); }
__attribute__((target("avx2"))) f64 DotAvx2(u64 n, const f64* x, const f64* y) { return DotWith<V4>(n, x, y); }

f64 Dot(u64 n, const f64* x, const f64* y) {
  switch (vo::WidestKernel()) {
    case vo::Kernel::kAvx512: return DotAvx512(n, x, y);
    case vo::Kernel::kAvx2: return DotAvx2(n, x, y);
    default: return DotWith<V2>(n, x, y);
  }
}

__attribute__((target("avx512f"))) void AxpyAvx512(u64 n, f64 t, const f64* x, f64* y) { AxpyWith<V8>(n, t, x, y); }
__attribute__((target("avx2"))) void AxpyAvx2(u64 n, f64 t, const f64* x, f64* y) { AxpyWith<V4>(n, t, x, y); }

void Axpy(u64 n, f64 t, const f64* x, f64* y) {
  switch (vo::WidestKernel()) {
    case vo::Kernel::kAvx512: return AxpyAvx512(n, t, x, y);
    case vo::Kernel::kAvx2: return AxpyAvx2(n, t, x, y);
    default: return AxpyWith<V2>(n, t, x, y);
  }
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

// The real arithmetic of the bidiagonal reduction.
struct RealField {
  using Value = f64;
  static f64 Reflector(u64 len, f64* v) { return HouseholderVector(len, v); }
  static f64 Dot(u64 len, const f64* x, const f64* y) { return ::Dot(len, x, y); }
  static void AddScaled(u64 len, f64 t, const f64* x, f64* y) { Axpy(len, t, x, y); }
  static f64 Conj(f64 x) { return x; }
  static bool IsZero(f64 x) { return x == 0.0; }
};

// x := c x + s y and y := c y - s x over n elements, from the old values.
template <class V>
[[gnu::always_inline]] inline void RotatePairWith(u64 n, f64* x, f64* y, f64 c, f64 s) {
  constexpr u64 L = vo::lanes::kLanes<V>;
  using vo::lanes::Load;
  using vo::lanes::Store;
  const V cv = vo::lanes::Splat<V>(c), sv = vo::lanes::Splat<V>(s);
  u64 i = 0;
  for (; i + L <= n; i += L) {
    const V x0 = Load<V>(x + i), y0 = Load<V>(y + i);
    Store(x + i, cv * x0 + sv * y0);
    Store(y + i, cv * y0 - sv * x0);
  }
  for (; i < n; ++i) {
    const f64 xi = x[i], yi = y[i];
    x[i] = c * xi + s * yi;
    y[i] = c * yi - s * xi;
  }
}

__attribute__((target("avx512f"))) void RotatePairAvx512(u64 n, f64* x, f64* y, f64 c, f64 s) {
  RotatePairWith<vo::lanes::V8>(n, x, y, c, s);
}

__attribute__((target("avx2"))) void RotatePairAvx2(u64 n, f64* x, f64* y, f64 c, f64 s) {
  RotatePairWith<vo::lanes::V4>(n, x, y, c, s);
}

void RotatePair(u64 n, f64* x, f64* y, f64 c, f64 s) {
  switch (vo::WidestKernel()) {
    case vo::Kernel::kAvx512: return RotatePairAvx512(n, x, y, c, s);
    case vo::Kernel::kAvx2: return RotatePairAvx2(n, x, y, c, s);
    default: return RotatePairWith<vo::lanes::V2>(n, x, y, c, s);
  }
}

// Columns k0, k0 + 1, ..., k0 + count of M (rows x ?) rotated by the sequence of rotations
// r = 0..count-1 on the pairs (k0 + r, k0 + r + 1), in that order: each element gets the
// operations of RotatePair, but a band of rows goes through the whole sequence at once, the
// column that two neighbouring rotations share held in registers between them (one load and
// one store per rotation and row instead of two of each). c and s must be readable a vector
// beyond their last rotation.
template <class V, u64 Vectors>
[[gnu::always_inline]] inline void RotateBand(f64* M, u64 rows, u64 row, u64 k0, u64 count, const f64* c,
                                              const f64* s) {
  constexpr u64 L = vo::lanes::kLanes<V>;
  using vo::lanes::Broadcast;
  using vo::lanes::Load;
  using vo::lanes::Store;
  V x[Vectors];
  for (u64 g = 0; g < Vectors; ++g) x[g] = Load<V>(M + k0 * rows + row + g * L);
  for (u64 r = 0; r < count; ++r) {
    const V cr = Broadcast<V>(c + r), sr = Broadcast<V>(s + r);
    f64* done = M + (k0 + r) * rows + row;
    const f64* next = done + rows;
    for (u64 g = 0; g < Vectors; ++g) {
      const V y = Load<V>(next + g * L);
      Store(done + g * L, cr * x[g] + sr * y);
      x[g] = cr * y - sr * x[g];
    }
  }
  for (u64 g = 0; g < Vectors; ++g) Store(M + (k0 + count) * rows + row + g * L, x[g]);
}

template <class V>
[[gnu::always_inline]] inline void RotateAdjacentColumnsWith(f64* M, u64 rows, u64 k0, u64 count, const f64* c,
                                                             const f64* s) {
  constexpr u64 L = vo::lanes::kLanes<V>;
  u64 row = 0;
  for (; row + 4 * L <= rows; row += 4 * L) RotateBand<V, 4>(M, rows, row, k0, count, c, s);
  for (; row + L <= rows; row += L) RotateBand<V, 1>(M, rows, row, k0, count, c, s);
  for (; row < rows; ++row) {
    f64 x = M[k0 * rows + row];
    for (u64 r = 0; r < count; ++r) {
      const f64 y = M[(k0 + r + 1) * rows + row];
      M[(k0 + r) * rows + row] = c[r] * x + s[r] * y;
      x = c[r] * y - s[r] * x;
    }
    M[(k0 + count) * rows + row] = x;
  }
}

__attribute__((target("avx512f"))) void RotateAdjacentColumnsAvx512(f64* M, u64 rows, u64 k0, u64 count,
                                                                     const f64* c, const f64* s) {
  RotateAdjacentColumnsWith<vo::lanes::V8>(M, rows, k0, count, c, s);
}

__attribute__((target("avx2"))) void RotateAdjacentColumnsAvx2(f64* M, u64 rows, u64 k0, u64 count, const f64* c,
                                                               const f64* s) {
  RotateAdjacentColumnsWith<vo::lanes::V4>(M, rows, k0, count, c, s);
}

void RotateAdjacentColumns(f64* M, u64 rows, u64 k0, u64 count, const f64* c, const f64* s) {
  switch (vo::WidestKernel()) {
    case vo::Kernel::kAvx512: return RotateAdjacentColumnsAvx512(M, rows, k0, count, c, s);
    case vo::Kernel::kAvx2: return RotateAdjacentColumnsAvx2(M, rows, k0, count, c, s);
    default: return RotateAdjacentColumnsWith<vo::lanes::V2>(M, rows, k0, count, c, s);
  }
}

// The rotations of one sweep of the QR iteration on one block of vectors (U or V), on pairs
// of neighbouring columns from `first` on: recorded during the sweep, then applied one by one
// while the next sweep computes its own (the divisions and square roots of that chain leave
// the vector units idle), the rest when that sweep ends or before anything else changes the
// vectors. Every column still gets the same rotations in the same order.
class SweepRotations {
 public:
  // Four buffers of `capacity` rotations plus a vector of room each.
  static u64 BufferSize(u64 capacity) { return 4 * (capacity + 8); }

  void Bind(f64* M, u64 rows, f64* buffers, u64 capacity) {
    M_ = M;
    rows_ = rows;
    recordC_ = buffers;
    recordS_ = recordC_ + capacity + 8;
    pendingC_ = recordS_ + capacity + 8;
    pendingS_ = pendingC_ + capacity + 8;
  }

  void Record(u64 index, f64 c, f64 s) {
    recordC_[index] = c;
    recordS_[index] = s;
  }

  // The recorded sweep (count rotations) becomes the pending one, after the one before.
  void Close(u64 first, u64 count) {
    Flush();
    std::swap(recordC_, pendingC_);
    std::swap(recordS_, pendingS_);
    first_ = first;
    count_ = count;
    next_ = 0;
  }

  void Step() {
    if (next_ >= count_) return;
    f64* x = M_ + (first_ + next_) * rows_;
    RotatePair(rows_, x, x + rows_, pendingC_[next_], pendingS_[next_]);
    ++next_;
  }

  void Flush() {
    if (next_ >= count_) return;
    RotateAdjacentColumns(M_, rows_, first_ + next_, count_ - next_, pendingC_ + next_, pendingS_ + next_);
    next_ = count_;
  }

 private:
  f64* M_ = nullptr;
  u64 rows_ = 0;
  f64 *recordC_ = nullptr, *recordS_ = nullptr, *pendingC_ = nullptr, *pendingS_ = nullptr;
  u64 first_ = 0, count_ = 0, next_ = 0;
};

// ---- Products of reflectors ----------------------------------------------------------------
// The reflectors of the reduction are H = I - u u^T / u[0], u as the reduction leaves it (its
// first element 1 plus the scaled pivot); a reflector whose column or row was zero is the
// identity. A block of them in a row multiplies as one, H_0 H_1 ... H_{b-1} = I - V T V^T
// (V the vectors, T upper triangular), so that applying them to a block of columns takes two
// matrix products.

constexpr u64 kReflectorBlock = 32;

// Q (rows x cols, column stride rows) := H_0 H_1 ... H_{count-1} applied to the first cols
// unit vectors, in place: reflector l is stored in column l of Q from row l + shift on and
// acts on rows l + shift on; a zero pivots[l] makes it the identity. The blocks are applied from
// the last: a block's vectors are copied out of their columns, which become unit vectors, and
// the block multiplies the columns from its first row on (the columns before it have zeros
// there). Work: kReflectorBlock x (rows + kReflectorBlock + cols) doubles.
void FormProductOfReflectors(f64* Q, u64 rows, u64 cols, u64 count, u64 shift, const f64* pivots, f64* work) {
  for (u64 j = count; j < cols; ++j) {
    std::fill(Q + j * rows, Q + (j + 1) * rows, 0.0);
    Q[j * rows + j] = 1.0;
  }
  const u64 blocks = (count + kReflectorBlock - 1) / kReflectorBlock;
  for (u64 b = blocks; b-- > 0;) {
    const u64 l0 = b * kReflectorBlock, nb = std::min(kReflectorBlock, count - l0);
    const u64 r0 = l0 + shift, height = rows - r0, width = cols - r0;
    f64* V = work;                   // height x nb, zeros above each vector
    f64* T = V + height * nb;        // nb x nb, upper triangle
    f64* W = T + nb * nb;            // nb x width
    for (u64 i = 0; i < nb; ++i) {
      f64* column = Q + (l0 + i) * rows;
      f64* v = V + i * height;
      std::fill(v, v + i, 0.0);
      std::copy(column + r0 + i, column + rows, v + i);
      std::fill(column, column + rows, 0.0);
      column[l0 + i] = 1.0;
      // T(i, i) = tau_i; T(0..i-1, i) = -tau_i T(0..i-1, 0..i-1) V(:, 0..i-1)^T v_i.
      const f64 tau = pivots[l0 + i] != 0.0 && v[i] != 0.0 ? 1.0 / v[i] : 0.0;
      f64* t = T + i * nb;
      for (u64 k = 0; k < i; ++k) t[k] = -tau * Dot(height - i, V + k * height + i, v + i);
      for (u64 k = 0; k < i; ++k) {
        f64 sum = 0.0;
        for (u64 m = k; m < i; ++m) sum += T[m * nb + k] * t[m];
        t[k] = sum;
      }
      t[i] = tau;
    }
    // Q(r0.., r0..) -= V (T (V^T Q(r0.., r0..))).
    f64* C = Q + r0 * rows + r0;
    std::fill(W, W + nb * width, 0.0);
    vo::MatrixMultiplyAdd(nb, width, height, {V, height, true}, {C, rows}, W, nb, vo::Accumulate::kAdd);
    for (u64 j = 0; j < width; ++j) {
      f64* w = W + j * nb;
      for (u64 i = 0; i < nb; ++i) {
        f64 sum = 0.0;
        for (u64 k = i; k < nb; ++k) sum += T[k * nb + i] * w[k];
        w[i] = sum;
      }
    }
    vo::MatrixMultiplyAdd(height, width, nb, {V, height}, {W, nb}, C, rows, vo::Accumulate::kSubtract);
  }
}

// ---- The decomposition -------------------------------------------------------------------
// Indexes in the member functions count from 1 as in the textbook formulation: UCol(i, j) is
// column j of U from row i on.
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
    f64* rotations = work_ + n;
    if (wantu_) uSweep_.Bind(U_, n_, rotations, mm_);
    if (wantv_) vSweep_.Bind(V_, p_, rotations + SweepRotations::BufferSize(mm_), mm_);
    reflectorWork_ = rotations + 2 * SweepRotations::BufferSize(mm_);
  }

  // Number of doubles of the work block the decomposition needs (the rotations of a sweep
  // last, with a vector of room after them).
  static u64 WorkSize(u64 n, u64 p) {
    return p + n + 2 * SweepRotations::BufferSize(std::min(n + 1, p)) +
           kReflectorBlock * (2 * std::max(n, p) + kReflectorBlock);
  }

  ErrorCode Run() {
    const u64 m = Bidiagonalize();
    if (wantu_) AccumulateLeft();
    if (wantv_) AccumulateRight();
    return Iterate(m);
  }

  u64 sweeps() const { return sweeps_; }

 private:
  f64* UCol(u64 i, u64 j) { return U_ + (j - 1) * n_ + (i - 1); }
  f64* VCol(u64 i, u64 j) { return V_ + (j - 1) * p_ + (i - 1); }

  // Steps 1 and 2: the Householder reduction to the bidiagonal matrix of order m = min(p, n + 1).
  u64 Bidiagonalize() {
    vo::BidiagonalReduction<RealField> reduction(A_, n_, p_, s_, e_, work_);
    const u64 m = reduction.Run(wantu_ ? U_ : nullptr, wantv_ ? V_ : nullptr);
    nct_ = reduction.columnReflectors();
    nrt_ = reduction.rowReflectors();
    return m;
  }

  // Step 3: U from the stored column reflectors, H_1 ... H_nct applied to the first ncu unit
  // vectors (reflector l in column l from row l on, the identity where S(l) = 0).
  void AccumulateLeft() { FormProductOfReflectors(U_, n_, ncu_, nct_, 0, s_, reflectorWork_); }

  // Step 4: V from the stored row reflectors (reflector l in column l from row l + 1 on, the
  // identity where E(l) = 0).
  void AccumulateRight() { FormProductOfReflectors(V_, p_, p_, nrt_, 1, e_, reflectorWork_); }

  // Step 5: QR iteration on the bidiagonal (s, e) of order m, the rotations of the vectors
  // through the hooks below.
  ErrorCode Iterate(u64 m) {
    vo::BidiagonalQr<Svd> qr(s_, e_, n_, *this);
    const ErrorCode status = qr.Run(m, kMaxSweeps + 1, VO_ERR_TOO_MANY_ITERATIONS);
    FlushU();
    FlushV();
    sweeps_ = qr.sweeps();
    return status;
  }

 public:
  // The hooks of the QR iteration. The rotations of a sweep are recorded and applied to the
  // vectors during the next one (SweepRotations); every other change of U or V first
  // finishes them.
  void Givens(f64* a, f64* b, f64* c, f64* s) { vo::GivensRotation(a, b, c, s); }
  void RotateV(u64 k, u64 j, f64 cs, f64 sn) {
    FlushV();
    if (wantv_) RArrPlaneRotation(p_, VCol(1, k), VCol(1, j), cs, sn);
  }
  void RotateU(u64 k, u64 j, f64 cs, f64 sn) {
    FlushU();
    if (wantu_) RArrPlaneRotation(n_, UCol(1, k), UCol(1, j), cs, sn);
  }
  void SweepV(u64 l, u64 k, f64 cs, f64 sn) {
    if (!wantv_) return;
    vSweep_.Record(k - l, cs, sn);
    vSweep_.Step();
  }
  void SweepU(u64 l, u64 k, f64 cs, f64 sn) {
    ++uCount_;
    if (!wantu_) return;
    uSweep_.Record(k - l, cs, sn);
    uSweep_.Step();
  }
  void EndSweep(u64 l, u64 m) {
    if (wantv_) vSweep_.Close(l - 1, m - l);
    if (wantu_) uSweep_.Close(l - 1, uCount_);
    uCount_ = 0;
  }
  void NegateV(u64 l) {
    FlushV();
    if (wantv_) Scale(p_, -1.0, VCol(1, l));
  }
  void SwapColumns(u64 l) {
    FlushV();
    FlushU();
    if (wantv_ && l < p_) std::swap_ranges(VCol(1, l), VCol(1, l) + p_, VCol(1, l + 1));
    if (wantu_ && l < n_) std::swap_ranges(UCol(1, l), UCol(1, l) + n_, UCol(1, l + 1));
  }

 private:
  void FlushU() {
    if (wantu_) uSweep_.Flush();
  }
  void FlushV() {
    if (wantv_) vSweep_.Flush();
  }

  f64* A_;
  f64* U_;
  f64* V_;
  f64* s_;
  f64* e_ = nullptr;
  f64* work_ = nullptr;
  SweepRotations uSweep_, vSweep_;
  f64* reflectorWork_ = nullptr;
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
  f64* solution = nullptr;
  // U is zeroed: when rows < cols its columns beyond the thin factor are never written.
  if ((U = RMatNew0(&status, rows, cols)) && (w = RArrNew0(&status, cols)) && (V = RMatNew(&status, cols, cols)) &&
      (copy = RMatNewCopy(&status, rows, cols, A)) && (solution = RArrNew(&status, cols))) {
    status = RMatThinSVD(copy, rows, cols, U, w, V);
    if (status == VO_OK) {
      for (u64 i = 1; i < cols; ++i)
        if (threshold * w[0] > w[i]) w[i] = 0.0;
      status = RMatSVDBacksub(U, w, V, rows, cols, b, solution);
    }
    // Singular values kept down to rounding size (equal columns, threshold 0) or a data value
    // that is no number leave infinities and NaN: that is no solution, and x stays as it was.
    if (status == VO_OK && !std::all_of(solution, solution + cols, [](f64 v) { return std::isfinite(v); }))
      status = VO_ERR_NO_SOLUTION;
    if (status == VO_OK) std::copy(solution, solution + cols, x);
  } else if (status == VO_OK) {
    status = VO_ERR_MISSING_ARGUMENT;  // an empty shape: nothing was allocated
  }
  Kill(solution);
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
