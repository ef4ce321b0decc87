// Electromagnetism in SI units: material constants (each magnetic form is the electric twin
// with mu0 = 1.25663706e-6 H/m in place of epsilon0 = 8.8541878128e-12 F/m), energy density,
// magnetic dipoles, the Lorentz force, Biot-Savart kernels and the field of a polygonal coil,
// and the NMR pulse conversions (gamma in Hz/T).
#pragma once

#include "runtime/vo_types.h"
#include "scalar/vector3d.h"

VO_API f64 rElRel2AbsPermittivity(f64 x);
VO_API f64 rMagRel2AbsPermeability(f64 x);
VO_API f64 rElAbs2RelPermittivity(f64 x);
VO_API f64 rMagAbs2RelPermeability(f64 x);
VO_API f64 rElAbsPermittivity2Susceptibility(f64 x);
VO_API f64 rMagAbsPermeability2Susceptibility(f64 x);
VO_API f64 rElSusceptibility2AbsPermittivity(f64 chi);
VO_API f64 rMagSusceptibility2AbsPermeability(f64 chi);
// x - 1 and chi + 1, the same for both fields.
VO_API f64 rElRelPermittivity2Susceptibility(f64 x);
VO_API f64 rMagRelPermeability2Susceptibility(f64 x);
VO_API f64 rElSusceptibility2RelPermittivity(f64 chi);
VO_API f64 rMagSusceptibility2RelPermeability(f64 chi);
VO_API f64 rSpeedOfLight(f64 eps, f64 mu);  // 1/sqrt(eps mu)
VO_API f64 rWaveImpedance(f64 eps, f64 mu);  // sqrt(mu/eps)
// 0.5 (eps |E|^2 + |B|^2/mu) in J/m^3; a missing vector gives ___NAN.
VO_API f64 rEB2EnergyDensity(VECTOR3D* E, VECTOR3D* B, f64 eps, f64 mu);
VO_API f64 rMagDipMomOfCurrentLoop(f64 r, f64 I);  // pi r^2 I
// out = a J; returns out.
VO_API VECTOR3D* vv3MagDipMomOfSurfelJ(VECTOR3D* out, VECTOR3D* J, f64 a);
// out = q (E + v x B); returns out.
VO_API VECTOR3D* vLorentzForceV3(VECTOR3D* out, f64 q, VECTOR3D* v, VECTOR3D* E, VECTOR3D* B);

// The Biot-Savart integrand d x r/|r|^3 of the segment d = B - A at its initial point
// (r = P - A) and at its end point (r = P - B). Status: 0; VO_ERR_MISSING_ARGUMENT (22) for a
// missing A, B or P; VO_ERR_MISSING_OUTPUT (18) for a missing output; VO_ERR_DIVISION_BY_ZERO
// (40) when P lies on an end of the segment (a kernel not yet formed keeps the difference P - A
// or P - B).
VO_API u32 pBiotSavartKernel(VECTOR3D* A, VECTOR3D* B, VECTOR3D* P, VECTOR3D* kIni, VECTOR3D* kEnd);
// The same on arrays of three doubles, the kernels written where *kIni and *kEnd point.
VO_API u32 rBiotSavartKernel(f64* A, f64* B, f64* P, f64** kIni, f64** kEnd);
// Adds to the three doubles at *field the field in T at P of a unit current along the
// polyline of n points (closed back to the first point when closed is true): the Riemann sum
// of the segments' kernels, the initial-point kernel for even segments and the end-point
// kernel for odd ones, times mu0/(4 pi). A kernel failure ends the sum and is the status; the
// sum so far is scaled all the same. 22 for missing points or P, 18 for a missing field.
VO_API u32 CoilMagneticField(f64* points, u64 n, f64* P, f64** field, bool closed);

VO_API f64 rNmrHzToTesla(f64 f, f64 gamma);  // f / gamma
// 0.25/(gamma x): a 90-degree pulse length from the field B1, or B1 from the length.
VO_API f64 rNmrB1teslaToPw90(f64 x, f64 gamma);
VO_API f64 rNmrPw90ToB1tesla(f64 x, f64 gamma);
