#include "scalar/bernoulli.h"

#include <cmath>

#include "runtime/memory.h"
#include "runtime/special_reals.h"
#include "scalar/double_double.h"
#include "scalar/exp_log.h"
#include "scalar/turns.h"
#include "scalar/zeta.h"

namespace {

#include "scalar/bernoulli_tables.inc"

constexpr u64 kLastTabulated = 40;
constexpr vo::DoubleDouble kInvTwoPi{kInvTwoPiHi, kInvTwoPiLo};
constexpr f64 kSubnormalExponent = 708.0;  // e^-x is subnormal from about 708.4 on

// From this degree on B_n(x) on [0, 1/2] comes from its Fourier series, whose terms fall
// like k^-n; below it from the power form, whose terms cancel by at most e^pi there.
constexpr u64 kFirstFourierDegree = 12;

// 2 zeta(n) as hi + lo.
vo::DoubleDouble TwiceZeta(u64 n) { return vo::Renormalised(2.0, 2.0 * ruRiemannZetaM1(n)); }

// The sign of B_n for even n >= 2: + when n/2 is odd.
f64 WithBernoulliSign(u64 n, f64 magnitude) { return (n / 2) % 2 == 1 ? magnitude : -magnitude; }

// The fractional part of k x, from the exact product.
f64 FractionOfProduct(f64 k, f64 x) {
  const vo::DoubleDouble p = vo::TwoProduct(k, x);
  const f64 whole = std::floor(p.hi);
  return (p.hi - whole) + p.lo;
}

// B_n(x) = -2 n!/(2 pi)^n sum_(k>=1) cos(2 pi k x - n pi/2)/k^n (n >= 2).
f64 BernoulliPolyFourier(f64 x, u64 n) {
  const f64 nn = static_cast<f64>(n);
  f64 sum = 0.0;
  for (u64 k = 1;; ++k) {
    const f64 kk = static_cast<f64>(k);
    const f64 weight = std::pow(kk, -nn);
    if (k > 1 && weight < 0x1p-60) break;
    const vo::Turn turn = vo::TurnOf(FractionOfProduct(kk, x));
    f64 c = 0.0;
    switch (n % 4) {
      case 0: c = turn.cos; break;
      case 1: c = turn.sin; break;
      case 2: c = -turn.cos; break;
      default: c = -turn.sin; break;
    }
    sum += c * weight;
  }
  if (sum == 0.0) return 0.0;
  return -vo::FactorialTimesPower(n, kInvTwoPi, n, {2.0 * sum, 0.0});
}

// Horner's rule over the power form, from the highest power: sum of C(n, i) B_i x^(n-i).
f64 BernoulliPolyPowerForm(f64 x, u64 n) {
  f64 s = 1.0, b = 1.0;
  for (u64 i = 1; i <= n; ++i) {
    b = b * static_cast<f64>(n - i + 1) / static_cast<f64>(i);
    s = s * x;
    if (i % 2 == 0 || i == 1) s = s + b * rBernoulliNum(i);
  }
  return s;
}

// 0 <= x <= 1: B_n(1 - x) = (-1)^n B_n(x) brings x to [0, 1/2]; the odd polynomials vanish at
// 1/2 exactly.
f64 BernoulliPolyUnit(f64 x, u64 n) {
  if (x == 0.5 && n % 2 == 1) return 0.0;
  f64 sign = 1.0;
  if (x > 0.5) {
    x = 1.0 - x;
    if (n % 2 == 1) sign = -1.0;
  }
  return sign * (n < kFirstFourierDegree ? BernoulliPolyPowerForm(x, n) : BernoulliPolyFourier(x, n));
}

// x >= 0.
f64 BernoulliPolyNonNegative(f64 x, u64 n) {
  const f64 nn = static_cast<f64>(n);
  // Far from the unit interval x^n leads and the power form no longer cancels.
  if (x >= (nn > 2.0 ? nn : 2.0)) return BernoulliPolyPowerForm(x, n);
  if (x < 1.0) return BernoulliPolyUnit(x, n);
  // B_n(f + m) = B_n(f) + n sum_(j<m) (f + j)^(n-1): a sum of positive powers.
  const f64 whole = std::floor(x);
  const f64 f = x - whole;
  f64 powers = 0.0;
  for (f64 j = 0.0; j < whole && std::isfinite(powers); j += 1.0) powers += std::pow(f + j, nn - 1.0);
  return BernoulliPolyUnit(f, n) + nn * powers;
}

}  // namespace

