// Scalar reductions of real arrays: sums of magnitudes and of their powers, products and
// log-products, dot products (plain, of magnitudes, and of sorted pairings), Hoelder and
// Minkowski sums computed with scaling, and the means (arithmetic, geometric, harmonic,
// root-harmonic, arithmetic-geometric, Hoelder, Lehmer, mean square) with the variance of
// the magnitudes. Routines named Abs work on |x_i|. A missing or empty array gives ___NAN
// unless a routine names another neutral value.
#pragma once

#include "runtime/vo_types.h"

VO_API f64 RArrAbsSum(u64 n, const f64* x, u8 backward);
VO_API f64 RArrAbsSumOfPowers(u64 n, const f64* x, f64 p);
VO_API f64 RArrAbsSumOfPowersI(u64 n, const f64* x, i64 k);
VO_API f64 RArrAbsProduct(u64 n, const f64* x);
VO_API f64 RArrAbsProductLn(u64 n, const f64* x, i64* sign);
VO_API f64 RArrDotProduct(u64 n, const f64* a, const f64* b);
VO_API f64 RArrAbsDotProduct(u64 n, const f64* a, const f64* b);
VO_API f64 RArrSortedDotProduct(u64 n, const f64* a, const f64* b);
VO_API f64 RArrAbsSortedDotProduct(u64 n, const f64* a, const f64* b);

VO_API f64 RArrAbsHoelderSum(u64 n, const f64* x, f64 p);
VO_API f64 RArrAbsHoelderSumI(u64 n, const f64* x, i64 k);
VO_API f64 RArrHoelderSumI(u64 n, const f64* x, i64 k);
VO_API f64 RArrAbsMinkowskiSum(u64 n, const f64* a, const f64* b, f64 p);

VO_API f64 RArrMeanA(u64 n, const f64* x);
VO_API f64 RArrAbsMeanA(u64 n, const f64* x);
VO_API f64 RArrMeanG(u64 n, const f64* x);
VO_API f64 RArrAbsMeanG(u64 n, const f64* x);
VO_API f64 RArrMeanH(u64 n, const f64* x);
VO_API f64 RArrAbsMeanH(u64 n, const f64* x);
VO_API f64 RArrMeanH2(u64 n, const f64* x);
VO_API f64 RArrMeanAGM(u64 n, const f64* x);
VO_API f64 RArrMeanHoelder(u64 n, const f64* x, f64 p);
VO_API f64 RArrMeanHoelderI(u64 n, const f64* x, i64 k);
VO_API f64 RArrMeanLehmer(u64 n, const f64* x, f64 p);
VO_API f64 RArrMeanLehmerI(u64 n, const f64* x, i64 k);
VO_API f64 RArrMeanRms(u64 n, const f64* x);

VO_API f64 RArrAbsVariance(u64 n, const f64* x, f64* mean);
