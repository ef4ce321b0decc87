// Inverse Laplace transforms: the distribution of decay rates behind a decay curve
//   y(x) = offset + sum_k a_k exp(-r_k x)
// on a fixed grid of rates r_k, found by a regularised non-negative fit with the minimiser or
// by a truncated-SVD solution, with the forward sum and a kernel builder.
#pragma once

#include "runtime/vo_types.h"
#include "spectra/fit_engine.h"

enum : u64 {
  ILT_MODEL_REGULARISED = 1,  // the one model InverseLaplaceTransform offers
};

// Flags of NewLaplaceKernel: a non-zero units digit asks for a logarithmic abscissa grid, a
// non-zero tens digit for a logarithmic rate grid.

// The regularised transform: the amplitudes (non-negative, held as logarithms during the fit)
// and the offset that fit the decay, with a roughness penalty whose two weights follow the
// data misfit. The two first and two last amplitudes are pinned at 1e-5 (in the scaled
// units). Flags as MultiExpFit's: EXPFIT_HOLD_OFFSET, EXPFIT_START_VALUES (the offset from
// y[n-1], every amplitude (y[0] - y[n-1])/m), EXPFIT_SCALE_DATA, the residual norm in bits
// 0-15 and event-63 reports in bit 31. observerWord becomes FitData word 14; observer and
// observerData go into the minimiser record. Residuals are y - model. A model other than 1
// gives 11 before anything is written; 22 for missing x or y or n = 0, 21 for missing rates,
// amplitudes or offset or m = 0. A failed run (73 counts as success) leaves the amplitudes as
// scaled logarithms.
VO_API ErrorCode InverseLaplaceTransform(u64 model, u32 flags, u64 n, const f64* x, const f64* y, u64 m,
                                         const f64* rates, f64* amplitudes, f64* offset, void* observerWord,
                                         f64* residuals, FitObserver observer, void* observerData);
// The objective of InverseLaplaceTransform. FitData words: 1 = n, 2 = x, 3 = y, 4 = m,
// 5 = the log-amplitudes, 6 = the rates, 7 = an optional n x m table of exp(-r_k x_i)
// (row-major by point; 0 computes the exponentials), 11 = the scale, 12 and 13 = the two
// regularisation weights (as f64 bits, set at the first evaluation of every run), 14 = a word
// for the observer. Parameters: the offset, then the m log-amplitudes.
VO_API u32 IltObjective(FitEngine* record);
// Least-squares solution of K a = y with K(i, k) = exp(-r_k x_i), singular values below
// threshold times the largest dropped; fit (when given) receives K a. 22 for missing x, y,
// rates or amplitudes or an empty shape; 0x80001 without memory; the solver's status.
VO_API ErrorCode LaplaceInverseBySVD(const f64* x, const f64* y, u64 n, const f64* rates, u64 m, f64* amplitudes,
                                     f64 threshold, f64* fit);
// out[i] = sum_k a_k exp(-r_k x_i) + offset. n = 0: 0; missing x, amplitudes or rates: 22;
// missing out: 18.
VO_API ErrorCode RArrLaplaceDecay(u64 n, f64* out, const f64* x, u32 m, const f64* amplitudes, const f64* rates,
                                  f64 offset);
// Fills x (n values from xLo to xHi) and rates (m values from rLo to rHi) as linear or
// logarithmic grids (flags above) and returns a new block of n x m values holding
// exp(-x_i r_k) at index i m + k; the caller releases it with RMatKill. A one-point grid is its
// first value. Null when rates or x is missing, m or n is 0, xLo > xHi, rLo > rHi, a
// logarithmic grid has a bound that is not positive, or memory runs out.
VO_API f64* NewLaplaceKernel(f64* rates, u32 m, f64 rLo, f64 rHi, f64* x, u32 n, f64 xLo, f64 xHi, u32 flags);
