// The implicitly shifted QR iteration on a real upper bidiagonal matrix, the last phase of the
// singular-value decompositions of real and complex matrices (realarray/rmat_svd.cpp,
// complex/cmat_svd.cpp). The diagonal s and the super-diagonal e are counted from 1 below, as
// in the textbook formulation; the singular vectors follow through a policy object:
//   Givens(&a, &b, &c, &s)      the plane rotation that takes (a, b) to (r, 0), r into a;
//   RotateV(k, j, c, s)         columns k and j of V (deflation of a negligible s(m));
//   RotateU(k, j, c, s)         columns k and j of U (split at a negligible s(l - 1));
//   SweepV(l, k, c, s)          columns k and k + 1 of V within the sweep over rows l..m;
//   SweepU(l, k, c, s)          columns k and k + 1 of U, for k < n;
//   EndSweep(l, m)              the end of that sweep (a policy may apply what it recorded);
//   NegateV(l), SwapColumns(l)  a converged value made non-negative and moved down the order.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "runtime/vo_types.h"

namespace vo {

template <typename Vectors>
class BidiagonalQr {
 public:
  BidiagonalQr(f64* s, f64* e, u64 n, Vectors& vectors) : s_(s), e_(e), n_(n), vectors_(vectors) {}

  // Iterates on the bidiagonal of order m until every value has converged, sorted in
  // decreasing order; failure when sweepLimit sweeps pass without a value converging. A split
  // or a deflation puts an exact zero into the bidiagonal, so at most mm of them can come
  // between two sweeps; the passes since the last converged value are bounded by that too, so
  // that the loop ends even where rounding (or a value that is not finite) keeps those zeros
  // from taking effect.
  ErrorCode Run(u64 m, u64 sweepLimit, ErrorCode failure) {
    const u64 mm = m;
    const u64 passLimit = (sweepLimit + 1) * (mm + 1);
    u64 iter = 0, passes = 0;
    while (m > 0) {
      if (iter >= sweepLimit || passes++ >= passLimit) return failure;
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
          passes = 0;
          --m;
          break;
      }
    }
    return VO_OK;
  }

  u64 sweeps() const { return sweeps_; }

 private:
  f64& S(u64 k) { return s_[k - 1]; }
  f64& E(u64 k) { return e_[k - 1]; }

  // A subnormal number has lost the digits that the relative tests below compare, and a sweep
  // through subnormal numbers loses them again, so such an element may never pass its test:
  // it counts as negligible in any case, a change of the matrix below the smallest normal
  // number.
  static bool Subnormal(f64 x) { return std::fabs(x) < std::numeric_limits<f64>::min(); }

  // The largest l < m whose E(l) is negligible beside its diagonal neighbours (set to 0), or 0.
  u64 NegligibleSuperDiagonal(u64 m) {
    for (u64 l = m - 1; l >= 1; --l) {
      const f64 test = std::fabs(S(l)) + std::fabs(S(l + 1));
      if (test + std::fabs(E(l)) == test || Subnormal(E(l))) {
        E(l) = 0.0;
        return l;
      }
    }
    return 0;
  }

  // The largest ls in l+1..m whose S(ls) is negligible beside its couplings (set to 0), or l.
  u64 NegligibleDiagonal(u64 l, u64 m) {
    for (u64 ls = m; ls > l; --ls) {
      f64 test = 0.0;
      if (ls != m) test += std::fabs(E(ls));
      if (ls != l + 1) test += std::fabs(E(ls - 1));
      if (test + std::fabs(S(ls)) == test || Subnormal(S(ls))) {
        S(ls) = 0.0;
        return ls;
      }
    }
    return l;
  }

  // S(m) is negligible: chase E(m - 1) up to row l.
  void DeflateLast(u64 l, u64 m) {
    f64 f = E(m - 1);
    E(m - 1) = 0.0;
    for (u64 k = m - 1; k >= l; --k) {
      f64 cs, sn;
      vectors_.Givens(&S(k), &f, &cs, &sn);
      if (k != l) {
        f = -sn * E(k - 1);
        E(k - 1) = cs * E(k - 1);
      }
      vectors_.RotateV(k, m, cs, sn);
    }
  }

  // S(l - 1) is negligible: chase E(l - 1) down to row m.
  void Split(u64 l, u64 m) {
    f64 f = E(l - 1);
    E(l - 1) = 0.0;
    for (u64 k = l; k <= m; ++k) {
      f64 cs, sn;
      vectors_.Givens(&S(k), &f, &cs, &sn);
      f = -sn * E(k);
      E(k) = cs * E(k);
      vectors_.RotateU(k, l - 1, cs, sn);
    }
  }

  // One implicit QR sweep over rows l..m, shifted by the eigenvalue of the trailing 2 x 2 of
  // B^T B nearer to S(m)^2 (Wilkinson's shift): that eigenvalue is sm^2 - shift, so the first
  // rotation acts on sl^2 minus it, which adds the shift.
  void Sweep(u64 l, u64 m) {
    const f64 scale = std::max({std::fabs(S(m)), std::fabs(S(m - 1)), std::fabs(E(m - 1)), std::fabs(S(l)),
                                std::fabs(E(l))});
    const f64 sm = S(m) / scale, smm1 = S(m - 1) / scale, emm1 = E(m - 1) / scale;
    const f64 sl = S(l) / scale, el = E(l) / scale;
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
      vectors_.Givens(&f, &g, &cs, &sn);
      if (k != l) E(k - 1) = f;
      f = cs * S(k) + sn * E(k);
      E(k) = cs * E(k) - sn * S(k);
      g = sn * S(k + 1);
      S(k + 1) = cs * S(k + 1);
      vectors_.SweepV(l, k, cs, sn);
      vectors_.Givens(&f, &g, &cs, &sn);
      S(k) = f;
      f = cs * E(k) + sn * S(k + 1);
      S(k + 1) = -sn * E(k) + cs * S(k + 1);
      g = sn * E(k + 1);
      E(k + 1) = cs * E(k + 1);
      if (k < n_) vectors_.SweepU(l, k, cs, sn);
    }
    E(m - 1) = f;
    vectors_.EndSweep(l, m);
  }

  // S(l) has converged: make it non-negative and move it down to its place in the order.
  void Converged(u64 l, u64 mm) {
    if (S(l) < 0.0) {
      S(l) = -S(l);
      vectors_.NegateV(l);
    }
    while (l < mm && S(l) < S(l + 1)) {
      std::swap(S(l), S(l + 1));
      vectors_.SwapColumns(l);
      ++l;
    }
  }

  f64* s_;
  f64* e_;
  u64 n_;
  Vectors& vectors_;
  u64 sweeps_ = 0;
};

}  // namespace vo
