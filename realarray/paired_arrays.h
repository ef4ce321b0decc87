// Two small containers of the real-array family. A paired-array record accumulates values
// under real keys: a value whose key lies within the tolerance of a key already present is
// added to that entry, any other pair is appended (the arrays grow by ten entries). A range
// list keeps sorted, disjoint closed intervals [lo, hi] as pairs in one real array that ends
// with a pair whose hi is not above its lo ([0, 0] as written here); adding a range merges it
// with every range it overlaps or touches.
#pragma once

#include "runtime/vo_types.h"

// The record behind a paired-array handle; it owns both arrays.
struct RArrPaired {
  u64 count;     // pairs in use
  f64* values;   // the accumulated values
  f64* keys;     // their keys
  u64 capacity;  // allocated length of both arrays; count < capacity between calls
  f64 tolerance; // 0 or less: every pair is appended
};

// *handle = a new empty record (capacity 0 means 10); 0x80001 (handle null) without memory.
VO_API ErrorCode NewRArrPairedArrays(RArrPaired** handle, f64 tolerance, u64 capacity);
// Adds value under key; 18 without a record. When growing fails the whole record is released
// (handle null) and 0x80001 returned.
VO_API ErrorCode RArrPairedAddPair(f64 value, f64 key, RArrPaired** handle);
// The count and the record's arrays (still owned by it); 14 without a record.
VO_API ErrorCode RArrPairedGetPointers(u64* count, f64** values, f64** keys, RArrPaired** handle);
// Empties the record, keeping its arrays; 18 without a record.
VO_API ErrorCode RArrPairedReset(RArrPaired** handle);
// Releases the record and nulls the handle.
VO_API void RArrPairedDelete(RArrPaired** handle);

// A new empty range list [0, 0] (null with the status on failure).
VO_API f64* NewRArrRanges(u32* status);
// The number of ranges before the end pair; 0 for a null list.
VO_API i64 RArrRangesCount(const f64* ranges);
// Adds [lo, hi], merging; the list is replaced by a new block (released when it becomes
// empty). 18 for a missing list address; on a failed allocation the old list stays.
VO_API ErrorCode RArrRangesAddRange(f64** ranges, f64 lo, f64 hi);
// 1 when some range holds x (ends included).
VO_API u64 RArrRangesPointIsIn(f64 x, const f64* ranges);
// 1 when some range holds [min(a, b), max(a, b)]; *position (optional) then receives the
// element index of that range's lower end.
VO_API u64 RArrRangesIntervalIsNested(f64 a, f64 b, const f64* ranges, u32* position);
