#include "realarray/rarr_means.h"

#include "realarray/rarr_sort.h"
#include "realarray/rarr_sums.h"
#include "runtime/memory.h"
#include "runtime/cmath_names.h"
#include "scalar/elementary.h"
#include "scalar/means.h"
#include "runtime/special_reals.h"

namespace {

bool IsEmpty(u64 n, const f64* x) { return n == 0 || !x; }
bool IsInfinite(f64 v) { return v == vo::kPlsInf || v == vo::kMnsInf; }
f64 Count(u64 n) { return static_cast<f64>(n); }

bool AllFinite(u64 n, const f64* x) {
  for (u64 i = 0; i < n; ++i) {
    if (vo::IsNaN(x[i])) return false;
  }
  return true;
}

// The mean of value(x_i), the terms added from the last to the first. Should that sum
// overflow although every value is finite, the terms are added again scaled down by 2^-64
// (exact for every value that matters next to the ones that overflowed): the mean itself
// never exceeds the largest magnitude, so it is representable. Sums that do not overflow
// keep their exact bits.
template <typename Value>
f64 BackwardMean(u64 n, const f64* x, f64 plainSum, Value value) {
  const f64 mean = plainSum / Count(n);
  if (!IsInfinite(plainSum) || !AllFinite(n, x)) return mean;
  constexpr f64 kDown = 0x1p-64, kUp = 0x1p64;
  f64 scaled = 0.0;
  for (u64 i = n; i-- > 0;) scaled += value(x[i]) * kDown;
  return scaled / Count(n) * kUp;
}

// Smallest and largest magnitude (the smallest starts at ___MaxReal).
void MagnitudeBounds(u64 n, const f64* x, f64& smallest, f64& largest) {
  smallest = vo::kMaxReal;
  largest = 0.0;
  for (u64 i = 0; i < n; ++i) {
    const f64 a = rAbs(x[i]);
    if (a > largest) largest = a;
    if (a < smallest) smallest = a;
  }
}

// The scaled Hoelder sum: M (sum term(v_i / M))^(1/p) with v_i = magnitude(i) and M its
// largest value, so no power can overflow.
template <typename Magnitude, typename Term, typename Root>
f64 ScaledHoelder(u64 n, bool negativeOrder, Magnitude magnitude, Term term, Root root) {
  f64 largest = 0.0, smallest = vo::kMaxReal;
  for (u64 i = 0; i < n; ++i) {
    const f64 a = rAbs(magnitude(i));
    if (a > largest) largest = a;
    if (a < smallest) smallest = a;
  }
  if (largest == 0.0) return 0.0;
  if (smallest == 0.0 && negativeOrder) return 0.0;
  // An infinite magnitude (also a sum |a_i| + |b_i| beyond the largest real) makes every
  // positive-order sum infinite; no ratio to it would mean anything.
  if (largest == vo::kPlsInf) return negativeOrder ? ___NAN : ___PlsINF;
  f64 sum = 0.0;
  for (u64 i = 0; i < n; ++i) sum += term(magnitude(i) / largest);
  return largest * root(sum);
}

// Pairs the i-th smallest a with the i-th smallest b (by value, or by magnitude); the index
// arrays order the values without moving them.
f64 SortedDotProduct(u64 n, const f64* a, const f64* b, bool byMagnitude) {
  if (n == 0) return 0.0;
  if (!a || !b) return ___NAN;
  u64* ia = byMagnitude ? RArrNewAbsSortIndex(n, a, 1) : RArrNewSortIndex(n, a, 1, nullptr);
  u64* ib = byMagnitude ? RArrNewAbsSortIndex(n, b, 1) : RArrNewSortIndex(n, b, 1, nullptr);
  f64 sum = ___NAN;
  if (ia && ib) {
    sum = 0.0;
    for (u64 i = 0; i < n; ++i) {
      const f64 product = a[ia[i]] * b[ib[i]];
      sum += byMagnitude ? rAbs(product) : product;
    }
  }
  Kill(ia);
  Kill(ib);
  return sum;
}

// The library's logarithm and exponential give ___NAN at or below the smallest normal-range
// real and 0 below its logarithm; for the subnormal magnitudes in between the standard
// functions still give the exact answer, which a mean of such values needs.
f64 LogOfMagnitude(f64 a) { return a > vo::kMinReal ? rLog(a) : c_Log(a); }
f64 ExpOfMeanLog(f64 t) { return t < vo::kLnMinReal ? c_Exp(t) : rExp(t); }

// Geometric mean of n >= 3 values through the mean of the logarithms. With signed values
// an odd count of negatives has no real geometric mean.
f64 GeometricMeanByLogs(u64 n, const f64* x, bool signedValues) {
  f64 logSum = 0.0;
  u64 negatives = 0;
  for (u64 i = 0; i < n; ++i) {
    if (x[i] == 0.0) return 0.0;
    if (x[i] < 0) ++negatives;
    logSum += LogOfMagnitude(rAbs(x[i]));
  }
  if (signedValues && (negatives & 1)) return ___NAN;
  return ExpOfMeanLog(logSum / Count(n));
}

// sqrt(|ab|) for two values whose product overflows or underflows although the root does
// not: the roots are taken first.
f64 RootOfProductMagnitude(f64 a, f64 b) { return c_Sqrt(rAbs(a)) * c_Sqrt(rAbs(b)); }

// The geometric mean of two values: the root of their product, unless forming the product
// lost the value (overflow to infinity, or underflow to zero of two non-zero values).
f64 GeometricMeanOfTwo(f64 a, f64 b, bool signedValues) {
  const f64 plain = signedValues ? rMeanG(a, b) : c_Sqrt(rAbs(a * b));
  const f64 product = a * b;
  const bool lost = (IsInfinite(product) && !IsInfinite(a) && !IsInfinite(b)) ||
                    (product == 0.0 && a != 0.0 && b != 0.0);
  if (!lost) return plain;
  if (signedValues && (a < 0) != (b < 0)) return ___NAN;
  return RootOfProductMagnitude(a, b);
}

// n / sum(plain(x_i)) (or its root); 0 as soon as an element is exactly 0. When the sum of
// reciprocals overflows (values near the smallest reals) or vanishes (values near the
// largest), the reciprocals are taken relative to the smallest magnitude s instead, which
// keeps every term within [-1, 1]: the mean is then n / sum(scaled(x_i, s)) times s (for the
// root form, the root times s).
template <typename Plain, typename Scaled>
f64 HarmonicMean(u64 n, const f64* x, bool root, Plain plain, Scaled scaled) {
  f64 sum = 0.0;
  for (u64 i = 0; i < n; ++i) {
    if (x[i] == 0.0) return 0.0;
    sum += plain(x[i]);
  }
  const f64 mean = root ? c_Sqrt(Count(n) / sum) : Count(n) / sum;
  if (!(IsInfinite(sum) || sum == 0.0) || !AllFinite(n, x)) return mean;
  f64 smallest, largest;
  MagnitudeBounds(n, x, smallest, largest);
  f64 relative = 0.0;
  for (u64 i = 0; i < n; ++i) relative += scaled(x[i], smallest);
  return (root ? c_Sqrt(Count(n) / relative) : Count(n) / relative) * smallest;
}

}  // namespace

