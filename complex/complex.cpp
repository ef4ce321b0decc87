#include "complex/complex.h"

#include "scalar/cmath_names.h"
#include "scalar/special_reals.h"

// ___NAN is constant-initialised, so the complex NaN built from it here is always complete.
const COMPLEX ComplexZero(0.0, 0.0);
const COMPLEX ComplexOne(1.0, 0.0);
const COMPLEX ComplexI(0.0, 1.0);
const COMPLEX ComplexNaN(___NAN, ___NAN);
const COMPLEX ComplexMinusOne(-1.0, 0.0);

VO_CLASS COMPLEX operator*(double s, COMPLEX z) { return COMPLEX(s * z.re, s * z.im); }
VO_CLASS COMPLEX operator*(COMPLEX z, double s) { return COMPLEX(z.re * s, z.im * s); }
VO_CLASS COMPLEX operator+(double r, COMPLEX z) { return COMPLEX(r + z.re, z.im); }

VO_CLASS COMPLEX operator/(double r, COMPLEX z) {
  const f64 d = z.re * z.re + z.im * z.im;
  return COMPLEX(r * z.re / d, -r * z.im / d);
}

VO_CLASS COMPLEX ComplexExpI(f64 t) { return COMPLEX(c_Cos(t), c_Sin(t)); }
