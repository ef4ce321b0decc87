// The calculators' conversions as a table of menu keys, answers and the value the physics
// formula (or the nuclide table) gives, shared by the tests that drive the menus in the
// process and those that drive the console program from outside.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "scalar/nuclides.h"
#include "scalar/physics_fields.h"
#include "scalar/physics_mechanics.h"
#include "scalar/physics_thermal.h"

namespace calc_test {

inline constexpr f64 kEpsilon0 = 8.8541878128e-12;
inline constexpr f64 kMu0 = 1.25663706e-6;
inline constexpr f64 kGamma1H = 42576388.1;
inline constexpr f64 kDegree = 0.017453292519943295;
inline constexpr f64 kSpeedOfLight = 299792458.0;

inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The numbers printed after the label's first appearance (NaN when none follows).
inline std::vector<f64> NumbersAfter(const std::string& text, const std::string& label, int count = 1) {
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

inline void ExpectClose(f64 got, f64 expected, const std::string& what) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(got)) << what;
    return;
  }
  EXPECT_NEAR(got, expected, 1e-14 * std::fabs(expected) + 1e-300) << what;
}

struct ConversionCase {
  const char* keys;                 // from the physics root to the item
  std::vector<std::string> answers; // one line per prompt
  const char* label;                // printed before the value
  f64 expected;
  const char* unit;                 // printed right after the value ("" for none)
};

// Keys from the physics root; the NMR calculator's items begin with "9a".
inline std::vector<ConversionCase> ConversionCases() {
  u64 ops = 0;
  return {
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
      {"5e", {"1", "0"}, " Energy: ", kSpeedOfLight * kSpeedOfLight, " J"},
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
}

// The value after the case's label against the formula's, and the unit right behind it.
inline void ExpectConversion(const ConversionCase& c, const std::string& text) {
  const std::string what = std::string(c.keys) + " " + c.label;
  const f64 got = NumbersAfter(text, c.label)[0];
  if (std::isnan(c.expected)) {
    EXPECT_TRUE(Has(text, std::string(c.label) + "NaN") || Has(text, std::string(c.label) + "nan") ||
                std::isnan(got))
        << what << text;
    return;
  }
  ExpectClose(got, c.expected, what + text);
  const size_t at = text.find(c.label) + std::string(c.label).size();
  const size_t valueEnd = text.find_first_of(" \n[", at + 1);
  if (*c.unit) {
    EXPECT_EQ(text.compare(valueEnd, std::string(c.unit).size(), c.unit), 0) << what << text;
  }
}

// The nuclide calculator's block for a name (from the text after its question) against the
// nuclide table.
inline void ExpectNuclideBlock(const std::string& block, const char* name) {
  const NuclideRecord* nuclide = FindNuclide(name);
  ASSERT_NE(nuclide, nullptr) << name;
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

}  // namespace calc_test
