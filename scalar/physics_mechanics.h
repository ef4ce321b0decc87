// Physics formulas in SI units: kinematics of a material point, the pendulum, photon energies
// and momenta, and special relativity with four-vectors (x, y, z, t), time last, metric
// (+, +, +, -). Rates and quotients marked "safe" give a signed infinity instead of
// overflowing (rSafeDiv).
#pragma once

#include "runtime/vo_types.h"

// 0.5 m v^2.
VO_API f64 rMpEnergy(f64 m, f64 v);
// a b: a force m a, or a momentum m v.
VO_API f64 rMpForce(f64 a, f64 b);
VO_API f64 rMpMoment(f64 a, f64 b);
// a b: the probability of two independent events, a distance t v, a speed f lambda, a
// frequency B gamma.
VO_API f64 pBothEvents(f64 a, f64 b);
VO_API f64 rDistanceFromTs(f64 a, f64 b);
VO_API f64 rHzLambda2Speed(f64 a, f64 b);
VO_API f64 rNmrTeslaToHz(f64 a, f64 b);
// t (u + a t / 2), from the initial speed u.
VO_API f64 rDistanceFromTav(f64 t, f64 a, f64 u);
VO_API f64 rSpeedFromTd(f64 t, f64 d);                // safe d / t
VO_API f64 rTimeFromDs(f64 d, f64 v);                 // safe d / v
VO_API f64 rAccelerationFromTvv(f64 t, f64 u, f64 v);  // safe (v - u) / t
VO_API f64 rAccelerationFromTdv(f64 t, f64 d, f64 u);  // safe 2 (d - u t) / t^2
// 4 sqrt(L/g) K(sin(theta0/2)) for the amplitude theta0 in radians, K the complete elliptic
// integral of the first kind; ___NAN where sin(theta0/2) < 0 (a negative modulus).
VO_API f64 rPendulumPeriod(f64 theta0, f64 L, f64 g);

// v/f: a wavelength from a frequency, or a frequency from a wavelength.
VO_API f64 rHz2Lambda(f64 f, f64 v);
VO_API f64 rLambda2Hz(f64 f, f64 v);
// The energy of n quanta: n f h, n omega hbar, n h v / lambda.
VO_API f64 rHz2QEnergy(f64 f, f64 n);
VO_API f64 rOmega2QEnergy(f64 omega, f64 n);
VO_API f64 rLambda2QEnergy(f64 lambda, f64 n, f64 v);
// E/h, and the number of quanta in E: E/(f h), E/(omega hbar), E lambda/(h v).
VO_API f64 rSingleQuantumEnergy2Hz(f64 E);
VO_API f64 rEnergy2SingleQuantumHz(f64 E, f64 f);
VO_API f64 rEnergy2SingleQuantumOmega(f64 E, f64 omega);
VO_API f64 rEnergy2SingleQuantumLambda(f64 E, f64 lambda, f64 v);
// The momentum of n massless quanta: (h/c) f n, (h/lambda) n, (E/c) n.
VO_API f64 rHz2M0Momentum(f64 f, f64 n);
VO_API f64 rLambda2M0Momentum(f64 lambda, f64 n);
VO_API f64 rEnergy2M0Momentum(f64 E, f64 n);

// 1/sqrt(1 - b^2) and its reciprocal for b = |v|/c, each as sqrt(1 - b) sqrt(1 + b); ___NAN for
// b >= 1.
VO_API f64 rLorentzFactor(f64 v);
VO_API f64 rLorentzFactorReciprocal(f64 v);
// The speed of a Lorentz factor: ___NAN below 1, 0 at 1.
VO_API f64 rLorentzFactorInv(f64 gamma);
// atanh(v/c): the infinities at v = +-c, ___NAN beyond.
VO_API f64 rRapidity(f64 v);
VO_API f64 rRapidityInv(f64 r);
// c sqrt((m c)^2 + p^2), without squaring either term.
VO_API f64 rMomentumMass2Energy(f64 p, f64 m);
// Four-vectors (four doubles, time last); a missing vector gives ___NAN (or null back).
VO_API f64 rNormSquare4L(f64* v);
// sqrt(s) for s = rNormSquare4L(v) >= 0, otherwise -sqrt(-s).
VO_API f64 rNorm4L(f64* v);
VO_API f64 rScalarProduct4L(f64* a, f64* b);
VO_API f64 rSeparation4L(f64* a, f64* b);
// Negates the four components in place and returns v.
VO_API f64* vChangeSign4L(f64* v);
