#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "runtime/number_text.h"
#include "scalar/bessel_integer.h"
#include "scalar/bessel_modified.h"
#include "scalar/bessel_real.h"
#include "scalar/spherical_bessel_airy.h"
#include "tests/runtime/console_capture.h"
#include "tests/scalar/accuracy_map.h"

using namespace scalar_test;

namespace {

const MapRow kBesselMap[] = {
#include "tests/scalar/bessel_reference.inc"
};

#define UNARY(f) {#f, [](f64 x, f64, f64, f64) { return f(x); }}
#define BINARY(f) {#f, [](f64 x, f64 y, f64, f64) { return f(x, y); }}
#define WITH_I64(f) {#f, [](f64 x, f64 n, f64, f64) { return f(x, AsI64(n)); }}

const EvaluatorTable4& BesselFunctions() {
  static const EvaluatorTable4 table = {
      WITH_I64(rBesselJn), WITH_I64(rBesselJnD), WITH_I64(rBesselJnD2), UNARY(rBessel_I0), UNARY(rBesselK0),
      UNARY(rBesselK0Rat), UNARY(rBesselK1Rat),
      BINARY(rBesselJnu), BINARY(rBesselJnuD), BINARY(rBesselJnuD2), BINARY(rBesselYnuDefinitive),
      WITH_I64(rBesselYn), BINARY(rBesselYnu), BINARY(rBesselYnuCloseIntegers), BINARY(rBesselYnuD),
      BINARY(rBesselYnuSmallTemme),
      // the mean over n -+ 1e-6 minus Y_n: the mean's own curvature term in the order
      {"rBesselYnuCloseIntegers-rBesselYn",
       [](f64 x, f64 n, f64, f64) { return rBesselYnuCloseIntegers(x, n) - rBesselYn(x, AsI64(n)); }},
      WITH_I64(rBesselIn), BINARY(rBesselInuDefinitive),
      {"rBesselInuSeries", [](f64 x, f64 nu, f64, f64) { return rBesselInuSeries(x, nu, nullptr); }},
      BINARY(rBesselInuAsymp), BINARY(rBesselInuThroughMultiplication), BINARY(rBesselKnuDefinitive),
      {"rBesselKnuAsympt", [](f64 x, f64 nu, f64 n, f64) { return rBesselKnuAsympt(x, nu, static_cast<u32>(n)); }},
      BINARY(rBessel_Knu), WITH_I64(rBesselKnSeries),
      UNARY(rBessel_j0), UNARY(rBessel_j0D), UNARY(rBessel_j1), UNARY(rBessel_j1D), UNARY(rBessel_j2),
      BINARY(rBessel_jnu), WITH_I64(rBessel_jnu_series), UNARY(rBessel_y0), UNARY(rBessel_y0D), UNARY(rBessel_y1),
      UNARY(rBessel_y1D), UNARY(rBessel_y2), UNARY(rBessel_y2D), BINARY(rBessel_ynu), WITH_I64(rBessel_ynu_series),
      UNARY(rAi), UNARY(rBi),
  };
  return table;
}

// The routines that report on the console write one line per call: gathered and dropped here.
TEST(BesselAccuracy, EveryRoutineWithinItsToleranceOnBothSidesOfEveryRegionBoundary) {
  vo_test::PipeConsole console;
  CheckAccuracyMap(kBesselMap, BesselFunctions());
}

// Y_nu at and next to integer orders, and the mean over nu -+ 1e-6 there: the rows of the
// regions "nu=n..." carry the scale |Y| (1 + condition number), so the condition number of each
// row is scale/|Y| - 1. Printed per routine and region: the worst relative error over all rows
// and over the well-conditioned ones (condition below 10), which stay within 1e-13. The mean
// differs from Y_n itself by its curvature in the order, (1e-12/2) d^2Y/dnu^2 (the last
// column, relative to Y_n): the rows of that difference show it is that term and no lost digit.
TEST(BesselAccuracy, SecondKindAtAndNextToIntegerOrders) {
  struct Worst {
    f64 relative = 0, wellConditioned = 0, curvature = 0;
  };
  std::map<std::pair<std::string, std::string>, Worst> worst;
  for (const MapRow& r : kBesselMap) {
    if (std::string(r.region).rfind("nu=n", 0) != 0) continue;
    const std::string function = r.function;
    const f64 got = BesselFunctions().at(function)(r.x, r.y, r.z, r.w);
    const bool difference = function == "rBesselYnuCloseIntegers-rBesselYn";
    const f64 size = std::fabs(difference ? rBesselYn(r.x, AsI64(r.y)) : r.expected);
    const f64 relative = std::fabs(got - r.expected) / size;
    Worst& w = worst[{function, r.region}];
    w.relative = std::fmax(w.relative, relative);
    if (difference) w.curvature = std::fmax(w.curvature, std::fabs(r.expected) / size);
    if (r.scale / size - 1 < 10) {
      w.wellConditioned = std::fmax(w.wellConditioned, relative);
      EXPECT_LE(relative, 1e-13) << function << "(" << r.x << ", " << r.y << ") = " << got << ", want " << r.expected;
    }
  }
  ASSERT_FALSE(worst.empty());
  std::printf("  %-34s %-16s %12s %14s %12s\n", "routine", "region", "worst rel", "rel (cond<10)", "mean - Y_n");
  for (const auto& [key, w] : worst)
    std::printf("  %-34s %-16s %12.2e %14.2e %12.2e\n", key.first.c_str(), key.second.c_str(), w.relative,
                w.wellConditioned, w.curvature);
}

// The faults of the original methods, each at a point where it showed (values from mpmath).
TEST(BesselMends, FormerlyWrongValuesNowKeepTheirDigits) {
  const struct {
    const char* what;
    f64 got, want, tolerance;
  } cases[] = {
      // the scaled start values underflowed from x of about 106 on: J_50(200) came out 0
      {"rBesselJn(200, 50)", rBesselJn(200, 50), 0x1.0120fbb7054fdp-6, 64},
      // past x = 1533.7 the recurrence start fell to order 9 and the series hit its term cap
      {"rBesselJn(2000, 9)", rBesselJn(2000, 9), 0x1.0e7b08d5f6f35p-6, 64},
      // Miller's start order 20 sqrt(nu) lay too close to x for low orders
      {"rBesselJnu(100, 20.5)", rBesselJnu(100, 20.5), 0x1.4a55157df1d9fp-4, 64},
      // the band between the Hankel limit and L2(x) - 1 gave exactly 0
      {"rBesselJnu(100, 15.5)", rBesselJnu(100, 15.5), 0x1.017087104db22p-4, 64},
      // from x = 181 on S(x) turned negative and the power series cancelled to nothing
      {"rBesselJnu(300, 200.5)", rBesselJnu(300, 200.5), -0x1.3744a949343eap-5, 256},
      // negative orders past the Hankel limit settled on the wrong solution
      {"rBesselYnuDefinitive(12, -2.3)", rBesselYnuDefinitive(12, -2.3), 0x1.27c4372a87e4dp-3, 64},
      // 10 <= x < 14 reached only about 5e-7
      {"rBesselYn(12.5, 2)", rBesselYn(12.5, 2), 0x1.2c3cb7dcbe11dp-3, 64},
      // at order 0 Temme's coefficients were 0/0
      {"rBesselYnuSmallTemme(1, 0)", [] {
         vo_test::PipeConsole console;
         return rBesselYnuSmallTemme(1, 0);
       }(), 0x1.6980226f358dfp-4, 16},
      // the reflection formula of K subtracts values near e^x/sqrt(2 pi x): nothing was left at x = 30
      {"rBessel_Knu(30, 2.7)", rBessel_Knu(30, 2.7), 0x1.b0e6de330c92fp-46, 64},
      // just above the 0.001 switch the closed form of j_2 was 1% off
      {"rBessel_j2(0.0011)", rBessel_j2(0.0011), 0x1.5a75ee28ae4c8p-24, 16},
      // the mean over nu -+ 1e-6 inherited the reflection's divisor sin(nu pi) of about 3e-6
      {"rBesselYnuCloseIntegers(5, 2)", rBesselYnuCloseIntegers(5, 2), 0x1.787c9e62f8981p-2, 64},
      {"rBesselYnuCloseIntegers(3, 1)", rBesselYnuCloseIntegers(3, 1), 0x1.4c7773d14f59cp-2, 64},
      // the reflection formula's divisor sin(nu pi) is 0 at an integer order: Y_0(1) was NaN
      {"rBesselYnu(1, 0)", rBesselYnu(1, 0), 0x1.6980226f358dfp-4, 16},
      // order 0 of the series lacked -1/x: (-1)!! is 1
      {"rBessel_ynu_series(2, 0)", rBessel_ynu_series(2, 0), 0x1.aa22657537205p-3, 64},
  };
  for (const auto& c : cases) EXPECT_TRUE(WithinTolerance(c.got, c.want, c.tolerance)) << c.what;
}

TEST(BesselConventions, DomainEdgesAndPoles) {
  const f64 n = kNaN;
  const struct {
    const char* what;
    f64 got, want;
  } cases[] = {
      {"rBesselJn(0, 0)", rBesselJn(0, 0), 1},
      {"rBesselJn(0, 3)", rBesselJn(0, 3), 0},
      {"rBesselJnu(0, 0)", rBesselJnu(0, 0), 1},
      {"rBesselJnu(0, 2.5)", rBesselJnu(0, 2.5), 0},
      {"rBesselJnu(0, -2)", rBesselJnu(0, -2), 0},
      {"rBesselJnu(0, -2.5): J_-2.5 has a pole at 0", rBesselJnu(0, -2.5), n},
      {"rBesselJnu(-1, 1)", rBesselJnu(-1, 1), n},
      {"rBesselYnuDefinitive(-1, 1)", rBesselYnuDefinitive(-1, 1), n},
      {"rBesselYnuDefinitive(0, 2)", rBesselYnuDefinitive(0, 2), n},
      {"rBesselYnuDefinitive(0, 0.5)", rBesselYnuDefinitive(0, 0.5), n},
      {"rBesselYnu(0, 2): the pole at 0 of an integer order", rBesselYnu(0, 2), n},
      {"rBesselYnu(0, 2.5)", rBesselYnu(0, 2.5), n},
      {"rBesselYnuSmallTemme(1, 0.6)", rBesselYnuSmallTemme(1, 0.6), n},
      {"rBesselYnuSmallTemme(2.5, 0.3)", rBesselYnuSmallTemme(2.5, 0.3), n},
      {"rBesselJnD(1, INT64_MAX): no neighbouring order", rBesselJnD(1, INT64_MAX), n},
      {"rBessel_I0(0)", rBessel_I0(0), 1},
      {"rBessel_I0(-1)", rBessel_I0(-1), n},
      {"rBesselK0(0)", rBesselK0(0), n},
      {"rBesselK0Rat(0.99)", rBesselK0Rat(0.99), n},
      {"rBesselK1Rat(0.5)", rBesselK1Rat(0.5), n},
      {"rBesselK0Rat(800): underflow, not a failure", rBesselK0Rat(800), 0},
      {"rBesselIn(-1, 2)", rBesselIn(-1, 2), n},
      {"rBesselInuDefinitive(0, 0)", rBesselInuDefinitive(0, 0), 1},
      {"rBesselInuDefinitive(0, 2)", rBesselInuDefinitive(0, 2), 0},
      {"rBesselInuDefinitive(0, -0.5)", rBesselInuDefinitive(0, -0.5), n},
      {"rBesselInuDefinitive(1, NaN): no longer 0", rBesselInuDefinitive(1, n), n},
      {"rBesselKnuDefinitive(1, NaN): no longer 0", rBesselKnuDefinitive(1, n), n},
      {"rBesselKnuDefinitive(0, 1)", rBesselKnuDefinitive(0, 1), n},
      {"rBesselInuThroughMultiplication(-1, 0)", rBesselInuThroughMultiplication(-1, 0), n},
      {"rBesselKnSeries(0, 2)", rBesselKnSeries(0, 2), n},
      {"rBessel_jnu(0, 1)", rBessel_jnu(0, 1), n},
      {"rBessel_ynu(0, 1)", rBessel_ynu(0, 1), n},
      {"rBessel_jnu_series(0, 1)", rBessel_jnu_series(0, 1), n},
      {"rBessel_jnu_series(1, -1)", rBessel_jnu_series(1, -1), n},
      {"rBessel_ynu_series(-1, 1)", rBessel_ynu_series(-1, 1), n},
      {"rBessel_j0(0)", rBessel_j0(0), 1},
      {"rBessel_j1(0)", rBessel_j1(0), 0},
      {"rBessel_j2(0)", rBessel_j2(0), 0},
      {"rBessel_j1D(0): the limit, not 0/0", rBessel_j1D(0), 1.0 / 3},
      {"rBessel_y0(0)", rBessel_y0(0), -kInf},
      // orders far beyond x: J underflows, Y and K overflow, in a few steps
      {"rBesselJnu(1, 1e300)", rBesselJnu(1, 1e300), 0},
      {"rBesselYnuDefinitive(1, 1e300)", rBesselYnuDefinitive(1, 1e300), -kInf},
      {"rBesselInuDefinitive(1, 1e300)", rBesselInuDefinitive(1, 1e300), 0},
      {"rBesselKnuDefinitive(1, 1e300)", rBesselKnuDefinitive(1, 1e300), kInf},
  };
  vo_test::PipeConsole console;
  for (const auto& c : cases) EXPECT_TRUE(SameValue(c.got, c.want)) << c.what;
}

// Every routine answers NaN for a NaN argument, and an infinite argument or order in bounded
// time with NaN or the limit.
TEST(BesselConventions, NaNAndInfiniteArgumentsEndPromptly) {
  vo_test::PipeConsole console;
  for (const auto& [name, f] : BesselFunctions()) {
    EXPECT_TRUE(std::isnan(f(kNaN, 2, 10, 0))) << name << " NaN argument";
    for (f64 x : {kInf, -kInf}) {
      const f64 v = f(x, 2, 10, 0);
      EXPECT_TRUE(std::isnan(v) || std::isinf(v) || v == 0) << name << "(" << x << ")";
    }
  }
  const char* realOrders[] = {"rBesselJnu", "rBesselJnuD", "rBesselJnuD2", "rBesselYnuDefinitive", "rBesselYnu",
                              "rBesselYnuCloseIntegers", "rBesselYnuD", "rBesselYnuSmallTemme",
                              "rBesselInuDefinitive", "rBesselInuSeries", "rBesselInuAsymp",
                              "rBesselInuThroughMultiplication", "rBesselKnuDefinitive", "rBesselKnuAsympt",
                              "rBessel_Knu", "rBessel_jnu", "rBessel_ynu"};
  for (const char* name : realOrders) {
    const auto& f = BesselFunctions().at(name);
    EXPECT_TRUE(std::isnan(f(2.5, kNaN, 10, 0))) << name << " NaN order";
    for (f64 nu : {kInf, -kInf}) {
      const f64 v = f(2.5, nu, 10, 0);
      EXPECT_TRUE(std::isnan(v) || std::isinf(v) || v == 0) << name << " order " << nu;
    }
  }
}

TEST(BesselConventions, SymmetriesHoldExactly) {
  for (f64 x : {0.7, 5.0, 33.0, 250.0}) {
    for (i64 n : {1, 2, 7, 40}) {
      const f64 sign = (n & 1) ? -1 : 1;
      EXPECT_EQ(rBesselJn(-x, n), sign * rBesselJn(x, n)) << x << " " << n;
      EXPECT_EQ(rBesselJn(x, -n), sign * rBesselJn(x, n)) << x << " " << n;
      EXPECT_EQ(rBesselYn(x, -n), sign * rBesselYn(x, n)) << x << " " << n;
      EXPECT_EQ(rBesselIn(x, -n), rBesselIn(x, n)) << x << " " << n;
    }
    for (f64 nu : {0.3, 2.5, 11.75}) EXPECT_EQ(rBesselKnuDefinitive(x, -nu), rBesselKnuDefinitive(x, nu));
    EXPECT_EQ(rBesselJnuD(x, 0), -rBesselJn(x, 1));
    EXPECT_EQ(rBesselJnuD2(x, 0), -rBesselJnuD(x, 1));
    EXPECT_EQ(rBesselJnD(x, 0), -rBesselJn(x, 1));
    EXPECT_EQ(rBessel_jnu(x, 0), rBessel_j0(x));
    EXPECT_EQ(rBessel_ynu(x, 0), rBessel_y0(x));
    EXPECT_EQ(rBessel_j0D(x), -rBessel_j1(x));
    EXPECT_TRUE(WithinTolerance(rBesselInuDefinitive(x, 0), rBessel_I0(x), 64)) << x;
    const f64 mu = 4 * 1.3 * 1.3;
    EXPECT_TRUE(WithinTolerance(rBesselKnuAsympt(x, 1.3, 0),
                                std::sqrt(1.5707963267948966 / x) * std::exp(-x) * (1 + (mu - 1) / (8 * x)), 4));
  }
  EXPECT_EQ(rBessel_j1(-5), -rBessel_j1(5));
  EXPECT_EQ(rBessel_j2(-5), rBessel_j2(5));
  EXPECT_EQ(rBessel_j2(-0.5), rBessel_j2(0.5));
}

// Work grows with the order and the argument only up to a cap: beyond it the answer is NaN
// at once, never a loop of billions of steps.
// Values beyond the doubles are known without the work: 0 and infinities.
TEST(BesselConventions, WorkIsBounded) {
  EXPECT_TRUE(std::isnan(rBesselJnu(1e12, 1e9)));
  EXPECT_TRUE(std::isnan(rBesselYnuDefinitive(1e12, 1e9)));
  EXPECT_TRUE(std::isfinite(rBesselJn(1e300, 7)));
  EXPECT_TRUE(std::isfinite(rBesselJn(1e15, 20000)));
  EXPECT_EQ(rBesselJnu(5e8, 1e9), 0.0);
  EXPECT_EQ(rBesselYnuDefinitive(5e8, 1e9), -kInf);
  EXPECT_EQ(rBesselInuDefinitive(1e9, 1e9), kInf);
  EXPECT_EQ(rBesselKnuDefinitive(1e9, 1e9), 0.0);
  EXPECT_EQ(rBesselKnuDefinitive(1e-3, 1e9), kInf);
  EXPECT_EQ(rBesselInuDefinitive(1e-3, 1e9), 0.0);
}

// A console line per call for the routines that report their work; the counts are written by
// the wide number writer.
std::string RealText(f64 v) {
  wch buffer[64];
  const u64 n = RealToBuffer(v, buffer, 0, 10);
  return std::string(buffer, buffer + n);
}

TEST(BesselConsole, ReportingRoutinesWriteTheirCounts) {
  {
    vo_test::PipeConsole console;
    rBesselYnuSmallTemme(1, 0.3);
    const std::string text = console.Output();
    const std::string label = " \n Iterative steps = ";
    ASSERT_EQ(text.compare(0, label.size(), label), 0) << text;
    const int count = std::stoi(text.substr(label.size()));
    EXPECT_GT(count, 3);
    EXPECT_LT(count, 40);
    EXPECT_EQ(text, label + RealText(count));
  }
  {
    vo_test::PipeConsole console;
    rBesselYnuSmallTemme(1, 0.6);
    rBesselYnuSmallTemme(2.5, 0.3);
    rBesselInuThroughMultiplication(-1, 0);
    EXPECT_EQ(console.Output(), "");
  }
  {
    vo_test::PipeConsole console;
    rBesselInuThroughMultiplication(1, 0);
    const std::string text = console.Output();
    const std::string label = "\n cycles = \n";
    ASSERT_EQ(text.compare(0, label.size(), label), 0) << text;
    EXPECT_EQ(text, label + RealText(std::stoi(text.substr(label.size()))));
  }
  {
    vo_test::PipeConsole console;
    EXPECT_EQ(rAi(0), 0.3550280538878172);
    EXPECT_EQ(rBi(0), 1.7320508075688772 * 0.3550280538878172);
    EXPECT_EQ(console.Output(), "\nk term1  = " + RealText(100) + "\nk term2  = " + RealText(100) +
                                    "\nk term1  = " + RealText(100));
  }
  {
    // Far from 0 no Maclaurin term is summed: the lines say 0.
    vo_test::PipeConsole console;
    rAi(-30);
    rBi(30);
    EXPECT_EQ(console.Output(), "\nk term1  = " + RealText(0) + "\nk term2  = " + RealText(0) + "\nk term1  = " +
                                    RealText(0));
  }
}

}  // namespace
