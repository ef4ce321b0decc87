// Static reference tables of NMR nuclides and of a few light elements and halogens, with
// lookups by name or atomic number, the quantities derived from a nuclide's gyromagnetic
// ratio, and an empirical law for the self-diffusion coefficient of water.
#pragma once

#include "runtime/vo_types.h"

struct NuclideRecord {
  u32 id;            // 0 marks the end record
  const char* name;  // mass number and element symbol ("13C"), or "e", "u", "1n"
  u32 Z;             // atomic number, 0 for the particles
  u32 A;             // mass number
  u64 spin2;         // twice the spin quantum number
  f64 mass;          // atomic mass in u
  f64 gamma;         // gyromagnetic ratio over 2 pi in MHz/T
  f64 quadrupole;    // electric quadrupole moment in fm^2
  f64 abundance;     // natural abundance as a fraction
};

struct ElementRecord {
  u32 Z;
  char symbol[4];
  u32 A;
};

VO_API const NuclideRecord* FindNuclide(const char* name);
VO_API u64 uListedNuclidesCount();
VO_API f64 rNucGfactor(const char* name);
VO_API f64 rNucMagneticMoment(const char* name);
VO_API f64 rNucTeslaToHz(const char* name, f64 B);
VO_API f64 rNucHzToTesla(const char* name, f64 f);
VO_API const ElementRecord* GetElement(const char* symbol);
VO_API const ElementRecord* GetElementByAnum(u32 Z);
VO_API f64 SelfDifCoefWater(f64 T);

namespace vo {
// The tables themselves, each followed by its end record, for listings.
extern const NuclideRecord NuclideTable[124];
extern const ElementRecord ElementTable[19];
}  // namespace vo
