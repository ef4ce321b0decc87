// Integer arrays: the in-place heap sort and the monotonicity tests, each family in its own
// order (IArr, IQArr signed; UArr, UQArr unsigned; the RArr forms on doubles).
#pragma once

#include "runtime/vo_types.h"

// Sorts in place, ascending, or descending for a negative direction; returns arr, or null for
// n = 0 or a null arr. Not stable.
VO_API i32* IArrHeapSort(u64 n, i32* arr, i32 direction);
VO_API u32* UArrHeapSort(u64 n, u32* arr, i32 direction);
VO_API i64* IQArrHeapSort(u64 n, i64* arr, i32 direction);
VO_API u64* UQArrHeapSort(u64 n, u64* arr, i32 direction);

// False for a null arr or n < 2 (where untouched). Otherwise *where (optional) is VO_ALL when
// every neighbouring pair passes, or the first position of the first offending pair. In the
// real forms a pair holding a NaN is out of order.
VO_API bool IArrIsIncreasing(u64 n, const i32* arr, bool strict, u64* where);
VO_API bool UArrIsIncreasing(u64 n, const u32* arr, bool strict, u64* where);
VO_API bool IQArrIsIncreasing(u64 n, const i64* arr, bool strict, u64* where);
VO_API bool UQArrIsIncreasing(u64 n, const u64* arr, bool strict, u64* where);
VO_API bool RArrIsIncreasing(u64 n, const f64* arr, bool strict, u64* where);
VO_API bool IArrIsDecreasing(u64 n, const i32* arr, bool strict, u64* where);
VO_API bool UArrIsDecreasing(u64 n, const u32* arr, bool strict, u64* where);
VO_API bool IQArrIsDecreasing(u64 n, const i64* arr, bool strict, u64* where);
VO_API bool UQArrIsDecreasing(u64 n, const u64* arr, bool strict, u64* where);
VO_API bool RArrIsDecreasing(u64 n, const f64* arr, bool strict, u64* where);

// True when no interior element is an extremum (*where = n - 1), else false with *where at the
// first one. With strict, an element equal to a neighbour counts as an extremum. False for a
// null arr or n < 2, true for n = 2 (where untouched in those cases).
VO_API bool IArrIsMonotonous(u64 n, const i32* arr, bool strict, u64* where);
VO_API bool UArrIsMonotonous(u64 n, const u32* arr, bool strict, u64* where);
VO_API bool IQArrIsMonotonous(u64 n, const i64* arr, bool strict, u64* where);
VO_API bool UQArrIsMonotonous(u64 n, const u64* arr, bool strict, u64* where);

namespace vo::intarr {

// Heap sort with a held value sifted down (no swaps, no extra memory), ordering the elements
// so that none is before(...) its predecessor; on equal children the sift stays on the left one.
template <typename T, typename Before>
T* HeapSortBy(u64 n, T* arr, Before before) {
  if (n == 0 || !arr) return nullptr;
  if (n == 1) return arr;
  u64 left = n / 2, right = n - 1;
  for (;;) {
    T held;
    if (left > 0) {
      held = arr[--left];
    } else {
      held = arr[right];
      arr[right] = arr[0];
      if (--right == 0) {
        arr[0] = held;
        return arr;
      }
    }
    u64 i = left, j = 2 * left + 1;  // j <= 2 * right + 1 < 2^63: no wrap for any real block
    while (j <= right) {
      if (j < right && before(arr[j], arr[j + 1])) ++j;
      if (!before(held, arr[j])) break;
      arr[i] = arr[j];
      i = j;
      j = 2 * j + 1;
    }
    arr[i] = held;
  }
}

// before(a, b) is a < b, or b < a for a negative direction.
template <typename T>
T* HeapSort(u64 n, T* arr, i32 direction) {
  return HeapSortBy(n, arr, [direction](const T& a, const T& b) { return direction < 0 ? b < a : a < b; });
}

template <typename T>
bool PairsPass(u64 n, const T* arr, bool strict, u64* where, bool increasing) {
  if (!arr || n < 2) return false;
  if (where) *where = VO_ALL;
  for (u64 i = 0; i + 1 < n; ++i) {
    const T& a = arr[i];
    const T& b = arr[i + 1];
    // Written as "not in order" so that a NaN in the real forms fails the test.
    const bool wrongWay = increasing ? !(a <= b) : !(b <= a);
    if (wrongWay || (strict && a == b)) {
      if (where) *where = i;
      return false;
    }
  }
  return true;
}

template <typename T>
bool IsIncreasing(u64 n, const T* arr, bool strict, u64* where) {
  return PairsPass(n, arr, strict, where, true);
}

template <typename T>
bool IsDecreasing(u64 n, const T* arr, bool strict, u64* where) {
  return PairsPass(n, arr, strict, where, false);
}

template <typename T>
bool IsMonotonous(u64 n, const T* arr, bool strict, u64* where) {
  if (!arr || n < 2) return false;
  if (n == 2) return true;
  for (u64 i = 1; i + 1 < n; ++i) {
    const T& prev = arr[i - 1];
    const T& x = arr[i];
    const T& next = arr[i + 1];
    const bool extremum = strict ? (!(x < prev) && !(x < next)) || (!(prev < x) && !(next < x))
                                 : (prev < x && next < x) || (x < prev && x < next);
    if (extremum) {
      if (where) *where = i;
      return false;
    }
  }
  if (where) *where = n - 1;
  return true;
}

}  // namespace vo::intarr
