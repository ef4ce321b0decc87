#include "realarray/generating_functions.h"

#include <algorithm>

#include "integer/combinatorics.h"
#include "realarray/rarr.h"
#include "realarray/rarr_elementwise.h"
#include "runtime/memory.h"
#include "scalar/convergence.h"
#include "scalar/factorials.h"
#include "scalar/powers_roots.h"
#include "runtime/special_reals.h"

namespace {

// The weights of the convolution of two series: the binomial coefficients C(m, j) in the
// exponential form, built as doubles while j runs (each step multiplies by m - j + 1 and
// divides by j), and 1 in the ordinary form.
template <bool Exponential>
class Weight {
 public:
  explicit Weight(u64 m) : m_(m) {}
  // The weight of term j; the calls come with j = 0, 1, 2, ... in turn (or from j = 1).
  f64 At(u64 j) {
    if constexpr (Exponential) {
      while (next_ <= j) {
        if (next_ > 0) c_ = c_ * static_cast<f64>(m_ - next_ + 1) / static_cast<f64>(next_);
        ++next_;
      }
      return c_;
    } else {
      (void)j;
      return 1.0;
    }
  }

 private:
  u64 m_;
  u64 next_ = 0;
  f64 c_ = 1.0;
};

// The sum over j = 1..m of w(m, j) b_j c_(m-j), the part of a quotient's term m that the
// earlier terms give.
template <bool Exponential>
f64 Convolution(u64 m, u64 jFirst, const f64* b, const f64* c) {
  Weight<Exponential> w(m);
  f64 sum = 0.0;
  for (u64 j = jFirst; j <= m; ++j) sum += w.At(j) * b[j] * c[m - j];
  return sum;
}

// The terms j = 1..m-1 of the square's convolution: the pairs j < m - j twice, the middle
// term of an even m once.
template <bool Exponential>
f64 SquareConvolution(u64 m, const f64* r) {
  Weight<Exponential> w(m);
  f64 sum = 0.0;
  u64 j = 1;
  for (; j < m - j; ++j) sum += 2.0 * w.At(j) * r[j] * r[m - j];
  if (j == m - j) sum += w.At(j) * r[j] * r[j];
  return sum;
}

enum class Op { kMul, kDiv, kReciprocal, kSqrt };

// The operation into out (n terms, out distinct from the inputs).
template <bool Exponential>
void Compute(Op op, u64 n, const f64* a, const f64* b, f64* out) {
  for (u64 m = 0; m < n; ++m) {
    switch (op) {
      case Op::kMul:
        out[m] = Convolution<Exponential>(m, 0, a, b);
        break;
      case Op::kDiv:
        out[m] = (a[m] - Convolution<Exponential>(m, 1, b, out)) / b[0];
        break;
      case Op::kReciprocal:
        out[m] = m == 0 ? 1.0 / a[0] : -Convolution<Exponential>(m, 1, a, out) / a[0];
        break;
      case Op::kSqrt:
        out[m] = m == 0 ? rSqrt(a[0]) : (a[m] - SquareConvolution<Exponential>(m, out)) / (2.0 * out[0]);
        break;
    }
  }
}

// The checks and the temporary that every product, quotient and root shares. b is null for
// the one-operand operations.
template <bool Exponential>
ErrorCode Operate(Op op, u64 n, const f64* a, const f64* b, f64* out) {
  const bool twoOperands = op == Op::kMul || op == Op::kDiv;
  if (n == 0 || !a || (twoOperands && !b)) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  const f64 leading = op == Op::kDiv ? b[0] : a[0];
  if (op != Op::kMul && leading == 0.0) return VO_ERR_ILLEGAL_DATA;
  if (op == Op::kSqrt && !Exponential && leading < 0.0) return VO_ERR_ILLEGAL_DATA;
  if (out != a && out != b) {
    Compute<Exponential>(op, n, a, b, out);
    return VO_OK;
  }
  u32 status = VO_OK;
  f64* temp = RArrNew(&status, n);
  if (!temp) return status;
  Compute<Exponential>(op, n, a, b, temp);
  std::copy(temp, temp + n, out);
  Kill(temp);
  return VO_OK;
}

// The convergence history of the evaluations starts far apart, so that the first tests fail.
struct History {
  f64 p1 = 0.0, p2 = ___SqrtMaxReal, p3 = -___Root3MaxReal;
  bool Settled(f64 value) { return rConvergenceTest3(value, &p1, &p2, &p3, ___5EpsReal); }
};

}  // namespace

// ---- Exponential generating functions ------------------------------------------------------

VO_API ErrorCode RArrEgfAdd(u64 n, const f64* a, const f64* b, f64* out) {
  if (n == 0 || !a || !b) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  return RArrAdd(n, a, b, out);
}

VO_API ErrorCode RArrEgfSub(u64 n, const f64* a, const f64* b, f64* out) {
  if (n == 0 || !a || !b) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  return RArrSub(n, a, b, out);
}

VO_API ErrorCode RArrEgfMul(u64 n, const f64* a, const f64* b, f64* out) { return Operate<true>(Op::kMul, n, a, b, out); }
VO_API ErrorCode RArrEgfDiv(u64 n, const f64* a, const f64* b, f64* out) { return Operate<true>(Op::kDiv, n, a, b, out); }
VO_API ErrorCode RArrEgf1Div(u64 n, const f64* a, f64* out) { return Operate<true>(Op::kReciprocal, n, a, nullptr, out); }
VO_API ErrorCode RArrEgfSqrt(u64 n, const f64* a, f64* out) { return Operate<true>(Op::kSqrt, n, a, nullptr, out); }

