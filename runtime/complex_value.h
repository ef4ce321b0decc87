// COMPLEX: the library's complex value type, two doubles (re, im) and nothing else, so an
// array of them is the interleaved layout of CArr and CMat. The type lives in the runtime,
// whose formatting engine prints it; its arithmetic is the complex subsystem's
// (complex/complex.h), where the member operators are defined too.
#pragma once

#include "runtime/vo_types.h"

struct VO_CLASS COMPLEX {
  f64 re;
  f64 im;

  constexpr COMPLEX() : re(0.0), im(0.0) {}
  constexpr COMPLEX(const f64& r) : re(r), im(0.0) {}
  constexpr COMPLEX(const f64& r, const f64& i) : re(r), im(i) {}
  constexpr COMPLEX(i32 n) : re(static_cast<f64>(n)), im(0.0) {}
  constexpr COMPLEX(const COMPLEX& z) = default;
  COMPLEX& operator=(const COMPLEX& z) {
    if (this != &z) {
      re = z.re;
      im = z.im;
    }
    return *this;
  }

  // Part by part; a value with a NaN part equals nothing, itself included.
  bool operator==(const COMPLEX& z) const { return re == z.re && im == z.im; }

  COMPLEX& operator+=(const COMPLEX& z);
  COMPLEX& operator*=(f64 r);
  COMPLEX& operator*=(const COMPLEX& z);
  COMPLEX& operator/=(f64 r);
  COMPLEX& operator/=(u64 n);
};

static_assert(sizeof(COMPLEX) == 16, "COMPLEX is two doubles");
