// Integer arrays: searches and counts. IArr and IQArr compare as signed integers, UArr and
// UQArr as unsigned; equality compares bit patterns, so the value search and the longest block
// are one body per element width. Index results are positions from 0, VO_ALL meaning none.
#pragma once

#include "integer/int_arrays.h"

// True when some element equals value; *index (optional) gets the first position or VO_ALL.
VO_API bool IArrIsValuePresent(u64 n, const i32* arr, i32 value, u64* index);
VO_API bool UArrIsValuePresent(u64 n, const u32* arr, u32 value, u64* index);
VO_API bool IQArrIsValuePresent(u64 n, const i64* arr, i64 value, u64* index);
VO_API bool UQArrIsValuePresent(u64 n, const u64* arr, u64 value, u64* index);

// Position of the first smallest / largest element; VO_ALL for n = 0 or a null arr.
VO_API u64 IArrMin(u64 n, const i32* arr);
VO_API u64 UArrMin(u64 n, const u32* arr);
VO_API u64 IQArrMin(u64 n, const i64* arr);
VO_API u64 UQArrMin(u64 n, const u64* arr);
VO_API u64 IArrMax(u64 n, const i32* arr);
VO_API u64 UArrMax(u64 n, const u32* arr);
VO_API u64 IQArrMax(u64 n, const i64* arr);
VO_API u64 UQArrMax(u64 n, const u64* arr);

// Both positions in one pass; 14 with both VO_ALL for n = 0 or a null arr.
VO_API u32 IArrMinMax(u64 n, const i32* arr, u64* imin, u64* imax);
VO_API u32 UArrMinMax(u64 n, const u32* arr, u64* imin, u64* imax);
VO_API u32 IQArrMinMax(u64 n, const i64* arr, u64* imin, u64* imax);
VO_API u32 UQArrMinMax(u64 n, const u64* arr, u64* imin, u64* imax);

// Elements strictly above / below threshold; VO_ALL (not 0) for n = 0 or a null arr.
VO_API u64 IArrAboveCount(u64 n, const i32* arr, i32 threshold);
VO_API u64 UArrAboveCount(u64 n, const u32* arr, u32 threshold);
VO_API u64 IQArrAboveCount(u64 n, const i64* arr, i64 threshold);
VO_API u64 UQArrAboveCount(u64 n, const u64* arr, u64 threshold);
VO_API u64 IArrBelowCount(u64 n, const i32* arr, i32 threshold);
VO_API u64 UArrBelowCount(u64 n, const u32* arr, u32 threshold);
VO_API u64 IQArrBelowCount(u64 n, const i64* arr, i64 threshold);
VO_API u64 UQArrBelowCount(u64 n, const u64* arr, u64 threshold);

// Elements with lo <= x <= hi; *above gets those > hi, *below those < lo (tested against hi
// first). Both out words are set to 0 first; n = 0 or a null arr gives 0.
VO_API u64 IArrBandCount(u64 n, const i32* arr, i32 lo, i32 hi, u64* above, u64* below);
VO_API u64 UArrBandCount(u64 n, const u32* arr, u32 lo, u32 hi, u64* above, u64* below);
VO_API u64 IQArrBandCount(u64 n, const i64* arr, i64 lo, i64 hi, u64* above, u64* below);
VO_API u64 UQArrBandCount(u64 n, const u64* arr, u64 lo, u64 hi, u64* above, u64* below);

// Crossings of threshold between neighbours: upward when arr[i-1] < threshold <= arr[i],
// downward when arr[i] < threshold <= arr[i-1]. down and up are optional partial counts.
VO_API u64 IArrSignInversionsCount(u64 n, const i32* arr, i32 threshold, u64* down, u64* up);
VO_API u64 IQArrSignInversionsCount(u64 n, const i64* arr, i64 threshold, u64* down, u64* up);

