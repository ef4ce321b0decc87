#include "complex/cmat_svd.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "complex/carr.h"
#include "complex/complex_elementary.h"
#include "realarray/bidiagonal_qr.h"
#include "realarray/bidiagonal_reduction.h"
#include "realarray/rarr.h"
#include "runtime/memory.h"

namespace {

thread_local u64 gLastSweepCount = 0;

// More sweeps than this since the last converged singular value end the iteration.
constexpr u64 kMaxSweeps = 100;

f64 Abs1(COMPLEX z) { return std::fabs(z.re) + std::fabs(z.im); }
f64 Modulus(COMPLEX z) { return cAbs(&z); }
COMPLEX Conj(COMPLEX z) { return COMPLEX(z.re, -z.im); }

// The modulus of a in the direction of b (0 when b is 0).
COMPLEX WithDirectionOf(COMPLEX a, COMPLEX b) {
  const f64 size = Modulus(b);
  return size == 0.0 ? ComplexZero : Modulus(a) * (b / size);
}

// The plane rotation [c s; -s c] that takes (a, b) to (r, 0); r carries the sign of the
// larger of a and b. On return a holds r.
void Rotation(f64* a, f64* b, f64* c, f64* s) {
  const f64 roe = std::fabs(*a) > std::fabs(*b) ? *a : *b;
  const f64 scale = std::fabs(*a) + std::fabs(*b);
  if (scale == 0.0) {
    *c = 1.0;
    *s = 0.0;
    *a = 0.0;
    *b = 0.0;
    return;
  }
  const f64 x = *a / scale, y = *b / scale;
  f64 r = scale * std::sqrt(x * x + y * y);
  if (roe < 0.0) r = -r;
  *c = *a / r;
  *s = *b / r;
  f64 z = *s;
  if (std::fabs(*c) > 0.0 && std::fabs(*c) <= *s) z = 1.0 / *c;
  *a = r;
  *b = z;
}

// Lifts the smallest subnormal number to about 1e-143, exactly.
constexpr int kSubnormalShift = 600;

u32 Len(u64 count) { return static_cast<u32>(count); }
void Scale(u64 count, COMPLEX* x, COMPLEX a) { CArrMulConst(Len(count), x, x, &a); }
void AddScaled(u64 count, COMPLEX t, const COMPLEX* x, COMPLEX* y) { CArrAdd(Len(count), x, y, &t); }
COMPLEX Dot(u64 count, const COMPLEX* x, const COMPLEX* y) {
  COMPLEX d;
  CArrDotProduct(Len(count), x, y, &d);
  return d;
}

// The norm of x (count values). A column of subnormal numbers (the rounding left of a
// rank-deficient matrix) has few digits and a norm whose reciprocal overflows: it is first
// lifted by an exact power of two, whose exponent goes to *shift, so that its reflector is as
// unitary as any other.
f64 LiftedNorm(u64 count, COMPLEX* x, int* shift) {
  *shift = 0;
  f64 r = CArrNorm(Len(count), x);
  if (r != 0.0 && r < std::numeric_limits<f64>::min()) {
    *shift = kSubnormalShift;
    Scale(count, x, COMPLEX(std::ldexp(1.0, *shift), 0.0));
    r = CArrNorm(Len(count), x);
  }
  return r;
}

COMPLEX Unlift(COMPLEX z, int shift) { return COMPLEX(std::ldexp(z.re, -shift), std::ldexp(z.im, -shift)); }

// The complex arithmetic of the bidiagonal reduction.
struct ComplexField {
  using Value = COMPLEX;
  // v becomes v / r with 1 added to its first element, r being v's norm in the direction of
  // v's first element; returns -r (0 for v = 0, which stays as it is).
  static COMPLEX Reflector(u64 len, COMPLEX* v) {
    int shift;
    COMPLEX r(LiftedNorm(len, v, &shift), 0.0);
    if (Abs1(r) != 0.0) {
      if (Abs1(v[0]) != 0.0) r = WithDirectionOf(r, v[0]);
      Scale(len, v, vo::ComplexReciprocal(r));
      v[0] = 1.0 + v[0];
    }
    return -Unlift(r, shift);
  }
  static COMPLEX Dot(u64 len, const COMPLEX* x, const COMPLEX* y) { return ::Dot(len, x, y); }
  static void AddScaled(u64 len, COMPLEX t, const COMPLEX* x, COMPLEX* y) { ::AddScaled(len, t, x, y); }
  static COMPLEX Conj(COMPLEX z) { return ::Conj(z); }
  static bool IsZero(COMPLEX z) { return Abs1(z) == 0.0; }
};

// Indexes in the member functions count from 1 as in the textbook formulation: Uel(i, j) is
// row i, column j of U; S(k) and E(k) are the diagonal and the super-diagonal of the
// bidiagonal form.
class ComplexSvd {
 public:
  ComplexSvd(COMPLEX* x, u64 n, u64 p, COMPLEX* U, COMPLEX* S, COMPLEX* V, u32 job, COMPLEX* e, COMPLEX* work,
             f64* bidiagonal)
      : x_(x), u_(U), s_(S), v_(V), e_(e), work_(work), n_(n), p_(p) {
    sReal_ = bidiagonal;
    eReal_ = bidiagonal + std::min(n + 1, p);
    const u32 jobu = (job % 100) / 10;
    wantu_ = jobu != 0;
    wantv_ = job % 10 != 0;
    ncu_ = jobu > 1 ? std::min(n, p) : n;
  }

