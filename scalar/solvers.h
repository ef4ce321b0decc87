// Bracketing root finders (bisection and false position) for a real function of one real
// variable, the roots of a quadratic equation and a numerical first derivative.
//
// The bracket [a, b] may be given in either order; the function must change sign between its
// ends, where negative means f < 0 and everything else (0 included) counts as non-negative,
// or the result is ___NAN. tol is an absolute width of the bracket (0 selects ___5EpsReal).
// The loops end when the bracket is no wider than tol (the result is then its end a) or when
// f is exactly 0 at a new point (the result is that point), and in any case within a bounded
// number of evaluations: when the bracket can no longer shrink (its ends are neighbouring
// doubles wider apart than tol, as for a root of magnitude 8 or more with the default
// tolerance, or a sign change without a root) the result is the error value of
// VO_ERR_TOO_MANY_ITERATIONS (rSetERR(39), a NaN). froot, when given, receives f at the
// returned point (the same error value on failure). A missing f gives ___NAN.
#pragma once

#include "runtime/vo_types.h"

using RealFunction = f64 (*)(f64 x);
using RealFunctionWithPointer = f64 (*)(f64 x, u64 p);
using RealFunctionWithReal = f64 (*)(f64 x, f64 p);

VO_API f64 rSolveBinDiv(f64 a, f64 b, RealFunction f, f64* froot, f64 tol);
VO_API f64 rSolveBinDivRp(f64 a, f64 b, RealFunctionWithPointer f, u64 p, f64* froot, f64 tol);
// False position: the new point is the zero of the straight line through the two ends. When
// that point is unusable (on an end or outside the bracket, or NaN) or the same end has moved
// twice in a row, the step halves the bracket instead, so that a convex function cannot hold
// one end fixed for ever.
VO_API f64 rSolveNewton(f64 a, f64 b, RealFunction f, f64* froot, f64 tol);
VO_API f64 rSolveNewtonRp(f64 a, f64 b, RealFunctionWithReal f, f64 p, f64* froot, f64 tol);

// The roots of a x^2 + b x + c = 0. Two real roots: the larger in *re, the smaller as the
// result, *im = 0; each is formed as the root of larger magnitude or as c divided by it, so
// neither cancels. A complex pair: *re = the real part (also the result), *im = the positive
// imaginary part. a = 0: the linear root -c/b in both (*im = 0); with b = 0 also, 0 for c = 0
// and ___NAN otherwise.
VO_API f64 rSolveQuadratic(f64 a, f64 b, f64 c, f64* re, f64* im);

// f'(x) as the slope of the least-squares line through f at x + j h, j = -3 .. 3 (f(x) is not
// needed), with h = 2^-26 for |x| <= 1 and 2^-26 of the binade of x beyond: a fixed step
// would vanish beside a large x (from about 1e8 on, x + h rounds to x). The rounding of f
// limits it to about 3e-9 |f| / max(1, |x|): an estimate, not a value to the last digit. A
// missing f gives ___NAN.
VO_API f64 rDerivative(f64 x, RealFunction f);
