// The error function family: erf and erfc with fast approximations, the inverse, the
// antiderivatives and derivatives, the imaginary error function, Dawson's integral with its
// derivatives and a rational approximation, and the scaled complementary error function
// e^(x^2) erfc(x) with its derivative. Stateless.
//
// Where e^(x^2) or e^(-x^2) enters, x^2 is split exactly into a double and its rounding
// error, so the exponential does not inherit a relative error of x^2 eps. e^(x^2) beyond the
// doubles comes out as ___NAN, as rExp's overflow does.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 rErf(f64 x);
VO_API f64 rErfc(f64 x);
// Five-term approximations with an absolute error below 1.5e-7.
VO_API f64 rErfFast(f64 x);
VO_API f64 rErfcFast(f64 x);
// The inverse error function to double precision: the single-precision polynomial's value
// polished as the root of erf(y) = |x| (of erfc(y) = 1 - |x| from |x| = 1/2 on). |x| >= 1 gives
// ___NAN.
VO_API f64 rErfInv(f64 x);
// The polynomial alone for |x| up to 1 - 1e-7 (relative error a few 1e-7), the polished root
// beyond it.
VO_API f64 rErfInvFast(f64 x);
// x erf(x) + e^(-x^2)/sqrt(pi) and x erfc(x) - e^(-x^2)/sqrt(pi): antiderivatives of erf and
// erfc.
VO_API f64 rErfA(f64 x);
VO_API f64 rErfcA(f64 x);
VO_API f64 rErfD(f64 x);
VO_API f64 rErfD2(f64 x);
VO_API f64 rErfcD(f64 x);
VO_API f64 rErfcD2(f64 x);
// erfi(x) = (2/sqrt(pi)) e^(x^2) D(x) and its derivatives.
VO_API f64 rErfi(f64 x);
VO_API f64 rErfiD(f64 x);
VO_API f64 rErfiD2(f64 x);
// Dawson's integral D(x) = e^(-x^2) times the integral of e^(t^2) from 0 to x, its first
// three derivatives, and a rational approximation x N(x^2)/M(x^2) of it.
VO_API f64 rDawson(f64 x);
VO_API f64 rDawsonD(f64 x);
VO_API f64 rDawsonD2(f64 x);
VO_API f64 rDawsonD3(f64 x);
VO_API f64 rDawsonRa5(f64 x);
// e^(x^2) erfc(x) and its derivative 2 x e^(x^2) erfc(x) - 2/sqrt(pi).
VO_API f64 rFaddeevaIw(f64 x);
VO_API f64 rFaddeevaIwD(f64 x);
// (2/sqrt(pi)) D(x), the Hilbert transform of a Gaussian.
VO_API f64 rHilbertTransformOfGaussian(f64 x);

namespace vo {
// c e^(x^2) and c e^(-x^2) with x^2 split exactly; c e^(x^2) is infinite only where the
// product itself lies beyond the doubles.
f64 ExpSquareTimes(f64 x, f64 c);
f64 ExpMinusSquareTimes(f64 x, f64 c);
// e^(x^2) erfc(x) for x >= 0.
f64 ScaledErfc(f64 x);
}  // namespace vo
