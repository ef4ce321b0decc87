// Sorting of real arrays and the histogram.
//
// One heap sort serves every shape: an in-place sort of the values, an index sort that leaves
// the values alone and orders positions, and sorts by a key array that move up to six
// companion arrays exactly as the keys move. The sort is not stable; where equal keys end up
// follows from the fixed steps of the heap sort, so callers may rely on it.
//
// Order argument: a negative value sorts descending, any other value ascending.
#pragma once

#include "runtime/vo_types.h"

// Orders two elements given by address: negative when the first comes before the second.
using RArrCompare = i32 (*)(const f64* a, const f64* b);

VO_API f64* RArrIpHeapSort(u64 n, f64* arr, i32 order);
VO_API ErrorCode RArrHeapSortCopy(u64 n, const f64* in, f64* out, i32 order);

// Ascending sorts by a key array; every companion that is not null follows the keys.
VO_API f64* RArrHeapSortR(f64* keys, u64 n, f64* r1, f64* r2, f64* r3, u64* q1, u64* q2, u64* q3);
VO_API u64* RArrHeapSortD(u64* keys, u64 n, f64* r1, f64* r2, f64* r3, u64* q1, u64* q2, u64* q3);
VO_API i64* RArrHeapSortL(i64* keys, u64 n, f64* r1, f64* r2, f64* r3, u64* q1, u64* q2, u64* q3);
// Ascending by key1, ties by key2; key2 travels with key1. Returns key2.
VO_API f64* RArrHeapSortDR(u64* key1, f64* key2, u64 n, f64* r1, u64* q1, u64* q2);

// Index sorts: index is set to 0..n-1 and ordered so that x[index[0]], x[index[1]], ...
// follow the order (through the comparison, null: by value); x is not changed. Nothing
// happens without x or index.
VO_API void RArrIndexHeapSort(u64 n, const f64* x, u64* index, i32 order, RArrCompare compare);
// The index sort by magnitude.
VO_API void RArrAbsIndexHeapSort(u64 n, const f64* x, u64* index, i32 order);
// A new index array of n positions holding the index sort; null for no values, n = 0 or a
// failed allocation. The caller releases it with the release routine.
VO_API u64* RArrNewSortIndex(u64 n, const f64* x, i32 order, RArrCompare compare);
VO_API u64* RArrNewAbsSortIndex(u64 n, const f64* x, i32 order);

VO_API ErrorCode RArrHistogram(u64 n, const f64* x, f64* hist, u64 nbins, f64 width, u64 skip);

// Library-internal forms.

namespace vo {

// In-place sort of the values through an optional comparison (null: by value).
void RArrHeapSortWith(u64 n, f64* arr, i32 order, RArrCompare compare);
// The comparison of magnitudes used by the absolute index sort: -1, 0 or 1.
i32 RArrCompareAbs(const f64* a, const f64* b);

}  // namespace vo
