// The representation of a number rather than its value: its digits in a radix, Gray code and
// shifts by a signed count. The digits are those of the value written in the radix without
// leading zeros, so 0 has none.
#pragma once

#include "runtime/vo_types.h"

// The number of digits; 0 for n = 0 and for a radix below 2 (no such digits exist).
VO_API u64 uNumberOfDigits(u64 n, u64 radix);
// The digit sum; 0 for a radix below 2.
VO_API u64 uSumOfDigits(u64 n, u64 radix);
// The digit product, 1 for n = 0; 0 for a radix below 2.
VO_API u64 uProductOfDigits(u64 n, u64 radix);
// The digits in reverse order (1200 gives 21), built in wrapping arithmetic; n for a radix
// below 2.
VO_API u64 uReverseDigits(u64 n, u64 radix);
// n equals its reversed digits.
VO_API bool uIsPalindrome(u64 n, u64 radix);
// (n - 1) mod (radix - 1) + 1; 0 for n = 0 or a radix below 2.
VO_API u64 uDigitalRoot(u64 n, u64 radix);
// Every digit d of n replaced by radix - 1 - d (wrapping when the result needs more than 64
// bits); n for a radix below 2.
VO_API u64 uComplementDigits(u64 n, u64 radix);

// n XOR (n >> 1) and its inverse.
VO_API u64 uGrayCode(u64 n);
VO_API u64 uGrayDecode(u64 g);

// x << e for e > 0, x >> -e for e < 0 (logical for u64, keeping the sign for i64), 0 once
// |e| reaches the width (64 for u64, 63 for i64, also for a negative x).
VO_API u64 uShift(u64 x, i64 e);
VO_API u64 uMulBy2ToE(u64 x, i64 e);
VO_API i64 iShift(i64 x, i64 e);
VO_API i64 iMulBy2ToE(i64 x, i64 e);
