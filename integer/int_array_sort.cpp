/*
 * Exports the heap sort and the increasing, decreasing and monotonicity tests under each family's
 * name. Each entry is a one-line call into the matching vo::intarr template, with the element type
 * spelled out. Signed and unsigned families of one width get separate instantiations because their
 * orders differ. The real forms reuse the increasing and decreasing templates on f64.
 */
#include "integer/int_array_sort.h"

using namespace vo::intarr;

// Each signedness sorts by its own order. The bits of -1 as i32 come before 1, while as u32 the
// same bits read 4294967295 and come after it.
VO_API i32* IArrHeapSort(u64 n, i32* arr, i32 direction) { return HeapSort<i32>(n, arr, direction); }
VO_API u32* UArrHeapSort(u64 n, u32* arr, i32 direction) { return HeapSort<u32>(n, arr, direction); }
VO_API i64* IQArrHeapSort(u64 n, i64* arr, i32 direction) { return HeapSort<i64>(n, arr, direction); }
VO_API u64* UQArrHeapSort(u64 n, u64* arr, i32 direction) { return HeapSort<u64>(n, arr, direction); }
VO_API bool IArrIsIncreasing(u64 n, const i32* arr, bool strict, u64* where) { return IsIncreasing<i32>(n, arr, strict, where); }
VO_API bool UArrIsIncreasing(u64 n, const u32* arr, bool strict, u64* where) { return IsIncreasing<u32>(n, arr, strict, where); }
VO_API bool IQArrIsIncreasing(u64 n, const i64* arr, bool strict, u64* where) { return IsIncreasing<i64>(n, arr, strict, where); }
VO_API bool UQArrIsIncreasing(u64 n, const u64* arr, bool strict, u64* where) { return IsIncreasing<u64>(n, arr, strict, where); }
VO_API bool IArrIsDecreasing(u64 n, const i32* arr, bool strict, u64* where) { return IsDecreasing<i32>(n, arr, strict, where); }
VO_API bool UArrIsDecreasing(u64 n, const u32* arr, bool strict, u64* where) { return IsDecreasing<u32>(n, arr, strict, where); }
VO_API bool IQArrIsDecreasing(u64 n, const i64* arr, bool strict, u64* where) { return IsDecreasing<i64>(n, arr, strict, where); }
VO_API bool UQArrIsDecreasing(u64 n, const u64* arr, bool strict, u64* where) { return IsDecreasing<u64>(n, arr, strict, where); }
VO_API bool IArrIsMonotonous(u64 n, const i32* arr, bool strict, u64* where) { return IsMonotonous<i32>(n, arr, strict, where); }
VO_API bool UArrIsMonotonous(u64 n, const u32* arr, bool strict, u64* where) { return IsMonotonous<u32>(n, arr, strict, where); }
VO_API bool IQArrIsMonotonous(u64 n, const i64* arr, bool strict, u64* where) { return IsMonotonous<i64>(n, arr, strict, where); }
VO_API bool UQArrIsMonotonous(u64 n, const u64* arr, bool strict, u64* where) { return IsMonotonous<u64>(n, arr, strict, where); }

// The template tests !(a <= b), so for arr = {1.0, NaN, 2.0} the scan stops at the first pair and
// returns false with *where = 0.
VO_API bool RArrIsIncreasing(u64 n, const f64* arr, bool strict, u64* where) {
  return IsIncreasing<f64>(n, arr, strict, where);
}
VO_API bool RArrIsDecreasing(u64 n, const f64* arr, bool strict, u64* where) {
  return IsDecreasing<f64>(n, arr, strict, where);
}
