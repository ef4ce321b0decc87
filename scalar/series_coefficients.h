// Numbers the series of the scalar toolkit are built from: harmonic numbers, Bernoulli numbers
// over factorials, zeta(n) - 1 at the integers and x^n/n!. Internal; exact tables (generated
// by tools/scalar_tables.py) where they are short.
#pragma once

#include "runtime/vo_types.h"

namespace vo {

// H_n = 1 + 1/2 + ... + 1/n: the table below 40, the sum continued to 49, then
// gamma + ln n + 1/(2n) - 1/(12 n^2) + 1/(120 n^4) - 1/(252 n^6).
f64 HarmonicNumber(u64 n);
// B_n/n! (B_1 = -1/2): the table up to 40, beyond +-2 zeta(n)/(2 pi)^n.
f64 BernoulliOverFactorial(u64 n);
// zeta(n) - 1: the table below 60 (-1.5 at 0, infinity at the pole 1), then 3^-n + 2^-n,
// 2^-n from 100 and 0 from 1025 on.
f64 ZetaMinusOneAtInteger(u64 n);
// x^n/n!, one factor x/k at a time while the order is short, through ln Gamma beyond.
f64 PowerOverFactorial(f64 x, u64 n);

}  // namespace vo
