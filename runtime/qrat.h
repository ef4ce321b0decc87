// Qrat: the library's exact rational number, a numerator and a denominator of 64 bits each
// and nothing else (16 bytes, numerator first), so it travels by value like two i64. The
// arithmetic keeps it in lowest terms with a positive denominator; the constructors store
// what they are given.
#pragma once

#include "runtime/vo_types.h"

struct VO_CLASS Qrat {
  i64 num;  // carries the sign
  i64 den;  // positive in normal form; 0 marks the undefined rational

  constexpr Qrat(i32 k) : num(k), den(1) {}
  constexpr Qrat(i64 n, i64 d) : num(n), den(d) {}
  constexpr Qrat(const Qrat& q) = default;
  Qrat& operator=(const Qrat& q) = default;
};

static_assert(sizeof(Qrat) == 16, "Qrat is two 64-bit integers");
