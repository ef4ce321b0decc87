// Complex auxiliary scalar functions: part-by-part operations, the modulus of one value in
// the direction of another, the arithmetic, geometric and arithmetic-geometric means, rising
// and falling factorials, scaling by a factorial, the truncated exponential series and the
// integral of t^n (ln t)^m built on it, and sums and products over a count of values.
//
// The cc convention of the complex scalar functions holds: the value at the first address is
// copied, the result written back there and the address returned (a null address comes back
// unchanged); "z not read" marks the functions whose first address only receives the result.
#pragma once

#include "complex/complex.h"
#include "runtime/vo_types.h"

// A function of one complex value, applied by the Func forms of the sums and products.
using ComplexValueFunction = COMPLEX (*)(COMPLEX z);

VO_API COMPLEX* ccConjugate(COMPLEX* z);
// z times the conjugate of w.
VO_API COMPLEX* ccMulByConjugate(COMPLEX* z, const COMPLEX* w);
// Each part of z with the magnitude of that part and the sign of the matching part of w; a
// negative zero or a NaN keeps its bits, and only w's parts below 0 count as negative.
VO_API COMPLEX* ccCopySign(COMPLEX* z, const COMPLEX* w);
VO_API COMPLEX* ccFloor(COMPLEX* z);
// The fractional parts; the integer parts go to ip when it is given.
VO_API COMPLEX* ccModf(COMPLEX* z, COMPLEX* ip);
// Each part rounded to the nearest whole number of steps eps (rRoundToEps).
VO_API COMPLEX* ccRoundToEps(COMPLEX* z, f64 eps);
// |z| in the direction of w; (0, 0) when w is 0.
VO_API COMPLEX* ccAbsC1ArgC2(COMPLEX* z, const COMPLEX* w);

// (z + w)/2; the square root of z w with the sign lying within 90 degrees of z + w; the limit
// of the arithmetic-geometric iteration with that geometric mean.
VO_API COMPLEX* ccMeanA(COMPLEX* z, const COMPLEX* w);
VO_API COMPLEX* ccMeanG(COMPLEX* z, const COMPLEX* w);
VO_API COMPLEX* ccMeanAGM(COMPLEX* z, const COMPLEX* w);

// z (z + 1) ... (z + n - 1) for n > 0, z (z - 1) ... (z + n + 1) for n < 0, 1 for n = 0.
VO_API COMPLEX* ccPochhammer(COMPLEX* z, i64 n);
// z n! and z/n!, the modulus scaled by rMulByFact or rDivByFact.
VO_API COMPLEX* ccMulByFact(COMPLEX* z, u64 n);
VO_API COMPLEX* ccDivByFact(COMPLEX* z, u64 n);
// The exponential series cut after the power n: 1 + z + z^2/2! + ... + z^n/n!.
VO_API COMPLEX* ccExpt(COMPLEX* z, u64 n);
// The integral of t^n (ln t)^m from 0 to z, the logarithm on branch k; 0 for z = 0.
VO_API COMPLEX* ccAS4_1_51(COMPLEX* z, u64 n, u64 m, i64 k);

// z not read: the sum, the sum of f(value), 1/(sum of 1/value) (0 as soon as a value is 0,
// NaN parts for n = 0), the product and the product of f(value) of the n values after the
// count, taken in order. A missing f gives NaN parts for n > 0.
VO_API COMPLEX* ccVaSum(COMPLEX* z, u64 n, ...);
VO_API COMPLEX* ccVaSumFunc(COMPLEX* z, u64 n, ComplexValueFunction f, ...);
VO_API COMPLEX* ccVaSumInv(COMPLEX* z, u64 n, ...);
VO_API COMPLEX* ccVaProduct(COMPLEX* z, u64 n, ...);
VO_API COMPLEX* ccVaProductFunc(COMPLEX* z, u64 n, ComplexValueFunction f, ...);

namespace vo {
// The value forms.
COMPLEX ComplexMeanA(COMPLEX a, COMPLEX b);
COMPLEX ComplexMeanG(COMPLEX a, COMPLEX b);
COMPLEX ComplexMeanAGM(COMPLEX a, COMPLEX b);
COMPLEX ComplexPochhammer(COMPLEX z, i64 n);
COMPLEX ComplexExpt(COMPLEX z, u64 n);
}  // namespace vo
