#include "integer/double_word.h"

namespace {

constexpr u64 kLowHalf = 0xFFFFFFFFull;

}  // namespace

VO_API u64 uAddc(u64* a, u64 b, u64 carry) {
  // Two additions, each with its own carry: b + carry may itself wrap (b = 2^64 - 1, carry 1),
  // and that carry must not be lost.
  u64 sum;
  const u64 first = __builtin_add_overflow(*a, b, &sum);
  const u64 second = __builtin_add_overflow(sum, carry, &sum);
  *a = sum;
  return first + second;
}
// The signed names run the same body on the same bits (a signed and an unsigned type may
// alias each other).
VO_API u64 iAddc(i64* a, i64 b, u64 carry) { return uAddc(reinterpret_cast<u64*>(a), static_cast<u64>(b), carry); }

VO_API u64 uSubb(u64* a, u64 b, u64 borrow) {
  u64 difference;
  const u64 first = __builtin_sub_overflow(*a, b, &difference);
  const u64 second = __builtin_sub_overflow(difference, borrow, &difference);
  *a = difference;
  return first + second;
}
VO_API u64 iSubb(i64* a, i64 b, u64 borrow) { return uSubb(reinterpret_cast<u64*>(a), static_cast<u64>(b), borrow); }

VO_API u64 uComplc(u64* a, u64 carry) {
  u64 sum;
  const u64 out = __builtin_add_overflow(~*a, carry, &sum);
  *a = sum;
  return out;
}
VO_API u64 iComplc(i64* a, u64 carry) { return uComplc(reinterpret_cast<u64*>(a), carry); }

// Schoolbook product on 32-bit halves: a b = aH bH 2^64 + (aH bL + aL bH) 2^32 + aL bL.
VO_API u64 uMulc(u64* a, u64 b, u64 c) {
  const u64 aH = *a >> 32, aL = *a & kLowHalf;
  const u64 bH = b >> 32, bL = b & kLowHalf;
  u64 middle = aH * bL;
  const u64 middleCarry = uAddc(&middle, aL * bH, 0);
  u64 high = (middleCarry << 32) + aH * bH;
  u64 low = aL * bL;
  high += uAddc(&low, c, 0);
  high += uAddc(&low, middle << 32, 0);
  *a = low;
  return high + (middle >> 32);
}

// The high word is worn down step by step: with r0 = 2^64 mod d and q0 = floor(2^64 / d),
// hi 2^64 + r = hi q0 d + (hi r0 + r), so hi q0 joins the quotient and the double word
// hi r0 + r (with r0 < d, so a smaller high word) is what remains to divide.
VO_API u64 uDivr(u64* lo, u64 d, u64 hi) {
  if (d == 0) {
    *lo = 0;
    return 0;
  }
  u64 r0 = ~u64{0} % d + 1;
  u64 q0 = ~u64{0} / d;
  if (r0 == d) {
    r0 = 0;
    ++q0;
  }
  u64 q = 0;
  u64 r = *lo;
  do {
    if (d > 2) {
      if (hi > 0) {
        q += q0 * hi;
        u64 rest = hi;
        hi = uMulc(&rest, r0, r);
        r = rest;
      } else {
        q += r / d;
        r %= d;
      }
    } else if (d == 2) {
      q += (r >> 1) + (hi << 63);  // hi 2^64 / 2 contributes hi 2^63 to the low word
      hi = 0;
      r &= 1;
    } else {
      q += r;
      hi = 0;
      r = 0;
    }
  } while (hi > 0);
  if (r >= d) {
    q += r / d;
    r %= d;
  }
  *lo = q;
  return r;
}

namespace vo {

u64 MulModWide(u64 a, u64 b, u64 m) {
  if (m <= 1) return 0;
  a %= m;
  b %= m;
  u64 low = a;
  const u64 high = uMulc(&low, b, 0);  // a b < m^2, so high < m and the quotient fits
  return uDivr(&low, m, high);
}

}  // namespace vo
