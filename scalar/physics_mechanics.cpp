/*
 * Implements the mechanics, photon and relativity formulas declared in the header. Several entry
 * points share one body through VO_ALIAS: rMpMoment runs rMpForce, and the distance, speed and NMR
 * frequency forms all run the plain product pBothEvents. The Lorentz factors form 1 - b^2 as (1 -
 * b)(1 + b) under two separate roots. The four-vector functions share NormSquare4 and SignedRoot,
 * with the time component last and subtracted.
 */
#include "scalar/physics_mechanics.h"

#include "scalar/elliptic_integrals.h"
#include "scalar/plane_geometry.h"
#include "scalar/powers_roots.h"
#include "scalar/safe_arith.h"
#include "runtime/special_reals.h"
#include "scalar/trigonometric.h"

namespace {

constexpr f64 kPlanck = 6.62606957e-34;            // J s
constexpr f64 kPlanckReduced = 1.054571726e-34;    // J s
constexpr f64 kLightSpeed = 299792458.0;           // m/s
// h/c from the two constants above, so rHz2M0Momentum needs only products.
constexpr f64 kPlanckOverLight = 2.2102189008370582e-42;  // kg m

// Minkowski square with metric (+, +, +, -): positive for a spacelike vector, negative for a
// timelike one.
f64 NormSquare4(const f64* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - v[3] * v[3]; }

// Keeps the sign of the squared norm, so s = -9 gives -3 rather than a NaN.
f64 SignedRoot(f64 s) { return s >= 0 ? rSqrt(s) : -rSqrt(-s); }

}  // namespace

VO_API f64 rMpEnergy(f64 m, f64 v) { return 0.5 * m * v * v; }
VO_API f64 rMpForce(f64 a, f64 b) { return a * b; }
VO_API f64 rMpMoment(f64 a, f64 b) VO_ALIAS(rMpForce);
VO_API f64 pBothEvents(f64 a, f64 b) { return a * b; }
VO_API f64 rDistanceFromTs(f64 a, f64 b) VO_ALIAS(pBothEvents);
VO_API f64 rHzLambda2Speed(f64 a, f64 b) VO_ALIAS(pBothEvents);
VO_API f64 rNmrTeslaToHz(f64 a, f64 b) VO_ALIAS(pBothEvents);

VO_API f64 rDistanceFromTav(f64 t, f64 a, f64 u) { return t * (u + 0.5 * a * t); }
VO_API f64 rSpeedFromTd(f64 t, f64 d) { return rSafeDiv(d, t); }
VO_API f64 rTimeFromDs(f64 d, f64 v) { return rSafeDiv(d, v); }
VO_API f64 rAccelerationFromTvv(f64 t, f64 u, f64 v) { return rSafeDiv(v - u, t); }
VO_API f64 rAccelerationFromTdv(f64 t, f64 d, f64 u) { return rSafeDiv(2.0 * (d - u * t), t * t); }

// 4 sqrt(L/g) K(k) for the modulus k = sin(theta0/2), K taken from the complementary modulus
// k' = |cos(theta0/2)|: next to theta0 = pi, 1 - sin(theta0/2) would keep only the rounding of
// the sine, while the cosine keeps every digit.
VO_API f64 rPendulumPeriod(f64 theta0, f64 L, f64 g) {
  const f64 k = rSin(0.5 * theta0);
  // Written as a negated test so that a NaN theta0, which fails k >= 0, also returns ___NAN;
  // theta0 = -1 gives a negative k and ___NAN as well.
  if (!(k >= 0)) return ___NAN;  // K of a negative modulus
  return 4.0 * rSqrt(L / g) * vo::EllipticKComplementary(rAbs(rCos(0.5 * theta0)));
}

