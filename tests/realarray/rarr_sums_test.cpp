/*
 * Checks the reductions over real arrays: sums in either direction, sums of powers, signed Hoelder
 * sums, products, norms, root mean square, ranges with their indexes, counts near a value and the
 * mean m-th difference. Most cases go through RunTable, which compares exactly, within a
 * tolerance, or only as NaN. Two tests instead compare the sum and the range search with a plain
 * loop, bit for bit and index for index, over constructed and random arrays full of zeros, NaN,
 * infinities and ties.
 */
#include "realarray/rarr_sums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/special_reals.h"

namespace {

using Vec = std::vector<f64>;
// Every bit is set; this is the index reported when there is no element.
constexpr u64 kAll = ~u64{0};

struct ReductionCase {
  const char* what;
  f64 (*call)(const Vec&);
  Vec x;
  f64 expected;
  f64 tol;
};

// A tolerance of 0 asks for exact equality; an expected NaN only requires a NaN, because NaN never
// compares equal.
void RunTable(const std::vector<ReductionCase>& cases) {
  for (const auto& c : cases) {
    const f64 got = c.call(c.x);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got)) << c.what << " gave " << got;
    } else if (c.tol == 0) {
      EXPECT_EQ(got, c.expected) << c.what;
    } else {
      EXPECT_NEAR(got, c.expected, c.tol) << c.what;
    }
  }
}

const f64 nan = vo::kNaN;

// The signed forms keep each term's sign: -(2^2) + 3^2 = 5. The Hoelder root keeps the sign too,
// so (-3, -4) gives -5, and 3e300, 4e300 must give 5e300 without the squares overflowing. An empty
// or missing product is 1, not NaN. The RMS of {3, -4, 0, 0} is sqrt(25/4) = 2.5.
TEST(RArrSums, Table) {
  // Summed forward, {1, 1e16, -1e16} loses the 1 in 1 + 1e16 and ends at 0; summed backward, -1e16
  // + 1e16 cancels first and the 1 survives. Power 0 counts every element, NaN included, so {NaN,
  // 5, -2} gives 3.
  RunTable({
      {"Sum forward", [](const Vec& v) { return RArrSum(v.size(), v.data(), 0); }, {1, 1e16, -1e16}, 0.0, 0},
      {"Sum backward", [](const Vec& v) { return RArrSum(v.size(), v.data(), 1); }, {1, 1e16, -1e16}, 1.0, 0},
      {"Sum empty", [](const Vec& v) { return RArrSum(v.size(), v.data(), 0); }, {}, nan, 0},
      {"Sum null", [](const Vec&) { return RArrSum(3, nullptr, 1); }, {}, nan, 0},
      {"Powers k=0", [](const Vec& v) { return RArrSumOfPowersI(v.size(), v.data(), 0); }, {nan, 5, -2}, 3.0, 0},
      {"Powers k=-1", [](const Vec& v) { return RArrSumOfPowersI(v.size(), v.data(), -1); }, {1, 2}, 1.5, 0},
      {"Powers k=2", [](const Vec& v) { return RArrSumOfPowersI(v.size(), v.data(), 2); }, {-3, 4}, 25.0, 0},
      {"Powers k=3", [](const Vec& v) { return RArrSumOfPowersI(v.size(), v.data(), 3); }, {-2, 3}, 19.0, 0},
      {"Powers empty", [](const Vec& v) { return RArrSumOfPowersI(v.size(), v.data(), 0); }, {}, nan, 0},
      {"SignedPowers p=2", [](const Vec& v) { return RArrSumOfSignedPowers(v.size(), v.data(), 2); }, {-2, 3}, 5.0, 1e-13},
      {"SignedPowersI k=2", [](const Vec& v) { return RArrSumOfSignedPowersI(v.size(), v.data(), 2); }, {-2, 3}, 5.0, 0},
      {"SignedHoelder (3,4) k=2", [](const Vec& v) { return RArrSignedHoelderSumI(v.size(), v.data(), 2); }, {3, 4}, 5.0, 1e-14},
      {"SignedHoelder (-3,-4) k=2", [](const Vec& v) { return RArrSignedHoelderSumI(v.size(), v.data(), 2); }, {-3, -4}, -5.0, 1e-14},
      {"SignedHoelder (0,1) k=-1", [](const Vec& v) { return RArrSignedHoelderSumI(v.size(), v.data(), -1); }, {0, 1}, 0.0, 0},
      {"SignedHoelder k=0", [](const Vec& v) { return RArrSignedHoelderSumI(v.size(), v.data(), 0); }, {1, 2}, nan, 0},
      {"SignedHoelder zeros", [](const Vec& v) { return RArrSignedHoelderSumI(v.size(), v.data(), 3); }, {0, -0.0}, 0.0, 0},
      {"SignedHoelder huge", [](const Vec& v) { return RArrSignedHoelderSumI(v.size(), v.data(), 2); }, {3e300, 4e300}, 5e300, 5e286},
      {"Product", [](const Vec& v) { return RArrProduct(v.size(), v.data()); }, {2, -3, 0.5}, -3.0, 0},
      {"Product empty", [](const Vec& v) { return RArrProduct(v.size(), v.data()); }, {}, 1.0, 0},
      {"Product null", [](const Vec&) { return RArrProduct(2, nullptr); }, {}, 1.0, 0},
      {"RMS", [](const Vec& v) { return RArrRMS(v.size(), v.data()); }, {3, -4, 0, 0}, 2.5, 0},
      {"RMS empty", [](const Vec& v) { return RArrRMS(v.size(), v.data()); }, {}, nan, 0},
  });
}

