#include "scalar/physics_thermal.h"

#include "runtime/cmath_names.h"
#include "scalar/exp_log.h"
#include "scalar/powers_roots.h"
#include "scalar/progressions.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

constexpr f64 kStefanBoltzmann = 5.670373e-8;  // W/(m^2 K^4)
constexpr f64 kWienLambda = 0.002897771955;     // m K
constexpr f64 kWienHz = 58789238110.0;          // Hz/K
// Beyond this e^x nears the overflow of rExp, which answers ___NAN; the quotients of e^x are
// then formed from e^-x, where they are tiny.
constexpr f64 kLargeExponent = 700.0;

// x^k e^-x for x > 700, where 1 - e^-x is 1: as a product while e^-x is a normal double, and as
// exp(k ln x - x) where it would be subnormal and have lost its digits.
f64 PowerTimesDecay(f64 x, int k) {
  constexpr f64 kSubnormalDecay = 708.0;
  if (x < kSubnormalDecay) return rAbs(ruPower(x, static_cast<u64>(k))) * c_Exp(-x);
  return c_Exp(static_cast<f64>(k) * c_Log(x) - x);
}

// Levels m = M, M - 1, ... > 0 of a spin with M = n/2, each paired with -m and scaled by
// e^(-M a) for a = |x|: sums of w(m) e^((m - M) a) (1 +- e^(-2 m a)).
struct SpinSums {
  f64 z = 0.0;       // partition function times e^(-M a)
  f64 m1 = 0.0;      // sum of m (e^(m a) - e^(-m a)) e^(-M a)
  f64 m2 = 0.0;      // sum of m^2 (e^(m a) + e^(-m a)) e^(-M a)
};

SpinSums SumSpinLevels(f64 a, u32 n) {
  const f64 top = 0.5 * static_cast<f64>(n);
  SpinSums s;
  for (u32 j = 0; 2 * j < n; ++j) {
    const f64 m = top - static_cast<f64>(j);
    const f64 weight = c_Exp((m - top) * a);
    const f64 far = c_Exp(-2.0 * m * a);
    s.z += weight * (1.0 + far);
    s.m1 += m * (weight * -c_Expm1(-2.0 * m * a));
    s.m2 += m * m * (weight * (1.0 + far));
  }
  if (n % 2 == 0) s.z += c_Exp(-top * a);  // the level m = 0
  return s;
}

}  // namespace

VO_API f64 rTemp2RadiantEmittance(f64 T) { return kStefanBoltzmann * ((T * T) * (T * T)); }

VO_API f64 rRadiantEmittance2Temp(f64 M) {
  if (M < 0) return ___NAN;
  return rSqrt(rSqrt(M / kStefanBoltzmann));
}

VO_API f64 rWienDisplacementLambda(f64 T) { return kWienLambda / T; }
VO_API f64 rWienDisplacementHz(f64 T) { return kWienHz * T; }
VO_API f64 rWienTempFromHz(f64 f) { return f / kWienHz; }

VO_API f64 rPlanckF(f64 x) {
  const f64 a = rAbs(x);
  if (a != a) return a;
  if (a == 0) return 0.0;
  if (a <= kLargeExponent) return a * a / rExpT1(a);
  return PowerTimesDecay(a, 3);
}

VO_API f64 rPlanckL(f64 x) {
  if (x == 0) return 0.0;
  const f64 y = 1.0 / rAbs(x);
  if (y != y) return y;
  if (y <= kLargeExponent) return (y * y) * (y * y) * y / rExpM1(y);
  return PowerTimesDecay(y, 5);
}

// e^x/(e^x - 1)^2 = e^-x/(1 - e^-x)^2 for x > 1, where e^x itself may overflow.
VO_API f64 rEinstein1(f64 x) {
  if (x > 1) {
    if (x > kLargeExponent) return PowerTimesDecay(x, 2);
    const f64 d = -c_Expm1(-x);
    return x * x * c_Exp(-x) / (d * d);
  }
  const f64 t = rExpT1(x);
  return rExp(x) / (t * t);
}

VO_API f64 rEinstein2(f64 x) {
  if (x > kLargeExponent) return PowerTimesDecay(x, 1);
  return 1.0 / rExpT1(x);
}

// ln(1 - e^-x): log1p(-e^-x) once e^-x < 1/2, where 1 - e^-x would round away what is left of
// the logarithm.
VO_API f64 rEinstein3(f64 x) {
  if (x > 0.6931471805599453) return c_Log1p(-c_Exp(-x));
  return rLog(-rExpM1(-x));
}

VO_API f64 rEinstein4(f64 x) { return rEinstein2(x) - rEinstein3(x); }

VO_API f64 rPartiHarmonicOsci(f64 x, f64 delta) { return rExp(-delta * x) / -rExpM1(-x); }

VO_API f64 rPartiHarmonicOsciMeanE(f64 x, f64 delta) {
  return (delta + (1.0 - delta) * rExp(-x)) / -rExpM1(-x);
}

// The levels e^(m x) for m = n/2 - k, k = 0 .. n, summed as a geometric progression in
// e^-|x| (the partition function is even in x) and scaled by e^(n|x|/2) at the end.
VO_API f64 rPartiSpin(f64 x, u32 n) {
  const f64 a = rAbs(x);
  const f64 z = rGeoSum(static_cast<u64>(n) + 1, 1.0, c_Exp(-a));
  return z * rExp(0.5 * static_cast<f64>(n) * a);
}

VO_API f64 rPartiSpinMeanSz(f64 x, u32 n) {
  if (x != x) return x;
  const SpinSums s = SumSpinLevels(rAbs(x), n);
  const f64 mean = s.m1 / s.z;
  return x < 0 ? -mean : mean;
}

VO_API f64 rPartiSpinMeanSz2(f64 x, u32 n) {
  if (x != x) return x;
  const SpinSums s = SumSpinLevels(rAbs(x), n);
  return s.m2 / s.z;
}

VO_API f64 rSpinSquareMagnitude(u32 n) { return 0.25 * static_cast<f64>(n) * (static_cast<f64>(n) + 2.0); }

VO_API f64 rSpinMagnitude(u32 n) { return rSqrt(rSpinSquareMagnitude(n)); }
