#include "runtime/cmath_names.h"

#include <cmath>

#include "runtime/special_reals.h"

#define VO_DEFINE_UNARY(name, std_name) \
  VO_API f64 c_##name(f64 x) { return std::std_name(x); }
#define VO_DEFINE_BINARY(name, std_name) \
  VO_API f64 c_##name(f64 x, f64 y) { return std::std_name(x, y); }

VO_DEFINE_UNARY(Acos, acos)
VO_DEFINE_UNARY(Acosh, acosh)
VO_DEFINE_UNARY(Asin, asin)
VO_DEFINE_UNARY(Asinh, asinh)
VO_DEFINE_UNARY(Atan, atan)
VO_DEFINE_UNARY(Atanh, atanh)
VO_DEFINE_UNARY(Cbrt, cbrt)
VO_DEFINE_UNARY(Ceil, ceil)
VO_DEFINE_UNARY(Cos, cos)
VO_DEFINE_UNARY(Cosh, cosh)
VO_DEFINE_UNARY(Erf, erf)
VO_DEFINE_UNARY(Erfc, erfc)
VO_DEFINE_UNARY(Exp, exp)
VO_DEFINE_UNARY(Exp2, exp2)
VO_DEFINE_UNARY(Expm1, expm1)
VO_DEFINE_UNARY(Fabs, fabs)
VO_DEFINE_UNARY(Floor, floor)
VO_DEFINE_UNARY(Lgamma, lgamma)
VO_DEFINE_UNARY(Log, log)
VO_DEFINE_UNARY(Log10, log10)
VO_DEFINE_UNARY(Log1p, log1p)
VO_DEFINE_UNARY(Log2, log2)
VO_DEFINE_UNARY(Round, round)
VO_DEFINE_UNARY(Sin, sin)
VO_DEFINE_UNARY(Sinh, sinh)
VO_DEFINE_UNARY(Sqrt, sqrt)
VO_DEFINE_UNARY(Tan, tan)
VO_DEFINE_UNARY(Tanh, tanh)
VO_DEFINE_UNARY(Tgamma, tgamma)
VO_DEFINE_UNARY(Trunc, trunc)
VO_DEFINE_BINARY(Atan2, atan2)
VO_DEFINE_BINARY(Copysign, copysign)
VO_DEFINE_BINARY(Fdim, fdim)
VO_DEFINE_BINARY(Fmax, fmax)
VO_DEFINE_BINARY(Fmin, fmin)
VO_DEFINE_BINARY(Fmod, fmod)
VO_DEFINE_BINARY(Hypot, hypot)
VO_DEFINE_BINARY(Nextafter, nextafter)
VO_DEFINE_BINARY(Pow, pow)
VO_DEFINE_BINARY(Remainder, remainder)

VO_API f64 c_Fma(f64 x, f64 y, f64 z) { return std::fma(x, y, z); }
VO_API f64 c_Frexp(f64 x, i32* e) { return std::frexp(x, e); }
VO_API f64 c_Ldexp(f64 x, i32 e) { return std::ldexp(x, e); }
VO_API f64 c_Modf(f64 x, f64* ip) { return std::modf(x, ip); }
VO_API f64 c_Remquo(f64 x, f64 y, i32* quo) { return std::remquo(x, y, quo); }
VO_API bool c_Isnan(f64 x) { return std::isnan(x); }
VO_API f64 c_Nan(const char*) { return vo::kNaN; }

// Rounds half away from zero into 32 bits. Values outside the i32 range (and NaN) have no
// defined standard result, so they saturate (NaN gives 0) instead of invoking UB.
VO_API i32 c_Lround(f64 x) {
  if (x != x) return 0;
  f64 r = std::round(x);
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<i32>(r);
}
