// The Riemann zeta function and the Dirichlet eta function for real and integer arguments,
// zeta(s) - 1 without cancellation for large s, and the entire function
// Az(s) = (s - 1)(zeta(s) - 1) with its derivatives, on which the real-argument routines rest.
// Az comes from stored Taylor expansions on [-22.5, 68.5) (centres 3 apart, 60 terms, enough
// for every derivative up to the 30th) and from its three leading Dirichlet terms above; zeta
// is 1 + Az(s)/(s - 1) from 0 on, and below 0 comes from the functional equation (from the
// Bernoulli numbers at the integers). Stateless.
#pragma once

#include "runtime/vo_types.h"

// zeta(s); ___NAN at the pole s = 1; 1.0 from s = 47 on; exactly 0 at the trivial zeros;
// signed infinities where it overflows (below about -260).
VO_API f64 rRiemannZeta(f64 s);
// zeta(s) - 1, keeping its relative precision up to s = 1035 (0 beyond).
VO_API f64 rRiemannZetaM1(f64 s);
// zeta(n) for a signed integer: 0 at the trivial zeros, -B_(m+1)/(m + 1) at n = -m odd,
// ___PlsINF at n = 1.
VO_API f64 riRiemannZeta(i64 n);
// zeta(n) - 1 for an unsigned integer: a table below 60 (___PlsINF at n = 1), then
// 3^-n + 2^-n below 100, 2^-n below 1025 and 0 from there on.
VO_API f64 ruRiemannZetaM1(u64 n);
// eta(s) = (1 - 2^(1 - s)) zeta(s), finite at s = 1 (ln 2).
VO_API f64 rDirichletEta(f64 s);
VO_API f64 riDirichletEta(i64 n);
// Az(s) = (s - 1)(zeta(s) - 1): 0 from s = 1035 on.
VO_API f64 rRiemannAz(f64 s);
// The d-th derivative of Az (d = 0 gives Az): ___NAN for d > 30 or s < -22.5, and for d >= 2
// above 68.5.
VO_API f64 rRiemannAzD(f64 s, u64 d);
// x^n by repeated squaring; n = 0 gives 1 (also for x = 0) and n = 1 gives x; ___NAN without x.
VO_API f64 rPowerBySquaring(const f64* x, u64 n);
