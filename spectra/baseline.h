// Baseline correction. RArrAblativeBc takes a smooth baseline off a real array by repeated
// exponential smoothing from both ends, keeping the lower of the two smoothings at each point
// so that peaks are cut away from the estimate. SArrPcBc finds the zero- and first-order
// phase and a polynomial or Fourier-series baseline of a spectrum together, by minimising a
// histogram score. BaselineOffSignal fits a Chebyshev baseline by least squares only where a
// spectrum carries no signal.
#pragma once

#include "runtime/vo_types.h"
#include "spectra/fit_engine.h"

VO_API ErrorCode RArrAblativeBc(u64 n, f64* data, f64* baseline, u64 width, u64 passes);

enum : u64 {
  PCBC_CORRECTED = 1,     // out receives the corrected spectrum, otherwise the baseline
  PCBC_CHEBYSHEV = 2,     // Chebyshev baseline, otherwise a Fourier series
  PCBC_KEEP_PHASES = 4,   // the phases are not corrected
  PCBC_NO_BASELINE = 8,   // no baseline
  PCBC_FIXED_ENDS = 16,   // internal: the constant and linear terms are no longer fitted to the ends
};

VO_API ErrorCode SArrPcBc(u64 n, const f64* in, f64* out, u64 flags, f64* ph0, f64* ph1, u64 ncoef, f64 noise);

// Working record of SArrPcBc, handed to the minimiser as its user data.
struct PcBcState {
  u64 n;
  u64 flags;
  const f64* in;
  f64* out;
  f64 S;            // the baseline unit: ten times the noise level
  f64 binWidth;     // a quarter of the noise level
  u64 bins;         // B
  f64* histogram;   // B real-part counts, then B imaginary-part counts
  f64 edgeFraction; // 0: the histogram takes every point
  f64* weights;     // B real weights, then B imaginary weights
  u64 leftCentre, leftFirst, leftLast;
  u64 rightCentre, rightFirst, rightLast;
};

namespace vo {

// RArrAblativeBc on count arrays of n points, each corrected in place, with the same values
// bit for bit as one call per array; the arrays run side by side (AVX2 kernel when avx2, else
// the SSE2 one), which hides the latency of each array's chains of smoothing.
ErrorCode AblativeBcOfArrays(u64 count, u64 n, f64* const* data, u64 width, u64 passes, bool avx2);

// Parts of SArrPcBc, open to the tests. The minimiser's parameters are ph0, ph1, then m real
// and m imaginary baseline coefficients in units of S.
ErrorCode PcBcApply(PcBcState& state, f64 ph0, f64 ph1, f64* coefficients, u64 m);
u32 PcBcObjective(FitEngine* record);
ErrorCode PcBcHistogramWeights(u64 bins, f64* weights);

// The smooth baseline of the n-point SArr s, fitted only where it carries no signal: per half,
// the least-squares Chebyshev series of m terms in the abscissa of SArrPcBc's Chebyshev
// baseline, over the points whose signal flag is 0 (SArrFindSignalRegions). baseline receives
// both halves (2n values), noise the spread of the real baseline points about it (clipped at
// three spreads, so that the wings of tall lines do not count). With too few baseline points
// to tell a series of m terms (the fit runs on at most 1024 runs of points; no more runs that
// hold baseline points than m), the baseline is zero and the noise 0. m of 0 or above 1024:
// VO_ERR_ILLEGAL_ARGUMENT.
ErrorCode BaselineOffSignal(u64 n, const f64* s, const u32* signal, u64 m, f64* baseline, f64* noise);

}  // namespace vo
