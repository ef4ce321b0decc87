// Reproducible Gaussian noise for the spectral tests: a 64-bit linear congruential generator
// and Box-Muller, so every standard library gives the same sequence for a seed.
#pragma once

#include <cmath>

#include "runtime/vo_types.h"

namespace spectra_test {

class Noise {
 public:
  explicit Noise(u64 seed) : state_(seed) {}
  f64 Normal(f64 sigma) {
    const f64 u1 = Uniform(), u2 = Uniform();
    return sigma * std::sqrt(-2 * std::log(u1)) * std::cos(2 * 3.14159265358979323846 * u2);
  }

 private:
  // Uniform on (0, 1): never 0, so the logarithm stays finite.
  f64 Uniform() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return (static_cast<f64>(state_ >> 11) + 0.5) / 9007199254740992.0;
  }
  u64 state_;
};

}  // namespace spectra_test
