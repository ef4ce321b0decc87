#include "realarray/rarr_extremes.h"

#include "realarray/rarr_means.h"
#include "realarray/rarr_sums.h"
#include "runtime/cmath_names.h"
#include "scalar/elementary.h"
#include "scalar/safe_arith.h"
#include "runtime/special_reals.h"

namespace {

bool IsEmpty(u64 n, const f64* x) { return n == 0 || !x; }
bool PairIsEmpty(u64 n, const f64* a, const f64* b) { return n == 0 || !a || !b; }

// The running value starts at element 0 and is replaced only when better(v, best) holds, so
// ties keep the first index and a NaN neither wins nor is ever replaced by comparison.
template <typename Value, typename Better>
f64 Extreme(u64 n, const f64* x, u64* index, Value value, Better better) {
  if (index) *index = VO_ALL;
  if (IsEmpty(n, x)) return ___NAN;
  f64 best = value(x[0]);
  u64 at = 0;
  for (u64 i = 1; i < n; ++i) {
    const f64 v = value(x[i]);
    if (better(v, best)) {
      best = v;
      at = i;
    }
  }
  if (index) *index = at;
  return best;
}

f64 Same(f64 v) { return v; }
f64 Magnitude(f64 v) { return rAbs(v); }
bool Above(f64 v, f64 best) { return v > best; }
bool Below(f64 v, f64 best) { return v < best; }

template <typename Counts>
u64 CountWhere(u64 n, const f64* x, Counts counts) {
  if (IsEmpty(n, x)) return VO_ALL;
  u64 count = 0;
  for (u64 i = 0; i < n; ++i) {
    if (counts(x[i])) ++count;
  }
  return count;
}

// Square root of the mean of (C_a(i) - C_b(i))^2, where C are the running sums of the
// weighted elements relative to the unweighted totals. weight(i) gives each index's weight;
// the mean divides by the sum of the weights.
template <typename Weight>
f64 CumulativeDistance(u64 n, const f64* a, const f64* b, Weight weight) {
  f64 totalA = 0.0, totalB = 0.0;
  for (u64 i = 0; i < n; ++i) {
    totalA += a[i];
    totalB += b[i];
  }
  f64 runA = 0.0, runB = 0.0, squares = 0.0, weights = 0.0;
  for (u64 i = 0; i < n; ++i) {
    const f64 w = weight(static_cast<f64>(i));
    runA += w * a[i] / totalA;
    runB += w * b[i] / totalB;
    const f64 d = runA - runB;
    squares += d * d;
    weights += w;
  }
  return c_Sqrt(squares / weights);
}

}  // namespace

// ---- Extremes ----

VO_API f64 RArrMax(u64 n, const f64* x, u64* index) { return Extreme(n, x, index, Same, Above); }
VO_API f64 RArrMin(u64 n, const f64* x, u64* index) { return Extreme(n, x, index, Same, Below); }
VO_API f64 RArrAbsMax(u64 n, const f64* x, u64* index) { return Extreme(n, x, index, Magnitude, Above); }
VO_API f64 RArrAbsMin(u64 n, const f64* x, u64* index) { return Extreme(n, x, index, Magnitude, Below); }

// The element of largest magnitude with its sign; a tie of magnitudes gives the maximum.
VO_API f64 RArrExtreme(u64 n, const f64* x, u64* index) {
  if (index) *index = VO_ALL;
  u64 iMin = VO_ALL, iMax = VO_ALL;
  RArrRangeMinMax(n, x, &iMin, &iMax);
  if (iMin == VO_ALL) return ___NAN;  // empty or missing
  const f64 lo = x[iMin], hi = x[iMax];
  const bool minimumWins = -lo > hi;
  if (index) *index = minimumWins ? iMin : iMax;
  return minimumWins ? lo : hi;
}

VO_API f64 RArrAbsExtreme(u64 n, const f64* x, u64* index) { return rAbs(RArrExtreme(n, x, index)); }

// Twice the largest magnitude minus the sum of all: positive when one element outweighs all
// the others together.
VO_API f64 RArrAbsNecklaceExcess(u64 n, const f64* x) {
  return 2 * RArrAbsExtreme(n, x, nullptr) - RArrAbsSum(n, x, 1);
}

