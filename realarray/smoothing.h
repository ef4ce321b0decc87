// Signal shaping on equally spaced samples: the sliding weighted sum with the end samples
// repeated past the edges, Gaussian smoothing with its width given as a half width at half
// height in samples (or, negative, as a fraction of the array), clipping and soft
// thresholding against a level, the normalised autocorrelation, and the nodes and weights of
// Gauss-Legendre quadrature on an interval.
//
// Count first; the output may be the input itself. Statuses: 14 a missing input, 18 a
// missing output, 0x80001 no memory for a work array.
#pragma once

#include "runtime/vo_types.h"

// out[i] = sum over k of h[k] in[i - (m-1)/2 + k], positions before 0 reading in[0] and
// positions past the end reading in[n-1]. m = 0 or n = 0 does nothing.
VO_API ErrorCode RArrConvolute(u64 n, const f64* in, f64* out, u64 m, const f64* h);
// Gaussian smoothing; a width below 0.01 samples (after the fraction rule) copies.
VO_API ErrorCode RArrGaussConvolution(u64 n, const f64* in, f64 width, f64* out);
// Gaussian smoothing; widths from -0.001/n to 0.001 copy.
VO_API ErrorCode RArrGaussSmooth(u64 n, const f64* in, f64* out, f64 width);
// Element-wise clipping against t by mode: 0 t above t (upper clip); 1 0 above t, else x - t;
// 2 t below t (lower clip); 3 0 below t, else x - t; 4 clamp to [-t, t]; 5 soft threshold
// (x - t above t, x + t below -t, else 0; NaN gives 0). Modes 6 and up leave out untouched.
VO_API ErrorCode RArrClip(u64 mode, u64 n, const f64* in, f64* out, f64 t);
// out[k] = (sum over i < n - k of x_i x_(i+k)) / (n - k).
VO_API ErrorCode RArrAutoCorr(u64 n, const f64* x, f64* out);
// The n-point Gauss-Legendre rule on [a, b]: nodes ascending from a towards b, and weights.
VO_API void RArrGaussLegendrePoints(f64 a, f64 b, u64 n, f64* nodes, f64* weights);

// In-place twins.
VO_API ErrorCode RArrIpClip(u64 mode, u64 n, f64* arr, f64 t);
VO_API ErrorCode RArrIpGaussSmooth(u64 n, f64* arr, f64 width);
