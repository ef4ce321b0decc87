// The Riemann zeta and Dirichlet eta functions, zeta - 1, Az(s) = (s - 1)(zeta(s) - 1) and its
// derivatives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/special_reals.h"
#include "scalar/bernoulli.h"
#include "scalar/zeta.h"
#include "tests/scalar/reference_check.h"

using namespace scalar_test;

namespace {

const RefCase kZetaReference[] = {
#include "tests/scalar/zeta_reference.inc"
};

#define OF_REAL(f) {#f, [](f64 s, f64, f64) { return f(s); }}

const EvaluatorTable& Zeta() {
  static const EvaluatorTable table = {
      OF_REAL(rRiemannZeta), OF_REAL(rRiemannZetaM1), OF_REAL(rDirichletEta), OF_REAL(rRiemannAz),
      {"rRiemannAzD", [](f64 s, f64 d, f64) { return rRiemannAzD(s, AsU64(d)); }},
      {"riRiemannZeta", [](f64 n, f64, f64) { return riRiemannZeta(AsI64(n)); }},
      {"riDirichletEta", [](f64 n, f64, f64) { return riDirichletEta(AsI64(n)); }},
      {"ruRiemannZetaM1", [](f64 n, f64, f64) { return ruRiemannZetaM1(AsU64(n)); }},
  };
  return table;
}

// zeta, zeta - 1 and eta on [-30, 100] and next to the pole, Az and every derivative order up
// to 30 on the range of the stored expansions, the integer forms from -1001 to 2000.
TEST(Zeta, AgreesWithMpmath) { CheckReferenceTable(kZetaReference, Zeta()); }

TEST(Zeta, StatedValues) {
  const ExactCase cases[] = {
      {"rRiemannZeta", 0, 0, 0, -0.5},
      {"rRiemannZeta", 1, 0, 0, kNaN},
      {"rRiemannZeta", -2, 0, 0, 0.0},   // the trivial zeros are exact
      {"rRiemannZeta", -24, 0, 0, 0.0},
      {"rRiemannZeta", -1e300, 0, 0, 0.0},
      {"rRiemannZeta", 47, 0, 0, 1.0},
      {"rRiemannZeta", kInf, 0, 0, 1.0},
      {"rRiemannZeta", -kInf, 0, 0, kNaN},
      {"rRiemannZeta", kNaN, 0, 0, kNaN},
      {"riRiemannZeta", 1, 0, 0, kInf},
      {"riRiemannZeta", 0, 0, 0, -0.5},
      {"riRiemannZeta", -1, 0, 0, -1.0 / 12.0},
      {"riRiemannZeta", static_cast<f64>(std::numeric_limits<i64>::min()), 0, 0, 0.0},
      {"ruRiemannZetaM1", 1, 0, 0, kInf},
      {"ruRiemannZetaM1", 0, 0, 0, -1.5},
      {"ruRiemannZetaM1", 1025, 0, 0, 0.0},
      {"rDirichletEta", 1, 0, 0, 0.6931471805599453},
      {"rDirichletEta", 0, 0, 0, 0.5},
      {"rDirichletEta", 51, 0, 0, 1.0},
      {"rDirichletEta", -2000, 0, 0, 0.0},
      {"riDirichletEta", 1, 0, 0, 0.6931471805599453},
      {"riDirichletEta", -1, 0, 0, 0.25},
      {"riDirichletEta", 0, 0, 0, 0.5},
      {"riDirichletEta", -2000, 0, 0, 0.0},
      {"rRiemannAz", 1, 0, 0, 1.0},
      {"rRiemannAz", 1035, 0, 0, 0.0},
      {"rRiemannAzD", 0.5, 31, 0, kNaN},
      {"rRiemannAzD", 100, 2, 0, kNaN},
      {"rRiemannAzD", -22.6, 0, 0, kNaN},
      {"rRiemannAzD", 2000, 5, 0, 0.0},
  };
  CheckExactTable(cases, Zeta());
  EXPECT_TRUE(WithinTolerance(rRiemannZeta(2), M_PI * M_PI / 6, 2));
  EXPECT_TRUE(WithinTolerance(rRiemannZetaM1(47), 7.105427395210853e-15, 2));
  EXPECT_TRUE(WithinTolerance(riRiemannZeta(-1), -rBernoulliNum(2) / 2, 0));
  EXPECT_EQ(rRiemannZetaM1(1.0), kInf);  // Az(1) = 1 over 0
  EXPECT_TRUE(std::isinf(rRiemannZeta(-1000.5)));
}

// Every s at or above -22.5 has Az^(0) from the same expansion as Az itself, and at each bound
// between two expansions both neighbours give the same value and derivatives.
TEST(rRiemannAzD, ExpansionsJoin) {
  for (f64 s : {-22.5, -3.7, 0.0, 1.0, 12.25, 47.5, 68.4}) EXPECT_EQ(rRiemannAzD(s, 0), rRiemannAz(s)) << s;
  for (f64 bound = -19.5; bound <= 68.5; bound += (bound < 67.5 ? 3.0 : 1.0)) {
    for (u64 d : {0u, 1u, 4u, 12u, 30u}) {
      if (bound == 68.5 && d > 1) continue;  // only Az and Az' go on above 68.5
      const f64 below = rRiemannAzD(std::nextafter(bound, -kInf), d), at = rRiemannAzD(bound, d);
      const f64 slope = rRiemannAzD(std::nextafter(bound, -kInf), d + (d < 30 ? 1 : 0));
      const f64 allowed = 1e-13 * (std::fabs(at) + std::fabs(slope)) + 1e-300;
      EXPECT_LE(std::fabs(below - at), allowed) << bound << " " << d;
    }
  }
}

// Where B_(m+1) itself overflows, zeta(-m) = -B_(m+1)/(m + 1) may still be finite.
TEST(riRiemannZeta, FiniteWhereTheBernoulliNumberOverflows) {
  EXPECT_TRUE(std::isnan(rBernoulliNum(260)));
  const f64 z = riRiemannZeta(-259);
  ASSERT_TRUE(std::isfinite(z));
  EXPECT_TRUE(WithinTolerance(z, 8.760156344622921e306, 2));
  EXPECT_EQ(rRiemannZeta(-259.0), z);
  EXPECT_EQ(riRiemannZeta(-261), -kInf);
  EXPECT_EQ(riRiemannZeta(-263), kInf);
  EXPECT_EQ(riDirichletEta(-261), kInf);  // (1 - 2^262) times -inf
}

// Next to s = 1 the factor 1 - 2^(1 - s) keeps its digits: eta stays within a few units of
// its tangent ln 2 + eta'(1) (s - 1) where the curvature is below the rounding.
TEST(rDirichletEta, SmoothThroughOne) {
  const f64 ln2 = 0.6931471805599453, slope = 0.15986890374243098;  // eta'(1) = ln2 (gamma - ln2/2)
  for (f64 h : {1e-9, 1e-12, 1e-15}) {
    EXPECT_TRUE(WithinTolerance(rDirichletEta(1 + h), ln2 + slope * h, 4)) << h;
    EXPECT_TRUE(WithinTolerance(rDirichletEta(1 - h), ln2 - slope * h, 4)) << h;
  }
}

TEST(rPowerBySquaring, RepeatedSquaring) {
  const f64 zero = 0.0, two = 2.0, third = 1.0 / 3.0, minus = -1.5;
  EXPECT_EQ(rPowerBySquaring(&zero, 0), 1.0);
  EXPECT_EQ(rPowerBySquaring(&third, 1), third);
  EXPECT_EQ(rPowerBySquaring(&two, 1000), std::ldexp(1.0, 1000));
  EXPECT_EQ(rPowerBySquaring(&two, 1024), kInf);
  EXPECT_EQ(rPowerBySquaring(&minus, 3), -3.375);
  EXPECT_TRUE(WithinTolerance(rPowerBySquaring(&third, 45), std::pow(third, 45.0), 8));
  EXPECT_TRUE(std::isnan(rPowerBySquaring(nullptr, 3)));
}

}  // namespace
