#include "spectra/phasing.h"

#include "runtime/memory.h"
#include "scalar/elementary.h"
#include "runtime/special_reals.h"
#include "spectra/sarr.h"
#include "spectra/vector_lanes.h"

namespace vo {

RotationStep MakeRotationStep(f64 theta) {
  const f64 h = rSin(0.5 * theta);
  return {2.0 * h * h, rSin(theta)};
}

}  // namespace vo

namespace {

using vo::lanes::kLanes;
using vo::lanes::Load;
using vo::lanes::Splat;
using vo::lanes::Store;

// Turns point i of in by the angle (C, S) into out; in and out may be the same block.
inline void TurnPoint(u64 n, const f64* in, f64* out, u64 i, f64 c, f64 s) {
  const f64 re = in[i], im = in[n + i];
  out[i] = re * c - im * s;
  out[n + i] = re * s + im * c;
}

// One step of the rotation recurrence, on a number or on every lane of a vector.
template <class V>
[[gnu::always_inline]] inline void Advance(V& c, V& s, V a, V b) {
  const V nc = c - (c * a + s * b);
  const V ns = s - (s * a - c * b);
  c = nc;
  s = ns;
}

// Independent rotations turned side by side. A single recurrence is a chain of dependent
// multiplications and additions that leaves the processor idle most of the time; chain j
// turns the points j, j + kChains, j + 2 kChains, ... and advances by kChains steps at once.
// Each chain takes a kChains-th of the steps, so the angles also gather less rounding.
constexpr u64 kChains = 16;

// Points [0, n) turned by chains whose angles at the first kChains points are (c[j], s[j]) and
// which advance by the rotation (a, b) of kChains steps.
template <class V>
[[gnu::always_inline]] inline void TurnByChains(u64 n, const f64* in, f64* out, const f64* c0, const f64* s0,
                                                vo::RotationStep far) {
  constexpr u64 L = kLanes<V>, kVectors = kChains / L;
  V c[kVectors], s[kVectors];
  for (u64 w = 0; w < kVectors; ++w) {
    c[w] = Load<V>(c0 + w * L);
    s[w] = Load<V>(s0 + w * L);
  }
  const V a = Splat<V>(far.a), b = Splat<V>(far.b);
  u64 i = 0;
  for (; i + kChains <= n; i += kChains) {
    for (u64 w = 0; w < kVectors; ++w) {
      const V re = Load<V>(in + i + w * L), im = Load<V>(in + n + i + w * L);
      Store<V>(out + i + w * L, re * c[w] - im * s[w]);
      Store<V>(out + n + i + w * L, re * s[w] + im * c[w]);
      Advance(c[w], s[w], a, b);
    }
  }
  f64 cRest[kChains], sRest[kChains];
  for (u64 w = 0; w < kVectors; ++w) {
    Store<V>(cRest + w * L, c[w]);
    Store<V>(sRest + w * L, s[w]);
  }
  for (u64 j = 0; i + j < n; ++j) TurnPoint(n, in, out, i + j, cRest[j], sRest[j]);
}

__attribute__((target("avx2"))) void TurnByChainsAvx2(u64 n, const f64* in, f64* out, const f64* c0,
                                                      const f64* s0, vo::RotationStep far) {
  TurnByChains<vo::lanes::V4>(n, in, out, c0, s0, far);
}

void TurnByChainsBaseline(u64 n, const f64* in, f64* out, const f64* c0, const f64* s0, vo::RotationStep far) {
  TurnByChains<vo::lanes::V2>(n, in, out, c0, s0, far);
}

// The sums of re^2 over the points with re >= 0 and over the others (NaN among them). Point i
// goes to running sum i mod kSums of its sign, and the running sums are added up at the end
// in their order: one running sum would be a chain of dependent additions that takes longer
// than turning the points did. Both kernels give the same sums.
struct SignedPowers {
  f64 positive, negative;
};

constexpr u64 kSums = 8;

template <class V>
[[gnu::always_inline]] inline SignedPowers SumSignedPowers(u64 n, const f64* re) {
  constexpr u64 L = kLanes<V>, kVectors = kSums / L;
  const V zero = Splat<V>(0.0);
  V positive[kVectors], negative[kVectors];
  for (u64 w = 0; w < kVectors; ++w) positive[w] = negative[w] = zero;
  u64 i = 0;
  for (; i + kSums <= n; i += kSums)
    for (u64 w = 0; w < kVectors; ++w) {
      const V v = Load<V>(re + i + w * L), power = v * v;
      const auto atOrAbove = v >= zero;
      positive[w] += atOrAbove ? power : zero;
      negative[w] += atOrAbove ? zero : power;
    }
  f64 p[kSums], q[kSums];
  for (u64 w = 0; w < kVectors; ++w) {
    Store<V>(p + w * L, positive[w]);
    Store<V>(q + w * L, negative[w]);
  }
  for (u64 j = 0; i + j < n; ++j) {
    const f64 v = re[i + j];
    (v >= 0.0 ? p[j] : q[j]) += v * v;
  }
  SignedPowers sums{0.0, 0.0};
  for (u64 j = 0; j < kSums; ++j) {
    sums.positive += p[j];
    sums.negative += q[j];
  }
  return sums;
}

__attribute__((target("avx2"))) SignedPowers SumSignedPowersAvx2(u64 n, const f64* re) {
  return SumSignedPowers<vo::lanes::V4>(n, re);
}

SignedPowers SumSignedPowersBaseline(u64 n, const f64* re) { return SumSignedPowers<vo::lanes::V2>(n, re); }

}  // namespace

VO_API ErrorCode SArrFdApplyPhases(u64 n, const f64* in, f64* out, f64 ph0, f64 ph1) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return vo::ApplyPhases(n, in, out, ph0, ph1, avx2);
}

ErrorCode vo::ApplyPhases(u64 n, const f64* in, f64* out, f64 ph0, f64 ph1, bool avx2) {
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
  const f64 theta = ph1 / count;
  const RotationStep step = MakeRotationStep(theta);
  // The angles of the first kChains points by the recurrence, one step at a time; they start
  // the chains.
  f64 c[kChains], s[kChains];
  c[0] = rCos(start);
  s[0] = rSin(start);
  for (u64 j = 1; j < kChains; ++j) {
    c[j] = c[j - 1];
    s[j] = s[j - 1];
    Advance(c[j], s[j], step.a, step.b);
  }
  const RotationStep far = MakeRotationStep(static_cast<f64>(kChains) * theta);
  if (avx2) {
    TurnByChainsAvx2(n, in, out, c, s, far);
  } else {
    TurnByChainsBaseline(n, in, out, c, s, far);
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
  static const bool avx2 = __builtin_cpu_supports("avx2");
  const SignedPowers sums = avx2 ? SumSignedPowersAvx2(n, work) : SumSignedPowersBaseline(n, work);
  // Negative absorption is penalised a hundred times more than positive absorption is rewarded.
  record->current = 100.0 * sums.negative - sums.positive;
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
