// Complex continued fractions and generating-function series against closed forms, their
// term limits, rescaling and statuses.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "complex/complex_elementary.h"
#include "complex/complex_series.h"

namespace {

using Std = std::complex<f64>;
constexpr f64 kGolden = 1.6180339887498949;

::testing::AssertionResult Near(COMPLEX got, Std want, f64 rel) {
  const f64 d = std::abs(Std(got.re, got.im) - want);
  if (d <= rel * std::abs(want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.re << ", " << got.im << ") want " << want << ", error "
                                       << d / std::abs(want);
}

TEST(ComplexContinuedFractions, ArraysAndTheGoldenRatio) {
  COMPLEX f;
  const COMPLEX b1[] = {{2.5, 0}};
  EXPECT_EQ(cContFrac(nullptr, &f, 1, nullptr, b1, nullptr, 10, 0), VO_OK);
  EXPECT_TRUE(f == COMPLEX(2.5, 0));
  EXPECT_EQ(cContFrac(nullptr, &f, 1, nullptr, b1, nullptr, 10, 5), VO_ERR_TOO_MANY_ITERATIONS);
  EXPECT_EQ(cContFrac(nullptr, &f, 0, nullptr, nullptr, nullptr, 10, 5), VO_OK);
  EXPECT_TRUE(f == COMPLEX(1, 0));
  // 1 + 1/(1 + 1/(1 + ...)): all ones without arrays.
  std::vector<COMPLEX> convergents(50);
  EXPECT_EQ(cContFrac(nullptr, &f, 50, nullptr, nullptr, convergents.data(), 49, 0), VO_OK);
  EXPECT_TRUE(Near(f, kGolden, 1e-15));
  EXPECT_TRUE(convergents[0] == COMPLEX(1, 0));
  EXPECT_TRUE(Near(convergents[3], 5.0 / 3.0, 1e-16));
  EXPECT_EQ(cContFrac(nullptr, &f, 50, nullptr, nullptr, nullptr, 49, 5), VO_OK);
  EXPECT_TRUE(Near(f, kGolden, 1e-15));
  // The limit comes first: the approximant of step 10 is 144/89.
  EXPECT_EQ(cContFrac(nullptr, &f, 50, nullptr, nullptr, nullptr, 10, 5), VO_ERR_TOO_MANY_ITERATIONS);
  EXPECT_TRUE(Near(f, 144.0 / 89.0, 1e-15));
  EXPECT_EQ(cContFrac(nullptr, nullptr, 50, nullptr, nullptr, nullptr, 10, 5), VO_ERR_MISSING_OUTPUT);
}

// x = b + 1/x for a complex b: x = (b + sqrt(b^2 + 4))/2, the root of the larger modulus. With
// b = 1e6 the denominators B_k grow past 1e10 within two steps and are rescaled again and
// again; the approximants stay what they are.
TEST(ComplexContinuedFractions, PeriodicFractionsAndRescaling) {
  for (const Std b : {Std(1, 1), Std(-0.5, 2), Std(1e6, 0), Std(0, 1e-6) + Std(3, 0)}) {
    const std::vector<COMPLEX> bs(60, COMPLEX(b.real(), b.imag()));
    COMPLEX f;
    ASSERT_EQ(cContFrac(nullptr, &f, 60, nullptr, bs.data(), nullptr, 59, 3), VO_OK) << b;
    Std r = (b + std::sqrt(b * b + 4.0)) / 2.0;
    const Std other = (b - std::sqrt(b * b + 4.0)) / 2.0;
    if (std::abs(other) > std::abs(r)) r = other;
    EXPECT_TRUE(Near(f, r, 4e-15)) << b;
  }
  // A tail estimate in a[0]: the exact tail gives the exact value at once.
  const std::vector<COMPLEX> ones(5, COMPLEX(1, 0));
  std::vector<COMPLEX> a(ones);
  a[0] = COMPLEX(1.0 / kGolden, 0);
  COMPLEX f;
  ASSERT_EQ(cContFrac(nullptr, &f, 5, a.data(), ones.data(), nullptr, 1, 0), VO_OK);
  EXPECT_TRUE(Near(f, kGolden, 1e-15));
}

// tan z = z/(1 - z^2/(3 - z^2/(5 - ...))).
COMPLEX LambertTan(u64 k, COMPLEX z, COMPLEX* a) {
  if (k == 0) return COMPLEX(0, 0);
  *a = k == 1 ? z : -(z * z);
  return COMPLEX(2.0 * static_cast<f64>(k) - 1.0, 0);
}

TEST(ComplexContinuedFractions, CoefficientFunctionAgainstTheTangent) {
  for (const COMPLEX& z : {COMPLEX(0.5, 0.25), COMPLEX(-1.2, 2), COMPLEX(3, -0.5)}) {
    COMPLEX f;
    ASSERT_EQ(cContFracCoefFunc(&z, &f, LambertTan, nullptr, 200, 4), VO_OK);
    EXPECT_TRUE(Near(f, std::tan(Std(z.re, z.im)), 1e-14));
  }
  COMPLEX f(5, 5);
  const COMPLEX z(1, 1);
  EXPECT_EQ(cContFracCoefFunc(&z, &f, nullptr, nullptr, 10, 4), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_TRUE(f == COMPLEX(5, 5));
}

// ln(1 + z) = z/(1 + (1/2) z/(1 + (1/6) z/(1 + (1/3) z/(1 + ...)))), c_k = floor(k/2)^2/((k-1) k).
TEST(ComplexContinuedFractions, CFractionAgainstTheLogarithm) {
  std::vector<COMPLEX> c(400);
  c[1] = COMPLEX(1, 0);
  for (u64 k = 2; k < c.size(); ++k) {
    const f64 h = static_cast<f64>(k / 2);
    c[k] = COMPLEX(h * h / (static_cast<f64>(k - 1) * static_cast<f64>(k)), 0);
  }
  const std::vector<u64> ones(c.size(), 1);
  const COMPLEX b0(0, 0);
  for (const COMPLEX& z : {COMPLEX(0.5, 0.5), COMPLEX(-0.7, 0.1), COMPLEX(3, -4)}) {
    COMPLEX f, g;
    ASSERT_EQ(cContFracCtype(&z, &f, 0, &b0, c.data(), nullptr, nullptr, 399, 4), VO_OK);
    EXPECT_TRUE(Near(f, std::log(1.0 + Std(z.re, z.im)), 1e-14));
    ASSERT_EQ(cContFracCtype(&z, &g, 0, &b0, c.data(), ones.data(), nullptr, 399, 4), VO_OK);
    EXPECT_TRUE(Near(g, std::log(1.0 + Std(z.re, z.im)), 1e-14));
  }
  COMPLEX f;
  const COMPLEX z(1, 0);
  EXPECT_EQ(cContFracCtype(&z, &f, 0, &b0, nullptr, nullptr, nullptr, 10, 4), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(cContFracCtype(&z, nullptr, 0, &b0, c.data(), nullptr, nullptr, 10, 4), VO_ERR_MISSING_OUTPUT);
}

COMPLEX One(u64) { return COMPLEX(1, 0); }
// c_k = 1/k!: the ratios are 1/k (and c_0 = 1).
COMPLEX InverseFactorial(u64 k) {
  f64 p = 1.0;
  for (u64 j = 2; j <= k; ++j) p *= static_cast<f64>(j);
  return COMPLEX(1.0 / p, 0);
}
COMPLEX RatioOfInverseFactorials(u64 k) { return k == 0 ? COMPLEX(1, 0) : COMPLEX(1.0 / static_cast<f64>(k), 0); }

TEST(ComplexSeries, ExponentialGeneratingFunctions) {
  const COMPLEX ipi(0, M_PI), x(0.75, -1.5);
  const Std sx(0.75, -1.5), e = std::exp(sx);
  COMPLEX f;
  ASSERT_EQ(cEgfCoefFunc(&ipi, &f, One, 0, 1000, 3), VO_OK);
  EXPECT_NEAR(f.re, -1.0, 1e-15);
  EXPECT_NEAR(f.im, 0.0, 1e-15);
  // e^x is its own derivative; its integrals from 0 are e^x - 1 and e^x - 1 - x.
  for (i64 s : {0, 1, 3}) {
    ASSERT_EQ(cEgfCoefFunc(&x, &f, One, s, 1000, 3), VO_OK);
    EXPECT_TRUE(Near(f, e, 1e-15)) << s;
    ASSERT_EQ(cEgfCoefRatioFunc(&x, &f, One, s, 1000, 3), VO_OK);
    EXPECT_TRUE(Near(f, e, 1e-15)) << s;
  }
  ASSERT_EQ(cEgfCoefFunc(&x, &f, One, -1, 1000, 3), VO_OK);
  EXPECT_TRUE(Near(f, e - 1.0, 1e-15));
  ASSERT_EQ(cEgfCoefRatioFunc(&x, &f, One, -2, 1000, 3), VO_OK);
  EXPECT_TRUE(Near(f, e - 1.0 - sx, 1e-15));
  // c_k = 1/k!: sum x^k/(k!)^2 = I0(2 sqrt(x)) for real x; against the plain sum.
  const COMPLEX y(2.0, 0);
  Std want = 0;
  f64 term = 1;
  for (int k = 0; k < 40; ++k) {
    want += term;
    term *= 2.0 / ((k + 1.0) * (k + 1.0));
  }
  ASSERT_EQ(cEgfCoefFunc(&y, &f, InverseFactorial, 0, 1000, 3), VO_OK);
  EXPECT_TRUE(Near(f, want, 1e-15));
  ASSERT_EQ(cEgfCoefRatioFunc(&y, &f, RatioOfInverseFactorials, 0, 1000, 3), VO_OK);
  EXPECT_TRUE(Near(f, want, 1e-15));
}

TEST(ComplexSeries, OrdinaryGeneratingFunctions) {
  const COMPLEX half(0.5, 0), x(0.3, 0.4);
  const Std sx(0.3, 0.4);
  COMPLEX f;
  // The geometric series 1/(1 - x), its derivatives and its integrals from 0.
  ASSERT_EQ(cOgfCoefRatioFunc(&half, &f, One, 0, 1000, 3), VO_OK);
  EXPECT_TRUE(Near(f, 2.0, 1e-15));
  ASSERT_EQ(cOgfCoefRatioFunc(&half, &f, One, 1, 1000, 3), VO_OK);
  EXPECT_TRUE(Near(f, 4.0, 1e-15));
  ASSERT_EQ(cOgfCoefRatioFunc(&half, &f, One, -1, 1000, 3), VO_OK);
  EXPECT_TRUE(Near(f, 0.6931471805599453, 1e-15));
  const Std q = 1.0 - sx;
  const struct {
    i64 s;
    Std want;
  } cases[] = {{0, 1.0 / q}, {1, 1.0 / (q * q)}, {2, 2.0 / (q * q * q)}, {-1, -std::log(q)},
               {-2, q * std::log(q) + sx}};
  for (const auto& c : cases) {
    ASSERT_EQ(cOgfCoefFunc(&x, &f, One, c.s, 2000, 3), VO_OK) << c.s;
    EXPECT_TRUE(Near(f, c.want, 4e-15)) << c.s;
    ASSERT_EQ(cOgfCoefRatioFunc(&x, &f, One, c.s, 2000, 3), VO_OK) << c.s;
    EXPECT_TRUE(Near(f, c.want, 4e-15)) << c.s;
  }
}

TEST(ComplexSeries, LimitsAndStatuses) {
  const COMPLEX x(0.99, 0);
  COMPLEX f(7, 7);
  // The term limit comes first: 39, the partial sum kept, the integral's factor x applied.
  EXPECT_EQ(cOgfCoefFunc(&x, &f, One, 0, 10, 3), VO_ERR_TOO_MANY_ITERATIONS);
  f64 partial = 0, power = 1;
  for (int k = 0; k <= 10; ++k, power *= 0.99) partial += power;
  EXPECT_NEAR(f.re, partial, 1e-14);
  for (auto function : {cOgfCoefFunc, cOgfCoefRatioFunc, cEgfCoefFunc, cEgfCoefRatioFunc}) {
    COMPLEX g;
    EXPECT_EQ(function(&x, &g, One, -1, 2, 3), VO_ERR_TOO_MANY_ITERATIONS);
    // The partial sum 1 + x/2 + x^2/3 (OGF) or 1 + x/2 + x^2/6 (EGF), times x.
    EXPECT_NEAR(g.re / 0.99, function == cOgfCoefFunc || function == cOgfCoefRatioFunc
                                 ? 1 + 0.99 / 2 + 0.99 * 0.99 / 3
                                 : 1 + 0.99 / 2 + 0.99 * 0.99 / 6,
                1e-15);
  }
  // A missing callback: 26; only cOgfCoefFunc has cleared its result first.
  f = COMPLEX(7, 7);
  EXPECT_EQ(cOgfCoefFunc(&x, &f, nullptr, 0, 10, 3), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_TRUE(f == COMPLEX(0, 0));
  f = COMPLEX(7, 7);
  EXPECT_EQ(cEgfCoefFunc(&x, &f, nullptr, 0, 10, 3), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(cEgfCoefRatioFunc(&x, &f, nullptr, 0, 10, 3), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(cOgfCoefRatioFunc(&x, &f, nullptr, 0, 10, 3), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_TRUE(f == COMPLEX(7, 7));
  EXPECT_EQ(cEgfCoefFunc(&x, nullptr, One, 0, 10, 3), VO_ERR_MISSING_OUTPUT);
}

}  // namespace
