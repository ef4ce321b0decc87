/*
 * Every digit loop takes the lowest digit as n % radix and drops it with n /= radix until n
 * reaches 0, so an input of 0 returns the loop's starting value. Gray code and the shifts work on
 * the bits alone.
 */
#include "integer/digits.h"

VO_API u64 uNumberOfDigits(u64 n, u64 radix) {
  // Radix 0 would divide by zero and radix 1 never end: there are no such digits.
  if (radix < 2) return 0;
  u64 count = 0;
  for (; n; n /= radix) ++count;
  return count;
}

VO_API u64 uSumOfDigits(u64 n, u64 radix) {
  if (radix < 2) return 0;
  u64 sum = 0;
  for (; n; n /= radix) sum += n % radix;
  return sum;
}

VO_API u64 uProductOfDigits(u64 n, u64 radix) {
  if (radix < 2) return 0;
  u64 product = 1;
  // A zero digit makes the product 0 and ends the loop early: 105 in radix 10 stops after the
  // digits 5 and 0.
  for (; n && product; n /= radix) product *= n % radix;
  return product;
}

VO_API u64 uReverseDigits(u64 n, u64 radix) {
  if (radix < 2) return n;
  u64 reversed = 0;
  for (; n; n /= radix) reversed = reversed * radix + n % radix;
  return reversed;
}

VO_API bool uIsPalindrome(u64 n, u64 radix) { return n == uReverseDigits(n, radix); }

VO_API u64 uDigitalRoot(u64 n, u64 radix) {
  if (n == 0 || radix < 2) return 0;
  // With n = 38 in radix 10: 37 % 9 + 1 = 2, the same as 3 + 8 = 11 and then 1 + 1.
  return (n - 1) % (radix - 1) + 1;
}

VO_API u64 uComplementDigits(u64 n, u64 radix) {
  if (radix < 2) return n;
  u64 complement = 0, place = 1;
  for (; n; n /= radix) {
    complement += (radix - 1 - n % radix) * place;
    place *= radix;
  }
  return complement;
}

VO_API u64 uGrayCode(u64 n) { return n ^ (n >> 1); }

VO_API u64 uGrayDecode(u64 g) {
  // Prefix XOR of all the shifts, in six doubling steps.
  for (u32 s = 1; s < 64; s <<= 1) g ^= g >> s;
  return g;
}

VO_API u64 uShift(u64 x, i64 e) {
  if (e >= 64 || e <= -64) return 0;
  if (e > 0) return x << e;
  if (e < 0) return x >> -e;
  return x;
}
VO_API u64 uMulBy2ToE(u64 x, i64 e) VO_ALIAS(uShift);

VO_API i64 iShift(i64 x, i64 e) {
  if (e >= 63 || e <= -63) return 0;
  // The shift works on the u64 bits, so a negative x shifts its two's-complement pattern.
  if (e > 0) return static_cast<i64>(static_cast<u64>(x) << e);
  if (e < 0) return x >> -e;  // arithmetic: the sign is kept
  return x;
}
VO_API i64 iMulBy2ToE(i64 x, i64 e) VO_ALIAS(iShift);