// ---- Sums and products ----

VO_API f64 RArrAbsSum(u64 n, const f64* x, u8 backward) {
  if (IsEmpty(n, x)) return ___NAN;
  f64 sum = 0.0;
  if (backward) {
    for (u64 i = n; i-- > 0;) sum += rAbs(x[i]);
  } else {
    for (u64 i = 0; i < n; ++i) sum += rAbs(x[i]);
  }
  return sum;
}

// A term at the overflow value of the power ends the sum with that value.
VO_API f64 RArrAbsSumOfPowers(u64 n, const f64* x, f64 p) {
  if (IsEmpty(n, x)) return ___NAN;
  f64 sum = 0.0;
  for (u64 i = 0; i < n; ++i) {
    const f64 term = rPow(x[i], p);
    if (term == vo::kMaxReal) return vo::kMaxReal;
    sum += term;
  }
  return sum;
}

VO_API f64 RArrAbsSumOfPowersI(u64 n, const f64* x, i64 k) {
  if (IsEmpty(n, x)) return ___NAN;
  f64 sum = 0.0;
  for (u64 i = 0; i < n; ++i) sum += riAbsPower(x[i], k);
  return sum;
}

VO_API f64 RArrAbsProduct(u64 n, const f64* x) {
  if (IsEmpty(n, x)) return 1.0;
  f64 product = 1.0;
  for (u64 i = 0; i < n; ++i) product *= rAbs(x[i]);
  return product;
}

