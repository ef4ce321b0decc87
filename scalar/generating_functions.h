// Factors of the exponential generating functions.
#pragma once

#include "runtime/vo_types.h"

// x^n / n!, one factor x/k at a time so that neither x^n nor n! has to exist as a double.
VO_API f64 rEgfFactor(f64 x, u64 n);
