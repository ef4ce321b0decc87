#include "realarray/rarr_sums.h"

#include <cmath>
#include <cstring>

#include "runtime/cmath_names.h"
#include "scalar/elementary.h"
#include "runtime/special_reals.h"

namespace {

bool IsEmpty(u64 n, const f64* x) { return n == 0 || !x; }

template <typename Term>
f64 SumOfTerms(u64 n, const f64* x, Term term) {
  f64 sum = 0.0;
  for (u64 i = 0; i < n; ++i) sum += term(x[i]);
  return sum;
}

// Minimum and maximum of value(x_i): both start at element 0; a later element replaces the
// minimum when strictly below it, otherwise the maximum when strictly above it, so ties keep
// the first index and a NaN never wins (a NaN at element 0 stays). Eight lanes keep the extreme
// of every eighth element and the index where it first came; of lanes with equal extremes the
// smallest index wins, which is the loop's (equal values differ only as zeros of either sign,
// and the first of them is the loop's). One pass, the result of the loop to the bit.
template <typename Value>
f64 Range(u64 n, const f64* x, u64* iMin, u64* iMax, Value value) {
  if (iMin) *iMin = VO_ALL;
  if (iMax) *iMax = VO_ALL;
  if (IsEmpty(n, x)) return ___NAN;
  constexpr u64 kLanes = 8;
  const f64 start = value(x[0]);
  f64 lo[kLanes], hi[kLanes];
  u64 loAt[kLanes], hiAt[kLanes];
  for (u64 k = 0; k < kLanes; ++k) {
    lo[k] = hi[k] = start;
    loAt[k] = hiAt[k] = 0;
  }
  u64 i = 1;
  for (; i + kLanes <= n; i += kLanes)
    for (u64 k = 0; k < kLanes; ++k) {
      const f64 v = value(x[i + k]);
      const bool lower = v < lo[k], higher = v > hi[k];
      lo[k] = lower ? v : lo[k];
      loAt[k] = lower ? i + k : loAt[k];
      hi[k] = higher ? v : hi[k];
      hiAt[k] = higher ? i + k : hiAt[k];
    }
  f64 low = start, high = start;
  u64 lowAt = 0, highAt = 0;
  for (u64 k = 0; k < kLanes; ++k) {
    if (lo[k] < low || (lo[k] == low && loAt[k] < lowAt)) low = lo[k], lowAt = loAt[k];
    if (hi[k] > high || (hi[k] == high && hiAt[k] < highAt)) high = hi[k], highAt = hiAt[k];
  }
  for (; i < n; ++i) {
    const f64 v = value(x[i]);
    if (v < low) low = v, lowAt = i;
    else if (v > high) high = v, highAt = i;
  }
  if (iMin) *iMin = lowAt;
  if (iMax) *iMax = highAt;
  return value(x[highAt]) - value(x[lowAt]);
}

// A term of +0 or -0 leaves a sum as it is, except that +0 turns a sum of -0 into +0. A run of
// such terms is therefore passed over at once (a test of their bits, in vector lanes), unless
// the sum is -0; every other term is added in the order of the loop. A sparse row (most of the
// rows of the diffusion dimension are zeros) then costs a pass of compares instead of a chain
// of dependent additions, and every sum is the same to the bit.
constexpr u64 kZeroRun = 8;

bool AllZeros(const f64* run) {
  u64 magnitudeBits = 0;
  for (u64 k = 0; k < kZeroRun; ++k) {
    u64 bits;
    std::memcpy(&bits, run + k, sizeof bits);
    magnitudeBits |= bits << 1;  // the sign bit shifted out
  }
  return magnitudeBits == 0;
}

void AddRun(const f64* run, bool backward, f64* sum) {
  if (AllZeros(run) && !(*sum == 0.0 && std::signbit(*sum))) return;
  if (backward) {
    for (u64 k = kZeroRun; k-- > 0;) *sum += run[k];
  } else {
    for (u64 k = 0; k < kZeroRun; ++k) *sum += run[k];
  }
}

}  // namespace

VO_API f64 RArrSum(u64 n, const f64* x, u8 backward) {
  if (IsEmpty(n, x)) return ___NAN;
  f64 sum = 0.0;
  u64 done = 0;
  if (backward) {
    for (; done + kZeroRun <= n; done += kZeroRun) AddRun(x + n - done - kZeroRun, true, &sum);
    for (u64 i = n - done; i-- > 0;) sum += x[i];
  } else {
    for (; done + kZeroRun <= n; done += kZeroRun) AddRun(x + done, false, &sum);
    for (u64 i = done; i < n; ++i) sum += x[i];
  }
  return sum;
}

VO_API f64 RArrSumOfPowersI(u64 n, const f64* x, i64 k) {
  if (IsEmpty(n, x)) return ___NAN;
  switch (k) {
    case 0:
      return static_cast<f64>(n);
    case 1:
      return SumOfTerms(n, x, [](f64 v) { return v; });
    case 2:
      return SumOfTerms(n, x, [](f64 v) { return v * v; });
    default:
      return SumOfTerms(n, x, [k](f64 v) { return riPower(v, k); });
  }
}

