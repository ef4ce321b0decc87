// Savitzky-Golay filters: least-squares polynomial smoothing and differentiation of evenly
// sampled data, with coefficient sets computed on demand from the normal equations of the
// power basis for any window, order, derivative and evaluation offset; and two estimates of
// the noise level of such data.
//
// A window of N points with polynomial order P, derivative order k and offset delta (in
// samples, positive toward higher indexes) has the abscissae x_i = i - (N - 1)/2 - delta, so
// the polynomial is evaluated at window position (N - 1)/2 + delta. Its coefficient set c
// gives the k-th derivative there as sum c_i y_i (one sample step as the abscissa unit).
//
// Statuses: 14 missing input, 18 missing output, 26 an illegal window (a derivative above
// the order, or fewer points than the order needs, which leaves the normal equations
// singular), 0x80001 no memory.
#pragma once

#include "runtime/vo_types.h"

// Flags of the smoothing routines.
enum : u32 {
  SG_KEEP_WINDOW = 1,         // RArrSavitskyGolay: use the caller's order and points as given
  SG_UNSCALED_DERIVATIVE = 2  // keep the k-th derivative instead of dividing it by k!
};

// The N coefficients of a set, with their Euclidean norm in *norm; null when k > P, when N
// is at most P (singular normal equations) or when an allocation fails.
VO_API f64* RArrNewSGcoeff(u64 k, u64 N, u64 P, f64 delta, f64* norm);
// Window for derivative k and a width: *order = k + 3, points = (k + 3 + floor(1 + |width|))
// made odd.
VO_API u64 RArrSGpoints(u64 k, f64 width, u64* order);
// Filters n samples with off-centre sets at the ends (in and out may be one array). *norm
// ends as the norm of the last set made; *centre (optional) receives the middle coefficient
// of the central set.
VO_API ErrorCode RArrSavitskyGolayEx(u64 n, const f64* in, f64* out, f64* norm, f64 delta, u64 k, u64 P,
                                     u64 N, u32 flags, f64* centre);
// One set convolved over the array with the end samples repeated.
VO_API ErrorCode RArrSavitskyGolay(u64 n, const f64* in, f64* out, f64 width, u64 k, u64* order, u64* points,
                                   f64* norm, u32 flags, f64 delta);
// Noise standard deviation from the residual of a smoothing of order P over N points, with
// `passes` clipping passes at `factor` sigma; smoothOut (optional, may be data) receives the
// smoothed curve.
VO_API ErrorCode RArrNoiseEstimateBySavitskyGolay(u64 n, const f64* data, f64* noise, f64* smoothOut, u64 P, u64 N,
                                                  u64 passes, f64 factor);
// Noise standard deviation from the sorted first and eighth differences; correct != 0 adds
// the correlation correction. 14 when n < 16.
VO_API ErrorCode RArrNoiseEstimateBySorting(u64 n, const f64* data, f64* noise, u64 correct);

namespace vo {

// Library-internal form of RArrNewSGcoeff that tells why no set was made.
f64* NewSGcoefficients(u64 k, u64 N, u64 P, f64 delta, f64* norm, u32* status);

}  // namespace vo
