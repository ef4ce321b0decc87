#include "scalar/series_engines.h"

#include "scalar/series_engine_core.h"

#include "runtime/cmath_names.h"
#include "scalar/convergence.h"
#include "scalar/exp_log.h"
#include "scalar/safe_arith.h"
#include "runtime/special_reals.h"
#include "scalar/trigonometric.h"

using namespace vo;

namespace {

#include "scalar/scalar_tables.inc"

// The last three values of an iteration, started where no finite iterate can agree with
// them, so the test passes only after three genuine values.
class ConvergenceHistory {
 public:
  bool Agrees(f64 x) { return rConvergenceTest3(x, &p1_, &p2_, &p3_, k5Eps); }

 private:
  f64 p1_ = 0.0, p2_ = kSqrtMaxReal, p3_ = -kRoot3MaxReal;
};

// Keeps the recurrences within range: whenever |B_k| leaves [1e-10, 1e10] all six values are
// divided by B_k, which makes B_k 1. A B_k of exactly 0 (an infinite convergent) is left
// alone: scaling by its reciprocal would turn every later convergent into NaN.
void RescaleRecurrences(f64& aBefore, f64& aLast, f64& aNow, f64& bBefore, f64& bLast, f64& bNow) {
  const f64 magnitude = rAbs(bNow);
  if (bNow == 0 || (magnitude >= 1e-10 && magnitude <= 1e10)) return;
  const f64 scale = rSafeInv(bNow);
  if (IsNaN(scale)) return;
  aBefore *= scale;
  aLast *= scale;
  aNow *= scale;
  bBefore *= scale;
  bLast *= scale;
  bNow = 1.0;
}

template <typename Term>
u32 SumSeries(f64* sum, Term term, u64 cap, u64 window) {
  ConvergenceHistory history;
  return vo::SumSeries(sum, term, cap, window, history);
}

template <typename Coefficients>
u32 EvaluateContinuedFraction(f64 b0, f64* value, Coefficients coefficients, const f64* tail, f64* history,
                              u64 kmax, u64 window) {
  ConvergenceHistory test;
  return vo::EvaluateContinuedFraction(b0, value, coefficients, tail, history, kmax, window, test,
                                       RescaleRecurrences);
}

// cosh(x)/cosh(n x) for a = |x| >= 1 without forming cosh(n x):
// e^(-(n-1) a) (1 + e^(-2a))/(1 + e^(-2na)); the term n = 0 is cosh(x) itself.
f64 CoshRatioTerm(f64 a, u64 n) {
  if (n == 0) return rCosh(a);
  const f64 nf = static_cast<f64>(n);
  return c_Exp(-(nf - 1.0) * a) * ((1.0 + c_Exp(-2.0 * a)) / (1.0 + c_Exp(-2.0 * nf * a)));
}

// sinh(x)/sinh(n x) for n = k + 1 and a = |x|: e^(-(n-1) a) expm1(-2a)/expm1(-2na).
f64 SinhRatioTerm(f64 a, u64 k) {
  if (k == 0) return 1.0;
  const f64 n = static_cast<f64>(k) + 1.0;
  return c_Exp(-(n - 1.0) * a) * (c_Expm1(-2.0 * a) / c_Expm1(-2.0 * n * a));
}

constexpr u64 kHyperbolicSeriesCap = 10000;
constexpr u64 kHyperbolicSeriesWindow = 3;
constexpr f64 kPi = 3.141592653589793;
constexpr f64 kPiSquared = 9.869604401089358;
constexpr f64 kEulerGamma = 0.5772156649015329;
constexpr f64 kLn2 = 0.6931471805599453;

// sum_{n>=0} sech(n a) by Poisson summation (sech is its own Fourier transform):
// 1/2 + (pi/(2a)) (1 + 2 sum_{k>=1} sech(pi^2 k/a)), whose terms fall by e^(-pi^2/a) each.
f64 SechSumSmallArgument(f64 a) {
  f64 s = 0.0;
  for (u64 k = 1; k < 64; ++k) {
    const f64 y = kPiSquared * static_cast<f64>(k) / a;
    const f64 term = 2.0 * c_Exp(-y) / (1.0 + c_Exp(-2.0 * y));
    s += term;
    if (term <= kEps * (1.0 + s)) break;
  }
  return 0.5 + (kPi / (2.0 * a)) * (1.0 + 2.0 * s);
}

// sinh(a) sum_{n>=1} csch(n a) for a < 0.5 from the Mellin expansion
// (ln(2/a) + gamma)/a + sum_j c_j a^(2j+1) (c_j from the squared Bernoulli numbers).
f64 SinhSeriesSmallArgument(f64 a) {
  constexpr int kTerms = sizeof kCschSumSmall / sizeof kCschSumSmall[0];
  const f64 a2 = a * a;
  f64 p = kCschSumSmall[kTerms - 1];
  for (int j = kTerms - 2; j >= 0; --j) p = kCschSumSmall[j] + a2 * p;
  const f64 sinh_a = c_Sinh(a);
  return (sinh_a / a) * (kLn2 - c_Log(a) + kEulerGamma) + sinh_a * (a * p);
}

}  // namespace

