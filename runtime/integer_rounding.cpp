/*
 * Turns doubles into i32, i64, u32 and u64 values by rounding, clamping, flooring, ceiling or
 * truncating, and supplies the overflow-aware multiplications and the bit, sign and range helpers
 * exported beside them. Every double path tests NaN and the target's range before any cast,
 * because casting an out-of-range double to an integer is undefined behaviour. The anonymous
 * helpers supply those range checks and an exact conversion to u64 above 2^63. Status goes through
 * an optional u32 pointer that Report overwrites rather than ORs into.
 */
#include "runtime/integer_rounding.h"

#include <bit>
#include <cstdint>

#include "runtime/numflags.h"
#include "runtime/special_reals.h"

namespace {

// 2^63 and 2^64 are exactly representable as doubles, so the range tests against them are exact.
constexpr f64 k2p63 = 9223372036854775808.0;
constexpr f64 k2p64 = 18446744073709551616.0;
// From here on a double has no fraction left to round: values are truncated and flagged.
constexpr f64 kPrecisionLimit = 4503599627370495.5;
constexpr i64 kInvalidI64 = INT64_MIN;  // 0x8000000000000000
constexpr u64 kMaxU64Value = 0xFFFFFFFFFFFFFFFEull;  // all ones means "no value"

// NaN is the only double that is unequal to itself.
constexpr bool IsNotANumber(f64 x) { return x != x; }

// A null pointer means the caller wants no status; otherwise the word is replaced, not merged.
void Report(u32* flags, u32 status) {
  if (flags) *flags = status;
}

// An integral double to i64; NaN and anything outside [-2^63, 2^63) give the invalid value.
i64 ToI64OrInvalid(f64 integral) {
  // -2^63 itself passes, since it is exactly INT64_MIN; every comparison with NaN is false, so NaN
  // falls through to the invalid value.
  if (integral >= -k2p63 && integral < k2p63) return static_cast<i64>(integral);
  return kInvalidI64;
}

// An integral double in [0, 2^64) to u64, exactly also above 2^63.
u64 ToU64(f64 integral) {
  // Casting a double at or above 2^63 to i64 is undefined, so the top bit is taken off first (an
  // exact subtraction in this range) and added back as an integer: 2^63 + 2048 becomes 2048, then
  // 2048 + 2^63.
  if (integral >= k2p63) return static_cast<u64>(static_cast<i64>(integral - k2p63)) + (u64{1} << 63);
  return static_cast<u64>(static_cast<i64>(integral));
}

// Two's-complement negation, defined for the smallest i64 too.
constexpr i64 Negate(i64 v) { return static_cast<i64>(u64{0} - static_cast<u64>(v)); }
constexpr u64 Magnitude(i64 v) { return v < 0 ? u64{0} - static_cast<u64>(v) : static_cast<u64>(v); }

// Rounds a magnitude below 2^63, truncating from the precision limit on.
f64 RoundMagnitude(f64 a, u32* status) {
  // Past the limit a rounded value and a truncated one agree, so the status only reports that
  // precision ran out.
  if (a >= kPrecisionLimit) {
    *status = NUM_PRECISIONLIM;
    return rTrunc(a);
  }
  // Any change made by rounding, such as 2.5 to 3, is reported as NUM_FRACTIONAL; an integral
  // input reports 0.
  f64 r = rRound(a);
  *status = (r != a) ? u32{NUM_FRACTIONAL} : 0;
  return r;
}

}  // namespace

