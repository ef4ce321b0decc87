// Which compiled form of a vector kernel runs: the SSE2 baseline every x86-64 machine has,
// AVX2, or AVX-512. The forms do the same operations lane by lane (the build contracts no
// multiply-add), so each gives the same values bit for bit; the tests run every form the
// processor offers.
#pragma once

#include "runtime/vo_types.h"

namespace vo {

enum class Kernel : u32 { kSse2, kAvx2, kAvx512 };

// The widest form the processor runs.
inline Kernel WidestKernel() {
  static const Kernel widest = __builtin_cpu_supports("avx512f") ? Kernel::kAvx512
                               : __builtin_cpu_supports("avx2")  ? Kernel::kAvx2
                                                                 : Kernel::kSse2;
  return widest;
}

// The forms the processor runs, from the baseline up to the widest.
inline bool Runs(Kernel kernel) { return static_cast<u32>(kernel) <= static_cast<u32>(WidestKernel()); }

}  // namespace vo
