/*
 * Table-driven checks for the sums, products, dot products, Hölder and Minkowski sums, means and
 * absolute variance declared in rarr_means.h. Each Case wraps one call in a CALL lambda over the
 * case's own Vec. RunTable then compares the result exactly, within a relative tolerance, or as
 * NaN. Separate tests cover the sign reported with the log product and that sorted dot products
 * leave their arguments in place. Another checks that inputs near the ends of the double range
 * neither overflow nor underflow.
 */
#include "realarray/rarr_means.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/special_reals.h"

namespace {

using Vec = std::vector<f64>;
const f64 nan = vo::kNaN;

struct Case {
  const char* what;
  f64 (*call)(const Vec&);
  Vec x;
  f64 expected;
  f64 relTol;  // 0: exact
};

void RunTable(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    const f64 got = c.call(c.x);
    // NaN never compares equal, so an expected NaN is checked with isnan.
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got)) << c.what << " gave " << got;
    } else if (c.relTol == 0) {
      EXPECT_EQ(got, c.expected) << c.what;
    } else {
      // The bound scales with |expected|: relTol 1e-14 on 5e300 allows 5e286. Cases that expect 0
      // use relTol 0, since their bound would be 0 anyway.
      EXPECT_NEAR(got, c.expected, c.relTol * std::fabs(c.expected)) << c.what;
    }
  }
}

// [[maybe_unused]] covers expressions that never read v, such as the n = 0 calls on null pointers.
#define CALL(expr) []([[maybe_unused]] const Vec& v) -> f64 { return expr; }

TEST(RArrMeansSums, Table) {
  // The third AbsSum argument is 0 in the forward cases and 1 in the backward ones. Squaring 1e200
  // overflows, and AbsSumOfPowers then gives kMaxReal rather than infinity. An empty product is 1,
  // while an empty sum is NaN. Sorted dot products pair sorted values: 1*10 + 2*20 + 3*30 = 140.
  // By magnitude, {5,1,3} with {2,9,4} gives 1*2 + 3*4 + 5*9 = 59.
  RunTable({
      {"AbsSum fwd", CALL(RArrAbsSum(v.size(), v.data(), 0)), {-1, 2, -3}, 6.0, 0},
      {"AbsSum back", CALL(RArrAbsSum(v.size(), v.data(), 1)), {-1, 2, -3}, 6.0, 0},
      {"AbsSum order", CALL(RArrAbsSum(v.size(), v.data(), 1)), {1, 1e16, -1e16}, 2e16, 0},
      {"AbsSum empty", CALL(RArrAbsSum(v.size(), v.data(), 0)), {}, nan, 0},
      {"AbsSumOfPowers", CALL(RArrAbsSumOfPowers(v.size(), v.data(), 2)), {-3, 4}, 25.0, 1e-14},
      {"AbsSumOfPowers overflow", CALL(RArrAbsSumOfPowers(v.size(), v.data(), 2)), {1, 1e200, 1}, vo::kMaxReal, 0},
      {"AbsSumOfPowersI", CALL(RArrAbsSumOfPowersI(v.size(), v.data(), 3)), {-2, 3}, 35.0, 0},
      {"AbsSumOfPowersI empty", CALL(RArrAbsSumOfPowersI(v.size(), v.data(), 3)), {}, nan, 0},
      {"AbsProduct", CALL(RArrAbsProduct(v.size(), v.data())), {-2, 3, -0.5}, 3.0, 0},
      {"AbsProduct empty", CALL(RArrAbsProduct(v.size(), v.data())), {}, 1.0, 0},
      {"Dot", CALL(RArrDotProduct(3, v.data(), v.data() + 3)), {3, 1, 2, 10, 30, 20}, 100.0, 0},
      {"SortedDot", CALL(RArrSortedDotProduct(3, v.data(), v.data() + 3)), {3, 1, 2, 10, 30, 20}, 140.0, 0},
      {"SortedDot n=1", CALL(RArrSortedDotProduct(1, v.data(), v.data() + 1)), {-2, 5}, -10.0, 0},
      {"AbsDot", CALL(RArrAbsDotProduct(2, v.data(), v.data() + 2)), {-1, 2, 3, -4}, 11.0, 0},
      // By magnitude: (-1, 2) with (3, -4) pairs |-1| with |3| and |2| with |-4|.
      {"AbsSortedDot", CALL(RArrAbsSortedDotProduct(2, v.data(), v.data() + 2)), {2, -1, 3, -4}, 11.0, 0},
      {"AbsSortedDot pairs", CALL(RArrAbsSortedDotProduct(3, v.data(), v.data() + 3)), {-5, 1, 3, 2, -9, 4}, 59.0, 0},
      {"Dot n=0 nulls", CALL(RArrDotProduct(0, nullptr, nullptr)), {}, 0.0, 0},
      {"Dot null", CALL(RArrDotProduct(3, v.data(), nullptr)), {1, 2, 3}, nan, 0},
      {"SortedDot null", CALL(RArrSortedDotProduct(3, nullptr, v.data())), {1, 2, 3}, nan, 0},
      {"AbsSortedDot n=0", CALL(RArrAbsSortedDotProduct(0, nullptr, nullptr)), {}, 0.0, 0},
  });
}

