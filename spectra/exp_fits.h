// Fits of decays: single exponentials and Gaussians found by a one-dimensional search over the
// rate with the amplitude (and offset) solved linearly, a multi-exponential fit by the
// minimiser, and a multi-exponential fit that chooses its own number of components.
#pragma once

#include "runtime/vo_types.h"
#include "spectra/fit_engine.h"

// Flag bits of MultiExpFit and MultiExpAutoFit (and of InverseLaplaceTransform, which shares
// the first three). Bits 0-15 select the residual norm (FitResidualNorm); with bit 0 or bit 2
// set the largest term is taken instead of the sum. Bit 31 asks for event-63 reports.
enum : u32 {
  EXPFIT_HOLD_OFFSET = 0x10000,    // the offset keeps its given value
  EXPFIT_START_VALUES = 0x20000,   // start values are set by the fit, not taken from the caller
  EXPFIT_SCALE_DATA = 0x40000,     // the data are divided by y[0] - y[n-1] during the fit
  EXPFIT_WEIGHT_SPACING = 0x80000, // each residual term is weighted by its abscissa spacing
};

// The single-rate fits over the points first..last of x and y:
//   MonoExp2ParFit   y = A exp(-k x)        MonoExp3ParFit   y = A exp(-k x) + C
//   MonoGaus2ParFit  y = A exp(-k x^2)      MonoGaus3ParFit  y = A exp(-k x^2) + C
// dk is the rate's uncertainty and p the runs p-value of the residual signs (both may be
// null). The caller's x is never changed: the search runs on a scaled copy. Statuses: 2 when
// every |x| of the range is 0 (nothing written); too few points (fewer than 2, or 3 for the
// three-parameter forms): k = dk = 1e-6, A = C = 0, p untouched, status 71 (two parameters)
// or 26 (three parameters); 22 for missing x or y, 18 for a missing k, A or C; 0x80001
// without memory for the copy.
VO_API ErrorCode MonoExp2ParFit(const f64* x, const f64* y, u64 first, u64 last, f64* k, f64* dk, f64* A, f64* p);
VO_API ErrorCode MonoExp3ParFit(const f64* x, const f64* y, u64 first, u64 last, f64* k, f64* dk, f64* A, f64* C,
                                f64* p);
VO_API ErrorCode MonoGaus2ParFit(const f64* x, const f64* y, u64 first, u64 last, f64* k, f64* dk, f64* A, f64* p);
VO_API ErrorCode MonoGaus3ParFit(const f64* x, const f64* y, u64 first, u64 last, f64* k, f64* dk, f64* A, f64* C,
                                 f64* p);

// y = offset + sum_j a_j exp(-r_j x) with m components, by the downhill simplex over the
// offset, the amplitudes (kept non-negative) and the logarithms of the rates. rms and
// residuals (model - y) are written when given. Returns the minimiser's status with 73
// counted as success; another failure leaves the arrays in the fit's scaled form. 22 for
// missing x or y or n = 0, 21 for missing a, r or offset or m = 0.
VO_API ErrorCode MultiExpFit(u32 flags, u64 n, const f64* x, const f64* y, u64 m, f64* a, f64* r, f64* offset,
                             f64* rms, f64* residuals, FitObserver observer);
// MultiExpFit with the number of components chosen here: components are added while each one
// lowers the rms to 0.85 of what it was, up to *count (the number the arrays hold); *count
// receives the number found (0 after a failed refit). *count = 0 gives 25 and writes nothing.
// The last argument is not used.
VO_API ErrorCode MultiExpAutoFit(u32 flags, u64 n, const f64* x, const f64* y, u64* count, f64* a, f64* r,
                                 f64* offset, f64* rms, f64* residuals, FitObserver observer, void* unused);
// The objective of MultiExpFit. FitData words: 1 = n, 2 = x, 3 = y, 11 = the scale;
// parameters offset, a_0 .. a_(m-1), ln r_0 .. ln r_(m-1). A negative amplitude is set to 0.
VO_API u32 MultiExpObjective(FitEngine* record);

namespace vo {

// The status of the single-rate fits when every abscissa of the range is 0.
inline constexpr ErrorCode FIT_ERR_ZERO_ABSCISSA = VO_ERR_CANNOT_START_APP;

}  // namespace vo
