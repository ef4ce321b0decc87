// The digits of a double in a radix from 2 to 16: the shortest digit string that reads back
// to the same double, found exactly with integer arithmetic (no rounding error can turn
// 123 into 122.999...). The number printers cut this string where they need fewer digits
// and continue it with zeros where they need more.
#pragma once

#include "runtime/vo_types.h"

namespace vo {

struct RealDigits {
  static constexpr u32 kCapacity = 64;  // radix 2 needs at most 54 digits
  u8 digit[kCapacity];                   // digit values, most significant first
  u32 count;                             // digits in the shortest form (0 for zero)
  i32 exponent;                          // x = d0.d1d2... * radix^exponent

  // The digit at position i of the endless expansion: the shortest form, then zeros.
  u32 At(u64 i) const { return i < count ? digit[i] : 0; }
};

// Finite x of either sign (the sign is ignored), radix 2..16. Zero gives count 0 and
// exponent 0.
RealDigits ShortestDigits(f64 x, u32 radix);

}  // namespace vo
