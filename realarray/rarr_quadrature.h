// Integrals of evenly sampled real data at unit spacing (the caller multiplies by the real
// step): single panels, composite rules over a whole array, strided sums, and the running
// forms (sum, product, trapezoid, and a running integral with cubic end corrections).
//
// Functions returning a double give ___NAN for a missing array or n = 0. The running forms
// return 14 for a missing input, 18 for a missing output, and accept in == out.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 RArrTrapez2(const f64* y);
VO_API f64 RArrSimpson3(const f64* y);
VO_API f64 RArrSimpson38(const f64* y);

VO_API f64 RArrSkipSum(u64 n, const f64* y, u64 skip);
VO_API f64 RArrTrapez2Ex(u64 n, const f64* y);
VO_API f64 RArrSimpson3Ex(u64 n, const f64* y);
VO_API f64 RArrSimpson38Ex(u64 n, const f64* y);

VO_API ErrorCode RArrRunningSum(u64 n, const f64* in, f64* out);
VO_API ErrorCode RArrRunningProduct(u64 n, const f64* in, f64* out);
VO_API ErrorCode RArrRunningTrapez2(u64 n, const f64* in, f64* out);
VO_API ErrorCode RArrRunningModTrapez(u64 n, const f64* in, f64* out, f64 before, f64 after);
