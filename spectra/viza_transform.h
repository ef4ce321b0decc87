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

// Where the transform puts its result: into out (nD x columns, as the exported routine does),
// or tile by tile into a buffer of nD x kVizaTileColumns values, each finished tile of the
// columns [first, last) handed to take (column first + j of trial d at tile[d x stride + j]),
// so that a caller can put the values in place without a whole nD x columns array.
constexpr u64 kVizaTileColumns = 256;
struct VizaOutput {
  f64* out = nullptr;
  f64* tile = nullptr;
  void (*take)(void* context, u64 first, u64 last, const f64* tile, u64 stride) = nullptr;
  void* context = nullptr;
};

// The transform with the AVX2 kernel (when the processor has it) or the SSE2 baseline kernel
// whatever the processor offers; the tests run both. Both outputs get the same bits.
ErrorCode BayesianVizaTransform(u64 columns, u64 steps, const f64* data, u32 mode, const f64* b, u64 nD, f64* out,
                                const f64* D, f64 k, bool avx2);
ErrorCode BayesianVizaTransform(u64 columns, u64 steps, const f64* data, u32 mode, const f64* b, u64 nD,
                                const f64* D, f64 k, bool avx2, const VizaOutput& output);

}  // namespace vo
