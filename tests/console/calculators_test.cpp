// The calculators driven through their menus with piped input: each printed value against
// the physics formula (or the nuclide table) it stands for.
#include "console/calculators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "runtime/console_capture.h"
#include "runtime/os/scripted_ui.h"
#include "scalar/nuclides.h"
#include "scalar/physics_fields.h"
#include "scalar/physics_mechanics.h"
#include "scalar/physics_thermal.h"
#include "scalar/vector3d.h"

namespace {

using vo_test::PipeConsole;

constexpr f64 kEpsilon0 = 8.8541878128e-12;
constexpr f64 kMu0 = 1.25663706e-6;
constexpr f64 kGamma1H = 42576388.1;
constexpr f64 kDegree = 0.017453292519943295;

// Opens the physics root and answers with the keys and lines; the end of the input leaves
// every menu.
std::string Drive(const std::string& input) {
  vo::os::ScriptedUiResponder ui;  // the beep of the end of the input
  PipeConsole console(input);
  EXPECT_EQ(ConMenu(ConsolePhysicsMenu(), CON_MENU_CLEAR_BEFORE, 0), 0u);
  return console.Output();
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The numbers printed after the label's first appearance (NaN when none follows).
std::vector<f64> NumbersAfter(const std::string& text, const std::string& label, int count = 1) {
  std::vector<f64> values;
  size_t at = text.find(label);
  if (at == std::string::npos) return std::vector<f64>(count, NAN);
  const char* p = text.c_str() + at + label.size();
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    const f64 v = std::strtod(p, &end);
    values.push_back(end == p ? NAN : v);
    p = end;
  }
  return values;
}

void ExpectClose(f64 got, f64 expected, const std::string& what) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(got)) << what;
    return;
  }
  EXPECT_NEAR(got, expected, 1e-14 * std::fabs(expected) + 1e-300) << what;
}

// ---- Conversions ------------------------------------------------------------------------

struct ConversionCase {
  const char* keys;                 // from the physics root to the item
  std::vector<std::string> answers; // one line per prompt
  const char* label;                // printed before the value
  f64 expected;
  const char* unit;                 // printed right after the value ("" for none)
};