VO_API u32 rSeriesTermFunc(f64 x, f64* sum, SeriesTermFunction f, u64 cap, u64 window) {
  if (!f) return VO_ERR_ILLEGAL_ARGUMENT;
  return SumSeries(sum, [&](u64 k) { return f(x, k); }, cap, window);
}

VO_API u32 rSeriesTermFunc3(f64 a, f64 b, f64 c, f64* sum, SeriesTermFunction3 f, u64 cap, u64 window) {
  if (!f) return VO_ERR_ILLEGAL_ARGUMENT;
  return SumSeries(sum, [&](u64 k) { return f(a, b, c, k); }, cap, window);
}

VO_API u32 rContFrac(f64, f64* value, u64 n, f64* a, f64* b, f64* history, u64 kmax, u64 window) {
  const f64 b0 = b ? b[0] : 1.0;
  if (n == 0) {
    *value = b0;
    if (history) history[0] = b0;
    return VO_OK;
  }
  if (kmax >= n) kmax = n - 1;
  const auto coefficients = [&](u64 k, f64* ak, f64* bk) {
    *ak = a ? a[k] : 1.0;
    *bk = b ? b[k] : 1.0;
  };
  return EvaluateContinuedFraction(b0, value, coefficients, a, history, kmax, window);
}

VO_API u32 rContFracCoefFunc(f64 x, f64* value, ContFracCoefFunction f, f64* history, u64 kmax, u64 window) {
  if (!f) return VO_ERR_ILLEGAL_ARGUMENT;
  const f64 b0 = f(0, x, value);
  const auto coefficients = [&](u64 k, f64* ak, f64* bk) { *bk = f(k, x, ak); };
  return EvaluateContinuedFraction(b0, value, coefficients, nullptr, history, kmax, window);
}

VO_API u32 rContFracCtype(f64 x, f64* value, u64, f64 b0, f64* c, u64* e, f64* history, u64 kmax, u64 window) {
  if (!c) return VO_ERR_ILLEGAL_ARGUMENT;
  const auto coefficients = [&](u64 k, f64* ak, f64* bk) {
    *ak = e ? c[k] * riPower(x, static_cast<i64>(e[k])) : c[k] * x;
    *bk = 1.0;
  };
  return EvaluateContinuedFraction(b0, value, coefficients, nullptr, history, kmax, window);
}

VO_API f64 rAitkenDelta2(f64 x0, f64 x1, f64 x2, bool* diverging) {
  if (diverging) *diverging = false;
  const f64 d1 = x1 - x0, d2 = x2 - x1;
  if ((d1 < 0) != (d2 < 0)) return x2 - 0.5 * d2;
  if (rAbs(d1) * (1.0 + k5Eps) > rAbs(d2)) return x2 - d2 * (d2 / (d2 - d1));
  if (diverging) *diverging = true;
  return x2;
}

VO_API f64 rCoshSeries(f64 x) {
  const f64 a = rAbs(x);
  if (a == 0 || a != a) return ___NAN;
  if (a < 1.0) return rCosh(a) * SechSumSmallArgument(a);
  f64 sum = 0.0;
  const u32 status = rSeriesTermFunc(a, &sum, CoshRatioTerm, kHyperbolicSeriesCap, kHyperbolicSeriesWindow);
  return status == VO_OK ? sum : ___NAN;
}

VO_API f64 rSinhSeries(f64 x) {
  const f64 a = rAbs(x);
  if (a == 0 || a != a) return ___NAN;
  if (a < 0.5) return SinhSeriesSmallArgument(a);
  f64 sum = 0.0;
  const u32 status = rSeriesTermFunc(a, &sum, SinhRatioTerm, kHyperbolicSeriesCap, kHyperbolicSeriesWindow);
  return status == VO_OK ? sum : ___NAN;
}
