// The complex scalar functions against mpmath: every export of the elementary and auxiliary
// functions on a grid that crosses both sides of every branch cut, with a tolerance of a few
// units of rounding plus twice the function's condition at the point. The test prints the
// worst relative error of each function.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "complex/complex.h"
#include "complex/complex_auxiliary.h"
#include "complex/complex_elementary.h"
#include "complex/vectors.h"
#include "tests/complex/complex_reference_check.h"

namespace {

using complex_test::ArgRow;
using complex_test::kInf;
using complex_test::kNaN;
using complex_test::UnaryRow;

#include "tests/complex/complex_reference.inc"

using Unary = COMPLEX* (*)(COMPLEX*);
using WithArguments = std::function<COMPLEX(COMPLEX, f64, f64, f64)>;

u64 U(f64 v) { return static_cast<u64>(v); }
i64 I(f64 v) { return static_cast<i64>(v); }

// The in-place function overwrites the copy z, and its returned address is dereferenced for the
// result.
COMPLEX Call(Unary f, COMPLEX z) { return *f(&z); }

// Maps the names used in kUnaryRows to one-operand in-place functions; the table is built once on
// the first call and a reference to it is returned each time. ccLog and ccLog1p take a branch
// argument and are wrapped with branch 0 to fit the Unary signature.
const std::map<std::string, Unary>& UnaryFunctions() {
  static const std::map<std::string, Unary> table = {
      {"ccExp", ccExp},     {"ccExpm1", ccExpm1}, {"ccSin", ccSin},     {"ccCos", ccCos},     {"ccTan", ccTan},
      {"ccCot", ccCot},     {"ccSinh", ccSinh},   {"ccCosh", ccCosh},   {"ccTanh", ccTanh},   {"ccCoth", ccCoth},
      {"ccAsin", ccAsin},   {"ccAcos", ccAcos},   {"ccAtan", ccAtan},   {"ccAcot", ccAcot},   {"ccAsinh", ccAsinh},
      {"ccAcosh", ccAcosh}, {"ccAtanh", ccAtanh}, {"ccAcoth", ccAcoth}, {"ccLogD", ccLogD},
      {"ccLog", [](COMPLEX* z) { return ccLog(z, 0); }},
      {"ccLog1p", [](COMPLEX* z) { return ccLog1p(z, 0); }},
  };
  return table;
}

// Adapts each function to the shape (z, a, b, c): every entry takes only the parameters it needs
// and ignores the rest. Integer parameters pass through U or I, a pair a, b forms a second complex
// operand, and real results are wrapped in COMPLEX. The triangle and ellipse functions ignore z
// entirely.
const std::map<std::string, WithArguments>& ArgumentFunctions() {
  static const std::map<std::string, WithArguments> table = {
      {"ccLog", [](COMPLEX z, f64 a, f64, f64) { return *ccLog(&z, I(a)); }},
      {"ccLog1p", [](COMPLEX z, f64 a, f64, f64) { return *ccLog1p(&z, I(a)); }},
      {"ccLogA", [](COMPLEX z, f64 a, f64, f64) { return *ccLogA(&z, I(a)); }},
      {"ccLogAD", [](COMPLEX z, f64 a, f64 b, f64) { return *ccLogAD(&z, I(a), I(b)); }},
      {"ccSqrt", [](COMPLEX z, f64 a, f64, f64) { return *ccSqrt(&z, U(a)); }},
      {"ccSqrtA", [](COMPLEX z, f64 a, f64, f64) { return *ccSqrtA(&z, U(a)); }},
      {"ccSqrtD", [](COMPLEX z, f64 a, f64, f64) { return *ccSqrtD(&z, U(a)); }},
      {"ccCbrt", [](COMPLEX z, f64 a, f64, f64) { return *ccCbrt(&z, I(a)); }},
      {"ccCbrtA", [](COMPLEX z, f64 a, f64, f64) { return *ccCbrtA(&z, I(a)); }},
      {"ccCbrtD", [](COMPLEX z, f64 a, f64, f64) { return *ccCbrtD(&z, I(a)); }},
      {"ccrSqrt", [](COMPLEX z, f64 a, f64 b, f64) { return *ccrSqrt(&z, a, U(b)); }},
      {"ccrCbrt", [](COMPLEX z, f64 a, f64 b, f64) { return *ccrCbrt(&z, a, U(b)); }},
      {"ccrRoot", [](COMPLEX z, f64 a, f64 b, f64 c) { return *ccrRoot(&z, a, U(b), U(c)); }},
      {"ccPower", [](COMPLEX z, f64 a, f64 b, f64) {
         // The exponent is the complex number a + bi from the row.
         const COMPLEX w(a, b);
         return *ccPower(&z, &w);
       }},
      {"ccrPower", [](COMPLEX z, f64 a, f64, f64) { return *ccrPower(&z, a); }},
      {"cciPower", [](COMPLEX z, f64 a, f64, f64) { return *cciPower(&z, I(a)); }},
      {"cciArgPower", [](COMPLEX z, f64 a, f64, f64) { return *cciArgPower(&z, I(a)); }},
      {"ccrArgPower", [](COMPLEX z, f64 a, f64, f64) { return *ccrArgPower(&z, a); }},
      {"ccRootOfUnity", [](COMPLEX z, f64 a, f64 b, f64) { return *ccRootOfUnity(&z, U(a), U(b)); }},
      {"ccRootOfMinusOne", [](COMPLEX z, f64 a, f64 b, f64) { return *ccRootOfMinusOne(&z, U(a), U(b)); }},
      {"ccUnity", [](COMPLEX z, f64 a, f64, f64) { return *ccUnity(&z, a); }},
      {"ccMagArg", [](COMPLEX z, f64 a, f64 b, f64) { return *ccMagArg(&z, a, b); }},
      {"ciAbsPower", [](COMPLEX z, f64 a, f64, f64) { return COMPLEX(ciAbsPower(&z, I(a)), 0.0); }},
      {"crAbsPower", [](COMPLEX z, f64 a, f64, f64) { return COMPLEX(crAbsPower(&z, a), 0.0); }},
      {"ccMeanA", [](COMPLEX z, f64 a, f64 b, f64) {
         // The second value of the mean is a + bi, and the same holds for the two means below.
         const COMPLEX w(a, b);
         return *ccMeanA(&z, &w);
       }},
      {"ccMeanG", [](COMPLEX z, f64 a, f64 b, f64) {
         const COMPLEX w(a, b);
         return *ccMeanG(&z, &w);
       }},
      {"ccMeanAGM", [](COMPLEX z, f64 a, f64 b, f64) {
         const COMPLEX w(a, b);
         return *ccMeanAGM(&z, &w);
       }},
      {"ccPochhammer", [](COMPLEX z, f64 a, f64, f64) { return *ccPochhammer(&z, I(a)); }},
      {"ccMulByFact", [](COMPLEX z, f64 a, f64, f64) { return *ccMulByFact(&z, U(a)); }},
      {"ccDivByFact", [](COMPLEX z, f64 a, f64, f64) { return *ccDivByFact(&z, U(a)); }},
      {"ccExpt", [](COMPLEX z, f64 a, f64, f64) { return *ccExpt(&z, U(a)); }},
      {"ccAS4_1_51", [](COMPLEX z, f64 a, f64 b, f64 c) { return *ccAS4_1_51(&z, U(a), U(b), I(c)); }},
      {"rTriangleArea", [](COMPLEX, f64 a, f64 b, f64 c) { return COMPLEX(rTriangleArea(a, b, c)); }},
      {"rTriangleAcos", [](COMPLEX, f64 a, f64 b, f64 c) { return COMPLEX(rTriangleAcos(a, b, c)); }},
      {"rTriangleAsin", [](COMPLEX, f64 a, f64 b, f64 c) { return COMPLEX(rTriangleAsin(a, b, c)); }},
      {"rTriangleMedian", [](COMPLEX, f64 a, f64 b, f64 c) { return COMPLEX(rTriangleMedian(a, b, c)); }},
      {"rTriangleA2Centroid", [](COMPLEX, f64 a, f64 b, f64 c) { return COMPLEX(rTriangleA2Centroid(a, b, c)); }},
      {"rEllipsePerimeter", [](COMPLEX, f64 a, f64 b, f64) { return COMPLEX(rEllipsePerimeter(a, b)); }},
      {"rAbsV2", [](COMPLEX z, f64, f64, f64) {
         // The vector functions read their first vector from the parts of z.
         const VECTOR2D v(z.re, z.im);
         return COMPLEX(rAbsV2(&v));
       }},
      {"rCosAngleV2", [](COMPLEX z, f64 a, f64 b, f64) {
         // The second vector is (a, b).
         const VECTOR2D v(z.re, z.im), w(a, b);
         return COMPLEX(rCosAngleV2(&v, &w));
       }},
      {"rChordalMetricV2", [](COMPLEX z, f64 a, f64 b, f64) {
         const VECTOR2D v(z.re, z.im), w(a, b);
         return COMPLEX(rChordalMetricV2(&v, &w));
       }},
      {"rDistanceP2", [](COMPLEX z, f64 a, f64 b, f64) {
         const VECTOR2D v(z.re, z.im), w(a, b);
         return COMPLEX(rDistanceP2(&v, &w));
       }},
  };
  return table;
}

// The rounding each method may add beyond twice the condition, in eps.
f64 BaseTolerance(const std::string& name) {
  // Every method not listed gets 8 eps. Check allows (base + 2 condition) eps, so ccPower at
  // condition 3 may be off by 16 + 6 = 22 eps, while ccLog there may be off by 8 + 6 = 14.
  static const std::map<std::string, f64> table = {{"ccLogAD", 16}, {"ccPower", 16}, {"ccrPower", 16}};
  const auto it = table.find(name);
  return it == table.end() ? 8.0 : it->second;
}

// The report is declared first, so its destructor prints the per-function summary after both loops
// have run, failures included.
TEST(ComplexScalarFunctions, AgainstMpmathOnBothSidesOfTheCuts) {
  complex_test::AccuracyReport report("complex scalar functions");
  // A unary row names its point by an index into kGrid, while an argument row carries its point
  // itself.
  for (const UnaryRow& row : kUnaryRows) {
    // A row whose expected real part is NaN has no reference value and is skipped, so it adds
    // nothing to the summary.
    if (std::isnan(row.re)) continue;
    const COMPLEX z(kGrid[row.point][0], kGrid[row.point][1]);
    const auto it = UnaryFunctions().find(row.function);
    // A row naming a function that is missing from the map aborts the whole test, so each new
    // function in the tables needs an entry here.
    ASSERT_NE(it, UnaryFunctions().end()) << row.function;
    EXPECT_TRUE(report.Check(row.function, Call(it->second, z), COMPLEX(row.re, row.im), row.condition,
                             BaseTolerance(row.function)))
        << "at (" << z.re << ", " << z.im << ")";
  }
  // Both loops feed the same report, so a function listed in both tables, such as ccLog, is
  // summarized once over all of its rows.
  for (const ArgRow& row : kArgRows) {
    if (std::isnan(row.re)) continue;
    const auto it = ArgumentFunctions().find(row.function);
    ASSERT_NE(it, ArgumentFunctions().end()) << row.function;
    // The row's a, b and c are passed whether or not the adapter uses them.
    const COMPLEX got = it->second(COMPLEX(row.x, row.y), row.a, row.b, row.c);
    EXPECT_TRUE(report.Check(row.function, got, COMPLEX(row.re, row.im), row.condition, BaseTolerance(row.function)))
        << "at (" << row.x << ", " << row.y << ") with " << row.a << ", " << row.b << ", " << row.c;
  }
}

}  // namespace