TEST(RArrMeansSums, SortedProductLeavesArraysAlone) {
  const Vec a = {3, 1, 2}, b = {10, 30, 20};
  Vec a2 = a, b2 = b;
  EXPECT_EQ(RArrSortedDotProduct(3, a2.data(), b2.data()), 140.0);
  // The expected 140 needs sorted pairing, yet both arrays must come back in their original order.
  EXPECT_EQ(a2, a);
  EXPECT_EQ(b2, b);
}

TEST(RArrMeansSums, ProductLn) {
  struct LnCase {
    Vec x;
    f64 expected;
    // Sign of the product, -1, 0 or 1; a zero element gives a log of minus infinity with sign 0.
    i64 sign;
  } cases[] = {
      {{-2, 3}, std::log(6.0), -1},
      {{4}, std::log(4.0), 1},
      {{1, 0, 5}, vo::kMnsInf, 0},
      {{-1e300, -1e300, 1e-300}, std::log(1e300), 1},  // the product would overflow
  };
  for (const auto& c : cases) {
    i64 sign = 42;
    // Working with the log of |product| lets {-1e300, -1e300, 1e-300} give ln 1e300 without
    // forming 1e600, and the two negatives give sign 1.
    const f64 got = RArrAbsProductLn(c.x.size(), c.x.data(), &sign);
    if (std::isinf(c.expected)) {
      EXPECT_EQ(got, c.expected);
    } else {
      EXPECT_NEAR(got, c.expected, 1e-12 * std::fabs(c.expected));
    }
    EXPECT_EQ(sign, c.sign);
  }
  i64 sign = 42;
  // Empty input gives 0, the log of the empty product 1.
  EXPECT_EQ(RArrAbsProductLn(0, nullptr, &sign), 0.0);
  EXPECT_EQ(sign, 42);  // untouched
  const Vec x = {-2, 3};
  // A null sign pointer is skipped, and the log is still returned.
  EXPECT_NEAR(RArrAbsProductLn(2, x.data(), nullptr), std::log(6.0), 1e-15);
}

