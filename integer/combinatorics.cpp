#include "integer/combinatorics.h"

#include <iterator>

#include "runtime/numflags.h"
#include "scalar/factorials.h"

namespace {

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
  if (n >= std::size(vo::kExactFactorials)) {
    RaiseOverflow(flags);
    return kUnsignedOverflow;
  }
  return vo::kExactFactorials[n];
}

VO_API i64 iFactorial(i64 n, u32* flags) {
  ClearFlags(flags);
  if (n < 0) return 0;
  const u64 value = uFactorial(static_cast<u64>(n), flags);
  return value == kUnsignedOverflow ? kSignedOverflow : static_cast<i64>(value);
}
