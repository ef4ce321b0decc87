#include "integer/int_array_search.h"

using namespace vo::intarr;

// Equality searches: the signed families run the body of the unsigned word of their width.
VO_API bool UArrIsValuePresent(u64 n, const u32* arr, u32 value, u64* index) {
  return IsValuePresent<u32>(n, arr, value, index);
}
VO_API bool IArrIsValuePresent(u64 n, const i32* arr, i32 value, u64* index) {
  return UArrIsValuePresent(n, AsWords(arr), static_cast<u32>(value), index);
}
VO_API bool UQArrIsValuePresent(u64 n, const u64* arr, u64 value, u64* index) {
  return IsValuePresent<u64>(n, arr, value, index);
}
VO_API bool IQArrIsValuePresent(u64 n, const i64* arr, i64 value, u64* index) {
  return UQArrIsValuePresent(n, AsWords(arr), static_cast<u64>(value), index);
}

VO_API u64 UArrLongestBlock(u64 n, const u32* arr, u32 value, u64* length) {
  return LongestBlock<u32>(n, arr, value, length);
}
VO_API u64 IArrLongestBlock(u64 n, const i32* arr, i32 value, u64* length) {
  return UArrLongestBlock(n, AsWords(arr), static_cast<u32>(value), length);
}
VO_API u64 UQArrLongestBlock(u64 n, const u64* arr, u64 value, u64* length) {
  return LongestBlock<u64>(n, arr, value, length);
}
VO_API u64 IQArrLongestBlock(u64 n, const i64* arr, i64 value, u64* length) {
  return UQArrLongestBlock(n, AsWords(arr), static_cast<u64>(value), length);
}

// Ordered searches and counts: each family with its own order.
#define VO_INT_ARRAY_ORDERED_SEARCHES(Family, T)                                                 \
  VO_API u64 Family##Min(u64 n, const T* arr) { return Min<T>(n, arr); }                         \
  VO_API u64 Family##Max(u64 n, const T* arr) { return Max<T>(n, arr); }                         \
  VO_API u32 Family##MinMax(u64 n, const T* arr, u64* imin, u64* imax) {                         \
    return MinMax<T>(n, arr, imin, imax);                                                        \
  }                                                                                              \
  VO_API u64 Family##AboveCount(u64 n, const T* arr, T threshold) {                              \
    return AboveCount<T>(n, arr, threshold);                                                     \
  }                                                                                              \
  VO_API u64 Family##BelowCount(u64 n, const T* arr, T threshold) {                              \
    return BelowCount<T>(n, arr, threshold);                                                     \
  }                                                                                              \
  VO_API u64 Family##BandCount(u64 n, const T* arr, T lo, T hi, u64* above, u64* below) {        \
    return BandCount<T>(n, arr, lo, hi, above, below);                                           \
  }

VO_INT_ARRAY_ORDERED_SEARCHES(IArr, i32)
VO_INT_ARRAY_ORDERED_SEARCHES(UArr, u32)
VO_INT_ARRAY_ORDERED_SEARCHES(IQArr, i64)
VO_INT_ARRAY_ORDERED_SEARCHES(UQArr, u64)

#undef VO_INT_ARRAY_ORDERED_SEARCHES

VO_API u64 IArrSignInversionsCount(u64 n, const i32* arr, i32 threshold, u64* down, u64* up) {
  return SignInversionsCount<i32>(n, arr, threshold, down, up);
}
VO_API u64 IQArrSignInversionsCount(u64 n, const i64* arr, i64 threshold, u64* down, u64* up) {
  return SignInversionsCount<i64>(n, arr, threshold, down, up);
}
