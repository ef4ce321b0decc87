/*
 * Defines the exported special reals from their compile-time vo:: values and implements the real
 * helpers declared in the header. An error value is a NaN whose low 32 bits carry a code that
 * rGetERR reads back. Comparisons take an absolute or a relative tolerance. The modulo helpers
 * split a value into a base on a period grid and a remainder, and riPower builds on ruPower.
 */
#include "runtime/special_reals.h"

#include "runtime/cmath_names.h"

using namespace vo;

// The special reals are constant-initialised, so they hold their values before any dynamic
// initialiser of the library (the complex constants among them) can read them.
extern "C" {
f64 ___NAN = kNaN;
f64 ___PlsINF = kPlsInf;
f64 ___MnsINF = kMnsInf;

const f64 ___EpsReal = kEps;
const f64 ___2EpsReal = k2Eps;
const f64 ___5EpsReal = k5Eps;
const f64 ___SqrtEpsReal = kSqrtEps;
const f64 ___Root3EpsReal = kRoot3Eps;
const f64 ___Root4EpsReal = kRoot4Eps;
const f64 ___Root5EpsReal = kRoot5Eps;
const f64 ___LnEpsReal = kLnEps;
const f64 ___MaxReal = kMaxReal;
const f64 ___SqrtMaxReal = kSqrtMaxReal;
const f64 ___Root3MaxReal = kRoot3MaxReal;
const f64 ___Root4MaxReal = kRoot4MaxReal;
const f64 ___Root5MaxReal = kRoot5MaxReal;
const f64 ___LnMaxReal = kLnMaxReal;
const f64 ___MinReal = kMinReal;
const f64 ___SqrtMinReal = kSqrtMinReal;
const f64 ___LnMinReal = kLnMinReal;
const f64 ___MinRegularReal = kMinRegularReal;
}  // extern "C"

VO_API bool rIsNAN(f64 x) { return IsNaN(x); }
VO_API bool rIsNotNAN(f64 x) { return !IsNaN(x); }
VO_API bool rIsPlsINF(f64 x) { return ToBits(x) == 0x7FF0000000000000ull; }
VO_API bool rIsMnsINF(f64 x) { return ToBits(x) == 0xFFF0000000000000ull; }
VO_API void rSetNAN(f64* p) { *p = ___NAN; }
VO_API void rSetPlsINF(f64* p) { *p = kPlsInf; }
VO_API void rSetMnsINF(f64* p) { *p = kMnsInf; }
// The fixed high bits make a NaN for any code, so rGetERR(rSetERR(5)) gives 5, while rGetERR(1.0)
// gives 0.
VO_API f64 rSetERR(u32 code) { return FromBits(0xFFFF000000000000ull | code); }
VO_API u32 rGetERR(f64 x) { return IsNaN(x) ? static_cast<u32>(ToBits(x)) : 0; }

VO_API i32 rCompare(f64 a, f64 b, f64 rel) {
  // Equal when the gap is within rel times the summed magnitudes: a=100, b=101 and rel=0.01 give
  // 2.01 >= 1, so 0.
  if (rel * (rAbs(a) + rAbs(b)) >= rAbs(a - b)) return 0;
  return a < b ? -1 : (a > b ? 1 : 0);
}

VO_API i32 rCompareTo0(f64 x, f64 tol) {
  if (rAbs(x) <= tol) return 0;
  return x < 0 ? -1 : 1;
}

VO_API bool rIsDifferentAbs(f64 a, f64 b, f64 tol) { return rAbs(b - a) > tol; }

VO_API bool rIsDifferentRel(f64 a, f64 b, f64 rel) {
  f64 larger = rAbs(a) > rAbs(b) ? rAbs(a) : rAbs(b);
  return rAbs(b - a) > rel * larger;
}

VO_API bool rIsZeroAbs(f64 x, f64 tol) { return !(rAbs(x) > tol); }
VO_API f64 rKronDelta(f64 a, f64 b, f64 rel) { return rIsDifferentRel(a, b, rel) ? 0.0 : 1.0; }

VO_API bool rReplaceIfDifferentAbs(f64* p, f64 v, f64 tol) {
  if (!rIsDifferentAbs(*p, v, tol)) return false;
  *p = v;
  return true;
}

VO_API bool rReplaceIfDifferentRel(f64* p, f64 v, f64 rel) {
  if (!rIsDifferentRel(*p, v, rel)) return false;
  *p = v;
  return true;
}

VO_API bool rIsBetweenAtoB(f64 x, f64 a, f64 b) { return a <= b ? (x >= a && x <= b) : (x >= b && x <= a); }
// Zero counts as either sign, so (0, -3) gives true.
VO_API bool rHaveSameSign(f64 a, f64 b) { return (a >= 0 && b >= 0) || (a <= 0 && b <= 0); }

// Truncation to a signed 64-bit integer is only defined inside its range; any value outside
// it (and NaN) cannot be such an integer.
VO_API bool rIsInteger(f64 x) {
  if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) return false;
  return x - static_cast<f64>(static_cast<i64>(x)) == 0.0;
}

