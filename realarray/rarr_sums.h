// Plain and power sums, signed power sums, two norms, the product, the root mean square,
// value ranges with the indexes of their extremes, a tolerance count and the mean m-th
// difference of real arrays. The count comes first; a missing or empty array is reported
// through the result (___NAN unless a routine says otherwise).
#pragma once

#include "runtime/vo_types.h"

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
