// The exponential integrals E_1, E_n and Ein and the sine and cosine integrals. Stateless.
#pragma once

#include "runtime/vo_types.h"

// E_1(x) for x > 0 (the power series below 1, the continued fraction from 1 on, which does
// not cancel); x <= 0 gives ___NAN.
VO_API f64 rE_1(f64 x);
// E_n(x), the integral of e^(-x t)/t^n over t from 1 to infinity, for x >= 0: 1/(n - 1) at
// x = 0 for n > 1, ___PlsINF for n = 0 or 1; x < 0 gives ___NAN. Every evaluation of the
// continued fraction writes its step count to the console; its cap gives ___NAN.
VO_API f64 rEn(f64 x, u64 n);
// Ein(x) = sum over k >= 1 of (-1)^(k+1) x^k/(k k!): the series up to x = 2, beyond it
// E_1(x) + ln x + gamma, which does not cancel (and is bounded in time for any x). When terms
// is given it receives the number of series terms, or of continued-fraction steps, used. An
// Ein below the doubles (x below about -715) gives ___MnsINF.
VO_API f64 rEinSeries(f64 x, u64* terms);
// Si(x), odd in x, and Ci(x) for x > 0 (x <= 0 and NaN give ___NAN).
VO_API f64 rSineIntegral(f64 x);
VO_API f64 rCosineIntegral(f64 x);
