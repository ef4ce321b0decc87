// Zero- and first-order phase of a spectrum (an SArr in transform order, zero frequency at
// index n/2): applying a pair of phases, the phase of the strongest point, and an automatic
// estimate that refines the local phase with the minimiser.
//
// Point i is turned by phi_i = ph0 - ph1/2 + i*ph1/n: ph0 is the phase at the centre point and
// the first order runs from -ph1/2 at the first point to just under +ph1/2 at the last. An
// estimate describes the phase a spectrum has; applying the negated pair removes it.
#pragma once

#include "runtime/vo_types.h"
#include "spectra/fit_engine.h"
#include "realarray/simd_kernel.h"

enum : u32 {
  FD_PHASE_LOCAL = 1,    // the phase of the strongest point only
  FD_PHASE_REFINED = 2,  // the local phase refined by the minimiser
};

VO_API ErrorCode SArrFdApplyPhases(u64 n, const f64* in, f64* out, f64 ph0, f64 ph1);
VO_API f64 SArrFdLocalPhase(u64 n, const f64* s, u64* index, u64 first, u64 last);
VO_API ErrorCode SArrFdCalcPhases(u64 n, const f64* s, u32 mode, f64* ph0, f64* ph1);
VO_API u32 SArrFdPhaseObjective(FitEngine* record);

namespace vo {

// Turns an angle step theta into the pair (a, b) = (1 - cos theta, sin theta) of the rotation
// recurrence C' = C - (C*a + S*b), S' = S - (S*a - C*b). The first term is formed as
// 2 sin^2(theta/2), which keeps its precision for small steps and is right for any step.
struct RotationStep {
  f64 a;
  f64 b;
};
RotationStep MakeRotationStep(f64 theta);

// SArrFdApplyPhases with the given form of its kernel (one the processor runs); the tests run
// every form.
ErrorCode ApplyPhases(u64 n, const f64* in, f64* out, f64 ph0, f64 ph1, Kernel kernel);
// The score SArrFdPhaseObjective minimises, for the spectrum turned by (ph0, ph1): 100 times the
// sum of the squared negative real parts less that of the others. The points are turned as
// ApplyPhases turns them, bit for bit, but only summed, never stored.
ErrorCode PhaseScore(u64 n, const f64* in, f64 ph0, f64 ph1, Kernel kernel, f64* score);

}  // namespace vo
