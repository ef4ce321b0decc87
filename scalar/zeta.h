// The Riemann zeta function at the integers, less 1 so that its small values keep their digits.
#pragma once

#include "runtime/vo_types.h"

// zeta(n) - 1: a table for n < 60 (n = 0 gives -1.5, n = 1 the pole ___PlsINF), then
// 3^-n + 2^-n below 100, 2^-n below 1025 and 0 from there on.
VO_API f64 ruRiemannZetaM1(u64 n);
