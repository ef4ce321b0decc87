// The scalar toolkit against mpmath: every exported function of the score conversions, means
// and progressions, hyperbolic series, quadratic solver, shape functions, physics formulas,
// Debye functions and antiderivatives on a grid that crosses each switch of its methods.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "scalar/antiderivatives.h"
#include "scalar/means.h"
#include "scalar/physics_fields.h"
#include "scalar/physics_mechanics.h"
#include "scalar/physics_thermal.h"
#include "scalar/progressions.h"
#include "scalar/scores.h"
#include "scalar/series_engines.h"
#include "scalar/shape_functions.h"
#include "scalar/solvers.h"
#include "scalar/variadic.h"
#include "tests/scalar/reference_check.h"

namespace {

using scalar_test::kEpsilon;
using scalar_test::kInf;
using scalar_test::kNaN;

// One row of the reference table. It holds the routine to call, its arguments, the value mpmath
// gives and the condition number of that point, plus the two tolerances that decide whether the
// computed value is accepted.
struct ToolkitCase {
  // This is the key looked up in Evaluators(). A suffix after a dot picks one output of a routine
  // that yields several, as in "rSolveQuadratic.re" or "CoilMagneticField.z". The accuracy report
  // cuts the name at the first dot, so all such rows count toward one routine.
  const char* function;
  // There are nine slots because the widest evaluator, the Biot–Savart kernel, reads a[0] to a[8]
  // as three 3-vectors. Integer parameters are stored here as doubles and truncated by U or I.
  // Slots beyond a routine's arity are simply not read.
  f64 args[9];
  f64 expected;
  // Used only by the accuracy report, where rows with a condition of at most 4 count as
  // well-conditioned. The pass or fail test ignores it.
  f64 condition;  // sum of |x_i df/dx_i / f|
  // This and tolerance_abs are handed unchanged to scalar_test::WithinTolerance, which alone
  // decides acceptance.
  f64 tolerance_eps;
  f64 tolerance_abs;
};

// Filled at compile time from the generated include. The main test walks every row in order, and
// the report walks them again.
constexpr ToolkitCase kReference[] = {
#include "tests/scalar/toolkit_reference.inc"
};

#include "tests/scalar/toolkit_coil_polygons.inc"

using Evaluator = std::function<f64(const f64*)>;

// Turns an integer parameter stored as a double back into a count by truncation toward zero. Exact
// integers such as 3.0 come back unchanged as 3.
u64 U(f64 v) { return static_cast<u64>(v); }
i64 I(f64 v) { return static_cast<i64>(v); }

// rSolveQuadratic returns a value and also writes re and im. Each of the three table keys makes
// its own call and keeps one of these: 0 keeps the return value, 1 keeps re and 2 keeps im. re and
// im start as NaN, so an output the solver leaves unwritten reaches the comparison as NaN rather
// than as stale data.
f64 Quadratic(const f64* a, int output) {
  f64 re = kNaN, im = kNaN;
  const f64 result = rSolveQuadratic(a[0], a[1], a[2], &re, &im);
  return output == 0 ? result : (output == 1 ? re : im);
}

// Splits the nine arguments into three 3-vectors A, B and P. It returns one component of either
// the ini or the end output, chosen by initial and component. A nonzero status from the kernel
// becomes NaN, so refusal rows are checked by expecting NaN.
f64 Kernel(const f64* a, bool initial, int component) {
  f64 A[3] = {a[0], a[1], a[2]}, B[3] = {a[3], a[4], a[5]}, P[3] = {a[6], a[7], a[8]};
  f64 ini[3] = {}, end[3] = {};
  // The kernel takes f64** outputs, so pointer variables aimed at the zeroed ini and end buffers
  // are passed by address. The results are then read back from the buffers themselves.
  f64 *pi = ini, *pe = end;
  if (rBiotSavartKernel(A, B, P, &pi, &pe) != 0) return kNaN;
  return initial ? ini[component] : end[component];
}

// a[0] holds the side count. Exactly 8 selects the 8-vertex table, and any other count uses the
// 24-vertex table. The field point is taken from a[2..4], a[1] is not read, and a nonzero a[5]
// becomes the boolean flag. A nonzero status yields NaN. Otherwise one component of the
// zero-initialised field is returned.
f64 Coil(const f64* a, int component) {
  const u64 sides = U(a[0]);
  // The const_cast is needed only because CoilMagneticField takes a non-const vertex pointer to
  // the shared polygon tables.
  f64* vertices = sides == 8 ? const_cast<f64*>(kCoilPolygon8) : const_cast<f64*>(kCoilPolygon24);
  f64 P[3] = {a[2], a[3], a[4]};
  f64 field[3] = {0, 0, 0};
  f64* out = field;
  if (CoilMagneticField(vertices, sides, P, &out, a[5] != 0) != 0) return kNaN;
  return field[component];
}

// A function-local static, so the table is built on the first call and then shared by both tests.
// Each lambda adapts one routine to the common const f64* signature and reads only as many slots
// as that routine needs. The variadic sums pass a count of 3 followed by a[0..2]. The four-vector
// routines read a and a + 4.
const std::map<std::string, Evaluator>& Evaluators() {
  // Any name missing here makes the main test stop with "no evaluator", and makes the report's
  // at() throw.
  static const std::map<std::string, Evaluator> table = {
      {"ssProbabilityToScore", [](const f64* a) { return ssProbabilityToScore(a[0]); }},
      {"ssScoreToProbability", [](const f64* a) { return ssScoreToProbability(a[0]); }},
      {"ssMlpToProbability", [](const f64* a) { return ssMlpToProbability(a[0]); }},
      {"ssProbabilityToMlp", [](const f64* a) { return ssProbabilityToMlp(a[0], a[1]); }},
      {"ssMlpToScore", [](const f64* a) { return ssMlpToScore(a[0], a[1]); }},
      {"ssScoreToMlp", [](const f64* a) { return ssScoreToMlp(a[0], a[1]); }},
      {"ssScoreQuality", [](const f64* a) { return ssScoreQuality(a[0], a[1]); }},
      {"rMeanA", [](const f64* a) { return rMeanA(a[0], a[1]); }},
      {"rMeanG", [](const f64* a) { return rMeanG(a[0], a[1]); }},
      {"rMeanH", [](const f64* a) { return rMeanH(a[0], a[1]); }},
      {"rMeanH2", [](const f64* a) { return rMeanH2(a[0], a[1]); }},
      {"rMeanRms", [](const f64* a) { return rMeanRms(a[0], a[1]); }},
      {"rMeanHero", [](const f64* a) { return rMeanHero(a[0], a[1]); }},
      {"rMeanHeroK", [](const f64* a) { return rMeanHeroK(a[0], a[1], U(a[2])); }},
      {"rMeanHoelder", [](const f64* a) { return rMeanHoelder(a[0], a[1], a[2]); }},
      {"rMeanHoelderI", [](const f64* a) { return rMeanHoelderI(a[0], a[1], I(a[2])); }},
      {"rMeanLehmer", [](const f64* a) { return rMeanLehmer(a[0], a[1], a[2]); }},
      {"rMeanLehmerI", [](const f64* a) { return rMeanLehmerI(a[0], a[1], I(a[2])); }},
      {"rMeanAGM", [](const f64* a) { return rMeanAGM(a[0], a[1]); }},
      {"rMeanMAGM", [](const f64* a) { return rMeanMAGM(a[0], a[1]); }},
      {"rVaSum", [](const f64* a) { return rVaSum(3, a[0], a[1], a[2]); }},
      {"rVaSumSquares", [](const f64* a) { return rVaSumSquares(3, a[0], a[1], a[2]); }},
      {"rVaSumLnAbs", [](const f64* a) { return rVaSumLnAbs(3, a[0], a[1], a[2]); }},
      {"rVaSumInv", [](const f64* a) { return rVaSumInv(3, a[0], a[1], a[2]); }},
      {"rVaProduct", [](const f64* a) { return rVaProduct(3, a[0], a[1], a[2]); }},
      {"rVaMeanA", [](const f64* a) { return rVaMeanA(3, a[0], a[1], a[2]); }},
      {"rVaMeanH", [](const f64* a) { return rVaMeanH(3, a[0], a[1], a[2]); }},
      {"rVaMeanRms", [](const f64* a) { return rVaMeanRms(3, a[0], a[1], a[2]); }},
      {"rAriSum", [](const f64* a) { return rAriSum(U(a[0]), a[1], a[2]); }},
      {"rAriSumFl", [](const f64* a) { return rAriSumFl(U(a[0]), a[1], a[2]); }},
      {"rAriSumPow2", [](const f64* a) { return rAriSumPow2(U(a[0]), a[1], a[2]); }},
      {"rGeoSum", [](const f64* a) { return rGeoSum(U(a[0]), a[1], a[2]); }},
      {"rGeoSumPow2", [](const f64* a) { return rGeoSumPow2(U(a[0]), a[1], a[2]); }},
      {"rGeoSumFl", [](const f64* a) { return rGeoSumFl(U(a[0]), a[1], a[2]); }},
      {"rGeoAri", [](const f64* a) { return rGeoAri(U(a[0]), a[1], a[2]); }},
      {"rCoshSeries", [](const f64* a) { return rCoshSeries(a[0]); }},
      {"rSinhSeries", [](const f64* a) { return rSinhSeries(a[0]); }},
      {"rSolveQuadratic", [](const f64* a) { return Quadratic(a, 0); }},
      {"rSolveQuadratic.re", [](const f64* a) { return Quadratic(a, 1); }},
      {"rSolveQuadratic.im", [](const f64* a) { return Quadratic(a, 2); }},
      {"rLorentzianPeak0", [](const f64* a) { return rLorentzianPeak0(a[0]); }},
      {"rLorentzianPeak", [](const f64* a) { return rLorentzianPeak(a[0], a[1], a[2], a[3]); }},
      {"rLorentzianPeakArea", [](const f64* a) { return rLorentzianPeakArea(a[0], a[1]); }},
      {"rBiLorentzianPeak", [](const f64* a) { return rBiLorentzianPeak(a[0], a[1], a[2], a[3]); }},
      {"rBumpReledgeL", [](const f64* a) { return rBumpReledgeL(a[0], a[1], a[2]); }},
      {"rBumpReledgeG", [](const f64* a) { return rBumpReledgeG(a[0], a[1], a[2], a[3]); }},
      {"rSoftEdgedRectL", [](const f64* a) { return rSoftEdgedRectL(a[0], a[1], a[2], a[3], a[4]); }},
      {"rSoftEdgedRectG", [](const f64* a) { return rSoftEdgedRectG(a[0], a[1], a[2], a[3], a[4], a[5]); }},
      {"rBumpL", [](const f64* a) { return rBumpL(a[0], a[1], a[2]); }},
      {"rBumpG", [](const f64* a) { return rBumpG(a[0], a[1], a[2], a[3]); }},
      {"rSoftStepUpL", [](const f64* a) { return rSoftStepUpL(a[0], a[1]); }},
      {"rSoftStepUpG", [](const f64* a) { return rSoftStepUpG(a[0], a[1], a[2]); }},
      {"rSoftStepDownL", [](const f64* a) { return rSoftStepDownL(a[0], a[1]); }},
      {"rSoftStepDownG", [](const f64* a) { return rSoftStepDownG(a[0], a[1]); }},
      {"rThresholdL", [](const f64* a) { return rThresholdL(a[0], a[1], a[2], a[3], a[4]); }},
      {"rThresholdG", [](const f64* a) { return rThresholdG(a[0], a[1], a[2], a[3], a[4], a[5]); }},
      {"rThresholdRelL", [](const f64* a) { return rThresholdRelL(a[0], a[1], a[2]); }},
      {"rThresholdRelG", [](const f64* a) { return rThresholdRelG(a[0], a[1], a[2], a[3]); }},
      {"rSmoothLoBoundTaper", [](const f64* a) { return rSmoothLoBoundTaper(a[0], a[1], a[2]); }},
      {"rSmoothHiBoundTaper", [](const f64* a) { return rSmoothHiBoundTaper(a[0], a[1], a[2]); }},
      {"rSmoothHiAndLoBoundsTaper", [](const f64* a) { return rSmoothHiAndLoBoundsTaper(a[0], a[1], a[2], a[3]); }},
      {"rSmoothIntervalTaper", [](const f64* a) { return rSmoothIntervalTaper(a[0], a[1], a[2], a[3]); }},
      {"rMpEnergy", [](const f64* a) { return rMpEnergy(a[0], a[1]); }},
      {"rMpForce", [](const f64* a) { return rMpForce(a[0], a[1]); }},
      {"rMpMoment", [](const f64* a) { return rMpMoment(a[0], a[1]); }},
      {"pBothEvents", [](const f64* a) { return pBothEvents(a[0], a[1]); }},
      {"rDistanceFromTs", [](const f64* a) { return rDistanceFromTs(a[0], a[1]); }},
      {"rHzLambda2Speed", [](const f64* a) { return rHzLambda2Speed(a[0], a[1]); }},
      {"rNmrTeslaToHz", [](const f64* a) { return rNmrTeslaToHz(a[0], a[1]); }},
      {"rDistanceFromTav", [](const f64* a) { return rDistanceFromTav(a[0], a[1], a[2]); }},
      {"rSpeedFromTd", [](const f64* a) { return rSpeedFromTd(a[0], a[1]); }},
      {"rTimeFromDs", [](const f64* a) { return rTimeFromDs(a[0], a[1]); }},
      {"rAccelerationFromTvv", [](const f64* a) { return rAccelerationFromTvv(a[0], a[1], a[2]); }},
      {"rAccelerationFromTdv", [](const f64* a) { return rAccelerationFromTdv(a[0], a[1], a[2]); }},
      {"rPendulumPeriod", [](const f64* a) { return rPendulumPeriod(a[0], a[1], a[2]); }},
      {"rHz2Lambda", [](const f64* a) { return rHz2Lambda(a[0], a[1]); }},
      {"rLambda2Hz", [](const f64* a) { return rLambda2Hz(a[0], a[1]); }},
      {"rHz2QEnergy", [](const f64* a) { return rHz2QEnergy(a[0], a[1]); }},
      {"rOmega2QEnergy", [](const f64* a) { return rOmega2QEnergy(a[0], a[1]); }},
      {"rLambda2QEnergy", [](const f64* a) { return rLambda2QEnergy(a[0], a[1], a[2]); }},
      {"rSingleQuantumEnergy2Hz", [](const f64* a) { return rSingleQuantumEnergy2Hz(a[0]); }},
      {"rEnergy2SingleQuantumHz", [](const f64* a) { return rEnergy2SingleQuantumHz(a[0], a[1]); }},
      {"rEnergy2SingleQuantumOmega", [](const f64* a) { return rEnergy2SingleQuantumOmega(a[0], a[1]); }},
      {"rEnergy2SingleQuantumLambda", [](const f64* a) { return rEnergy2SingleQuantumLambda(a[0], a[1], a[2]); }},
      {"rHz2M0Momentum", [](const f64* a) { return rHz2M0Momentum(a[0], a[1]); }},
      {"rLambda2M0Momentum", [](const f64* a) { return rLambda2M0Momentum(a[0], a[1]); }},
      {"rEnergy2M0Momentum", [](const f64* a) { return rEnergy2M0Momentum(a[0], a[1]); }},
      {"rLorentzFactor", [](const f64* a) { return rLorentzFactor(a[0]); }},
      {"rLorentzFactorReciprocal", [](const f64* a) { return rLorentzFactorReciprocal(a[0]); }},
      {"rLorentzFactorInv", [](const f64* a) { return rLorentzFactorInv(a[0]); }},
      {"rRapidity", [](const f64* a) { return rRapidity(a[0]); }},
      {"rRapidityInv", [](const f64* a) { return rRapidityInv(a[0]); }},
      {"rMomentumMass2Energy", [](const f64* a) { return rMomentumMass2Energy(a[0], a[1]); }},
      {"rNormSquare4L", [](const f64* a) { return rNormSquare4L(const_cast<f64*>(a)); }},
      {"rNorm4L", [](const f64* a) { return rNorm4L(const_cast<f64*>(a)); }},
      {"rScalarProduct4L", [](const f64* a) { return rScalarProduct4L(const_cast<f64*>(a), const_cast<f64*>(a + 4)); }},
      {"rSeparation4L", [](const f64* a) { return rSeparation4L(const_cast<f64*>(a), const_cast<f64*>(a + 4)); }},
      {"rElRel2AbsPermittivity", [](const f64* a) { return rElRel2AbsPermittivity(a[0]); }},
      {"rMagRel2AbsPermeability", [](const f64* a) { return rMagRel2AbsPermeability(a[0]); }},
      {"rElAbs2RelPermittivity", [](const f64* a) { return rElAbs2RelPermittivity(a[0]); }},
      {"rMagAbs2RelPermeability", [](const f64* a) { return rMagAbs2RelPermeability(a[0]); }},
      {"rElAbsPermittivity2Susceptibility", [](const f64* a) { return rElAbsPermittivity2Susceptibility(a[0]); }},
      {"rMagAbsPermeability2Susceptibility", [](const f64* a) { return rMagAbsPermeability2Susceptibility(a[0]); }},
      {"rElSusceptibility2AbsPermittivity", [](const f64* a) { return rElSusceptibility2AbsPermittivity(a[0]); }},
      {"rMagSusceptibility2AbsPermeability", [](const f64* a) { return rMagSusceptibility2AbsPermeability(a[0]); }},
      {"rElRelPermittivity2Susceptibility", [](const f64* a) { return rElRelPermittivity2Susceptibility(a[0]); }},
      {"rMagRelPermeability2Susceptibility", [](const f64* a) { return rMagRelPermeability2Susceptibility(a[0]); }},
      {"rElSusceptibility2RelPermittivity", [](const f64* a) { return rElSusceptibility2RelPermittivity(a[0]); }},
      {"rMagSusceptibility2RelPermeability", [](const f64* a) { return rMagSusceptibility2RelPermeability(a[0]); }},
      {"rSpeedOfLight", [](const f64* a) { return rSpeedOfLight(a[0], a[1]); }},
      {"rWaveImpedance", [](const f64* a) { return rWaveImpedance(a[0], a[1]); }},
      {"rEB2EnergyDensity",
       [](const f64* a) {
         // The two 3-vectors come from a[0..2] and a[3..5] and are passed by address. a[6] and
         // a[7] go in as the two scalar parameters.
         VECTOR3D E(a[0], a[1], a[2]), B(a[3], a[4], a[5]);
         return rEB2EnergyDensity(&E, &B, a[6], a[7]);
       }},
      {"rMagDipMomOfCurrentLoop", [](const f64* a) { return rMagDipMomOfCurrentLoop(a[0], a[1]); }},
      {"rBiotSavartKernel.ini.x", [](const f64* a) { return Kernel(a, true, 0); }},
      {"rBiotSavartKernel.ini.y", [](const f64* a) { return Kernel(a, true, 1); }},
      {"rBiotSavartKernel.ini.z", [](const f64* a) { return Kernel(a, true, 2); }},
      {"rBiotSavartKernel.end.x", [](const f64* a) { return Kernel(a, false, 0); }},
      {"rBiotSavartKernel.end.y", [](const f64* a) { return Kernel(a, false, 1); }},
      {"rBiotSavartKernel.end.z", [](const f64* a) { return Kernel(a, false, 2); }},
      {"CoilMagneticField.x", [](const f64* a) { return Coil(a, 0); }},
      {"CoilMagneticField.y", [](const f64* a) { return Coil(a, 1); }},
      {"CoilMagneticField.z", [](const f64* a) { return Coil(a, 2); }},
      {"rNmrHzToTesla", [](const f64* a) { return rNmrHzToTesla(a[0], a[1]); }},
      {"rNmrB1teslaToPw90", [](const f64* a) { return rNmrB1teslaToPw90(a[0], a[1]); }},
      {"rNmrPw90ToB1tesla", [](const f64* a) { return rNmrPw90ToB1tesla(a[0], a[1]); }},
      {"rTemp2RadiantEmittance", [](const f64* a) { return rTemp2RadiantEmittance(a[0]); }},
      {"rRadiantEmittance2Temp", [](const f64* a) { return rRadiantEmittance2Temp(a[0]); }},
      {"rWienDisplacementLambda", [](const f64* a) { return rWienDisplacementLambda(a[0]); }},
      {"rWienDisplacementHz", [](const f64* a) { return rWienDisplacementHz(a[0]); }},
      {"rWienTempFromHz", [](const f64* a) { return rWienTempFromHz(a[0]); }},
      {"rPlanckF", [](const f64* a) { return rPlanckF(a[0]); }},
      {"rPlanckL", [](const f64* a) { return rPlanckL(a[0]); }},
      {"rEinstein1", [](const f64* a) { return rEinstein1(a[0]); }},
      {"rEinstein2", [](const f64* a) { return rEinstein2(a[0]); }},
      {"rEinstein3", [](const f64* a) { return rEinstein3(a[0]); }},
      {"rEinstein4", [](const f64* a) { return rEinstein4(a[0]); }},
      {"rPartiHarmonicOsci", [](const f64* a) { return rPartiHarmonicOsci(a[0], a[1]); }},
      {"rPartiHarmonicOsciMeanE", [](const f64* a) { return rPartiHarmonicOsciMeanE(a[0], a[1]); }},
      {"rPartiSpin", [](const f64* a) { return rPartiSpin(a[0], static_cast<u32>(a[1])); }},
      {"rPartiSpinMeanSz", [](const f64* a) { return rPartiSpinMeanSz(a[0], static_cast<u32>(a[1])); }},
      {"rPartiSpinMeanSz2", [](const f64* a) { return rPartiSpinMeanSz2(a[0], static_cast<u32>(a[1])); }},
      {"rSpinSquareMagnitude", [](const f64* a) { return rSpinSquareMagnitude(static_cast<u32>(a[0])); }},
      {"rSpinMagnitude", [](const f64* a) { return rSpinMagnitude(static_cast<u32>(a[0])); }},
      {"rDebyeU", [](const f64* a) { return rDebyeU(a[0], U(a[1]), nullptr); }},
      {"rDebyeR", [](const f64* a) { return rDebyeR(a[0], a[1]); }},
      {"rLogAD", [](const f64* a) { return rLogAD(a[0], I(a[1])); }},
      {"ruPowerAD", [](const f64* a) { return ruPowerAD(a[0], U(a[1]), I(a[2])); }},
      {"riPowerAD", [](const f64* a) { return riPowerAD(a[0], I(a[1]), I(a[2])); }},
      {"rAS_3_3_14", [](const f64* a) { return rAS_3_3_14(a[0], a[1], a[2], I(a[3])); }},
      {"rAS_3_3_16", [](const f64* a) { return rAS_3_3_16(a[0], a[1], a[2], a[3]); }},
      {"rAS_3_3_19", [](const f64* a) { return rAS_3_3_19(a[0], a[1], a[2], a[3]); }},
      {"rAS_3_3_20", [](const f64* a) { return rAS_3_3_20(a[0], a[1], a[2], a[3], a[4]); }},
      {"rAS_3_3_21", [](const f64* a) { return rAS_3_3_21(a[0], a[1], a[2]); }},
      {"rAS_3_3_22", [](const f64* a) { return rAS_3_3_22(a[0], a[1], a[2]); }},
      {"rAS_3_3_33", [](const f64* a) { return rAS_3_3_33(a[0], a[1], a[2], a[3]); }},
      {"rAS4_1_51", [](const f64* a) { return rAS4_1_51(a[0], U(a[1]), U(a[2])); }},
  };
  // Returns a reference to the single static map. Callers look names up with find or at, and never
  // copy the table.
  return table;
}

// The relative error in units of eps (0 for an exact match, including equal infinities); a
// subnormal expected value is measured against the smallest normal one, its precision.
f64 ErrorInEps(f64 got, f64 want) {
  // Equality comes first, so exact matches, equal infinities of the same sign and +0 against -0
  // all report 0. NaN never compares equal, so NaN against an expected NaN falls through and
  // reports infinity. This only affects the printed figure, not acceptance.
  if (got == want) return 0.0;
  // A NaN result or an infinite expectation that was not matched exactly has no finite relative
  // error. The report shows it as infinity.
  if (std::isnan(got) || std::isinf(want)) return kInf;
  // The denominator is floored at the smallest normal value. For example, with want = 0x1p-1070,
  // |got - want| is divided by kEpsilon * 0x1p-1022, not by kEpsilon * 0x1p-1070. Subnormal
  // mismatches therefore read as tiny errors instead of huge ones.
  return std::fabs(got - want) / (kEpsilon * std::max(std::fabs(want), 0x1p-1022));
}

// Pass or fail comes from WithinTolerance alone. ErrorInEps is computed only to make the failure
// message readable.
bool Accepted(const ToolkitCase& c, f64 got) {
  return scalar_test::WithinTolerance(got, c.expected, c.tolerance_eps, c.tolerance_abs);
}

// Checks every reference row. A name with no evaluator is fatal, so an unknown key in the include
// stops all later rows rather than being skipped.
TEST(ToolkitReference, EveryFunctionAgreesWithMpmathWithinItsTolerance) {
  for (const ToolkitCase& c : kReference) {
    const auto it = Evaluators().find(c.function);
    ASSERT_NE(it, Evaluators().end()) << "no evaluator for " << c.function;
    // The evaluator reads c.args in place. Each argument is used as the exact double stored in the
    // table.
    const f64 got = it->second(c.args);
    // Arguments and values are printed in hexfloat so the failing input can be reproduced bit for
    // bit. Only the first four arguments appear in the message. The error figure and tolerance
    // switch back to default notation.
    EXPECT_TRUE(Accepted(c, got)) << c.function << "(" << std::hexfloat << c.args[0] << ", " << c.args[1] << ", "
                                  << c.args[2] << ", " << c.args[3] << ") = " << got << " want " << c.expected
                                  << std::defaultfloat << ": " << ErrorInEps(got, c.expected) << " eps, allowed "
                                  << c.tolerance_eps << " (condition " << c.condition << ")";
  }
}

// The accuracy table: per routine the number of rows, the worst relative error over all rows
// and over the well-conditioned rows (condition <= 4), in units of eps. Run with
// --gtest_also_run_disabled_tests --gtest_filter='*AccuracyReport*'.
TEST(ToolkitReference, DISABLED_AccuracyReport) {
  // Running maxima for one routine. all is the worst error over every row and well the worst over
  // rows with condition <= 4. well_at keeps the first argument of that worst well-conditioned row;
  // it is recorded but not printed.
  struct Worst {
    u64 rows = 0;
    f64 all = 0, well = 0, well_at = 0;
  };
  std::map<std::string, Worst> worst;
  for (const ToolkitCase& c : kReference) {
    // Keeps the text before the first dot, so "rBiotSavartKernel.ini.x" and
    // "rBiotSavartKernel.end.z" both land under "rBiotSavartKernel". A name with no dot gives
    // npos, and substr then keeps the whole string.
    const std::string name = std::string(c.function).substr(0, std::string(c.function).find('.'));
    // at() throws on an unknown name. Unlike the main test, the report does not check for a
    // missing evaluator first.
    const f64 got = Evaluators().at(c.function)(c.args);
    // Relative error means nothing against an expected zero. So an exact 0 (or -0) counts as 0 eps
    // and any other result as infinite. The 0x1p-1022 floor inside ErrorInEps is never applied to
    // these rows.
    const f64 e = c.expected == 0 ? (got == 0 ? 0 : kInf) : ErrorInEps(got, c.expected);
    // The first row of a routine creates its entry through operator[], with zero counts and zero
    // maxima.
    Worst& w = worst[name];
    ++w.rows;
    if (e > w.all) w.all = e;
    // Starting from 0, a routine with no row at condition <= 4 prints 0 in the well-conditioned
    // column.
    if (c.condition <= 4 && e > w.well) {
      w.well = e;
      w.well_at = c.args[0];
    }
  }
  // Prints a Markdown table header. Note the column order: the well-conditioned worst comes before
  // the all-rows worst.
  std::printf("| function | rows | worst (eps), well-conditioned rows | worst (eps), all rows |\n|---|---|---|---|\n");
  // std::map visits routines in sorted name order, so the table is alphabetical. The row count is
  // cast to unsigned long long to match %llu whatever type u64 is.
  for (const auto& [name, w] : worst)
    std::printf("| %s | %llu | %.3g | %.3g |\n", name.c_str(), static_cast<unsigned long long>(w.rows), w.well, w.all);
}

}  // namespace
