// Arithmetic of Qrat (runtime/qrat.h), the exact rational of two 64-bit integers: the value
// type's operators, reduction, integer powers, the pair routines on a caller's numerator and
// denominator, variadic sums and products, three means, and the text form.
//
// Every operation returns its result in lowest terms with a positive denominator (the two
// constructors store what they are given). 1/0 is the undefined rational (-1/0 when it came
// from a negative value): division by zero, the reciprocal of zero and unreadable text give
// it, and any arithmetic with it gives it again.
//
// The exact result is formed in 128 bits and reduced before it is narrowed, so an operation is
// exact whenever its result fits 64-bit parts, however large the intermediate products. A
// result that does not fit is an overflow: the operators then give the undefined rational
// (with the sign of the true value), and the routines with a status report VO_ERR_OVERFLOW.
#pragma once

#include "runtime/qrat.h"
#include "runtime/vo_types.h"

// The pair routines, on i64 values held by the caller.
//
// Reduction: den = 0 gives num = +1 (or -1 for a negative num) and true; a negative den
// flips both signs; then both are divided by their gcd when it is at least 2 (true), else
// nothing more changes (false, even after a flip). A ratio whose lowest terms do not fit
// (den = -2^63 with an odd num, or -2^63 / -1) becomes the undefined rational, and true.
VO_API bool iReduceRatio(i64* num, i64* den);
// num/den := num/den + n2/d2 (Sub: -, Mul: *, Div: /), reduced. 0, VO_ERR_OVERFLOW when the
// result does not fit (num/den is then the undefined rational), VO_ERR_MISSING_ARGUMENT for a
// missing pointer.
VO_API u64 iAddRatios(i64* num, i64* den, i64 n2, i64 d2);
VO_API u64 iSubRatios(i64* num, i64* den, i64 n2, i64 d2);
VO_API u64 iMulRatios(i64* num, i64* den, i64 n2, i64 d2);
VO_API u64 iDivRatios(i64* num, i64* den, i64 n2, i64 d2);
// Divides both by their gcd when it is at least 2 (true); otherwise changes nothing (false).
VO_API bool uReduceRatio(u64* a, u64* b);

// The n Qrat values that follow, folded left to right into *result: the sum (a single value
// as given), the product, the sum of the absolute values, of the reciprocals and of the
// squares. 0; VO_ERR_OVERFLOW when a partial result does not fit (*result is then the
// undefined rational); VO_ERR_MISSING_OUTPUT for a null result. A count of 0 reads no value
// and gives the empty sum 0/1 (the empty product 1/1).
VO_API u64 QratVaSum(Qrat* result, u64 n, ...);
VO_API u64 QratVaProduct(Qrat* result, u64 n, ...);
VO_API u64 QratVaSumAbs(Qrat* result, u64 n, ...);
VO_API u64 QratVaSumInv(Qrat* result, u64 n, ...);
VO_API u64 QratVaSumSqr(Qrat* result, u64 n, ...);

// (a + b) / 2; the reciprocal of the mean of the reciprocals; (a^p + b^p) / (a^(p-1) + b^(p-1)).
// The undefined rational when a partial result (a sum, a power) does not fit.
VO_API Qrat QratMeanA(Qrat a, Qrat b);
VO_API Qrat QratMeanH(Qrat a, Qrat b);
VO_API Qrat QratMeanLehmer(Qrat a, Qrat b, i64 p);

// The text of q in lowest terms: the numerator in the radix ('-' first when negative), then
// '/' and the denominator unless it is 1 (so the undefined rational reads 1/0); digits above
// 9 are capital letters. Returns the number of characters, not counting the terminator; 26
// with an empty text for a radix outside 2..16, 0 for a null buf. The text never needs more
// than vo::kQratTextSize units with its terminator.
VO_API u64 QratToBuffer(Qrat q, wch* buf, u32 radix);
VO_API u64 QratToBufferA(Qrat q, char* buf, u32 radix);
// Reads "num" or "num/den" (blanks allowed around the '/'), each part a decimal i64, into *q
// in lowest terms; returns the NumFlags of the parts. Text that is no rational leaves the
// undefined rational (or the numerator read over a zero denominator) with NUM_NOSTRUCT among
// the flags; a bad denominator leaves the unreduced pair. The reserved arguments have no
// effect.
VO_API u32 StringToQrat(const wch* text, Qrat* q, u64 reserved1, u32 reserved2);
VO_API u32 StringToQratA(const char* text, Qrat* q, u64 reserved1, u32 reserved2);

// The value type's arithmetic (C++ callers). There is no binary subtraction; -= subtracts.
Qrat operator*(const Qrat& a, const Qrat& b);
Qrat operator+(const Qrat& a, const Qrat& b);
Qrat operator/(const Qrat& a, const Qrat& b);
Qrat operator/(const Qrat& a, i64 k);
Qrat operator-(const Qrat& a);
Qrat& operator*=(Qrat& a, const Qrat& b);
Qrat& operator+=(Qrat& a, const Qrat& b);
Qrat& operator-=(Qrat& a, const Qrat& b);
// a.num b.den < a.den b.num on the values in lowest terms, exactly.
bool operator<(const Qrat& a, const Qrat& b);

namespace vo {

// den/num in lowest terms: the reciprocal of 0 is the undefined rational.
Qrat QratReciprocal(const Qrat& a);
// base^e by binary exponentiation, each product reduced; e < 0 raises 1/base. e = 0 gives
// 1/1 whatever the base, e = 1 base as given.
Qrat QratPower(const Qrat& base, i64 e);
// q in lowest terms (iReduceRatio on its fields).
Qrat QratReduce(const Qrat& q);

// Room for the longest text of QratToBuffer: a sign, 64 binary digits, '/', 64 digits and
// the terminator.
inline constexpr u64 kQratTextSize = 132;

constexpr Qrat kQratUndefined{1, 0};
constexpr bool QratIsUndefined(const Qrat& q) { return q.den == 0; }

// The operations with their overflow report: true with the exact result in lowest terms, or
// false with the undefined rational when that result does not fit. An undefined operand gives
// the undefined rational and true (nothing overflowed).
bool QratAdd(const Qrat& a, const Qrat& b, Qrat* out);
bool QratSubtract(const Qrat& a, const Qrat& b, Qrat* out);
bool QratMultiply(const Qrat& a, const Qrat& b, Qrat* out);
bool QratDivide(const Qrat& a, const Qrat& b, Qrat* out);
bool QratDivideBy(const Qrat& a, i64 k, Qrat* out);
bool QratNegate(const Qrat& a, Qrat* out);
bool QratInvert(const Qrat& a, Qrat* out);
bool QratRaise(const Qrat& base, i64 e, Qrat* out);

}  // namespace vo
