// The arithmetic of COMPLEX (runtime/complex_value.h), the library's complex value type.
//
// The operators follow the textbook formulas as they stand: quotients divide by
// re^2 + im^2 without scaling and without a zero test, so a division by (0, 0) gives NaN or
// infinite parts. Only the modulus (cAbs) scales.
#pragma once

#include "runtime/complex_value.h"
#include "runtime/vo_types.h"

VO_CLASS COMPLEX operator+(COMPLEX a, COMPLEX b);
VO_CLASS COMPLEX operator-(COMPLEX a, COMPLEX b);
VO_CLASS COMPLEX operator-(COMPLEX a);
VO_CLASS COMPLEX operator+(COMPLEX a, double r);
VO_CLASS COMPLEX operator+(double r, COMPLEX z);
VO_CLASS COMPLEX operator-(COMPLEX a, double r);
VO_CLASS COMPLEX operator-(double r, COMPLEX a);
VO_CLASS COMPLEX operator*(COMPLEX a, COMPLEX b);
VO_CLASS COMPLEX operator*(double s, COMPLEX z);
VO_CLASS COMPLEX operator*(COMPLEX z, double s);
VO_CLASS COMPLEX operator*(COMPLEX z, u64 n);
VO_CLASS COMPLEX operator*(u64 n, COMPLEX z);
VO_CLASS COMPLEX operator/(COMPLEX a, COMPLEX b);
VO_CLASS COMPLEX operator/(double r, COMPLEX z);
VO_CLASS COMPLEX operator/(COMPLEX a, double r);
VO_CLASS COMPLEX operator/(COMPLEX a, u64 n);

// Core functions of the complex subsystem.
VO_CLASS COMPLEX ComplexPowerU(COMPLEX z, u64 n);
VO_CLASS COMPLEX ComplexPowerI(COMPLEX z, i64 n);
// The principal square root for even branches (real part >= 0; on the negative real axis the
// sign of a zero imaginary part chooses the side), its negative for odd branches.
VO_CLASS COMPLEX ComplexSqrt(COMPLEX z, u64 branch);
VO_CLASS COMPLEX ComplexExpI(f64 t);
VO_CLASS COMPLEX ComplexPolar(f64 r, f64 t);

// Process-wide constants, built during static initialisation after the special reals.
extern const COMPLEX ComplexZero;
extern const COMPLEX ComplexOne;
extern const COMPLEX ComplexTwo;
extern const COMPLEX ComplexI;
extern const COMPLEX ComplexMinusOne;
extern const COMPLEX ComplexMinusI;
extern const COMPLEX ComplexNaN;

// Exported scalar functions. Every complex operand is passed by address; the c functions
// leave it unchanged and return a real, an integer or a truth value.
VO_API f64 cAbs(const COMPLEX* z);
VO_API f64 cAbs2(const COMPLEX* z);
VO_API f64 cArg(const COMPLEX* z);
VO_API f64 cReal(const COMPLEX* z);
VO_API f64 cImag(const COMPLEX* z);
VO_API f64 cNormL1(const COMPLEX* z);
VO_API f64 cNormalize(COMPLEX* z);
VO_API u32 cQuadrant(const COMPLEX* z);
VO_API bool cAreInSameQuadrant(const COMPLEX* z, const COMPLEX* w);
VO_API bool cIsAngleAcute(const COMPLEX* z, const COMPLEX* w);
VO_API f64 cDistance(const COMPLEX* z, const COMPLEX* w);
VO_API f64 cDistanceL1(const COMPLEX* z, const COMPLEX* w);
VO_API f64 cDistanceSquare(const COMPLEX* z, const COMPLEX* w);
// rConvergenceTest3 on the real parts and, only when they agree, on the imaginary parts, so
// the imaginary history moves only on those calls.
VO_API bool cConvergenceTest3(const COMPLEX* z, COMPLEX* p1, COMPLEX* p2, COMPLEX* p3, f64 tol);

