/*
 * Keeps two heap containers behind C entry points. A paired-array record holds parallel value and
 * key arrays with the first count entries in use; each add either folds the value into a near key
 * or appends it, then grows the record as soon as it is full. A range list is one flat real array
 * of sorted, disjoint pairs closed by an end pair; every add rebuilds it in a new block.
 */
#include "realarray/paired_arrays.h"

#include <algorithm>
#include <new>

#include "realarray/rarr.h"
#include "runtime/memory.h"

namespace {

constexpr u64 kGrowth = 10;

void Release(RArrPaired** handle) {
  RArrPaired* p = *handle;
  Kill(p->values);
  Kill(p->keys);
  delete p;
  *handle = nullptr;
}

// Both arrays reallocated at the new capacity with the pairs in use copied over.
ErrorCode Grow(RArrPaired* p, u64 capacity) {
  // Keys are allocated only when values were; on failure the new values block is freed and the
  // record keeps its old arrays and capacity.
  u32 status = VO_OK;
  f64* values = RArrNew(&status, capacity);
  f64* keys = values ? RArrNew(&status, capacity) : nullptr;
  if (!keys) {
    Kill(values);
    return status;
  }
  std::copy(p->values, p->values + p->count, values);
  std::copy(p->keys, p->keys + p->count, keys);
  Kill(p->values);
  Kill(p->keys);
  p->values = values;
  p->keys = keys;
  p->capacity = capacity;
  return VO_OK;
}

}  // namespace

VO_API ErrorCode NewRArrPairedArrays(RArrPaired** handle, f64 tolerance, u64 capacity) {
  if (!handle) return VO_ERR_MISSING_OUTPUT;
  *handle = nullptr;
  RArrPaired* p = new (std::nothrow) RArrPaired{0, nullptr, nullptr, 0, tolerance};
  if (!p) return VO_ERR_ALLOC;
  // Capacity 0 becomes 10; a failed first allocation frees the record and leaves *handle null.
  const ErrorCode status = Grow(p, capacity == 0 ? kGrowth : capacity);
  if (status != VO_OK) {
    delete p;
    return status;
  }
  *handle = p;
  return VO_OK;
}

VO_API ErrorCode RArrPairedAddPair(f64 value, f64 key, RArrPaired** handle) {
  if (!handle || !*handle) return VO_ERR_MISSING_OUTPUT;
  RArrPaired* p = *handle;
  // Only the first entry with |key - keys[i]| < tolerance (strict) takes the value, and it keeps
  // its own key.
  if (p->tolerance > 0.0) {
    for (u64 i = 0; i < p->count; ++i) {
      f64 d = key - p->keys[i];
      if (d < 0) d = -d;
      if (d < p->tolerance) {
        p->values[i] += value;
        return VO_OK;
      }
    }
  }
  // Writing at count stays in bounds because each successful add grows once count reaches
  // capacity: with capacity 10, the tenth pair makes count 10 and the arrays grow to 20.
  p->values[p->count] = value;
  p->keys[p->count] = key;
  ++p->count;
  if (p->count == p->capacity) {
    const ErrorCode status = Grow(p, p->capacity + kGrowth);
    if (status != VO_OK) {
      // The failed growth drops the whole record, including the pair just stored.
      Release(handle);
      return status;
    }
  }
  return VO_OK;
}

VO_API ErrorCode RArrPairedGetPointers(u64* count, f64** values, f64** keys, RArrPaired** handle) {
  if (!handle || !*handle) {
    if (values) *values = nullptr;
    if (keys) *keys = nullptr;
    return VO_ERR_MISSING_INPUT;
  }
  if (count) *count = (*handle)->count;
  // These pointers go stale when a later add grows the record, since Grow frees the old arrays.
  if (values) *values = (*handle)->values;
  if (keys) *keys = (*handle)->keys;
  return VO_OK;
}

VO_API ErrorCode RArrPairedReset(RArrPaired** handle) {
  if (!handle || !*handle) return VO_ERR_MISSING_OUTPUT;
  (*handle)->count = 0;
  return VO_OK;
}

VO_API void RArrPairedDelete(RArrPaired** handle) {
  if (handle && *handle) Release(handle);
}

// ---- Range lists ---------------------------------------------------------------------------------

VO_API f64* NewRArrRanges(u32* status) { return RArrNew0(status, 2); }

VO_API i64 RArrRangesCount(const f64* ranges) {
  if (!ranges) return 0;
  i64 count = 0;
  // A pair whose hi is not above its lo (NaN included) ends the list.
  while (ranges[2 * count + 1] > ranges[2 * count]) ++count;
  return count;
}

VO_API ErrorCode RArrRangesAddRange(f64** ranges, f64 lo, f64 hi) {
  if (!ranges) return VO_ERR_MISSING_OUTPUT;
  const u64 count = static_cast<u64>(RArrRangesCount(*ranges));
  const bool adds = hi > lo;
  // A range with hi not above lo (or NaN) adds nothing, but the list is still copied into a new
  // block.
  const u64 total = count + (adds ? 1 : 0);
  if (total == 0) {
    Kill(*ranges);
    return VO_OK;
  }
  u32 status = VO_OK;
  // Room for the old pairs, the new one and the end pair; merging only leaves slots unused.
  // Example: [1, 2], [5, 6] plus [2, 4] absorbs [1, 2] into [1, 4], writes it before [5, 6], then
  // [0, 0]: 6 of 8 slots.
  f64* out = RArrNew(&status, 2 * total + 2);
  if (!out) return status;
  const f64* old = *ranges;
  u64 w = 0;
  auto write = [&](f64 a, f64 b) {
    out[w++] = a;
    out[w++] = b;
  };
  bool placed = !adds;
  for (u64 i = 0; i < count; ++i) {
    const f64 oldLo = old[2 * i], oldHi = old[2 * i + 1];
    if (placed) {
      write(oldLo, oldHi);
    } else if (oldLo > hi) {
      write(lo, hi);
      write(oldLo, oldHi);
      placed = true;
    } else if (lo <= oldHi) {  // overlapping or touching: absorbed
      lo = std::min(lo, oldLo);
      hi = std::max(hi, oldHi);
    } else {
      write(oldLo, oldHi);
    }
  }
  if (!placed) write(lo, hi);
  write(0.0, 0.0);
  Kill(*ranges);
  *ranges = out;
  return VO_OK;
}

VO_API u64 RArrRangesPointIsIn(f64 x, const f64* ranges) {
  const i64 count = RArrRangesCount(ranges);
  for (i64 i = 0; i < count; ++i)
    if (ranges[2 * i] <= x && x <= ranges[2 * i + 1]) return 1;
  return 0;
}

VO_API u64 RArrRangesIntervalIsNested(f64 a, f64 b, const f64* ranges, u32* position) {
  const f64 lo = std::min(a, b), hi = std::max(a, b);
  const i64 count = RArrRangesCount(ranges);
  for (i64 i = 0; i < count; ++i) {
    if (ranges[2 * i] <= lo && hi <= ranges[2 * i + 1]) {
      if (position) *position = static_cast<u32>(2 * i);
      return 1;
    }
  }
  return 0;
}
