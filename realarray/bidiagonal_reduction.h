// The Householder reduction of an n x p matrix to upper bidiagonal form, the first phase of
// the singular value decomposition, written once for the real and the complex decomposition
// (the QR phase that follows is shared in bidiagonal_qr.h).
//
// Reflections from the left (on columns) and from the right (on rows) alternate. The matrix is
// column-major, and indexes count from 1 as in the textbook formulation: X(i, j) is row i,
// column j; S(k) and E(k) the diagonal and the super-diagonal of the bidiagonal form. Each
// reflector's vector stays where it was made (column l from row l on, or E from l + 1 on) and
// is copied into U or V when the caller wants them formed.
//
// The field supplies the arithmetic:
//   using Value;                                          // f64 or COMPLEX
//   static Value Reflector(u64 len, Value* v);            // v becomes the reflector's vector;
//                                                         // returns the element it leaves
//   static Value Dot(u64 len, const Value* x, const Value* y);
//   static void AddScaled(u64 len, Value t, const Value* x, Value* y);   // y += t x
//   static Value Conj(Value);
//   static bool IsZero(Value);
#pragma once

#include <algorithm>

#include "runtime/vo_types.h"

namespace vo {

template <class Field>
class BidiagonalReduction {
 public:
  using Value = typename Field::Value;

  // x: n x p, reduced in place. s: min(n + 1, p) values; e: p values; work: n values.
  BidiagonalReduction(Value* x, u64 n, u64 p, Value* s, Value* e, Value* work)
      : x_(x), s_(s), e_(e), work_(work), n_(n), p_(p) {}

  // Reduces the matrix; returns the order m = min(p, n + 1) of its bidiagonal form. u (n
  // rows) and v (p x p), when not null, receive the reflectors' vectors.
  u64 Run(Value* u, Value* v) {
    nct_ = std::min(n_ - 1, p_);
    nrt_ = p_ >= 2 ? std::min(p_ - 2, n_) : 0;
    const u64 lu = std::max(nct_, nrt_);
    for (u64 l = 1; l <= lu; ++l) {
      const u64 len = n_ - l + 1;
      if (l <= nct_) S(l) = Field::Reflector(len, &X(l, l));
      for (u64 j = l + 1; j <= p_; ++j) {
        if (l <= nct_ && !Field::IsZero(S(l))) {
          const Value t = -Field::Dot(len, &X(l, l), &X(l, j)) / X(l, l);
          Field::AddScaled(len, t, &X(l, l), &X(l, j));
        }
        E(j) = Field::Conj(X(l, j));
      }
      if (u && l <= nct_) std::copy(&X(l, l), &X(l, l) + len, u + (l - 1) * n_ + (l - 1));
      if (l <= nrt_) ReflectRow(l, v);
    }
    return Finish();
  }

  // The number of column reflectors (stored in the columns 1 to nct) and row reflectors.
  u64 columnReflectors() const { return nct_; }
  u64 rowReflectors() const { return nrt_; }

 private:
  Value& X(u64 i, u64 j) { return x_[(j - 1) * n_ + (i - 1)]; }
  Value& S(u64 k) { return s_[k - 1]; }
  Value& E(u64 k) { return e_[k - 1]; }
  Value& W(u64 i) { return work_[i - 1]; }

  // The reflector of row l from the right, made from E(l + 1 ..) and applied to the rows
  // below through the work vector.
  void ReflectRow(u64 l, Value* v) {
    const u64 len = p_ - l;
    E(l) = Field::Conj(Field::Reflector(len, &E(l + 1)));
    if (l + 1 <= n_ && !Field::IsZero(E(l))) {
      const u64 rows = n_ - l;
      std::fill(&W(l + 1), &W(l + 1) + rows, Value());
      for (u64 j = l + 1; j <= p_; ++j) Field::AddScaled(rows, E(j), &X(l + 1, j), &W(l + 1));
      for (u64 j = l + 1; j <= p_; ++j) Field::AddScaled(rows, Field::Conj(-E(j) / E(l + 1)), &W(l + 1), &X(l + 1, j));
    }
    if (v) std::copy(&E(l + 1), &E(l + 1) + len, v + (l - 1) * p_ + l);
  }

  // The last diagonal and super-diagonal elements the reflections leave in place.
  u64 Finish() {
    const u64 m = std::min(p_, n_ + 1);
    if (nct_ < p_) S(nct_ + 1) = X(nct_ + 1, nct_ + 1);
    if (n_ < m) S(m) = Value();
    if (nrt_ + 1 < m) E(nrt_ + 1) = X(nrt_ + 1, m);
    E(m) = Value();
    return m;
  }

  Value* x_;
  Value* s_;
  Value* e_;
  Value* work_;
  u64 n_, p_, nct_ = 0, nrt_ = 0;
};

}  // namespace vo
