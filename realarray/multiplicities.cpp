#include "realarray/multiplicities.h"

#include <algorithm>
#include <cmath>

#include "realarray/rarr.h"
#include "realarray/rarr_sums.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"

namespace {

// The factor range, relative to the smallest value, the width of the size penalty and the
// number of factors scanned.
constexpr f64 kLowestScaledValue = 0.4;
constexpr f64 kHighestScaledValue = 18.0;
constexpr f64 kPenaltyWidth = 9.0;
constexpr u32 kFactorCount = 1000;

// How close f v_i come to integers (1 when all are, 0 when one lies half-way), damped by a
// penalty that favours small counts.
f64 Score(f64 f, u32 n, const f64* values, f64 smallest) {
  f64 score = 1.0;
  for (u32 i = 0; i < n; ++i) {
    const f64 scaled = f * values[i];
    const f64 off = 2.0 * (scaled - rRound(scaled));
    score *= 1.0 - off * off;
  }
  const f64 size = f * smallest / kPenaltyWidth;
  return score * std::exp(-size * size);
}

// The first index of the largest score (strict comparison).
u32 Best(const f64* scores) {
  u32 best = 0;
  for (u32 k = 1; k < kFactorCount; ++k)
    if (scores[k] > scores[best]) best = k;
  return best;
}

// Clears the peak around k: from k outwards on each side, the scores as long as they do not
// rise.
void RemovePeak(f64* scores, u32 k) {
  const f64 top = scores[k];
  f64 previous = top;
  for (u32 j = k; j < kFactorCount && scores[j] <= previous; ++j) {
    previous = scores[j];
    scores[j] = 0.0;
  }
  previous = top;
  for (u32 j = k; j-- > 0 && scores[j] <= previous;) {
    previous = scores[j];
    scores[j] = 0.0;
  }
}

}  // namespace

VO_API ErrorCode RArrBagsToBest3Counts(u32 n, const f64* values, f64* counts1, f64* score1, f64* counts2,
                                       f64* score2, f64* counts3, f64* score3) {
  if (n == 0 || !values) return VO_ERR_MISSING_INPUT;
  if (!counts1 || !score1 || !counts2 || !score2 || !counts3 || !score3) return VO_ERR_MISSING_OUTPUT;
  const f64 smallest = *std::min_element(values, values + n);
  // A value of 0 or less (or not a number) leaves no range of factors to scan.
  if (!(smallest > 0.0)) return VO_ERR_ILLEGAL_DATA;
  u32 status = VO_OK;
  f64* factors = RArrNew(&status, kFactorCount);
  f64* scores = factors ? RArrNew(&status, kFactorCount) : nullptr;
  if (scores) {
    const f64 lo = kLowestScaledValue / smallest, hi = kHighestScaledValue / smallest;
    for (u32 k = 0; k < kFactorCount; ++k) {
      factors[k] = lo + static_cast<f64>(k) * (hi - lo) / kFactorCount;
      scores[k] = Score(factors[k], n, values, smallest);
    }
    f64* counts[3] = {counts1, counts2, counts3};
    f64* score[3] = {score1, score2, score3};
    for (int r = 0; r < 3; ++r) {
      const u32 k = Best(scores);
      for (u32 i = 0; i < n; ++i) counts[r][i] = factors[k] * values[i];
      *score[r] = scores[k];
      if (r < 2) RemovePeak(scores, k);
    }
  }
  Kill(scores);
  Kill(factors);
  return status;
}

VO_API f64 RArrBagsTotalWeightFactor(u64 n, const f64* values, f64 total) {
  const f64 sum = RArrSum(n, values, 1);
  return sum > 0.0 ? total / sum : 0.0;
}