TEST(Calculators, ConversionsPrintTheFormulasValue) {
  const f64 c = 299792458.0;
  u64 ops = 0;
  const ConversionCase cases[] = {
      // Waves and kinematics.
      {"1l", {"100", "340"}, " Wave length: ", 3.4, " m"},
      {"1h", {"2", "340"}, " Frequency: ", 170.0, " Hz"},
      {"1s", {"50", "2"}, " Phase speed: ", 100.0, " m/s"},
      // Classical mechanics: length 1 m, amplitude 10 degrees.
      {"2p", {"1", "10"}, " rPendulumPeriod = ", rPendulumPeriod(10 * kDegree, 1.0, 9.80665), "[s]"},
      // Quantum mechanics.
      {"3h", {"1e14", "2"}, " Energy: ", rHz2QEnergy(1e14, 2), " J"},
      {"3o", {"1e15", "3"}, " Energy: ", rOmega2QEnergy(1e15, 3), " J"},
      {"3l", {"5e-7", "1", "2e8"}, " Energy: ", rLambda2QEnergy(5e-7, 1, 2e8), " J"},
      {"3H", {"1e-19", "1e14"}, " Number of quanta: ", rEnergy2SingleQuantumHz(1e-19, 1e14), ""},
      {"3O", {"1e-19", "1e15"}, " Number of quanta: ", rEnergy2SingleQuantumOmega(1e-19, 1e15), ""},
      {"3L", {"1e-19", "5e-7", "2e8"}, " Number of quanta: ", rEnergy2SingleQuantumLambda(1e-19, 5e-7, 2e8), ""},
      {"3q", {"6.62607015e-34"}, " Frequency: ", rSingleQuantumEnergy2Hz(6.62607015e-34), " Hz"},
      // Electromagnetic field.
      {"4a1a", {"2"}, " Absolute electric permittivity epsilon = ", 2 * kEpsilon0, " F/m"},
      {"4a1a", {"2"}, "\n Electric susceptibility X_e = ", 1.0, ""},
      {"4a1b", {"1.77083756256e-11"}, " Relative electric permittivity epsilon_r = ",
       rElAbs2RelPermittivity(1.77083756256e-11), ""},
      {"4a1c", {"3"}, "\n Absolute electric permittivity epsilon = ", 4 * kEpsilon0, " F/m"},
      {"4a2a", {"4"}, " Absolute magnetic permeability mu = ", 4 * kMu0, " H/m"},
      {"4a2b", {"2.5e-6"}, "\n Magnetic susceptibility X_m = ", rMagAbsPermeability2Susceptibility(2.5e-6), ""},
      {"4a2c", {"0.5"}, " Relative magnetic permeability mu_r = ", 1.5, ""},
      // Radiation: an empty quanta answer counts one quantum.
      {"4b1a", {"1e9", ""}, "\n Momentum = ", rHz2M0Momentum(1e9, 1), " kg*m/s"},
      {"4b1b", {"5e-7", "3"}, "\n Momentum = ", rLambda2M0Momentum(5e-7, 3), " kg*m/s"},
      {"4b1c", {"1e-19", "2"}, "\n Momentum = ", rEnergy2M0Momentum(1e-19, 2), " kg*m/s"},
      {"4b23", {"5000"}, "Lambda = ", rWienDisplacementLambda(5000), " m"},
      {"4b23", {"5000"}, "\n Frequency = ", rWienDisplacementHz(5000), " Hz"},
      {"4b24", {"3e14"}, "Temperature = ", rWienTempFromHz(3e14), " K"},
      {"4b25", {"300"}, " Black-body radiant emittance = ", rTemp2RadiantEmittance(300), " W/m^2"},
      {"4b26", {"1000"}, " Temperature = ", rRadiantEmittance2Temp(1000), " K"},
      // Media: empty answers take the vacuum's constants.
      {"4ca", {"", ""}, " Speed of light = ", rSpeedOfLight(kEpsilon0, kMu0), " m/s"},
      {"4ca", {"", ""}, "\n Impedance = ", rWaveImpedance(kEpsilon0, kMu0), " Ohm"},
      {"4ca", {"1.77e-11", ""}, " Speed of light = ", rSpeedOfLight(1.77e-11, kMu0), " m/s"},
      // Relativity.
      {"5l", {"1e8"}, " Gamma = 1/sqrt(1-(v/c)^2) = ", rLorentzFactor(1e8), ""},
      {"5l", {"1e8"}, "\n Gamma^-1 = sqrt(1-(v/c)^2) = ", rLorentzFactorReciprocal(1e8), ""},
      {"5i", {"2"}, " Relative speed: ", rLorentzFactorInv(2), " m/s"},
      {"5r", {"1e8"}, " Rapidity: ", rRapidity(1e8), ""},
      {"5a", {"0.5"}, " Relative speed: ", rRapidityInv(0.5), " m/s"},
      {"5e", {"1", "0"}, " Energy: ", c * c, " J"},
      {"5e", {"2", "3e8"}, " Energy: ", rMomentumMass2Energy(3e8, 2), " J"},
      // Statistical physics: values of functions.
      {"6o", {"1", "0"}, " Z(x) = ", rPartiHarmonicOsci(1, 0), ""},
      {"6m", {"0.7", "1"}, " <n+delta>(x) = ", rPartiHarmonicOsciMeanE(0.7, 1), ""},
      {"6d1", {"3", "2", ""}, " rDebyeU(x,n) = ", rDebyeU(2, 3, &ops), ""},
      {"6e1", {"1"}, "\n E(x) = ", rEinstein1(1), ""},
      {"6e2", {"2"}, "\n E(x) = ", rEinstein2(2), ""},
      {"6e3", {"0.5"}, "\n E(x) = ", rEinstein3(0.5), ""},
      {"6e4", {"1.5"}, "\n E(x) = ", rEinstein4(1.5), ""},
      {"4b21", {"0.3"}, "\n P(x) = ", rPlanckL(0.3), ""},
      {"4b22", {"2"}, "\n P(x) = ", rPlanckF(2), ""},
      // Spin statistics: x, then twice the spin.
      {"9bz", {"0.5", "3"}, "\n Z(x) = ", rPartiSpin(0.5, 3), ""},
      {"9bm", {"0.5", "2"}, "\n <m>(x) = ", rPartiSpinMeanSz(0.5, 2), ""},
      {"9ba", {"-1", "5"}, "\n <m^2>(x) = ", rPartiSpinMeanSz2(-1, 5), ""},
      // Water.
      {"xd", {"300"}, " D(T) = ", 1e-5 * SelfDifCoefWater(300), " [cm^2/s]"},
      // NMR calculator: the 1H conversions and a nuclide's.
      {"9at", {"1"}, " Larmor frequency: ", 42.5763881, " MHz"},
      {"9ah", {"42.5763881"}, " Magnetic field: ", 1.0, " T"},
      {"9ab", {"1e-5"}, " B1 magnitude: ", 0.25 / (kGamma1H * 1e-5), " T"},
      {"9as", {"5.8717991627852e-4"}, " 1H 90-degrees flip B1 pulse duration: ", 0.25 / (kGamma1H * 5.8717991627852e-4),
       " s"},
      {"9a0", {"13C", "100.6"}, " Magnetic field: ", rNucHzToTesla("13C", 100.6e6), " T"},
      {"9al", {"13C", "9.4"}, " Larmor frequency: ", 1e-6 * rNucTeslaToHz("13C", 9.4), " MHz"},
      {"9al", {"Xy", "9.4"}, " Larmor frequency: ", NAN, " MHz"},
  };
  for (const ConversionCase& c : cases) {
    const std::string what = std::string(c.keys) + " " + c.label;
    const std::string text = Drive(c.keys + Lines(c.answers));
    const f64 got = NumbersAfter(text, c.label)[0];
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(Has(text, std::string(c.label) + "NaN") || Has(text, std::string(c.label) + "nan") ||
                  std::isnan(got))
          << what << text;
      continue;
    }
    ExpectClose(got, c.expected, what + text);
    // The unit right behind the value.
    const size_t at = text.find(c.label) + std::string(c.label).size();
    const size_t valueEnd = text.find_first_of(" \n[", at + 1);
    if (*c.unit) {
      EXPECT_EQ(text.compare(valueEnd, std::string(c.unit).size(), c.unit), 0) << what << text;
    }
  }
}

