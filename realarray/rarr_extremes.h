// Position and count queries over real arrays (extremes with their first indexes, counts
// above, below and inside a band, level crossings, distinct values within a tolerance, value
// lookup), distances between two arrays, and the slack of the classical inequalities
// (Cauchy, Chebyshev, Hoelder, Minkowski, triangle).
//
// Index outputs are written as all ones first when their pointer is given, so "not found"
// reads as all ones. Comparisons are strict: ties keep the first occurrence, and a NaN never
// wins a comparison (a NaN first element stays the running value).
#pragma once

#include "runtime/vo_types.h"

VO_API f64 RArrMax(u64 n, const f64* x, u64* index);
VO_API f64 RArrMin(u64 n, const f64* x, u64* index);
VO_API f64 RArrAbsMax(u64 n, const f64* x, u64* index);
VO_API f64 RArrAbsMin(u64 n, const f64* x, u64* index);
VO_API f64 RArrExtreme(u64 n, const f64* x, u64* index);
VO_API f64 RArrAbsExtreme(u64 n, const f64* x, u64* index);
VO_API f64 RArrAbsNecklaceExcess(u64 n, const f64* x);

VO_API u64 RArrAboveCount(u64 n, const f64* x, f64 t);
VO_API u64 RArrBelowCount(u64 n, const f64* x, f64 t);
VO_API u64 RArrBandCount(u64 n, const f64* x, f64 lo, f64 hi, u64* above, u64* below);
VO_API u64 RArrSignInversionsCount(u64 n, const f64* x, f64 level, u64 reserved);
VO_API u64 RArrChainedGroupsCount(u64 n, const f64* x, f64 tol);
VO_API bool RArrIsValuePresent(u64 n, const f64* x, f64 value, f64 tol, u64* index);

VO_API f64 RArrMetricL1(u64 n, const f64* a, const f64* b);
VO_API f64 RArrMetricL2(u64 n, const f64* a, const f64* b);
VO_API f64 RArrMetricStans(u64 n, const f64* a, const f64* b);
VO_API f64 RArrMetricStansLoc(u64 n, const f64* a, const f64* b, f64 lo, f64 hi, f64 width);

VO_API f64 RArrIneqCauchy(u64 n, const f64* a, const f64* b, i32 k);
VO_API f64 RArrIneqAbsCauchy(u64 n, const f64* a, const f64* b, i32 k);
VO_API f64 RArrIneqAbsSortedCauchy(u64 n, const f64* a, const f64* b, i32 k);
VO_API f64 RArrIneqChebyshev(u64 n, const f64* a, const f64* b);
VO_API f64 RArrIneqAbsChebyshev(u64 n, const f64* a, const f64* b);
VO_API f64 RArrIneqAbsHoelder(u64 n, const f64* a, const f64* b, f64 p);
VO_API f64 RArrIneqAbsSortedHoelder(u64 n, const f64* a, const f64* b, f64 p);
VO_API f64 RArrIneqAbsMinkowski(u64 n, const f64* a, const f64* b, f64 p);
VO_API f64 RArrIneqTriangle(u64 n, const f64* x);
VO_API f64 RArrIneqRatioTriangle(u64 n, const f64* x);