VO_API i32 iRealRoundToLong(f64 x, u32* flags) {
  if (IsNotANumber(x)) {
    Report(flags, NUM_FRACTIONAL);
    return INT32_MIN;
  }
  // 2147483647.5 is INT32_MAX + 0.5, the first magnitude that rounds past INT32_MAX. The low end
  // gives -INT32_MAX, so INT32_MIN only ever marks NaN.
  if (x >= 2147483647.5) {
    Report(flags, NUM_I32OVERFLOW_ABOVE | NUM_OVERFLOW);
    return INT32_MAX;
  }
  if (x <= -2147483647.5) {
    Report(flags, NUM_I32OVERFLOW_BELOW | NUM_UNDERFLOW);
    return -INT32_MAX;
  }
  // The magnitude is rounded and the sign put back, so -2.5 goes the same way as 2.5: a = 2.5
  // rounds to 3, and -3 is returned with NUM_FRACTIONAL.
  f64 a = x < 0 ? -x : x;
  f64 r = rRound(a);
  Report(flags, r != a ? u32{NUM_FRACTIONAL} : 0);
  i32 v = static_cast<i32>(r);
  return x < 0 ? -v : v;
}

VO_API i64 iRealRoundToQlong(f64 x, u32* flags) {
  if (IsNotANumber(x)) {
    Report(flags, NUM_FRACTIONAL);
    return kInvalidI64;
  }
  // Past these tests |x| < 2^63, so the cast of the rounded magnitude is defined; -2^63 itself is
  // reported as underflow and gives -INT64_MAX.
  if (x >= k2p63) {
    Report(flags, NUM_I64OVERFLOW_ABOVE | NUM_OVERFLOW);
    return INT64_MAX;
  }
  if (x <= -k2p63) {
    Report(flags, NUM_I64OVERFLOW_BELOW | NUM_UNDERFLOW);
    return -INT64_MAX;
  }
  u32 status;
  i64 v = static_cast<i64>(RoundMagnitude(x < 0 ? -x : x, &status));
  Report(flags, status);
  return x < 0 ? -v : v;
}

VO_API u32 uRealRoundToDword(f64 x, u32* flags) {
  // NaN fails this comparison and is caught by the next test. Any negative input, even -0.3 that
  // would round to 0, gives 0 with underflow; -0.0 is not below 0 and rounds to 0.
  if (x >= 4294967294.5) {
    Report(flags, NUM_U32OVERFLOW_ABOVE | NUM_OVERFLOW);
    return 0xFFFFFFFEu;
  }
  if (x < 0 || IsNotANumber(x)) {
    Report(flags, NUM_U32OVERFLOW_BELOW | NUM_UNDERFLOW);
    return 0;
  }
  f64 r = rRound(x);
  Report(flags, r != x ? u32{NUM_FRACTIONAL} : 0);
  return static_cast<u32>(r);
}

VO_API u64 uRealRoundToQword(f64 x, u32* flags) {
  // Magnitudes from the precision limit up are truncated, and ToU64 keeps those from 2^63 up to
  // 2^64 exact.
  if (x >= k2p64) {
    Report(flags, NUM_U64OVERFLOW_ABOVE | NUM_OVERFLOW);
    return kMaxU64Value;
  }
  if (x < 0 || IsNotANumber(x)) {
    Report(flags, NUM_U64OVERFLOW_BELOW | NUM_UNDERFLOW);
    return 0;
  }
  u32 status;
  u64 v = ToU64(RoundMagnitude(x, &status));
  Report(flags, status);
  return v;
}

// The clamped conversions give lo and false for NaN: it lies in no interval.
VO_API bool iRealToLongInterval(f64 x, i32* out, i32 lo, i32 hi) {
  if (!out) return false;
  // The rounded value is compared with the bounds as doubles, which is exact because every i32 is
  // a double. Infinities land on lo or hi, and NaN lands on lo. With lo = 0 and hi = 7, x = 7.6
  // rounds to 8 and gives 7 and false.
  f64 r = rRound(x);
  if (IsNotANumber(r) || r < lo) {
    *out = lo;
    return false;
  }
  if (r > hi) {
    *out = hi;
    return false;
  }
  *out = static_cast<i32>(r);
  return true;
}

