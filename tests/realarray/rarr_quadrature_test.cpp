/*
 * Checks the quadrature helpers, which work on sample arrays at unit spacing: the single-panel
 * trapezoid, Simpson and 3/8 rules, their composite forms, a strided sum and the running
 * integrals. Each composite rule gets small exact cases, integrals with closed forms scaled by the
 * step, and an error-order check that halves the step. Empty or missing input must give NaN or a
 * status code. The running forms are run both into a separate output and in place. The modified
 * running trapezoid also takes one extra sample beyond each end and is checked against an
 * antiderivative.
 */
#include "realarray/rarr_quadrature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "runtime/special_reals.h"

namespace {

using Vec = std::vector<f64>;

// Returns f at x0, x0 + h, ..., x0 + (n-1)h; the rules assume unit spacing, so a caller that uses
// another h scales the result by h itself.
Vec Samples(u64 n, const std::function<f64(f64)>& f, f64 x0 = 0, f64 h = 1) {
  Vec y(n);
  for (u64 i = 0; i < n; ++i) y[i] = f(x0 + h * f64(i));
  return y;
}

// A single panel reads a fixed number of samples: 2 for the trapezoid, 3 for Simpson and 4 for
// 3/8, so only the 3/8 rule reads the 8. With {1, 2, 4, 8}, Simpson gives (1 + 4*2 + 4)/3 = 13/3
// and 3/8 gives 0.375*(1 + 3*2 + 3*4 + 8).
TEST(Quadrature, SinglePanels) {
  const Vec y{1, 2, 4, 8};
  EXPECT_EQ(RArrTrapez2(y.data()), 1.5);
  EXPECT_DOUBLE_EQ(RArrSimpson3(y.data()), (1 + 8 + 4) / 3.0);
  EXPECT_DOUBLE_EQ(RArrSimpson38(y.data()), 0.375 * (1 + 6 + 12 + 8));
  // A missing array gives NaN in every panel rather than a read through null.
  EXPECT_TRUE(std::isnan(RArrTrapez2(nullptr)));
  EXPECT_TRUE(std::isnan(RArrSimpson3(nullptr)));
  EXPECT_TRUE(std::isnan(RArrSimpson38(nullptr)));
}

// Composite rules on small exact cases and on polynomials they integrate exactly.
TEST(Quadrature, CompositeRulesTable) {
  using Rule = f64 (*)(u64, const f64*);
  // sq3 and sq4 are x^2 at 0..2 and 0..3. With four samples there is one interval that Simpson's
  // pairs cannot cover; the expected 8/3 + 6.5 is Simpson's 8/3 over 0..2 plus the trapezoid (4 +
  // 9)/2 over 2..3.
  const Vec sq3{0, 1, 4}, sq4{0, 1, 4, 9};
  // A 3/8 panel spans three intervals, and sample counts that leave intervals over still integrate
  // ones exactly to n - 1. For example, six ones (five intervals) give 5 and two samples give (1 +
  // 3)/2 = 2.
  struct Case {
    const char* what;
    Rule rule;
    Vec y;
    f64 expect;
  } cases[] = {
      {"trapezoid ones", RArrTrapez2Ex, {1, 1, 1, 1}, 3},
      {"trapezoid one sample", RArrTrapez2Ex, {5}, 0},
      {"trapezoid line 0..9", RArrTrapez2Ex, Samples(10, [](f64 x) { return 2 * x + 1; }), 90},
      {"simpson x^2 over 2", RArrSimpson3Ex, sq3, 8.0 / 3},
      {"simpson x^2 even count", RArrSimpson3Ex, sq4, 8.0 / 3 + 6.5},
      {"simpson five ones", RArrSimpson3Ex, {1, 1, 1, 1, 1}, 4},
      {"simpson one sample", RArrSimpson3Ex, {3}, 0},
      {"simpson two samples", RArrSimpson3Ex, {1, 3}, 2},
      {"simpson cubic 0..8", RArrSimpson3Ex, Samples(9, [](f64 x) { return x * x * x - x; }), 1024 - 32},
      {"3/8 four ones", RArrSimpson38Ex, {1, 1, 1, 1}, 3},
      {"3/8 seven ones", RArrSimpson38Ex, Vec(7, 1.0), 6},
      {"3/8 five ones", RArrSimpson38Ex, Vec(5, 1.0), 4},
      {"3/8 six ones (Simpson tail)", RArrSimpson38Ex, Vec(6, 1.0), 5},
      {"3/8 one sample", RArrSimpson38Ex, {2}, 0},
      {"3/8 two samples", RArrSimpson38Ex, {1, 3}, 2},
      {"3/8 three samples", RArrSimpson38Ex, sq3, 8.0 / 3},
      {"3/8 cubic 0..9", RArrSimpson38Ex, Samples(10, [](f64 x) { return x * x * x; }), 6561.0 / 4},
  };
  // The tolerance is relative for large results and absolute near zero: 1e-12*(1 + |expect|), so
  // the cubic's 992 allows about 1e-9.
  for (const auto& c : cases) {
    EXPECT_NEAR(c.rule(c.y.size(), c.y.data()), c.expect, 1e-12 * (1 + std::fabs(c.expect))) << c.what;
  }
}

// Smooth integrands against their closed forms: the error shrinks at the rule's order.
TEST(Quadrature, ClosedFormIntegralsAndOrder) {
  struct Case {
    const char* what;
    std::function<f64(f64)> f;
    f64 a, b, exact;
  } cases[] = {
      {"sin over 0..pi", [](f64 x) { return std::sin(x); }, 0, M_PI, 2},
      {"exp over 0..1", [](f64 x) { return std::exp(x); }, 0, 1, M_E - 1},
      {"sqrt(1+x) over 0..1", [](f64 x) { return std::sqrt(1 + x); }, 0, 1, 2.0 / 3 * (std::sqrt(8.0) - 1)},
  };
  using Rule = f64 (*)(u64, const f64*);
  struct RuleCase {
    const char* name;
    Rule rule;
    u64 n;     // samples, chosen so every rule runs whole panels
    f64 tol;   // absolute error allowed at that n
    f64 order; // the error falls by 2^order when the step halves
  } rules[] = {
      {"trapezoid", RArrTrapez2Ex, 201, 5e-5, 2},
      {"simpson", RArrSimpson3Ex, 201, 1e-9, 4},
      {"3/8", RArrSimpson38Ex, 199, 3e-9, 4},
  };
  for (const auto& c : cases) {
    for (const auto& r : rules) {
      auto integrate = [&](u64 n) {
        // Spreads n samples evenly over [a, b], so the step is (b - a)/(n - 1).
        const f64 h = (c.b - c.a) / f64(n - 1);
        const Vec y = Samples(n, c.f, c.a, h);
        return r.rule(n, y.data()) * h;  // unit spacing: the caller scales by the step
      };
      // Using 2n - 1 samples halves the step exactly and keeps whole panels. For 3/8, 199 samples
      // give 198 = 3*66 intervals and 397 give 396 = 3*132; for Simpson, 201 and 401 samples give
      // 200 and 400 intervals.
      const f64 coarse = integrate(r.n), fine = integrate(2 * r.n - 1);
      EXPECT_NEAR(coarse, c.exact, r.tol) << c.what << " " << r.name;
      // If the error falls as h^order, halving h divides it by 2^order, so log2 of this ratio
      // should be near the order; for Simpson a ratio of 16 gives 4.
      const f64 ratio = std::fabs(coarse - c.exact) / std::fabs(fine - c.exact);
      EXPECT_NEAR(std::log2(ratio), r.order, 0.2) << c.what << " " << r.name;
    }
  }
}

TEST(Quadrature, EmptyAndMissingGiveNaN) {
  const Vec y{1, 2, 3};
  using Rule = f64 (*)(u64, const f64*);
  // A valid array with n = 0 still gives NaN rather than 0.
  for (Rule rule : {RArrTrapez2Ex, RArrSimpson3Ex, RArrSimpson38Ex}) {
    EXPECT_TRUE(std::isnan(rule(0, y.data())));
    EXPECT_TRUE(std::isnan(rule(3, nullptr)));
  }
  // A NaN sample makes the result NaN rather than a number.
  const Vec withNaN{1, std::nan(""), 3, 4};
  EXPECT_TRUE(std::isnan(RArrTrapez2Ex(4, withNaN.data())));
  EXPECT_TRUE(std::isnan(RArrSimpson3Ex(4, withNaN.data())));
  EXPECT_TRUE(std::isnan(RArrSimpson38Ex(4, withNaN.data())));
}

TEST(Quadrature, TrapezoidSumsFromTheTop) {
  // Summed from the last element down, 1e16 - 1e16 cancels before the 1 is added.
  const Vec y{0, 1, 1e16, -1e16, 0};
  // The trapezoid weights are 1/2, 1, 1, 1, 1/2, so the exact value is 1. Summed forward, 0 + 1 +
  // 1e16 rounds the 1 away and -1e16 then cancels to 0.
  EXPECT_EQ(RArrTrapez2Ex(5, y.data()), 1);
}

TEST(SkipSum, StridesAndRefusals) {
  const Vec y{1, 2, 3, 4, 5, 6, 7};
  struct Case {
    u64 n, skip;
    f64 expect;
  } cases[] = {
      {7, 1, 28}, {7, 2, 16}, {7, 3, 12}, {7, 7, 1}, {7, 100, 1}, {7, ~u64{0}, 1}, {1, 5, 1}, {6, 3, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(RArrSkipSum(c.n, y.data(), c.skip), c.expect) << c.n << " " << c.skip;
  EXPECT_TRUE(std::isnan(RArrSkipSum(0, y.data(), 1)));
  EXPECT_TRUE(std::isnan(RArrSkipSum(3, nullptr, 1)));
  // A step of 0 would never end: it is refused with a NaN that carries "illegal argument".
  const f64 refused = RArrSkipSum(7, y.data(), 0);
  EXPECT_TRUE(std::isnan(refused));
  EXPECT_EQ(rGetERR(refused), VO_ERR_ILLEGAL_ARGUMENT);
}

// ---- Running forms ----------------------------------------------------------------------------

using Running = ErrorCode (*)(u64, const f64*, f64*);

// The output starts at -1 so that an unwritten slot shows. Each case runs again with input and
// output as the same array, and must give the same values. The last running trapezoid value equals
// the whole composite trapezoid: for the ramp, 0/2 + 1 + 2 + 3/2 = 4.5.
TEST(Running, Table) {
  struct Case {
    const char* what;
    Running call;
    Vec in, expect;
  } cases[] = {
      {"sum", RArrRunningSum, {1, 2, 3}, {1, 3, 6}},
      {"sum one", RArrRunningSum, {4}, {4}},
      {"product", RArrRunningProduct, {2, 3, -1, 0.5}, {2, 6, -6, -3}},
      {"trapezoid", RArrRunningTrapez2, {2, 2, 2}, {1, 3, 4}},
      {"trapezoid one", RArrRunningTrapez2, {2}, {0}},
      {"trapezoid ramp", RArrRunningTrapez2, {0, 1, 2, 3}, {0, 1, 3, 4.5}},
  };
  for (const auto& c : cases) {
    Vec out(c.in.size(), -1);
    EXPECT_EQ(c.call(c.in.size(), c.in.data(), out.data()), 0u) << c.what;
    EXPECT_EQ(out, c.expect) << c.what;
    Vec same = c.in;
    EXPECT_EQ(c.call(same.size(), same.data(), same.data()), 0u) << c.what;
    EXPECT_EQ(same, c.expect) << c.what << " in place";
  }
}

// Every refusal, and n = 0, leaves out untouched: out[0] must still be 7 after all these calls. n
// = 0 returns success (0), not an error.
TEST(Running, Statuses) {
  const Vec in{1};
  Vec out{7};
  for (Running call : {RArrRunningSum, RArrRunningProduct, RArrRunningTrapez2}) {
    EXPECT_EQ(call(1, nullptr, out.data()), VO_ERR_MISSING_INPUT);
    EXPECT_EQ(call(1, in.data(), nullptr), VO_ERR_MISSING_OUTPUT);
    EXPECT_EQ(call(0, in.data(), out.data()), 0u);
  }
  EXPECT_EQ(RArrRunningModTrapez(1, nullptr, out.data(), 0, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrRunningModTrapez(1, in.data(), nullptr, 0, 0), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RArrRunningModTrapez(0, in.data(), out.data(), 0, 0), 0u);
  EXPECT_EQ(out[0], 7);
}

// On the samples of a cubic, with the neighbours outside taken from the same cubic, every
// output is the exact integral from x_0.
TEST(Running, ModTrapezIsExactForCubics) {
  // F is an antiderivative of f with F(0) = 0, so F(x_i) - F(x0) is the exact integral from x0 to
  // x_i.
  auto f = [](f64 x) { return 0.5 * x * x * x - 2 * x * x + x - 3; };
  auto F = [](f64 x) { return 0.125 * x * x * x * x - 2.0 / 3 * x * x * x + 0.5 * x * x - 3 * x; };
  for (u64 n : {1u, 2u, 3u, 4u, 9u}) {
    const f64 x0 = -2;
    const Vec y = Samples(n, f, x0);
    // The extra samples lie one unit before the first point and one unit after the last, on the
    // same cubic; with them every output, the end intervals included, is expected to be exact.
    const f64 before = f(x0 - 1), after = f(x0 + f64(n));
    Vec out(n, 99);
    ASSERT_EQ(RArrRunningModTrapez(n, y.data(), out.data(), before, after), 0u);
    Vec same = y;
    ASSERT_EQ(RArrRunningModTrapez(n, same.data(), same.data(), before, after), 0u);
    for (u64 i = 0; i < n; ++i) {
      const f64 exact = F(x0 + f64(i)) - F(x0);
      EXPECT_NEAR(out[i], exact, 1e-12) << "n " << n << " i " << i;
      // The in-place result must equal the separate-output result bit for bit, not just within the
      // tolerance.
      EXPECT_EQ(same[i], out[i]) << "in place, n " << n << " i " << i;
    }
  }
}

TEST(Running, ModTrapezOfASmoothFunction) {
  // The running integral of cos is sin; the error falls at fourth order with the step.
  auto worst = [](u64 n) {
    // The step is pi/(n - 1). Because the output is at unit spacing, out[i]*h is compared with
    // sin(x_i); cos(-h) and cos(pi + h) are the neighbours one step outside the range.
    const f64 h = M_PI / f64(n - 1);
    const Vec y = Samples(n, [](f64 x) { return std::cos(x); }, 0, h);
    Vec out(n);
    EXPECT_EQ(RArrRunningModTrapez(n, y.data(), out.data(), std::cos(-h), std::cos(M_PI + h)), 0u);
    f64 e = 0;
    for (u64 i = 0; i < n; ++i) e = std::max(e, std::fabs(out[i] * h - std::sin(h * f64(i))));
    return e;
  };
  // Going from 101 to 201 samples halves the step, so fourth order shows as a ratio of worst
  // errors near 16.
  const f64 coarse = worst(101), fine = worst(201);
  EXPECT_LT(coarse, 2e-8);
  EXPECT_NEAR(std::log2(coarse / fine), 4, 0.2);
}

}  // namespace
