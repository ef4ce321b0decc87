#include "scalar/zeta.h"

#include "scalar/special_reals.h"

namespace {

#include "scalar/scalar_tables.inc"

constexpr u64 kTableSize = sizeof kZetaMinusOne / sizeof kZetaMinusOne[0];

}  // namespace

VO_API f64 ruRiemannZetaM1(u64 n) {
  if (n == 1) return ___PlsINF;
  if (n < kTableSize) return kZetaMinusOne[n];
  if (n < 100) return ruPower(0.3333333333333333, n) + ruPower(0.5, n);
  if (n < 1025) return ruPower(0.5, n);
  return 0.0;
}
