#include "scalar/zeta.h"

#include <cmath>

#include "runtime/special_reals.h"
#include "scalar/bernoulli.h"
#include "scalar/double_double.h"
#include "scalar/exp_log.h"
#include "scalar/gamma.h"
#include "scalar/turns.h"

namespace {

#include "scalar/zeta_tables.inc"

constexpr f64 kLn3 = 1.0986122886681098;
constexpr f64 kTableStart = -22.5;   // the expansions of Az serve [kTableStart, kTableEnd)
constexpr f64 kTableEnd = 68.5;
constexpr f64 kAzVanishes = 1035.0;  // Az(s) < 2^-1024 s from here on
constexpr f64 kZetaIsOne = 47.0;     // zeta(s) rounds to within 2^-46 of 1
constexpr f64 kEtaIsOne = 51.0;
constexpr u64 kHighestDerivative = 30;

using u128 = unsigned __int128;

// C(n, k) exactly in 128 bits; false when it does not fit there (never for the expansions
// here, whose binomials stay below 2^60).
bool Binomial(u64 n, u64 k, u128* out) {
  if (k > n) {
    *out = 0;
    return true;
  }
  if (k > n - k) k = n - k;
  u128 r = 1;
  for (u64 i = 1; i <= k; ++i) {
    // r = C(n - k + i - 1, i - 1); times (n - k + i) it is divisible by i.
    if (__builtin_mul_overflow(r, static_cast<u128>(n - k + i), &r)) return false;
    r /= i;
  }
  *out = r;
  return true;
}

// d! as a double (d <= 30 here: exact to 22!, rounded once above).
f64 FactorialOf(u64 d) {
  f64 f = 1.0;
  for (u64 i = 2; i <= d; ++i) f *= static_cast<f64>(i);
  return f;
}

// P(t) = sum c_k t^k (k < n), its d-th derivative (d > 0) or its |d|-fold integral from 0
// (d < 0), by Horner's rule from the highest coefficient. The multipliers k!/(k - d)! and
// k!/(k + e)! are written as d! C(k, d) and 1/(e! C(k + e, e)): the binomials stay exact
// integers (stepped by exact division) where the falling factorials themselves would pass
// 64 bits, and the factorial is applied once at the end.
ErrorCode EvalTaylorPoly(f64 t, f64* out, const f64* c, u64 n, i64 d) {
  *out = 0.0;
  if (!c || n == 0) return VO_ERR_MISSING_INPUT;
  const u64 m = n - 1;
  if (d == 0) {
    f64 v = c[m];
    for (u64 k = m; k-- > 0;) v = c[k] + t * v;
    *out = v;
    return VO_OK;
  }
  if (d > 0) {
    const u64 order = static_cast<u64>(d);
    if (m < order) return VO_OK;  // the derivative of a lower degree
    u128 b;  // C(k, order), stepped down by C(k - 1, order) = C(k, order) (k - order)/k
    if (!Binomial(m, order, &b)) return VO_ERR_OVERFLOW;
    f64 v = 0.0;
    for (u64 k = m;; --k) {
      v = static_cast<f64>(b) * c[k] + t * v;
      if (k == order) break;
      b = b * (k - order) / k;
    }
    *out = v * FactorialOf(order);
    return VO_OK;
  }
  const u64 e = u64{0} - static_cast<u64>(d);
  u128 b;  // C(k + e, e), stepped down by C(k - 1 + e, e) = C(k + e, e) k/(k + e)
  if (!Binomial(m + e, e, &b)) return VO_ERR_OVERFLOW;
  f64 v = 0.0;
  for (u64 k = m;; --k) {
    v = c[k] / static_cast<f64>(b) + t * v;
    if (k == 0) break;
    b = b * k / (k + e);
  }
  *out = v * rPowerBySquaring(&t, e) / FactorialOf(e);
  return VO_OK;
}

// Az from the expansion whose interval holds s (kTableStart <= s < kTableEnd), or one of its
// derivatives.
f64 AzFromTable(f64 s, u64 d) {
  u64 i = static_cast<u64>((s - kTableStart) / kAzCentreStep);
  if (i >= kAzTableCount) i = kAzTableCount - 1;
  const f64 centre = kAzFirstCentre + kAzCentreStep * static_cast<f64>(i);
  f64 value = ___NAN;
  EvalTaylorPoly(s - centre, &value, kAzTaylor[i], kAzTerms, static_cast<i64>(d));
  return value;
}

// 2^-s, 3^-s from powers that round once.
struct LeadingPowers {
  f64 two, three;
};

LeadingPowers PowersOf(f64 s) { return {std::exp2(-s), std::pow(3.0, -s)}; }

// sin(pi s/2) with s/4 reduced exactly.
f64 SinHalfPi(f64 s) { return vo::TurnOf(s / 4.0).sin; }

// A positive value as m 2^e, m a double-double, for products that leave the range of doubles
// before their end.
struct Scaled {
  vo::DoubleDouble m;
  i64 e;
};

void Rescale(Scaled* v) {
  i32 shift = 0;
  v->m.hi = std::frexp(v->m.hi, &shift);
  v->m.lo = std::ldexp(v->m.lo, -shift);
  v->e += shift;
}

// Gamma(u) for u = uHi + uLo >= 1 (uLo a rounding error of uHi): Gamma(f + uLo) for f in
// [1, 2) times the product of the (j + uLo), j = uHi - 1, uHi - 2, ..., f. Taken downwards
// from uHi every j is an exact double (it carries no more bits than uHi), so only Gamma(f) and
// the rounding of the product add error.
Scaled GammaScaled(f64 uHi, f64 uLo) {
  const f64 f = uHi - (std::floor(uHi) - 1.0);  // exact, in [1, 2)
  const f64 gammaF = rGamma(f);
  Scaled g{vo::Renormalised(gammaF, gammaF * uLo * rPsi0(f)), 0};
  for (f64 j = uHi - 1.0; j >= f; j -= 1.0) {
    g.m = vo::Multiply(g.m, vo::DoubleDouble{j, uLo});
    Rescale(&g);
  }
  return g;
}

// (2 pi)^-u = e^(-u ln(2 pi)) for u = uHi + uLo > 0, the exponent split as k ln 2 + r with
// |r| <= ln(2)/2, all in double-double.
Scaled InverseTwoPiPower(f64 uHi, f64 uLo) {
  vo::DoubleDouble l = vo::Multiply(vo::DoubleDouble{kLnTwoPiHi, kLnTwoPiLo}, vo::DoubleDouble{-uHi, -uLo});
  const f64 k = std::nearbyint(l.hi / kLn2Hi);
  l = vo::Add(l, vo::Multiply(vo::DoubleDouble{kLn2Hi, kLn2Lo}, -k));
  return {{std::exp(l.hi) * (1.0 + l.lo), 0.0}, static_cast<i64>(k)};
}

// Below this zeta(s) overflows for every double s that is not an integer: |zeta(s)| is at
// least Gamma(1 - s)/(2 pi)^(1 - s) |sin(pi s/2)| > e^861 e^-31 there.
constexpr f64 kZetaOverflows = -300.0;

// s < 0, not an integer: zeta(s) = 2 (2 pi)^(s-1) sin(pi s/2) Gamma(1 - s) zeta(1 - s). The
// factors are kept as mantissa and binary exponent, so Gamma(1 - s) may pass the largest double
// and the result still comes out to a few units in the last place.
f64 ZetaByFunctionalEquation(f64 s) {
  const f64 q = SinHalfPi(s);
  if (s < kZetaOverflows) return q >= 0.0 ? ___PlsINF : ___MnsINF;
  // u = 1 - s exactly, as u.hi + u.lo: the rounding of 1 - s alone would move Gamma(u) by
  // psi(u) ulp(u), far more than zeta(s) moves when s rounds.
  const vo::DoubleDouble u = vo::TwoSum(1.0, -s);
  const Scaled g = GammaScaled(u.hi, u.lo);
  const Scaled p = InverseTwoPiPower(u.hi, u.lo);
  // zeta(u) next to its pole from the exact u - 1 = -s.
  const f64 zeta = u.hi < kZetaIsOne ? 1.0 + rRiemannAz(u.hi) / -s : 1.0 + rRiemannZetaM1(u.hi);
  const f64 m = vo::Multiply(g.m, p.m).Value() * (2.0 * q) * zeta;
  return std::ldexp(m, static_cast<i32>(g.e + p.e));
}

}  // namespace