VO_API bool iRealToQlongInterval(f64 x, i64* out, i64 lo, i64 hi) {
  if (!out) return false;
  f64 r = rRound(x);
  // An i64 bound converted to double can be rounded, so r is first checked against the i64 range
  // and then compared with lo and hi as integers. v is only a placeholder when r is out of range.
  bool below = IsNotANumber(r) || r < -k2p63;
  bool above = !below && r >= k2p63;
  i64 v = (below || above) ? 0 : static_cast<i64>(r);
  if (below || (!above && v < lo)) {
    *out = lo;
    return false;
  }
  if (above || v > hi) {
    *out = hi;
    return false;
  }
  *out = v;
  return true;
}

VO_API bool uRealToDwordInterval(f64 x, u32* out, u32 lo, u32 hi) {
  if (!out) return false;
  // Negative and NaN inputs go to lo before any rounding, so -0.3 yields false even when lo is 0;
  // hi is tested before lo.
  if (x < 0 || IsNotANumber(x)) {
    *out = lo;
    return false;
  }
  f64 r = rRound(x);
  if (r > hi) {
    *out = hi;
    return false;
  }
  if (r < lo) {
    *out = lo;
    return false;
  }
  *out = static_cast<u32>(r);
  return true;
}

VO_API bool uRealToQwordInterval(f64 x, u64* out, u64 lo, u64 hi) {
  if (!out) return false;
  if (x < 0 || IsNotANumber(x)) {
    *out = lo;
    return false;
  }
  f64 r = rRound(x);
  // The 2^64 test must come first, because ToU64 needs its argument below 2^64.
  if (r >= k2p64 || ToU64(r) > hi) {
    *out = hi;
    return false;
  }
  u64 v = ToU64(r);
  if (v < lo) {
    *out = lo;
    return false;
  }
  *out = v;
  return true;
}

VO_API i64 iFloorFrac(f64 x, f64* frac) {
  f64 dummy;
  // frac is optional: a local stands in for it when it is null.
  if (!frac) frac = &dummy;
  // Both ends are refused, -2^63 included, with frac 0 and the invalid value.
  if (IsNotANumber(x) || x >= k2p63 || x <= -k2p63) {
    *frac = 0;
    return kInvalidI64;
  }
  f64 f = rFloor(x);
  f64 rest = x - f;
  // These corrections keep frac in [0, 1) with floor + frac = x, moving a rest of 1 into the
  // integer part. For -2.25 the floor is -3 and frac is 0.75.
  if (rest < 0) rest = 0;
  if (rest >= 1) {
    rest = 0;
    f += 1;
  }
  *frac = rest;
  return ToI64OrInvalid(f);
}

VO_API i64 iFloor(f64 x) { return iFloorFrac(x, nullptr); }

VO_API i64 iCeilFrac(f64 x, f64* frac) {
  f64 dummy;
  if (!frac) frac = &dummy;
  if (IsNotANumber(x) || x >= k2p63 || x <= -k2p63) {
    *frac = 0;
    return kInvalidI64;
  }
  f64 c = rCeil(x);
  f64 rest = x - c;
  // This mirrors the floor case and keeps frac in (-1, 0]: for 2.25 the ceiling is 3 and frac is
  // -0.75.
  if (rest > 0) rest = 0;
  if (rest <= -1) {
    rest = 0;
    c -= 1;
  }
  *frac = rest;
  return ToI64OrInvalid(c);
}

VO_API i64 iCeil(f64 x) { return iCeilFrac(x, nullptr); }

VO_API i64 iRoundFrac(f64 x, f64* frac) {
  // There is no range pre-check here: NaN and magnitudes from 2^63 up give the invalid value
  // through ToI64OrInvalid, while frac still receives x - r. For 2.5 the result is 3 and frac is
  // -0.5.
  f64 r = rRound(x);
  if (frac) *frac = x - r;
  return ToI64OrInvalid(r);
}

VO_API i64 iRound(f64 x) { return ToI64OrInvalid(rRound(x)); }

