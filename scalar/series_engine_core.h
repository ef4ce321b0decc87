// The engines behind the library's series and continued-fraction evaluators, written once over
// the value type (f64 here, COMPLEX in the complex layer). The caller brings the convergence
// history (History::Agrees(value): the value against the last three, the value then entering
// the history) and, for the continued fraction, the rescaling of the recurrences.
#pragma once

#include "runtime/vo_types.h"

namespace vo {

// *sum = term(0) + term(1) + ..., the terms asked for in order; the test runs before each new
// term from k = max(window, 3) + 1 on, and k > cap stops with 39 (the sum so far kept).
template <typename T, typename Term, typename History>
u32 SumSeries(T* sum, Term term, u64 cap, u64 window, History& history) {
  const u64 firstTest = window > 3 ? window : 3;
  *sum = term(0);
  for (u64 k = 1;; ++k) {
    if (k > cap) return VO_ERR_TOO_MANY_ITERATIONS;
    if (k > firstTest && history.Agrees(*sum)) return VO_OK;
    *sum += term(k);
  }
}

// The continued fraction b0 + a1/(b1 + a2/(b2 + ...)) by the fundamental recurrences
// A_k = b_k A_(k-1) + a_k A_(k-2), B_k = b_k B_(k-1) + a_k B_(k-2); coefficients(k, &a_k, &b_k)
// gives step k. rescale(A_(k-2), A_(k-1), A_k, B_(k-2), B_(k-1), B_k) keeps the recurrences
// within range (it scales all six alike, which leaves every convergent as it is). With a tail
// estimate w the value is the modified convergent (A_k + w A_(k-1))/(B_k + w B_(k-1)). The test
// is active for window > 0 (from step window + 1 on; 39 when kmax comes first); window = 0
// runs to kmax and answers 0. history, when given, receives b0 and every convergent.
template <typename T, typename Coefficients, typename History, typename Rescale>
u32 EvaluateContinuedFraction(T b0, T* value, Coefficients coefficients, const T* tail, T* history, u64 kmax,
                              u64 window, History& test, Rescale rescale) {
  *value = b0;
  if (history) history[0] = b0;
  const bool testing = window > 0;
  T aBefore = T(1.0), aLast = b0;  // A_(k-2), A_(k-1)
  T bBefore = T(0.0), bLast = T(1.0);  // B_(k-2), B_(k-1)
  for (u64 k = 1;; ++k) {
    if (k > kmax) return testing ? VO_ERR_TOO_MANY_ITERATIONS : VO_OK;
    if (testing && k > window && test.Agrees(*value)) return VO_OK;
    T ak = T(1.0), bk = T(1.0);
    coefficients(k, &ak, &bk);
    T aNow = bk * aLast + ak * aBefore;
    T bNow = bk * bLast + ak * bBefore;
    rescale(aBefore, aLast, aNow, bBefore, bLast, bNow);
    *value = tail ? (aNow + *tail * aLast) / (bNow + *tail * bLast) : aNow / bNow;
    if (history) history[k] = *value;
    aBefore = aLast;
    aLast = aNow;
    bBefore = bLast;
    bLast = bNow;
  }
}

}  // namespace vo
