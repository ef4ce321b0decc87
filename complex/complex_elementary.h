// Complex elementary functions: exponential and logarithm with their forms next to 0, the
// trigonometric and hyperbolic functions and their inverses, square and cube roots on
// numbered branches with their antiderivatives and derivatives, roots of reals, unit roots
// and powers.
//
// Every exported cc function copies the value at its first address, computes, writes the
// result back there and returns that address (a null address is returned unchanged); where
// the first address is "not read" it only receives the result. No status is reported: domain
// errors give NaN or infinite parts (the logarithm of 0 has a NaN real part, as rLog of 0).
//
// The many-valued functions take their principal branches as the C library's complex
// functions define them: the cuts lie on the axes, the value on a cut is the limit from the
// side that the sign of the zero part names (log(-1 + 0i) = i pi, log(-1 - 0i) = -i pi), and
// the arccosine and the inverse hyperbolic cosine keep their ranges (real part of acos in
// [0, pi], of acosh >= 0). The inverse cotangents are the inverse tangents of 1/z.
#pragma once

#include "complex/complex.h"
#include "runtime/vo_types.h"

// e^z and e^z - 1 (without cancellation next to 0). A real part above ___LnMaxReal gives NaN
// parts, as rExp.
VO_API COMPLEX* ccExp(COMPLEX* z);
VO_API COMPLEX* ccExpm1(COMPLEX* z);
// log z and log(1 + z) on branch k: the principal value plus 2 pi k i.
VO_API COMPLEX* ccLog(COMPLEX* z, i64 k);
VO_API COMPLEX* ccLog1p(COMPLEX* z, i64 k);
// z (log z - 1), the antiderivative of log z on branch k.
VO_API COMPLEX* ccLogA(COMPLEX* z, i64 k);
// 1/z, the derivative of log z.
VO_API COMPLEX* ccLogD(COMPLEX* z);
// The n-th derivative of log z for n > 0, its (-n)-th antiderivative for n <= 0 (n = 0: log z),
// the logarithms on branch k.
VO_API COMPLEX* ccLogAD(COMPLEX* z, i64 n, i64 k);

VO_API COMPLEX* ccSin(COMPLEX* z);
VO_API COMPLEX* ccCos(COMPLEX* z);
VO_API COMPLEX* ccTan(COMPLEX* z);
VO_API COMPLEX* ccCot(COMPLEX* z);
VO_API COMPLEX* ccSinh(COMPLEX* z);
VO_API COMPLEX* ccCosh(COMPLEX* z);
VO_API COMPLEX* ccTanh(COMPLEX* z);
VO_API COMPLEX* ccCoth(COMPLEX* z);

VO_API COMPLEX* ccAsin(COMPLEX* z);
VO_API COMPLEX* ccAcos(COMPLEX* z);
VO_API COMPLEX* ccAtan(COMPLEX* z);
VO_API COMPLEX* ccAcot(COMPLEX* z);
VO_API COMPLEX* ccAsinh(COMPLEX* z);
VO_API COMPLEX* ccAcosh(COMPLEX* z);
VO_API COMPLEX* ccAtanh(COMPLEX* z);
VO_API COMPLEX* ccAcoth(COMPLEX* z);

// Square root on branch k (even k the principal root, odd k its negative), its
// antiderivative (2/3) z sqrt(z) and its derivative 1/(2 sqrt(z)).
VO_API COMPLEX* ccSqrt(COMPLEX* z, u64 k);
VO_API COMPLEX* ccSqrtA(COMPLEX* z, u64 k);
VO_API COMPLEX* ccSqrtD(COMPLEX* z, u64 k);
// Cube root on branch k: 1 the principal root, 2 that root turned by +120 degrees, 0 and
// every negative k the root turned by -120 degrees (k is taken modulo 3 with its sign). Its
// antiderivative (3/4) z cbrt(z) and derivative 1/(3 cbrt(z)^2).
VO_API COMPLEX* ccCbrt(COMPLEX* z, i64 k);
VO_API COMPLEX* ccCbrtA(COMPLEX* z, i64 k);
VO_API COMPLEX* ccCbrtD(COMPLEX* z, i64 k);

