// One function value from another: cosine from sine, sine and cosine from tangent, the
// tangent of a doubled or halved angle, and the hyperbolic functions from one another.
// The optional pointer receives the second value and is written only when given.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 rCosFromSin(f64 s);
VO_API f64 rSinFromCos(f64 c);
VO_API f64 rCosSinFromTan(f64 t, f64* sin);
VO_API f64 rSinCosFromTan(f64 t, f64* cos);
VO_API f64 rTan2XFromTanX(f64 t);
VO_API f64 rTanXFromTan2X(f64 T);
VO_API f64 rCoshFromSinh(f64 s);
VO_API f64 rSinhFromCosh(f64 c);
VO_API f64 rTanhFromCosh(f64 c);
VO_API f64 rTanhFromSinh(f64 s);
VO_API f64 rCoshSinhFromTanh(f64 t, f64* sinh);
VO_API f64 rSinhCoshFromTanh(f64 t, f64* cosh);