// Runs of zeros are passed over, and the sum is still the sum of the loop, to the bit: signed
// zeros (a sum of -0 turned into +0 by a +0 term), lengths around the run of eight, sparse and
// dense rows, NaN and infinity, both directions.
TEST(RArrSums, SparseRowsSumToTheBitsOfTheLoop) {
  // The reference adds in order from 0.0, in one direction or the other, and RArrSum must return
  // the same bits.
  auto loop = [](const Vec& v, bool backward) {
    f64 sum = 0.0;
    if (backward)
      for (u64 i = v.size(); i-- > 0;) sum += v[i];
    else
      for (f64 t : v) sum += t;
    return sum;
  };
  // Compares bit patterns, because -0.0 == 0.0 would hide a wrong sign.
  auto bits = [](f64 v) {
    u64 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  std::vector<Vec> rows = {
      {-0.0}, {-0.0, 0.0}, {0.0, -0.0}, Vec(8, -0.0), Vec(9, -0.0), Vec(17, 0.0),
      {1e16, 1.0, -1e16, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, -0.0},
      {nan, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 3.0}, {vo::kPlsInf, 0.0, -0.0, 2.0},
  };
  Vec minusZeroThenZeros(24, -0.0);
  minusZeroThenZeros[20] = 0.0;  // +0 after a run of -0: the sum becomes +0
  rows.push_back(minusZeroThenZeros);
  Vec sparse(1000, 0.0);
  // About one element in 97 is nonzero, which leaves long runs of zeros; the dense row has almost
  // none.
  for (u64 i = 3; i < sparse.size(); i += 97) sparse[i] = 1.0 / static_cast<f64>(i);
  rows.push_back(sparse);
  Vec dense(1001);
  for (u64 i = 0; i < dense.size(); ++i) dense[i] = std::sin(static_cast<f64>(i)) * 1e3;
  rows.push_back(dense);
  for (u64 r = 0; r < rows.size(); ++r)
    for (u8 backward : {0, 1}) {
      const f64 expected = loop(rows[r], backward), got = RArrSum(rows[r].size(), rows[r].data(), backward);
      // NaN bit patterns may differ, so NaN rows only need a NaN.
      if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(got)) << "row " << r;
      else
        EXPECT_EQ(bits(got), bits(expected)) << "row " << r << (backward ? " backward" : " forward");
    }
}

