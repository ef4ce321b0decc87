// The exact reference tables of the integer and rational arithmetic (integer_reference.inc,
// written by tests/reference/integer_reference.py) with their row types.
#pragma once

#include <cstdint>

#include "runtime/vo_types.h"

namespace integer_reference {

// Expected values for one n. The number-theory test compares each field with the routine of the
// same name. moebius is signed because it takes -1, 0 or 1.
struct NumberTheoryRow {
  u64 n;
  bool prime;
  u64 spf, gpf, omega, bigOmega;
  i64 moebius;
  u64 totient, sigma0, sigma1, sigma2, jordan2, sopf, sopfr, radical, nextPrime, prevPrime;
};
struct PairRow {
  u64 n, value;
};
struct ModularRow {
  u64 a, b, m, sum, difference, product, power;
};
struct RootRow {
  u64 n, r, root, power;
};
struct ValueRow {
  u64 n, value;
  bool overflow;
};
struct FibonacciRow {
  u64 n, fibonacci, lucas;
};
struct BinomialRow {
  u64 n, k, value;
  bool overflow;
};
struct SignedBinomialRow {
  i64 n, k, value;
  bool overflow;
};
struct StirlingRow {
  u64 n, k, first;
  bool firstOverflow;
  u64 second;
  bool secondOverflow;
};
struct LegendreRow {
  u64 n, k, p, factorial, binomial, multisets, doubleFactorial;
};
struct PermutationRow {
  u64 i, n, c, image, inverse;
};
// A bare numerator and denominator. The rational tests build a Qrat from it with Q() and compare
// results field by field.
struct Fraction {
  i64 num, den;
};
// Each result comes with a flag. The rational test expects QratAdd and its siblings to return
// false when the flag is set, and the pair routines to return VO_ERR_OVERFLOW.
struct RationalRow {
  Fraction a, b;
  Fraction sum;
  bool sumOverflow;
  Fraction difference;
  bool differenceOverflow;
  Fraction product;
  bool productOverflow;
  Fraction quotient;
  bool quotientOverflow;
};
struct RationalPowerRow {
  Fraction base;
  i64 e;
  Fraction value;
  bool overflow;
};
// text is the expected output for num/den printed in radix. The radix-10 rows without "/0" are
// also parsed back.
struct RationalTextRow {
  i64 num, den;
  u32 radix;
  const char* text;
};
struct DigitRow {
  u64 n, radix, count, sum, product, reverse, complement, root;
};

#include "integer/integer_reference.inc"

}  // namespace integer_reference
