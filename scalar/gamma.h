// The Gamma function family: ln|Gamma(x)|, Gamma(x) and 1/Gamma(x). Positive arguments go
// through the Stirling series with a Stieltjes continued fraction after an upward recurrence
// to 8.5; arguments at or below 2^-26 (zero and every negative one) through the reflection
// formula. Poles (0 and the negative integers) give ___NAN, except in 1/Gamma where they
// give 0. Stateless.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 rGammaLn(f64 x);
VO_API f64 rGamma(f64 x);
VO_API f64 r1DivGamma(f64 x);
