#include "scalar/convergence.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "runtime/special_reals.h"

namespace {

constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();
constexpr f64 kInf = std::numeric_limits<f64>::infinity();

TEST(ConvergenceTest3, Table) {
  struct Case {
    f64 x, p1, p2, p3, tol;
    bool agrees;
  } cases[] = {
      {1.0, 1.0, 1.0, 1.0, 0.0, true},          // tolerance 0: only equal values agree
      {1.0, 1.0, 1.0, 1.0 + 1e-15, 0.0, false},
      {100.0, 100.05, 99.95, 100.1, 1e-3, true},   // relative |x tol| = 0.1
      {100.0, 100.05, 99.95, 100.11, 1e-3, false},
      {-100.0, -100.05, -99.95, -100.1, 1e-3, true},  // the relative tolerance is a magnitude
      {5.0, 5.0009, 4.9991, 5.00099, -1e-3, true},  // tol < 0: absolute
      {5.0, 5.0009, 4.9991, 5.0011, -1e-3, false},
      {5.0, 5.0, 5.0, 7.0, -1e-3, false},          // the oldest value counts too
      {kNaN, 0.0, 1.0, 2.0, 1e-3, true},           // a NaN distance is no disagreement
      {1.0, 0.0, 1.0, 1.0, kNaN, true},            // nor is a NaN tolerance
      {kInf, kInf, kInf, kInf, 1e-3, true},
      {0.0, ___SqrtMaxReal, -___Root3MaxReal, 0.0, ___5EpsReal, false},  // a fresh history
  };
  for (const auto& c : cases) {
    f64 p1 = c.p1, p2 = c.p2, p3 = c.p3;
    EXPECT_EQ(rConvergenceTest3(c.x, &p1, &p2, &p3, c.tol), c.agrees) << c.x << " " << c.p3;
    // The history shifts whatever the answer.
    EXPECT_EQ(std::bit_cast<u64>(p1), std::bit_cast<u64>(c.x));
    EXPECT_EQ(p2, c.p1);
    EXPECT_EQ(p3, c.p2);
  }
}

// Fed a converging sequence from the engines' starting history, the test first passes once
// three genuine values agree with the newest one.
TEST(ConvergenceTest3, PassesOnlyAfterThreeAgreeingValues) {
  f64 p1 = 0.0, p2 = ___SqrtMaxReal, p3 = -___Root3MaxReal;
  const f64 values[] = {2.0, 1.5, 1.25, 1.25, 1.25, 1.25};
  const bool expected[] = {false, false, false, false, false, true};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rConvergenceTest3(values[i], &p1, &p2, &p3, ___5EpsReal), expected[i]) << i;
}

}  // namespace