VO_API f64 rHz2Lambda(f64 f, f64 v) { return v / f; }
// Shares the body v/f, so here the first argument is the wavelength.
VO_API f64 rLambda2Hz(f64 f, f64 v) VO_ALIAS(rHz2Lambda);
VO_API f64 rHz2QEnergy(f64 f, f64 n) { return n * f * kPlanck; }
VO_API f64 rOmega2QEnergy(f64 omega, f64 n) { return n * omega * kPlanckReduced; }
VO_API f64 rLambda2QEnergy(f64 lambda, f64 n, f64 v) { return n * kPlanck * v / lambda; }
VO_API f64 rSingleQuantumEnergy2Hz(f64 E) { return E / kPlanck; }
VO_API f64 rEnergy2SingleQuantumHz(f64 E, f64 f) { return E / (f * kPlanck); }
VO_API f64 rEnergy2SingleQuantumOmega(f64 E, f64 omega) { return E / (omega * kPlanckReduced); }
VO_API f64 rEnergy2SingleQuantumLambda(f64 E, f64 lambda, f64 v) { return E * lambda / (kPlanck * v); }
VO_API f64 rHz2M0Momentum(f64 f, f64 n) { return kPlanckOverLight * f * n; }
VO_API f64 rLambda2M0Momentum(f64 lambda, f64 n) { return (kPlanck / lambda) * n; }
VO_API f64 rEnergy2M0Momentum(f64 E, f64 n) { return (E / kLightSpeed) * n; }

VO_API f64 rLorentzFactor(f64 v) {
  const f64 b = rAbs(v) / kLightSpeed;
  if (b >= 1) return ___NAN;
  // Splitting 1 - b^2 avoids cancellation next to b = 1; b = 0.6 gives 1/(sqrt(0.4) sqrt(1.6)) =
  // 1/0.8 = 1.25.
  return 1.0 / (rSqrt(1.0 - b) * rSqrt(1.0 + b));
}

VO_API f64 rLorentzFactorReciprocal(f64 v) {
  const f64 b = rAbs(v) / kLightSpeed;
  if (b >= 1) return ___NAN;
  return rSqrt(1.0 - b) * rSqrt(1.0 + b);
}

VO_API f64 rLorentzFactorInv(f64 gamma) {
  if (gamma < 1) return ___NAN;
  if (gamma == 1) return 0.0;
  const f64 r = 1.0 / gamma;
  // v = c sqrt(1 - 1/gamma^2); gamma = 1.25 gives r = 0.8 and c sqrt(0.2 * 1.8) = 0.6 c.
  return kLightSpeed * rSqrt(1.0 - r) * rSqrt(1.0 + r);
}

VO_API f64 rRapidity(f64 v) {
  const f64 b = v / kLightSpeed;
  // The exact speeds +-c are caught before rAtanh and mapped to the signed infinities.
  if (b == 1) return ___PlsINF;
  if (b == -1) return ___MnsINF;
  if (rAbs(b) > 1) return ___NAN;
  return rAtanh(b);
}

VO_API f64 rRapidityInv(f64 r) { return kLightSpeed * rTanh(r); }

// rHypot scales by the larger magnitude, so neither (m c)^2 nor p^2 is formed and neither can
// overflow.
VO_API f64 rMomentumMass2Energy(f64 p, f64 m) { return kLightSpeed * rHypot(m * kLightSpeed, p); }

VO_API f64 rNormSquare4L(f64* v) { return v ? NormSquare4(v) : ___NAN; }

VO_API f64 rNorm4L(f64* v) { return v ? SignedRoot(NormSquare4(v)) : ___NAN; }

VO_API f64 rScalarProduct4L(f64* a, f64* b) {
  if (!a || !b) return ___NAN;
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] - a[3] * b[3];
}

VO_API f64 rSeparation4L(f64* a, f64* b) {
  if (!a || !b) return ___NAN;
  const f64 d[4] = {a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3] - b[3]};
  return SignedRoot(NormSquare4(d));
}

VO_API f64* vChangeSign4L(f64* v) {
  // A null v is returned as it is, untouched.
  if (v)
    for (int i = 0; i < 4; ++i) v[i] = -v[i];
  return v;
}
