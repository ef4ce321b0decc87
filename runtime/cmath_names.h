// The standard mathematical functions under the library's own exported names. Each one
// forwards its arguments unchanged and returns the standard result unchanged.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 c_Acos(f64 x);
VO_API f64 c_Acosh(f64 x);
VO_API f64 c_Asin(f64 x);
VO_API f64 c_Asinh(f64 x);
VO_API f64 c_Atan(f64 x);
VO_API f64 c_Atanh(f64 x);
VO_API f64 c_Cbrt(f64 x);
VO_API f64 c_Ceil(f64 x);
VO_API f64 c_Cos(f64 x);
VO_API f64 c_Cosh(f64 x);
VO_API f64 c_Erf(f64 x);
VO_API f64 c_Erfc(f64 x);
VO_API f64 c_Exp(f64 x);
VO_API f64 c_Exp2(f64 x);
VO_API f64 c_Expm1(f64 x);
VO_API f64 c_Fabs(f64 x);
VO_API f64 c_Floor(f64 x);
VO_API f64 c_Lgamma(f64 x);
VO_API f64 c_Log(f64 x);
VO_API f64 c_Log10(f64 x);
VO_API f64 c_Log1p(f64 x);
VO_API f64 c_Log2(f64 x);
VO_API f64 c_Round(f64 x);
VO_API f64 c_Sin(f64 x);
VO_API f64 c_Sinh(f64 x);
VO_API f64 c_Sqrt(f64 x);
VO_API f64 c_Tan(f64 x);
VO_API f64 c_Tanh(f64 x);
VO_API f64 c_Tgamma(f64 x);
VO_API f64 c_Trunc(f64 x);

VO_API f64 c_Atan2(f64 y, f64 x);  // the arc tangent of y/x in the quadrant of (x, y)
VO_API f64 c_Copysign(f64 x, f64 y);
VO_API f64 c_Fdim(f64 x, f64 y);
VO_API f64 c_Fmax(f64 x, f64 y);
VO_API f64 c_Fmin(f64 x, f64 y);
VO_API f64 c_Fmod(f64 x, f64 y);
VO_API f64 c_Hypot(f64 x, f64 y);
VO_API f64 c_Nextafter(f64 x, f64 y);
VO_API f64 c_Pow(f64 x, f64 y);
VO_API f64 c_Remainder(f64 x, f64 y);
VO_API f64 c_Fma(f64 x, f64 y, f64 z);
VO_API f64 c_Frexp(f64 x, i32* e);
VO_API f64 c_Ldexp(f64 x, i32 e);
VO_API f64 c_Modf(f64 x, f64* ip);
VO_API f64 c_Remquo(f64 x, f64 y, i32* quo);
VO_API i32 c_Lround(f64 x);
VO_API bool c_Isnan(f64 x);
VO_API f64 c_Nan(const char* tag);
