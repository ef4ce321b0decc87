/*
 * Checks the c_ wrappers from cmath_names.h against the standard functions. The unary ones must
 * match them bit for bit on a spread of inputs, and a few others must match by value. The cases
 * where the wrappers are meant to give a defined answer are pinned to exact results.
 */
#include "runtime/cmath_names.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "runtime/special_reals.h"

namespace {

// Each wrapper forwards unchanged: compare bit for bit with the standard function.
TEST(CmathNames, ForwardUnchanged) {
  // -2.5 and -0.5 lie outside acos's domain, so the comparison below must also match the NaN that
  // acos returns.
  const f64 xs[] = {-2.5, -0.5, 0.0, 0.3, 0.5, 1.0, 2.5, 10.0};
  struct Unary { const char* name; f64 (*mine)(f64); f64 (*ref)(f64); } unary[] = {
      {"Acos", c_Acos, [](f64 x) { return std::acos(x); }}, {"Asinh", c_Asinh, [](f64 x) { return std::asinh(x); }},
      {"Cbrt", c_Cbrt, [](f64 x) { return std::cbrt(x); }}, {"Erfc", c_Erfc, [](f64 x) { return std::erfc(x); }},
      {"Expm1", c_Expm1, [](f64 x) { return std::expm1(x); }}, {"Lgamma", c_Lgamma, [](f64 x) { return std::lgamma(x); }},
      {"Log1p", c_Log1p, [](f64 x) { return std::log1p(x); }}, {"Tgamma", c_Tgamma, [](f64 x) { return std::tgamma(x); }},
      {"Tanh", c_Tanh, [](f64 x) { return std::tanh(x); }}, {"Trunc", c_Trunc, [](f64 x) { return std::trunc(x); }}};
  // Comparing bits rather than values makes NaN results and the sign of zero count: doubles
  // compared with == never match NaN and treat -0.0 and 0.0 as equal.
  for (const auto& f : unary)
    for (f64 x : xs) EXPECT_EQ(std::bit_cast<u64>(f.mine(x)), std::bit_cast<u64>(f.ref(x))) << f.name << " " << x;
  EXPECT_EQ(c_Atan2(1, -1), std::atan2(1.0, -1.0));
  EXPECT_EQ(c_Hypot(3, 4), 5);
  EXPECT_EQ(c_Fma(2, 3, 4), 10);
  EXPECT_EQ(c_Nextafter(1, 2), std::nextafter(1.0, 2.0));
}

TEST(CmathNames, DocumentedDifferences) {
  EXPECT_FALSE(c_Isnan(___PlsINF));
  EXPECT_TRUE(c_Isnan(___NAN));
  // Halves round away from zero, so -2.5 gives -3 and not the even -2.
  EXPECT_EQ(c_Round(-2.5), -3);
  EXPECT_EQ(c_Lround(2.5), 3);
  EXPECT_EQ(c_Lround(-2.5), -3);
  i32 e = 0;
  // 8 = 0.5 * 2^4, so the fraction 0.5 (in [0.5, 1)) is returned and the exponent 4 goes to e.
  EXPECT_EQ(c_Frexp(8, &e), 0.5);
  EXPECT_EQ(e, 4);
  EXPECT_EQ(c_Ldexp(0.5, 4), 8);
  f64 ip;
  EXPECT_EQ(c_Modf(3.25, &ip), 0.25);
  EXPECT_EQ(ip, 3);
  i32 quo;
  // 7 / 2 = 3.5 rounds to the even quotient 4, so the remainder is 7 - 4 * 2 = -1.
  EXPECT_EQ(c_Remquo(7, 2, &quo), -1);
  EXPECT_EQ(std::bit_cast<u64>(c_Nan("anything")), std::bit_cast<u64>(c_Nan("")));
  EXPECT_EQ(std::bit_cast<u64>(c_Nan(nullptr)), 0x7FF8000000000000u);
}

TEST(CmathNames, LroundOutsideRangeIsDefined) {
  // Values beyond the i32 range saturate at its limits, and NaN gives 0.
  EXPECT_EQ(c_Lround(3e9), INT32_MAX);
  EXPECT_EQ(c_Lround(-3e9), INT32_MIN);
  EXPECT_EQ(c_Lround(___NAN), 0);
}

}  // namespace
