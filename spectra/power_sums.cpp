/*
 * Solves the power-sum equations by letting the simplex minimiser move the nodes x.
 * PowersSumEquationsFit packs m, the node, moment and weight arrays and the interval into FitData
 * words and binds each node as a free parameter. PowerSumObjective reads those words back on every
 * call and scores a candidate by its equation residuals, answering ___MaxReal for any node outside
 * the interval. PowersSumEquationsAutomaticFit repeats the single fit from random starts in its
 * own buffer and copies the best successful run into the caller's x.
 */
#include "spectra/power_sums.h"

#include <bit>

#include "runtime/memory.h"
#include "runtime/special_reals.h"
#include "scalar/means.h"
#include "scalar/random.h"

using namespace vo;

namespace {

// Equation k's left side less its right side.
f64 EquationResidual(u64 m, const f64* c, const f64* x, u64 k, f64 s) {
  f64 sum = 0.0;
  // Example: m = 2, c = {1, 1}, x = {1, 2}, k = 1 gives 1 + 4 = 5, so the residual is 5 - s.
  for (u64 j = 0; j < m; ++j) sum += c[j] * ruPower(x[j], k + 1);
  return sum - s;
}

bool Inside(f64 v, f64 lo, f64 hi) {
  const f64 a = lo < hi ? lo : hi, b = lo < hi ? hi : lo;
  return v >= a && v <= b;
}

}  // namespace

VO_API u32 PowerSumObjective(FitEngine* record) {
  if (!record || !record->userData) return VO_ERR_MISSING_INPUT;
  const FitData& data = *static_cast<const FitData*>(record->userData);
  const u64 m = data.data[0];
  const f64* x = FitWordPointer<const f64>(data, 2);
  const f64* s = FitWordPointer<const f64>(data, 3);
  const f64* c = FitWordPointer<const f64>(data, 5);
  if (!x || !s || !c) return VO_ERR_MISSING_INPUT;
  const f64 lo = std::bit_cast<f64>(data.data[8]), hi = std::bit_cast<f64>(data.data[9]);
  for (u64 j = 0; j < m; ++j)
    if (!Inside(x[j], lo, hi)) {
      record->current = ___MaxReal;
      return 0;
    }
  f64 total = 0.0;
  for (u64 k = 0; k < m; ++k) {
    const f64 r = EquationResidual(m, c, x, k, s[k]);
    // This is |r|^(2/(k+1)): equation k has degree k + 1 in the nodes, and the root brings every
    // term to the scale of a squared distance; k = 1 contributes |r|.
    total += rPow(r * r, 1.0 / static_cast<f64>(k + 1));
  }
  record->current = total;
  return 0;
}

VO_API ErrorCode PowersSumEquationsFit(u64 m, const f64* c, const f64* s, f64* x, f64 lo, f64 hi, f64* norm,
                                       f64* residuals) {
  if (m == 0 || !c || !s) return VO_ERR_MISSING_ARGUMENT;
  if (!x || !norm) return VO_ERR_MISSING_OUTPUT;
  FitData data;
  FitDataInit(&data);
  FitWord(data, 1) = m;
  FitWord(data, 2) = AddressWord(x);
  FitWord(data, 3) = AddressWord(s);
  FitWord(data, 5) = AddressWord(c);
  FitWord(data, 9) = std::bit_cast<u64>(lo);
  FitWord(data, 10) = std::bit_cast<u64>(hi);

  FitParameterList list(m);
  for (u64 j = 0; j < m; ++j) list.Add(&x[j], true);
  FitEngine engine{};
  FitEngineInit(&engine, 0, nullptr, &data);
  engine.cap = 10000;
  engine.tolerance = 1e-6;
  engine.step = 0.2;
  ErrorCode status = list.Bind(&engine, 0, PowerSumObjective);
  if (status == 0) status = FitEngineRun(&engine, FIT_METHOD_SIMPLEX);
  // current is read before FitEngineFree; norm and residuals are written only when the run
  // succeeded.
  const f64 final = engine.current;
  FitEngineFree(&engine);
  if (status) return status;
  *norm = final;
  if (residuals)
    for (u64 k = 0; k < m; ++k) residuals[k] = -EquationResidual(m, c, x, k, s[k]);
  return VO_OK;
}

VO_API ErrorCode PowersSumEquationsAutomaticFit(u64 trials, u64 m, const f64* c, const f64* s, f64* x, f64 lo,
                                                f64 hi, f64* norm, f64* residuals) {
  if (m == 0 || !c || !s) return VO_ERR_MISSING_ARGUMENT;
  if (!x || !norm) return VO_ERR_MISSING_OUTPUT;
  *norm = ___MaxReal;
  const f64 centre = rMeanA(lo, hi);
  const f64 width = rAbs(hi - lo);
  u32 status = 0;
  f64* start = NewRealArray(&status, m, nullptr);
  f64* trialResiduals = start ? NewRealArray(&status, m, nullptr) : nullptr;
  if (!trialResiduals) {
    Kill(start);
    return status ? status : ErrorCode{VO_ERR_ALLOC};
  }
  // Only successful runs count; a problem on which every run fails must still end.
  const u64 maxAttempts = 20 * (trials > 0 ? trials : 1) + 100;
  u64 succeeded = 0, attempts = 0;
  do {
    ++attempts;
    for (u64 j = 0; j < m; ++j) start[j] = pRgUniform(centre, width);
    f64 trialNorm = ___MaxReal;
    // A failed run jumps to the loop test, so it uses up an attempt without counting as a success.
    if (PowersSumEquationsFit(m, c, s, start, lo, hi, &trialNorm, trialResiduals) != 0) continue;
    ++succeeded;
    if (trialNorm < *norm) {
      *norm = trialNorm;
      MemCopy(x, start, m * sizeof(f64));
      if (residuals) MemCopy(residuals, trialResiduals, m * sizeof(f64));
    }
  } while (succeeded < trials && attempts < maxAttempts);
  Kill(trialResiduals);
  Kill(start);
  // With trials = 0 the do-while still makes one attempt, and the status is VO_OK only if that
  // attempt succeeded.
  return succeeded < trials || succeeded == 0 ? ErrorCode{VO_ERR_SOLUTION_NOT_FOUND} : ErrorCode{VO_OK};
}