// The two B1 items compute the same expression, so one's result fed to the other gives back
// the input.
TEST(Calculators, TheB1ItemsInvertEachOther) {
  for (const f64 duration : {1e-6, 2.5e-5, 1e-3}) {
    const std::string first = Drive("9ab" + Lines({std::to_string(duration)}));
    const f64 b1 = NumbersAfter(first, " B1 magnitude: ")[0];
    char line[64];
    std::snprintf(line, sizeof line, "%.17g", b1);
    const std::string second = Drive("9as" + Lines({line}));
    ExpectClose(NumbersAfter(second, " 1H 90-degrees flip B1 pulse duration: ")[0], duration, second);
  }
}

// Repeating items ask again after each result until an answer is no number.
TEST(Calculators, RepeatingItemsRunUntilAnAnswerIsNoNumber) {
  const std::string text = Drive("9at" + Lines({"1", "2", "0.5", "stop"}));
  std::vector<f64> values;
  for (size_t at = text.find(" Larmor frequency: "); at != std::string::npos;
       at = text.find(" Larmor frequency: ", at + 1))
    values.push_back(std::strtod(text.c_str() + at + 19, nullptr));
  ASSERT_EQ(values.size(), 3u);
  ExpectClose(values[0], 42.5763881, "1 T");
  ExpectClose(values[1], 2 * 42.5763881, "2 T");
  ExpectClose(values[2], 0.5 * 42.5763881, "0.5 T");
  EXPECT_TRUE(Has(text, "\n Wrong input")) << text;

  const std::string water = Drive("xd" + Lines({"280", "350", ""}));
  ExpectClose(NumbersAfter(water, " D(T) = ")[0], 1e-5 * SelfDifCoefWater(280), water);
  EXPECT_TRUE(Has(water, " Self-diffusion coefficient of water\n"));
  EXPECT_EQ(water.find(" Self-diffusion coefficient of water\n"), water.rfind(" Self-diffusion coefficient of water\n"));
}

// Answers that are no number: the handler's own "Wrong input", or nothing where the prompt
// named a default that is text only.
TEST(Calculators, AnswersThatAreNoNumber) {
  struct Case {
    const char* keys;
    std::vector<std::string> answers;
    const char* absent;  // the result label that must not appear
    bool wrongInput;
  } cases[] = {
      {"1l", {"abc"}, " Wave length: ", true},
      {"1l", {"100", ""}, " Wave length: ", true},
      {"3h", {"1e14", ""}, " Energy: ", false},
      {"3l", {"5e-7", "1", ""}, " Energy: ", false},
      {"3L", {"1e-19", "5e-7", ""}, " Number of quanta: ", false},
      {"4a1a", {"x"}, " Absolute electric permittivity", true},
      {"4b1a", {""}, "\n Momentum = ", true},
      {"5e", {"1", "?"}, " Energy: ", true},
      {"9a0", {"1H", ""}, " Magnetic field: ", true},
      {"9ab", {""}, " B1 magnitude: ", true},
  };
  for (const Case& c : cases) {
    const std::string text = Drive(c.keys + Lines(c.answers));
    EXPECT_FALSE(Has(text, c.absent)) << c.keys << text;
    EXPECT_EQ(Has(text, "Wrong input"), c.wrongInput) << c.keys << text;
  }
}