// Roots of a real x, z not read: the square root (sqrt(x), 0) for x >= 0 and (0, sqrt(-x))
// otherwise, negated for odd k; the cube root and the n-th root on branch k (k modulo n; the
// root at angle 2 pi k/n, plus pi/n for a negative x). n = 0 gives NaN parts, x = 0 gives 0.
VO_API COMPLEX* ccrSqrt(COMPLEX* z, f64 x, u64 k);
VO_API COMPLEX* ccrCbrt(COMPLEX* z, f64 x, u64 k);
VO_API COMPLEX* ccrRoot(COMPLEX* z, f64 x, u64 n, u64 k);

// z^w and z^x through the principal logarithm; 0 to a power with a positive real part is 0,
// to any other power NaN parts.
VO_API COMPLEX* ccPower(COMPLEX* z, const COMPLEX* w);
VO_API COMPLEX* ccrPower(COMPLEX* z, f64 x);
// z^n by repeated squaring.
VO_API COMPLEX* cciPower(COMPLEX* z, i64 n);
// |z|^(n-1) z and |z|^(x-1) z: the modulus raised to the power, the argument kept.
VO_API COMPLEX* cciArgPower(COMPLEX* z, i64 n);
VO_API COMPLEX* ccrArgPower(COMPLEX* z, f64 x);

// z not read: e^(2 pi i k/n) (n <= 1: 1), e^(pi i (2k + 1)/n) (n = 0: 1, n = 1: -1), e^(i t)
// and r e^(i t).
VO_API COMPLEX* ccRootOfUnity(COMPLEX* z, u64 n, u64 k);
VO_API COMPLEX* ccRootOfMinusOne(COMPLEX* z, u64 n, u64 k);
VO_API COMPLEX* ccUnity(COMPLEX* z, f64 t);
VO_API COMPLEX* ccMagArg(COMPLEX* z, f64 r, f64 t);

// |z|^n and |z|^x; the power 0 is 1 for every z.
VO_API f64 ciAbsPower(const COMPLEX* z, i64 n);
VO_API f64 crAbsPower(const COMPLEX* z, f64 x);

namespace vo {
// The value forms the exports and the rest of the subsystem compute with.
COMPLEX ComplexExp(COMPLEX z);
COMPLEX ComplexExpm1(COMPLEX z);
COMPLEX ComplexLog(COMPLEX z, i64 k);
COMPLEX ComplexLog1p(COMPLEX z, i64 k);
COMPLEX ComplexSin(COMPLEX z);
COMPLEX ComplexCos(COMPLEX z);
COMPLEX ComplexTan(COMPLEX z);
COMPLEX ComplexCot(COMPLEX z);
COMPLEX ComplexSinh(COMPLEX z);
COMPLEX ComplexCosh(COMPLEX z);
COMPLEX ComplexTanh(COMPLEX z);
COMPLEX ComplexCoth(COMPLEX z);
COMPLEX ComplexAsin(COMPLEX z);
COMPLEX ComplexAcos(COMPLEX z);
COMPLEX ComplexAtan(COMPLEX z);
COMPLEX ComplexAsinh(COMPLEX z);
COMPLEX ComplexAcosh(COMPLEX z);
COMPLEX ComplexAtanh(COMPLEX z);
COMPLEX ComplexCbrt(COMPLEX z, i64 k);
COMPLEX ComplexRealRoot(f64 x, u64 n, u64 k);

// 1/z by Smith's quotient, which neither overflows nor underflows where 1/z is representable
// and keeps the signs of zero parts (1/(2 + 0i) = 0.5 - 0i); 1/(+-0 +- 0i) is (+-inf, -+0).
COMPLEX ComplexReciprocal(COMPLEX z);
// z^m/m! as the product of the factors z/j.
COMPLEX ComplexPowerOverFactorial(COMPLEX z, u64 m);
// The principal argument atan2(im, re) in [-pi, pi]: a zero imaginary part chooses +pi or
// -pi on the negative real axis by its sign.
f64 SignedArg(COMPLEX z);
// ln |z| without overflow or underflow and without cancellation next to the unit circle;
// ___NAN for z = 0 (the library's logarithm of 0).
f64 LogModulus(f64 x, f64 y);

// The cc convention: the value at z replaced by f of it; a null z is returned as it is.
template <typename F>
COMPLEX* ReplaceBy(COMPLEX* z, F f) {
  if (z) *z = f(*z);
  return z;
}
}  // namespace vo
