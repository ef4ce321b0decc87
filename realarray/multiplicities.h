// Integer multiplicities of a set of positive values that should stand in whole-number ratios
// (bags of equal items whose totals were measured): the scale factors that bring them closest
// to integers, and the factor that maps them onto a known total.
#pragma once

#include "runtime/vo_types.h"

// The three best of 1000 factors between 0.4 and 18 over the smallest value, each from a
// separate peak of the score: counts_k[i] = f_k values[i] (not rounded), *score_k its score.
// 14 for n = 0 or missing values, 18 for a missing output, 15 for a smallest value that is
// not positive, 0x80001 without memory.
VO_API ErrorCode RArrBagsToBest3Counts(u32 n, const f64* values, f64* counts1, f64* score1, f64* counts2,
                                       f64* score2, f64* counts3, f64* score3);
// total / sum of the values; 0.0 when the sum is not positive (or not a number).
VO_API f64 RArrBagsTotalWeightFactor(u64 n, const f64* values, f64 total);
