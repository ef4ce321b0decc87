// Arrays of pointers (RPArr): bare blocks of n pointers from the 64-bit integer-array
// allocator. The pointed-to objects are not owned; the block is released with RPArrKill.
#pragma once

#include "runtime/vo_types.h"

// Count first (unlike the integer-array copies): 0 for n = 0, then 18 for a missing dst and
// 14 for a missing src.
VO_API ErrorCode RPArrCopy(u64 n, void* const* src, void** dst);
// A new copy of n pointers; null with status 0 for n = 0 or a missing src.
VO_API void** RPArrNewCopy(u32* status, u64 n, void* const* src);
// A new array from the pointer arguments. When *count is 0 on entry, the arguments up to the
// first null one are counted into it; then the first *count arguments are stored.
VO_API void** RPArrNewVa(u32* status, u64* count, ...);