// Start of the first longest run of elements equal to value, its length in *length; VO_ALL
// with length 0 when there is none.
VO_API u64 IArrLongestBlock(u64 n, const i32* arr, i32 value, u64* length);
VO_API u64 UArrLongestBlock(u64 n, const u32* arr, u32 value, u64* length);
VO_API u64 IQArrLongestBlock(u64 n, const i64* arr, i64 value, u64* length);
VO_API u64 UQArrLongestBlock(u64 n, const u64* arr, u64 value, u64* length);

namespace vo::intarr {

template <typename T>
bool IsValuePresent(u64 n, const T* arr, T value, u64* index) {
  if (index) *index = VO_ALL;
  if (n == 0 || !arr) return false;
  for (u64 i = 0; i < n; ++i) {
    if (arr[i] == value) {
      if (index) *index = i;
      return true;
    }
  }
  return false;
}

// Ties go to the first occurrence: only a strictly better element replaces the candidate.
template <typename T>
u64 Min(u64 n, const T* arr) {
  if (n == 0 || !arr) return VO_ALL;
  u64 best = 0;
  for (u64 i = 1; i < n; ++i)
    if (arr[i] < arr[best]) best = i;
  return best;
}

template <typename T>
u64 Max(u64 n, const T* arr) {
  if (n == 0 || !arr) return VO_ALL;
  u64 best = 0;
  for (u64 i = 1; i < n; ++i)
    if (arr[best] < arr[i]) best = i;
  return best;
}

// An element that is a new minimum is not tested for a new maximum.
template <typename T>
ErrorCode MinMax(u64 n, const T* arr, u64* imin, u64* imax) {
  u64 lo = VO_ALL, hi = VO_ALL;
  ErrorCode status = VO_ERR_MISSING_INPUT;
  if (n != 0 && arr) {
    lo = hi = 0;
    for (u64 i = 1; i < n; ++i) {
      if (arr[i] < arr[lo])
        lo = i;
      else if (arr[hi] < arr[i])
        hi = i;
    }
    status = VO_OK;
  }
  if (imin) *imin = lo;
  if (imax) *imax = hi;
  return status;
}

template <typename T>
u64 AboveCount(u64 n, const T* arr, T threshold) {
  if (n == 0 || !arr) return VO_ALL;
  u64 count = 0;
  for (u64 i = 0; i < n; ++i)
    if (threshold < arr[i]) ++count;
  return count;
}

template <typename T>
u64 BelowCount(u64 n, const T* arr, T threshold) {
  if (n == 0 || !arr) return VO_ALL;
  u64 count = 0;
  for (u64 i = 0; i < n; ++i)
    if (arr[i] < threshold) ++count;
  return count;
}

template <typename T>
u64 BandCount(u64 n, const T* arr, T lo, T hi, u64* above, u64* below) {
  u64 over = 0, under = 0, inside = 0;
  if (n != 0 && arr) {
    for (u64 i = 0; i < n; ++i) {
      if (hi < arr[i])
        ++over;
      else if (arr[i] < lo)
        ++under;
      else
        ++inside;
    }
  }
  if (above) *above = over;
  if (below) *below = under;
  return inside;
}

template <typename T>
u64 SignInversionsCount(u64 n, const T* arr, T threshold, u64* down, u64* up) {
  u64 falling = 0, rising = 0;
  if (n >= 2 && arr) {
    for (u64 i = 1; i < n; ++i) {
      if (arr[i - 1] < threshold && !(arr[i] < threshold))
        ++rising;
      else if (arr[i] < threshold && !(arr[i - 1] < threshold))
        ++falling;
    }
  }
  if (down) *down = falling;
  if (up) *up = rising;
  return falling + rising;
}

template <typename T>
u64 LongestBlock(u64 n, const T* arr, T value, u64* length) {
  u64 bestStart = VO_ALL, bestLength = 0;
  if (n != 0 && arr) {
    u64 i = 0;
    while (i < n) {
      if (arr[i] != value) {
        ++i;
        continue;
      }
      u64 end = i + 1;
      while (end < n && arr[end] == value) ++end;
      if (end - i > bestLength) {  // ties keep the earlier run
        bestStart = i;
        bestLength = end - i;
      }
      i = end;
    }
  }
  if (length) *length = bestLength;
  return bestStart;
}

}  // namespace vo::intarr