VO_API i64 iSymFloorFrac(f64 x, f64* frac) {
  // Truncation toward zero leaves frac with the sign of x: -2.75 gives -2 and frac -0.75.
  f64 t = rTrunc(x);
  if (frac) *frac = x - t;
  return ToI64OrInvalid(t);
}

VO_API i64 iSymFloor(f64 x) { return ToI64OrInvalid(rTrunc(x)); }

// Rounding half away from zero is already symmetric: round |x| and give it the sign of x.
VO_API i64 iSymRoundFrac(f64 x, f64* frac) { return iRoundFrac(x, frac); }
VO_API i64 iSymRound(f64 x) { return iRound(x); }

VO_API u64 uBoundMul(u64 a, u64 b) {
  // Zero short-circuits, which also keeps the division below from dividing by zero. A product
  // above kMaxU64Value saturates to VO_ALL; for example, 2^32 times 2^32 saturates because
  // kMaxU64Value / 2^32 is 2^32 - 1.
  if (a == 0 || b == 0) return 0;
  u64 big = a > b ? a : b, small = a > b ? b : a;
  if (big > kMaxU64Value / small) return VO_ALL;
  return a * b;
}

VO_API i64 iBoundMul(i64 a, i64 b) {
  // Signs are handled apart from magnitudes: -3 and 4 give magnitude 12 and, because the signs
  // differ, -12. A magnitude of 2^63 or more gives the invalid value, including the product -2^63.
  u64 m = uBoundMul(Magnitude(a), Magnitude(b));
  if (m >= (u64{1} << 63)) return kInvalidI64;
  i64 v = static_cast<i64>(m);
  return ((a < 0) != (b < 0)) ? -v : v;
}

VO_API u64 uSafeMul(u64 a, u64 b, u32* flags) {
  u64 product;
  bool wrapped = __builtin_mul_overflow(a, b, &product);
  // flags is written only on overflow and never cleared, and the wrapped product is returned
  // either way. A product equal to all ones is flagged too.
  if ((wrapped || product > kMaxU64Value) && flags) *flags = NUM_I64OVERFLOW_ABOVE;
  return product;
}

VO_API i64 iSafeMul(i64 a, i64 b, u32* flags) {
  u64 m = uBoundMul(Magnitude(a), Magnitude(b));
  if (m >= (u64{1} << 63) && flags) *flags = NUM_I64OVERFLOW_ABOVE;
  i64 v = static_cast<i64>(m);  // not a valid product when flagged
  return ((a < 0) != (b < 0)) ? Negate(v) : v;
}

VO_API u32 uBitsNeeded(u64 x) {
  // The count is the position of the highest set bit, and at least 1: 0 gives 1, 5 gives 3 and
  // 2^63 gives 64.
  u32 bits = 1;
  while (x >>= 1) ++bits;
  return bits;
}

// One bit is added for the sign to the count of the raw pattern, so 5 needs 4, while any negative
// value, with its top bit set, needs 65.
VO_API u32 iBitsNeeded(i64 x) { return uBitsNeeded(static_cast<u64>(x)) + 1; }
VO_API u64 uHammingWeight(u64 x) { return static_cast<u64>(std::popcount(x)); }
VO_API u64 iHammingWeight(i64 x) { return uHammingWeight(static_cast<u64>(x)); }
VO_API bool uIsOddParity(u64 x) { return uHammingWeight(x) & 1; }
VO_API bool iIsOddParity(i64 x) { return uIsOddParity(static_cast<u64>(x)); }
VO_API bool iIsEven(i64 x) { return !(x & 1); }
VO_API bool iIsOdd(i64 x) { return x & 1; }
VO_API bool uIsEven(u64 x) { return !(x & 1); }
VO_API bool uIsOdd(u64 x) { return x & 1; }
VO_API i64 iKronDelta(i64 a, i64 b) { return a == b ? 1 : 0; }
VO_API u64 uKronDelta(u64 a, u64 b) { return a == b ? 1 : 0; }
// This is (-1)^n. n & 1 reads the parity of a negative n correctly in two's complement, so -3
// gives -1.
VO_API i64 iMin1toI(i64 n) { return (n & 1) ? -1 : 1; }
VO_API i64 iMin1toU(u64 n) { return (n & 1) ? -1 : 1; }
VO_API i64 iByMin1toI(i64 x, i64 n) { return (n & 1) ? Negate(x) : x; }
VO_API i64 iByMin1toU(i64 x, u64 n) { return (n & 1) ? Negate(x) : x; }
// Negate leaves INT64_MIN as INT64_MIN instead of overflowing, here and in the iByMin1to pair.
VO_API i64 iAbs(i64 x) { return x < 0 ? Negate(x) : x; }
// Zero counts as having either sign, so (0, -5) and (0, 5) are both true.
VO_API bool iHaveSameSign(i64 a, i64 b) { return (a >= 0 && b >= 0) || (a <= 0 && b <= 0); }

