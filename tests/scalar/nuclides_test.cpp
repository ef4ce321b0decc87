/*
 * Checks the nuclide table's layout, contents, name lookup and derived magnetic quantities, then
 * the element table and the self-diffusion coefficient of water. The nuclide table holds 123
 * records followed by an all-zero terminator named "none". Its scans stop at that terminator's id
 * 0, and the element table is walked the same way until a Z of 0. The records fall into three
 * blocks: ids 1..83, ids 1004..1040, and three particles.
 */
#include "scalar/nuclides.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "runtime/special_reals.h"

namespace {

// Comparing bit patterns makes the reference rows exact: it separates values one unit apart, and
// distinguishes +0 from -0.
bool SameBits(f64 a, f64 b) { return std::bit_cast<u64>(a) == std::bit_cast<u64>(b); }

TEST(Nuclides, CountAndEndRecord) {
  EXPECT_EQ(uListedNuclidesCount(), 123u);
  // The terminator sits just past the counted records, which is where loops that stop at id 0 end.
  const NuclideRecord& end = vo::NuclideTable[123];
  EXPECT_EQ(end.id, 0u);
  EXPECT_STREQ(end.name, "none");
  EXPECT_EQ(end.Z + end.A + end.spin2, 0u);
  EXPECT_EQ(end.mass, 0.0);
  EXPECT_EQ(end.gamma, 0.0);
  EXPECT_EQ(end.quadrupole, 0.0);
  EXPECT_EQ(end.abundance, 0.0);
}

// The id blocks: 1..83 in the first 83 records, 1004..1040 in the next 37, then the particles.
TEST(Nuclides, IdBlocksAndOrder) {
  // Sets drop duplicates, so 83 distinct ids whose smallest is 1 and largest is 83 must be exactly
  // 1..83, each once; the same holds for the 37 ids 1004..1040.
  std::set<u32> first, second;
  for (int i = 0; i < 83; ++i) first.insert(vo::NuclideTable[i].id);
  for (int i = 83; i < 120; ++i) second.insert(vo::NuclideTable[i].id);
  ASSERT_EQ(first.size(), 83u);
  EXPECT_EQ(*first.begin(), 1u);
  EXPECT_EQ(*first.rbegin(), 83u);
  ASSERT_EQ(second.size(), 37u);
  EXPECT_EQ(*second.begin(), 1004u);
  EXPECT_EQ(*second.rbegin(), 1040u);
  EXPECT_EQ(vo::NuclideTable[120].id, 1000u);
  EXPECT_EQ(vo::NuclideTable[121].id, 1001u);
  EXPECT_EQ(vo::NuclideTable[122].id, 1002u);
}

// Every nucleus's Z and A agree with its name; spins and abundances are physical.
TEST(Nuclides, RecordsAreConsistent) {
  // Indexed by Z, with an empty entry at 0, up to Bi at Z = 83; uranium (Z = 92) lies beyond the
  // array and is checked separately.
  const char* symbols[] = {"",   "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al",
                           "Si", "P",  "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co",
                           "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb",
                           "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs",
                           "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm",
                           "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi"};
  // Only the 120 nuclei are checked; the particle records at 120..122 have Z = 0.
  for (int i = 0; i < 120; ++i) {
    const NuclideRecord& r = vo::NuclideTable[i];
    const std::string name = r.name;
    // digits is the length of the leading mass number, which must be non-empty and equal to A; the
    // rest of the name must be the element symbol for Z.
    const size_t digits = name.find_first_not_of("0123456789");
    ASSERT_GT(digits, 0u) << name;
    EXPECT_EQ(std::stoul(name.substr(0, digits)), r.A) << name;
    const std::string symbol = name.substr(digits);
    if (r.Z == 92) {
      EXPECT_EQ(symbol, "U");
    } else {
      ASSERT_LT(r.Z, std::size(symbols)) << name;
      EXPECT_EQ(symbol, symbols[r.Z]) << name;
    }
    EXPECT_GE(r.spin2, 1u) << name;
    EXPECT_EQ(r.spin2 % 2, r.A % 2) << name;  // odd mass number, half-integer spin
    // Spin 1/2 (spin2 == 1) must carry no quadrupole value.
    if (r.spin2 == 1) {
      EXPECT_EQ(r.quadrupole, 0.0) << name;
    }
    EXPECT_NEAR(r.mass, r.A, 0.1) << name;
    EXPECT_GE(r.abundance, 0.0) << name;
    EXPECT_LE(r.abundance, 1.0) << name;
    EXPECT_NE(r.gamma, 0.0) << name;
  }
}

// Mirrors NuclideRecord so that whole rows can be compared field by field; ids 76 and 1036 both
// carry the name "179Hf", with different quadrupole values.
struct FullRow {
  u32 id;
  const char* name;
  u32 Z, A;
  u64 spin2;
  f64 mass, gamma, quadrupole, abundance;
};

// These rows are reference values of the library and must stay exact.
const FullRow kFullRows[] = {
    {1, "1H", 1, 1, 1, 1.007915032, 42.5763881, 0.0, 0.999885},
    {7, "2H", 1, 2, 2, 2.01410177822, 6.53590335, 0.286, 0.000115},
    {25, "3He", 2, 3, 1, 3.01602932287, -32.4341, 0.0, 1.34e-06},
    {14, "7Li", 3, 7, 3, 7.0160034412, 16.54845, -4.01, 0.9241},
    {11, "11B", 5, 11, 3, 11.009305179, 13.66298, 4.059, 0.801},
    {2, "13C", 6, 13, 1, 13.00335483544, 10.70839975, 0.0, 0.0107},
    {6, "15N", 7, 15, 1, 15.00010889959, -4.317267067, 0.0, 0.00364},
    {17, "17O", 8, 17, 5, 16.99913175734, -5.774236828, -2.558, 0.00038},
    {3, "19F", 9, 19, 1, 18.99840316381, 40.04709199, 0.0, 1.0},
    {16, "23Na", 11, 23, 3, 22.98976928393, 11.269525, 10.4, 1.0},
    {15, "27Al", 13, 27, 5, 26.981538458, 11.10309128, 14.66, 1.0},
    {12, "29Si", 14, 29, 1, 28.97649466585, -8.465499, 0.0, 0.04685},
    {4, "31P", 15, 31, 1, 30.97376199935, 17.2514409, 0.0, 1.0},
    {20, "129Xe", 54, 129, 1, 128.90478086468, -11.86038, 0.0, 0.264006},
    {76, "179Hf", 72, 179, 9, 178.945827355, -1.0854, 379.0, 0.1362},
    {1017, "135Ba", 56, 135, 3, 134.905688934, 4.2616759, 16.0, 0.06592},
    {1036, "179Hf", 72, 179, 9, 178.945827355, -1.0854, 397.0, 0.1362},
    {1040, "235U", 92, 235, 7, 235.043929389, -0.8276, 493.6, 0.007204},
    {1000, "e", 0, 0, 1, 0.0005485799095, -28024.9527, 0.0, 1.0},
    {1001, "u", 0, 0, 1, 0.113428927, -135.53882, 0.0, 1.0},
    {1002, "1n", 0, 1, 1, 1.008664916, -29.164694, 0.0, 1.0},
};

TEST(Nuclides, FullRowsBitExact) {
  for (const FullRow& want : kFullRows) {
    const NuclideRecord* r = nullptr;
    // The linear scan runs to the terminator without breaking, so a repeated id would leave the
    // last match.
    for (const NuclideRecord* p = vo::NuclideTable; p->id; ++p)
      if (p->id == want.id) r = p;
    ASSERT_NE(r, nullptr) << want.id;
    EXPECT_STREQ(r->name, want.name);
    EXPECT_EQ(r->Z, want.Z) << want.name;
    EXPECT_EQ(r->A, want.A) << want.name;
    EXPECT_EQ(r->spin2, want.spin2) << want.name;
    EXPECT_TRUE(SameBits(r->mass, want.mass)) << want.name;
    EXPECT_TRUE(SameBits(r->gamma, want.gamma)) << want.name;
    EXPECT_TRUE(SameBits(r->quadrupole, want.quadrupole)) << want.name;
    EXPECT_TRUE(SameBits(r->abundance, want.abundance)) << want.name;
  }
}

TEST(Nuclides, FindByName) {
  // Lookup is case-sensitive and takes the mass number before the symbol. A bare symbol maps to
  // one chosen record ("C" to 2, "Hf" to 75), and "179Hf" maps to 76 rather than 1036. "D" is not
  // a nuclide name here, although GetElement knows it.
  struct Case { const char* name; u32 id; } cases[] = {
      {"13C", 2}, {"C", 2},    {"Hf", 75}, {"179Hf", 76}, {"H", 1},   {"1H", 1},   {"n", 1002}, {"1n", 1002},
      {"e", 1000}, {"u", 1001}, {"U", 1040}, {"Ba", 72},  {"135Ba", 1017}, {"Li", 13}, {"41K", 1004},
      {"h", 0},   {"D", 0},    {"", 0},    {"2D", 0},     {"13c", 0}, {"C13", 0},  {"X", 0}};
  for (const Case& c : cases) {
    const NuclideRecord* r = FindNuclide(c.name);
    if (c.id == 0) {
      EXPECT_EQ(r, nullptr) << c.name;
    } else {
      ASSERT_NE(r, nullptr) << c.name;
      EXPECT_EQ(r->id, c.id) << c.name;
    }
  }
  EXPECT_EQ(FindNuclide(nullptr), nullptr);
}

TEST(Nuclides, DerivedQuantities) {
  // The numbers show gamma stored in MHz/T: 1H at 1 T is 42.5763881e6 Hz. The moment is h * gamma
  // * 1e6 * spin, with spin = spin2/2, so 1 for 2H and 2.5 for 17O.
  struct Case { f64 got, want, tol; const char* what; } cases[] = {
      {rNucGfactor("1H"), 5.5855513885, 1e-9, "g 1H"},
      {rNucGfactor("e"), -2.0023193063, 1e-9, "g e"},
      {rNucGfactor("1n"), -3.8260854041, 1e-9, "g 1n"},
      {rNucTeslaToHz("1H", 1), 42576388.1, 1e-8, "1H at 1 T"},
      {rNucHzToTesla("1H", 42576388.1), 1.0, 1e-15, "1H field"},
      {rNucTeslaToHz("C", 2.5), 2.5e6 * 10.70839975, 1e-8, "13C at 2.5 T"},
      {rNucHzToTesla("15N", -4.317267067e6), 1.0, 1e-15, "15N field"},
      {rNucMagneticMoment("2H"), 6.62606957e-34 * 6.53590335e6, 1e-15 * 6.62606957e-34 * 6.53590335e6, "mu 2H"},
      {rNucMagneticMoment("17O"), 2.5 * 6.62606957e-34 * -5.774236828e6, 1e-15 * 9.57e-27, "mu 17O"},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, c.tol) << c.what;
  EXPECT_EQ(rNucGfactor("u"), -2.0023318418);
  // The electron has its own g-factor in Bohr magnetons, not the muon's constant.
  EXPECT_NE(rNucGfactor("e"), rNucGfactor("u"));
  // Any name that FindNuclide rejects gives NaN from every derived quantity, as does a null name.
  for (const char* unknown : {"X", "h", ""}) {
    EXPECT_TRUE(rIsNAN(rNucGfactor(unknown))) << unknown;
    EXPECT_TRUE(rIsNAN(rNucMagneticMoment(unknown))) << unknown;
    EXPECT_TRUE(rIsNAN(rNucTeslaToHz(unknown, 1))) << unknown;
    EXPECT_TRUE(rIsNAN(rNucHzToTesla(unknown, 1))) << unknown;
  }
  EXPECT_TRUE(rIsNAN(rNucGfactor(nullptr)));
}

TEST(Elements, Lookups) {
  // Element lookup is case-sensitive and exact: "cl" and "C " fail, "He" has no row, and "D" is a
  // row of its own with Z = 1 and A = 2. The A values shown are 35 for Cl, 6 for Li and 127 for I.
  const ElementRecord* cl = GetElement("Cl");
  ASSERT_NE(cl, nullptr);
  EXPECT_EQ(cl->Z, 17u);
  EXPECT_EQ(cl->A, 35u);
  const ElementRecord* li = GetElement("Li");
  ASSERT_NE(li, nullptr);
  EXPECT_EQ(li->A, 6u);
  const ElementRecord* d = GetElement("D");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Z, 1u);
  EXPECT_EQ(d->A, 2u);
  for (const char* unknown : {"cl", "C ", "He", ""}) EXPECT_EQ(GetElement(unknown), nullptr) << unknown;
  EXPECT_EQ(GetElement(nullptr), nullptr);

