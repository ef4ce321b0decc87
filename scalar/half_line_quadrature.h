// The integral of a smooth function over (0, infinity) by the double-exponential (exp-sinh)
// rule: v = exp((pi/2) sinh tau) maps the real line onto the half-line so that the integrand
// decays double-exponentially at both ends, whether it has a singular slope at 0, decays
// slowly at infinity or varies on a scale far from 1; the trapezoidal rule in tau then converges
// faster than any power of the step. Internal to the probability routines.
#pragma once

#include <cmath>

#include "runtime/special_reals.h"
#include "runtime/vo_types.h"

namespace vo {

// The integral of f(v) dv over v > 0, the step halved until two successive sums agree to
// `agreement` (relative); ___NAN when they never do within the halvings or the sum overflows.
// tau runs over [-6.5, 6.5], v from e^-521 to e^521: f must be negligible beyond.
template <typename Integrand>
f64 IntegrateHalfLine(Integrand f, f64 agreement = 1e-13) {
  constexpr f64 kHalfPi = 1.5707963267948966;
  constexpr int kFirstHalfCount = 13;  // tau = j/2, |j| <= 13
  constexpr int kHalvings = 8;
  const auto weighted = [&f](f64 tau) {
    const f64 e = kHalfPi * std::sinh(tau);
    const f64 v = std::exp(e);
    return f(v) * v * kHalfPi * std::cosh(tau);
  };
  f64 h = 0.5;
  f64 sum = 0.0;
  for (int j = -kFirstHalfCount; j <= kFirstHalfCount; ++j) sum += weighted(j * h);
  f64 estimate = h * sum;
  int halfCount = kFirstHalfCount;
  for (int halving = 0; halving < kHalvings; ++halving) {
    for (int j = -halfCount; j < halfCount; ++j) sum += weighted((j + 0.5) * h);
    h *= 0.5;
    halfCount *= 2;
    const f64 next = h * sum;
    if (!std::isfinite(next)) return kNaN;
    if (std::fabs(next - estimate) <= agreement * std::fabs(next)) return next;
    estimate = next;
  }
  return kNaN;
}

}  // namespace vo
