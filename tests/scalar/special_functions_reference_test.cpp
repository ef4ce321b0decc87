// Every routine of the Gamma, Beta, incomplete Gamma and Beta, factorial and error-function
// families against mpmath on dense grids of its domain. Each row carries its own tolerance:
// a few eps times (1 + the condition number of the routine at that point), so that the
// tolerance is tight wherever the function is well conditioned. The figures of each routine
// (its worst relative error, the worst where the condition number is below 10, the worst error
// in units of eps (1 + condition), and the worst absolute error, the measure of the fast
// approximations) are printed as one table by the last test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "scalar/beta.h"
#include "scalar/error_functions.h"
#include "scalar/exponential_integrals.h"
#include "scalar/factorials.h"
#include "scalar/gamma.h"
#include "scalar/incomplete_gamma_beta.h"

namespace {

// Quiet NaN, used where a row or call needs an undefined value.
constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();
constexpr f64 kInf = std::numeric_limits<f64>::infinity();
// 2^-52 is the spacing of doubles just above 1, the unit in which every tolerance and figure below
// is expressed.
constexpr f64 kEps = 0x1p-52;

// One reference point: the routine's name as found in Evaluators(), up to three arguments (a
// routine ignores those it does not take), the expected value, an allowance of tolerance_eps units
// of eps relative to |expected| plus tolerance_abs, and the condition number, which is used only
// for the figures.
struct Row {
  const char* function;
  f64 x, y, z;
  f64 expected;
  f64 tolerance_eps;
  f64 tolerance_abs;
  f64 condition;
};

// One reference point of the two-point incomplete Beta forms, which take two x values and two
// parameters and so do not fit into Row.
struct Row4 {
  const char* function;
  f64 x1, x2, a, b;
  f64 expected;
  f64 tolerance_eps;
  f64 tolerance_abs;
  f64 condition;
};

// The initializers of each table are the contents of the included .inc file.
constexpr Row kGammaRows[] = {
#include "tests/scalar/special_gamma_reference.inc"
};
constexpr Row kFactorialRows[] = {
#include "tests/scalar/special_factorial_reference.inc"
};
constexpr Row kIncompleteRows[] = {
#include "tests/scalar/special_incomplete_reference.inc"
};
constexpr Row4 kIncompleteRows4[] = {
#include "tests/scalar/special_incomplete_reference2.inc"
};
constexpr Row kErrorRows[] = {
#include "tests/scalar/special_error_reference.inc"
};

// Integer parameters travel in the rows as doubles; the cast truncates toward zero, so the table
// must hold them as whole numbers.
i64 I(f64 v) { return static_cast<i64>(v); }
u64 U(f64 v) { return static_cast<u64>(v); }

// The console diagnostics of rEn (its step count) go to a sink while the tables run.
class QuietConsole {
 public:
  // The real stdout is duplicated before it is redirected so the destructor can restore it;
  // flushing first keeps output already buffered on the real console.
  QuietConsole() : saved_(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    const int sink = open("/dev/null", O_WRONLY);
    dup2(sink, STDOUT_FILENO);
    close(sink);
  }
  // The flush sends anything rEn buffered into the sink before the saved descriptor is put back.
  ~QuietConsole() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

using Evaluator = std::function<f64(f64, f64, f64)>;

// The table is built once on first use and shared by every test; lookup is by the exact function
// string of a row. Several names, such as rErfInv.near1, call the same routine so that a separate
// grid keeps its own figures.
const std::map<std::string, Evaluator>& Evaluators() {
  static const std::map<std::string, Evaluator> table = {
      {"rGammaLn", [](f64 x, f64, f64) { return rGammaLn(x); }},
      {"rGamma", [](f64 x, f64, f64) { return rGamma(x); }},
      {"r1DivGamma", [](f64 x, f64, f64) { return r1DivGamma(x); }},
      {"rGammaT1", [](f64 x, f64, f64) { return rGammaT1(x); }},
      {"rGammaLnT1", [](f64 x, f64, f64) { return rGammaLnT1(x); }},
      {"r1DivGammaT1", [](f64 x, f64 n, f64) { return r1DivGammaT1(x, I(n)); }},
      {"rPsi0", [](f64 x, f64, f64) { return rPsi0(x); }},
      {"rPsi1", [](f64 x, f64, f64) { return rPsi1(x); }},
      {"rGammaD", [](f64 x, f64, f64) { return rGammaD(x); }},
      {"rGammaD2", [](f64 x, f64, f64) { return rGammaD2(x); }},
      {"rBeta", [](f64 a, f64 b, f64) { return rBeta(a, b); }},
      {"rBetaLn", [](f64 a, f64 b, f64) { return rBetaLn(a, b); }},
      {"rBeta3Ln", [](f64 a, f64 b, f64 c) { return rBeta3Ln(a, b, c); }},
      {"rBetaMultiLn",
       [](f64 a, f64 b, f64 c) {
         // rBetaMultiLn takes a count and an array, so the three arguments are packed into one.
         const f64 values[3] = {a, b, c};
         return rBetaMultiLn(3, values);
       }},
      {"rPochhammer", [](f64 x, f64 n, f64) { return rPochhammer(x, I(n)); }},
      {"rPochhammerLn", [](f64 x, f64 n, f64) { return rPochhammerLn(x, I(n)); }},
      {"rFactorial", [](f64 n, f64, f64) { return rFactorial(I(n)); }},
      {"rFactorialLn", [](f64 n, f64, f64) { return rFactorialLn(I(n)); }},
      {"rDoubleFactorial", [](f64 n, f64, f64) { return rDoubleFactorial(I(n)); }},
      {"rDoubleFactorialLn", [](f64 n, f64, f64) { return rDoubleFactorialLn(I(n)); }},
      {"rBinomial", [](f64 x, f64 k, f64) { return rBinomial(x, I(k)); }},
      {"rBinomialLn", [](f64 x, f64 k, f64) { return rBinomialLn(x, I(k)); }},
      {"riBinomial", [](f64 n, f64 k, f64) { return riBinomial(I(n), I(k)); }},
      {"riCatalanNumber", [](f64 n, f64, f64) { return riCatalanNumber(I(n)); }},
      {"riCentralBinomial", [](f64 n, f64, f64) { return riCentralBinomial(I(n)); }},
      {"riCountMultisets", [](f64 n, f64 k, f64) { return riCountMultisets(U(n), U(k)); }},
      {"rMulByFact", [](f64 x, f64 n, f64) { return rMulByFact(x, U(n)); }},
      {"rDivByFact", [](f64 x, f64 n, f64) { return rDivByFact(x, U(n)); }},
      {"rMulByFactLn", [](f64 x, f64 n, f64) { return rMulByFactLn(x, U(n)); }},
      {"rDivByFactLn", [](f64 x, f64 n, f64) { return rDivByFactLn(x, U(n)); }},
      {"rGammaIncP", [](f64 a, f64 x, f64) { return rGammaIncP(a, x); }},
      {"rGammaIncQ", [](f64 a, f64 x, f64) { return rGammaIncQ(a, x); }},
      {"rGammaIncLower", [](f64 a, f64 x, f64) { return rGammaIncLower(a, x); }},
      {"rGammaIncUpper", [](f64 a, f64 x, f64) { return rGammaIncUpper(a, x); }},
      {"rGammaIncPInv", [](f64 a, f64 p, f64) { return rGammaIncPInv(a, p); }},
      {"rBetaInc", [](f64 x, f64 a, f64 b) { return rBetaInc(x, a, b); }},
      {"rBetaIncReg", [](f64 x, f64 a, f64 b) { return rBetaIncReg(x, a, b); }},
      {"rBetaIncRegInv", [](f64 p, f64 a, f64 b) { return rBetaIncRegInv(p, a, b); }},
      {"rErf", [](f64 x, f64, f64) { return rErf(x); }},
      {"rErfc", [](f64 x, f64, f64) { return rErfc(x); }},
      {"rErfFast", [](f64 x, f64, f64) { return rErfFast(x); }},
      {"rErfcFast", [](f64 x, f64, f64) { return rErfcFast(x); }},
      {"rErfInv", [](f64 x, f64, f64) { return rErfInv(x); }},
      {"rErfInv.near1", [](f64 x, f64, f64) { return rErfInv(x); }},
      {"rErfInvFast", [](f64 x, f64, f64) { return rErfInvFast(x); }},
      {"rErfInvFast.tail", [](f64 x, f64, f64) { return rErfInvFast(x); }},
      {"rErfA", [](f64 x, f64, f64) { return rErfA(x); }},
      {"rErfcA", [](f64 x, f64, f64) { return rErfcA(x); }},
      {"rErfD", [](f64 x, f64, f64) { return rErfD(x); }},
      {"rErfD2", [](f64 x, f64, f64) { return rErfD2(x); }},
      {"rErfcD", [](f64 x, f64, f64) { return rErfcD(x); }},
      {"rErfcD2", [](f64 x, f64, f64) { return rErfcD2(x); }},
      {"rErfi", [](f64 x, f64, f64) { return rErfi(x); }},
      {"rErfiD", [](f64 x, f64, f64) { return rErfiD(x); }},
      {"rErfiD2", [](f64 x, f64, f64) { return rErfiD2(x); }},
      {"rDawson", [](f64 x, f64, f64) { return rDawson(x); }},
      {"rDawsonD", [](f64 x, f64, f64) { return rDawsonD(x); }},
      {"rDawsonD2", [](f64 x, f64, f64) { return rDawsonD2(x); }},
      {"rDawsonD3", [](f64 x, f64, f64) { return rDawsonD3(x); }},
      {"rDawsonRa5", [](f64 x, f64, f64) { return rDawsonRa5(x); }},
      {"rFaddeevaIw", [](f64 x, f64, f64) { return rFaddeevaIw(x); }},
      {"rFaddeevaIwD", [](f64 x, f64, f64) { return rFaddeevaIwD(x); }},
      {"rHilbertTransformOfGaussian", [](f64 x, f64, f64) { return rHilbertTransformOfGaussian(x); }},
      {"rE_1", [](f64 x, f64, f64) { return rE_1(x); }},
      {"rEn", [](f64 x, f64 n, f64) { return rEn(x, U(n)); }},
      {"rEinSeries", [](f64 x, f64, f64) { return rEinSeries(x, nullptr); }},
      {"rSineIntegral", [](f64 x, f64, f64) { return rSineIntegral(x); }},
      {"rCosineIntegral", [](f64 x, f64, f64) { return rCosineIntegral(x); }},
  };
  return table;
}

// The worst figures of one routine over its rows.
struct Figures {
  // Rows counted, whether or not they were finite.
  int rows = 0;
  f64 worst_relative = 0;
  f64 worst_well_conditioned = 0;  // among the rows with a condition number below 10
  f64 worst_scaled = 0;            // |error| / (eps |f| (1 + condition))
  f64 worst_absolute = 0;
};

// The map lives for the whole process and every Check call adds to it, so the figures accumulate
// across tests until the Figures test clears them.
std::map<std::string, Figures>& AllFigures() {
  static std::map<std::string, Figures> figures;
  return figures;
}

::testing::AssertionResult Check(const char* function, f64 got, f64 want, f64 tolerance_eps, f64 tolerance_abs,
                                 f64 condition) {
  const f64 error = std::fabs(got - want);
  // For example tolerance_eps 4 and want 2 allow 4 * 2^-52 * 2 = 2^-49, about 1.8e-15, plus the
  // absolute term.
  const f64 allowed = tolerance_eps * kEps * std::fabs(want) + tolerance_abs;
  // operator[] creates zeroed figures the first time a name is seen.
  Figures& f = AllFigures()[function];
  ++f.rows;
  // A non-finite result still counts as a row but leaves the worst errors unchanged; a NaN result
  // makes error NaN, which fails the comparison below.
  if (std::isfinite(got)) {
    const f64 relative = error / std::fabs(want);
    f.worst_relative = std::max(f.worst_relative, relative);
    if (condition < 10) f.worst_well_conditioned = std::max(f.worst_well_conditioned, relative);
    // A relative error of 4.4e-16 with condition 1 scores 4.4e-16 / (2.2e-16 * 2) = 1.
    f.worst_scaled = std::max(f.worst_scaled, relative / (kEps * (1 + condition)));
    f.worst_absolute = std::max(f.worst_absolute, error);
  }
  if (error <= allowed) return ::testing::AssertionSuccess();
  // Hexfloat prints the exact bits of both values; the error is then given in units of eps times
  // |want| to compare with tolerance_eps.
  return ::testing::AssertionFailure() << std::hexfloat << "got " << got << " want " << want << std::defaultfloat
                                       << " (" << error / (kEps * std::fabs(want)) << " eps, allowed "
                                       << tolerance_eps << ")";
}

// rEn writes its step count to the console whenever it takes its continued fraction.
f64 Evaluate(const Evaluator& f, const Row& r) {
  // Only rEn rows pay for the redirection; QuietConsole stays alive until the call returns, so its
  // output is covered.
  if (std::string(r.function) != "rEn") return f(r.x, r.y, r.z);
  QuietConsole quiet;
  return f(r.x, r.y, r.z);
}

// The array size is a template parameter, so one function serves every table by reference without
// copying.
template <size_t N>
void CheckRows(const Row (&rows)[N]) {
  for (const Row& r : rows) {
    const auto it = Evaluators().find(r.function);
    // An unknown name aborts this CheckRows call, and the rest of that table is skipped.
    ASSERT_NE(it, Evaluators().end()) << r.function;
    EXPECT_TRUE(Check(r.function, Evaluate(it->second, r), r.expected, r.tolerance_eps, r.tolerance_abs,
                      r.condition))
        << r.function << "(" << std::hexfloat << r.x << ", " << r.y << ", " << r.z << ")";
  }
}

// Row4 entries are sent by name: rBetaIncReg2 rows to that routine, every other name to rBetaInc2.
void CheckIncomplete() {
  CheckRows(kIncompleteRows);
  for (const Row4& r : kIncompleteRows4) {
    const f64 got = std::string(r.function) == "rBetaIncReg2" ? rBetaIncReg2(r.x1, r.x2, r.a, r.b)
                                                              : rBetaInc2(r.x1, r.x2, r.a, r.b);
    EXPECT_TRUE(Check(r.function, got, r.expected, r.tolerance_eps, r.tolerance_abs, r.condition))
        << r.function << "(" << std::hexfloat << r.x1 << ", " << r.x2 << ", " << r.a << ", " << r.b << ")";
  }
}

// Each family runs as its own test, so a failure shows which table it came from.
TEST(SpecialFunctionTables, GammaFamily) { CheckRows(kGammaRows); }
TEST(SpecialFunctionTables, Factorials) { CheckRows(kFactorialRows); }
TEST(SpecialFunctionTables, IncompleteGammaAndBeta) { CheckIncomplete(); }
TEST(SpecialFunctionTables, ErrorFunctionsAndIntegrals) { CheckRows(kErrorRows); }

// All tables once more, with the figures of every routine printed as one table.
TEST(SpecialFunctionTables, Figures) {
  // Clearing first keeps the rows already checked by the earlier tests from being counted twice.
  AllFigures().clear();
  CheckRows(kGammaRows);
  CheckRows(kFactorialRows);
  CheckIncomplete();
  CheckRows(kErrorRows);
  // The header columns follow the order of the fields printed for each routine below.
  std::printf("%-28s %5s %12s %16s %14s %12s\n", "routine", "rows", "worst rel", "rel (cond<10)", "eps(1+cond)",
              "worst abs");
  // std::map walks the names in sorted order, so the table comes out alphabetically.
  for (const auto& [name, f] : AllFigures())
    std::printf("%-28s %5d %12.2e %16.2e %14.1f %12.2e\n", name.c_str(), f.rows, f.worst_relative,
                f.worst_well_conditioned, f.worst_scaled, f.worst_absolute);
}

}  // namespace