VO_API bool iIsInRangeMtoN(i64 x, i64 m, i64 n) {
  // The bounds may come in either order and are inclusive, so 3 lies in 5..1.
  return m <= n ? (x >= m && x <= n) : (x >= n && x <= m);
}

VO_API bool uIsInRangeMtoN(u64 x, u64 m, u64 n) {
  return m <= n ? (x >= m && x <= n) : (x >= n && x <= m);
}

// The wrapped difference is 0 only for equal values; a < b gives a huge value, so 2 - 5 gives 2^64
// - 3.
VO_API u64 uCompare(u64 a, u64 b) { return a - b; }

VO_API u64 iTriangularExcess(u64 a, u64 b, u64 c) {
  u64 longest = a > b ? a : b;
  if (c > longest) longest = c;
  // Twice the longest side minus the sum equals the longest side minus the other two. Sides 2, 3
  // and 10 give 5, while 3, 4 and 5 give -2, wrapped to 2^64 - 2.
  return 2 * longest - (a + b + c);  // wraps when the longest side is the shorter one
}

// A window that lies wholly outside [lo, hi] holds no index: the count is 0 instead of a
// wrapped difference.
VO_API u64 uNormalizeIndexWindow(u64* first, u64* last, u64 hi, u64 lo) {
  if (!first || !last) return 0;
  // VO_ALL as an end stands for the whole range on that side; hi comes before lo among the
  // parameters.
  if (*first == VO_ALL) *first = lo;
  if (*last == VO_ALL) *last = (hi == VO_ALL) ? kMaxU64Value : hi;
  // Reversed ends are swapped and then clamped: first 10 and last 2 with lo 0 and hi 5 become
  // 2..5, a count of 4.
  if (*first > *last) {
    u64 t = *first;
    *first = *last;
    *last = t;
  }
  if (*first < lo) *first = lo;
  if (*last > hi) *last = hi;
  if (*first > *last) return 0;
  return *last - *first + 1;
}

// One sample (k = 1) among several points has no step between samples: it is given the whole
// range as its step, with a count of 1 and no span, instead of dividing by k - 1 = 0.
VO_API u64 uqDistributeMinN(u64 n, u64 k, u64* count, u64* span) {
  u64 c, s, step;
  // When k is 0 or at least n, every point is taken: step 1, count n and span n - 1 (0 when n is
  // 0).
  if (k == 0 || k >= n) {
    step = 1;
    c = n;
    s = n ? n - 1 : 0;
  } else if (k == 1) {
    step = n - 1;
    c = 1;
    s = 0;
  } else {
    // The step is floor((n - 1) / (k - 1)), so the span can fall short of n - 1: n = 10 with k = 4
    // gives step 3 and span 9, while k = 3 gives step 4 and span 8.
    step = (n - 1) / (k - 1);
    c = k;
    s = step * (k - 1);
  }
  if (count) *count = c;
  if (span) *span = s;
  return step;
}
