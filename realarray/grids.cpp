#include "realarray/grids.h"

#include <algorithm>

#include "runtime/memory.h"
#include "runtime/string_search.h"
#include "scalar/exp_log.h"
#include "runtime/integer_rounding.h"
#include "scalar/powers_roots.h"
#include "runtime/special_reals.h"

namespace {

struct GridName {
  u32 type;
  const char* name;
};

// Searched from the top: the first row of a type gives its display name.
constexpr GridName kGridNames[] = {
    {1, "Lin"}, {1, "LIN"}, {1, "lin"}, {1, "Regular"}, {2, "Log"},
    {2, "log"}, {2, "LOG"}, {3, "Inverse"}, {4, "Square"}, {0, ""},
};

// The transform that makes a grid's points evenly spaced, and its inverse.
f64 Forward(u64 type, f64 x) {
  switch (type) {
    case GRID_LOG: return rLog(x);
    case GRID_INVERSE: return 1.0 / x;
    case GRID_SQUARE: return x * x;
    default: return x;
  }
}

f64 Backward(u64 type, f64 t) {
  switch (type) {
    case GRID_LOG: return rExp(t);
    case GRID_INVERSE: return 1.0 / t;
    case GRID_SQUARE: return rSqrt(t);
    default: return t;
  }
}

// Step between neighbouring points in transformed coordinates (infinite or NaN for n = 1).
f64 TransformedStep(u64 type, u64 n, f64 lo, f64 hi) {
  return (Forward(type, hi) - Forward(type, lo)) / static_cast<f64>(n - 1);
}

// Whether lo + i step (i < n) are whole numbers whose magnitudes stay within 2^53, where a
// double holds every whole number exactly: then every running sum is exact.
bool WholeNumberSums(f64 lo, f64 step, u64 n) {
  constexpr f64 kExactLimit = 9007199254740992.0;  // 2^53
  const f64 first = lo < 0.0 ? -lo : lo;
  const f64 stride = step < 0.0 ? -step : step;
  if (!(first <= kExactLimit) || !(stride <= kExactLimit)) return false;
  if (first != static_cast<f64>(static_cast<i64>(first)) || stride != static_cast<f64>(static_cast<i64>(stride)))
    return false;
  return first + static_cast<f64>(n) * stride <= kExactLimit;
}

}  // namespace

VO_API f64 RArrGridValue(u64 i, u64 type, u64 n, f64 lo, f64 hi) {
  if (i >= n) return ___NAN;
  const f64 step = TransformedStep(type, n, lo, hi);
  return Backward(type, Forward(type, lo) + static_cast<f64>(i) * step);
}

VO_API void RArrGridFill(u64 type, f64 lo, f64 hi, u64 n, f64* out) {
  if (!out || n == 0) return;
  switch (type) {
    case GRID_LOG:
    case GRID_INVERSE:
    case GRID_SQUARE:
      vo::FillGridValues(type, lo, hi, n, out);
      return;
    default: {
      // Linear points by running addition: the last point carries the rounding of n - 1 sums.
      const f64 step = (hi - lo) / static_cast<f64>(n - 1);
      if (WholeNumberSums(lo, step, n)) {
        // Every sum is exact, so each point is written directly, with the same value and
        // without a chain of n - 1 dependent additions (a point axis 0, 1, ..., n - 1).
        // A 32-bit counter converts to a double in vector lanes; a 64-bit one only point by point.
        out[0] = lo;
        if (n <= 0x7fffffff) {
          for (i32 i = 1; i < static_cast<i32>(n); ++i) out[i] = lo + static_cast<f64>(i) * step;
        } else {
          for (u64 i = 1; i < n; ++i) out[i] = lo + static_cast<f64>(i) * step;
        }
        return;
      }
      out[0] = lo;
      for (u64 i = 1; i < n; ++i) out[i] = out[i - 1] + step;
      return;
    }
  }
}

void vo::FillGridValues(u64 type, f64 lo, f64 hi, u64 n, f64* out) {
  if (!out || n == 0) return;
  const f64 origin = Forward(type, lo);
  const f64 step = TransformedStep(type, n, lo, hi);
  if (type == GRID_LOG || type == GRID_INVERSE || type == GRID_SQUARE) {
    for (u64 i = 0; i < n; ++i) out[i] = Backward(type, origin + static_cast<f64>(i) * step);
    return;
  }
  // The linear transform is the identity. A 32-bit counter converts to a double in vector
  // lanes; a 64-bit one only point by point.
  if (n <= 0x7fffffff) {
    for (i32 i = 0; i < static_cast<i32>(n); ++i) out[i] = origin + static_cast<f64>(i) * step;
  } else {
    for (u64 i = 0; i < n; ++i) out[i] = origin + static_cast<f64>(i) * step;
  }
}

VO_API f64* NewRArrGrid(u32* status, u64 type, f64 lo, f64 hi, u64 n) {
  u32 local = VO_OK;
  u32* st = status ? status : &local;
  *st = VO_OK;
  f64* grid = NewRealArray(st, n, nullptr);
  if (grid && *st == VO_OK) RArrGridFill(type, lo, hi, n, grid);
  return grid;
}

VO_API u64 RArrGridIndex(f64 x, u64 type, u64 n, f64 lo, f64 hi) {
  if (rIsNAN(x) || lo == hi || n < 2) return VO_ALL;
  const f64 step = TransformedStep(type, n, lo, hi);
  const f64 p = (Forward(type, x) - Forward(type, lo)) / step;
  // Rounded half away from zero; a negative or NaN position gives 0.
  return std::min(uRealRoundToQword(p, nullptr), n - 1);
}

VO_API const char* RArrGridNameFromTypeA(u64 type) {
  for (const GridName& row : kGridNames)
    if (row.type != 0 && row.type == type) return row.name;
  // Every other type number is evaluated as a linear grid, so it carries the linear name.
  return kGridNames[0].name;
}

VO_API u32 RArrGridTypeFromNameA(const char* text) {
  if (!text) return 0;
  for (const GridName& row : kGridNames) {
    if (row.type == 0) break;
    if (StringStartsWithA(text, row.name, false)) return row.type;
  }
  return 0;
}

namespace {

// True when every ratio step(i)/reference stays within the tolerance of 1. A NaN deviation
// does not count as exceeding it.
template <typename Step>
bool EvenlyStepped(u64 n, f64 reference, f64 tolerance, Step step) {
  for (u64 i = 2; i < n; ++i)
    if (rAbs(step(i) / reference - 1.0) > tolerance) return false;
  return true;
}

}  // namespace

VO_API u64 RArrTestGridType(const f64* arr, u64 n, f64 tolerance) {
  if (!arr || n < 3) return 0;
  const f64 d = arr[1] - arr[0];
  if (d == 0.0) return 0;
  if (EvenlyStepped(n, d, tolerance, [arr](u64 i) { return arr[i] - arr[i - 1]; })) return GRID_LIN;
  if (arr[0] == 0.0) return 0;
  const f64 r = arr[1] / arr[0];
  if (EvenlyStepped(n, r, tolerance, [arr](u64 i) { return arr[i] / arr[i - 1]; })) return GRID_LOG;
  return 0;
}