TEST(RArrHoelder, ScaledSums) {
  // AbsHoelderSum matches (sum |x|^p)^(1/p): (9+16)^(1/2) = 5. With p = -1 the zero term is
  // infinite, so the -1 power of the sum is 0. Two cubes of 1e300 total 2e900, past the double
  // range, yet 2^(1/3)*1e300 must come out. The signed HoelderSumI takes the root of |sum|: -1+8 =
  // 7 and -8+1 = -7 both give cbrt 7. Minkowski adds magnitudes per element: 4 and 6, summing to
  // 10 for p = 1. 1e308+1e308 overflows, and the result is +infinity.
  RunTable({
      {"AbsHoelder (3,4) p=2", CALL(RArrAbsHoelderSum(v.size(), v.data(), 2)), {3, 4}, 5.0, 1e-14},
      {"AbsHoelder (0,1) p=-1", CALL(RArrAbsHoelderSum(v.size(), v.data(), -1)), {0, 1}, 0.0, 0},
      {"AbsHoelder p=0", CALL(RArrAbsHoelderSum(v.size(), v.data(), 0)), {3, 4}, nan, 0},
      {"AbsHoelder zeros", CALL(RArrAbsHoelderSum(v.size(), v.data(), 2)), {0, 0}, 0.0, 0},
      {"AbsHoelder huge", CALL(RArrAbsHoelderSum(v.size(), v.data(), 2)), {3e300, -4e300}, 5e300, 1e-14},
      {"AbsHoelder tiny", CALL(RArrAbsHoelderSum(v.size(), v.data(), 2)), {3e-300, 4e-300}, 5e-300, 1e-14},
      {"AbsHoelderI (3,4) k=2", CALL(RArrAbsHoelderSumI(v.size(), v.data(), 2)), {-3, 4}, 5.0, 1e-14},
      {"AbsHoelderI huge k=3", CALL(RArrAbsHoelderSumI(v.size(), v.data(), 3)), {-1e300, 1e300}, 1.2599210498948732e300, 1e-14},
      {"AbsHoelderI k=0", CALL(RArrAbsHoelderSumI(v.size(), v.data(), 0)), {1}, nan, 0},
      {"HoelderI signed k=3", CALL(RArrHoelderSumI(v.size(), v.data(), 3)), {-1, 2}, std::cbrt(7.0), 1e-14},
      {"HoelderI root of |sum|", CALL(RArrHoelderSumI(v.size(), v.data(), 3)), {-2, 1}, std::cbrt(7.0), 1e-14},
      {"Minkowski p=1", CALL(RArrAbsMinkowskiSum(2, v.data(), v.data() + 2, 1)), {1, -2, 3, 4}, 10.0, 1e-14},
      {"Minkowski p=2", CALL(RArrAbsMinkowskiSum(2, v.data(), v.data() + 2, 2)), {1, -2, 2, 2}, 5.0, 1e-14},
      {"Minkowski huge", CALL(RArrAbsMinkowskiSum(2, v.data(), v.data() + 2, 2)), {1e308, 0, 1e308, 0}, vo::kPlsInf, 0},
      {"Minkowski p=0", CALL(RArrAbsMinkowskiSum(1, v.data(), v.data() + 1, 0)), {1, 2}, nan, 0},
      {"Minkowski null", CALL(RArrAbsMinkowskiSum(1, v.data(), nullptr, 2)), {1}, nan, 0},
  });
}

