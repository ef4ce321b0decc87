// The calculators driven through their menus with piped input: each printed value against
// the physics formula (or the nuclide table) it stands for.
#include "console/calculators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "console/calculator_cases.h"
#include "runtime/console_capture.h"
#include "runtime/os/scripted_ui.h"
#include "scalar/nuclides.h"
#include "scalar/physics_fields.h"
#include "scalar/physics_mechanics.h"
#include "scalar/physics_thermal.h"
#include "scalar/vector3d.h"

namespace {

using namespace calc_test;
using vo_test::PipeConsole;

// Opens the physics root and answers with the keys and lines; the end of the input leaves
// every menu.
std::string Drive(const std::string& input) {
  vo::os::ScriptedUiResponder ui;  // the beep of the end of the input
  PipeConsole console(input);
  EXPECT_EQ(ConMenu(ConsolePhysicsMenu(), CON_MENU_CLEAR_BEFORE, 0), 0u);
  return console.Output();
}

// ---- Conversions ------------------------------------------------------------------------

TEST(Calculators, ConversionsPrintTheFormulasValue) {
  for (const ConversionCase& c : ConversionCases()) ExpectConversion(c, Drive(c.keys + Lines(c.answers)));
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
  const std::string question = "Which nuclide are you interested in?";
  const size_t first = text.find(question);
  const size_t second = text.find(question, first + 1);
  ASSERT_NE(second, std::string::npos) << text;
  ExpectNuclideBlock(text.substr(first, second - first), "13C");
  ExpectNuclideBlock(text.substr(second), "2H");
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