// ---- Counts ----

VO_API u64 RArrAboveCount(u64 n, const f64* x, f64 t) {
  return CountWhere(n, x, [t](f64 v) { return v > t; });
}

VO_API u64 RArrBelowCount(u64 n, const f64* x, f64 t) {
  return CountWhere(n, x, [t](f64 v) { return v < t; });
}

// A NaN is neither above nor below, so it counts inside. The two side counts are written
// only through the pointers that are given.
VO_API u64 RArrBandCount(u64 n, const f64* x, f64 lo, f64 hi, u64* above, u64* below) {
  if (above) *above = 0;
  if (below) *below = 0;
  if (IsEmpty(n, x)) return 0;
  u64 up = 0, down = 0, inside = 0;
  for (u64 i = 0; i < n; ++i) {
    if (x[i] > hi) {
      ++up;
    } else if (x[i] < lo) {
      ++down;
    } else {
      ++inside;
    }
  }
  if (above) *above = up;
  if (below) *below = down;
  return inside;
}

// Crossings of the level between neighbours, downward (from >= level to < level) and upward.
VO_API u64 RArrSignInversionsCount(u64 n, const f64* x, f64 level, u64 /*reserved*/) {
  if (n < 2 || !x) return 0;
  u64 downward = 0, upward = 0;
  for (u64 i = 1; i < n; ++i) {
    const bool wasBelow = x[i - 1] < level, isBelow = x[i] < level;
    if (!wasBelow && isBelow) ++downward;
    if (wasBelow && !isBelow) ++upward;
  }
  return downward + upward;
}

// Elements that no earlier element lies strictly closer to than |tol|. A NaN is close to
// nothing: it counts itself and keeps no later element from counting.
VO_API u64 RArrChainedGroupsCount(u64 n, const f64* x, f64 tol) {
  if (IsEmpty(n, x)) return 0;
  const f64 reach = rAbs(tol);
  u64 count = 0;
  for (u64 i = 0; i < n; ++i) {
    bool separate = true;
    for (u64 j = 0; j < i && separate; ++j) {
      if (rAbs(x[i] - x[j]) < reach) separate = false;
    }
    if (separate) ++count;
  }
  return count;
}

// The first element within tol of the value. A NaN element matches nothing (a tolerance test
// written as "not different" would let it match every value).
VO_API bool RArrIsValuePresent(u64 n, const f64* x, f64 value, f64 tol, u64* index) {
  if (index) *index = VO_ALL;
  if (IsEmpty(n, x)) return false;
  for (u64 i = 0; i < n; ++i) {
    if (rAbs(x[i] - value) <= tol) {
      if (index) *index = i;
      return true;
    }
  }
  return false;
}

// ---- Metrics ----

// The largest difference (the maximum metric, despite the name).
VO_API f64 RArrMetricL1(u64 n, const f64* a, const f64* b) {
  if (PairIsEmpty(n, a, b)) return ___NAN;
  f64 largest = rAbs(a[0] - b[0]);
  for (u64 i = 1; i < n; ++i) {
    const f64 d = rAbs(a[i] - b[i]);
    if (d > largest) largest = d;
  }
  return largest;
}

// Euclidean distance by a scaled sum of squares: no square can overflow.
VO_API f64 RArrMetricL2(u64 n, const f64* a, const f64* b) {
  if (PairIsEmpty(n, a, b)) return ___NAN;
  return vo::ScaledEuclideanLength(n, [a, b](u64 i) { return rAbs(a[i] - b[i]); });
}

VO_API f64 RArrMetricStans(u64 n, const f64* a, const f64* b) {
  if (PairIsEmpty(n, a, b)) return ___NAN;
  return CumulativeDistance(n, a, b, [](f64) { return 1.0; });
}

