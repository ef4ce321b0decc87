#include "integer/int_array_sort.h"

using namespace vo::intarr;

#define VO_INT_ARRAY_ORDER(Family, T)                                                            \
  VO_API T* Family##HeapSort(u64 n, T* arr, i32 direction) { return HeapSort<T>(n, arr, direction); } \
  VO_API bool Family##IsIncreasing(u64 n, const T* arr, bool strict, u64* where) {               \
    return IsIncreasing<T>(n, arr, strict, where);                                               \
  }                                                                                              \
  VO_API bool Family##IsDecreasing(u64 n, const T* arr, bool strict, u64* where) {               \
    return IsDecreasing<T>(n, arr, strict, where);                                               \
  }                                                                                              \
  VO_API bool Family##IsMonotonous(u64 n, const T* arr, bool strict, u64* where) {               \
    return IsMonotonous<T>(n, arr, strict, where);                                               \
  }

VO_INT_ARRAY_ORDER(IArr, i32)
VO_INT_ARRAY_ORDER(UArr, u32)
VO_INT_ARRAY_ORDER(IQArr, i64)
VO_INT_ARRAY_ORDER(UQArr, u64)

#undef VO_INT_ARRAY_ORDER

VO_API bool RArrIsIncreasing(u64 n, const f64* arr, bool strict, u64* where) {
  return IsIncreasing<f64>(n, arr, strict, where);
}
VO_API bool RArrIsDecreasing(u64 n, const f64* arr, bool strict, u64* where) {
  return IsDecreasing<f64>(n, arr, strict, where);
}
