#include "complex/cmat_svd.h"

#include <algorithm>
#include <cmath>

#include "complex/carr.h"
#include "complex/complex_elementary.h"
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

// Indexes in the member functions count from 1 as in the textbook formulation: X(i, j) is row
// i, column j of the matrix being reduced; S(k) and E(k) are the diagonal and the
// super-diagonal of the bidiagonal form.
class ComplexSvd {
 public:
  ComplexSvd(COMPLEX* x, u64 n, u64 p, COMPLEX* U, COMPLEX* S, COMPLEX* V, u32 job, COMPLEX* e, COMPLEX* work)
      : x_(x), u_(U), s_(S), v_(V), e_(e), work_(work), n_(n), p_(p) {
    const u32 jobu = (job % 100) / 10;
    wantu_ = jobu != 0;
    wantv_ = job % 10 != 0;
    ncu_ = jobu > 1 ? std::min(n, p) : n;
  }

  ErrorCode Run() {
    Bidiagonalize();
    u64 m = FinalBidiagonal();
    if (wantu_) AccumulateLeft();
    if (wantv_) AccumulateRight();
    MakeReal(m);
    return Iterate(m);
  }

  u64 sweeps() const { return sweeps_; }

 private:
  COMPLEX& X(u64 i, u64 j) { return x_[(j - 1) * n_ + (i - 1)]; }
  COMPLEX& Uel(u64 i, u64 j) { return u_[(j - 1) * n_ + (i - 1)]; }
  COMPLEX& Vel(u64 i, u64 j) { return v_[(j - 1) * p_ + (i - 1)]; }
  COMPLEX& S(u64 k) { return s_[k - 1]; }
  COMPLEX& E(u64 k) { return e_[k - 1]; }
  COMPLEX& W(u64 i) { return work_[i - 1]; }
  static u32 Len(u64 count) { return static_cast<u32>(count); }

  static void Scale(u64 count, COMPLEX* x, COMPLEX a) { CArrMulConst(Len(count), x, x, &a); }
  static void AddScaled(u64 count, COMPLEX t, const COMPLEX* x, COMPLEX* y) { CArrAdd(Len(count), x, y, &t); }
  static COMPLEX Dot(u64 count, const COMPLEX* x, const COMPLEX* y) {
    COMPLEX d;
    CArrDotProduct(Len(count), x, y, &d);
    return d;
  }
  static void UnitColumn(u64 rows, COMPLEX* column, u64 j) {
    std::fill(column, column + rows, ComplexZero);
    column[j - 1] = ComplexOne;
  }

  // Householder transformations from the left (columns) and from the right (rows)
  // alternately, the diagonal left in S and the super-diagonal in E.
  void Bidiagonalize() {
    nct_ = std::min(n_ - 1, p_);
    nrt_ = p_ >= 2 ? std::min(p_ - 2, n_) : 0;
    const u64 lu = std::max(nct_, nrt_);
    for (u64 l = 1; l <= lu; ++l) {
      const u64 len = n_ - l + 1;
      if (l <= nct_) {
        S(l) = COMPLEX(CArrNorm(Len(len), &X(l, l)), 0.0);
        if (Abs1(S(l)) != 0.0) {
          if (Abs1(X(l, l)) != 0.0) S(l) = WithDirectionOf(S(l), X(l, l));
          Scale(len, &X(l, l), vo::ComplexReciprocal(S(l)));
          X(l, l) = 1.0 + X(l, l);
        }
        S(l) = -S(l);
      }
      for (u64 j = l + 1; j <= p_; ++j) {
        if (l <= nct_ && Abs1(S(l)) != 0.0) {
          const COMPLEX t = -Dot(len, &X(l, l), &X(l, j)) / X(l, l);
          AddScaled(len, t, &X(l, l), &X(l, j));
        }
        E(j) = Conj(X(l, j));
      }
      if (wantu_ && l <= nct_) std::copy(&X(l, l), &X(l, l) + len, &Uel(l, l));
      if (l <= nrt_) RowTransformation(l);
    }
  }