VO_API f64 rAbs(f64 x) { return x < 0 ? -x : x; }
VO_API f64 rByMin1toI(f64 x, u64 n) { return (n & 1) ? -x : x; }
VO_API f64 rByMin1toU(f64 x, u64 n) VO_ALIAS(rByMin1toI);
VO_API f64 rMin1toI(u64 n) { return (n & 1) ? -1.0 : 1.0; }
VO_API f64 rMin1toU(u64 n) VO_ALIAS(rMin1toI);
VO_API f64 rCeil(f64 x) { return c_Ceil(x); }
VO_API f64 rFloor(f64 x) { return c_Floor(x); }
VO_API f64 rRound(f64 x) { return c_Round(x); }
VO_API f64 rTrunc(f64 x) { return c_Trunc(x); }
VO_API f64 rFmod(f64 x, f64 y) { return c_Fmod(x, y); }

VO_API f64 rModf(f64 x, f64* ip) {
  f64 integral;
  f64 fraction = c_Modf(x, &integral);
  if (ip) *ip = integral;
  return fraction;
}

VO_API f64 rModuloOne(f64 x, f64* ip) {
  f64 integral = x, fraction = 0.0;
  // Fails for NaN, infinities and magnitudes so large that adding 1 changes nothing; those come
  // back whole with fraction 0.
  if (x + 1.0 > x) {
    integral = c_Floor(x);
    fraction = x - integral;
    if (fraction < 0.0) fraction = 0.0;
    // Rounding can reach 1: x = -1e-20 floors to -1, and x + 1 rounds to 1.0, so the result
    // becomes fraction 0 and integral 0.
    if (fraction >= 1.0) {
      fraction = 0.0;
      integral += 1.0;
    }
  }
  if (ip) *ip = integral;
  return fraction;
}

VO_API f64 rModuloPeriod(f64 x, f64 period, f64* base) {
  const f64 p = rAbs(period);
  f64 b = x, r = 0.0;
  // Also fails for a zero period, which gives b = x and r = 0. With x = -1 and period 3, b = -3
  // and r = 2.
  if (x + p > x) {
    b = p * c_Floor(x / p);
    r = x - b;
    if (r < 0.0) r = 0.0;
    if (r >= p) {
      r = 0.0;
      b += p;
    }
  }
  if (base) *base = b;
  return r;
}

// Divides by the signed period, so a negative period gives a phase in (-2π, 0]. With x = 7 and
// period 4, the phase is 2π·3/4.
VO_API f64 rPhaseInPeriod(f64 x, f64 period, f64* base) { return kTwoPi * rModuloPeriod(x, period, base) / period; }

VO_API f64 rHzToRads(f64 x) { return kTwoPi * x; }
VO_API f64 rRadsToHz(f64 x) { return x / kTwoPi; }
VO_API f64 rHzToPeriod(f64 x) { return 1.0 / x; }
VO_API f64 rPeriodToHz(f64 x) VO_ALIAS(rHzToPeriod);
VO_API f64 rPeriodToRads(f64 x) { return kTwoPi / x; }
VO_API f64 rRadsToPeriod(f64 x) VO_ALIAS(rPeriodToRads);

// One radix step at a time, so the loop length is the size of the exponent in that radix.
VO_API f64 rMantissaAndExponent(f64 x, i32* e, u32 radix) {
  // IsNaN also holds for infinities, which would otherwise loop forever because infinity divided
  // by the radix stays infinite.
  if (IsNaN(x)) {
    if (e) *e = 0;
    return x;
  }
  // With a radix of 0 or 1, m would never settle in [1, radix), so the loop would not end.
  if (radix < 2) {
    if (e) *e = 0;
    return ___NAN;
  }
  // Zero never reaches 1 by scaling, so it comes back unchanged with this fixed exponent.
  if (x == 0.0) {
    if (e) *e = static_cast<i32>(0x80000001u);
    return x;
  }
  const f64 r = radix;
  f64 m = rAbs(x);
  i32 k = 0;
  // Leaves m in [1, radix). For x = 0.05 in radix 2, m doubles five times to 1.6 and k becomes -5.
  for (;;) {
    if (m >= r) {
      m /= r;
      ++k;
    } else if (m < 1.0) {
      m *= r;
      --k;
    } else {
      break;
    }
  }
  if (e) *e = k;
  return x < 0 ? -m : m;
}

VO_API f64 rMultiplyByRadixToExponent(f64 x, i32 e, u32 radix) { return x * riPower(static_cast<f64>(radix), e); }

VO_API f64 ruPower(f64 x, u64 n) {
  if (n == 0) return 1.0;
  // Square-and-multiply over the bits of n. The result takes the first matching square directly
  // rather than starting from 1.0. For x = 3 and n = 5 (binary 101), the result is 3, then 3·81 =
  // 243.
  f64 square = x, result = 0.0;
  bool first = true;
  for (; n; n >>= 1) {
    if (n & 1) {
      result = first ? square : result * square;
      first = false;
    }
    square *= square;
  }
  return result;
}

VO_API f64 riPower(f64 x, i64 n) {
  if (n >= 0) return ruPower(x, static_cast<u64>(n));
  // A zero base with a negative exponent gives the library NaN rather than dividing by zero.
  if (x == 0.0) return ___NAN;
  return 1.0 / ruPower(x, u64(0) - static_cast<u64>(n));  // -n without overflow at INT64_MIN
}

VO_API f64 rPow(f64 x, f64 y) {
  // Returns 1 for y = 0 and for any y too small to change 1.0.
  if (1.0 + y == 1.0) return 1.0;
  // Works as exp(y·ln|x|). A product beyond the log bounds is clamped to kMaxReal or kMinReal.
  const f64 t = y * c_Log(rAbs(x));
  if (t > kLnMaxReal) return kMaxReal;
  if (t < kLnMinReal) return kMinReal;
  return c_Exp(t);
}
