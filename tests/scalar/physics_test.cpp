/*
 * Checks the scalar physics routines and the series coefficients they draw on: relativity,
 * mechanics, fields, Biot-Savart segments and coils, radiation, partition functions and Debye
 * functions. Most checks sit at limits, domain edges, exact values, in-place calls and null
 * pointers, and compare against closed forms through WithinTolerance with a per-call tolerance as
 * its last argument. The Biot-Savart tests also fix which status code each kind of failure
 * returns: a missing argument, a missing output, or a zero distance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scalar/bernoulli.h"
#include "scalar/factorials.h"
#include "scalar/physics_fields.h"
#include "scalar/physics_mechanics.h"
#include "scalar/physics_thermal.h"
#include "scalar/series_coefficients.h"
#include "scalar/zeta.h"
#include "runtime/special_reals.h"
#include "tests/scalar/reference_check.h"

namespace {

using scalar_test::kInf;
using scalar_test::kNaN;
using scalar_test::WithinTolerance;

// The speed at which rLorentzFactor becomes NaN and rRapidity becomes infinite, so the relativity
// checks below are stated in multiples of it.
constexpr f64 kC = 299792458.0;

TEST(Relativity, LimitsAndDomain) {
  EXPECT_EQ(rLorentzFactor(0), 1.0);
  EXPECT_TRUE(std::isnan(rLorentzFactor(kC)));
  EXPECT_TRUE(std::isnan(rLorentzFactorReciprocal(-2 * kC)));
  // Inverting a Lorentz factor of 1 gives speed 0; a factor below 1, such as 0.5, has no real
  // speed and gives NaN.
  EXPECT_EQ(rLorentzFactorInv(1), 0.0);
  EXPECT_TRUE(std::isnan(rLorentzFactorInv(0.5)));
  EXPECT_EQ(rRapidity(kC), kInf);
  EXPECT_EQ(rRapidity(-kC), -kInf);
  EXPECT_TRUE(std::isnan(rRapidity(1.5 * kC)));
  // Rapidity and its inverse round-trip at 1e8, about a third of kC, where neither end is
  // saturated.
  EXPECT_TRUE(WithinTolerance(rRapidityInv(rRapidity(1e8)), 1e8, 8));
  // With zero momentum only the rest term is left: mass 2 gives 2 kC^2.
  EXPECT_TRUE(WithinTolerance(rMomentumMass2Energy(0, 2), 2 * kC * kC, 4));
  // The expected value is the constant times the frequency 5e9, divided by kC.
  EXPECT_TRUE(WithinTolerance(rHz2M0Momentum(5e9, 1), 6.62606957e-34 * 5e9 / kC, 4));
  f64 time_like[4] = {0, 0, 0, 1}, a[4] = {1, 2, 3, 4};
  // The unit time-like vector has norm -1, so the time component carries the negative sign of this
  // metric.
  EXPECT_EQ(rNorm4L(time_like), -1.0);
  EXPECT_EQ(rSeparation4L(a, a), 0.0);
  // vChangeSign4L changes its argument in place and returns the same pointer, so a[3] reads -4
  // afterwards.
  EXPECT_EQ(vChangeSign4L(a), a);
  EXPECT_EQ(a[3], -4.0);
  EXPECT_TRUE(std::isnan(rNorm4L(nullptr)));
  EXPECT_EQ(vChangeSign4L(nullptr), nullptr);
}

TEST(Mechanics, PendulumAndSafeQuotients) {
  // At zero amplitude the period reduces to the small-angle form 2 pi sqrt(L/g), here with L = 2
  // and g = 9.81.
  EXPECT_TRUE(WithinTolerance(rPendulumPeriod(0, 2, 9.81), 2 * M_PI * std::sqrt(2 / 9.81), 4));
  // A negative first argument is outside the domain and gives NaN rather than a period.
  EXPECT_TRUE(std::isnan(rPendulumPeriod(-0.3, 2, 9.81)));
  EXPECT_EQ(rSpeedFromTd(0, 5), kInf);
  // Dividing (0 - 3e10) by 1e-300 overflows, and the result keeps its sign as -infinity instead of
  // turning into NaN.
  EXPECT_EQ(rAccelerationFromTvv(1e-300, 3e10, 0), -kInf);
  EXPECT_EQ(rMpMoment(3, 4), rMpForce(3, 4));
  EXPECT_EQ(rNmrTeslaToHz(2, 4.5), pBothEvents(2, 4.5));
  // 6 / 3 = 2: the second argument divided by the first.
  EXPECT_EQ(rLambda2Hz(3, 6), 2.0);
}

TEST(Fields, EnergyDensityAndVectorForms) {
  VECTOR3D E(1, 0, 0), B(0, 0, 0), zero(0, 0, 0), unit(0, 1, 0);
  // Only E is nonzero: eps |E|^2 / 2 with eps = 8.8541878128e-12 and |E| = 1 gives
  // 4.4270939064e-12.
  EXPECT_TRUE(WithinTolerance(rEB2EnergyDensity(&E, &B, 8.8541878128e-12, 1.0), 4.4270939064e-12, 2));
  // Only B is nonzero: |B|^2 / (2 mu) with |B| = 1 and mu = 2e-6 gives 0.5 / 2e-6.
  EXPECT_TRUE(WithinTolerance(rEB2EnergyDensity(&zero, &unit, 1.0, 2e-6), 0.5 / 2e-6, 2));
  EXPECT_TRUE(std::isnan(rEB2EnergyDensity(nullptr, &B, 1, 1)));
  VECTOR3D J(1, 2, 3);
  // Output and input are the same vector; the result is J scaled by 2, so z goes from 3 to 6.
  EXPECT_EQ(vv3MagDipMomOfSurfelJ(&J, &J, 2.0), &J);  // in place
  EXPECT_EQ(J.z, 6.0);
  VECTOR3D force, v(1, 0, 0), field(0, 0, 2), electric(0, 1, 0);
  // The routine returns the output pointer it was given, so calls can be chained.
  EXPECT_EQ(vLorentzForceV3(&force, 3.0, &v, &electric, &field), &force);
  EXPECT_EQ(force.x, 0.0);
  EXPECT_EQ(force.y, 3.0 * (1.0 - 2.0));  // E + v x B = (0, 1, 0) + (0, -2, 0)
  EXPECT_EQ(force.z, 0.0);
  // These two convert in opposite directions with an offset of 1: relative permeability 3 gives
  // susceptibility 2, and susceptibility 3 gives relative permeability 4.
  EXPECT_EQ(rMagRelPermeability2Susceptibility(3), 2.0);
  EXPECT_EQ(rMagSusceptibility2RelPermeability(3), 4.0);
  EXPECT_EQ(rNmrPw90ToB1tesla(2, 0.5), 0.25);
}

TEST(BiotSavart, StatusCodes) {
  VECTOR3D A(0, 0, 0), B(1, 0, 0), P(0, 0, 0), ini, end;
  // P coincides with A, so the distance from A is zero and the status reports a division by zero,
  // yet both outputs are still written.
  EXPECT_EQ(pBiotSavartKernel(&A, &B, &P, &ini, &end), VO_ERR_DIVISION_BY_ZERO);
  EXPECT_EQ(ini.x, 0.0);  // the difference P - A, not a kernel
  EXPECT_EQ(end.x, -1.0);
  VECTOR3D Q(0.5, 1, 0);
  // Q = (0.5, 1, 0) lies off the segment's line: r = Q - A has |r|^2 = 1.25, and d x r = (0, 0,
  // 1), so ini.z = 1 / 1.25^1.5.
  EXPECT_EQ(pBiotSavartKernel(&A, &B, &Q, &ini, &end), 0u);
  EXPECT_TRUE(WithinTolerance(ini.z, 1.0 / std::pow(1.25, 1.5), 4));  // d x r = (0, 0, 1)
  // A null input and a null output give different codes, so a caller can tell which side is
  // missing.
  EXPECT_EQ(pBiotSavartKernel(nullptr, &B, &Q, &ini, &end), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(pBiotSavartKernel(&A, &B, &Q, nullptr, &end), VO_ERR_MISSING_OUTPUT);
  f64 a[3] = {0, 0, 0}, b[3] = {0, 0, 1}, p[3] = {0, 0, 1}, k1[3], k2[3];
  f64 *p1 = k1, *p2 = k2, *none = nullptr;
  // The array form takes its outputs as pointers to pointers; here p equals b, so the distance to
  // the end point is zero.
  EXPECT_EQ(rBiotSavartKernel(a, b, p, &p1, &p2), VO_ERR_DIVISION_BY_ZERO);  // P at the end point
  // A non-null outer pointer whose inner pointer is null still counts as a missing output.
  EXPECT_EQ(rBiotSavartKernel(a, b, p, &none, &p2), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(rBiotSavartKernel(a, nullptr, p, &p1, &p2), VO_ERR_MISSING_ARGUMENT);
}

TEST(BiotSavart, CoilFieldStatusesAndAFineCircle) {
  f64 field[3] = {0, 0, 0}, P[3] = {0, 0, 0};
  f64* out = field;
  f64* none = nullptr;
  // Four vertices of a unit square in the z = 0 plane, three coordinates each.
  f64 square[12] = {1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0};
  EXPECT_EQ(CoilMagneticField(nullptr, 4, P, &out, true), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(CoilMagneticField(square, 4, P, &none, true), VO_ERR_MISSING_OUTPUT);
  // Passing no output pointer at all gives the same code as a pointer to a null output.
  EXPECT_EQ(CoilMagneticField(square, 4, P, nullptr, true), VO_ERR_MISSING_OUTPUT);
  f64 on_corner[3] = {1, 0, 0};
  // A field point on a vertex makes one segment's distance zero, which fails the whole coil.
  EXPECT_EQ(CoilMagneticField(square, 4, on_corner, &out, true), VO_ERR_DIVISION_BY_ZERO);
  // A fine polygon approximates the loop: mu0 I/(2 R) at the centre for R = 1.
  const u64 n = 2000;
  // 2000 vertices evenly spaced on the unit circle in the z = 0 plane, so the polygon's field at
  // the centre approaches the loop's.
  std::vector<f64> circle(3 * n);
  for (u64 i = 0; i < n; ++i) {
    circle[3 * i] = std::cos(2 * M_PI * static_cast<f64>(i) / n);
    circle[3 * i + 1] = std::sin(2 * M_PI * static_cast<f64>(i) / n);
    circle[3 * i + 2] = 0;
  }
  // The field is cleared first, so the check holds whether the routine adds to its output or
  // overwrites it.
  field[0] = field[1] = field[2] = 0;
  EXPECT_EQ(CoilMagneticField(circle.data(), n, P, &out, true), 0u);
  EXPECT_NEAR(field[2] / (1.25663706e-6 / 2), 1.0, 1e-5);
  // By symmetry the in-plane components cancel at the centre, leaving only z.
  EXPECT_NEAR(field[0], 0.0, 1e-12);
}

TEST(Radiation, SpecialValuesAndSymmetry) {
  EXPECT_EQ(rPlanckF(0), 0.0);
  EXPECT_EQ(rPlanckL(0), 0.0);
  // The function is even: -2.5 and 2.5 give the same value.
  EXPECT_EQ(rPlanckF(-2.5), rPlanckF(2.5));
  EXPECT_EQ(rEinstein1(0), 1.0);
  EXPECT_EQ(rEinstein2(0), 1.0);
  // At 0 these two give NaN, while the first two have the finite limit 1.
  EXPECT_TRUE(std::isnan(rEinstein3(0)));
  EXPECT_TRUE(std::isnan(rEinstein4(0)));
  EXPECT_TRUE(std::isnan(rRadiantEmittance2Temp(-1)));
  // Temperature and radiant emittance invert each other: 459 survives the round trip within 8.
  EXPECT_TRUE(WithinTolerance(rTemp2RadiantEmittance(rRadiantEmittance2Temp(459.0)), 459.0, 8));
  // Where e^x would overflow, the values are formed from e^-x and stay finite and tiny.
  for (f64 x : {710.0, 800.0, 1e5}) {
    EXPECT_GE(rPlanckF(x), 0.0) << x;
    EXPECT_GE(rEinstein1(x), 0.0) << x;
    EXPECT_GE(rEinstein2(x), 0.0) << x;
    // This one stays at or below zero where the others stay at or above it.
    EXPECT_LE(rEinstein3(x), 0.0) << x;
    EXPECT_GE(rPlanckL(1 / x), 0.0) << x;
  }
}

TEST(StatisticalMechanics, PartitionFunctions) {
  for (u32 n : {0u, 1u, 2u, 5u}) {
    // At x = 0 every one of the n + 1 states has weight 1, so the sum is n + 1 and the mean Sz is
    // 0.
    EXPECT_EQ(rPartiSpin(0, n), n + 1.0);
    EXPECT_EQ(rPartiSpinMeanSz(0, n), 0.0);
  }
  // With argument 1 (spin 1/2) at zero field, Sz = +-1/2 are equally likely, so the mean Sz^2 is
  // 1/4.
  EXPECT_EQ(rPartiSpinMeanSz2(0, 1), 0.25);
  // The argument is twice the spin: 1 gives s(s + 1) = 0.5 * 1.5 = 0.75, and 2 gives sqrt(1 * 2).
  EXPECT_EQ(rSpinSquareMagnitude(1), 0.75);
  EXPECT_TRUE(WithinTolerance(rSpinMagnitude(2), std::sqrt(2.0), 2));
  for (f64 x : {0.1, 1.0, 7.0}) {
    // The mean oscillator energy is 0.5 coth(x/2) for these arguments, and the mean Sz is odd in
    // x.
    EXPECT_TRUE(WithinTolerance(rPartiHarmonicOsciMeanE(x, 0.5), 0.5 / std::tanh(x / 2), 8)) << x;
    EXPECT_EQ(rPartiSpinMeanSz(-x, 3), -rPartiSpinMeanSz(x, 3));
  }
  // Spin 1/2 at a tiny field: the mean is tanh(x/2)/2 to the last digits, not a difference
  // of two numbers next to 1/2.
  EXPECT_TRUE(WithinTolerance(rPartiSpinMeanSz(1e-10, 1), 0.25e-10, 4));
  // Large n x: sum e^(m x) peaks at e^(n x/2) without an infinite intermediate.
  EXPECT_TRUE(WithinTolerance(rPartiSpin(10, 100), std::exp(500.0) / (1 - std::exp(-10.0)), 16));
  // With n = 40 and x = 50 the top state dominates, so the mean Sz saturates at n/2 = 20.
  EXPECT_TRUE(WithinTolerance(rPartiSpinMeanSz(50, 40), 20.0, 4));
}

TEST(Debye, SpecialValuesAndOperationCount) {
  // Set to 99 so the check below shows that the count is overwritten with 0 at x = 0.
  u64 ops = 99;
  EXPECT_EQ(rDebyeU(0, 3, &ops), 1.0);
  EXPECT_EQ(ops, 0u);
  EXPECT_NEAR(rDebyeU(1, 1, &ops), 0.7775046341, 5e-11);
  EXPECT_GT(ops, 0u);
  // Order 0 returns 1 for any x, as does x = 0 for any order.
  EXPECT_EQ(rDebyeU(2.0, 0, &ops), 1.0);  // D_0 = 1, the limit n -> 0
  EXPECT_TRUE(std::isnan(rDebyeU(kNaN, 3, &ops)));
  EXPECT_EQ(rDebyeU(kInf, 3, &ops), 0.0);
  EXPECT_EQ(rDebyeU(-kInf, 3, &ops), kInf);
  // rDebyeR rejects order 0 and negative x with NaN, unlike rDebyeU.
  EXPECT_TRUE(std::isnan(rDebyeR(1, 0)));
  EXPECT_TRUE(std::isnan(rDebyeR(-1, 2)));
  EXPECT_EQ(rDebyeR(0, 2), 0.0);
  EXPECT_TRUE(WithinTolerance(rDebyeR(1e-5, 2), 5e-11 - 1e-15 / 6 + 1e-20 / 48, 8));  // x^2/2 - x^3/6 + x^4/48
  EXPECT_TRUE(WithinTolerance(rDebyeR(kInf, 3), M_PI * M_PI * M_PI * M_PI / 15, 8));  // Gamma(4) zeta(4)
}

// Every argument finishes: negative ones through D_n(-x) = D_n(x) + n x/(n + 1), those beyond
// the range of e^-x through the exponential series' constant term, and huge ones to 0.
TEST(Debye, FinishesForEveryArgument) {
  // The arguments cover huge negative values, values near +-2 pi, the edge of e^-x's range, and
  // huge positive values.
  for (f64 x : {-1e300, -1e4, -7.0, -6.28, 6.28, 709.0, 800.0, 1e10, 1e300}) {
    for (u64 n : {1u, 3u, 10u}) {
      const f64 d = rDebyeU(x, n, nullptr);
      EXPECT_FALSE(std::isnan(d)) << x << " " << n;
      EXPECT_GE(d, 0.0);
    }
    // rDebyeR is only checked at positive x, the domain the tests above allow it.
    if (x > 0) {
      EXPECT_FALSE(std::isnan(rDebyeR(x, 2.5))) << x;
    }
  }
  for (f64 x : {0.5, 4.0, 12.0}) {
    // With n = 3 the reflection term n x / (n + 1) is 0.75 x.
    EXPECT_TRUE(WithinTolerance(rDebyeU(-x, 3, nullptr), rDebyeU(x, 3, nullptr) + 0.75 * x, 16)) << x;
  }
  // For huge x, D_n(x) tends to n Gamma(n + 1) zeta(n + 1) / x^n; with n = 3 that is 3 (pi^4 / 15)
  // / 1e30.
  EXPECT_TRUE(WithinTolerance(rDebyeU(1e10, 3, nullptr), 3 * (M_PI * M_PI * M_PI * M_PI / 15) / 1e30, 16));
}

// The numbers the toolkit's series are built from.
TEST(SeriesCoefficients, HarmonicBernoulliZetaAndPowerOverFactorial) {
  using namespace vo;
  EXPECT_EQ(rHarmonicNumber(0), 0.0);
  EXPECT_EQ(rHarmonicNumber(4), 25.0 / 12.0);
  f64 h = 0;
  // A direct sum of 1/k for k = 1..45 serves as the reference at 45.
  for (int k = 1; k <= 45; ++k) h += 1.0 / k;
  EXPECT_TRUE(WithinTolerance(rHarmonicNumber(45), h, 8));
  EXPECT_TRUE(WithinTolerance(rHarmonicNumber(1000), 7.485470860550345, 4));
  // The ends of the table and the first argument of the expansion.
  EXPECT_TRUE(WithinTolerance(rHarmonicNumber(39), 4.253543038936376, 1));
  EXPECT_TRUE(WithinTolerance(rHarmonicNumber(50), 4.499205338329425, 2));
  // B_1 / 1! is -1/2: the sign convention with B_1 negative.
  EXPECT_EQ(rBernoulliNumDivFact(1), -0.5);
  EXPECT_EQ(rBernoulliNumDivFact(3), 0.0);
  // B_2 = 1/6, divided by 2! gives 1/12.
  EXPECT_EQ(rBernoulliNumDivFact(2), 1.0 / 12.0);
  EXPECT_TRUE(WithinTolerance(rBernoulliNumDivFact(40), -2.36502241570063e-32, 64));
  // For large even n, B_n / n! is about 2 zeta(n) / (2 pi)^n in size; zeta(42) - 1 is close to
  // 2^-42, about 2.2737e-13, and B_42 is positive.
  EXPECT_TRUE(WithinTolerance(rBernoulliNumDivFact(42), 2 * (1 + 2.2737e-13) / std::pow(2 * M_PI, 42), 1e4));
  // Even Bernoulli numbers alternate in sign, and B_44 is negative.
  EXPECT_LT(rBernoulliNumDivFact(44), 0.0);
  // zeta(0) = -1/2, so zeta(0) - 1 = -1.5; s = 1 is the pole.
  EXPECT_EQ(ruRiemannZetaM1(0), -1.5);
  EXPECT_EQ(ruRiemannZetaM1(1), kInf);
  EXPECT_TRUE(WithinTolerance(ruRiemannZetaM1(2), M_PI * M_PI / 6 - 1, 2));
  EXPECT_EQ(ruRiemannZetaM1(1025), 0.0);
  // At s = 200 the term 3^-200 is (2/3)^200 times 2^-200, far below one rounding unit of it, so
  // the result is exactly 2^-200.
  EXPECT_EQ(ruRiemannZetaM1(200), std::ldexp(1.0, -200));
  EXPECT_EQ(PowerOverFactorial(2, 0), 1.0);
  EXPECT_EQ(PowerOverFactorial(2, 3), 8.0 / 6.0);
  // 300^400 and 400! each overflow a double, so the reference is formed from logarithms and
  // allowed a wide tolerance.
  EXPECT_TRUE(WithinTolerance(PowerOverFactorial(300, 400), std::exp(400 * std::log(300.0) - std::lgamma(401.0)), 1e4));
}

}  // namespace
