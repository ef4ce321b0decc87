// Interval grids: n points from a first value lo to a last value hi, evenly spaced after a
// coordinate transform (1 linear, 2 logarithmic, 3 inverse, 4 square; any other type number
// behaves as linear). A grid is never an object: it travels as (type, lo, hi, n).
#pragma once

#include "runtime/vo_types.h"

enum : u64 {
  GRID_LIN = 1,
  GRID_LOG = 2,
  GRID_INVERSE = 3,
  GRID_SQUARE = 4,
};

VO_API f64 RArrGridValue(u64 i, u64 type, u64 n, f64 lo, f64 hi);
VO_API void RArrGridFill(u64 type, f64 lo, f64 hi, u64 n, f64* out);
VO_API f64* NewRArrGrid(u32* status, u64 type, f64 lo, f64 hi, u64 n);
VO_API u64 RArrGridIndex(f64 x, u64 type, u64 n, f64 lo, f64 hi);
VO_API const char* RArrGridNameFromTypeA(u64 type);
VO_API u32 RArrGridTypeFromNameA(const char* text);
VO_API u64 RArrTestGridType(const f64* arr, u64 n, f64 tolerance);

namespace vo {
// out[i] = RArrGridValue(i, type, n, lo, hi) for i < n, bit for bit, in one pass: each point
// from its own product (unlike RArrGridFill's running sums on a linear grid), in vector lanes
// where the grid is linear.
void FillGridValues(u64 type, f64 lo, f64 hi, u64 n, f64* out);
}  // namespace vo
