#include "complex/complex_series.h"

#include <initializer_list>

#include "runtime/special_reals.h"
#include "scalar/safe_arith.h"
#include "scalar/series_engine_core.h"

using namespace vo;

namespace {

// The last three values of an iteration, started where no value can agree with them: the
// array- and function-driven continued fractions start from (0, 0), (sqrt(max), cbrt(max)) and
// (-cbrt(max), -sqrt(max)); the C-fraction and the series from (0, 0), (sqrt(max), 0) and
// (-cbrt(max), 0).
class ComplexHistory {
 public:
  ComplexHistory(COMPLEX p2, COMPLEX p3) : p2_(p2), p3_(p3) {}
  bool Agrees(const COMPLEX& z) { return cConvergenceTest3(&z, &p1_, &p2_, &p3_, k5Eps); }

 private:
  COMPLEX p1_, p2_, p3_;
};

ComplexHistory ContinuedFractionHistory() {
  return ComplexHistory(COMPLEX(kSqrtMaxReal, kRoot3MaxReal), COMPLEX(-kRoot3MaxReal, -kSqrtMaxReal));
}
ComplexHistory SeriesHistory() { return ComplexHistory(COMPLEX(kSqrtMaxReal, 0.0), COMPLEX(-kRoot3MaxReal, 0.0)); }

// Whenever |B_k| leaves [1e-10, 1e10] all six values are scaled by 1/|B_k|, which leaves every
// convergent as it is. A B_k of 0 (an infinite convergent) is left alone: scaling by the
// reciprocal of 0 would turn every later convergent into NaN.
void RescaleRecurrences(COMPLEX& aBefore, COMPLEX& aLast, COMPLEX& aNow, COMPLEX& bBefore, COMPLEX& bLast,
                        COMPLEX& bNow) {
  const f64 magnitude = cAbs(&bNow);
  if (magnitude == 0.0 || (magnitude >= 1e-10 && magnitude <= 1e10)) return;
  const f64 s = rSafeInv(magnitude);
  if (IsNaN(s)) return;
  for (COMPLEX* v : {&aBefore, &aLast, &aNow, &bBefore, &bLast, &bNow}) *v *= s;
}

template <typename Coefficients>
u32 ContinuedFraction(COMPLEX b0, COMPLEX* f, Coefficients coefficients, const COMPLEX* tail, COMPLEX* convergents,
                      u64 last, u64 minTerms, ComplexHistory history) {
  return EvaluateContinuedFraction(b0, f, coefficients, tail, convergents, last, minTerms, history,
                                   RescaleRecurrences);
}

u64 Order(i64 s) { return s < 0 ? u64{0} - static_cast<u64>(s) : static_cast<u64>(s); }

// m! as the product of the integers 2 .. m.
f64 Factorial(u64 m) {
  f64 p = 1.0;
  for (u64 j = 2; j <= m; ++j) p *= static_cast<f64>(j);
  return p;
}

// Sums the terms and, for an integral (s < 0), multiplies by x^m, also when the term limit
// ended the sum: the value handed back is always the quantity asked for.
template <typename Term>
u32 SumGeneratingFunction(COMPLEX x, COMPLEX* result, i64 s, Term term, u64 maxTerms, u64 minTerms) {
  ComplexHistory history = SeriesHistory();
  COMPLEX sum;
  const u32 status = SumSeries(&sum, term, maxTerms, minTerms, history);
  if (s < 0) sum = sum * ComplexPowerU(x, Order(s));
  *result = sum;
  return status;
}

enum class Kind { kExponential, kOrdinary };

// The terms from the coefficients, through a running factor P: EGF c_(k+m) x^k/k! (s >= 0) or
// c_k x^k/(k+m)! (s < 0); OGF c_k x^k, c_(k+m) ((k+m)!/k!) x^k or c_k (k!/(k+m)!) x^k.
u32 FromCoefficients(Kind kind, COMPLEX x, COMPLEX* result, ComplexCoefFunction c, i64 s, u64 maxTerms,
                     u64 minTerms) {
  const u64 m = Order(s);
  const f64 mf = static_cast<f64>(m);
  COMPLEX P = ComplexOne;
  if (s < 0) P = COMPLEX(1.0 / Factorial(m), 0.0);
  if (s > 0 && kind == Kind::kOrdinary) P = COMPLEX(Factorial(m), 0.0);
  const u64 shift = s > 0 ? m : 0;
  auto term = [&](u64 k) {
    if (k > 0) {
      const f64 kf = static_cast<f64>(k);
      if (kind == Kind::kExponential) {
        P = (P * x) / (s < 0 ? k + m : k);
      } else if (s > 0) {
        P = ((P * x) * (kf + mf)) / kf;
      } else if (s < 0) {
        P = ((P * x) * kf) / (kf + mf);
      } else {
        P = P * x;
      }
    }
    return c(k + shift) * P;
  };
  return SumGeneratingFunction(x, result, s, term, maxTerms, minTerms);
}

// The terms from the ratios r(k) = c_k/c_(k-1), each the previous one scaled.
u32 FromRatios(Kind kind, COMPLEX x, COMPLEX* result, ComplexCoefFunction r, i64 s, u64 maxTerms, u64 minTerms) {
  const u64 m = Order(s);
  const f64 mf = static_cast<f64>(m);
  COMPLEX t = r(0);
  if (s < 0) t = t / Factorial(m);
  if (s > 0)
    for (u64 j = 1; j <= m; ++j) t = kind == Kind::kOrdinary && j >= 2 ? t * (r(j) * static_cast<f64>(j)) : t * r(j);
  auto term = [&](u64 k) {
    if (k == 0) return t;
    const f64 kf = static_cast<f64>(k);
    if (kind == Kind::kExponential) {
      if (s > 0) t = t * (r(k + m) * x / kf);
      else if (s < 0) t = t * (r(k) * x / (kf + mf));
      else t = t * (r(k) * x / kf);
    } else {
      if (s > 0) t = t * (r(k + m) * x * (kf + mf) / kf);
      else if (s < 0) t = t * (r(k) * x * kf / (kf + mf));
      else t = t * (r(k) * x);
    }
    return t;
  };
  return SumGeneratingFunction(x, result, s, term, maxTerms, minTerms);
}

}  // namespace

