#include <gtest/gtest.h>

#include <cmath>

#include "scalar/solvers.h"
#include "runtime/special_reals.h"
#include "tests/scalar/reference_check.h"

namespace {

using scalar_test::kNaN;
using scalar_test::WithinTolerance;

int g_calls = 0;

f64 SquareMinusTwo(f64 x) {
  ++g_calls;
  return x * x - 2;
}
f64 Identity(f64 x) { return x; }
// Its root lies strictly between two doubles next to 10.1: no double makes it 0.
f64 RootBetweenDoubles(f64 x) {
  ++g_calls;
  return (x - 10) - 0.1;
}
f64 JumpAtThree(f64 x) {  // changes sign at 3 but has no root
  ++g_calls;
  return x < 3 ? -1.0 : 1.0;
}
f64 Pole(f64 x) { return 1.0 / (x - 0.25); }
f64 NaNInTheMiddle(f64 x) { return (x > 0.3 && x < 0.6) ? kNaN : x - 0.8; }
f64 SteepConvex(f64 x) { return std::exp(20 * x) - 2; }  // false position keeps x = 1 fixed
f64 Shifted(f64 x, u64 p) { return x - static_cast<f64>(p); }
f64 ShiftedReal(f64 x, f64 p) { return x * x - p; }

bool IsTooManyIterations(f64 v) { return std::isnan(v) && rGetERR(v) == VO_ERR_TOO_MANY_ITERATIONS; }

using Solver = f64 (*)(f64, f64, RealFunction, f64*, f64);
constexpr Solver kSolvers[] = {rSolveBinDiv, rSolveNewton};

TEST(BracketingSolvers, FindARootWithinTheTolerance) {
  for (Solver solve : kSolvers) {
    f64 froot = 0;
    const f64 r = solve(0, 2, SquareMinusTwo, &froot, 0);
    EXPECT_NEAR(r, std::sqrt(2.0), 5 * ___EpsReal);
    EXPECT_LE(froot, 0.0);
    EXPECT_LT(std::fabs(froot), 1e-14);
    // Reversed bracket, an explicit tolerance.
    EXPECT_NEAR(solve(2, 0, SquareMinusTwo, nullptr, 1e-9), std::sqrt(2.0), 1e-9);
  }
  EXPECT_NEAR(rSolveBinDivRp(0, 10, Shifted, 7, nullptr, 0), 7.0, 5 * ___EpsReal);
  EXPECT_NEAR(rSolveNewtonRp(0, 3, ShiftedReal, 5.0, nullptr, 0), std::sqrt(5.0), 5 * ___EpsReal);
}

TEST(BracketingSolvers, NoSignChangeGivesNaNAndAZeroEndCountsAsNonNegative) {
  for (Solver solve : kSolvers) {
    f64 froot = 0;
    EXPECT_TRUE(std::isnan(solve(2, 3, SquareMinusTwo, &froot, 0)));
    EXPECT_TRUE(std::isnan(froot));
    EXPECT_EQ(rGetERR(froot), 0u);  // the plain NaN, not an error value
    EXPECT_TRUE(std::isnan(solve(0, 1, Identity, nullptr, 0)));
    const f64 r = solve(-1, 0, Identity, &froot, 0);
    EXPECT_LE(r, 0.0);
    EXPECT_GE(r, -5 * ___EpsReal);
  }
}

// A root of magnitude 8 or more cannot be bracketed within the default 5 eps: the solvers stop
// as soon as the bracket cannot shrink and report it instead of repeating one midpoint.
TEST(BracketingSolvers, ABracketThatCannotShrinkToTheToleranceReportsTooManyIterations) {
  for (Solver solve : kSolvers) {
    f64 froot = 0;
    g_calls = 0;
    EXPECT_TRUE(IsTooManyIterations(solve(0, 20, RootBetweenDoubles, &froot, 0)));
    EXPECT_TRUE(IsTooManyIterations(froot));
    EXPECT_LT(g_calls, 400);
    EXPECT_NEAR(solve(0, 20, RootBetweenDoubles, nullptr, 1e-12), 10.1, 1e-12);  // a reachable width
  }
}

TEST(BracketingSolvers, ASignChangeWithoutARootEndsInBoundedTime) {
  for (Solver solve : kSolvers) {
    g_calls = 0;
    EXPECT_TRUE(IsTooManyIterations(solve(0, 20, JumpAtThree, nullptr, 1e-20)));
    EXPECT_LT(g_calls, 20000);
  }
  // A pole: the bracket closes on it; the function value there shows it is no root.
  f64 froot = 0;
  const f64 r = rSolveBinDiv(0, 1, Pole, &froot, 1e-12);
  EXPECT_NEAR(r, 0.25, 1e-12);
  EXPECT_GT(std::fabs(froot), 1e11);
}

// NaN counts as non-negative: bisection meets it at 0.5 and closes on the edge of the NaN
// region (where f is -0.5, no root), while false position lands on the root 0.8 itself.
TEST(BracketingSolvers, NaNValuesCountAsNonNegativeAndTheLoopStillEnds) {
  f64 froot = 0;
  EXPECT_NEAR(rSolveBinDiv(0, 1, NaNInTheMiddle, &froot, 1e-12), 0.3, 1e-12);
  EXPECT_NEAR(froot, -0.5, 1e-12);
  EXPECT_NEAR(rSolveNewton(0, 1, NaNInTheMiddle, &froot, 1e-12), 0.8, 1e-12);
  for (Solver solve : kSolvers) EXPECT_TRUE(std::isnan(solve(0, 1, [](f64) { return kNaN; }, nullptr, 0)));
  EXPECT_TRUE(std::isnan(rSolveBinDiv(kNaN, 1, Identity, nullptr, 0)));
  EXPECT_TRUE(std::isnan(rSolveBinDiv(0, 1, nullptr, nullptr, 0)));
}

// Pure false position on a steep convex function keeps x = 1 for ever and creeps from 0 in
// steps of about 2e-9; halving after two moves of the same end closes the bracket.
TEST(BracketingSolvers, FalsePositionConvergesOnAConvexFunction) {
  g_calls = 0;
  const f64 r = rSolveNewton(0, 1, [](f64 x) { return ++g_calls, SteepConvex(x); }, nullptr, 0);
  EXPECT_NEAR(r, std::log(2.0) / 20, 5 * ___EpsReal);
  EXPECT_LT(g_calls, 400);
}

TEST(Quadratic, RootsAndDegenerateCases) {
  struct Row {
    f64 a, b, c, re, im, result;
  };
  const Row rows[] = {
      {1, -3, 2, 2, 0, 1},  {1, 3, 2, -1, 0, -2}, {1, 0, 1, 0, 1, 0},   {0, 2, -4, 2, 0, 2},
      {0, 0, 0, 0, 0, 0},   {1, 0, 0, 0, 0, -0.0}, {2, -4, 2, 1, 0, 1},  {1, 0, -4, 2, 0, -2},
  };
  for (const Row& r : rows) {
    f64 re = kNaN, im = kNaN;
    const f64 result = rSolveQuadratic(r.a, r.b, r.c, &re, &im);
    EXPECT_EQ(re, r.re) << r.a << " " << r.b << " " << r.c;
    EXPECT_EQ(im, r.im) << r.a << " " << r.b << " " << r.c;
    EXPECT_EQ(result, r.result) << r.a << " " << r.b << " " << r.c;
  }
  f64 re = 0, im = 0;
  EXPECT_TRUE(std::isnan(rSolveQuadratic(0, 0, 3, &re, &im)));
  EXPECT_TRUE(std::isnan(re));
  // Coefficients whose squares overflow: x^2 + 1e200 x + 1e250 has roots -1e50 and -1e200.
  const f64 small = rSolveQuadratic(1, 1e200, 1e250, &re, &im);
  EXPECT_TRUE(WithinTolerance(re, -1e50, 8));
  EXPECT_TRUE(WithinTolerance(small, -1e200, 8));
}

TEST(Derivative, SlopeOfTheLeastSquaresLine) {
  EXPECT_NEAR(rDerivative(0.0, [](f64 x) { return std::sin(x); }), 1.0, 1e-7);
  EXPECT_NEAR(rDerivative(1.0, [](f64 x) { return std::exp(x); }), std::exp(1.0), 1e-7);
  EXPECT_NEAR(rDerivative(0.3, [](f64 x) { return 3 * x - 1; }), 3.0, 1e-8);
  // A large x: the step follows the binade of x instead of vanishing beside it.
  EXPECT_NEAR(rDerivative(1e9, [](f64 x) { return std::sqrt(x); }) / (0.5 / std::sqrt(1e9)), 1.0, 1e-7);
  EXPECT_NEAR(rDerivative(-3e12, [](f64 x) { return x * x; }) / -6e12, 1.0, 1e-7);
  EXPECT_TRUE(std::isnan(rDerivative(1.0, nullptr)));
}

}  // namespace
