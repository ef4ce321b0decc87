// Element-wise arithmetic of real arrays (products, differences, powers, periodic
// reduction), rearrangements (reverse, rotate, shift, halves, lagged differences) and the box
// moving average.
//
// Count first, input before output; the output may be the input itself. Statuses: 14 a
// missing input, 18 a missing output, 26 an illegal argument, 0x80001 no memory.
#pragma once

#include "runtime/vo_types.h"

VO_API ErrorCode RArrMul(u64 n, const f64* a, const f64* b, f64* out);
VO_API ErrorCode RArrMul2(u64 n, const f64* in, f64* out);
VO_API ErrorCode RArrMulConst(u64 n, const f64* in, f64* out, f64 c);
VO_API ErrorCode RArrSub(u64 n, const f64* a, const f64* b, f64* out);
VO_API ErrorCode RArrSub2(u64 n, const f64* in, f64* out, f64 c);
VO_API ErrorCode RArrPowerI(u64 n, const f64* in, f64* out, i32 k);
VO_API ErrorCode RArrSquare(u64 n, const f64* in, f64* out);
VO_API ErrorCode RArrSignedPowerI(u64 n, const f64* in, f64* out, i32 k);
VO_API ErrorCode RArrSignedSquare(u64 n, const f64* in, f64* out);
VO_API ErrorCode RArrSignedPower(u64 n, const f64* in, f64* out, f64 p);
VO_API ErrorCode RArrModf(u64 n, const f64* in, f64* out, f64 period);
VO_API ErrorCode RArrSignedModf(u64 n, const f64* in, f64* out, f64 period);

VO_API ErrorCode RArrReverse(u64 n, const f64* in, f64* out);
VO_API ErrorCode RArrRotate(u64 n, const f64* in, f64* out, i64 k);
VO_API ErrorCode RArrShiftR(u64 n, const f64* in, f64* out, i64 k);
VO_API ErrorCode RArrShiftZ(u64 n, const f64* in, f64* out, i64 k);
VO_API ErrorCode RArrSwapHalfs(u64 n, const f64* in, f64* out);
VO_API ErrorCode RArrZeroLowerHalf(u64 n, const f64* in, f64* out);
VO_API ErrorCode RArrZeroUpperHalf(u64 n, const f64* in, f64* out);
VO_API ErrorCode RArrZero(u64 n, f64* arr);
VO_API ErrorCode RArrSwap(u64 n, f64* a, f64* b);
VO_API ErrorCode RArrSelfDiff(u64 n, const f64* in, f64* out, i64 lag);

VO_API ErrorCode RArrRectConvolution(u64 n, const f64* in, f64 width, f64* out);
