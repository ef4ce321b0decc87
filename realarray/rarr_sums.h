// Plain and power sums, signed power sums, two norms, the product, the root mean square,
// value ranges with the indexes of their extremes, a tolerance count and the mean m-th
// difference of real arrays. The count comes first; a missing or empty array is reported
// through the result (___NAN unless a routine says otherwise).
#pragma once

#include "runtime/vo_types.h"
#include "runtime/cmath_names.h"

VO_API f64 RArrSum(u64 n, const f64* x, u8 backward);
VO_API f64 RArrSumOfPowersI(u64 n, const f64* x, i64 k);
VO_API f64 RArrSumOfSignedPowersI(u64 n, const f64* x, i64 k);
VO_API f64 RArrSumOfSignedPowers(u64 n, const f64* x, f64 p);
VO_API f64 RArrSignedHoelderSumI(u64 n, const f64* x, i64 k);
VO_API f64 RArrNormL2(u64 n, const f64* x);
VO_API f64 RArrNormL1(u64 n, const f64* x);
VO_API f64 RArrProduct(u64 n, const f64* x);
VO_API f64 RArrRMS(u64 n, const f64* x);
VO_API f64 RArrRangeMinMax(u64 n, const f64* x, u64* iMin, u64* iMax);
VO_API f64 RArrRangeAbsMinMax(u64 n, const f64* x, u64* iMin, u64* iMax);
VO_API u64 RArrValueCount(u64 n, const f64* x, f64 value, f64 tol);
VO_API f64 RArrMthCurvature(u64 n, f64* x, u32 m);

namespace vo {
// The sum of squares of n magnitudes magnitudeAt(i) as scale^2 q: every square taken is of
// a ratio at most 1, so none overflows or underflows to nothing while the result itself is
// representable.
struct ScaledSquares {
  f64 scale = 0.0, q = 1.0;
};

template <typename MagnitudeAt>
ScaledSquares ScaledSumOfSquares(u64 n, MagnitudeAt magnitudeAt) {
  ScaledSquares s;
  for (u64 i = 0; i < n; ++i) {
    const f64 a = magnitudeAt(i);
    if (!(a > 0)) continue;
    if (a > s.scale) {
      const f64 r = s.scale / a;
      s.q = 1.0 + s.q * r * r;
      s.scale = a;
    } else {
      const f64 r = a / s.scale;
      s.q += r * r;
    }
  }
  return s;
}

// The Euclidean length of n magnitudes, scale sqrt(q).
template <typename MagnitudeAt>
f64 ScaledEuclideanLength(u64 n, MagnitudeAt magnitudeAt) {
  const ScaledSquares s = ScaledSumOfSquares(n, magnitudeAt);
  return s.scale * c_Sqrt(s.q);
}
}  // namespace vo
