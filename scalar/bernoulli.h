// Bernoulli numbers divided by the factorial of their index.
#pragma once

#include "runtime/vo_types.h"

// B_n / n! (B_1 = -1/2): the exact table up to n = 40, beyond it
// +-2 zeta(n) / (2 pi)^n (zeta(n) taken as 1 above n = 52, where it rounds to 1).
VO_API f64 rBernoulliNumDivFact(u64 n);
