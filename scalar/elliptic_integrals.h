// Complete elliptic integrals by the arithmetic-geometric mean.
#pragma once

#include "runtime/vo_types.h"

// K(k) for the modulus k in [0, 1): (pi/2) / AGM(1 - k, 1 + k). A NaN or infinite argument is
// returned as it is, k outside [0, 1] gives ___NAN and k = 1 the pole ___PlsINF.
VO_API f64 rEllipticK(f64 k);
