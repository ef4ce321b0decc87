// Special reals (the library's NaN, the two infinities and the NaN that carries an error
// code), the exported real constants and the small real helpers the numerical code stands on.
#pragma once

#include <bit>

#include "runtime/vo_types.h"

// Set once at start-up and only read afterwards.
VO_API f64 ___NAN;
VO_API f64 ___PlsINF;
VO_API f64 ___MnsINF;

// Each takes the bits of the vo:: constant with the same root name below, so the exported and
// compile-time values agree.
VO_API const f64 ___EpsReal;
VO_API const f64 ___2EpsReal;
VO_API const f64 ___5EpsReal;
VO_API const f64 ___SqrtEpsReal;
VO_API const f64 ___Root3EpsReal;
VO_API const f64 ___Root4EpsReal;
VO_API const f64 ___Root5EpsReal;
VO_API const f64 ___LnEpsReal;
VO_API const f64 ___MaxReal;
VO_API const f64 ___SqrtMaxReal;
VO_API const f64 ___Root3MaxReal;
VO_API const f64 ___Root4MaxReal;
VO_API const f64 ___Root5MaxReal;
VO_API const f64 ___LnMaxReal;
VO_API const f64 ___MinReal;
VO_API const f64 ___SqrtMinReal;
VO_API const f64 ___LnMinReal;
VO_API const f64 ___MinRegularReal;

// rIsNAN, rIsNotNAN and rGetERR go by IsNaN below, so they treat either infinity as NaN. rGetERR
// then returns 0, the low bits of an infinity.
VO_API bool rIsNAN(f64 x);
VO_API bool rIsNotNAN(f64 x);
// These are exact bit tests, so only the one infinity of each sign matches.
VO_API bool rIsPlsINF(f64 x);
VO_API bool rIsMnsINF(f64 x);
VO_API void rSetNAN(f64* p);
VO_API void rSetPlsINF(f64* p);
VO_API void rSetMnsINF(f64* p);
// rSetERR keeps the code in the low 32 bits of a NaN, which is where rGetERR reads it.
VO_API f64 rSetERR(u32 code);
VO_API u32 rGetERR(f64 x);

// Parameters named rel scale a tolerance by the operands' magnitudes; those named tol are
// absolute.
VO_API i32 rCompare(f64 a, f64 b, f64 rel);
VO_API i32 rCompareTo0(f64 x, f64 tol);
VO_API bool rIsDifferentAbs(f64 a, f64 b, f64 tol);
VO_API bool rIsDifferentRel(f64 a, f64 b, f64 rel);
VO_API bool rIsZeroAbs(f64 x, f64 tol);
VO_API f64 rKronDelta(f64 a, f64 b, f64 rel);
VO_API bool rReplaceIfDifferentAbs(f64* p, f64 v, f64 tol);
VO_API bool rReplaceIfDifferentRel(f64* p, f64 v, f64 rel);
VO_API bool rIsBetweenAtoB(f64 x, f64 a, f64 b);
VO_API bool rHaveSameSign(f64 a, f64 b);
VO_API bool rIsInteger(f64 x);

VO_API f64 rAbs(f64 x);
VO_API f64 rByMin1toI(f64 x, u64 n);
VO_API f64 rByMin1toU(f64 x, u64 n);
VO_API f64 rMin1toI(u64 n);
VO_API f64 rMin1toU(u64 n);
VO_API f64 rCeil(f64 x);
VO_API f64 rFloor(f64 x);
VO_API f64 rRound(f64 x);
VO_API f64 rTrunc(f64 x);
VO_API f64 rFmod(f64 x, f64 y);
// The out-pointers ip and base may be null, in which case only the fraction or remainder is
// returned.
VO_API f64 rModf(f64 x, f64* ip);
VO_API f64 rModuloOne(f64 x, f64* ip);
VO_API f64 rModuloPeriod(f64 x, f64 period, f64* base);
VO_API f64 rPhaseInPeriod(f64 x, f64 period, f64* base);
VO_API f64 rHzToRads(f64 x);
VO_API f64 rRadsToHz(f64 x);
VO_API f64 rHzToPeriod(f64 x);
VO_API f64 rPeriodToHz(f64 x);
VO_API f64 rPeriodToRads(f64 x);
VO_API f64 rRadsToPeriod(f64 x);
// The mantissa comes back in [1, radix) with the sign of x. rMultiplyByRadixToExponent rebuilds
// the value from it.
VO_API f64 rMantissaAndExponent(f64 x, i32* e, u32 radix);
VO_API f64 rMultiplyByRadixToExponent(f64 x, i32 e, u32 radix);
// Integer powers work by repeated multiplication, while rPow goes through a logarithm and an
// exponential.
VO_API f64 ruPower(f64 x, u64 n);
VO_API f64 riPower(f64 x, i64 n);
VO_API f64 rPow(f64 x, f64 y);

// Compile-time copies of the special values and constants for the library's own code.
namespace vo {
// std::bit_cast is constexpr, so every constant below can be given as an exact bit pattern at
// compile time. That lets the exported reals be constant-initialised.
constexpr f64 FromBits(u64 bits) { return std::bit_cast<f64>(bits); }
constexpr u64 ToBits(f64 x) { return std::bit_cast<u64>(x); }
constexpr f64 kNaN = FromBits(0x7FF8000000000000ull);
constexpr f64 kPlsInf = FromBits(0x7FF0000000000000ull);
constexpr f64 kMnsInf = FromBits(0xFFF0000000000000ull);
constexpr f64 kEps = FromBits(0x3CB0000000000000ull);
constexpr f64 k2Eps = FromBits(0x3CC0000000000000ull);
constexpr f64 k5Eps = FromBits(0x3CD4000000000000ull);
constexpr f64 kSqrtEps = FromBits(0x3E50000000000000ull);
constexpr f64 kRoot3Eps = FromBits(0x3ED965FEA53D6E3Dull);
constexpr f64 kRoot4Eps = FromBits(0x3F20000000000000ull);
constexpr f64 kRoot5Eps = FromBits(0x3F48406003B2AE5Cull);
constexpr f64 kLnEps = FromBits(0xC04205966F2B4F12ull);
constexpr f64 kMaxReal = FromBits(0x7FEFFFFFFFFFFFFFull);
constexpr f64 kSqrtMaxReal = FromBits(0x5FF0000000000000ull);
constexpr f64 kRoot3MaxReal = FromBits(0x554428A2F98D728Bull);
constexpr f64 kRoot4MaxReal = FromBits(0x4FF0000000000000ull);
constexpr f64 kRoot5MaxReal = FromBits(0x4CBBDB8CDADBE120ull);
constexpr f64 kLnMaxReal = FromBits(0x40862E42FEFA39EFull);
constexpr f64 kMinReal = FromBits(0x0004000000000000ull);
constexpr f64 kSqrtMinReal = FromBits(0x1FF0000000000000ull);
constexpr f64 kLnMinReal = FromBits(0xC0862E42FEFA39EFull);
constexpr f64 kMinRegularReal = FromBits(0x0330000000000000ull);
// Used by the Hz, radian and period conversions and by rPhaseInPeriod.
constexpr f64 kTwoPi = 6.283185307179586;

// NaN or either infinity: the exponent field is all ones.
constexpr bool IsNaN(f64 x) { return (ToBits(x) & 0x7FF0000000000000ull) == 0x7FF0000000000000ull; }
}  // namespace vo
