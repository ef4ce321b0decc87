// The standard mathematical functions under the library's own exported names. Each one
// forwards its arguments unchanged and returns the standard result unchanged.
#pragma once

#include "runtime/vo_types.h"

#define VO_CMATH_UNARY(X) \
  X(Acos) X(Acosh) X(Asin) X(Asinh) X(Atan) X(Atanh) X(Cbrt) X(Ceil) X(Cos) X(Cosh) X(Erf) X(Erfc) \
  X(Exp) X(Exp2) X(Expm1) X(Fabs) X(Floor) X(Lgamma) X(Log) X(Log10) X(Log1p) X(Log2) X(Round) \
  X(Sin) X(Sinh) X(Sqrt) X(Tan) X(Tanh) X(Tgamma) X(Trunc)
#define VO_CMATH_BINARY(X) \
  X(Atan2) X(Copysign) X(Fdim) X(Fmax) X(Fmin) X(Fmod) X(Hypot) X(Nextafter) X(Pow) X(Remainder)

#define VO_DECLARE_UNARY(name) VO_API f64 c_##name(f64 x);
#define VO_DECLARE_BINARY(name) VO_API f64 c_##name(f64 x, f64 y);
VO_CMATH_UNARY(VO_DECLARE_UNARY)
VO_CMATH_BINARY(VO_DECLARE_BINARY)
#undef VO_DECLARE_UNARY
#undef VO_DECLARE_BINARY

VO_API f64 c_Fma(f64 x, f64 y, f64 z);
VO_API f64 c_Frexp(f64 x, i32* e);
VO_API f64 c_Ldexp(f64 x, i32 e);
VO_API f64 c_Modf(f64 x, f64* ip);
VO_API f64 c_Remquo(f64 x, f64 y, i32* quo);
VO_API i32 c_Lround(f64 x);
VO_API bool c_Isnan(f64 x);
VO_API f64 c_Nan(const char* tag);