// Lehmer means are sum x^p over sum x^(p-1): {1,2,3} with p = 2 gives 14/6. LehmerI on {1,-1} has
// denominator 0, so the result is NaN. MeanRms is checked as the mean square, (9+16)/2 = 12.5, not
// its root.
TEST(RArrMeans, Table) {
  // MeanA of {1, 1e16, -1e16} is exactly 1/3, because summing backward cancels -1e16 + 1e16 first
  // and the 1 survives; summing forward, 1 + 1e16 would round back to 1e16. MeanG matches the n-th
  // root of the product: {-2,-8,4} gives cbrt 64 = 4, an odd count of negatives gives NaN, and n =
  // 1 keeps the sign. MeanH2 is sqrt(n / sum 1/x^2), here 3/2.25. MeanAGM matches the
  // arithmetic-geometric mean of A = 7/3 and G = 2, and a NaN geometric mean makes it NaN.
  RunTable({
      {"MeanA backward", CALL(RArrMeanA(v.size(), v.data())), {1, 1e16, -1e16}, 1.0 / 3, 0},
      {"MeanA empty", CALL(RArrMeanA(v.size(), v.data())), {}, nan, 0},
      {"AbsMeanA", CALL(RArrAbsMeanA(v.size(), v.data())), {-1, 2, -3}, 2.0, 0},
      {"MeanG two negatives", CALL(RArrMeanG(v.size(), v.data())), {-2, -8, 4}, 4.0, 1e-15},
      {"MeanG odd negatives", CALL(RArrMeanG(v.size(), v.data())), {-2, 8, 4}, nan, 0},
      {"MeanG zero", CALL(RArrMeanG(v.size(), v.data())), {3, 0, 5}, 0.0, 0},
      {"MeanG n=1", CALL(RArrMeanG(v.size(), v.data())), {-7}, -7.0, 0},
      {"MeanG n=2", CALL(RArrMeanG(v.size(), v.data())), {2, 8}, 4.0, 0},
      {"MeanG n=2 negative product", CALL(RArrMeanG(v.size(), v.data())), {-2, 8}, nan, 0},
      {"AbsMeanG", CALL(RArrAbsMeanG(v.size(), v.data())), {-2, 8, 4}, 4.0, 1e-15},
      {"AbsMeanG n=2", CALL(RArrAbsMeanG(v.size(), v.data())), {-3, 12}, 6.0, 0},
      {"AbsMeanG n=1", CALL(RArrAbsMeanG(v.size(), v.data())), {-3}, 3.0, 0},
      {"MeanH", CALL(RArrMeanH(v.size(), v.data())), {1, 2, 4}, 3.0 / 1.75, 1e-15},
      {"MeanH zero", CALL(RArrMeanH(v.size(), v.data())), {1, 0, 4}, 0.0, 0},
      {"AbsMeanH", CALL(RArrAbsMeanH(v.size(), v.data())), {-1, 2, -4}, 3.0 / 1.75, 1e-15},
      {"MeanH2", CALL(RArrMeanH2(v.size(), v.data())), {1, 1, 2}, std::sqrt(3 / 2.25), 1e-15},
      {"MeanH2 zero", CALL(RArrMeanH2(v.size(), v.data())), {1, 0}, 0.0, 0},
      {"MeanAGM", CALL(RArrMeanAGM(v.size(), v.data())), {1, 2, 4}, 2.1634555924548933, 1e-15},
      {"MeanAGM empty", CALL(RArrMeanAGM(v.size(), v.data())), {}, 0.0, 0},
      {"MeanAGM NaN G", CALL(RArrMeanAGM(v.size(), v.data())), {-2, 8, 4}, nan, 0},
      {"Hoelder p=2", CALL(RArrMeanHoelder(v.size(), v.data(), 2)), {2, 2}, 2.0, 1e-15},
      {"Hoelder p=1", CALL(RArrMeanHoelder(v.size(), v.data(), 1)), {1, 2, 3, 4}, 2.5, 1e-15},
      {"Hoelder p=0 is G", CALL(RArrMeanHoelder(v.size(), v.data(), 0)), {2, 8}, 4.0, 0},
      {"Hoelder empty", CALL(RArrMeanHoelder(v.size(), v.data(), 2)), {}, nan, 0},
      {"HoelderI k=2", CALL(RArrMeanHoelderI(v.size(), v.data(), 2)), {1, 7}, 5.0, 1e-15},
      {"HoelderI k=0", CALL(RArrMeanHoelderI(v.size(), v.data(), 0)), {2, 8}, 4.0, 0},
      {"Lehmer p=2", CALL(RArrMeanLehmer(v.size(), v.data(), 2)), {1, 2, 3}, 14.0 / 6, 1e-14},
      {"Lehmer p=1 is A", CALL(RArrMeanLehmer(v.size(), v.data(), 1)), {1, 2, 3}, 2.0, 0},
      {"Lehmer p=0 is H", CALL(RArrMeanLehmer(v.size(), v.data(), 0)), {1, 2, 4}, 3.0 / 1.75, 1e-15},
      {"LehmerI k=2", CALL(RArrMeanLehmerI(v.size(), v.data(), 2)), {1, 2, 3}, 14.0 / 6, 0},
      {"LehmerI zero denominator", CALL(RArrMeanLehmerI(v.size(), v.data(), 2)), {1, -1}, nan, 0},
      {"MeanRms is the mean square", CALL(RArrMeanRms(v.size(), v.data())), {3, 4}, 12.5, 0},
      {"MeanRms empty", CALL(RArrMeanRms(v.size(), v.data())), {}, nan, 0},
  });
}

