// Norms without overflow, the plane rotations that eliminate a matrix element, and angle
// unit conversions.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 rHypot(f64 a, f64 b);
VO_API f64 rNorm2D(f64 a, f64 b);
VO_API f64 rNorm3D(f64 a, f64 b, f64 c);
VO_API f64 rSqrNorm2D(f64 a, f64 b);
VO_API f64 rSqrNorm3D(f64 a, f64 b, f64 c);
VO_API void rGivensRotation(f64* a, f64* b, f64* c, f64* s);
VO_API void rJacobiRotation(f64* app, f64* aqq, f64* apq, f64* c, f64* s);
VO_API f64 rDegToRad(f64 x);
VO_API f64 rRadToDeg(f64 x);