  ErrorCode Run() {
    const u64 m = Bidiagonalize();
    if (wantu_) AccumulateLeft();
    if (wantv_) AccumulateRight();
    MakeReal(m);
    return Iterate(m);
  }

  u64 sweeps() const { return sweeps_; }

 private:
  COMPLEX& Uel(u64 i, u64 j) { return u_[(j - 1) * n_ + (i - 1)]; }
  COMPLEX& Vel(u64 i, u64 j) { return v_[(j - 1) * p_ + (i - 1)]; }
  COMPLEX& S(u64 k) { return s_[k - 1]; }
  COMPLEX& E(u64 k) { return e_[k - 1]; }

  static void UnitColumn(u64 rows, COMPLEX* column, u64 j) {
    std::fill(column, column + rows, ComplexZero);
    column[j - 1] = ComplexOne;
  }

  // The Householder reduction to the bidiagonal matrix of order m = min(p, n + 1).
  u64 Bidiagonalize() {
    vo::BidiagonalReduction<ComplexField> reduction(x_, n_, p_, s_, e_, work_);
    const u64 m = reduction.Run(wantu_ ? u_ : nullptr, wantv_ ? v_ : nullptr);
    nct_ = reduction.columnReflectors();
    nrt_ = reduction.rowReflectors();
    return m;
  }

  // U from the stored column reflectors, from the last to the first.
  void AccumulateLeft() {
    for (u64 j = nct_ + 1; j <= ncu_; ++j) UnitColumn(n_, &Uel(1, j), j);
    for (u64 l = nct_; l >= 1; --l) {
      if (Abs1(S(l)) == 0.0) {
        UnitColumn(n_, &Uel(1, l), l);
        continue;
      }
      const u64 len = n_ - l + 1;
      for (u64 j = l + 1; j <= ncu_; ++j) {
        const COMPLEX t = -Dot(len, &Uel(l, l), &Uel(l, j)) / Uel(l, l);
        AddScaled(len, t, &Uel(l, l), &Uel(l, j));
      }
      Scale(len, &Uel(l, l), ComplexMinusOne);
      Uel(l, l) = 1.0 + Uel(l, l);
      std::fill(&Uel(1, l), &Uel(l, l), ComplexZero);
    }
  }

  // V from the stored row reflectors, from the last to the first.
  void AccumulateRight() {
    for (u64 l = p_; l >= 1; --l) {
      if (l <= nrt_ && Abs1(E(l)) != 0.0) {
        const u64 len = p_ - l;
        for (u64 j = l + 1; j <= p_; ++j) {
          const COMPLEX t = -Dot(len, &Vel(l + 1, l), &Vel(l + 1, j)) / Vel(l + 1, l);
          AddScaled(len, t, &Vel(l + 1, l), &Vel(l + 1, j));
        }
      }
      UnitColumn(p_, &Vel(1, l), l);
    }
  }

  // Turns the complex bidiagonal into a real one with non-negative elements; the phases go into
  // the columns of U and V.
  void MakeReal(u64 m) {
    for (u64 i = 1; i <= m; ++i) {
      if (Abs1(S(i)) != 0.0) {
        const f64 t = Modulus(S(i));
        const COMPLEX r = S(i) / t;
        S(i) = COMPLEX(t, 0.0);
        if (i < m) E(i) = E(i) / r;
        if (wantu_) Scale(n_, &Uel(1, i), r);
      }
      if (i == m) break;
      if (Abs1(E(i)) != 0.0) {
        // t/E(i) as conj(E(i))/t, which neither overflows nor underflows for any E(i).
        const f64 t = Modulus(E(i));
        const COMPLEX r = Conj(E(i)) / t;
        E(i) = COMPLEX(t, 0.0);
        S(i + 1) = S(i + 1) * r;
        if (wantv_) Scale(p_, &Vel(1, i + 1), r);
      }
    }
  }

