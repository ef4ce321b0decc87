// Small vectors of doubles for the kernels that are written once and compiled twice: for AVX2
// (V4, four lanes, inside functions marked target("avx2")) and for the SSE2 baseline every
// x86-64 machine has (V2); a few kernels also for AVX-512 (V8, inside target("avx512f")).
// Vectors wider than 16 bytes cross no function boundary outside the code of their target,
// so GCC's note on their ABI is noise for the files that include this one.
#pragma once

#include <cstring>

#include "runtime/vo_types.h"
#include "realarray/simd_kernel.h"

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

// Every lane x. The wide forms put x into lane 0 of a zero vector and broadcast that lane:
// the form both compilers turn into register operations when the kernel is a generic template
// inlined into a function of its target (GCC builds a list of copies {x, x, ...} there lane by
// lane, through memory). Adding x to a zero vector instead would turn -0 into +0.
template <class V>
[[gnu::always_inline]] inline V Splat(f64 x);

template <>
[[gnu::always_inline]] inline V2 Splat<V2>(f64 x) {
  return V2{x, x};
}

template <>
[[gnu::always_inline]] inline V4 Splat<V4>(f64 x) {
  static constexpr f64 kZeros[4] = {};
  V4 v = Load<V4>(kZeros);
  v[0] = x;
  return __builtin_shufflevector(v, v, 0, 0, 0, 0);
}

template <>
[[gnu::always_inline]] inline V8 Splat<V8>(f64 x) {
  static constexpr f64 kZeros[8] = {};
  V8 v = Load<V8>(kZeros);
  v[0] = x;
  return __builtin_shufflevector(v, v, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Every lane p[0], from a vector read at p (kLanes<V> values must be readable there): one
// load and one broadcast, for the innermost loops.
template <class V>
[[gnu::always_inline]] inline V Broadcast(const f64* p);

template <>
[[gnu::always_inline]] inline V2 Broadcast<V2>(const f64* p) {
  const V2 v = Load<V2>(p);
  return __builtin_shufflevector(v, v, 0, 0);
}

template <>
[[gnu::always_inline]] inline V4 Broadcast<V4>(const f64* p) {
  const V4 v = Load<V4>(p);
  return __builtin_shufflevector(v, v, 0, 0, 0, 0);
}

template <>
[[gnu::always_inline]] inline V8 Broadcast<V8>(const f64* p) {
  const V8 v = Load<V8>(p);
  return __builtin_shufflevector(v, v, 0, 0, 0, 0, 0, 0, 0, 0);
}

template <>
[[gnu::always_inline]] inline f64 Splat<f64>(f64 x) {
  return x;
}

}  // namespace vo::lanes
