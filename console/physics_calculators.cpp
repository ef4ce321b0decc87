// The physics categories: waves and kinematics, classical and quantum mechanics,
// electromagnetism, relativity, statistical physics and the self-diffusion of water. The
// spin physics with the NMR calculator is in nmr_calculator.cpp.
#include "console/calculator_forms.h"
#include "console/calculators.h"
#include "runtime/console_input.h"
#include "runtime/console_output.h"
#include "runtime/numflags.h"
#include "runtime/special_reals.h"
#include "scalar/nuclides.h"
#include "scalar/physics_fields.h"
#include "scalar/physics_mechanics.h"
#include "scalar/physics_thermal.h"

using namespace vo;
using namespace vo::calc;

namespace {

// Used where a permittivity or permeability answer is no number.
constexpr f64 kEpsilon0 = 8.8541878128e-12;  // F/m
// kEpsilon0 and kMu0 also serve as the fallback values of kLightInMedium's prompts, besides their
// use in AskOrVacuum.
constexpr f64 kMu0 = 1.25663706e-6;          // H/m
// The pendulum form always uses standard gravity, since no prompt asks for g.
constexpr f64 kStandardGravity = 9.80665;    // m/s^2
// This is pi/180, so a typed angle of 30 degrees reaches rPendulumPeriod as about 0.5236 rad.
constexpr f64 kRadiansPerDegree = 0.017453292519943295;

// These are short names for the NotANumber choices of the prompts below. kEnd lets an answer that
// is no number end the handler, as the PH3 note says. kFallback pairs with a value written next to
// it in the prompt.
constexpr NotANumber kEnd = NotANumber::kEnd;
constexpr NotANumber kFallback = NotANumber::kFallback;

// The menus' own forms of "Wrong input".
constexpr const wch* kWrongInput = u" Wrong input";
// The PH4 tables and LorentzForce print this form, which has no leading space.
constexpr const wch* kWrongInputPH4 = u"Wrong input";

// ---- PH1 Waves and basic kinematics -----------------------------------------------------

constexpr Conversion kHzToLambda{
    .wrongInput = kWrongInput,
    .prompts = {{u"\n Frequency [hz]:"}, {u"\n Phase speed [m/s]:"}},
    .results = {{u" Wave length: ", [](const f64* in) { return rHz2Lambda(in[0], in[1]); }, u" m"}}};
// A Conversion hands its results the answers in the order of its prompts: in[0] is the first
// answer and in[1] the second.
constexpr Conversion kLambdaToHz{
    .wrongInput = kWrongInput,
    .prompts = {{u"\n Wave length [m]:"}, {u"\n Phase speed [m/s]:"}},
    .results = {{u" Frequency: ", [](const f64* in) { return rLambda2Hz(in[0], in[1]); }, u" Hz"}}};
// This is the third combination: frequency and wave length give the phase speed.
constexpr Conversion kHzLambdaToSpeed{
    .wrongInput = kWrongInput,
    .prompts = {{u"\n Frequency [hz]:"}, {u"\n Wave length [m]:"}},
    .results = {{u" Phase speed: ", [](const f64* in) { return rHzLambda2Speed(in[0], in[1]); }, u" m/s"}}};

constexpr ConMenuItem kWaves[] = {
    {u"\n PH1 Waves and basic kinematics ", nullptr, 0},
    {u"l rHzToLambda ", Convert<kHzToLambda>, 0},
    {u"h rLambda2Hz ", Convert<kLambdaToHz>, 0},
    {u"s rHzLambda2Speed ", Convert<kHzLambdaToSpeed>, 0},
    {nullptr, nullptr, 0},
};

// ---- PH2 Classical mechanics ------------------------------------------------------------

constexpr Conversion kPendulum{
    .prompts = {{u"\n Input length [m]: ", NotANumber::kClearScreen},
                {u"Input initial angle [degrees]: ", NotANumber::kClearScreen}},
    .results = {{u" rPendulumPeriod = ",
                 [](const f64* in) { return rPendulumPeriod(in[1] * kRadiansPerDegree, in[0], kStandardGravity); },
                 u"[s]"}},
    .repeat = true,
    .heading = u" rPendulumPeriod\n"};

// The pendulum form above has no wrongInput of its own and asks for the length before the angle,
// while rPendulumPeriod takes the angle, in radians, first.
constexpr ConMenuItem kClassicalMechanics[] = {
    {u"\n PH2 Classical mechanics ", nullptr, 0},
    {u"p rPendulumPeriod ", Convert<kPendulum>, 0},
    {nullptr, nullptr, 0},
};

// ---- PH3 Quantum mechanics --------------------------------------------------------------
// The defaults the prompts mention are text only: an empty answer ends the handler.

constexpr Conversion kHzToEnergy{
    .wrongInput = kWrongInput,
    .prompts = {{u"\n Frequency [hz]:"}, {u"\n Number of quanta (default 1):", kEnd}},
    .results = {{u" Energy: ", [](const f64* in) { return rHz2QEnergy(in[0], in[1]); }, u" J"}}};
// As in kHzToEnergy, the number of quanta is read with kEnd, so a second answer that is no number
// ends the handler instead of taking the 1 that the prompt mentions.
constexpr Conversion kOmegaToEnergy{
    .wrongInput = kWrongInput,
    .prompts = {{u"\n Angular frequency [rad/s]:"}, {u"\n Number of quanta (default 1):", kEnd}},
    .results = {{u" Energy: ", [](const f64* in) { return rOmega2QEnergy(in[0], in[1]); }, u" J"}}};
// This form has three answers. in[2] is the speed, read with kEnd like the number of quanta, so
// the speed of light that the prompt mentions is never taken as a default.
constexpr Conversion kLambdaToEnergy{
    .wrongInput = kWrongInput,
    .prompts = {{u"\n Wave length [m]:"},
                {u"\n Number of quanta (default 1):", kEnd},
                {u"\n Speed [m/s] (default is c):", kEnd}},
    .results = {{u" Energy: ", [](const f64* in) { return rLambda2QEnergy(in[0], in[1], in[2]); }, u" J"}}};
// A result without a unit prints its number alone; here the number is a count of quanta.
constexpr Conversion kQuantaOfHz{
    .wrongInput = kWrongInput,
    .prompts = {{u"\n Energy [J]:"}, {u"\n Frequency [Hz]:"}},
    .results = {{u" Number of quanta: ", [](const f64* in) { return rEnergy2SingleQuantumHz(in[0], in[1]); }}}};
constexpr Conversion kQuantaOfOmega{
    .wrongInput = kWrongInput,
    .prompts = {{u"\n Energy [J]:"}, {u"\n Angular frequency [rad/s]:"}},
    .results = {{u" Number of quanta: ", [](const f64* in) { return rEnergy2SingleQuantumOmega(in[0], in[1]); }}}};
// The speed, again read with kEnd, is in[2] and comes after the wave length.
constexpr Conversion kQuantaOfLambda{
    .wrongInput = kWrongInput,
    .prompts = {{u"\n Energy [J]:"}, {u"\n Wave length [m]:"}, {u"\n Speed [m/s] (default is c):", kEnd}},
    .results = {{u" Number of quanta: ",
                 [](const f64* in) { return rEnergy2SingleQuantumLambda(in[0], in[1], in[2]); }}}};
// One answer gives one result: the frequency of a single quantum of that energy.
constexpr Conversion kQuantumFrequency{
    .wrongInput = kWrongInput,
    .prompts = {{u"\n Energy [J]:"}},
    .results = {{u" Frequency: ", [](const f64* in) { return rSingleQuantumEnergy2Hz(in[0]); }, u" Hz"}}};

// The keys h and H, o and O, l and L differ only in case; the lower-case keys lead to the energy
// forms and the upper-case keys to the quanta forms.
constexpr ConMenuItem kQuantumMechanics[] = {
    {u"\n PH3 Quantum mechanics ", nullptr, 0},
    {u"h rHz2QEnergy ", Convert<kHzToEnergy>, 0},
    {u"o rOmega2QEnergy ", Convert<kOmegaToEnergy>, 0},
    {u"l rLambda2QEnergy ", Convert<kLambdaToEnergy>, 0},
    {u"H rEnergy2SingleQuantumHz ", Convert<kQuantaOfHz>, 0},
    {u"O rEnergy2SingleQuantumOmega ", Convert<kQuantaOfOmega>, 0},
    {u"L rEnergy2SingleQuantumLambda ", Convert<kQuantaOfLambda>, 0},
    {u"q rSingleQuantumEnergy2Hz ", Convert<kQuantumFrequency>, 0},
    {nullptr, nullptr, 0},
};

// ---- PH4a Electromagnetic field ---------------------------------------------------------

constexpr Conversion kElectricRelative{
    .wrongInput = kWrongInputPH4,
    .prompts = {{u"\n Relative electric permittivity epsilon_r ="}},
    .results = {{u" Absolute electric permittivity epsilon = ",
                 [](const f64* in) { return rElRel2AbsPermittivity(in[0]); }, u" F/m"},
                {u"\n Electric susceptibility X_e = ",
                 [](const f64* in) { return rElRelPermittivity2Susceptibility(in[0]); }}}};
// When a form has two results, both are computed from the same single answer and printed one after
// the other.
constexpr Conversion kElectricAbsolute{
    .wrongInput = kWrongInputPH4,
    .prompts = {{u"\n Absolute electric permittivity epsilon [F/m] ="}},
    .results = {{u" Relative electric permittivity epsilon_r = ",
                 [](const f64* in) { return rElAbs2RelPermittivity(in[0]); }},
                {u"\n Electric susceptibility X_e = ",
                 [](const f64* in) { return rElAbsPermittivity2Susceptibility(in[0]); }}}};
// This is the susceptibility counterpart: from X_e it gives the relative value without a unit and
// the absolute value in F/m.
constexpr Conversion kElectricSusceptibility{
    .wrongInput = kWrongInputPH4,
    .prompts = {{u"\n Electric susceptibility X_e ="}},
    .results = {{u" Relative electric permittivity epsilon_r = ",
                 [](const f64* in) { return rElSusceptibility2RelPermittivity(in[0]); }},
                {u"\n Absolute electric permittivity epsilon = ",
                 [](const f64* in) { return rElSusceptibility2AbsPermittivity(in[0]); }, u" F/m"}}};

// Each key opens one conversion, and the item's text names the two routines that conversion calls.
constexpr ConMenuItem kPermittivity[] = {
    {u"\n PH4a1 Electric permittivity and susceptibility ", nullptr, 0},
    {u"a rElRel2AbsPermittivity rElRelPermittivity2Susceptibility", Convert<kElectricRelative>, 0},
    {u"b rElAbs2RelPermittivity rElAbsPermittivity2Susceptibility", Convert<kElectricAbsolute>, 0},
    {u"c rElSusceptibility2RelPermittivity rElSusceptibility2AbsPermittivity", Convert<kElectricSusceptibility>, 0},
    {nullptr, nullptr, 0},
};

// The magnetic forms have the same shape as the electric ones, with H/m as the unit where the
// value is absolute.
constexpr Conversion kMagneticRelative{
    .wrongInput = kWrongInputPH4,
    .prompts = {{u"\n Relative magnetic permeability mu_r ="}},
    .results = {{u" Absolute magnetic permeability mu = ",
                 [](const f64* in) { return rMagRel2AbsPermeability(in[0]); }, u" H/m"},
                {u"\n Magnetic susceptibility X_m = ",
                 [](const f64* in) { return rMagRelPermeability2Susceptibility(in[0]); }}}};
// As in kElectricAbsolute, the relative value from an absolute one carries no unit.
constexpr Conversion kMagneticAbsolute{
    .wrongInput = kWrongInputPH4,
    .prompts = {{u"\n Absolute magnetic permeability mu [H/m] ="}},
    .results = {{u" Relative magnetic permeability mu_r = ",
                 [](const f64* in) { return rMagAbs2RelPermeability(in[0]); }},
                {u"\n Magnetic susceptibility X_m = ",
                 [](const f64* in) { return rMagAbsPermeability2Susceptibility(in[0]); }}}};
constexpr Conversion kMagneticSusceptibility{
    .wrongInput = kWrongInputPH4,
    .prompts = {{u"\n Magnetic susceptibility X_m ="}},
    .results = {{u" Relative magnetic permeability mu_r = ",
                 [](const f64* in) { return rMagSusceptibility2RelPermeability(in[0]); }},
                {u"\n Absolute magnetic permeability mu = ",
                 [](const f64* in) { return rMagSusceptibility2AbsPermeability(in[0]); }, u" H/m"}}};

constexpr ConMenuItem kPermeability[] = {
    {u"\n PH4a2 Magnetic permeability and susceptibility ", nullptr, 0},
    {u"a rMagRel2AbsPermeability rMagRelPermeability2Susceptibility", Convert<kMagneticRelative>, 0},
    {u"b rMagAbs2RelPermeability rMagAbsPermeability2Susceptibility", Convert<kMagneticAbsolute>, 0},
    {u"c rMagSusceptibility2RelPermeability rMagSusceptibility2AbsPermeability", Convert<kMagneticSusceptibility>, 0},
    {nullptr, nullptr, 0},
};

// A permittivity or permeability answer; no number takes the vacuum's value.
f64 AskOrVacuum(const wch* prompt, f64 vacuum) {
  // CinReal gets a null flags pointer here, so only the NaN check tells that the answer was no
  // number.
  const f64 value = CinReal(prompt, nullptr);
  return rIsNAN(value) ? vacuum : value;
}

// A vector that fails to read ends the handler with VO_OK, so the menu never sees an error from
// it. The two material constants cannot end the handler, because AskOrVacuum replaces a missing
// answer with the vacuum value.
ErrorCode EnergyDensity(u32, u64) {
  VECTOR3D e, b;
  if (ReadVector(u"\n Electric field vector [N/C]: x y z =", &e) != VO_OK) return VO_OK;
  if (ReadVector(u"Magnetic field vector [N/(A*m)]: x y z =", &b) != VO_OK) return VO_OK;
  const f64 epsilon = AskOrVacuum(u"Electric permittivity [F/m] (default is epsilon0) =", kEpsilon0);
  const f64 mu = AskOrVacuum(u"Magnetic permeability [H/m] (default is mu0) =", kMu0);
  CoutReal(u" Energy density = ", rEB2EnergyDensity(&e, &b, epsilon, mu), u" J/m^3", 0, 10);
  return VO_OK;
}

// The field of a straight segment at a point: its two kernels, once from the routine on
// plain arrays and once from the one on vectors.
ErrorCode BiotSavart(u32, u64) {
  VECTOR3D a, b, p;
  if (ReadVector(u"\n Segment initial point: x y z =", &a) != VO_OK) return VO_OK;
  if (ReadVector(u"Segment final point:   x y z =", &b) != VO_OK) return VO_OK;
  if (ReadVector(u"Point: x y z =", &p) != VO_OK) return VO_OK;

  // rBiotSavartKernel works on plain arrays, so the three points are copied out of the vectors
  // first.
  f64 ra[3] = {a.x, a.y, a.z}, rb[3] = {b.x, b.y, b.z}, rp[3] = {p.x, p.y, p.z};
  // The outputs start zeroed and are handed over as the addresses of pointers to them; the results
  // are then read back from ini and end.
  f64 ini[3] = {}, end[3] = {};
  f64* iniOut = ini;
  f64* endOut = end;
  // A nonzero status is printed and the handler still returns VO_OK; in that case the vector
  // routine is not called at all.
  if (const u32 status = rBiotSavartKernel(ra, rb, rp, &iniOut, &endOut)) {
    CoutError(status, u"\n", 0);
    return VO_OK;
  }
  WriteVector(u" rBiotSavartKernel:\n B_ini: ", VECTOR3D(ini[0], ini[1], ini[2]));
  WriteVector(u"\n B_end: ", VECTOR3D(end[0], end[1], end[2]));

  // Within the rest of this function, the local kEnd hides the file's NotANumber kEnd.
  VECTOR3D kIni, kEnd;
  if (const u32 status = pBiotSavartKernel(&a, &b, &p, &kIni, &kEnd)) {
    CoutError(status, u"\n", 0);
    return VO_OK;
  }
  WriteVector(u"\n pBiotSavartKernel:\n B_ini: ", kIni);
  WriteVector(u"\n B_end: ", kEnd);
  return VO_OK;
}

constexpr ConMenuItem kStaticFields[] = {
    {u"\n PH4a3 Static EMF field generation and properties ", nullptr, 0},
    {u"a rEB2EnergyDensity", EnergyDensity, 0},
    {u"b rBiotSavartKernel pBiotSavartKernel", BiotSavart, 0},
    {nullptr, nullptr, 0},
};

// The charge is read first and checked at once. A charge that is no number prints the PH4 message,
// while a vector that fails to read later ends the handler without this code printing anything.
ErrorCode LorentzForce(u32, u64) {
  const f64 charge = CinReal(u"\n Electric charge [C] =", nullptr);
  if (rIsNAN(charge)) {
    Cout(kWrongInputPH4);
    return VO_OK;
  }
  VECTOR3D v, e, b, force;
  if (ReadVector(u"Velocity [m/s]: x y z =", &v) != VO_OK) return VO_OK;
  if (ReadVector(u"Electric field vector [N/C]: x y z =", &e) != VO_OK) return VO_OK;
  if (ReadVector(u"Magnetic field vector [N/(A*m)]: x y z =", &b) != VO_OK) return VO_OK;
  // vLorentzForceV3 fills force and returns a vector pointer, which is printed directly.
  WriteVector(u" Lorentz force x y z = ", *vLorentzForceV3(&force, charge, &v, &e, &b));
  return VO_OK;
}

constexpr ConMenuItem kFieldCoupling[] = {
    {u"\n PH4a4 Coupling of EMF field to matter ", nullptr, 0},
    {u"a vLorentzForceV3 ", LorentzForce, 0},
    {nullptr, nullptr, 0},
};

// These are the four field submenus, each opened through OpenMenu.
constexpr ConMenuItem kField[] = {
    {u"\n PH4a Electromagnetic field ", nullptr, 0},
    {u"1 Electric permittivity and susceptibility", OpenMenu<kPermittivity>, 0},
    {u"2 Magnetic permeability and susceptibility", OpenMenu<kPermeability>, 0},
    {u"3 Static EMF field generation and properties", OpenMenu<kStaticFields>, 0},
    {u"4 Coupling of EMF field to matter", OpenMenu<kFieldCoupling>, 0},
    {nullptr, nullptr, 0},
};

// ---- PH4b Electromagnetic radiation -----------------------------------------------------

constexpr Prompt kQuanta{u"N quanta (default is 1):", kFallback, 1.0};

// kQuanta, shared by the three momentum forms, is the second answer. An answer there that is no
// number takes 1.0, the default its text names, unlike the kEnd prompts of PH3.
constexpr Conversion kHzToMomentum{
    .wrongInput = kWrongInputPH4,
    .prompts = {{u"\n Frequency [Hz]:"}, kQuanta},
    .results = {{u"\n Momentum = ", [](const f64* in) { return rHz2M0Momentum(in[0], in[1]); }, u" kg*m/s"}}};
constexpr Conversion kLambdaToMomentum{
    .wrongInput = kWrongInputPH4,
    .prompts = {{u"\n Wave length [m]:"}, kQuanta},
    .results = {{u"\n Momentum = ", [](const f64* in) { return rLambda2M0Momentum(in[0], in[1]); }, u" kg*m/s"}}};
constexpr Conversion kEnergyToMomentum{
    .wrongInput = kWrongInputPH4,
    .prompts = {{u"\n Energy [J]:"}, kQuanta},
    .results = {{u"\n Momentum = ", [](const f64* in) { return rEnergy2M0Momentum(in[0], in[1]); }, u" kg*m/s"}}};

// Each momentum form asks for one quantity and then the number of quanta.
constexpr ConMenuItem kRadiationBasics[] = {
    {u"\n PH4b1 Basics ", nullptr, 0},
    {u"a rHz2M0Momentum ", Convert<kHzToMomentum>, 0},
    {u"b rLambda2M0Momentum ", Convert<kLambdaToMomentum>, 0},
    {u"c rEnergy2M0Momentum ", Convert<kEnergyToMomentum>, 0},
    {nullptr, nullptr, 0},
};

// This prompt is shared by both Planck forms; the Einstein forms have their own kValueOrTableEx.
constexpr const wch* kValueOrTablePx =
    u"\n\n Insert a real value x to calculate P(x) or anything else to tabulate the function: ";

// These forms have no title and no parameter prompt, and they put their function of x in f. The
// forms that ask for a parameter use fDword or fReal instead.
constexpr ValueOrTable kPlanckL{.prompt = kValueOrTablePx,
                                .valueLabel = u"\n P(x) = ",
                                .f = rPlanckL,
                                .tableTitle = u"\n Planck's function: P(x) = x^(-5) / [exp(1/x) - 1]"};
constexpr ValueOrTable kPlanckF{.prompt = kValueOrTablePx,
                                .valueLabel = u"\n P(x) = ",
                                .f = rPlanckF,
                                .tableTitle = u"\n Planck's function: P(x) = x^3 / [exp(x) - 1]"};

// Wien's law applied to a temperature gives both the wave-length result and the frequency result.
constexpr Conversion kWienDisplacement{
    .wrongInput = kWrongInputPH4,
    .prompts = {{u"\n Temperature [K]:"}},
    .results = {{u"Lambda = ", [](const f64* in) { return rWienDisplacementLambda(in[0]); }, u" m"},
                {u"\n Frequency = ", [](const f64* in) { return rWienDisplacementHz(in[0]); }, u" Hz"}}};
// This form gives the temperature from a frequency alone; there is no counterpart that starts from
// a wave length.
constexpr Conversion kWienTemperature{
    .wrongInput = kWrongInputPH4,
    .prompts = {{u"\n Frequency [Hz]:"}},
    .results = {{u"Temperature = ", [](const f64* in) { return rWienTempFromHz(in[0]); }, u" K"}}};
constexpr Conversion kRadiantEmittance{
    .wrongInput = kWrongInputPH4,
    .prompts = {{u"\n Temperature [K]:"}},
    .results = {{u" Black-body radiant emittance = ", [](const f64* in) { return rTemp2RadiantEmittance(in[0]); },
                 u" W/m^2"}}};
// This is the reverse of kRadiantEmittance: emittance in W/m^2 goes in and the temperature comes
// out.
constexpr Conversion kEmittanceTemperature{
    .wrongInput = kWrongInputPH4,
    .prompts = {{u"\n Black-body radiant emittance [W/m^2]:"}},
    .results = {{u" Temperature = ", [](const f64* in) { return rRadiantEmittance2Temp(in[0]); }, u" K"}}};

// The two ValueOrTabulate items carry 1 and 2 as their third field, while the other items carry 0.
constexpr ConMenuItem kRadiationThermodynamics[] = {
    {u"\n PH4b2 Termodynamics ", nullptr, 0},
    {u"1 rPlanckL: P(x) = x^(-5) / [exp(1/x) - 1]", ValueOrTabulate<kPlanckL>, 1},
    {u"2 rPlanckF: P(x) = x^3 / [exp(x) - 1]", ValueOrTabulate<kPlanckF>, 2},
    {u"3 rWienDisplacementLambda rWienDisplacementHz", Convert<kWienDisplacement>, 0},
    {u"4 rWienTempFromHz", Convert<kWienTemperature>, 0},
    {u"5 rTemp2RadiantEmittance", Convert<kRadiantEmittance>, 0},
    {u"6 rRadiantEmittance2Temp", Convert<kEmittanceTemperature>, 0},
    {nullptr, nullptr, 0},
};

constexpr ConMenuItem kRadiation[] = {
    {u"\n PH4b Electromagnetic radiation ", nullptr, 0},
    {u"1 Basics", OpenMenu<kRadiationBasics>, 0},
    {u"2 Thermodynamics", OpenMenu<kRadiationThermodynamics>, 0},
    {nullptr, nullptr, 0},
};

// ---- PH4c Media, PH4d Devices -----------------------------------------------------------

constexpr Conversion kLightInMedium{
    .wrongInput = kWrongInputPH4,
    .prompts = {{u"\n Electric permittivity (default is epsilon0) [F/m]:", kFallback, kEpsilon0},
                {u"Magnetic permeability (default is mu0) [H/m]:", kFallback, kMu0}},
    .results = {{u" Speed of light = ", [](const f64* in) { return rSpeedOfLight(in[0], in[1]); }, u" m/s"},
                {u"\n Impedance = ", [](const f64* in) { return rWaveImpedance(in[0], in[1]); }, u" Ohm"}}};

// The single form in this menu gives both the speed of light and the wave impedance of a medium,
// and both of its prompts fall back to the vacuum constants.
constexpr ConMenuItem kMedia[] = {
    {u"\n PH4c Electromagnetic properties of media ", nullptr, 0},
    {u"a rSpeedOfLight rWaveImpedance", Convert<kLightInMedium>, 0},
    {nullptr, nullptr, 0},
};

constexpr ConMenuItem kDevices[] = {
    {u"\n PH4d Electromagnetic devices ", nullptr, 0},
    {nullptr, nullptr, 0},
};

constexpr ConMenuItem kElectromagnetism[] = {
    {u"\n PH4 Electromagnetism ", nullptr, 0},
    {u"a Electromagnetic field", OpenMenu<kField>, 0},
    {u"b Electromagnetic radiation", OpenMenu<kRadiation>, 0},
    {u"c Electromagnetic properties of media", OpenMenu<kMedia>, 0},
    {u"d Electromagnetic devices", OpenMenu<kDevices>, 0},
    {nullptr, nullptr, 0},
};

// ---- PH5 Relativity ---------------------------------------------------------------------

constexpr Conversion kLorentzFactor{
    .wrongInput = kWrongInput,
    .prompts = {{u"\n Speed v [m/s]:"}},
    .results = {{u" Gamma = 1/sqrt(1-(v/c)^2) = ", [](const f64* in) { return rLorentzFactor(in[0]); }},
                {u"\n Gamma^-1 = sqrt(1-(v/c)^2) = ", [](const f64* in) { return rLorentzFactorReciprocal(in[0]); }}}};
// A gamma goes in and a speed comes out, the reverse of kLorentzFactor.
constexpr Conversion kLorentzSpeed{
    .wrongInput = kWrongInput,
    .prompts = {{u"\n gamma:"}},
    .results = {{u" Relative speed: ", [](const f64* in) { return rLorentzFactorInv(in[0]); }, u" m/s"}}};
// The rapidity has no unit, so its result prints without one; kRapiditySpeed maps a rapidity back
// to a speed.
constexpr Conversion kRapidity{
    .wrongInput = kWrongInput,
    .prompts = {{u"\n Speed v [m/s]:"}},
    .results = {{u" Rapidity: ", [](const f64* in) { return rRapidity(in[0]); }}}};
constexpr Conversion kRapiditySpeed{
    .wrongInput = kWrongInput,
    .prompts = {{u"\n Rapidity:"}},
    .results = {{u" Relative speed: ", [](const f64* in) { return rRapidityInv(in[0]); }, u" m/s"}}};
// The prompts ask for the rest mass first, but rMomentumMass2Energy takes the momentum first, so
// the lambda passes in[1] before in[0].
constexpr Conversion kRelativisticEnergy{
    .wrongInput = kWrongInput,
    .prompts = {{u"\n Rest mass [kg]:"}, {u"Momentum [kg * m/s]:"}},
    .results = {{u" Energy: ", [](const f64* in) { return rMomentumMass2Energy(in[1], in[0]); }, u" J"}}};

constexpr ConMenuItem kRelativity[] = {
    {u"\n PH5 Relativity ", nullptr, 0},
    {u"l rLorentzFactor, rLorentzFactorReciprocal", Convert<kLorentzFactor>, 0},
    {u"i rLorentzFactorInv", Convert<kLorentzSpeed>, 0},
    {u"r rRapidity", Convert<kRapidity>, 0},
    {u"a rRapidityInv", Convert<kRapiditySpeed>, 0},
    {u"e rMomentumMass2Energy", Convert<kRelativisticEnergy>, 0},
    {nullptr, nullptr, 0},
};

// ---- PH6 Statistical physics ------------------------------------------------------------

constexpr ValueOrTable kOscillatorPartition{
    .title = u"\n Partition function of the Harmonic Oscillator:"
             u"\n   Sum_n{exp(-(n+delta)*x)} = exp(-delta*x)/(1 - exp(-x)), n = 0, 1, 2, ..."
             u"\n   x = hbar omega/(k T), the level spacing in units of k T;"
             u"\n   delta: the offset of the levels n + delta\n",
    .prompt = u"\n Insert a real value x to calculate Z(x) or anything else to tabulate the function: ",
    .parameterPrompt = u" delta:",
    .valueLabel = u" Z(x) = ",
    .fReal = rPartiHarmonicOsci,
    .tableTitle = u"\n Z(x) = Sum_n{exp(-(n+delta)*x)} "};
// As the title states, the mean is delta + 1/(e^x - 1), so with delta 0.5 and x = ln 2 it is 1.5.
// Here delta is real, so the function goes in fReal, unlike the integer spin of the PH9b forms.
constexpr ValueOrTable kOscillatorMeanEnergy{
    .title = u"\n Harmonic Oscillator mean energy level:"
             u"\n   Sum_n{(n+delta)*exp(-(n+delta)*x)} / Sum_n{exp(-(n+delta)*x)} = delta + 1/(exp(x) - 1)"
             u"\n   x = hbar omega/(k T), the level spacing in units of k T;"
             u"\n   delta: the offset of the levels n + delta\n",
    .prompt = u"\n Insert a real value x to calculate <n+delta>(x) or anything else to tabulate the function: ",
    .parameterPrompt = u" delta:",
    .valueLabel = u" <n+delta>(x) = ",
    .fReal = rPartiHarmonicOsciMeanE,
    .tableTitle = u"\n <n+delta>(x) = Sum_n{(n+delta)*exp(-(n+delta)*x)} / Sum_n{exp(-(n+delta)*x)} "};

// The order n and the argument x, round after round; the operation count of each value.
ErrorCode DebyeOfIntegerOrder(u32, u64) {
  // n must be a natural number, so an undefined, fractional or overflowing answer ends the loop.
  constexpr u32 kBadOrder = NUM_UNDEFINED | NUM_FRACTIONAL | NUM_OVERFLOW | NUM_U64OVERFLOW;
  // x may be fractional; only an undefined or overflowing answer ends the loop.
  constexpr u32 kBadArgument = NUM_UNDEFINED | NUM_OVERFLOW;
  Cout(u" rDebyeU(x,n)\n");
  for (;;) {
    Cout(u"\n");
    // flags is cleared once per round and then reused for x. Any kBadArgument bit left over from
    // reading n would already have ended the round, because every kBadArgument bit is also in
    // kBadOrder.
    u32 flags = 0;
    const u64 n = CinQword(u"Input natural n = ", &flags);
    if (flags & kBadOrder) break;
    const f64 x = CinReal(u"Input real x = ", &flags);
    if (flags & kBadArgument) break;
    // rDebyeU reports its operation count through count, which is printed after the value.
    u64 count = 0;
    CoutReal(u" rDebyeU(x,n) = ", rDebyeU(x, n, &count), nullptr, 0, 10);
    CoutQword(u" aocount = ", count, nullptr, 10);
  }
  // The loop leaves only by a break, so this message closes every run of the handler.
  Cout(kWrongInput);
  return VO_OK;
}

constexpr ConMenuItem kDebye[] = {
    {u"\n Debye's function: D(x,n) = (n/x^n)Integral from 0 to x of [ t^n / (e^t - 1) ] dt", nullptr, 0},
    {u"1 Integer n", DebyeOfIntegerOrder, 0},
    {nullptr, nullptr, 0},
};

constexpr const wch* kValueOrTableEx =
    u"\n\n Insert a real value x to calculate E(x) or anything else to tabulate the function: ";

// The four Einstein forms share one prompt and, like the Planck forms, tabulate a function of x
// alone.
constexpr ValueOrTable kEinstein1{.prompt = kValueOrTableEx,
                                  .valueLabel = u"\n E(x) = ",
                                  .f = rEinstein1,
                                  .tableTitle = u"\n Einstein's function: E(x) = x^2 * e^x / (e^x - 1)^2"};
constexpr ValueOrTable kEinstein2{.prompt = kValueOrTableEx,
                                  .valueLabel = u"\n E(x) = ",
                                  .f = rEinstein2,
                                  .tableTitle = u"\n Einstein's function: E(x) = x / (e^x - 1)"};
constexpr ValueOrTable kEinstein3{.prompt = kValueOrTableEx,
                                  .valueLabel = u"\n E(x) = ",
                                  .f = rEinstein3,
                                  .tableTitle = u"\n Einstein's function: E(x) = log (1 - e^(-x))"};
constexpr ValueOrTable kEinstein4{.prompt = kValueOrTableEx,
                                  .valueLabel = u"\n E(x) = ",
                                  .f = rEinstein4,
                                  .tableTitle = u"\n Einstein's function: E(x) = x / (e^x - 1) -  log (1 - e^(-x))"};

constexpr ConMenuItem kEinstein[] = {
    {u"\n Einstein's functions", nullptr, 0},
    {u"1 E(x) = x^2 * e^x / (e^x - 1)^2", ValueOrTabulate<kEinstein1>, 1},
    {u"2 E(x) = x / (e^x - 1)", ValueOrTabulate<kEinstein2>, 2},
    {u"3 E(x) = log (1 - e^(-x))", ValueOrTabulate<kEinstein3>, 3},
    {u"4 E(x) = x / (e^x - 1) -  log (1 - e^(-x))", ValueOrTabulate<kEinstein4>, 4},
    {nullptr, nullptr, 0},
};

// The one menu that returns after a single item.
ErrorCode OpenEinstein(u32, u64) { return ConMenu(kEinstein, CON_MENU_ONE_PASS, 0); }

// Key d opens kDebye through OpenMenu, while key e goes through OpenEinstein for its one-pass
// mode.
constexpr ConMenuItem kStatisticalPhysics[] = {
    {u"\n PH6 Statistical physics (general) ", nullptr, 0},
    {u"o Harmonic Oscillator partition function", ValueOrTabulate<kOscillatorPartition>, 0},
    {u"m Harmonic Oscillator mean energy", ValueOrTabulate<kOscillatorMeanEnergy>, 0},
    {u"d Debye's function", OpenMenu<kDebye>, 0},
    {u"e Einstein's function", OpenEinstein, 0},
    {nullptr, nullptr, 0},
};

// ---- PH9 Spin physics, PHx Various and the root ----------------------------------------

ErrorCode OpenSpinPhysics(u32, u64) { return ConMenu(SpinPhysicsMenu(), CON_MENU_CLEAR_BEFORE, 0); }

// SelfDifCoefWater's result is scaled by 1e-5 before it is printed with the cm^2/s label.
constexpr Conversion kWaterSelfDiffusion{
    .wrongInput = kWrongInput,
    .prompts = {{u"Input temperature T [Kelvin] = "}},
    .results = {{u" D(T) = ", [](const f64* in) { return 1e-5 * SelfDifCoefWater(in[0]); }, u" [cm^2/s]"}},
    .repeat = true,
    .heading = u" Self-diffusion coefficient of water\n",
    .beforeRound = u"\n"};

constexpr ConMenuItem kVarious[] = {
    {u"\n PHx Various ", nullptr, 0},
    {u"d SelfDifCoefWater", Convert<kWaterSelfDiffusion>, 0},
    {nullptr, nullptr, 0},
};

// This is the root of the physics calculators. Key 9 goes through OpenSpinPhysics, which opens the
// table from nmr_calculator.cpp with CON_MENU_CLEAR_BEFORE; every other key uses OpenMenu.
constexpr ConMenuItem kPhysics[] = {
    {u"\n Select a Physics category //PH", nullptr, 0},
    {u"1 Waves and basic kinematics //PH1", OpenMenu<kWaves>, 0},
    {u"2 Classical mechanics //PH2", OpenMenu<kClassicalMechanics>, 0},
    {u"3 Quantum mechanics //PH3", OpenMenu<kQuantumMechanics>, 0},
    {u"4 Electromagnetism //PH4", OpenMenu<kElectromagnetism>, 0},
    {u"5 Relativity //PH5", OpenMenu<kRelativity>, 0},
    {u"6 Statistical physics //PH6", OpenMenu<kStatisticalPhysics>, 0},
    {u"9 Spin physics //PH9", OpenSpinPhysics, 0},
    {u"x Various", OpenMenu<kVarious>, 0},
    {nullptr, nullptr, 0},
};

}  // namespace

// The root table is handed out with VO_API in the global namespace, unlike the menu getters of
// nmr_calculator.cpp, which sit in vo.
VO_API const ConMenuItem* ConsolePhysicsMenu() { return kPhysics; }