VO_API u32 cContFrac(const COMPLEX*, COMPLEX* f, u64 n, const COMPLEX* a, const COMPLEX* b, COMPLEX* convergents,
                     u64 last, u64 min_terms) {
  if (!f) return VO_ERR_MISSING_OUTPUT;
  const COMPLEX b0 = b ? b[0] : ComplexOne;
  if (n == 0) {
    *f = b0;
    if (convergents) convergents[0] = b0;
    return VO_OK;
  }
  if (last >= n) last = n - 1;
  const auto coefficients = [a, b](u64 k, COMPLEX* ak, COMPLEX* bk) {
    *ak = a ? a[k] : ComplexOne;
    *bk = b ? b[k] : ComplexOne;
  };
  return ContinuedFraction(b0, f, coefficients, a, convergents, last, min_terms, ContinuedFractionHistory());
}

VO_API u32 cContFracCoefFunc(const COMPLEX* x, COMPLEX* f, ComplexContFracCoefFunction cf, COMPLEX* convergents,
                             u64 last, u64 min_terms) {
  if (!f) return VO_ERR_MISSING_OUTPUT;
  if (!cf || !x) return VO_ERR_ILLEGAL_ARGUMENT;
  const COMPLEX at = *x;
  COMPLEX discarded;
  const COMPLEX b0 = cf(0, at, &discarded);
  const auto coefficients = [cf, at](u64 k, COMPLEX* ak, COMPLEX* bk) { *bk = cf(k, at, ak); };
  return ContinuedFraction(b0, f, coefficients, nullptr, convergents, last, min_terms, ContinuedFractionHistory());
}

VO_API u32 cContFracCtype(const COMPLEX* z, COMPLEX* f, u64, const COMPLEX* b0, const COMPLEX* c, const u64* e,
                          COMPLEX* convergents, u64 last, u64 min_terms) {
  if (!f) return VO_ERR_MISSING_OUTPUT;
  if (!z || !b0 || !c) return VO_ERR_ILLEGAL_ARGUMENT;
  const COMPLEX at = *z;
  const auto coefficients = [at, c, e](u64 k, COMPLEX* ak, COMPLEX* bk) {
    *ak = e ? c[k] * ComplexPowerI(at, static_cast<i64>(e[k])) : c[k] * at;
    *bk = ComplexOne;
  };
  return ContinuedFraction(*b0, f, coefficients, nullptr, convergents, last, min_terms, SeriesHistory());
}

VO_API u32 cEgfCoefFunc(const COMPLEX* x, COMPLEX* result, ComplexCoefFunction c, i64 s, u64 max_terms,
                        u64 min_terms) {
  if (!result) return VO_ERR_MISSING_OUTPUT;
  if (!c || !x) return VO_ERR_ILLEGAL_ARGUMENT;
  return FromCoefficients(Kind::kExponential, *x, result, c, s, max_terms, min_terms);
}

VO_API u32 cEgfCoefRatioFunc(const COMPLEX* x, COMPLEX* result, ComplexCoefFunction r, i64 s, u64 max_terms,
                             u64 min_terms) {
  if (!result) return VO_ERR_MISSING_OUTPUT;
  if (!r || !x) return VO_ERR_ILLEGAL_ARGUMENT;
  return FromRatios(Kind::kExponential, *x, result, r, s, max_terms, min_terms);
}

VO_API u32 cOgfCoefFunc(const COMPLEX* x, COMPLEX* result, ComplexCoefFunction c, i64 s, u64 max_terms,
                        u64 min_terms) {
  if (!result) return VO_ERR_MISSING_OUTPUT;
  *result = ComplexZero;
  if (!c || !x) return VO_ERR_ILLEGAL_ARGUMENT;
  return FromCoefficients(Kind::kOrdinary, *x, result, c, s, max_terms, min_terms);
}

VO_API u32 cOgfCoefRatioFunc(const COMPLEX* x, COMPLEX* result, ComplexCoefFunction r, i64 s, u64 max_terms,
                             u64 min_terms) {
  if (!result) return VO_ERR_MISSING_OUTPUT;
  if (!r || !x) return VO_ERR_ILLEGAL_ARGUMENT;
  return FromRatios(Kind::kOrdinary, *x, result, r, s, max_terms, min_terms);
}
