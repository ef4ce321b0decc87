// The convergence test of the library's iterations: a new value against the last three.
#pragma once

#include "runtime/vo_types.h"

// True when none of the three previous values p1, p2, p3 lies farther from x than the
// tolerance: |x tol| for tol >= 0 (relative), -tol for tol < 0 (absolute). The distances are
// compared by greater-than, so a NaN distance or tolerance counts as agreement. Whatever the
// answer, x enters the history: p3 := p2, p2 := p1, p1 := x.
VO_API bool rConvergenceTest3(f64 x, f64* p1, f64* p2, f64* p3, f64 tol);
