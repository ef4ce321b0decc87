// Exponential and ordinary generating functions.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "realarray/generating_functions.h"
#include "runtime/memory.h"

namespace {

using Vec = std::vector<f64>;

using Binary = ErrorCode (*)(u64, const f64*, const f64*, f64*);
using Unary = ErrorCode (*)(u64, const f64*, f64*);

// The tolerance is relative to |want| but never below 1e-14, so expected zeros still get an
// absolute margin.
void ExpectNear(const Vec& got, const Vec& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-14 * (1 + std::fabs(want[k]))) << what << " " << k;
}

TEST(GeneratingFunctions, ProductsQuotientsAndRoots) {
  struct Case {
    const char* name;
    Binary binary;
    Unary unary;
    Vec a, b, want;
  };
  // In exponential form e^x·e^x = e^{2x} has coefficients 2^k: 1, 2, 4 and 8. 4e^x has the root
  // 2e^{x/2}, with coefficients 2·(1/2)^k: 2, 1 and 0.5. In ordinary form (1+x)(1−x) = 1−x², cut
  // to n terms, and 1/(1−x) has all coefficients 1.
  const Vec e = {1, 1, 1, 1};  // e^x in either form's first terms
  const Case cases[] = {
      {"EgfMul", RArrEgfMul, nullptr, e, e, {1, 2, 4, 8}},           // e^2x
      {"EgfDiv", RArrEgfDiv, nullptr, {1, 2, 4, 8}, e, e},
      {"Egf1Div", nullptr, RArrEgf1Div, e, {}, {1, -1, 1, -1}},      // e^-x
      {"EgfSqrt", nullptr, RArrEgfSqrt, {1, 2, 4, 8}, {}, e},
      {"EgfSqrt4", nullptr, RArrEgfSqrt, {4, 4, 4}, {}, {2, 1, 0.5}},  // 2 e^(x/2)
      {"EgfAdd", RArrEgfAdd, nullptr, {1, 2}, {3, 5}, {4, 7}},
      {"EgfSub", RArrEgfSub, nullptr, {1, 2}, {3, 5}, {-2, -3}},
      {"OgfMul", RArrOgfMul, nullptr, {1, 1}, {1, -1}, {1, 0}},
      {"OgfMul3", RArrOgfMul, nullptr, {1, 1, 0}, {1, -1, 0}, {1, 0, -1}},
      {"OgfDiv", RArrOgfDiv, nullptr, {1, 0, -1}, {1, -1, 0}, {1, 1, 0}},
      {"Ogf1Div", nullptr, RArrOgf1Div, {1, -1, 0, 0}, {}, {1, 1, 1, 1}},
      {"OgfSqrt", nullptr, RArrOgfSqrt, {1, 2, 1}, {}, {1, 1, 0}},
      {"OgfSqrt4", nullptr, RArrOgfSqrt, {4, 4, 1, 0, 0}, {}, {2, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const u64 n = c.a.size();
    // The output starts at 99 so that any coefficient left unwritten fails the comparison.
    Vec out(n, 99.0);
    // Exactly one of binary and unary is set in each case; the other is null.
    ASSERT_EQ(c.binary ? c.binary(n, c.a.data(), c.b.data(), out.data()) : c.unary(n, c.a.data(), out.data()), 0u)
        << c.name;
    ExpectNear(out, c.want, c.name);
    // The same with the output over the first operand and, for two operands, the second.
    Vec inA = c.a;
    ASSERT_EQ(c.binary ? c.binary(n, inA.data(), c.b.data(), inA.data()) : c.unary(n, inA.data(), inA.data()), 0u);
    ExpectNear(inA, c.want, std::string(c.name) + " in place");
    if (c.binary) {
      // The copy keeps c.b intact for the comparison, since inB is overwritten as both the second
      // operand and the output.
      Vec inB = c.b;
      ASSERT_EQ(c.binary(n, c.a.data(), inB.data(), inB.data()), 0u);
      ExpectNear(inB, c.want, std::string(c.name) + " over b");
    }
  }
}

// A count of 0 or a null operand gives VO_ERR_MISSING_INPUT, and a null output gives
// VO_ERR_MISSING_OUTPUT. The same checks apply to every binary and unary function listed. zero has
// a leading coefficient of 0, and negative has −1.
TEST(GeneratingFunctions, Statuses) {
  const Vec a = {1, 1}, zero = {0, 1}, negative = {-1, 0};
  Vec out(2);
  for (Binary f : {RArrEgfAdd, RArrEgfSub, RArrEgfMul, RArrEgfDiv, RArrOgfMul, RArrOgfDiv}) {
    EXPECT_EQ(f(0, a.data(), a.data(), out.data()), VO_ERR_MISSING_INPUT);
    EXPECT_EQ(f(2, nullptr, a.data(), out.data()), VO_ERR_MISSING_INPUT);
    EXPECT_EQ(f(2, a.data(), nullptr, out.data()), VO_ERR_MISSING_INPUT);
    EXPECT_EQ(f(2, a.data(), a.data(), nullptr), VO_ERR_MISSING_OUTPUT);
  }
  for (Unary f : {RArrEgf1Div, RArrEgfSqrt, RArrOgf1Div, RArrOgfSqrt, RArrEgfOfOgf, RArrOgfOfEgf}) {
    EXPECT_EQ(f(0, a.data(), out.data()), VO_ERR_MISSING_INPUT);
    EXPECT_EQ(f(2, nullptr, out.data()), VO_ERR_MISSING_INPUT);
    EXPECT_EQ(f(2, a.data(), nullptr), VO_ERR_MISSING_OUTPUT);
  }
  // A leading coefficient of 0 cannot be divided by: refused by every quotient, reciprocal
  // and root; the ordinary root refuses a negative one too.
  EXPECT_EQ(RArrEgf1Div(2, zero.data(), out.data()), VO_ERR_ILLEGAL_DATA);
  EXPECT_EQ(RArrEgfSqrt(2, zero.data(), out.data()), VO_ERR_ILLEGAL_DATA);
  EXPECT_EQ(RArrEgfDiv(2, a.data(), zero.data(), out.data()), VO_ERR_ILLEGAL_DATA);
  EXPECT_EQ(RArrOgf1Div(2, zero.data(), out.data()), VO_ERR_ILLEGAL_DATA);
  EXPECT_EQ(RArrOgfDiv(2, a.data(), zero.data(), out.data()), VO_ERR_ILLEGAL_DATA);
  EXPECT_EQ(RArrOgfSqrt(2, negative.data(), out.data()), VO_ERR_ILLEGAL_DATA);
}

TEST(GeneratingFunctions, ConversionsBetweenTheForms) {
  Vec c = {1, 1, 1, 1};
  Vec out(4);
  // Per the results, EgfOfOgf multiplies coefficient k by k!, so ones become 1, 1, 2 and 6, while
  // OgfOfEgf divides by k!, giving 1, 1, 0.5 and 1/6.
  ASSERT_EQ(RArrEgfOfOgf(4, c.data(), out.data()), 0u);
  EXPECT_EQ(out, (Vec{1, 1, 2, 6}));
  ASSERT_EQ(RArrOgfOfEgf(4, c.data(), out.data()), 0u);
  ExpectNear(out, {1, 1, 0.5, 1.0 / 6}, "OgfOfEgf");
  // In place, and past 20! where the factorial leaves the 64-bit integers.
  Vec ones(30, 1.0);
  ASSERT_EQ(RArrIpOgfOfEgf(30, ones.data()), 0u);
  // std::tgamma(k + 1) is k!, so each product returns to 1. At k = 29 the factorial exceeds 2^64.
  for (u64 k = 0; k < 30; ++k) EXPECT_NEAR(ones[k] * std::tgamma(k + 1.0), 1.0, 1e-13) << k;
  ASSERT_EQ(RArrIpEgfOfOgf(30, ones.data()), 0u);
  for (u64 k = 0; k < 30; ++k) EXPECT_NEAR(ones[k], 1.0, 1e-13) << k;
}

TEST(GeneratingFunctions, Evaluation) {
  const Vec ones(30, 1.0);
  // All-ones coefficients at x = 1 sum the series of e^x. With 30 terms the tail is far below
  // 2e-15 whatever minTerms is.
  for (u64 minTerms : {0u, 1u, 10u}) {
    f64 value = 0;
    ASSERT_EQ(RArrEgfEval(1.0, &value, 30, ones.data(), minTerms), 0u);
    EXPECT_NEAR(value, std::numbers::e, 2e-15) << minTerms;
  }
  f64 untouched = 7;
  // The value keeps 7 here, because the missing-input status comes back without writing it.
  EXPECT_EQ(RArrEgfEval(1.0, &untouched, 0, ones.data(), 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(untouched, 7.0);

  Vec inverseFactorials(30);
  // rOgfCoef_Exp(k) is 1/k!, the ordinary coefficients of e^x. Note that RArrOgfEval takes the
  // coefficients before the count, the reverse of RArrEgfEval.
  for (u64 k = 0; k < 30; ++k) inverseFactorials[k] = rOgfCoef_Exp(k);
  struct Case {
    i64 d;
    f64 x, want;
  };
  // Per these cases, a d of 0 or more gives e^x at x = 1, which is its own derivative. A negative
  // d drops the first −d terms: d = −2 gives e − 1 − 1 = e − 2.
  const Case cases[] = {
      {0, 1.0, std::numbers::e},        {1, 1.0, std::numbers::e},           {2, 1.0, std::numbers::e},
      {-1, 1.0, std::numbers::e - 1},   {-2, 1.0, std::numbers::e - 2},      {0, -2.0, std::exp(-2.0)},
      {-1, 0.5, std::exp(0.5) - 1},
  };
  for (const Case& c : cases) {
    f64 value = 99;
    ASSERT_EQ(RArrOgfEval(c.x, &value, inverseFactorials.data(), 30, c.d, 0), 0u) << c.d;
    EXPECT_NEAR(value, c.want, 1e-15 * (1 + std::fabs(c.want))) << c.d << " at " << c.x;
  }
  f64 value = 99;
  // One coefficient leaves no term after one derivative. Unlike RArrEgfEval, this writes 0 to
  // value before refusing.
  EXPECT_EQ(RArrOgfEval(1.0, &value, inverseFactorials.data(), 1, 1, 0), VO_ERR_MISSING_INPUT);  // no first derivative term
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(RArrOgfEval(1.0, &value, nullptr, 5, 0, 0), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(RArrOgfEval(1.0, nullptr, inverseFactorials.data(), 5, 0, 0), VO_ERR_MISSING_OUTPUT);
}

TEST(GeneratingFunctions, StandardSeries) {
  // 1/(1+x) in ordinary form has alternating coefficients. Kill frees each new array, and a count
  // of 0 yields null.
  f64* alternating = RArrNewOgf_1Div1Plsx(4);
  ASSERT_NE(alternating, nullptr);
  EXPECT_EQ(Vec(alternating, alternating + 4), (Vec{1, -1, 1, -1}));
  // The coefficient function agrees with the array: +1 for even powers.
  for (u64 k = 0; k < 4; ++k) EXPECT_EQ(rOgfCoef_1Div1Plsx(k), alternating[k]) << k;
  Kill(alternating);
  f64* exp = RArrNewEgf_Exp(3);
  ASSERT_NE(exp, nullptr);
  EXPECT_EQ(Vec(exp, exp + 3), (Vec{1, 1, 1}));
  Kill(exp);
  EXPECT_EQ(RArrNewOgf_1Div1Plsx(0), nullptr);
  EXPECT_EQ(RArrNewEgf_Exp(0), nullptr);
  EXPECT_EQ(rOgfCoef_Exp(3), 1.0 / 6);
  // 1/400! is below the smallest double, so it comes out as 0. rOgfCoefRatio_Exp(4) gives 0.25 =
  // (1/4!)/(1/3!), and 0 gives 1.
  EXPECT_EQ(rOgfCoef_Exp(400), 0.0);
  EXPECT_EQ(rOgfCoefRatio_Exp(0), 1.0);
  EXPECT_EQ(rOgfCoefRatio_Exp(4), 0.25);
  EXPECT_EQ(rEgfCoef_Exp(17), 1.0);
}

}  // namespace
