#include "spectra/phasing.h"

#include <cstring>

#include "runtime/memory.h"
#include "scalar/elementary.h"
#include "runtime/special_reals.h"
#include "spectra/sarr.h"
#include "realarray/vector_lanes.h"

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

// The chains of a turn of n points by (ph0, ph1): their angles at the first kChains points, by
// the one-step recurrence from the first point's angle, and the rotation of kChains steps.
struct Chains {
  f64 c[kChains], s[kChains];
  vo::RotationStep far;
};

Chains StartChains(u64 n, f64 ph0, f64 ph1) {
  const f64 count = static_cast<f64>(n);
  const f64 start = ph0 - 0.5 * ph1;
  const f64 theta = ph1 / count;
  const vo::RotationStep step = vo::MakeRotationStep(theta);
  Chains chains;
  chains.c[0] = rCos(start);
  chains.s[0] = rSin(start);
  for (u64 j = 1; j < kChains; ++j) {
    chains.c[j] = chains.c[j - 1];
    chains.s[j] = chains.s[j - 1];
    Advance(chains.c[j], chains.s[j], step.a, step.b);
  }
  chains.far = vo::MakeRotationStep(static_cast<f64>(kChains) * theta);
  return chains;
}

// A turn by a first-order phase below the resolution of n points is a turn by ph0 alone.
bool ZeroOrderOnly(u64 n, f64 ph1) { return static_cast<f64>(n) * ___EpsReal > rAbs(ph1); }

// Points [0, n) turned by the chains. The turned points go to a visitor instead of memory:
// visit.Vector(i, w, re, im, c, s) gets the L points from i, which chain vector w turns by
// (c, s); visit.Point(i, re, im, c, s) one point of the tail that no full round of chains
// reaches.
template <class V, class Visitor>
[[gnu::always_inline]] inline void TurnByChains(u64 n, const f64* in, const Chains& chains, Visitor& visit) {
  constexpr u64 L = kLanes<V>, kVectors = kChains / L;
  V c[kVectors], s[kVectors];
  for (u64 w = 0; w < kVectors; ++w) {
    c[w] = Load<V>(chains.c + w * L);
    s[w] = Load<V>(chains.s + w * L);
  }
  const V a = Splat<V>(chains.far.a), b = Splat<V>(chains.far.b);
  u64 i = 0;
  for (; i + kChains <= n; i += kChains) {
    for (u64 w = 0; w < kVectors; ++w) {
      visit.Vector(i + w * L, w, Load<V>(in + i + w * L), Load<V>(in + n + i + w * L), c[w], s[w]);
      Advance(c[w], s[w], a, b);
    }
  }
  f64 cRest[kChains], sRest[kChains];
  for (u64 w = 0; w < kVectors; ++w) {
    Store<V>(cRest + w * L, c[w]);
    Store<V>(sRest + w * L, s[w]);
  }
  for (u64 j = 0; i + j < n; ++j) visit.Point(i + j, in[i + j], in[n + i + j], cRest[j], sRest[j]);
}

// Writes the turned points; out may be the block in (each point is read before it is written).
template <class V>
struct StoreTurned {
  u64 n;
  f64* out;
  [[gnu::always_inline]] void Vector(u64 i, u64, V re, V im, V c, V s) {
    Store<V>(out + i, re * c - im * s);
    Store<V>(out + n + i, re * s + im * c);
  }
  void Point(u64 i, f64 re, f64 im, f64 c, f64 s) {
    out[i] = re * c - im * s;
    out[n + i] = re * s + im * c;
  }
};

// The sums of re^2 over the turned points with re >= 0 and over the others (NaN among them).
// Point i goes to running sum i mod kSums of its sign, and the running sums are added up at
// the end in their order: one running sum would be a chain of dependent additions that takes
// longer than turning the points does. Nothing is written to memory, and both kernels give
// the same sums.
struct SignedPowers {
  f64 positive, negative;
};

constexpr u64 kSums = 8;

template <class V>
struct SumTurnedPowers {
  static constexpr u64 L = kLanes<V>, kSumVectors = kSums / L;
  V positive[kSumVectors], negative[kSumVectors];

  SumTurnedPowers() {
    for (u64 k = 0; k < kSumVectors; ++k) positive[k] = negative[k] = Splat<V>(0.0);
  }
  // Chain vector w of a round starts at a multiple of kChains, so its points go to the running
  // sums of vector w mod kSumVectors, lane by lane.
  [[gnu::always_inline]] void Vector(u64, u64 w, V re, V im, V c, V s) {
    const V zero = Splat<V>(0.0);
    const V v = re * c - im * s, power = v * v;
    const auto atOrAbove = v >= zero;
    positive[w % kSumVectors] += atOrAbove ? power : zero;
    negative[w % kSumVectors] += atOrAbove ? zero : power;
  }
  // Adding 0 leaves a running sum as it is, so a tail point adds to its own sum only.
  void Point(u64 i, f64 re, f64 im, f64 c, f64 s) {
    const f64 v = re * c - im * s;
    f64 running[kSums];
    V* sums = v >= 0.0 ? positive : negative;
    std::memcpy(running, sums, sizeof running);
    running[i % kSums] += v * v;
    std::memcpy(sums, running, sizeof running);
  }
  SignedPowers Total() const {
    f64 p[kSums], q[kSums];
    std::memcpy(p, positive, sizeof p);
    std::memcpy(q, negative, sizeof q);
    SignedPowers sums{0.0, 0.0};
    for (u64 k = 0; k < kSums; ++k) {
      sums.positive += p[k];
      sums.negative += q[k];
    }
    return sums;
  }
};

