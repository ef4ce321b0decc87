// Qrat: the library's exact rational number, a numerator and a denominator of 64 bits each
// and nothing else (16 bytes, numerator first), so it travels by value like two i64. The
// arithmetic keeps it in lowest terms with a positive denominator.
#pragma once

#include "runtime/vo_types.h"

struct VO_CLASS Qrat {
  i64 num;  // carries the sign
  i64 den;  // positive in normal form; 0 marks the undefined rational

  // Trivial, so that a Qrat is plain data: it travels through variadic lists and is returned
  // by routines of C linkage like the two integers it holds. Every other constructor stores
  // what it is given.
  Qrat() = default;
  constexpr Qrat(i32 k) : num(k), den(1) {}
  constexpr Qrat(i64 n, i64 d) : num(n), den(d) {}
  constexpr Qrat(const Qrat& q) = default;
  Qrat& operator=(const Qrat& q) = default;
};

static_assert(sizeof(Qrat) == 16, "Qrat is two 64-bit integers");
