// Baseline correction. RArrAblativeBc takes a smooth baseline off a real array by repeated
// exponential smoothing from both ends, keeping the lower of the two smoothings at each point
// so that peaks are cut away from the estimate. SArrPcBc finds the zero- and first-order
// phase and a polynomial or Fourier-series baseline of a spectrum together, by minimising a
// histogram score.
#pragma once

#include "runtime/vo_types.h"
#include "spectra/fit_engine.h"

VO_API ErrorCode RArrAblativeBc(u64 n, f64* data, f64* baseline, u64 width, u64 passes);
