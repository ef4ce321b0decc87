// COMPLEX: the library's complex value type, two doubles (re, im) and nothing else, so an
// array of them is the interleaved layout of CArr and CMat.
#pragma once

#include "runtime/vo_types.h"

struct VO_CLASS COMPLEX {
  f64 re;
  f64 im;

  constexpr COMPLEX() : re(0.0), im(0.0) {}
  constexpr COMPLEX(const f64& r) : re(r), im(0.0) {}
  constexpr COMPLEX(const f64& r, const f64& i) : re(r), im(i) {}
  constexpr COMPLEX(const COMPLEX& z) = default;
  COMPLEX& operator=(const COMPLEX& z) {
    if (this != &z) {
      re = z.re;
      im = z.im;
    }
    return *this;
  }
};

VO_CLASS COMPLEX operator*(double s, COMPLEX z);
VO_CLASS COMPLEX operator*(COMPLEX z, double s);
VO_CLASS COMPLEX operator+(double r, COMPLEX z);
VO_CLASS COMPLEX operator/(double r, COMPLEX z);
VO_CLASS COMPLEX ComplexExpI(f64 t);

// Process-wide constants, built during static initialisation after the special reals.
extern const COMPLEX ComplexZero;
extern const COMPLEX ComplexOne;
extern const COMPLEX ComplexI;
extern const COMPLEX ComplexNaN;
extern const COMPLEX ComplexMinusOne;