  // QR iteration on the real bidiagonal of order m: its values go into real arrays for the
  // iteration, and back into S (also when the sweeps give up, so S holds where they stopped).
  ErrorCode Iterate(u64 m) {
    for (u64 k = 1; k <= m; ++k) {
      sReal_[k - 1] = S(k).re;
      eReal_[k - 1] = E(k).re;
    }
    vo::BidiagonalQr<ComplexSvd> qr(sReal_, eReal_, n_, *this);
    const ErrorCode status = qr.Run(m, kMaxSweeps, VO_ERR_SOLUTION_NOT_FOUND);
    sweeps_ = qr.sweeps();
    for (u64 k = 1; k <= m; ++k) S(k) = COMPLEX(sReal_[k - 1], 0.0);
    return status;
  }

 public:
  // The hooks of the QR iteration: each rotation goes to the vectors at once.
  void Givens(f64* a, f64* b, f64* c, f64* s) { Rotation(a, b, c, s); }
  void RotateV(u64 k, u64 j, f64 cs, f64 sn) {
    if (wantv_) CArrRot(Len(p_), &Vel(1, k), &Vel(1, j), cs, sn);
  }
  void RotateU(u64 k, u64 j, f64 cs, f64 sn) {
    if (wantu_) CArrRot(Len(n_), &Uel(1, k), &Uel(1, j), cs, sn);
  }
  void SweepV(u64, u64 k, f64 cs, f64 sn) { RotateV(k, k + 1, cs, sn); }
  void SweepU(u64, u64 k, f64 cs, f64 sn) { RotateU(k, k + 1, cs, sn); }
  void EndSweep(u64, u64) {}
  void NegateV(u64 l) {
    if (wantv_) Scale(p_, &Vel(1, l), ComplexMinusOne);
  }
  void SwapColumns(u64 l) {
    if (wantv_ && l < p_) CArrSwap(Len(p_), &Vel(1, l), &Vel(1, l + 1));
    if (wantu_ && l < n_) CArrSwap(Len(n_), &Uel(1, l), &Uel(1, l + 1));
  }

 private:
  COMPLEX* x_;
  COMPLEX* u_;
  COMPLEX* s_;
  COMPLEX* v_;
  COMPLEX* e_;
  COMPLEX* work_;
  f64* sReal_ = nullptr;
  f64* eReal_ = nullptr;
  u64 n_, p_, ncu_ = 0, nct_ = 0, nrt_ = 0;
  bool wantu_ = false, wantv_ = false;
  u64 sweeps_ = 0;
};

}  // namespace

namespace vo {
u64 LastComplexSvdSweepCount() { return gLastSweepCount; }
}  // namespace vo

VO_API ErrorCode CMatSVD(const COMPLEX* X, u32 n, u32 p, COMPLEX* U, COMPLEX* S, COMPLEX* V, u32 job) {
  gLastSweepCount = 0;
  if (!X || n == 0 || p == 0) return VO_ERR_MISSING_ARGUMENT;
  if (!U || !S || !V) return VO_ERR_MISSING_OUTPUT;
  // A NaN or an infinity would keep the iteration from converging: refused at once with the
  // status of an iteration that does not converge.
  if (!std::all_of(X, X + u64{n} * p, [](const COMPLEX& z) { return std::isfinite(z.re) && std::isfinite(z.im); }))
    return VO_ERR_SOLUTION_NOT_FOUND;
  u32 status = VO_OK;
  COMPLEX* copy = nullptr;
  COMPLEX* e = nullptr;
  COMPLEX* work = nullptr;
  f64* bidiagonal = nullptr;
  const u64 order = std::min(u64{n} + 1, u64{p});
  if ((copy = CMatNewCopy(&status, X, n, p)) && (e = CArrNew(&status, std::max(u64{n} + 1, u64{p}))) &&
      (work = CArrNew(&status, n)) && (bidiagonal = RArrNew(&status, 2 * order))) {
    ComplexSvd svd(copy, n, p, U, S, V, job, e, work, bidiagonal);
    status = svd.Run();
    gLastSweepCount = svd.sweeps();
  }
  Kill(bidiagonal);
  Kill(work);
  Kill(e);
  Kill(copy);
  return status;
}