  void RowTransformation(u64 l) {
    const u64 len = p_ - l;
    E(l) = COMPLEX(CArrNorm(Len(len), &E(l + 1)), 0.0);
    if (Abs1(E(l)) != 0.0) {
      if (Abs1(E(l + 1)) != 0.0) E(l) = WithDirectionOf(E(l), E(l + 1));
      Scale(len, &E(l + 1), vo::ComplexReciprocal(E(l)));
      E(l + 1) = 1.0 + E(l + 1);
    }
    E(l) = -Conj(E(l));
    if (l + 1 <= n_ && Abs1(E(l)) != 0.0) {
      const u64 rows = n_ - l;
      std::fill(&W(l + 1), &W(l + 1) + rows, ComplexZero);
      for (u64 j = l + 1; j <= p_; ++j) AddScaled(rows, E(j), &X(l + 1, j), &W(l + 1));
      for (u64 j = l + 1; j <= p_; ++j) AddScaled(rows, Conj(-E(j) / E(l + 1)), &W(l + 1), &X(l + 1, j));
    }
    if (wantv_) std::copy(&E(l + 1), &E(l + 1) + len, &Vel(l + 1, l));
  }

  // The bidiagonal matrix of order m = min(p, n + 1).
  u64 FinalBidiagonal() {
    const u64 m = std::min(p_, n_ + 1);
    if (nct_ < p_) S(nct_ + 1) = X(nct_ + 1, nct_ + 1);
    if (n_ < m) S(m) = ComplexZero;
    if (nrt_ + 1 < m) E(nrt_ + 1) = X(nrt_ + 1, m);
    E(m) = ComplexZero;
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

  // QR iteration on the real bidiagonal of order m.
  ErrorCode Iterate(u64 m) {
    const u64 mm = m;
    u64 iter = 0;
    while (m > 0) {
      if (iter >= kMaxSweeps) return VO_ERR_SOLUTION_NOT_FOUND;
      u64 l = NegligibleSuperDiagonal(m);
      int kase;
      if (l == m - 1) {
        kase = 4;
      } else {
        const u64 ls = NegligibleDiagonal(l, m);
        if (ls == l) {
          kase = 3;
        } else if (ls == m) {
          kase = 1;
        } else {
          kase = 2;
          l = ls;
        }
      }
      ++l;
      switch (kase) {
        case 1: DeflateLast(l, m); break;
        case 2: Split(l, m); break;
        case 3:
          Sweep(l, m);
          ++iter;
          ++sweeps_;
          break;
        default:
          Converged(l, mm);
          iter = 0;
          --m;
          break;
      }
    }
    return VO_OK;
  }

  // The largest l < m whose E(l) is negligible beside its diagonal neighbours (set to 0), or 0.
  u64 NegligibleSuperDiagonal(u64 m) {
    for (u64 l = m - 1; l >= 1; --l) {
      const f64 test = Modulus(S(l)) + Modulus(S(l + 1));
      if (test + Modulus(E(l)) == test) {
        E(l) = ComplexZero;
        return l;
      }
    }
    return 0;
  }

  // The largest ls in l+1..m whose S(ls) is negligible beside its couplings (set to 0), or l.
  u64 NegligibleDiagonal(u64 l, u64 m) {
    for (u64 ls = m; ls > l; --ls) {
      f64 test = 0.0;
      if (ls != m) test += Modulus(E(ls));
      if (ls != l + 1) test += Modulus(E(ls - 1));
      if (test + Modulus(S(ls)) == test) {
        S(ls) = ComplexZero;
        return ls;
      }
    }
    return l;
  }

  // S(m) is negligible: chase E(m - 1) up to row l.
  void DeflateLast(u64 l, u64 m) {
    f64 f = E(m - 1).re;
    E(m - 1) = ComplexZero;
    for (u64 k = m - 1; k >= l; --k) {
      f64 t1 = S(k).re, cs, sn;
      Rotation(&t1, &f, &cs, &sn);
      S(k) = COMPLEX(t1, 0.0);
      if (k != l) {
        f = -sn * E(k - 1).re;
        E(k - 1) = cs * E(k - 1);
      }
      if (wantv_) CArrRot(Len(p_), &Vel(1, k), &Vel(1, m), cs, sn);
    }
  }

  // S(l - 1) is negligible: chase E(l - 1) down to row m.
  void Split(u64 l, u64 m) {
    f64 f = E(l - 1).re;
    E(l - 1) = ComplexZero;
    for (u64 k = l; k <= m; ++k) {
      f64 t1 = S(k).re, cs, sn;
      Rotation(&t1, &f, &cs, &sn);
      S(k) = COMPLEX(t1, 0.0);
      f = -sn * E(k).re;
      E(k) = cs * E(k);
      if (wantu_) CArrRot(Len(n_), &Uel(1, k), &Uel(1, l - 1), cs, sn);
    }
  }

  // One implicit QR sweep over rows l..m. The shift is the eigenvalue of the trailing 2 x 2 of
  // B^T B nearer to S(m)^2 (Wilkinson's shift): that eigenvalue is sm^2 - shift, so the first
  // rotation acts on sl^2 minus it, which adds the shift.
  void Sweep(u64 l, u64 m) {
    const f64 scale = std::max({Modulus(S(m)), Modulus(S(m - 1)), Modulus(E(m - 1)), Modulus(S(l)), Modulus(E(l))});
    const f64 sm = S(m).re / scale, smm1 = S(m - 1).re / scale, emm1 = E(m - 1).re / scale;
    const f64 sl = S(l).re / scale, el = E(l).re / scale;
    const f64 b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) / 2.0;
    const f64 c = (sm * emm1) * (sm * emm1);
    f64 shift = 0.0;
    if (b != 0.0 || c != 0.0) {
      shift = std::sqrt(b * b + c);
      if (b < 0.0) shift = -shift;
      shift = c / (b + shift);
    }
    f64 f = (sl + sm) * (sl - sm) + shift;
    f64 g = sl * el;
    for (u64 k = l; k < m; ++k) {
      f64 cs, sn;
      Rotation(&f, &g, &cs, &sn);
      if (k != l) E(k - 1) = COMPLEX(f, 0.0);
      f = cs * S(k).re + sn * E(k).re;
      E(k) = cs * E(k) - sn * S(k);
      g = sn * S(k + 1).re;
      S(k + 1) = cs * S(k + 1);
      if (wantv_) CArrRot(Len(p_), &Vel(1, k), &Vel(1, k + 1), cs, sn);
      Rotation(&f, &g, &cs, &sn);
      S(k) = COMPLEX(f, 0.0);
      f = cs * E(k).re + sn * S(k + 1).re;
      S(k + 1) = -sn * E(k) + cs * S(k + 1);
      g = sn * E(k + 1).re;
      E(k + 1) = cs * E(k + 1);
      if (wantu_ && k < n_) CArrRot(Len(n_), &Uel(1, k), &Uel(1, k + 1), cs, sn);
    }
    E(m - 1) = COMPLEX(f, 0.0);
  }

