// The 64-bit linear congruential generator that the tests share with the reference scripts
// (tests/reference/lcg.py): the same seed gives the same values in both.
#pragma once

#include "runtime/vo_types.h"

namespace test_support {

class Lcg {
 public:
  explicit Lcg(u64 seed) : state_(seed) {}
  // A value in [-1, 1): the 53 high bits of the state, exact in binary64.
  f64 Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<f64>(state_ >> 11) * 0x1p-53 * 2.0 - 1.0;
  }

 private:
  u64 state_;
};

}  // namespace test_support
