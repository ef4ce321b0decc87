// Exponentials and logarithms with the library's conventions: rExp gives ___NAN above
// ___LnMaxReal and 0 below ___LnMinReal, rLog2 (and the logarithms built on it) ___NAN at
// and below ___MinReal. The T1/T2 forms are the function less its leading Taylor terms,
// divided by x or x^2, computed without cancellation next to 0.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 rExp(f64 x);
VO_API f64 rExp2(f64 x);
VO_API f64 rExpM1(f64 x);
VO_API f64 rExpT1(f64 x);
VO_API f64 rExpT2(f64 x);
VO_API f64 rExpt(f64 x, u64 n);
VO_API f64 rExpSym(f64 x);
VO_API f64 rExpSym10(f64 x);
VO_API f64 rLog2(f64 x);
VO_API f64 rLog(f64 x);
VO_API f64 rLog10(f64 x);
VO_API f64 rLog1p(f64 x);
VO_API f64 rLogT1(f64 x);
VO_API f64 rLogSym(f64 x);
VO_API f64 rLogSym10(f64 x);
VO_API f64 rLogInBase(f64 x, f64 b);
VO_API f64 rLogRatio(f64 x, f64 b);
VO_API f64 rLogA(f64 x);
VO_API f64 rLogD(f64 x);
VO_API f64 rFrexp(f64 x, i32* e);
VO_API f64 rLdexp(f64 x, i32 e);
