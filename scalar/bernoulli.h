// Bernoulli numbers (B_1 = -1/2, or +1/2 in the Plus form), divided by n!, their exponential
// generating function, and the Bernoulli polynomials as values and coefficient lists.
// Up to n = 40 exact tables rounded once; beyond, B_n = +-2 zeta(n) n!/(2 pi)^n formed in
// double-double so that the result keeps its last digits. Stateless.
#pragma once

#include "runtime/vo_types.h"

// B_n; ___NAN from n = 260 on, where |B_n| passes the largest double.
VO_API f64 rBernoulliNum(u64 n);
VO_API f64 rBernoulliPlusNum(u64 n);
// B_n / n!; it falls towards 0 and underflows gradually.
VO_API f64 rBernoulliNumDivFact(u64 n);
// x/(e^x - 1), finite for every finite x.
VO_API f64 rBernoulliNumEgf(f64 x);
// B_n(x) for every real x.
VO_API f64 rBernoulliPolynomial(f64 x, u64 n);
// The n + 1 coefficients of B_n(x) in increasing powers: c[n - i] = C(n, i) B_i.
VO_API ErrorCode rBernoulliFillPoly(u64 n, f64* c);
VO_API f64* rBernoulliNewPoly(u32* status, u64 n);

namespace vo {
// B_n / n for n >= 1 without the intermediate overflow of B_n (zeta(1 - n) = -B_n/n); an
// infinity of the right sign where even the quotient overflows.
f64 BernoulliNumDivIndex(u64 n);
}  // namespace vo
