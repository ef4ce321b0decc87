#include "scalar/nuclides.h"

#include "runtime/chars.h"
#include "runtime/string_search.h"
#include "scalar/exp_log.h"
#include "runtime/special_reals.h"

namespace vo {

const NuclideRecord NuclideTable[124] = {
#include "scalar/nuclide_table.inc"
};

const ElementRecord ElementTable[19] = {
    {1, "H", 1},    {1, "D", 2},    {3, "Li", 6},   {4, "Be", 9},   {5, "B", 11},   {6, "C", 12},  {7, "N", 14},
    {8, "O", 16},   {9, "F", 19},   {11, "Na", 23}, {12, "Mg", 24}, {13, "Al", 27}, {14, "Si", 28},
    {15, "P", 31},  {16, "S", 32},  {17, "Cl", 35}, {35, "Br", 79}, {53, "I", 127}, {0, "", 0}};

}  // namespace vo

namespace {

constexpr f64 kPlanck = 6.62606957e-34;           // J s
constexpr f64 kNuclearMagneton = 5.05078353e-27;  // J/T
constexpr f64 kBohrMagneton = 9.27400968e-24;     // J/T
constexpr f64 kMuonGfactor = -2.0023318418;
constexpr f64 kElectronMuonMassCut = 0.01;  // u

// A name without leading digits names the element (or particle): "C" finds "13C".
const char* WithoutMassNumber(const char* name) {
  while (vo::IsDecDigit(*name)) ++name;
  return name;
}

f64 GammaHzPerTesla(const NuclideRecord& r) { return 1e6 * r.gamma; }

}  // namespace

VO_API const NuclideRecord* FindNuclide(const char* name) {
  if (!name || !*name) return nullptr;
  const bool withMassNumber = vo::IsDecDigit(*name);
  for (const NuclideRecord* r = vo::NuclideTable; r->id != 0; ++r) {
    const char* candidate = withMassNumber ? r->name : WithoutMassNumber(r->name);
    if (StringsCompareA(candidate, name, 0, '\0') == 0) return r;
  }
  return nullptr;
}

VO_API u64 uListedNuclidesCount() {
  u64 n = 0;
  while (vo::NuclideTable[n].id != 0) ++n;
  return n;
}

VO_API f64 rNucGfactor(const char* name) {
  const NuclideRecord* r = FindNuclide(name);
  if (!r) return ___NAN;
  if (r->Z > 0 || r->A > 0) return kPlanck * GammaHzPerTesla(*r) / kNuclearMagneton;
  // The electron (0.00055 u) is told from the muon (0.113 u) by its mass; a cut at 1e-4 u
  // would miss the electron and give it the muon's g-factor.
  if (r->mass < kElectronMuonMassCut) return kPlanck * GammaHzPerTesla(*r) / kBohrMagneton;
  return kMuonGfactor;
}

VO_API f64 rNucMagneticMoment(const char* name) {
  const NuclideRecord* r = FindNuclide(name);
  if (!r) return ___NAN;
  return 0.5 * static_cast<f64>(r->spin2) * kPlanck * GammaHzPerTesla(*r);
}

VO_API f64 rNucTeslaToHz(const char* name, f64 B) {
  const NuclideRecord* r = FindNuclide(name);
  return r ? B * GammaHzPerTesla(*r) : ___NAN;
}

VO_API f64 rNucHzToTesla(const char* name, f64 f) {
  const NuclideRecord* r = FindNuclide(name);
  return r ? f / GammaHzPerTesla(*r) : ___NAN;
}

VO_API const ElementRecord* GetElement(const char* symbol) {
  if (!symbol) return nullptr;
  for (const ElementRecord* e = vo::ElementTable; e->Z != 0; ++e)
    if (StringsCompareA(e->symbol, symbol, 0, '\0') == 0) return e;
  return nullptr;
}

VO_API const ElementRecord* GetElementByAnum(u32 Z) {
  if (Z == 0) return nullptr;
  for (const ElementRecord* e = vo::ElementTable; e->Z != 0; ++e)
    if (e->Z == Z) return e;
  return nullptr;
}

// Empirical fit of the measured self-diffusion of liquid water, in 1e-5 cm^2/s; outside the
// liquid range at normal pressure the law has no meaning.
VO_API f64 SelfDifCoefWater(f64 T) {
  if (!(T >= 273.15 && T <= 373.15)) return ___NAN;
  return rExp(4.51145231045878 - 327362.4928869647 / (T * T));
}