// Values near the ends of the double range: the means stay representable and correct.
TEST(RArrMeans, ExtremeMagnitudesDoNotOverflow) {
  // Straightforward formulas would leave the range here. Three kMaxReal sum to infinity, and three
  // 1e300 multiply to 1e900. Four 1e-310 multiply to 0, 1/1e-310 overflows, and 1/(1e-160)^2 =
  // 1e320 overflows. The expected values are the true means, so each routine must keep its
  // intermediate values in range.
  RunTable({
      {"MeanA near max", CALL(RArrMeanA(v.size(), v.data())), {1e308, 1e308, 1e308}, 1e308, 1e-15},
      {"MeanA all max", CALL(RArrMeanA(v.size(), v.data())), {vo::kMaxReal, vo::kMaxReal, vo::kMaxReal}, vo::kMaxReal, 0},
      {"MeanA max and small", CALL(RArrMeanA(v.size(), v.data())), {vo::kMaxReal, vo::kMaxReal, 1.0}, vo::kMaxReal * (2.0 / 3), 1e-15},
      {"AbsMeanA near max", CALL(RArrAbsMeanA(v.size(), v.data())), {-1e308, 1e308}, 1e308, 1e-15},
      {"MeanA tiny", CALL(RArrMeanA(v.size(), v.data())), {1e-310, 3e-310}, 2e-310, 1e-9},
      {"MeanG huge n=2", CALL(RArrMeanG(v.size(), v.data())), {1e300, 4e300}, 2e300, 1e-15},
      {"MeanG tiny n=2", CALL(RArrMeanG(v.size(), v.data())), {1e-300, 4e-300}, 2e-300, 1e-15},
      {"MeanG tiny opposite signs", CALL(RArrMeanG(v.size(), v.data())), {-1e-300, 4e-300}, nan, 0},
      {"AbsMeanG huge n=2", CALL(RArrAbsMeanG(v.size(), v.data())), {-1e300, 4e300}, 2e300, 1e-15},
      {"MeanG huge n=3", CALL(RArrMeanG(v.size(), v.data())), {1e300, 1e300, 1e300}, 1e300, 1e-13},
      {"MeanG tiny n=3", CALL(RArrMeanG(v.size(), v.data())), {1e-300, 1e-300, 1e-300}, 1e-300, 1e-13},
      {"MeanG subnormal n=4", CALL(RArrMeanG(v.size(), v.data())), {1e-310, 1e-310, -1e-310, -1e-310}, 1e-310, 1e-9},
      {"AbsMeanG subnormal n=3", CALL(RArrAbsMeanG(v.size(), v.data())), {2e-310, -2e-310, 2e-310}, 2e-310, 1e-9},
      {"MeanH tiny", CALL(RArrMeanH(v.size(), v.data())), {1e-310, 1e-310}, 1e-310, 1e-9},
      {"MeanH huge", CALL(RArrMeanH(v.size(), v.data())), {1e308, 1e308}, 1e308, 1e-15},
      {"AbsMeanH tiny", CALL(RArrAbsMeanH(v.size(), v.data())), {-1e-310, 1e-310}, 1e-310, 1e-9},
      {"MeanH2 small", CALL(RArrMeanH2(v.size(), v.data())), {1e-160, 1e-160}, 1e-160, 1e-15},
      {"MeanH2 large", CALL(RArrMeanH2(v.size(), v.data())), {1e200, 1e200}, 1e200, 1e-15},
      {"Hoelder huge p=2", CALL(RArrMeanHoelder(v.size(), v.data(), 2)), {1e300, 1e300}, 1e300, 1e-14},
      {"Hoelder tiny p=2", CALL(RArrMeanHoelder(v.size(), v.data(), 2)), {1e-300, 1e-300}, 1e-300, 1e-14},
      {"HoelderI huge k=4", CALL(RArrMeanHoelderI(v.size(), v.data(), 4)), {1e300, -1e300}, 1e300, 1e-14},
      {"AGM huge", CALL(RArrMeanAGM(v.size(), v.data())), {1e300, 1e300, 1e300}, 1e300, 1e-13},
      {"AGM huge spread", CALL(RArrMeanAGM(v.size(), v.data())), {1e300, 2e300, 4e300}, 2.1634555924548933e300, 1e-13},
      {"AGM tiny spread", CALL(RArrMeanAGM(v.size(), v.data())), {1e-300, 2e-300, 4e-300}, 2.1634555924548933e-300, 1e-13},
  });
}

TEST(RArrMeans, AbsVariance) {
  const Vec x = {-1, 3, -5, 7};
  f64 mean = 0;
  // The magnitudes 1, 3, 5, 7 have mean 4 and squared deviations 9, 1, 1, 9, whose sum 20 divided
  // by n = 4 gives 5.
  EXPECT_EQ(RArrAbsVariance(x.size(), x.data(), &mean), 5.0);
  EXPECT_EQ(mean, 4.0);
  // A null mean pointer is allowed, and n = 0 gives NaN.
  EXPECT_EQ(RArrAbsVariance(x.size(), x.data(), nullptr), 5.0);
  EXPECT_TRUE(std::isnan(RArrAbsVariance(0, nullptr, &mean)));
}

}  // namespace
