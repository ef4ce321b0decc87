// Bayesian VIZA transform: turns the gradient dimension of a diffusion data set into a
// dimension of trial diffusion coefficients. Every spectral column is fitted with a single
// decay A·exp(−D·b) for each trial D; the residuals of a column become a peaked weight over D
// whose height is the column's first-step intensity.
#pragma once

#include "runtime/vo_types.h"

// How the gradient factor b_i of step i is obtained from the b array.
enum : u32 {
  VIZA_B_LINEAR = 1,       // b[0] and b[steps-1] only, b_i evenly spaced
  VIZA_B_SQRT_SPACED = 2,  // b[0] and b[steps-1] only, sqrt(b_i) evenly spaced
  // any other value: b_i = b[i] for every step
};

// data: steps x columns values, row-major by step (data[i*columns + c]).
// out:  nD x columns values, row-major by trial (out[d*columns + c]); used as scratch first.
// D:    nD trial diffusion coefficients in any order; k: sharpness of the distribution.
// Returns 0 (also when there is nothing to do: columns or nD is 0), 14 for a missing data, b
// or D array, 18 for a missing out, 26 for zero steps, fewer than two steps in the linear and
// square-root modes, or sizes whose product cannot be addressed, 0x80001 when the table of the
// trials' model values (nD x steps) cannot be allocated. Nothing is written on failure.
// A trial whose decay underflows to 0 at every step gets amplitude 0 and a zero output row and
// takes no part in its column's residual range.
// Every column's sums run over the steps in their order, so the result does not depend on how
// many columns are transformed together, nor on the vector width the processor offers.
VO_API ErrorCode RArrBayesianVizaTransform(u64 columns, u64 steps, const f64* data, u32 mode, const f64* b, u64 nD,
                                           f64* out, const f64* D, f64 k);

namespace vo {
// The transform with the AVX2 kernel (when the processor has it) or the SSE2 baseline kernel
// whatever the processor offers; the tests run both.
ErrorCode BayesianVizaTransform(u64 columns, u64 steps, const f64* data, u32 mode, const f64* b, u64 nD, f64* out,
                                const f64* D, f64 k, bool avx2);
}  // namespace vo
