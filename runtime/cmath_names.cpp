/*
 * Gives the standard <cmath> functions the library's exported c_ names, each forwarding its
 * arguments to the std function of the same stem and returning that result unchanged. c_Nan and
 * c_Lround are the two that do not forward: c_Nan ignores its tag and returns vo::kNaN, and
 * c_Lround rounds through std::round and then clamps into the i32 range itself.
 */
#include "runtime/cmath_names.h"

#include <cmath>

#include "runtime/special_reals.h"

VO_API f64 c_Acos(f64 x) { return std::acos(x); }
VO_API f64 c_Acosh(f64 x) { return std::acosh(x); }
VO_API f64 c_Asin(f64 x) { return std::asin(x); }
VO_API f64 c_Asinh(f64 x) { return std::asinh(x); }
VO_API f64 c_Atan(f64 x) { return std::atan(x); }
VO_API f64 c_Atanh(f64 x) { return std::atanh(x); }
VO_API f64 c_Cbrt(f64 x) { return std::cbrt(x); }
VO_API f64 c_Ceil(f64 x) { return std::ceil(x); }
VO_API f64 c_Cos(f64 x) { return std::cos(x); }
VO_API f64 c_Cosh(f64 x) { return std::cosh(x); }
VO_API f64 c_Erf(f64 x) { return std::erf(x); }
VO_API f64 c_Erfc(f64 x) { return std::erfc(x); }
VO_API f64 c_Exp(f64 x) { return std::exp(x); }
VO_API f64 c_Exp2(f64 x) { return std::exp2(x); }
VO_API f64 c_Expm1(f64 x) { return std::expm1(x); }
VO_API f64 c_Fabs(f64 x) { return std::fabs(x); }
VO_API f64 c_Floor(f64 x) { return std::floor(x); }
VO_API f64 c_Lgamma(f64 x) { return std::lgamma(x); }
VO_API f64 c_Log(f64 x) { return std::log(x); }
VO_API f64 c_Log10(f64 x) { return std::log10(x); }
VO_API f64 c_Log1p(f64 x) { return std::log1p(x); }
VO_API f64 c_Log2(f64 x) { return std::log2(x); }
VO_API f64 c_Round(f64 x) { return std::round(x); }
VO_API f64 c_Sin(f64 x) { return std::sin(x); }
VO_API f64 c_Sinh(f64 x) { return std::sinh(x); }
VO_API f64 c_Sqrt(f64 x) { return std::sqrt(x); }
VO_API f64 c_Tan(f64 x) { return std::tan(x); }
VO_API f64 c_Tanh(f64 x) { return std::tanh(x); }
VO_API f64 c_Tgamma(f64 x) { return std::tgamma(x); }
VO_API f64 c_Trunc(f64 x) { return std::trunc(x); }
// The first argument goes to std::atan2 as its first parameter, the numerator of the quotient.
VO_API f64 c_Atan2(f64 x, f64 y) { return std::atan2(x, y); }
VO_API f64 c_Copysign(f64 x, f64 y) { return std::copysign(x, y); }
VO_API f64 c_Fdim(f64 x, f64 y) { return std::fdim(x, y); }
VO_API f64 c_Fmax(f64 x, f64 y) { return std::fmax(x, y); }
VO_API f64 c_Fmin(f64 x, f64 y) { return std::fmin(x, y); }
VO_API f64 c_Fmod(f64 x, f64 y) { return std::fmod(x, y); }
VO_API f64 c_Hypot(f64 x, f64 y) { return std::hypot(x, y); }
VO_API f64 c_Nextafter(f64 x, f64 y) { return std::nextafter(x, y); }
VO_API f64 c_Pow(f64 x, f64 y) { return std::pow(x, y); }
VO_API f64 c_Remainder(f64 x, f64 y) { return std::remainder(x, y); }

VO_API f64 c_Fma(f64 x, f64 y, f64 z) { return std::fma(x, y, z); }
VO_API f64 c_Frexp(f64 x, i32* e) { return std::frexp(x, e); }
VO_API f64 c_Ldexp(f64 x, i32 e) { return std::ldexp(x, e); }
VO_API f64 c_Modf(f64 x, f64* ip) { return std::modf(x, ip); }
VO_API f64 c_Remquo(f64 x, f64 y, i32* quo) { return std::remquo(x, y, quo); }
VO_API bool c_Isnan(f64 x) { return std::isnan(x); }
// The tag is never read, so every call gives the same NaN value whatever text is passed, null
// included.
VO_API f64 c_Nan(const char*) { return vo::kNaN; }

// Rounds half away from zero into 32 bits. Values outside the i32 range (and NaN) have no
// defined standard result, so they saturate (NaN gives 0) instead of invoking UB.
VO_API i32 c_Lround(f64 x) {
  // Only NaN compares unequal to itself, so this catches NaN before any comparison below could
  // treat it as a number.
  if (x != x) return 0;
  f64 r = std::round(x);
  // 2147483647.0 and -2147483648.0 are exact doubles, so the bounds compare exactly; for example
  // 2.5e9 rounds to 2500000000.0 and returns INT32_MAX, and -3e9 returns INT32_MIN.
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  // Here r is an integral value strictly inside the i32 range, so the conversion is exact.
  return static_cast<i32>(r);
}
