// Means of two values: arithmetic, geometric, harmonic, quadratic, Heronian, power (Hoelder)
// and Lehmer means, and the arithmetic-geometric means. Every mean is homogeneous of degree
// 1, and each is computed in a scaled form (the ratio of the smaller to the larger magnitude
// in place of the values' powers), so no intermediate overflows or underflows where the mean
// itself is representable. The real-order forms work on |a| and |b|; the others keep signs.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 rMeanA(f64 a, f64 b);
// sqrt(a b); ___NAN when a and b have opposite signs.
VO_API f64 rMeanG(f64 a, f64 b);
// a b / ((a + b)/2): 0 when a or b is 0, ___NAN at the pole of opposite signs with a + b ~ 0.
VO_API f64 rMeanH(f64 a, f64 b);
// The power mean of order -2, |a b| / sqrt((a^2 + b^2)/2); 0 when a or b is 0.
VO_API f64 rMeanH2(f64 a, f64 b);
VO_API f64 rMeanRms(f64 a, f64 b);
// (2 rMeanA + rMeanG) / 3.
VO_API f64 rMeanHero(f64 a, f64 b);
// (a + b + sum_{i=1}^{k-1} |a|^(i/k) |b|^((k-i)/k)) / (k + 1); k = 0 gives ___NAN.
VO_API f64 rMeanHeroK(f64 a, f64 b, u64 k);
// ((|a|^p + |b|^p)/2)^(1/p); p = 0 gives rMeanG.
VO_API f64 rMeanHoelder(f64 a, f64 b, f64 p);
// The power mean of integer order with the signs kept in a^n + b^n: n = -2, -1, 0, 1, 2 are
// rMeanH2, rMeanH, rMeanG, rMeanA, rMeanRms; a zero value with a negative order gives 0.
VO_API f64 rMeanHoelderI(f64 a, f64 b, i64 n);
// (|a|^p + |b|^p) / (|a|^(p-1) + |b|^(p-1)); p = 0 gives rMeanH.
VO_API f64 rMeanLehmer(f64 a, f64 b, f64 p);
// (a^n + b^n) / (a^(n-1) + b^(n-1)) with signs; n = 0 gives rMeanH, n = 1 rMeanA.
VO_API f64 rMeanLehmerI(f64 a, f64 b, i64 n);
// The arithmetic-geometric mean; ___NAN for a negative argument, 0 when the smaller is 0.
VO_API f64 rMeanAGM(f64 a, f64 b);
// The modified arithmetic-geometric mean (the perimeter of an ellipse is 2 pi MAGM(a^2, b^2) /
// AGM(a, b)); ___NAN for a negative argument, 0 when the smaller is 0.
VO_API f64 rMeanMAGM(f64 a, f64 b);
