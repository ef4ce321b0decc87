// Descriptive statistics of real data: a one-pass summary of an array, the population
// variance and standard deviation, total, upward and downward variation, and shape
// descriptors of a stick spectrum (positions x carrying non-negative weights w): weighted
// moments up to the fourth with absolute and sign-folded variants, the same moments of a
// profile in which every stick is broadened into a box, and normalised Chebyshev moments.
#pragma once

#include "runtime/vo_types.h"

// The summary that RArrStatistics writes: 14 consecutive 8-byte slots.
struct RArrStatisticsRecord {
  f64 maximum;
  u64 maximumIndex;    // first occurrence
  f64 minimum;
  u64 minimumIndex;    // first occurrence
  f64 largestMagnitude;
  u64 largestMagnitudeIndex;
  f64 smallestMagnitude;
  u64 smallestMagnitudeIndex;  // first occurrence
  f64 range;           // maximum - minimum
  f64 magnitudeRange;  // largest - smallest magnitude
  f64 mean;
  f64 rms;             // sqrt(sum x^2 / n)
  f64 variance;        // sum x^2 / n - mean^2
  f64 totalVariation;  // sum |x_i - x_(i-1)|
};

// 14 for a missing or empty array, 18 for a missing record.
VO_API ErrorCode RArrStatistics(u64 n, const f64* x, RArrStatisticsRecord* record);
// sum (x_i - mean)^2 / n; *mean (optional) the mean. ___NAN for a missing or empty array.
VO_API f64 RArrVariance(u64 n, const f64* x, f64* mean);
// sqrt of the variance; ___NAN for fewer than two values.
VO_API f64 RArrStd(u64 n, const f64* x, f64* mean);
// Sum of |steps|, of the rising steps, of the magnitudes of the falling steps (0.0 when empty).
VO_API f64 RArrVariation(u64 n, const f64* x);
VO_API f64 RArrVariationPls(u64 n, const f64* x);
VO_API f64 RArrVariationMns(u64 n, const f64* x);

// Weighted moments of sticks about their mean (d = x - mean, sigma the sign of d): a1 the
// mean |d|, m2, m3, m4 the central moments, s2 and s4 the sign-folded even ones, a3 the mean
// |d|^3. Every output is set to 0 first; 15 for a total weight not above 0, 14 for missing
// arrays (n > 0).
VO_API ErrorCode RArrSticksM1toM4(u64 n, const f64* x, const f64* w, f64* mean, f64* a1, f64* m2, f64* s2, f64* m3,
                                  f64* a3, f64* m4, f64* s4);
// The same normalised by the standard deviation sd (returned; ___NAN on failure): a1/sd,
// s2/m2, the skewness m3/(m2 sd), a3/(m2 sd), the kurtosis m4/m2^2 and s4/m2^2.
VO_API f64 RArrShapeSticksM1toM4(u64 n, const f64* x, const f64* w, f64* mean, f64* a1, f64* s2, f64* m3, f64* a3,
                                 f64* m4, f64* s4);
// The descriptors of the profile in which every stick (weight first, then position) becomes a
// box of the given width, sampled with `resolution` points per width. 15 for a negative
// weight or a profile of total 0, 25 for a width or resolution that is not positive or a
// profile of more than 2^24 points, 14 for missing arrays, 0x80001 without memory.
VO_API ErrorCode RArrShapeProps(u64 n, const f64* w, const f64* x, f64 width, f64* mean, f64* points, f64* a1,
                                f64* sd, f64* s2, f64* m3, f64* a3, f64* skewRatio, f64* m4, f64* s4,
                                u64 resolution);
// Chebyshev moments of the sticks scaled by 1/(sqrt2 sd): a (order + 1 values) holds the
// effective number of sticks, the mean, sd and the moments 3..order; b (floor((order + 1)/2)
// values) the mean |t| and the sign-folded odd moments. An order below 3 counts as 2.
// 14 for missing or empty input, 18 for missing output, 40 for a total weight of 0.
VO_API ErrorCode RArrShapesChebyshev(u64 n, const f64* x, const f64* w, u32 order, f64* a, f64* b);

namespace vo {
// The largest broadened profile RArrShapeProps builds.
inline constexpr u64 kMaxShapeProfilePoints = u64{1} << 24;
}  // namespace vo
