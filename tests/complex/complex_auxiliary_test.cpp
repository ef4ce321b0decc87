// The complex auxiliary functions: part-by-part operations, means, factorials, the truncated
// exponential series and the integral built on it, and the variadic sums and products. Their
// accuracy against mpmath is checked in complex_scalar_reference_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "complex/complex.h"
#include "complex/complex_auxiliary.h"
#include "complex/complex_elementary.h"

namespace {

using namespace vo;

constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();

template <typename F, typename... Args>
COMPLEX Value(F f, COMPLEX z, Args... args) {
  f(&z, args...);
  return z;
}

bool Same(COMPLEX a, COMPLEX b) {
  return a.re == b.re && a.im == b.im && std::signbit(a.re) == std::signbit(b.re) &&
         std::signbit(a.im) == std::signbit(b.im);
}

::testing::AssertionResult Near(COMPLEX got, COMPLEX want, f64 rel) {
  const f64 d = std::hypot(got.re - want.re, got.im - want.im);
  if (d <= rel * std::hypot(want.re, want.im)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.re << ", " << got.im << ") want (" << want.re << ", "
                                       << want.im << ")";
}

TEST(ComplexAuxiliary, PartByPartOperations) {
  const COMPLEX w(-1, 0), positive(1, 1), other(2, -3);
  EXPECT_TRUE(Same(Value(ccCopySign, COMPLEX(3, -4), &w), COMPLEX(-3, 4)));
  EXPECT_TRUE(Same(Value(ccCopySign, COMPLEX(-0.0, 1), &positive), COMPLEX(-0.0, 1)));
  EXPECT_TRUE(Same(Value(ccConjugate, COMPLEX(1, 2)), COMPLEX(1, -2)));
  EXPECT_TRUE(Same(Value(ccMulByConjugate, COMPLEX(1, 2), &other), COMPLEX(1 * 2 + 2 * -3, 2 * 2 - 1 * -3)));
  EXPECT_TRUE(Same(Value(ccFloor, COMPLEX(1.5, -1.5)), COMPLEX(1, -2)));
  COMPLEX whole;
  EXPECT_TRUE(Same(Value(ccModf, COMPLEX(2.25, -3.5), &whole), COMPLEX(0.25, -0.5)));
  EXPECT_TRUE(Same(whole, COMPLEX(2, -3)));
  EXPECT_TRUE(Same(Value(ccModf, COMPLEX(2.25, -3.5), static_cast<COMPLEX*>(nullptr)), COMPLEX(0.25, -0.5)));
  EXPECT_TRUE(Same(Value(ccRoundToEps, COMPLEX(1.26, -0.74), 0.5), COMPLEX(1.5, -0.5)));
  const COMPLEX direction(0, 2), nothing(0, 0), tiny(1e-300, 0);
  EXPECT_TRUE(Same(Value(ccAbsC1ArgC2, COMPLEX(3, 4), &direction), COMPLEX(0, 5)));
  EXPECT_TRUE(Same(Value(ccAbsC1ArgC2, COMPLEX(3, 4), &nothing), COMPLEX(0, 0)));
  // |z|/|w| would overflow; the direction of w first does not.
  EXPECT_TRUE(Same(Value(ccAbsC1ArgC2, COMPLEX(1e300, 0), &tiny), COMPLEX(1e300, 0)));
}

TEST(ComplexAuxiliary, Means) {
  const COMPLEX minusFour(-4, 0), two(2, 0), huge(1e300, 1e300);
  // The principal root of 4 is 2, but -2 lies nearer the arithmetic mean -2.5.
  EXPECT_TRUE(Same(Value(ccMeanG, COMPLEX(-1, 0), &minusFour), COMPLEX(-2, 0)));
  EXPECT_NEAR(Value(ccMeanAGM, COMPLEX(1, 0), &two).re, 1.4567910310469068, 1e-15);
  EXPECT_EQ(Value(ccMeanAGM, COMPLEX(1, 0), &two).im, 0.0);
  EXPECT_TRUE(Same(Value(ccMeanA, COMPLEX(1, 2), &two), COMPLEX(1.5, 1)));
  // Neither the sum nor the product of two huge values overflows the means.
  EXPECT_TRUE(Near(Value(ccMeanA, huge, &huge), huge, 1e-15));
  EXPECT_TRUE(Near(Value(ccMeanG, huge, &huge), huge, 1e-15));
  EXPECT_TRUE(Near(Value(ccMeanAGM, huge, &huge), huge, 1e-15));
  // A zero value makes the arithmetic-geometric mean 0 at once, and so does a - a.
  const COMPLEX zero(0, 0), minusOne(-1, 0);
  EXPECT_TRUE(Value(ccMeanAGM, COMPLEX(5, 1), &zero) == COMPLEX(0, 0));
  EXPECT_TRUE(Value(ccMeanAGM, COMPLEX(1, 0), &minusOne) == COMPLEX(0, 0));
  const COMPLEX nan(kNaN, 0);
  EXPECT_TRUE(std::isnan(Value(ccMeanAGM, COMPLEX(1, 0), &nan).re));
}

TEST(ComplexAuxiliary, FactorialsAndPochhammer) {
  struct Case {
    COMPLEX z;
    i64 n;
    COMPLEX want;
  } cases[] = {
      {{2, 0}, 3, {24, 0}}, {{2, 0}, -3, {0, 0}}, {{2, 0}, -1, {2, 0}}, {{0, 0}, 0, {1, 0}},
      {{0, 0}, 5, {0, 0}},  {{0, 1}, 2, {-1, 1}}, {{0, 1}, -2, {-1, -1}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Value(ccPochhammer, c.z, c.n) == c.want) << c.n;
  EXPECT_TRUE(Value(ccDivByFact, COMPLEX(0, 0), u64{5}) == COMPLEX(0, 0));
  EXPECT_TRUE(Near(Value(ccDivByFact, COMPLEX(3, 4), u64{2}), COMPLEX(1.5, 2), 1e-16));
  EXPECT_TRUE(Near(Value(ccMulByFact, COMPLEX(3, 4), u64{4}), COMPLEX(72, 96), 1e-16));
  EXPECT_TRUE(Value(ccMulByFact, COMPLEX(0, 0), u64{400}) == COMPLEX(0, 0));
}

// The truncated exponential series is 1 + z + z^2/2! + ... + z^n/n!, the series of the real
// twin; 1 + z + z^2/2 + z^3/3 + ... (coefficients 1/k) would make the integral below wrong
// from the cube of the logarithm on.
TEST(ComplexAuxiliary, TruncatedExponentialSeries) {
  EXPECT_TRUE(Near(Value(ccExpt, COMPLEX(2, 0), u64{3}), COMPLEX(19.0 / 3.0, 0), 1e-16));
  EXPECT_TRUE(Value(ccExpt, COMPLEX(5, 7), u64{0}) == COMPLEX(1, 0));
  EXPECT_TRUE(Value(ccExpt, COMPLEX(5, 7), u64{1}) == COMPLEX(6, 7));
  // With the order far beyond |z| the series is e^z, also where its terms alternate and
  // cancel (e^-30 from terms as large as 8e11).
  EXPECT_TRUE(Near(Value(ccExpt, COMPLEX(-30, 0), u64{500}), COMPLEX(std::exp(-30.0), 0), 1e-14));
  EXPECT_TRUE(Near(Value(ccExpt, COMPLEX(0, 3.141592653589793), u64{100000}), COMPLEX(-1, 0), 1e-15));
}

TEST(ComplexAuxiliary, IntegralOfPowerTimesLogPower) {
  EXPECT_TRUE(Value(ccAS4_1_51, COMPLEX(2, 0), u64{1}, u64{0}, i64{0}) == COMPLEX(2, 0));
  EXPECT_TRUE(Value(ccAS4_1_51, COMPLEX(0, 0), u64{3}, u64{4}, i64{0}) == COMPLEX(0, 0));
  // At z = 1 the integral of t^n (ln t)^m is (-1)^m m!/(n+1)^(m+1).
  for (u64 m = 0; m <= 6; ++m) {
    const f64 want = (m % 2 ? -1.0 : 1.0) * std::tgamma(static_cast<f64>(m) + 1.0) / std::pow(3.0, m + 1.0);
    EXPECT_TRUE(Near(Value(ccAS4_1_51, COMPLEX(1, 0), u64{2}, m, i64{0}), COMPLEX(want, 0), 1e-15)) << m;
  }
  // Against a quadrature along the segment from 0 to z (t = s z, ln t = ln s + Log z):
  // composite Gauss-Legendre on [0, 1] after the substitution s = u^4, which smooths the
  // logarithmic end.
  const COMPLEX z(1.5, 2.0);
  const u64 n = 1;
  for (u64 m : {3u, 4u}) {
    const COMPLEX L = ComplexLog(z, 0);
    const f64 nodes[] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
    const f64 weights[] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                           0.2369268850561891};
    COMPLEX sum;
    const int panels = 400;
    for (int p = 0; p < panels; ++p) {
      for (int q = 0; q < 5; ++q) {
        const f64 u = (p + 0.5 * (nodes[q] + 1.0)) / panels;
        const f64 s = u * u * u * u;
        const COMPLEX t = s * z;
        const COMPLEX logt = std::log(s) + L;
        sum += (0.5 / panels * weights[q] * 4.0 * u * u * u) * (ComplexPowerU(t, n) * ComplexPowerU(logt, m) * z);
      }
    }
    EXPECT_TRUE(Near(Value(ccAS4_1_51, z, n, m, i64{0}), sum, 1e-11)) << m;
  }
}

COMPLEX Twice(COMPLEX z) { return 2.0 * z; }
COMPLEX Conjugate(COMPLEX z) { return COMPLEX(z.re, -z.im); }

TEST(ComplexAuxiliary, VariadicSumsAndProducts) {
  COMPLEX r(9, 9);
  EXPECT_TRUE(*ccVaSum(&r, 0) == COMPLEX(0, 0));
  EXPECT_TRUE(*ccVaSum(&r, 3, COMPLEX(1, 2), COMPLEX(3, 4), COMPLEX(-1, 0)) == COMPLEX(3, 6));
  EXPECT_TRUE(*ccVaSumFunc(&r, 2, Conjugate, COMPLEX(1, 1), COMPLEX(2, 2)) == COMPLEX(3, -3));
  EXPECT_TRUE(*ccVaSumInv(&r, 2, COMPLEX(1, 0), COMPLEX(1, 0)) == COMPLEX(0.5, 0));
  EXPECT_TRUE(*ccVaSumInv(&r, 3, COMPLEX(1, 0), COMPLEX(0, 0), COMPLEX(5, 0)) == COMPLEX(0, 0));
  ccVaSumInv(&r, 0);
  EXPECT_TRUE(std::isnan(r.re) && std::isnan(r.im));
  EXPECT_TRUE(*ccVaProduct(&r, 0) == COMPLEX(1, 0));
  EXPECT_TRUE(*ccVaProduct(&r, 2, COMPLEX(1, 1), COMPLEX(1, -1)) == COMPLEX(2, 0));
  EXPECT_TRUE(*ccVaProductFunc(&r, 2, Twice, COMPLEX(1, 1), COMPLEX(1, -1)) == COMPLEX(8, 0));
  EXPECT_TRUE(*ccVaProductFunc(&r, 0, static_cast<ComplexValueFunction>(nullptr)) == COMPLEX(1, 0));
  ccVaSumFunc(&r, 1, static_cast<ComplexValueFunction>(nullptr), COMPLEX(1, 1));
  EXPECT_TRUE(std::isnan(r.re));
  // Reciprocals of huge values neither underflow to 0 nor divide 0 by 0.
  EXPECT_TRUE(Near(*ccVaSumInv(&r, 2, COMPLEX(2e300, 0), COMPLEX(2e300, 0)), COMPLEX(1e300, 0), 1e-15));
}

}  // namespace
