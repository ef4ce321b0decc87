// Euler numbers (unsigned, signed, divided by n!), the zigzag numbers and the Stirling numbers
// of both kinds, as doubles. The zigzag numbers that fit in 64 bits come from an exact table;
// beyond, A_n = 2 n! (2/pi)^(n+1) S(n + 1), with S the Dirichlet beta function for even n and
// the odd-term zeta sum for odd n, formed in double-double. The Stirling numbers come from
// their recurrences in double-double, exact while they fit in 106 bits and rounded once.
// Stateless.
#pragma once

#include "runtime/vo_types.h"

// |E_n| (0 for odd n); ___PlsINF above n = 186, where it passes the largest double.
VO_API f64 ruEulerNum(u64 n);
// E_n = (-1)^(n/2) |E_n|; an infinity of that sign above 186.
VO_API f64 rEulerNum(u64 n);
// E_n / n!, finite for every n (it falls like 2 (2/pi)^(n+1) and underflows gradually).
VO_API f64 rEulerNumDivFact(u64 n);
// The up/down numbers: |E_n| for even n, the tangent numbers for odd n; ___PlsINF above 186.
VO_API f64 rEulerZigZagNum(u64 n);
// The unsigned Stirling number of the first kind [n, k]; ___NAN where it passes the largest
// double.
VO_API f64 ruStirling1(u64 n, u64 k);
// (-1)^(n-k) [n, k]; an infinity of that sign where [n, k] overflows.
VO_API f64 rStirling1(u64 n, u64 k);
// The Stirling number of the second kind S(n, k); ___PlsINF where it overflows.
VO_API f64 rStirling2(u64 n, u64 k);
