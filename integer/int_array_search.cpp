/*
 * Exports the integer array searches for four element families (32- and 64-bit, signed and
 * unsigned), each a one-line forward into a vo::intarr template. The equality searches, value
 * lookup and longest block, have one body per word width. The signed entry points pass their array
 * through AsWords and their value cast to the unsigned type of that width. The ordered routines
 * (minimum, maximum, min-max and the counts) instead instantiate the template on the element type
 * itself.
 */
#include "integer/int_array_search.h"

using namespace vo::intarr;

// Equality searches: the signed families run the body of the unsigned word of their width.
VO_API bool UArrIsValuePresent(u64 n, const u32* arr, u32 value, u64* index) {
  return IsValuePresent<u32>(n, arr, value, index);
}
VO_API bool IArrIsValuePresent(u64 n, const i32* arr, i32 value, u64* index) {
  // The cast keeps the bits: -1 becomes 0xFFFFFFFF. An element equals it as a u32 exactly when it
  // equals -1 as an i32, so the unsigned search finds the same elements.
  return UArrIsValuePresent(n, AsWords(arr), static_cast<u32>(value), index);
}
VO_API bool UQArrIsValuePresent(u64 n, const u64* arr, u64 value, u64* index) {
  return IsValuePresent<u64>(n, arr, value, index);
}
VO_API bool IQArrIsValuePresent(u64 n, const i64* arr, i64 value, u64* index) {
  // The same holds at 64 bits: two i64 values are equal exactly when their u64 bit patterns are.
  return UQArrIsValuePresent(n, AsWords(arr), static_cast<u64>(value), index);
}

VO_API u64 UArrLongestBlock(u64 n, const u32* arr, u32 value, u64* length) {
  return LongestBlock<u32>(n, arr, value, length);
}
VO_API u64 IArrLongestBlock(u64 n, const i32* arr, i32 value, u64* length) {
  // A block of repeated values is a run of equal bit patterns, so the unsigned word gives the same
  // block as the signed type.
  return UArrLongestBlock(n, AsWords(arr), static_cast<u32>(value), length);
}
VO_API u64 UQArrLongestBlock(u64 n, const u64* arr, u64 value, u64* length) {
  return LongestBlock<u64>(n, arr, value, length);
}
VO_API u64 IQArrLongestBlock(u64 n, const i64* arr, i64 value, u64* length) {
  return UQArrLongestBlock(n, AsWords(arr), static_cast<u64>(value), length);
}

// Ordered searches and counts: each family with its own order.
VO_API u64 IArrMin(u64 n, const i32* arr) { return Min<i32>(n, arr); }
// Reading the bits through the other type would change the answer. 0xFFFFFFFF is the largest u32,
// but as the i32 -1 it lies below 0, so these signed families never forward to the unsigned ones.
VO_API u64 UArrMin(u64 n, const u32* arr) { return Min<u32>(n, arr); }
VO_API u64 IQArrMin(u64 n, const i64* arr) { return Min<i64>(n, arr); }
VO_API u64 UQArrMin(u64 n, const u64* arr) { return Min<u64>(n, arr); }
VO_API u64 IArrMax(u64 n, const i32* arr) { return Max<i32>(n, arr); }
VO_API u64 UArrMax(u64 n, const u32* arr) { return Max<u32>(n, arr); }
VO_API u64 IQArrMax(u64 n, const i64* arr) { return Max<i64>(n, arr); }
VO_API u64 UQArrMax(u64 n, const u64* arr) { return Max<u64>(n, arr); }
VO_API u32 IArrMinMax(u64 n, const i32* arr, u64* imin, u64* imax) { return MinMax<i32>(n, arr, imin, imax); }
VO_API u32 UArrMinMax(u64 n, const u32* arr, u64* imin, u64* imax) { return MinMax<u32>(n, arr, imin, imax); }
VO_API u32 IQArrMinMax(u64 n, const i64* arr, u64* imin, u64* imax) { return MinMax<i64>(n, arr, imin, imax); }
VO_API u32 UQArrMinMax(u64 n, const u64* arr, u64* imin, u64* imax) { return MinMax<u64>(n, arr, imin, imax); }
VO_API u64 IArrAboveCount(u64 n, const i32* arr, i32 threshold) { return AboveCount<i32>(n, arr, threshold); }
VO_API u64 UArrAboveCount(u64 n, const u32* arr, u32 threshold) { return AboveCount<u32>(n, arr, threshold); }
VO_API u64 IQArrAboveCount(u64 n, const i64* arr, i64 threshold) { return AboveCount<i64>(n, arr, threshold); }
VO_API u64 UQArrAboveCount(u64 n, const u64* arr, u64 threshold) { return AboveCount<u64>(n, arr, threshold); }
VO_API u64 IArrBelowCount(u64 n, const i32* arr, i32 threshold) { return BelowCount<i32>(n, arr, threshold); }
VO_API u64 UArrBelowCount(u64 n, const u32* arr, u32 threshold) { return BelowCount<u32>(n, arr, threshold); }
VO_API u64 IQArrBelowCount(u64 n, const i64* arr, i64 threshold) { return BelowCount<i64>(n, arr, threshold); }
VO_API u64 UQArrBelowCount(u64 n, const u64* arr, u64 threshold) { return BelowCount<u64>(n, arr, threshold); }
VO_API u64 IArrBandCount(u64 n, const i32* arr, i32 lo, i32 hi, u64* above, u64* below) { return BandCount<i32>(n, arr, lo, hi, above, below); }
VO_API u64 UArrBandCount(u64 n, const u32* arr, u32 lo, u32 hi, u64* above, u64* below) { return BandCount<u32>(n, arr, lo, hi, above, below); }
VO_API u64 IQArrBandCount(u64 n, const i64* arr, i64 lo, i64 hi, u64* above, u64* below) { return BandCount<i64>(n, arr, lo, hi, above, below); }
VO_API u64 UQArrBandCount(u64 n, const u64* arr, u64 lo, u64 hi, u64* above, u64* below) { return BandCount<u64>(n, arr, lo, hi, above, below); }

// Only the signed families have this count here, for i32 and i64; threshold, down and up go
// unchanged to the template.
VO_API u64 IArrSignInversionsCount(u64 n, const i32* arr, i32 threshold, u64* down, u64* up) {
  return SignInversionsCount<i32>(n, arr, threshold, down, up);
}
VO_API u64 IQArrSignInversionsCount(u64 n, const i64* arr, i64 threshold, u64* down, u64* up) {
  return SignInversionsCount<i64>(n, arr, threshold, down, up);
}