VO_API ErrorCode RArrEgfOfOgf(u64 n, const f64* c, f64* out) {
  if (n == 0 || !c) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  for (u64 k = 0; k < n; ++k) out[k] = rMulByFact(c[k], k);
  return VO_OK;
}

VO_API ErrorCode RArrIpEgfOfOgf(u64 n, f64* arr) { return RArrEgfOfOgf(n, arr, arr); }

VO_API ErrorCode RArrEgfEval(f64 x, f64* value, u64 n, const f64* a, u64 minTerms) {
  if (!a || n == 0) return VO_ERR_MISSING_INPUT;
  if (!value) return VO_ERR_MISSING_OUTPUT;
  f64 sum = a[0], t = x;  // t = x^k / k! for the next term
  History history;
  const u64 minimum = minTerms == 0 ? 0 : std::max<u64>(minTerms, 3);
  for (u64 k = 1; k < n; ++k) {
    if (minimum > 0 && k > minimum && history.Settled(sum)) break;
    sum += a[k] * t;
    t = t * x / static_cast<f64>(k + 1);
  }
  *value = sum;
  return VO_OK;
}

// ---- Ordinary generating functions -----------------------------------------------------------

VO_API ErrorCode RArrOgfMul(u64 n, const f64* a, const f64* b, f64* c) { return Operate<false>(Op::kMul, n, a, b, c); }
VO_API ErrorCode RArrOgfDiv(u64 n, const f64* a, const f64* b, f64* c) { return Operate<false>(Op::kDiv, n, a, b, c); }
VO_API ErrorCode RArrOgf1Div(u64 n, const f64* a, f64* b) { return Operate<false>(Op::kReciprocal, n, a, nullptr, b); }
VO_API ErrorCode RArrOgfSqrt(u64 n, const f64* a, f64* b) { return Operate<false>(Op::kSqrt, n, a, nullptr, b); }

VO_API ErrorCode RArrOgfOfEgf(u64 n, const f64* e, f64* a) {
  if (!e || n == 0) return VO_ERR_MISSING_INPUT;
  if (!a) return VO_ERR_MISSING_OUTPUT;
  // Up to 20! the factorial is an exact 64-bit integer; beyond it the scaled quotient stays
  // finite where the factorial itself would overflow.
  for (u64 k = 0; k < n; ++k)
    a[k] = k <= 20 ? e[k] / static_cast<f64>(uFactorial(k, nullptr)) : rDivByFact(e[k], k);
  return VO_OK;
}

VO_API ErrorCode RArrIpOgfOfEgf(u64 n, f64* arr) { return RArrOgfOfEgf(n, arr, arr); }

VO_API ErrorCode RArrOgfEval(f64 x, f64* value, const f64* a, u64 n, i64 d, u64 minTerms) {
  if (!value) return VO_ERR_MISSING_OUTPUT;
  *value = 0.0;
  const u64 m = d < 0 ? static_cast<u64>(-(d + 1)) + 1 : static_cast<u64>(d);
  if (!a || n < 1 || (d >= 0 && n - 1 < m)) return VO_ERR_MISSING_INPUT;
  // f carries the factor of the term: x^k (k + m)!/k! for a derivative, x^k k!/(k + m)! for
  // an integral.
  f64 f, sum;
  u64 last;
  if (d > 0) {
    f = rMulByFact(1.0, m);
    sum = f * a[m];
    last = n - 1 - m;
  } else {
    f = d < 0 ? rDivByFact(1.0, m) : 1.0;
    sum = f * a[0];
    last = n - 1;
  }
  History history;
  for (u64 k = 1; k <= last; ++k) {
    if (k > minTerms && history.Settled(sum)) break;
    const f64 kf = static_cast<f64>(k), mf = static_cast<f64>(m);
    if (d == 0) {
      f *= x;
      sum += f * a[k];
    } else if (d > 0) {
      f = f * (x / kf) * (kf + mf);
      sum += f * a[k + m];
    } else {
      f = f * (x / (kf + mf)) * kf;
      sum += f * a[k];
    }
  }
  if (d < 0) sum *= ruPower(x, m);
  *value = sum;
  return VO_OK;
}

// ---- Standard series ---------------------------------------------------------------------------

VO_API f64* RArrNewOgf_1Div1Plsx(u64 n) {
  if (n == 0) return nullptr;
  u32 status = VO_OK;
  f64* c = RArrNew(&status, n);
  if (c)
    for (u64 k = 0; k < n; ++k) c[k] = k % 2 == 0 ? 1.0 : -1.0;
  return c;
}

VO_API f64* RArrNewEgf_Exp(u64 n) {
  if (n == 0) return nullptr;
  const f64 one = 1.0;
  u32 status = VO_OK;
  return NewRealArray(&status, n, &one);
}

VO_API f64 rOgfCoef_Exp(u64 k) { return rDivByFact(1.0, k); }
VO_API f64 rOgfCoefRatio_Exp(u64 k) { return k == 0 ? 1.0 : 1.0 / static_cast<f64>(k); }
VO_API f64 rEgfCoef_Exp(u64) { return 1.0; }
// The coefficient of x^k in 1/(1 + x), the same as the array above holds.
VO_API f64 rOgfCoef_1Div1Plsx(u64 k) { return k % 2 == 0 ? 1.0 : -1.0; }
