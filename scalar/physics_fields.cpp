/*
 * Converts between absolute and relative permittivity, permeability and susceptibility through the
 * vacuum constants, and evaluates field quantities: energy density, Lorentz force, dipole moments,
 * Biot-Savart kernels of straight segments and their sum over a polyline, and NMR pulse
 * conversions. Vector entry points copy their VECTOR3D or array inputs into local three-element
 * arrays and pass them to KernelPair. KernelPair fills local results, which are copied to the
 * outputs only at the end, so inputs and outputs may share storage. Every routine is stateless.
 */
#include "scalar/physics_fields.h"

#include "scalar/powers_roots.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

constexpr f64 kVacuumPermittivity = 8.8541878128e-12;  // F/m
constexpr f64 kVacuumPermeability = 1.25663706e-6;     // H/m
// The factor that scales the summed segment kernels in CoilMagneticField into a field.
constexpr f64 kPermeabilityOver4Pi = 9.999999988573333e-8;

void Difference(const f64* u, const f64* v, f64* out) {
  for (int i = 0; i < 3; ++i) out[i] = u[i] - v[i];
}

void Cross(const f64* u, const f64* v, f64* out) {
  out[0] = u[1] * v[2] - u[2] * v[1];
  out[1] = u[2] * v[0] - u[0] * v[2];
  out[2] = u[0] * v[1] - u[1] * v[0];
}

// d x r / |r|^3 in place of r; false (r untouched) when |r|^3 is below 5 eps. |r|^3 is formed
// as s sqrt(s) from s = |r|^2, which keeps the last digits that exp(1.5 ln s) would lose.
bool KernelInPlace(const f64* d, f64* r) {
  const f64 s = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
  const f64 cube = s * rSqrt(s);
  // A point lying on, or within rounding of, a segment end would divide by almost nothing, so the
  // kernel is refused.
  if (cube < k5Eps) return false;
  f64 k[3];
  Cross(d, r, k);
  for (int i = 0; i < 3; ++i) r[i] = k[i] / cube;
  return true;
}

// kIni is taken relative to A and kEnd relative to B, both with the segment direction B - A. If
// the first kernel fails, the second is not formed, and both arrays keep the raw differences.
u32 KernelPair(const f64* A, const f64* B, const f64* P, f64* kIni, f64* kEnd) {
  f64 d[3];
  Difference(B, A, d);
  Difference(P, A, kIni);
  Difference(P, B, kEnd);
  if (!KernelInPlace(d, kIni)) return VO_ERR_DIVISION_BY_ZERO;
  if (!KernelInPlace(d, kEnd)) return VO_ERR_DIVISION_BY_ZERO;
  return VO_OK;
}

void ToArray(const VECTOR3D& v, f64* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

}  // namespace

VO_API f64 rElRel2AbsPermittivity(f64 x) { return x * kVacuumPermittivity; }
VO_API f64 rMagRel2AbsPermeability(f64 x) { return x * kVacuumPermeability; }
VO_API f64 rElAbs2RelPermittivity(f64 x) { return x / kVacuumPermittivity; }
VO_API f64 rMagAbs2RelPermeability(f64 x) { return x / kVacuumPermeability; }
VO_API f64 rElAbsPermittivity2Susceptibility(f64 x) { return x / kVacuumPermittivity - 1.0; }
VO_API f64 rMagAbsPermeability2Susceptibility(f64 x) { return x / kVacuumPermeability - 1.0; }
VO_API f64 rElSusceptibility2AbsPermittivity(f64 chi) { return (chi + 1.0) * kVacuumPermittivity; }
VO_API f64 rMagSusceptibility2AbsPermeability(f64 chi) { return (chi + 1.0) * kVacuumPermeability; }
VO_API f64 rElRelPermittivity2Susceptibility(f64 x) { return x - 1.0; }
// Permittivity and permeability share the same relation, susceptibility = relative value - 1, so
// one body serves both.
VO_API f64 rMagRelPermeability2Susceptibility(f64 x) VO_ALIAS(rElRelPermittivity2Susceptibility);
VO_API f64 rElSusceptibility2RelPermittivity(f64 chi) { return chi + 1.0; }
VO_API f64 rMagSusceptibility2RelPermeability(f64 chi) VO_ALIAS(rElSusceptibility2RelPermittivity);
VO_API f64 rSpeedOfLight(f64 eps, f64 mu) { return 1.0 / rSqrt(eps * mu); }
VO_API f64 rWaveImpedance(f64 eps, f64 mu) { return rSqrt(mu / eps); }

