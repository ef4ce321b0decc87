// Estimates at x = 0 of a sampled curve that stand on the linear fits: the value of a
// least-squares Chebyshev series, and the most frequent straight line fitted to growing
// leading parts of the data. (The estimates by interpolation and by a Savitzky-Golay window
// are in realarray/interpolation.h.)
#pragma once

#include "runtime/vo_types.h"

// The value at 0 of the least-squares Chebyshev series of the given degree through the n
// points, the abscissae scaled by 1/x_(n-1). 14 for missing x or y, 18 for missing value,
// 25 for n = 0 or x_(n-1) = 0, 26 for a degree of n or more (a singular fit); a failed fit
// gives its status with *value untouched.
VO_API ErrorCode ExtrapToZeroByCheby(const f64* x, const f64* y, f64* value, u64 n, u64 degree);
// The most frequent intercept and slope of the straight lines through the first k points,
// k = 2..n. 22 for missing x or y, 21 for missing outputs, 26 for n < 2.
VO_API ErrorCode RArrExt2ZeroByLinearFit(const f64* x, const f64* y, u64 n, f64* intercept, f64* slope);