VO_API f64 RArrSumOfSignedPowersI(u64 n, const f64* x, i64 k) {
  if (IsEmpty(n, x)) return ___NAN;
  return SumOfTerms(n, x, [k](f64 v) { return riSignedPower(v, k); });
}

VO_API f64 RArrSumOfSignedPowers(u64 n, const f64* x, f64 p) {
  if (IsEmpty(n, x)) return ___NAN;
  return SumOfTerms(n, x, [p](f64 v) { return rSignedPower(v, p); });
}

// The terms are taken relative to the largest magnitude, so no power can overflow.
VO_API f64 RArrSignedHoelderSumI(u64 n, const f64* x, i64 k) {
  if (IsEmpty(n, x) || k == 0) return ___NAN;
  f64 largest = 0.0, smallest = vo::kMaxReal;
  for (u64 i = 0; i < n; ++i) {
    const f64 a = rAbs(x[i]);
    if (a > largest) largest = a;
    if (a < smallest) smallest = a;
  }
  if (largest == 0.0) return 0.0;
  if (smallest == 0.0 && k < 0) return 0.0;
  f64 s = 0.0;
  for (u64 i = 0; i < n; ++i) s += riSignedPower(x[i] / largest, k);
  return largest * rSignedPower(s, 1.0 / static_cast<f64>(k));
}

// Scaled sum of squares: no square can overflow or underflow to nothing.
VO_API f64 RArrNormL2(u64 n, const f64* x) {
  if (IsEmpty(n, x)) return ___NAN;
  return vo::ScaledEuclideanLength(n, [x](u64 i) { return rAbs(x[i]); });
}

// The maximum norm: the largest magnitude.
VO_API f64 RArrNormL1(u64 n, const f64* x) {
  if (IsEmpty(n, x)) return ___NAN;
  f64 largest = rAbs(x[0]);
  for (u64 i = 1; i < n; ++i) {
    const f64 a = rAbs(x[i]);
    if (a > largest) largest = a;
  }
  return largest;
}

VO_API f64 RArrProduct(u64 n, const f64* x) {
  if (IsEmpty(n, x)) return 1.0;
  f64 product = 1.0;
  for (u64 i = 0; i < n; ++i) product *= x[i];
  return product;
}

// The plain sum of squares overflows for magnitudes above about 1e154 and loses its digits
// (or vanishes) below about 1e-154, although the root mean square itself is representable
// there; only then is it formed as the scaled Euclidean length over the root of n, so every
// other result keeps the bits of the plain formula.
VO_API f64 RArrRMS(u64 n, const f64* x) {
  if (IsEmpty(n, x)) return ___NAN;
  const f64 count = static_cast<f64>(n);
  const f64 squares = RArrSumOfPowersI(n, x, 2);
  constexpr f64 kSmallestNormal = 0x1p-1022;
  const bool overflowed = squares == vo::kPlsInf;
  const bool underflowed = squares < kSmallestNormal && RArrNormL1(n, x) > 0;
  if (!overflowed && !underflowed) return c_Sqrt(squares / count);
  for (u64 i = 0; i < n; ++i) {
    if (vo::IsNaN(x[i])) return c_Sqrt(squares / count);  // an infinity rules the result
  }
  const vo::ScaledSquares s = vo::ScaledSumOfSquares(n, [x](u64 i) { return rAbs(x[i]); });
  return s.scale * c_Sqrt(s.q / count);
}

VO_API f64 RArrRangeMinMax(u64 n, const f64* x, u64* iMin, u64* iMax) {
  return Range(n, x, iMin, iMax, [](f64 v) { return v; });
}

VO_API f64 RArrRangeAbsMinMax(u64 n, const f64* x, u64* iMin, u64* iMax) {
  return Range(n, x, iMin, iMax, [](f64 v) { return rAbs(v); });
}

VO_API u64 RArrValueCount(u64 n, const f64* x, f64 value, f64 tol) {
  if (IsEmpty(n, x)) return 0;
  u64 count = 0;
  for (u64 i = 0; i < n; ++i) {
    if (rAbs(x[i] - value) <= tol) ++count;
  }
  return count;
}

// Backward differences in place from the top, m passes; the mean of the m-th differences
// per unit step, divided by m!. A missing array, or one with no m-th difference (n <= m), gives
// ___NAN and is left as it was. m! stays infinite once it overflows, so that loop stops early
// without changing the result.
VO_API f64 RArrMthCurvature(u64 n, f64* x, u32 m) {
  if (!x || n <= m) return ___NAN;
  for (u64 j = 0; j < m; ++j) {
    for (u64 i = n; i-- > j + 1;) x[i] -= x[i - 1];
  }
  f64 factorial = 1.0;
  for (u32 k = 2; k <= m && factorial != vo::kPlsInf; ++k) factorial *= k;
  f64 sum = 0.0;
  for (u64 i = m; i < n; ++i) sum += x[i];
  return sum / (static_cast<f64>(n) - static_cast<f64>(m)) / factorial;
}
