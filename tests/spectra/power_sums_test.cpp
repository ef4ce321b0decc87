// Power-sum equations solved by the minimiser, once and from random starts.
#include "spectra/power_sums.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "runtime/special_reals.h"
#include "scalar/random.h"

namespace {

// The moments sum_j c_j x_j^(k+1) of known nodes.
std::vector<f64> Moments(const std::vector<f64>& c, const std::vector<f64>& x) {
  std::vector<f64> s(c.size(), 0.0);
  for (u64 k = 0; k < c.size(); ++k)
    for (u64 j = 0; j < c.size(); ++j) s[k] += c[j] * std::pow(x[j], static_cast<f64>(k + 1));
  return s;
}

TEST(PowersSumEquationsFit, SolvesSmallSystems) {
  struct Case {
    const char* name;
    std::vector<f64> c, nodes, start;
    f64 lo, hi;
  } cases[] = {
      {"one node", {2.0}, {3.0}, {1.0}, 0.0, 10.0},
      {"interval given backwards", {2.0}, {3.0}, {8.0}, 10.0, 0.0},
      {"two nodes", {1.0, 1.0}, {1.0, 2.0}, {0.8, 2.5}, 0.0, 4.0},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    const std::vector<f64> s = Moments(tc.c, tc.nodes);
    std::vector<f64> x = tc.start, residuals(tc.c.size(), 9.0);
    f64 norm = -1.0;
    ASSERT_EQ(PowersSumEquationsFit(tc.c.size(), tc.c.data(), s.data(), x.data(), tc.lo, tc.hi, &norm, residuals.data()),
              0u);
    for (u64 j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], tc.nodes[j], 1e-3) << "node " << j;
    EXPECT_LT(norm, 1e-5);
    for (u64 k = 0; k < s.size(); ++k) {
      f64 sum = 0.0;
      for (u64 j = 0; j < x.size(); ++j) sum += tc.c[j] * std::pow(x[j], static_cast<f64>(k + 1));
      EXPECT_NEAR(residuals[k], s[k] - sum, 1e-12);
    }
  }
  f64 c = 1, s = 1, x = 1, norm = 0;
  EXPECT_EQ(PowersSumEquationsFit(0, &c, &s, &x, 0, 1, &norm, nullptr), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(PowersSumEquationsFit(1, nullptr, &s, &x, 0, 1, &norm, nullptr), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(PowersSumEquationsFit(1, &c, &s, nullptr, 0, 1, &norm, nullptr), VO_ERR_MISSING_OUTPUT);
}

TEST(PowerSumObjective, OutsideTheIntervalIsTheLargestValue) {
  const f64 c = 2.0, s = 6.0;
  f64 x = 11.0;
  FitData data;
  FitDataInit(&data);
  vo::FitWord(data, 1) = 1;
  vo::FitWord(data, 2) = vo::AddressWord(&x);
  vo::FitWord(data, 3) = vo::AddressWord(&s);
  vo::FitWord(data, 5) = vo::AddressWord(&c);
  vo::FitWord(data, 9) = std::bit_cast<u64>(0.0);
  vo::FitWord(data, 10) = std::bit_cast<u64>(10.0);
  f64* params[1] = {&x};
  const u64 free[1] = {vo::AddressWord(&x)};
  FitEngine engine{};
  FitEngineInit(&engine, 0, nullptr, &data);
  ASSERT_EQ(FitEngineSetup(&engine, 0, 1, params, free, PowerSumObjective), 0u);
  ASSERT_EQ(FitEngineEvaluate(&engine), 0u);
  EXPECT_EQ(engine.current, ___MaxReal);
  x = 4.0;
  ASSERT_EQ(FitEngineEvaluate(&engine), 0u);
  EXPECT_DOUBLE_EQ(engine.current, 4.0);  // (2*4 - 6)^2
  FitEngineFree(&engine);
  // From a start just outside the interval the simplex walks back in and solves the system.
  f64 start = 10.05, norm = 0.0;
  ASSERT_EQ(PowersSumEquationsFit(1, &c, &s, &start, 0.0, 10.0, &norm, nullptr), 0u);
  EXPECT_NEAR(start, 3.0, 1e-3);
}

TEST(PowersSumEquationsAutomaticFit, KeepsTheBestOfRandomStarts) {
  const std::vector<f64> c = {1.0, 1.0}, nodes = {1.0, 2.0};
  const std::vector<f64> s = Moments(c, nodes);
  vo::SeedUniformGenerator(2024);
  std::vector<f64> x(2, -1.0), residuals(2, 9.0);
  f64 norm = 0.0;
  ASSERT_EQ(PowersSumEquationsAutomaticFit(5, 2, c.data(), s.data(), x.data(), 0.0, 4.0, &norm, residuals.data()), 0u);
  // The two nodes may come in either order.
  const f64 lo = std::min(x[0], x[1]), hi = std::max(x[0], x[1]);
  EXPECT_NEAR(lo, 1.0, 1e-3);
  EXPECT_NEAR(hi, 2.0, 1e-3);
  EXPECT_LT(norm, 1e-5);
  EXPECT_LT(std::abs(residuals[0]), 1e-3);

  // Trials 0 still makes one attempt.
  x = {-1.0, -1.0};
  norm = 0.0;
  EXPECT_EQ(PowersSumEquationsAutomaticFit(0, 1, c.data(), s.data(), x.data(), 0.0, 10.0, &norm, nullptr), 0u);
  EXPECT_LT(norm, 1e-5);
  EXPECT_NEAR(x[0], s[0], 1e-3);
}

TEST(PowersSumEquationsAutomaticFit, EndsWhenEveryRunFails) {
  // A moment that is not a number makes every objective value NaN: the simplex never
  // converges and every run ends at its cap (73), which does not count as a success. Without
  // a bound on the attempts the search would never end.
  const f64 c = 1.0, s = ___NAN;
  f64 x = 0.5, norm = 0.0;
  EXPECT_EQ(PowersSumEquationsAutomaticFit(1, 1, &c, &s, &x, 0.0, 1.0, &norm, nullptr), VO_ERR_SOLUTION_NOT_FOUND);
  EXPECT_EQ(norm, ___MaxReal);
  EXPECT_EQ(x, 0.5) << "no solution was found, so none is written";
  EXPECT_EQ(PowersSumEquationsAutomaticFit(3, 0, &c, &s, &x, 0, 1, &norm, nullptr), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(PowersSumEquationsAutomaticFit(3, 1, &c, &s, nullptr, 0, 1, &norm, nullptr), VO_ERR_MISSING_OUTPUT);
}

}  // namespace