VO_API f64 rBernoulliNum(u64 n) {
  if (n == 1) return -0.5;
  if (n % 2 == 1) return 0.0;
  if (n <= kLastTabulated) return kBernoulliEven[n / 2];
  const f64 magnitude = vo::FactorialTimesPower(n, kInvTwoPi, n, TwiceZeta(n));
  if (!std::isfinite(magnitude)) return ___NAN;
  return WithBernoulliSign(n, magnitude);
}

VO_API f64 rBernoulliPlusNum(u64 n) { return n == 1 ? 0.5 : rBernoulliNum(n); }

VO_API f64 rBernoulliNumDivFact(u64 n) {
  if (n == 1) return -0.5;
  if (n % 2 == 1) return 0.0;
  if (n <= kLastTabulated) return kBernoulliDivFactEven[n / 2];
  return WithBernoulliSign(n, vo::FactorialTimesPower(0, kInvTwoPi, n, TwiceZeta(n)));
}

f64 vo::BernoulliNumDivIndex(u64 n) {
  if (n == 1) return -0.5;
  if (n % 2 == 1) return 0.0;
  if (n <= kLastTabulated) return kBernoulliEven[n / 2] / static_cast<f64>(n);
  return WithBernoulliSign(n, vo::FactorialTimesPower(n - 1, kInvTwoPi, n, TwiceZeta(n)));
}

// Next to 0 the Taylor polynomials; elsewhere e^x - 1 by rExpM1, and for x > 0 the form
// x e^-x/(1 - e^-x), which stays finite where e^x would overflow. Where e^-x is subnormal but
// x e^-x is not, e^-x is formed as e^(64 - x) e^-64 from two normal doubles.
VO_API f64 rBernoulliNumEgf(f64 x) {
  const f64 a = rAbs(x);
  if (a < ___EpsReal) return 1.0;
  if (a < ___SqrtEpsReal) return 1.0 + x * (-0.5 + x / 12.0);
  if (a < ___Root5EpsReal) return 1.0 + x * (-0.5 + x * (1.0 / 12.0 - x * x * 0.001388888888888889));
  if (x < 0.0) return x / rExpM1(x);
  if (x < kSubnormalExponent) return x * std::exp(-x) / -rExpM1(-x);
  return x * std::exp(64.0 - x) * std::exp(-64.0);
}

// B_(-x) = (-1)^n (B_n(x) + n x^(n-1)) takes negative x to positive ones.
VO_API f64 rBernoulliPolynomial(f64 x, u64 n) {
  if (n == 0) return 1.0;
  if (std::isnan(x)) return ___NAN;
  if (x == 0.0) return rBernoulliNum(n);
  if (x > 0.0) return BernoulliPolyNonNegative(x, n);
  const f64 a = -x;
  const f64 v = BernoulliPolyNonNegative(a, n) + static_cast<f64>(n) * std::pow(a, static_cast<f64>(n) - 1.0);
  return n % 2 == 1 ? -v : v;
}

VO_API ErrorCode rBernoulliFillPoly(u64 n, f64* c) {
  if (!c) return VO_ERR_MISSING_OUTPUT;
  c[n] = 1.0;
  f64 b = 1.0;
  for (u64 i = 1; i <= n; ++i) {
    b = b * static_cast<f64>(n - i + 1) / static_cast<f64>(i);
    // The odd B_i above B_1 vanish; written as 0 even where C(n, i) has overflowed.
    c[n - i] = (i > 1 && i % 2 == 1) ? 0.0 : b * rBernoulliNum(i);
  }
  return VO_OK;
}

VO_API f64* rBernoulliNewPoly(u32* status, u64 n) {
  u32 local = VO_OK;
  u32* s = status ? status : &local;
  if (n + 1 == 0) {
    *s = VO_ERR_ALLOC;
    return nullptr;
  }
  f64* c = NewRealArray(s, n + 1, nullptr);
  if (*s != VO_OK || !c) return nullptr;
  *s = rBernoulliFillPoly(n, c);
  if (*s != VO_OK) Kill(c);
  return c;
}