// Each kernel compiled for its target; vectors wider than 16 bytes stay inside their target's
// code.
template <class V>
[[gnu::always_inline]] inline void Turn(u64 n, const f64* in, f64* out, const Chains& chains) {
  StoreTurned<V> store{n, out};
  TurnByChains<V>(n, in, chains, store);
}

template <class V>
[[gnu::always_inline]] inline SignedPowers TurnedPowers(u64 n, const f64* in, const Chains& chains) {
  SumTurnedPowers<V> sums;
  TurnByChains<V>(n, in, chains, sums);
  return sums.Total();
}

__attribute__((target("avx512f"))) void TurnAvx512(u64 n, const f64* in, f64* out, const Chains& chains) {
  Turn<vo::lanes::V8>(n, in, out, chains);
}

__attribute__((target("avx2"))) void TurnAvx2(u64 n, const f64* in, f64* out, const Chains& chains) {
  Turn<vo::lanes::V4>(n, in, out, chains);
}

void TurnBaseline(u64 n, const f64* in, f64* out, const Chains& chains) { Turn<vo::lanes::V2>(n, in, out, chains); }

__attribute__((target("avx512f"))) SignedPowers TurnedPowersAvx512(u64 n, const f64* in, const Chains& chains) {
  return TurnedPowers<vo::lanes::V8>(n, in, chains);
}

__attribute__((target("avx2"))) SignedPowers TurnedPowersAvx2(u64 n, const f64* in, const Chains& chains) {
  return TurnedPowers<vo::lanes::V4>(n, in, chains);
}

SignedPowers TurnedPowersBaseline(u64 n, const f64* in, const Chains& chains) {
  return TurnedPowers<vo::lanes::V2>(n, in, chains);
}

// The turn by ph0 alone: one angle for every point.
template <class Visitor>
void TurnByOneAngle(u64 n, const f64* in, f64 ph0, Visitor& visit) {
  const f64 c = rCos(ph0), s = rSin(ph0);
  for (u64 i = 0; i < n; ++i) visit.Point(i, in[i], in[n + i], c, s);
}

}  // namespace

VO_API ErrorCode SArrFdApplyPhases(u64 n, const f64* in, f64* out, f64 ph0, f64 ph1) {
  return vo::ApplyPhases(n, in, out, ph0, ph1, vo::WidestKernel());
}

ErrorCode vo::ApplyPhases(u64 n, const f64* in, f64* out, f64 ph0, f64 ph1, Kernel kernel) {
  if (!in || n == 0) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (rIsNAN(ph0) || rIsNAN(ph1)) return VO_ERR_ILLEGAL_ARGUMENT;
  if (ZeroOrderOnly(n, ph1)) {
    StoreTurned<f64> store{n, out};
    TurnByOneAngle(n, in, ph0, store);
    return VO_OK;
  }
  const Chains chains = StartChains(n, ph0, ph1);
  switch (kernel) {
    case Kernel::kAvx512:
      TurnAvx512(n, in, out, chains);
      break;
    case Kernel::kAvx2:
      TurnAvx2(n, in, out, chains);
      break;
    case Kernel::kSse2:
      TurnBaseline(n, in, out, chains);
      break;
  }
  return VO_OK;
}

ErrorCode vo::PhaseScore(u64 n, const f64* in, f64 ph0, f64 ph1, Kernel kernel, f64* score) {
  if (!in || n == 0) return VO_ERR_MISSING_INPUT;
  if (rIsNAN(ph0) || rIsNAN(ph1)) return VO_ERR_ILLEGAL_ARGUMENT;
  SignedPowers sums;
  if (ZeroOrderOnly(n, ph1)) {
    SumTurnedPowers<f64> sum;
    TurnByOneAngle(n, in, ph0, sum);
    sums = sum.Total();
  } else {
    const Chains chains = StartChains(n, ph0, ph1);
    sums = kernel == Kernel::kAvx512 ? TurnedPowersAvx512(n, in, chains)
           : kernel == Kernel::kAvx2 ? TurnedPowersAvx2(n, in, chains)
                                     : TurnedPowersBaseline(n, in, chains);
  }
  // Negative absorption is penalised a hundred times more than positive absorption is rewarded.
  *score = 100.0 * sums.negative - sums.positive;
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
  const f64 ph1 = *record->params[0], ph0 = *record->params[1];
  return vo::PhaseScore(n, spectrum, -ph0, -ph1, vo::WidestKernel(), &record->current);
}

namespace {

// The objective reads word 1 (n) and word 2 (the spectrum) of the record's data; it turns the
// points without writing them anywhere.
ErrorCode RefinePhases(u64 n, const f64* s, f64* ph0, f64* ph1) {
  FitData data;
  FitDataInit(&data);
  vo::FitWord(data, 1) = n;
  vo::FitWord(data, 2) = vo::AddressWord(s);
  FitEngine engine{};
  FitEngineInit(&engine, 0, nullptr, &data);
  engine.step = 1.0;
  engine.tolerance = 1e-5;
  engine.cap = 1000;
  f64* params[2] = {ph1, ph0};
  const u64 free[2] = {vo::AddressWord(ph1), vo::AddressWord(ph0)};
  ErrorCode status = FitEngineSetup(&engine, 0, 2, params, free, &SArrFdPhaseObjective);
  if (!status) status = FitEngineRun(&engine, FIT_METHOD_SIMPLEX);
  FitEngineFree(&engine);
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
