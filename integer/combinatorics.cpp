#include "integer/combinatorics.h"

#include "runtime/numflags.h"

namespace {

// 0! .. 20!; 21! no longer fits in 64 bits.
constexpr u64 kFactorials[21] = {
    1ull,
    1ull,
    2ull,
    6ull,
    24ull,
    120ull,
    720ull,
    5040ull,
    40320ull,
    362880ull,
    3628800ull,
    39916800ull,
    479001600ull,
    6227020800ull,
    87178291200ull,
    1307674368000ull,
    20922789888000ull,
    355687428096000ull,
    6402373705728000ull,
    121645100408832000ull,
    2432902008176640000ull,
};

constexpr u64 kUnsignedOverflow = ~u64{0};
constexpr i64 kSignedOverflow = static_cast<i64>(u64{1} << 63);

void ClearFlags(u32* flags) {
  if (flags) *flags &= NUM_OPTIONS;
}

void RaiseOverflow(u32* flags) {
  if (flags) *flags |= NUM_OVERFLOW;
}

}  // namespace

VO_API u64 uFactorial(u64 n, u32* flags) {
  ClearFlags(flags);
  if (n >= sizeof kFactorials / sizeof kFactorials[0]) {
    RaiseOverflow(flags);
    return kUnsignedOverflow;
  }
  return kFactorials[n];
}

VO_API i64 iFactorial(i64 n, u32* flags) {
  ClearFlags(flags);
  if (n < 0) return 0;
  const u64 value = uFactorial(static_cast<u64>(n), flags);
  return value == kUnsignedOverflow ? kSignedOverflow : static_cast<i64>(value);
}