VO_API f64 rPowerBySquaring(const f64* x, u64 n) {
  if (!x) return ___NAN;
  if (n == 0) return 1.0;
  f64 p = *x, r = 0.0;
  bool first = true;
  for (;;) {
    if (n & 1) {
      r = first ? p : r * p;
      first = false;
    }
    if (n < 2) break;
    n >>= 1;
    p *= p;
  }
  return r;
}

VO_API f64 rRiemannAz(f64 s) {
  if (std::isnan(s)) return ___NAN;
  if (s < kTableStart) return (s - 1.0) * (rRiemannZeta(s) - 1.0);
  if (s < kTableEnd) return AzFromTable(s, 0);
  if (s < kAzVanishes) {
    const LeadingPowers p = PowersOf(s);
    return (s - 1.0) * (p.two * p.two + p.three + p.two);
  }
  return 0.0;
}

VO_API f64 rRiemannAzD(f64 s, u64 d) {
  if (d > kHighestDerivative || std::isnan(s) || s < kTableStart) return ___NAN;
  if (s < kTableEnd) return AzFromTable(s, d);
  if (s >= kAzVanishes) return 0.0;
  if (d == 0) return rRiemannAz(s);
  if (d > 1) return ___NAN;
  const LeadingPowers p = PowersOf(s);
  return (s - 1.0) * (-kLn2Hi * p.two - kLn3 * p.three) + p.three + p.two;
}