TEST(RArrNorms, NoOverflowOrUnderflow) {
  // Squaring 3e200 overflows f64 and squaring 3e-200 underflows it, yet the 3-4-5 answers are
  // expected to about 2e-15 relative. The RMS of two kMaxReal values must be exactly kMaxReal,
  // although the sum of their squares is not representable.
  RunTable({
      {"L2 3-4-5", [](const Vec& v) { return RArrNormL2(v.size(), v.data()); }, {3, 4}, 5.0, 0},
      {"L2 huge", [](const Vec& v) { return RArrNormL2(v.size(), v.data()); }, {3e200, 4e200}, 5e200, 1e186},
      {"L2 near max", [](const Vec& v) { return RArrNormL2(v.size(), v.data()); }, {1e308, 1e308}, 1.4142135623730951e308, 1e294},
      {"L2 tiny", [](const Vec& v) { return RArrNormL2(v.size(), v.data()); }, {3e-200, -4e-200}, 5e-200, 1e-214},
      {"L2 subnormal", [](const Vec& v) { return RArrNormL2(v.size(), v.data()); }, {3e-320, 4e-320}, 5e-320, 1e-323},
      {"L2 zeros", [](const Vec& v) { return RArrNormL2(v.size(), v.data()); }, {0, -0.0}, 0.0, 0},
      {"L2 empty", [](const Vec& v) { return RArrNormL2(v.size(), v.data()); }, {}, nan, 0},
      {"L1 is the maximum norm", [](const Vec& v) { return RArrNormL1(v.size(), v.data()); }, {-7, 2}, 7.0, 0},
      {"L1 empty", [](const Vec& v) { return RArrNormL1(v.size(), v.data()); }, {}, nan, 0},
      // The root mean square is representable wherever its elements are.
      {"RMS huge", [](const Vec& v) { return RArrRMS(v.size(), v.data()); }, {3e200, -4e200, 0, 0}, 2.5e200, 1e186},
      {"RMS near max", [](const Vec& v) { return RArrRMS(v.size(), v.data()); }, {vo::kMaxReal, vo::kMaxReal}, vo::kMaxReal, 0},
      {"RMS tiny", [](const Vec& v) { return RArrRMS(v.size(), v.data()); }, {3e-200, 4e-200, 0, 0}, 2.5e-200, 1e-214},
      {"RMS subnormal", [](const Vec& v) { return RArrRMS(v.size(), v.data()); }, {4e-320, 4e-320}, 4e-320, 1e-323},
      {"RMS infinite element", [](const Vec& v) { return RArrRMS(v.size(), v.data()); }, {1.0, -vo::kPlsInf}, vo::kPlsInf, 0},
      {"RMS NaN element", [](const Vec& v) { return RArrRMS(v.size(), v.data()); }, {1e300, nan}, nan, 0},
  });
}

TEST(RArrRanges, IndexesAndTies) {
  struct Case {
    Vec x;
    bool absolute;
    f64 range;
    u64 iMin, iMax;
  } cases[] = {
      {{2, -1, 5, -1, 5}, false, 6.0, 1, 2},
      {{2, -1, 5, -1, 5}, true, 4.0, 1, 2},
      {{-6, 1, 6}, true, 5.0, 1, 0},  // |-6| = |6|: the first keeps the maximum
      {{4}, false, 0.0, 0, 0},
      {{nan, 1, 2}, false, nan, 0, 0},  // a NaN start is never replaced
      {{1, nan, 3}, false, 2.0, 0, 2},
  };
  // Ties keep the first index: -1 at 1 and 3 gives iMin = 1, and 5 at 2 and 4 gives iMax = 2. A
  // later NaN is passed over, since no comparison with it is true.
  for (const auto& c : cases) {
    u64 iMin = 7, iMax = 7;
    const f64 r = c.absolute ? RArrRangeAbsMinMax(c.x.size(), c.x.data(), &iMin, &iMax)
                             : RArrRangeMinMax(c.x.size(), c.x.data(), &iMin, &iMax);
    if (std::isnan(c.range)) {
      EXPECT_TRUE(std::isnan(r));
    } else {
      EXPECT_EQ(r, c.range);
    }
    EXPECT_EQ(iMin, c.iMin);
    EXPECT_EQ(iMax, c.iMax);
  }
  u64 iMin = 7, iMax = 7;
  // An empty array gives NaN and sets both indexes to kAll; the call below shows that null index
  // pointers are accepted.
  EXPECT_TRUE(std::isnan(RArrRangeMinMax(0, nullptr, &iMin, &iMax)));
  EXPECT_EQ(iMin, kAll);
  EXPECT_EQ(iMax, kAll);
  const f64 one[1] = {1};
  EXPECT_EQ(RArrRangeMinMax(1, one, nullptr, nullptr), 0.0);
}

