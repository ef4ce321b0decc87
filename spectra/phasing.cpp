#include "spectra/phasing.h"

#include "runtime/memory.h"
#include "scalar/elementary.h"
#include "scalar/special_reals.h"
#include "spectra/sarr.h"

namespace vo {

RotationStep MakeRotationStep(f64 theta) {
  const f64 h = rSin(0.5 * theta);
  return {2.0 * h * h, rSin(theta)};
}

}  // namespace vo

namespace {

// Turns point i of in by the angle (C, S) into out; in and out may be the same block.
inline void TurnPoint(u64 n, const f64* in, f64* out, u64 i, f64 c, f64 s) {
  const f64 re = in[i], im = in[n + i];
  out[i] = re * c - im * s;
  out[n + i] = re * s + im * c;
}

}  // namespace

VO_API ErrorCode SArrFdApplyPhases(u64 n, const f64* in, f64* out, f64 ph0, f64 ph1) {
  if (!in || n == 0) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (rIsNAN(ph0) || rIsNAN(ph1)) return VO_ERR_ILLEGAL_ARGUMENT;
  const f64 count = static_cast<f64>(n);
  if (count * ___EpsReal > rAbs(ph1)) {
    const f64 c = rCos(ph0), s = rSin(ph0);
    for (u64 i = 0; i < n; ++i) TurnPoint(n, in, out, i, c, s);
    return VO_OK;
  }
  const f64 start = ph0 - 0.5 * ph1;
  const vo::RotationStep step = vo::MakeRotationStep(ph1 / count);
  f64 c = rCos(start), s = rSin(start);
  for (u64 i = 0; i < n; ++i) {
    TurnPoint(n, in, out, i, c, s);
    const f64 nc = c - (c * step.a + s * step.b);
    const f64 ns = s - (s * step.a - c * step.b);
    c = nc;
    s = ns;
  }
  return VO_OK;
}

VO_API f64 SArrFdLocalPhase(u64 n, const f64* s, u64* index, u64 first, u64 last) {
  if (index) *index = VO_ALL;
  if (!s || n == 0) return ___NAN;
  if (first == VO_ALL) first = 0;
  if (last == VO_ALL) last = n - 1;
  if (first > last) {
    const u64 t = first;
    first = last;
    last = t;
  }
  if (last > n - 1) last = n - 1;  // a window reaching past the end is cut at the last point
  if (first > last) return ___NAN;
  u64 strongest = first;
  f64 largest = -___MaxReal;
  for (u64 i = first; i <= last; ++i) {
    const f64 power = s[i] * s[i] + s[n + i] * s[n + i];
    if (power > largest) {
      largest = power;
      strongest = i;
    }
  }
  if (index) *index = strongest;
  return rAzimuth(s[strongest], s[n + strongest]);
}

VO_API u32 SArrFdPhaseObjective(FitEngine* record) {
  if (!record || !record->userData || record->count < 2 || !record->params || !record->params[0] ||
      !record->params[1])
    return VO_ERR_MISSING_INPUT;
  FitData& data = *static_cast<FitData*>(record->userData);
  const u64 n = vo::FitWord(data, 1);
  const f64* spectrum = vo::FitWordPointer<const f64>(data, 2);
  f64* work = vo::FitWordPointer<f64>(data, 3);
  const f64 ph1 = *record->params[0], ph0 = *record->params[1];
  const ErrorCode status = SArrFdApplyPhases(n, spectrum, work, -ph0, -ph1);
  if (status) return status;
  f64 positive = 0.0, negative = 0.0;
  for (u64 i = 0; i < n; ++i) {
    const f64 re = work[i];
    if (re >= 0.0)
      positive += re * re;
    else
      negative += re * re;
  }
  // Negative absorption is penalised a hundred times more than positive absorption is rewarded.
  record->current = 100.0 * negative - positive;
  return VO_OK;
}

namespace {

ErrorCode RefinePhases(u64 n, const f64* s, f64* ph0, f64* ph1) {
  u32 status = 0;
  f64* work = SArrNew(&status, n);
  if (status) return status;
  FitData data;
  FitDataInit(&data);
  vo::FitWord(data, 1) = n;
  vo::FitWord(data, 2) = vo::AddressWord(s);
  vo::FitWord(data, 3) = vo::AddressWord(work);
  FitEngine engine{};
  FitEngineInit(&engine, 0, nullptr, &data);
  engine.step = 1.0;
  engine.tolerance = 1e-5;
  engine.cap = 1000;
  f64* params[2] = {ph1, ph0};
  const u64 free[2] = {vo::AddressWord(ph1), vo::AddressWord(ph0)};
  status = FitEngineSetup(&engine, 0, 2, params, free, &SArrFdPhaseObjective);
  if (!status) status = FitEngineRun(&engine, FIT_METHOD_SIMPLEX);
  FitEngineFree(&engine);
  Kill(work);
  return status == VO_ERR_TOO_MANY_CALLS ? VO_OK : status;
}

}  // namespace

VO_API ErrorCode SArrFdCalcPhases(u64 n, const f64* s, u32 mode, f64* ph0, f64* ph1) {
  if (ph0) *ph0 = ___NAN;
  if (ph1) *ph1 = ___NAN;
  if (!s || n == 0) return VO_ERR_MISSING_INPUT;
  if (!ph0 || !ph1) return VO_ERR_MISSING_OUTPUT;
  if (mode != FD_PHASE_LOCAL && mode != FD_PHASE_REFINED) return VO_OK;
  *ph1 = 0.0;
  *ph0 = SArrFdLocalPhase(n, s, nullptr, VO_ALL, VO_ALL);
  if (mode == FD_PHASE_LOCAL) return VO_OK;
  return RefinePhases(n, s, ph0, ph1);
}
