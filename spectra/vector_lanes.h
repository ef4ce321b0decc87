// Small vectors of doubles for the kernels that are written once and compiled twice: for AVX2
// (V4, four lanes, inside functions marked target("avx2")) and for the SSE2 baseline every
// x86-64 machine has (V2); a few kernels also for AVX-512 (V8, inside target("avx512f")).
// Vectors wider than 16 bytes cross no function boundary outside the code of their target,
// so GCC's note on their ABI is noise for the files that include this one.
#pragma once

#include <cstring>

#include "runtime/vo_types.h"
#include "spectra/simd_kernel.h"

#pragma GCC diagnostic ignored "-Wpsabi"

namespace vo::lanes {

using V2 = f64 __attribute__((vector_size(16)));
using V4 = f64 __attribute__((vector_size(32)));
using V8 = f64 __attribute__((vector_size(64)));

// Lanes of a vector type; a plain f64 counts as a vector of one lane, so that the tail of a
// kernel can run the same code.
template <class V>
constexpr u64 kLanes = sizeof(V) / sizeof(f64);

template <class V>
[[gnu::always_inline]] inline V Load(const f64* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V>
[[gnu::always_inline]] inline void Store(f64* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// Every lane x (a broadcast by copying: adding x to a zero vector would turn -0 into +0).
template <class V>
[[gnu::always_inline]] inline V Splat(f64 x) {
  V v;
  for (u64 l = 0; l < kLanes<V>; ++l) v[l] = x;
  return v;
}

template <>
[[gnu::always_inline]] inline f64 Splat<f64>(f64 x) {
  return x;
}

}  // namespace vo::lanes
