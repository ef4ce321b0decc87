// Trigonometric and hyperbolic functions, their inverses, angles from coordinates, and the
// accurate quotients next to 0 ((tan x - x)/x^3, (1 - cos x)/x^2, sin(x)/x).
// rCosh and rSech are built on rExp and so give ___NAN once |x| > ___LnMaxReal.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 rSin(f64 x);
VO_API f64 rCos(f64 x);
VO_API f64 rTan(f64 x);
VO_API f64 rSec(f64 x);
VO_API f64 rTanD(f64 x);
VO_API f64 rTanA(f64 x);
VO_API f64 rTanT3(f64 x);
VO_API f64 rCosT2(f64 x);
VO_API f64 rCosT1(f64 x);
VO_API f64 rHsinc(f64 x);
VO_API f64 rSinc(f64 x);
VO_API f64 rSincNormalized(f64 x);
VO_API f64 rAsin(f64 x);
VO_API f64 rAtan(f64 x);
VO_API f64 rAcos(f64 x);
VO_API f64 rAtanD(f64 x);
VO_API f64 rAtanXY(f64 x, f64 y);
VO_API f64 rAzimuth(f64 x, f64 y);
VO_API f64 rAcotanXY(f64 x, f64 y);
VO_API f64 rAcosXR(f64 x, f64 r);
VO_API f64 rAsinXR(f64 x, f64 r);
VO_API f64 rAcosXY(f64 x, f64 y);
VO_API f64 rAsinXY(f64 x, f64 y);
VO_API f64 rSinh(f64 x);
VO_API f64 rTanh(f64 x);
VO_API f64 rCosh(f64 x);
VO_API f64 rSech(f64 x);
VO_API f64 rAsinh(f64 x);
VO_API f64 rAcosh(f64 x);
VO_API f64 rAtanh(f64 x);
VO_API f64 rCoshNRatio(f64 x, u64 n);
VO_API f64 rSinhNRatio(f64 x, u64 n);
