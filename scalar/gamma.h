// The Gamma function family: ln|Gamma(x)|, Gamma(x), 1/Gamma(x), the T1 forms that stay
// accurate next to zero, the first two derivatives of Gamma, and the digamma and trigamma
// functions. Poles (0 and the negative integers) give ___NAN, except in 1/Gamma where they
// give 0; an overflowing Gamma gives ___NAN, as rExp does. Stateless.
//
// Positive arguments are brought by the recurrence into [1.5, 2.5), where the Taylor series
// of ln Gamma(2 + e) keeps the relative precision next to the zeros of ln Gamma at 1 and 2;
// from 8.5 on ln Gamma uses the Stirling series with a Stieltjes continued fraction, and
// Gamma multiplies up the recurrence exactly instead of going through exp(ln Gamma), whose
// error would grow with ln Gamma itself. Arguments at or below 2^-26 go through the
// reflection formula with sin(pi x) reduced exactly.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 rGammaLn(f64 x);
VO_API f64 rGamma(f64 x);
VO_API f64 r1DivGamma(f64 x);
// (Gamma(1 + x) - 1)/x = Gamma(x) - 1/x, and ln Gamma(1 + x)/x: both -gamma at x = 0.
VO_API f64 rGammaT1(f64 x);
VO_API f64 rGammaLnT1(f64 x);
// 1/(x Gamma(x - n)); at x = 0 with n >= 0 it is (-1)^n n!.
VO_API f64 r1DivGammaT1(f64 x, i64 n);
VO_API f64 rGammaD(f64 x);
VO_API f64 rGammaD2(f64 x);
// digamma psi(x) = Gamma'(x)/Gamma(x) and trigamma psi'(x); poles give ___NAN.
VO_API f64 rPsi0(f64 x);
VO_API f64 rPsi1(f64 x);

namespace vo {
// Below this the reflection formula takes over (2^-26).
inline constexpr f64 kGammaReflectionLimit = 0x1p-26;
// From here on the Stirling series with its continued fraction is accurate to the last bit.
inline constexpr f64 kStirlingStart = 8.5;
// Gamma(x) overflows a double above this argument.
inline constexpr f64 kGammaOverflow = 171.62437695630272;

// sin(pi x), exact at every integer and without the rounding of pi x for large x.
f64 SinPi(f64 x);
// ln Gamma(x) - ((x - 1/2) ln x - x + ln sqrt(2 pi)) for x >= kStirlingStart.
f64 StirlingRemainder(f64 x);
// ln(1 + x) - x without cancellation for small x (x > -1).
f64 Log1pMinusX(f64 x);
// ln t - (t - 1) for t > 0, given both t and u = t - 1, each to full relative precision: from
// u next to t = 1, from t far from it (where u, close to -1, no longer holds t's digits).
f64 LogMinusShift(f64 t, f64 u);
// ln Gamma(x) for x > 0, through the series about 2 below 8.5 and Stirling above.
f64 LnGammaPositive(f64 x);
// The sign of Gamma(x) (+1 or -1) for an x that is not a pole.
f64 GammaSign(f64 x);
// ln Gamma(y) - ln Gamma(y + s) for y >= kStirlingStart and y + s >= kStirlingStart: the
// Stirling terms are combined before they are evaluated, so nothing cancels when s is small
// beside y.
f64 LnGammaDifference(f64 s, f64 y);
}  // namespace vo