VO_API f64 rEB2EnergyDensity(VECTOR3D* E, VECTOR3D* B, f64 eps, f64 mu) {
  if (!E || !B) return ___NAN;
  f64 e[3], b[3];
  ToArray(*E, e);
  ToArray(*B, b);
  // The energy density is 1/2 (eps |E|^2 + |B|^2/mu).
  return 0.5 * (eps * rAbsSquareV3(e) + rAbsSquareV3(b) / mu);
}

VO_API f64 rMagDipMomOfCurrentLoop(f64 r, f64 I) { return 3.141592653589793 * r * r * I; }

VO_API VECTOR3D* vv3MagDipMomOfSurfelJ(VECTOR3D* out, VECTOR3D* J, f64 a) {
  if (!out || !J) return out;
  const VECTOR3D density(*J);  // J may be out itself
  *out = a * density;
  return out;
}

VO_API VECTOR3D* vLorentzForceV3(VECTOR3D* out, f64 q, VECTOR3D* v, VECTOR3D* E, VECTOR3D* B) {
  if (!out || !v || !E || !B) return out;
  *out = q * (*E + CrossProduct(*v, *B));
  return out;
}

VO_API u32 pBiotSavartKernel(VECTOR3D* A, VECTOR3D* B, VECTOR3D* P, VECTOR3D* kIni, VECTOR3D* kEnd) {
  if (!A || !B || !P) return VO_ERR_MISSING_ARGUMENT;
  if (!kIni || !kEnd) return VO_ERR_MISSING_OUTPUT;
  f64 a[3], b[3], p[3], ini[3], end[3];
  ToArray(*A, a);
  ToArray(*B, b);
  ToArray(*P, p);
  // The outputs are written whatever the status. On failure they hold the unscaled P - A and P - B
  // differences.
  const u32 status = KernelPair(a, b, p, ini, end);
  *kIni = VECTOR3D(ini[0], ini[1], ini[2]);
  *kEnd = VECTOR3D(end[0], end[1], end[2]);
  return status;
}

VO_API u32 rBiotSavartKernel(f64* A, f64* B, f64* P, f64** kIni, f64** kEnd) {
  if (!A || !B || !P) return VO_ERR_MISSING_ARGUMENT;
  if (!kIni || !kEnd || !*kIni || !*kEnd) return VO_ERR_MISSING_OUTPUT;
  f64 ini[3], end[3];  // the outputs may share storage with the inputs
  const u32 status = KernelPair(A, B, P, ini, end);
  for (int i = 0; i < 3; ++i) {
    (*kIni)[i] = ini[i];
    (*kEnd)[i] = end[i];
  }
  return status;
}

// Segment i runs from point i to point i + 1. When closed, a last segment runs from point n - 1
// back to point 0. The kernels are added to whatever *field already holds, and the total is then
// scaled.
VO_API u32 CoilMagneticField(f64* points, u64 n, f64* P, f64** field, bool closed) {
  if (!points || !P) return VO_ERR_MISSING_ARGUMENT;
  if (!field || !*field) return VO_ERR_MISSING_OUTPUT;
  f64* sum = *field;
  u32 status = VO_OK;
  for (u64 i = 0; i < n; ++i) {
    const f64* start = points + 3 * i;
    // When the polyline is open, the last point starts no segment.
    if (i == n - 1 && !closed) break;
    const f64* end = i == n - 1 ? points : start + 3;
    f64 ini[3], fin[3];
    status = KernelPair(start, end, P, ini, fin);
    if (status != VO_OK) break;
    const f64* kernel = i % 2 == 0 ? ini : fin;
    for (int j = 0; j < 3; ++j) sum[j] += kernel[j];
  }
  // The scaling also runs after a failing segment, so the partial sum is returned scaled along
  // with the error.
  for (int j = 0; j < 3; ++j) sum[j] *= kPermeabilityOver4Pi;
  return status;
}

VO_API f64 rNmrHzToTesla(f64 f, f64 gamma) { return f / gamma; }
VO_API f64 rNmrB1teslaToPw90(f64 x, f64 gamma) { return 0.25 / (gamma * x); }
// x = 1/(4 gamma y) solved for y has the same form, so the inverse conversion reuses the forward
// body.
VO_API f64 rNmrPw90ToB1tesla(f64 x, f64 gamma) VO_ALIAS(rNmrB1teslaToPw90);