// ---- Nuclides ---------------------------------------------------------------------------

TEST(Calculators, NuclideInfoShowsTheTableUntilAnUnknownName) {
  const std::string text = Drive("9ai" + Lines({"13C", "2H", "Qq"}));
  for (const char* name : {"13C", "2H"}) {
    const NuclideRecord* nuclide = FindNuclide(name);
    ASSERT_NE(nuclide, nullptr);
    // Each nuclide's block begins after its own question.
    size_t question = text.find("Which nuclide are you interested in?");
    if (std::string(name) == "2H") question = text.find("Which nuclide are you interested in?", question + 1);
    const std::string block = text.substr(question);
    EXPECT_EQ(NumbersAfter(block, "\n Atomic number [Z]     ")[0], nuclide->Z) << name;
    EXPECT_EQ(NumbersAfter(block, "\n Mass number [A]       ")[0], nuclide->A) << name;
    EXPECT_EQ(NumbersAfter(block, "\n Spin [hbar/2]         ")[0], static_cast<f64>(nuclide->spin2)) << name;
    ExpectClose(NumbersAfter(block, "\n Mass [AU]             ")[0], nuclide->mass, name);
    ExpectClose(NumbersAfter(block, "\n Gamma ratio [MHz/T]   ")[0], nuclide->gamma, name);
    ExpectClose(NumbersAfter(block, "\n g-factor              ")[0], rNucGfactor(name), name);
    ExpectClose(NumbersAfter(block, "\n Magnetic moment [J/T] ")[0], rNucMagneticMoment(name), name);
    ExpectClose(NumbersAfter(block, "\n Quadrupole momentum   ")[0], nuclide->quadrupole, name);
    ExpectClose(NumbersAfter(block, "\n Abundance [%]         ")[0], 100 * nuclide->abundance, name);
  }
  EXPECT_TRUE(Has(text, "\n ! Nuclide not found !\n ..........\n")) << text;
  EXPECT_TRUE(Has(text, " Error 13: Missing list item")) << text;
}

// ---- Vectors ----------------------------------------------------------------------------

TEST(Calculators, VectorItems) {
  std::string text = Drive("4a3a" + Lines({"1 2 3", "0 1 0", "", ""}));
  VECTOR3D e(1, 2, 3), b(0, 1, 0);
  ExpectClose(NumbersAfter(text, " Energy density = ")[0], rEB2EnergyDensity(&e, &b, kEpsilon0, kMu0), text);

  // q v x B with v along x and B along z: -2 along y.
  text = Drive("4a4a" + Lines({"2", "1 0 0", "0 0 0", "0 0 1"}));
  const auto force = NumbersAfter(text, " Lorentz force x y z = ", 3);
  EXPECT_EQ(force, (std::vector<f64>{0, -2, 0})) << text;

  text = Drive("4a3b" + Lines({"0 0 0", "1 0 0", "0.5 1 0"}));
  f64 a[3] = {0, 0, 0}, bb[3] = {1, 0, 0}, p[3] = {0.5, 1, 0}, ini[3], end[3];
  f64 *iniOut = ini, *endOut = end;
  ASSERT_EQ(rBiotSavartKernel(a, bb, p, &iniOut, &endOut), 0u);
  const size_t vectorForm = text.find(" pBiotSavartKernel:");
  ASSERT_NE(vectorForm, std::string::npos) << text;
  for (const std::string& part : {text.substr(0, vectorForm), text.substr(vectorForm)}) {
    const auto gotIni = NumbersAfter(part, "\n B_ini: ", 3);
    const auto gotEnd = NumbersAfter(part, "\n B_end: ", 3);
    for (int i = 0; i < 3; ++i) {
      ExpectClose(gotIni[i], ini[i], "ini " + part);
      ExpectClose(gotEnd[i], end[i], "end " + part);
    }
  }
}

TEST(Calculators, VectorItemFailures) {
  struct Case {
    const char* keys;
    std::vector<std::string> answers;
    const char* error;
    const char* absent;
  } cases[] = {
      {"4a4a", {"2", "1 0"}, " Error 22: Missing argument(s)", " Lorentz force"},
      {"4a3a", {"1 2 x", "", ""}, " Error 22: Missing argument(s)", " Energy density"},
      {"4a3b", {"0 0 0", "1 0 0", "1 0 0"}, " Error 40: Division by zero", " B_ini"},
  };
  for (const Case& c : cases) {
    const std::string text = Drive(c.keys + Lines(c.answers));
    EXPECT_TRUE(Has(text, c.error)) << c.keys << text;
    EXPECT_FALSE(Has(text, c.absent)) << c.keys << text;
  }
}

