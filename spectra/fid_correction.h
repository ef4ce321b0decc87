// Work on a free induction decay (a time-domain SArr, point 0 at time 0) before or instead of
// the Fourier transform: removal of the digital filter's delay, estimation and removal of a
// time-dependent phase, phase unwrapping, and the mean decay time and line width of a decay.
#pragma once

#include "runtime/vo_types.h"

// Removes a group delay of d points: the first d points mirror the filter's leading response,
// which is subtracted from the d points after it before everything moves d points to the
// left; the last d points become 0. d = 0 writes nothing. out may be in: the FID is then
// corrected where it stands. 14 for a missing in or n < 2, 18 for a missing out, 26 when
// d >= n/2.
VO_API ErrorCode SArrCorrectBrukerFid(u64 n, const f64* in, f64* out, u64 d);

// Fits the phase of the points first..last as a polynomial of ncoef coefficients in the offset
// u = i - first, weighted by the magnitudes. 14 for a missing s or coef or ncoef = 0, 26 when
// the window has fewer than ncoef points; otherwise the status of the least-squares fit.
VO_API ErrorCode SArrTdPhasorCalcCoefs(u64 n, const f64* s, u64 ncoef, f64* coef, u64 first, u64 last);

// Rotates every point i of in by minus the phase polynomial at u = i - first into out (only the
// window's first index is used). 14 for a missing in or coef or ncoef = 0, 18 for a missing out.
VO_API ErrorCode SArrTdPhasorApplyCoefs(u64 n, const f64* in, f64* out, u64 ncoef, const f64* coef, u64 first,
                                        u64 last);

// Unwraps a phase array so that every step between neighbours lies in (-pi, pi); in = out is
// allowed. 22 for a missing in, 18 for a missing out.
VO_API ErrorCode RArrRegularizePhase(u64 n, const f64* in, f64* out);

// Mean decay time of a decay in points, refined over shrinking windows. For a spectrum
// (isSpectrum non-zero) the first half of its inverse transform is measured. truncated, when
// given, tells whether the decay is not well contained in the record. 14 for a missing s or a
// record of zeros, 18 for a missing decay, 26 for n < 2 (and the transform's status for a
// spectrum whose length it refuses), 15 for infinite or NaN points.
VO_API ErrorCode SArrMeanDecayInPoints(u64 n, const f64* s, u8 isSpectrum, f64* decay, u8* truncated);

// The decay of a time-domain array in axis units, x0 and x1 being the axis values of its first
// and last point; ___NAN when the measurement fails.
VO_API f64 SArrMeanDecayInPhysicalUnits(u64 n, const f64* s, f64 x0, f64 x1, u8* truncated);

// n/(pi·decay); ___NAN when the measurement fails.
VO_API f64 SArrMeanLineWidthInPoints(u64 n, const f64* s, u8 isSpectrum);