// Index weights 1 inside [lo, hi], falling off as a Gaussian of width w outside it.
VO_API f64 RArrMetricStansLoc(u64 n, const f64* a, const f64* b, f64 lo, f64 hi, f64 width) {
  if (PairIsEmpty(n, a, b)) return ___NAN;
  if (lo > hi) {
    const f64 t = lo;
    lo = hi;
    hi = t;
  }
  if (lo < 0) lo = 0;
  const f64 last = static_cast<f64>(n) - 1;
  if (hi >= static_cast<f64>(n)) hi = last;
  const f64 w = width > 0 ? width : 0.1;
  return CumulativeDistance(n, a, b, [lo, hi, w](f64 i) {
    if (i < lo) {
      const f64 t = (lo - i) / w;
      return c_Exp(-t * t);
    }
    if (i > hi) {
      const f64 t = (i - hi) / w;
      return c_Exp(-t * t);
    }
    return 1.0;
  });
}

// ---- Inequality gaps ----

VO_API f64 RArrIneqCauchy(u64 n, const f64* a, const f64* b, i32 k) {
  if (PairIsEmpty(n, a, b)) return ___NAN;
  return RArrSumOfPowersI(n, a, k) * RArrSumOfPowersI(n, b, k) - riPower(RArrDotProduct(n, a, b), k);
}

VO_API f64 RArrIneqAbsCauchy(u64 n, const f64* a, const f64* b, i32 k) {
  if (PairIsEmpty(n, a, b)) return ___NAN;
  return RArrSumOfPowersI(n, a, k) * RArrSumOfPowersI(n, b, k) - riPower(RArrAbsDotProduct(n, a, b), k);
}

VO_API f64 RArrIneqAbsSortedCauchy(u64 n, const f64* a, const f64* b, i32 k) {
  if (PairIsEmpty(n, a, b)) return ___NAN;
  return RArrSumOfPowersI(n, a, k) * RArrSumOfPowersI(n, b, k) - riPower(RArrAbsSortedDotProduct(n, a, b), k);
}

VO_API f64 RArrIneqChebyshev(u64 n, const f64* a, const f64* b) {
  if (PairIsEmpty(n, a, b)) return ___NAN;
  return static_cast<f64>(n) * RArrSortedDotProduct(n, a, b) - RArrSum(n, a, 1) * RArrSum(n, b, 1);
}

VO_API f64 RArrIneqAbsChebyshev(u64 n, const f64* a, const f64* b) {
  if (PairIsEmpty(n, a, b)) return ___NAN;
  return static_cast<f64>(n) * RArrAbsSortedDotProduct(n, a, b) - RArrAbsSum(n, a, 1) * RArrAbsSum(n, b, 1);
}

// Hoelder's inequality with the conjugate exponent q = p / (p - 1); p <= 1 has none.
VO_API f64 RArrIneqAbsHoelder(u64 n, const f64* a, const f64* b, f64 p) {
  if (PairIsEmpty(n, a, b) || p <= 1) return ___NAN;
  const f64 q = p / (p - 1);
  return RArrAbsHoelderSum(n, a, p) * RArrAbsHoelderSum(n, b, q) - RArrAbsDotProduct(n, a, b);
}

VO_API f64 RArrIneqAbsSortedHoelder(u64 n, const f64* a, const f64* b, f64 p) {
  if (PairIsEmpty(n, a, b) || p <= 1) return ___NAN;
  const f64 q = p / (p - 1);
  return RArrAbsHoelderSum(n, a, p) * RArrAbsHoelderSum(n, b, q) - RArrAbsSortedDotProduct(n, a, b);
}

VO_API f64 RArrIneqAbsMinkowski(u64 n, const f64* a, const f64* b, f64 p) {
  if (PairIsEmpty(n, a, b) || p == 0) return ___NAN;
  return RArrAbsHoelderSum(n, a, p) + RArrAbsHoelderSum(n, b, p) - RArrAbsMinkowskiSum(n, a, b, p);
}

VO_API f64 RArrIneqTriangle(u64 n, const f64* x) {
  if (IsEmpty(n, x)) return ___NAN;
  return RArrAbsSum(n, x, 1) - rAbs(RArrSum(n, x, 1));
}

VO_API f64 RArrIneqRatioTriangle(u64 n, const f64* x) {
  if (IsEmpty(n, x)) return ___NAN;
  return rSafeDiv(rAbs(RArrSum(n, x, 1)), RArrAbsSum(n, x, 1));
}
