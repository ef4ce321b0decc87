// Baseline correction. RArrAblativeBc takes a smooth baseline off a real array by repeated
// exponential smoothing from both ends, keeping the lower of the two smoothings at each point
// so that peaks are cut away from the estimate. SArrPcBc finds the zero- and first-order
// phase and a polynomial or Fourier-series baseline of a spectrum together, by minimising a
// histogram score. OffSignalFit fits a Chebyshev baseline by least squares only where a
// spectrum carries no signal, with no more terms than the width free of signal carries.
#pragma once

#include <vector>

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

// The smooth baseline of n-point spectra (SArr, both halves) fitted only where they carry no
// signal: per half, the least-squares Chebyshev series in the abscissa of SArrPcBc's Chebyshev
// baseline over the points whose signal flag is 0 (SArrFindSignalRegions). The fit runs on the
// means of at most 1024 runs of points. Plan chooses the number of terms once for every
// spectrum of those flags (which must outlive the plan): at most m, fewer where the baseline
// points lie in islands too far apart to carry m terms (the fit would magnify an error at the
// islands far more in the gaps than on a spectrum free of lines), none without two runs that
// hold baseline points. m of 0 or above 1024: VO_ERR_ILLEGAL_ARGUMENT.
struct OffSignalFit {
  ErrorCode Plan(u64 n, const u32* signal, u64 m);
  // baseline receives both halves (2n values; zero without terms), noise the spread of the real
  // baseline points about it (clipped at three spreads, so that the wings of tall lines do not
  // count; 0 without terms). Either may be null, not both.
  ErrorCode Fit(const f64* s, f64* baseline, f64* noise);
  // The two halves' coefficients of the fit to s (terms each; none without terms), and the
  // series of k terms they give at every point: both halves into 2n values, or the real one
  // alone into n values when cIm is null.
  ErrorCode Coefficients(const f64* s, f64* cRe, f64* cIm) const;
  void Evaluate(const f64* cRe, const f64* cIm, f64* baseline, u64 k) const;
  // The series of k terms of both halves taken from s (2n values) in place.
  void Subtract(const f64* cRe, const f64* cIm, u64 k, f64* s) const;
  // The least-squares sums of s for the planned terms: per half, each term summed with the
  // values of the baseline points (the coefficients of k terms are InverseFor(k) times the
  // first k sums), and the sum of squares of the real half's baseline points (may be null).
  ErrorCode Sums(const f64* s, f64* bRe, f64* bIm, f64* squares) const;
  // The inverse normal matrix (k x k) of the series of k terms, k up to the planned terms;
  // empty for a singular one.
  std::vector<f64> InverseFor(u64 k) const;
  // The points that take part in the fit.
  u64 BaselinePoints() const;

  u64 n = 0, asked = 0, terms = 0;
  u64 width = 0, runs = 0;  // points per run, runs
  const u32* flags = nullptr;
  std::vector<f64> x, weight;  // per run: mean abscissa and number of baseline points
  std::vector<f64> inverse;    // of the normal matrix of the chosen series
  std::vector<f64> residual;   // work of a fit that reads the noise level

 private:
  f64 Amplification(const f64* at, const f64* w, u64 k, std::vector<f64>* inverseOut) const;
};

// OffSignalFit planned and fitted once.
ErrorCode BaselineOffSignal(u64 n, const f64* s, const u32* signal, u64 m, f64* baseline, f64* noise);

// Lines of a spectrum's real half y that stand above its local baseline, and the noise level.
// The local baseline runs through the medians of the points not flagged in segments of n/128
// points (at least 16), linearly between the segments' centres: it follows a baseline that
// changes over a few segments (a ripple of several periods, a hump), and a segment's median is not
// pulled by the lines in it as long as they hold fewer than half of its points. The noise level
// is the spread of the points not flagged below that baseline (lines and their wings stand
// above it, the noise alone goes below): their median distance below, over that of a normal
// variable. Points more than `raisedBy` noise levels above it are flagged as lines, and the
// search repeats on the points left, until few are flagged or after `passes` passes: a line
// many points wide, which is hardly steep anywhere, stands out as a whole, where a search for
// steep points finds its flanks at most. flags: 1 for a line, 0 for the baseline; they are
// added to. Returns the noise level (0 when no segment has points left); a `known` level above 0
// that is lower (read where the lines' wings lift fewer points) is taken instead.
f64 FlagLinesAboveLocalBaseline(u64 n, const f64* y, u32* flags, f64 raisedBy, u64 passes, f64 known = 0.0);

}  // namespace vo
