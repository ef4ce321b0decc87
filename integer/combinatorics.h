// Exact combinatorial numbers in 64-bit integers, served from stored tables. The optional
// flags word (NumFlags) is cleared on entry, its option bits kept; an overflow sets
// NUM_OVERFLOW and gives all ones (unsigned) or 0x8000000000000000 (signed).
#pragma once

#include "runtime/vo_types.h"

// n! for n <= 20.
VO_API u64 uFactorial(u64 n, u32* flags);
// n! for 0 <= n <= 20; 0 for a negative n.
VO_API i64 iFactorial(i64 n, u32* flags);
