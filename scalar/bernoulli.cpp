#include "scalar/bernoulli.h"

#include "scalar/special_reals.h"
#include "scalar/zeta.h"

namespace {

#include "scalar/scalar_tables.inc"

constexpr u64 kLastTabulated = 40;
constexpr u64 kLastZetaCorrection = 52;
constexpr f64 kTwoPi = 6.283185307179586;

}  // namespace

VO_API f64 rBernoulliNumDivFact(u64 n) {
  if (n == 1) return -0.5;
  if (n % 2 == 1) return 0.0;
  if (n <= kLastTabulated) return kBernoulliDivFactEven[n / 2];
  const f64 zeta = n <= kLastZetaCorrection ? 1.0 + ruRiemannZetaM1(n) : 1.0;
  const f64 magnitude = 2.0 * zeta / ruPower(kTwoPi, n);
  return (n / 2) % 2 == 1 ? magnitude : -magnitude;
}
