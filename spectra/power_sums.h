// Power-sum equations: m nodes x_j with given weights c_j and moments s_k such that
//   sum_j c_j x_j^(k+1) = s_k,   k = 0 .. m-1,
// every node inside an interval, solved by the minimiser and by repeated runs from random
// starts.
#pragma once

#include "runtime/vo_types.h"
#include "spectra/fit_engine.h"

// x holds the start values on entry and the solution on return; *norm receives the final
// objective value and residuals (when given) s_k - sum_j c_j x_j^(k+1). lo and hi may come in
// either order. 22 for m = 0 or missing c or s, 18 for missing x or norm; the minimiser's
// status as it is (73 included).
VO_API ErrorCode PowersSumEquationsFit(u64 m, const f64* c, const f64* s, f64* x, f64 lo, f64 hi, f64* norm,
                                       f64* residuals);
// The best of repeated PowersSumEquationsFit runs from uniform random starts inside the
// interval, until `trials` runs have succeeded (one attempt at least). Runs that fail do not
// count, so the attempts are bounded: when 20 x max(trials, 1) + 100 of them have not brought
// the successes asked for, or no run succeeded at all, the status is 35 ("Solution not
// found"), with the best solution found (if any) in x. *norm starts at ___MaxReal. The same
// checks as PowersSumEquationsFit; 0x80001 without memory.
VO_API ErrorCode PowersSumEquationsAutomaticFit(u64 trials, u64 m, const f64* c, const f64* s, f64* x, f64 lo,
                                                f64 hi, f64* norm, f64* residuals);
// sum_k |sum_j c_j x_j^(k+1) - s_k|^(2/(k+1)), or ___MaxReal when a node lies outside the
// interval. FitData words: 1 = m, 2 = the nodes, 3 = s, 5 = c, 9 = lo, 10 = hi (f64 bits).
VO_API u32 PowerSumObjective(FitEngine* record);