  // S(l) has converged: make it non-negative and move it down to its place in the order.
  void Converged(u64 l, u64 mm) {
    if (S(l).re < 0.0) {
      S(l) = -S(l);
      if (wantv_) Scale(p_, &Vel(1, l), ComplexMinusOne);
    }
    while (l < mm && S(l).re < S(l + 1).re) {
      std::swap(S(l), S(l + 1));
      if (wantv_ && l < p_) CArrSwap(Len(p_), &Vel(1, l), &Vel(1, l + 1));
      if (wantu_ && l < n_) CArrSwap(Len(n_), &Uel(1, l), &Uel(1, l + 1));
      ++l;
    }
  }

  COMPLEX* x_;
  COMPLEX* u_;
  COMPLEX* s_;
  COMPLEX* v_;
  COMPLEX* e_;
  COMPLEX* work_;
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
  u32 status = VO_OK;
  COMPLEX* copy = nullptr;
  COMPLEX* e = nullptr;
  COMPLEX* work = nullptr;
  if ((copy = CMatNewCopy(&status, X, n, p)) && (e = CArrNew(&status, std::max(u64{n} + 1, u64{p}))) &&
      (work = CArrNew(&status, n))) {
    ComplexSvd svd(copy, n, p, U, S, V, job, e, work);
    status = svd.Run();
    gLastSweepCount = svd.sweeps();
  }
  Kill(work);
  Kill(e);
  Kill(copy);
  return status;
}