  const ElementRecord* h = GetElementByAnum(1);
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(h->symbol, "H");
  const ElementRecord* iodine = GetElementByAnum(53);
  ASSERT_NE(iodine, nullptr);
  EXPECT_EQ(iodine->A, 127u);
  // Lookup by atomic number returns null both for 0 and for any Z the 18-row table lacks.
  for (u32 z : {0u, 2u, 10u, 54u}) EXPECT_EQ(GetElementByAnum(z), nullptr) << z;

  int rows = 0;
  while (vo::ElementTable[rows].Z != 0) ++rows;
  EXPECT_EQ(rows, 18);
}

TEST(Water, SelfDiffusion) {
  // At 273.15 K the value must follow exp(a - b/T^2) to 1e-13. The accepted range is
  // 273.15..373.15 inclusive; values just outside it, 0, negatives, NaN and +infinity all give
  // NaN.
  EXPECT_NEAR(SelfDifCoefWater(298.15), 2.2906, 1e-4);
  EXPECT_NEAR(SelfDifCoefWater(273.15), std::exp(4.51145231045878 - 327362.4928869647 / (273.15 * 273.15)), 1e-13);
  EXPECT_TRUE(std::isfinite(SelfDifCoefWater(373.15)));
  EXPECT_GT(SelfDifCoefWater(373.15), SelfDifCoefWater(298.15));
  for (f64 t : {373.16, 273.14, 0.0, -300.0, ___NAN, ___PlsINF}) EXPECT_TRUE(rIsNAN(SelfDifCoefWater(t))) << t;
}

}  // namespace