// ---- Tables and menus -------------------------------------------------------------------

// An answer that is no number goes to the function table: a grid of three linear points from
// 1 to 2 written to the console.
TEST(Calculators, ValueOrTableTabulatesOnALetter) {
  const std::string text = Drive("6e2" + Lines({"t", "0", "1", "2", "3", "1"}));
  EXPECT_TRUE(Has(text, "\n Einstein's function: E(x) = x / (e^x - 1)")) << text;
  EXPECT_TRUE(Has(text, "\n x\t\t f(x) \n")) << text;
  for (const f64 x : {1.0, 1.5, 2.0}) {
    char line[128];
    std::snprintf(line, sizeof line, " %.15g\t%.15g\r\n", x, rEinstein2(x));
    EXPECT_TRUE(Has(text, line)) << line << text;
  }

  // A u32 parameter travels with the table: twice the spin, after x.
  const std::string spin = Drive("9bz" + Lines({"t", "2", "0", "1", "2", "3", "1"}));
  char line[128];
  std::snprintf(line, sizeof line, " %.15g\t%.15g\r\n", 1.5, rPartiSpin(1.5, 2));
  EXPECT_TRUE(Has(spin, line)) << spin;
}

// Every menu shows its title and items; the Einstein menu alone returns after one item.
TEST(Calculators, MenusAndTheOnePassEinsteinMenu) {
  const std::string root = Drive("");
  for (const char* item : {"\n 1\t Waves and basic kinematics //PH1", "\n 9\t Spin physics //PH9", "\n x\t Various"})
    EXPECT_TRUE(Has(root, item)) << item;
  EXPECT_TRUE(Has(root, "\n Select a Physics category //PH"));

  // The Einstein item, a key for "Hit any key", and PH6 is back on the screen.
  const std::string text = Drive("6e1" + Lines({"1"}) + ".");
  const size_t einstein = text.find("\n Einstein's functions");
  ASSERT_NE(einstein, std::string::npos) << text;
  EXPECT_NE(text.find("\n PH6 Statistical physics (general) ", einstein), std::string::npos) << text;
  EXPECT_EQ(text.find("\n Einstein's functions", einstein + 1), std::string::npos) << text;

  const std::string nmr = Drive("9a");
  EXPECT_TRUE(Has(nmr, "\n\t NMR Calculator:"));
  EXPECT_EQ(vo::NmrCalculatorMenu()[0].argument, 0x20u);
  EXPECT_TRUE(Has(Drive("4d"), "\n PH4d Electromagnetic devices "));
}

}  // namespace

namespace {

// ---- Spin simulation --------------------------------------------------------------------

// Three coupled spin-1/2 groups: the default configuration, then the instance's profile of
// one system with eight states, and a run that succeeds (no error line).
TEST(Calculators, SpinSimulationDemonstration) {
  const std::string text = Drive("9s1");
  const size_t configuration = text.find("\n\n Default Quorvel configuration:\n -------------------------");
  const size_t profile = text.find("\n\n Global Spin Forest Profile:\n -------------------------");
  ASSERT_NE(configuration, std::string::npos) << text;
  ASSERT_NE(profile, std::string::npos) << text;
  EXPECT_LT(configuration, profile);
  EXPECT_EQ(NumbersAfter(text, "\n MaxExecutionTime: ")[0], 600.0);
  EXPECT_EQ(NumbersAfter(text, "\n MaxNumberOfTransitions: ")[0], 10000000.0);
  EXPECT_EQ(NumbersAfter(text, "\n MaxManifoldDimension: ")[0], 65535.0);
  EXPECT_EQ(NumbersAfter(text, "\n TransitionsIntensityThresholdOverride: ")[0], 1e-8);
  EXPECT_EQ(NumbersAfter(text, "\n Branches: ")[0], 1.0);
  EXPECT_EQ(NumbersAfter(text, "\n NumberOfStates: ")[0], 8.0);
  EXPECT_EQ(NumbersAfter(text, "\n LargestManifoldDimension: ")[0], 3.0);  // the manifolds m = +-1/2
  EXPECT_EQ(NumbersAfter(text, "\n MainTransitions: ")[0], 12.0);          // one spin flips, two stay
  EXPECT_FALSE(Has(text, " Error")) << text;
}

}  // namespace