// Below 0 the functional equation rather than 1 + Az(s)/(s - 1): zeta is small between its
// trivial zeros there, and 1 + (zeta - 1) would keep only its absolute precision, while the
// sine of the exactly reduced angle carries each zero. The negative integers are exact.
VO_API f64 rRiemannZeta(f64 s) {
  if (std::isnan(s) || s == ___MnsINF) return ___NAN;
  if (s >= 0.0) {
    if (s >= kZetaIsOne) return 1.0;
    if (s == 1.0) return ___NAN;
    return 1.0 + rRiemannAz(s) / (s - 1.0);
  }
  // Every double from -2^53 down is an even integer: a trivial zero.
  if (s <= -0x1p53) return 0.0;
  if (rIsInteger(s)) return riRiemannZeta(static_cast<i64>(s));
  return ZetaByFunctionalEquation(s);
}

VO_API f64 rRiemannZetaM1(f64 s) {
  if (std::isnan(s)) return ___NAN;
  if (s >= kTableStart) return rRiemannAz(s) / (s - 1.0);
  return rRiemannZeta(s) - 1.0;
}

// zeta(-m) = -B_(m+1)/(m + 1) for odd m, the quotient formed without the overflow of B_(m+1).
VO_API f64 riRiemannZeta(i64 n) {
  if (n < 0) {
    const u64 m = u64{0} - static_cast<u64>(n);
    if (m % 2 == 0) return 0.0;
    return -vo::BernoulliNumDivIndex(m + 1);
  }
  if (n < static_cast<i64>(kZetaIsOne)) return 1.0 + ruRiemannZetaM1(static_cast<u64>(n));
  return 1.0;
}

VO_API f64 ruRiemannZetaM1(u64 n) {
  constexpr u64 kTableSize = sizeof kZetaMinusOne / sizeof kZetaMinusOne[0];
  if (n == 1) return ___PlsINF;
  if (n < kTableSize) return kZetaMinusOne[n];
  if (n < 100) return ruPower(0.3333333333333333, n) + ruPower(0.5, n);
  if (n < 1025) return ruPower(0.5, n);
  return 0.0;
}

// (1 - 2^(1 - s)) zeta(s): next to s = 1 the factor comes from e^x - 1, which keeps its
// digits where 1 - 2^(1 - s) would cancel against the pole of zeta.
VO_API f64 rDirichletEta(f64 s) {
  if (std::isnan(s)) return ___NAN;
  if (s == 0.0) return 0.5;
  if (s == 1.0) return kLn2Hi;
  if (s >= kEtaIsOne) return 1.0;
  // Above 0 zeta as 1 + (zeta - 1), which keeps its digits where rRiemannZeta answers 1.0.
  const f64 z = s > 0.0 ? 1.0 + rRiemannZetaM1(s) : rRiemannZeta(s);
  // A trivial zero stays 0; an overflowing zeta (only far below 0, where the factor is
  // negative) gives the opposite infinity.
  if (z == 0.0) return 0.0;
  if (std::isinf(z)) return -z;
  const f64 u = 1.0 - s;
  const f64 factor = rAbs(u) < 1.0 ? -rExpM1(kLn2Hi * u) : 1.0 - std::exp2(u);
  return factor * z;
}

VO_API f64 riDirichletEta(i64 n) {
  if (n == 0) return 0.5;
  if (n == 1) return kLn2Hi;
  if (n == -1) return 0.25;
  if (n < 0) {
    const u64 m = u64{0} - static_cast<u64>(n);
    if (m % 2 == 0) return 0.0;
    return (1.0 - ruPower(2.0, m + 1)) * riRiemannZeta(n);
  }
  return (1.0 - ruPower(0.5, static_cast<u64>(n) - 1)) * (1.0 + ruRiemannZetaM1(static_cast<u64>(n)));
}
