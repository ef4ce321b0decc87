// Double-word arithmetic from single words: add with carry, subtract with borrow, complement
// with carry, multiply-accumulate into a high word and the division of a two-word number by a
// word. A double word is a (high, low) pair of u64; the routines take the low word by pointer.
// The signed names are the same routines on two's-complement words.
#pragma once

#include "runtime/vo_types.h"

// *a := *a + b + carry modulo 2^64; the result is the carry out, the high word of the exact
// three-term sum (0 or 1 for a carry of 0 or 1, including b = 2^64 - 1 with carry 1).
VO_API u64 uAddc(u64* a, u64 b, u64 carry);
VO_API u64 iAddc(i64* a, i64 b, u64 carry);
// *a := *a - b - borrow modulo 2^64; the result is the borrow out (the number of times 2^64
// was borrowed: 1 whenever b + borrow exceeds the old *a).
VO_API u64 uSubb(u64* a, u64 b, u64 borrow);
VO_API u64 iSubb(i64* a, i64 b, u64 borrow);
// *a := NOT *a + carry; the carry out of that addition (with carry 1 the two's-complement
// negation, whose carry out is 1 exactly for *a = 0).
VO_API u64 uComplc(u64* a, u64 carry);
VO_API u64 iComplc(i64* a, u64 carry);
// The 128-bit value *a * b + c: the low word goes to *a, the high word is the result.
VO_API u64 uMulc(u64* a, u64 b, u64 c);
// Divides the double word (hi, *lo) by d: the quotient to *lo, the remainder is the result.
// d = 0 gives *lo = 0 and 0. With hi >= d the quotient needs more than 64 bits and *lo holds
// its low word; the remainder is exact in every case.
VO_API u64 uDivr(u64* lo, u64 d, u64 hi);

namespace vo {

// (a b) mod m for m >= 1 through the exact double-word product.
u64 MulModWide(u64 a, u64 b, u64 m);

}  // namespace vo
