// Conversions from a double to the library's integer widths with NumFlags status, clamped
// conversions into an interval, floor, ceiling and rounding to i64 with the fraction left over,
// saturating and checked multiplication, and the small bit and sign helpers of the i (signed
// 64-bit) and u (unsigned 64-bit) families. Rounding is half away from zero. NaN and values
// out of range never reach a raw conversion: they give the saturated or "invalid" results
// (0x8000000000000000 for i64) that each routine states.
#pragma once

#include "runtime/vo_types.h"

VO_API i32 iRealRoundToLong(f64 x, u32* flags);
VO_API i64 iRealRoundToQlong(f64 x, u32* flags);
VO_API u32 uRealRoundToDword(f64 x, u32* flags);
VO_API u64 uRealRoundToQword(f64 x, u32* flags);

VO_API bool iRealToLongInterval(f64 x, i32* out, i32 lo, i32 hi);
VO_API bool iRealToQlongInterval(f64 x, i64* out, i64 lo, i64 hi);
VO_API bool uRealToDwordInterval(f64 x, u32* out, u32 lo, u32 hi);
VO_API bool uRealToQwordInterval(f64 x, u64* out, u64 lo, u64 hi);

VO_API i64 iFloorFrac(f64 x, f64* frac);
VO_API i64 iFloor(f64 x);
VO_API i64 iCeilFrac(f64 x, f64* frac);
VO_API i64 iCeil(f64 x);
VO_API i64 iRound(f64 x);
VO_API i64 iRoundFrac(f64 x, f64* frac);
VO_API i64 iSymFloor(f64 x);
VO_API i64 iSymFloorFrac(f64 x, f64* frac);
VO_API i64 iSymRound(f64 x);
VO_API i64 iSymRoundFrac(f64 x, f64* frac);

VO_API u64 uBoundMul(u64 a, u64 b);
VO_API i64 iBoundMul(i64 a, i64 b);
VO_API u64 uSafeMul(u64 a, u64 b, u32* flags);
VO_API i64 iSafeMul(i64 a, i64 b, u32* flags);

VO_API u32 uBitsNeeded(u64 x);
VO_API u32 iBitsNeeded(i64 x);
VO_API u64 uHammingWeight(u64 x);
VO_API u64 iHammingWeight(i64 x);
VO_API bool uIsOddParity(u64 x);
VO_API bool iIsOddParity(i64 x);
VO_API bool iIsEven(i64 x);
VO_API bool iIsOdd(i64 x);
VO_API bool uIsEven(u64 x);
VO_API bool uIsOdd(u64 x);
VO_API i64 iKronDelta(i64 a, i64 b);
VO_API u64 uKronDelta(u64 a, u64 b);
VO_API i64 iMin1toI(i64 n);
VO_API i64 iMin1toU(u64 n);
VO_API i64 iByMin1toI(i64 x, i64 n);
VO_API i64 iByMin1toU(i64 x, u64 n);
VO_API i64 iAbs(i64 x);
VO_API bool iHaveSameSign(i64 a, i64 b);
VO_API bool iIsInRangeMtoN(i64 x, i64 m, i64 n);
VO_API bool uIsInRangeMtoN(u64 x, u64 m, u64 n);
VO_API u64 uCompare(u64 a, u64 b);
VO_API u64 iTriangularExcess(u64 a, u64 b, u64 c);
VO_API u64 uNormalizeIndexWindow(u64* first, u64* last, u64 hi, u64 lo);
VO_API u64 uqDistributeMinN(u64 n, u64 k, u64* count, u64* span);