// The indexes and the range are those of the loop over the values, on random arrays of NaN,
// infinities, zeros of either sign and repeated values, of lengths around the eight lanes.
TEST(RArrRanges, AreThoseOfTheLoopOnEveryKindOfValue) {
  // The pool holds NaN, both infinities, both signed zeros and values that repeat with either
  // sign, so ties in magnitude are common.
  const f64 pool[] = {nan, vo::kPlsInf, -vo::kPlsInf, 0.0, -0.0, 1.0, -1.0, 2.5, -2.5};
  u64 random = 99;
  // A 64-bit linear congruential step that returns the top 31 bits of the state.
  auto next = [&] {
    random = random * 6364136223846793005ull + 1442695040888963407ull;
    return random >> 33;
  };
  for (u64 n : {1, 2, 8, 9, 16, 17, 33, 500}) {
    for (int trial = 0; trial < 60; ++trial) {
      Vec x(n);
      // By precedence this reads (trial % 4 == 0 && next() % 5) ? 0.0 : pool[...]. On every fourth
      // trial about four picks in five are +0, which gives long runs of equal values.
      for (f64& v : x) v = trial % 4 == 0 && next() % 5 ? 0.0 : pool[next() % 9];
      for (bool absolute : {false, true}) {
        auto value = [&](f64 v) { return absolute ? std::fabs(v) : v; };
        // Only a strictly smaller or larger value moves loAt or hiAt, so the first extreme is
        // kept. A NaN at x[0] stays, because no comparison with it holds.
        f64 lo = value(x[0]), hi = lo;
        u64 loAt = 0, hiAt = 0;
        for (u64 i = 1; i < n; ++i) {
          const f64 v = value(x[i]);
          if (v < lo) lo = v, loAt = i;
          else if (v > hi) hi = v, hiAt = i;
        }
        u64 iMin = 7, iMax = 7;
        const f64 r = absolute ? RArrRangeAbsMinMax(n, x.data(), &iMin, &iMax)
                               : RArrRangeMinMax(n, x.data(), &iMin, &iMax);
        EXPECT_EQ(iMin, loAt) << n << " " << trial;
        EXPECT_EQ(iMax, hiAt) << n << " " << trial;
        // hi - lo is NaN when x[0] is NaN or when both extremes are the same infinity, and the
        // range must then be NaN as well.
        if (std::isnan(hi - lo))
          EXPECT_TRUE(std::isnan(r)) << n << " " << trial;
        else
          EXPECT_EQ(r, hi - lo) << n << " " << trial;
      }
    }
  }
}

TEST(RArrCounts, ValueCount) {
  const Vec x = {1.0, 1.05, 2.0, nan};
  // The bound is included: 1.05 is within 0.1 of 1.0, and tolerance 0 still counts the exact 2.0.
  // NaN never counts.
  EXPECT_EQ(RArrValueCount(x.size(), x.data(), 1.0, 0.1), 2u);
  EXPECT_EQ(RArrValueCount(x.size(), x.data(), 2.0, 0.0), 1u);
  EXPECT_EQ(RArrValueCount(0, x.data(), 1.0, 0.1), 0u);
  EXPECT_EQ(RArrValueCount(3, nullptr, 1.0, 0.1), 0u);
}

TEST(RArrCurvature, MeanMthDifference) {
  Vec squares = {0, 1, 4, 9, 16, 25};
  // The m-th differences are written back from index m on, and the first m entries stay. For
  // squares the first difference gives {0, 1, 3, 5, 7, 9} and the second {0, 1, 2, 2, 2, 2}; the
  // mean of the four 2s, divided by 2!, is 1.
  EXPECT_EQ(RArrMthCurvature(squares.size(), squares.data(), 2), 1.0);
  EXPECT_EQ(squares, (Vec{0, 1, 2, 2, 2, 2}));  // the differences stay in the array

  Vec cubes = {0, 1, 8, 27, 64};
  EXPECT_EQ(RArrMthCurvature(cubes.size(), cubes.data(), 3), 1.0);  // 6 / 3!

  Vec line = {1, 3, 5};
  EXPECT_EQ(RArrMthCurvature(line.size(), line.data(), 0), 3.0);  // m = 0: the mean

  // No m-th difference (n <= m) and no array are refused with ___NAN, the array untouched.
  for (u32 m : {2u, 3u, 0xFFFFFFFFu}) {
    Vec two = {1, 2};
    EXPECT_TRUE(std::isnan(RArrMthCurvature(two.size(), two.data(), m))) << m;
    EXPECT_EQ(two, (Vec{1, 2})) << m;
  }
  Vec empty;
  // n = 0 is refused even for m = 0, and so is a null array.
  EXPECT_TRUE(std::isnan(RArrMthCurvature(0, empty.data(), 0)));
  EXPECT_TRUE(std::isnan(RArrMthCurvature(3, nullptr, 1)));
}

}  // namespace
