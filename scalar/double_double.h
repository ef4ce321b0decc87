// Unevaluated sums hi + lo of two doubles (about 106 significant bits) for the few places
// where a long product of rounded factors would otherwise lose digits: factorials times
// powers of 1/(2 pi) and 2/pi, and exact integer recurrences that outgrow 53 bits. Products
// split with fma, so each step is exact to the last bit of hi before renormalising.
#pragma once

#include <cmath>

#include "runtime/vo_types.h"

namespace vo {

struct DoubleDouble {
  f64 hi = 0.0;
  f64 lo = 0.0;

  f64 Value() const { return hi + lo; }
};

// a + b exactly as hi + lo (no condition on the magnitudes).
inline DoubleDouble TwoSum(f64 a, f64 b) {
  const f64 s = a + b;
  const f64 bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a * b exactly as hi + lo.
inline DoubleDouble TwoProduct(f64 a, f64 b) {
  const f64 p = a * b;
  return {p, std::fma(a, b, -p)};
}

inline DoubleDouble Renormalised(f64 hi, f64 lo) {
  const f64 s = hi + lo;
  return {s, lo - (s - hi)};
}

inline DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble s = TwoSum(a.hi, b.hi);
  return Renormalised(s.hi, s.lo + a.lo + b.lo);
}

inline DoubleDouble Multiply(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble p = TwoProduct(a.hi, b.hi);
  return Renormalised(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline DoubleDouble Multiply(DoubleDouble a, f64 b) {
  const DoubleDouble p = TwoProduct(a.hi, b);
  return Renormalised(p.hi, p.lo + a.lo * b);
}

// An unsigned integer exactly (a u64 needs up to 64 bits, more than one double holds).
inline DoubleDouble FromU64(u64 n) {
  const f64 hi = static_cast<f64>(n);
  // hi is n rounded to 53 bits; the rest fits a double exactly. Compared as integers because
  // hi may round up past n (or even to 2^64, outside the u64 range).
  if (hi >= 18446744073709551616.0) return {hi, -static_cast<f64>(~n) - 1.0};
  const u64 h = static_cast<u64>(hi);
  return {hi, h >= n ? -static_cast<f64>(h - n) : static_cast<f64>(n - h)};
}

// factor n! x^p (0 < x < 1) as a double. The n + p factors are taken alternately, x before i,
// so that no partial product leaves the range of doubles before the result does; an overflow
// answers an infinity with the sign of factor without running on. Once only powers of x remain
// and the product has fallen below the normal range, the rest is one pow: the result is
// subnormal or 0, where the last digits are gone anyway (and a subnormal times x can round
// back to itself for ever).
inline f64 FactorialTimesPower(u64 n, DoubleDouble x, u64 p, DoubleDouble factor) {
  DoubleDouble r = factor;
  const u64 steps = n > p ? n : p;
  for (u64 i = 1; i <= steps; ++i) {
    if (i > n && std::fabs(r.hi) < 0x1p-1022) return r.hi * std::pow(x.hi, static_cast<f64>(p - i + 1));
    if (i <= p) r = Multiply(r, x);
    if (i <= n) r = Multiply(r, static_cast<f64>(i));
    if (!std::isfinite(r.hi)) return std::copysign(HUGE_VAL, factor.hi);
  }
  return r.Value();
}

}  // namespace vo