VO_API f64 RArrAbsProductLn(u64 n, const f64* x, i64* sign) {
  if (IsEmpty(n, x)) return 0.0;
  f64 logSum = 0.0;
  u64 negatives = 0;
  for (u64 i = 0; i < n; ++i) {
    if (x[i] == 0.0) {
      if (sign) *sign = 0;
      return ___MnsINF;
    }
    if (x[i] < 0) ++negatives;
    logSum += LogOfMagnitude(rAbs(x[i]));
  }
  if (sign) *sign = (negatives & 1) ? -1 : 1;
  return logSum;
}

VO_API f64 RArrDotProduct(u64 n, const f64* a, const f64* b) {
  if (n == 0) return 0.0;
  if (!a || !b) return ___NAN;
  f64 sum = 0.0;
  for (u64 i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

VO_API f64 RArrAbsDotProduct(u64 n, const f64* a, const f64* b) {
  if (n == 0) return 0.0;
  if (!a || !b) return ___NAN;
  f64 sum = 0.0;
  for (u64 i = 0; i < n; ++i) sum += rAbs(a[i] * b[i]);
  return sum;
}

VO_API f64 RArrSortedDotProduct(u64 n, const f64* a, const f64* b) { return SortedDotProduct(n, a, b, false); }

VO_API f64 RArrAbsSortedDotProduct(u64 n, const f64* a, const f64* b) { return SortedDotProduct(n, a, b, true); }

// ---- Hoelder and Minkowski sums ----

VO_API f64 RArrAbsHoelderSum(u64 n, const f64* x, f64 p) {
  if (IsEmpty(n, x) || p == 0) return ___NAN;
  return ScaledHoelder(
      n, p < 0, [x](u64 i) { return x[i]; }, [p](f64 r) { return rPow(r, p); },
      [p](f64 s) { return rPow(s, 1.0 / p); });
}

VO_API f64 RArrAbsHoelderSumI(u64 n, const f64* x, i64 k) {
  if (IsEmpty(n, x) || k == 0) return ___NAN;
  const f64 root = 1.0 / static_cast<f64>(k);
  return ScaledHoelder(
      n, k < 0, [x](u64 i) { return x[i]; }, [k](f64 r) { return riAbsPower(r, k); },
      [root](f64 s) { return rPow(s, root); });
}

// Signed terms; the root is taken of the magnitude of their sum.
VO_API f64 RArrHoelderSumI(u64 n, const f64* x, i64 k) {
  if (IsEmpty(n, x) || k == 0) return ___NAN;
  const f64 root = 1.0 / static_cast<f64>(k);
  return ScaledHoelder(
      n, k < 0, [x](u64 i) { return x[i]; }, [k](f64 r) { return riPower(r, k); },
      [root](f64 s) { return rPow(s, root); });
}

VO_API f64 RArrAbsMinkowskiSum(u64 n, const f64* a, const f64* b, f64 p) {
  if (n == 0 || !a || !b || p == 0) return ___NAN;
  return ScaledHoelder(
      n, p < 0, [a, b](u64 i) { return rAbs(a[i]) + rAbs(b[i]); }, [p](f64 r) { return rPow(r, p); },
      [p](f64 s) { return rPow(s, 1.0 / p); });
}

// ---- Means ----

VO_API f64 RArrMeanA(u64 n, const f64* x) {
  if (IsEmpty(n, x)) return ___NAN;
  return BackwardMean(n, x, RArrSum(n, x, 1), [](f64 v) { return v; });
}

VO_API f64 RArrAbsMeanA(u64 n, const f64* x) {
  if (IsEmpty(n, x)) return ___NAN;
  return BackwardMean(n, x, RArrAbsSum(n, x, 1), [](f64 v) { return rAbs(v); });
}

VO_API f64 RArrMeanG(u64 n, const f64* x) {
  if (IsEmpty(n, x)) return ___NAN;
  if (n == 1) return x[0];
  if (n == 2) return GeometricMeanOfTwo(x[0], x[1], true);
  return GeometricMeanByLogs(n, x, true);
}

VO_API f64 RArrAbsMeanG(u64 n, const f64* x) {
  if (IsEmpty(n, x)) return ___NAN;
  if (n == 1) return rAbs(x[0]);
  if (n == 2) return GeometricMeanOfTwo(x[0], x[1], false);
  return GeometricMeanByLogs(n, x, false);
}

VO_API f64 RArrMeanH(u64 n, const f64* x) {
  if (IsEmpty(n, x)) return ___NAN;
  return HarmonicMean(
      n, x, false, [](f64 v) { return 1.0 / v; }, [](f64 v, f64 s) { return s / v; });
}

VO_API f64 RArrAbsMeanH(u64 n, const f64* x) {
  if (IsEmpty(n, x)) return ___NAN;
  return HarmonicMean(
      n, x, false, [](f64 v) { return 1.0 / rAbs(v); }, [](f64 v, f64 s) { return s / rAbs(v); });
}

VO_API f64 RArrMeanH2(u64 n, const f64* x) {
  if (IsEmpty(n, x)) return ___NAN;
  return HarmonicMean(
      n, x, true, [](f64 v) { return 1.0 / (v * v); },
      [](f64 v, f64 s) {
        const f64 r = s / v;
        return r * r;
      });
}

// The products of the iteration would overflow or underflow for means near the ends of the
// double range; the mean is homogeneous and scaling by a power of two is exact (also through
// the square roots, as the product scales by the square of that power), so the two means are
// brought near 1 first where needed and the result is scaled back.
VO_API f64 RArrMeanAGM(u64 n, const f64* x) {
  if (IsEmpty(n, x)) return 0.0;
  const f64 g = RArrMeanG(n, x);
  if (rIsNAN(g)) return g;
  const f64 a = RArrMeanA(n, x);
  const f64 larger = a > g ? a : g;
  i32 shift = 0;
  if (larger > 0x1p500) shift = -512;
  if (larger > 0 && larger < 0x1p-500) shift = 512;
  if (shift == 0) return rMeanAGM(a, g);
  return c_Ldexp(rMeanAGM(c_Ldexp(a, shift), c_Ldexp(g, shift)), -shift);
}

VO_API f64 RArrMeanHoelder(u64 n, const f64* x, f64 p) {
  if (p == 0) return RArrMeanG(n, x);
  const f64 s = RArrAbsHoelderSum(n, x, p);
  if (rIsNAN(s)) return s;
  return s / rPow(Count(n), 1.0 / p);
}

VO_API f64 RArrMeanHoelderI(u64 n, const f64* x, i64 k) {
  if (k == 0) return RArrMeanG(n, x);
  const f64 s = RArrHoelderSumI(n, x, k);
  if (rIsNAN(s)) return s;
  return s / rPow(Count(n), 1.0 / static_cast<f64>(k));
}

VO_API f64 RArrMeanLehmer(u64 n, const f64* x, f64 p) {
  if (p == 0) return RArrMeanH(n, x);
  if (p == 1) return RArrMeanA(n, x);
  const f64 denominator = RArrAbsSumOfPowers(n, x, p - 1);
  if (denominator == 0) return ___NAN;
  return RArrAbsSumOfPowers(n, x, p) / denominator;
}

VO_API f64 RArrMeanLehmerI(u64 n, const f64* x, i64 k) {
  if (k == 0) return RArrMeanH(n, x);
  if (k == 1) return RArrMeanA(n, x);
  const f64 denominator = RArrSumOfPowersI(n, x, k - 1);
  if (denominator == 0) return ___NAN;
  return RArrSumOfPowersI(n, x, k) / denominator;
}

// The mean square (no root is taken).
VO_API f64 RArrMeanRms(u64 n, const f64* x) {
  if (IsEmpty(n, x)) return ___NAN;
  return RArrSumOfPowersI(n, x, 2) / Count(n);
}

// ---- Other ----

// Population variance of the magnitudes about their mean.
VO_API f64 RArrAbsVariance(u64 n, const f64* x, f64* mean) {
  const f64 m = RArrAbsMeanA(n, x);
  if (mean) *mean = m;
  if (IsEmpty(n, x)) return ___NAN;
  f64 sum = 0.0;
  for (u64 i = 0; i < n; ++i) {
    const f64 d = rAbs(x[i]) - m;
    sum += d * d;
  }
  return sum / Count(n);
}
