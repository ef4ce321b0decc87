// Sums of exponential and ordinary generating functions from a coefficient callback.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/special_reals.h"
#include "scalar/generating_functions.h"
#include "tests/scalar/reference_check.h"

using namespace scalar_test;

namespace {

const RefCase kSumsReference[] = {
#include "tests/scalar/generating_sums_reference.inc"
};

// The coefficient families of the reference table (its z column), as coefficients and as
// ratios a_k/a_(k-1): 1, (-1)^k/(k + 1), 1/(k + 1)^2.
f64 One(u64) { return 1.0; }
// In ratio form this gives a_0 = 1 and a_k = -a_(k-1), so the coefficients are (-1)^k; summed by
// rEgfCoefRatioFunc they give exp(-x).
f64 MinusOne(u64 k) { return k == 0 ? 1.0 : -1.0; }
f64 AlternatingHarmonic(u64 k) { return (k % 2 ? -1.0 : 1.0) / static_cast<f64>(k + 1); }
// a_k/a_(k-1) = [(-1)^k/(k + 1)] / [(-1)^(k-1)/k] = -k/(k + 1); at k = 2 that is -2/3, matching
// a_1 = -1/2 and a_2 = 1/3. At k = 0 the ratio form returns the first coefficient itself.
f64 AlternatingHarmonicRatio(u64 k) { return k == 0 ? 1.0 : -static_cast<f64>(k) / static_cast<f64>(k + 1); }
f64 InverseSquare(u64 k) { return 1.0 / ((k + 1.0) * (k + 1.0)); }
// (k/(k + 1))^2 is a_k/a_(k-1) for a_k = 1/(k + 1)^2, for example 4/9 at k = 2; at k = 0 the first
// coefficient 1 is returned.
f64 InverseSquareRatio(u64 k) {
  const f64 r = static_cast<f64>(k) / static_cast<f64>(k + 1);
  return k == 0 ? 1.0 : r * r;
}

// Both arrays are indexed by the table's `which` column, and the same index must give the same
// family in coefficient form and in ratio form.
const GfCoefFunction kCoefficients[] = {One, AlternatingHarmonic, InverseSquare};
const GfCoefFunction kRatios[] = {One, AlternatingHarmonicRatio, InverseSquareRatio};

using SumRoutine = ErrorCode (*)(f64, f64*, GfCoefFunction, i64, u64, u64);

// Adapts a summing routine to the (x, m, which) evaluator signature, with a cap of 100000 terms
// and a window of 3. Any status other than VO_OK becomes NaN, so a capped or refused sum fails the
// reference comparison instead of passing a partial value.
Evaluator Summed(SumRoutine routine, const GfCoefFunction* family) {
  return [routine, family](f64 x, f64 m, f64 which) {
    f64 sum = kNaN;
    const ErrorCode status = routine(x, &sum, family[AsU64(which)], AsI64(m), 100000, 3);
    return status == VO_OK ? sum : kNaN;
  };
}

TEST(GeneratingSums, AgreeWithMpmathSums) {
  const EvaluatorTable table = {
      {"rEgfCoefFunc", Summed(rEgfCoefFunc, kCoefficients)},
      {"rEgfCoefRatioFunc", Summed(rEgfCoefRatioFunc, kRatios)},
      {"rOgfCoefFunc", Summed(rOgfCoefFunc, kCoefficients)},
      {"rOgfCoefRatioFunc", Summed(rOgfCoefRatioFunc, kRatios)},
      {"rEgfFactor", [](f64 x, f64 n, f64) { return rEgfFactor(x, AsU64(n)); }},
  };
  CheckReferenceTable(kSumsReference, table);
}

// Unlike Summed, this returns the sum whatever the status. The status is written only when a
// pointer is given, and the sum starts as NaN, so a routine that never writes it yields NaN.
f64 Sum(SumRoutine routine, f64 x, GfCoefFunction f, i64 m, ErrorCode* status = nullptr, u64 kmax = 1000,
        u64 window = 3) {
  f64 sum = kNaN;
  const ErrorCode s = routine(x, &sum, f, m, kmax, window);
  if (status) *status = s;
  return sum;
}

TEST(GeneratingSums, StatedSeries) {
  for (f64 x : {-2.0, 0.5, 3.0}) {
    // With all coefficients 1 the exponential series is exp(x); order 3 is expected to give exp(x)
    // too, while order -1 gives expm1(x), the series without its constant term.
    EXPECT_TRUE(WithinTolerance(Sum(rEgfCoefFunc, x, One, 0), std::exp(x), 8)) << x;
    EXPECT_TRUE(WithinTolerance(Sum(rEgfCoefFunc, x, One, 3), std::exp(x), 8)) << x;
    EXPECT_TRUE(WithinTolerance(Sum(rEgfCoefFunc, x, One, -1), std::expm1(x), 8)) << x;
    EXPECT_TRUE(WithinTolerance(Sum(rEgfCoefRatioFunc, x, One, 0), std::exp(x), 8)) << x;
    EXPECT_TRUE(WithinTolerance(Sum(rEgfCoefRatioFunc, x, MinusOne, 0), std::exp(-x), 64)) << x;
  }
  // The ordinary series of ones at x = 0.5 is 1/(1 - x) = 2; order 1 gives 1/(1 - x)^2 = 4, and
  // order -1 gives -log(1 - x) = log 2.
  EXPECT_TRUE(WithinTolerance(Sum(rOgfCoefFunc, 0.5, One, 0), 2.0, 4));
  EXPECT_TRUE(WithinTolerance(Sum(rOgfCoefFunc, 0.5, One, 1), 4.0, 8));
  EXPECT_TRUE(WithinTolerance(Sum(rOgfCoefFunc, 0.5, One, -1), std::log(2.0), 8));
  EXPECT_TRUE(WithinTolerance(Sum(rOgfCoefRatioFunc, 0.5, One, 0), 2.0, 4));
  EXPECT_TRUE(WithinTolerance(Sum(rOgfCoefRatioFunc, 0.5, One, 2), 16.0, 8));  // 2/(1 - x)^3
  // rEgfFactor(x, n) behaves as x^n/n!: 1 for n = 0, x for n = 1, and 2^3/3! = 8/6 for the last
  // case.
  EXPECT_EQ(rEgfFactor(7.5, 0), 1.0);
  EXPECT_EQ(rEgfFactor(7.5, 1), 7.5);
  EXPECT_TRUE(WithinTolerance(rEgfFactor(2.0, 3), 8.0 / 6.0, 1));
}

TEST(GeneratingSums, MissingCallbackWindowAndCap) {
  for (SumRoutine routine : {rEgfCoefFunc, rEgfCoefRatioFunc, rOgfCoefFunc, rOgfCoefRatioFunc}) {
    f64 sum = 42.0;
    // A null callback is refused before the output is touched, so the sentinel 42 survives.
    EXPECT_EQ(routine(0.5, &sum, nullptr, 0, 100, 3), VO_ERR_ILLEGAL_ARGUMENT);
    EXPECT_EQ(sum, 42.0);
    // an order whose magnitude reaches 2^32 is refused the same way
    EXPECT_EQ(routine(0.5, &sum, One, i64{1} << 32, 100, 3), VO_ERR_ILLEGAL_ARGUMENT);
    EXPECT_EQ(routine(0.5, &sum, One, std::numeric_limits<i64>::min(), 100, 3), VO_ERR_ILLEGAL_ARGUMENT);
    EXPECT_EQ(sum, 42.0);
    // windows below 3 behave as 3
    EXPECT_EQ(Sum(routine, 0.3, One, 0, nullptr, 1000, 0), Sum(routine, 0.3, One, 0, nullptr, 1000, 3));
    // a cap of 0 stops at once with the first term
    ErrorCode status = VO_OK;
    // With a cap of 0, only the k = 0 term a_0 x^0 = 1 is summed.
    EXPECT_EQ(Sum(routine, 0.3, One, 0, &status, 0), 1.0);
    EXPECT_EQ(status, VO_ERR_TOO_MANY_ITERATIONS);
  }
  // the cap on a slowly converging series: six terms of 1/(k + 1)^2 x^k at x = 0.99, and for
  // an integral the factor x^|m| only in rOgfCoefFunc
  const f64 x = 0.99;
  f64 partial = 0, power = 1;
  for (int k = 0; k <= 5; ++k, power *= x) partial += power / ((k + 1.0) * (k + 1.0));
  ErrorCode status = VO_OK;
  // With a cap of 5, the terms k = 0..5 are summed, which is the six-term partial sum built above.
  EXPECT_TRUE(WithinTolerance(Sum(rOgfCoefFunc, x, InverseSquare, 0, &status, 5), partial, 4));
  EXPECT_EQ(status, VO_ERR_TOO_MANY_ITERATIONS);
  EXPECT_TRUE(WithinTolerance(Sum(rOgfCoefRatioFunc, x, InverseSquareRatio, 0, &status, 5), partial, 4));
  EXPECT_EQ(status, VO_ERR_TOO_MANY_ITERATIONS);
  f64 integral = 0;
  power = 1;
  for (int k = 0; k <= 5; ++k, power *= x) integral += power / ((k + 1.0) * (k + 1.0)) / (k + 1.0);  // k!/(k+1)!
  EXPECT_TRUE(WithinTolerance(Sum(rOgfCoefFunc, x, InverseSquare, -1, &status, 5), integral * x, 4));
  EXPECT_EQ(status, VO_ERR_TOO_MANY_ITERATIONS);
  EXPECT_TRUE(WithinTolerance(Sum(rOgfCoefRatioFunc, x, InverseSquareRatio, -1, &status, 5), integral, 4));
  EXPECT_EQ(status, VO_ERR_TOO_MANY_ITERATIONS);
}

// The callback is called in increasing k; the ratio forms with m > 0 call it m + 1 times for
// their first term.
TEST(GeneratingSums, CallbackOrder) {
  // It is static so that the lambda needs no capture and can still convert to the GfCoefFunction
  // function pointer.
  static std::vector<u64> calls;
  calls.clear();
  f64 sum = 0;
  // Order 2 with a cap of 4: calls 0, 1 and 2 build the first term, and calls 3 through 6 follow
  // before the cap is reported.
  ASSERT_EQ(rEgfCoefRatioFunc(0.1, &sum, [](u64 k) { calls.push_back(k); return 1.0; }, 2, 4, 3), VO_ERR_TOO_MANY_ITERATIONS);
  EXPECT_EQ(calls, (std::vector<u64>{0, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
