// The families built on the incomplete Gamma and Beta functions: Student's t, chi-square,
// Fisher-Snedecor F and Beta.
//
// The incomplete Beta function takes its point x and forms 1 - x itself; where the distribution
// gives the complement more accurately than x (a ratio next to 1), the tail is evaluated from
// the complement's side. The Student and F quantiles start from the inverse incomplete Beta
// function and are finished by Newton's iteration on the logarithm of the tail that lies below
// 1/2, so that quantiles far out and next to the centre keep their relative precision.
#include <cmath>

#include "runtime/special_reals.h"
#include "scalar/beta.h"
#include "scalar/distributions.h"
#include "scalar/elementary.h"
#include "scalar/gamma.h"
#include "scalar/incomplete_gamma_beta.h"
#include "scalar/tail_inverse.h"

namespace {

bool IsProbability(f64 p) { return p >= 0.0 && p <= 1.0; }

// I_x(a, b) for x + y = 1 with both given to full relative precision: from x when it is the
// smaller, else as 1 - I_y(b, a), formed by the two-point form that keeps a small complement.
f64 BetaLower(f64 x, f64 y, f64 a, f64 b) {
  if (x <= y) return rBetaIncReg(x, a, b);
  return rBetaIncReg2(y, 1.0, b, a);
}

f64 BetaUpper(f64 x, f64 y, f64 a, f64 b) { return BetaLower(y, x, b, a); }

// ---- Student ----

// w = nu/(nu + t^2) and y = t^2/(nu + t^2) from r = nu/t^2, without overflow of t^2.
struct StudentPoint {
  f64 w;
  f64 y;
};

StudentPoint StudentRatios(f64 t, f64 nu) {
  const f64 a = std::fabs(t);
  const f64 r = a > 1e150 ? nu / a / a : nu / (a * a);
  return {1.0 / (1.0 + 1.0 / r), 1.0 / (1.0 + r)};
}

f64 StudentDensity(f64 t, f64 nu) {
  const f64 a = std::fabs(t) / std::sqrt(nu);
  const f64 lnBase = a > 1e150 ? 2.0 * std::log(a) : std::log1p(a * a);  // ln(1 + t^2/nu)
  return std::exp(-0.5 * (nu + 1.0) * lnBase) / (std::sqrt(nu) * rBeta(0.5 * nu, 0.5));
}

// Where nu/t^2 lies below the doubles, I_w(nu/2, 1/2) is its leading term w^(nu/2)/((nu/2)
// B(nu/2, 1/2)), w = nu/t^2, to far beyond double precision; formed in logarithms.
constexpr f64 kStudentPowerLawRatio = 1e-290;

// P(T > |t|) and P(0 < T <= |t|).
f64 StudentUpperTail(f64 t, f64 nu) {
  const f64 a = std::fabs(t);
  if (a > 1e150 && nu / a / a < kStudentPowerLawRatio) {
    const f64 lnW = std::log(nu) - 2.0 * std::log(a);
    return std::exp(0.5 * nu * lnW - std::log(nu) - rBetaLn(0.5 * nu, 0.5));
  }
  const StudentPoint r = StudentRatios(t, nu);
  return 0.5 * BetaLower(r.w, r.y, 0.5 * nu, 0.5);
}

f64 StudentCentral(f64 t, f64 nu) {
  const StudentPoint r = StudentRatios(t, nu);
  return 0.5 * BetaLower(r.y, r.w, 0.5, 0.5 * nu);
}

// The t > 0 with P(T > t) = tail, for a tail probability in (0, 1/2). Above 1/4 the equation
// is solved for the central probability 1/2 - tail (exact there), which keeps t's digits
// next to 0.
f64 StudentQuantileOfTail(f64 tail, f64 nu) {
  const f64 w = rBetaIncRegInv(2.0 * tail, 0.5 * nu, 0.5);
  f64 guess = std::sqrt(nu * (1.0 - w) / w);
  if (!(guess > 0.0 && std::isfinite(guess))) guess = 1.0;
  const bool central = tail >= 0.25;
  const f64 lnTarget = std::log(central ? 0.5 - tail : tail);
  return vo::SolveTailInLog(guess, central, vo::kPlsInf, [&](f64 t) {
    const f64 probability = central ? StudentCentral(t, nu) : StudentUpperTail(t, nu);
    const f64 slope = t * StudentDensity(t, nu) / probability;
    return vo::TailResidual{std::log(probability) - lnTarget, central ? slope : -slope};
  });
}

// ---- Fisher-Snedecor ----

// y = d1 x/(d1 x + d2) and its complement d2/(d1 x + d2), both from r = d1 x/d2.
struct FisherPoint {
  f64 y;
  f64 complement;
};

FisherPoint FisherRatios(f64 x, f64 d1, f64 d2) {
  const f64 r = d1 * x / d2;
  return {1.0 / (1.0 + 1.0 / r), 1.0 / (1.0 + r)};
}

// x times the density: y^(d1/2) (1 - y)^(d2/2)/B(d1/2, d2/2).
f64 FisherDensityTimesX(f64 x, f64 d1, f64 d2) {
  const FisherPoint f = FisherRatios(x, d1, d2);
  return vo::BetaIncPrefactor(f.y, f.complement, 0.5 * d1, 0.5 * d2);
}

f64 FisherLowerTail(f64 x, f64 d1, f64 d2) {
  const FisherPoint f = FisherRatios(x, d1, d2);
  return BetaLower(f.y, f.complement, 0.5 * d1, 0.5 * d2);
}

f64 FisherUpperTail(f64 x, f64 d1, f64 d2) {
  const FisherPoint f = FisherRatios(x, d1, d2);
  return BetaUpper(f.y, f.complement, 0.5 * d1, 0.5 * d2);
}

// A first point for the quantile's iteration: the inverse of the incomplete Beta function at
// 1 - p, and for small p, where 1 - p has lost p's digits, the lower tail's power law
// C x^(d1/2), C = (d1/d2)^(d1/2)/((d1/2) B(d1/2, d2/2)).
f64 FisherQuantileGuess(f64 p, f64 d1, f64 d2) {
  if (p < 0.01) {
    const f64 lnC = 0.5 * d1 * std::log(d1 / d2) - std::log(0.5 * d1) - rBetaLn(0.5 * d1, 0.5 * d2);
    const f64 guess = std::exp((std::log(p) - lnC) * 2.0 / d1);
    if (guess > 0.0 && std::isfinite(guess)) return guess;
  }
  const f64 w = rBetaIncRegInv(1.0 - p, 0.5 * d2, 0.5 * d1);
  const f64 guess = (d2 / d1) * (1.0 / w - 1.0);
  return guess > 0.0 && std::isfinite(guess) ? guess : 1.0;
}

}  // namespace

// ---- Student ----

VO_API f64 pDfStudent(f64 x, f64 nu, f64 mu, f64 sigma) {
  if (nu <= 0.0 || sigma <= 0.0) return ___NAN;
  return StudentDensity((x - mu) / sigma, nu) / sigma;
}

VO_API f64 pDfStudent0(f64 t, f64 nu) { return pDfStudent(t, nu, 0.0, 1.0); }

// The lower tail below the location, its complement above; both from the tail beyond |z|.
VO_API f64 pCfStudent(f64 x, f64 nu, f64 mu, f64 sigma) {
  if (nu <= 0.0 || sigma <= 0.0) return ___NAN;
  const f64 z = (x - mu) / sigma;
  if (z == 0.0) return 0.5;
  const f64 tail = StudentUpperTail(z, nu);
  return z < 0.0 ? tail : 1.0 - tail;
}

VO_API f64 pCfStudent0(f64 t, f64 nu) { return pCfStudent(t, nu, 0.0, 1.0); }

VO_API f64 pQfStudent(f64 p, f64 nu, f64 mu, f64 sigma) {
  f64 end;
  if (vo::UnboundedQuantileEnd(p, &end)) return end;
  if (p == 0.5) return mu;
  if (!(nu > 0.0)) return ___NAN;
  const f64 t = StudentQuantileOfTail(p < 0.5 ? p : 1.0 - p, nu);
  return p < 0.5 ? mu - sigma * t : mu + sigma * t;
}

VO_API f64 pQfStudent0(f64 p, f64 nu) { return pQfStudent(p, nu, 0.0, 1.0); }

// ---- Chi-square ----

// x^(h - 1) e^(-x/2)/(2^h Gamma(h)), h = n/2: from the power itself while its factors are
// numbers (a power rounds once however large its exponent, where exp(h ln x) would carry
// h |ln x| eps), else from the incomplete Gamma prefactor (x/2)^h e^(-x/2)/Gamma(h), which
// combines the large terms of many degrees of freedom before they are evaluated.
constexpr f64 kChiSquarePowerLimit = 100.0;

VO_API f64 pDfChiSquare(f64 x, u64 n) {
  if (n == 0 || x < 0.0) return ___NAN;
  if (x == 0.0) {
    if (n == 1) return ___NAN;  // the pole
    return n == 2 ? 0.5 : 0.0;
  }
  if (std::isinf(x)) return 0.0;
  const f64 h = 0.5 * static_cast<f64>(n);
  if (h < kChiSquarePowerLimit) {
    const f64 power = std::pow(x, h - 1.0);
    const f64 density = power * std::exp(-0.5 * x) * r1DivGamma(h) / std::exp2(h);
    if (std::isnormal(power) && std::isnormal(density)) return density;
  }
  return vo::GammaIncPrefactor(h, 0.5 * x) / x;
}

VO_API f64 pCfChiSquare(f64 x, u64 n) { return rGammaIncP(0.5 * static_cast<f64>(n), 0.5 * x); }

VO_API f64 pQfChiSquare(f64 p, u64 n) {
  if (p == 1.0) return ___PlsINF;
  if (!IsProbability(p)) return ___NAN;
  return 2.0 * rGammaIncPInv(0.5 * static_cast<f64>(n), p);
}

// ---- Fisher-Snedecor ----

VO_API f64 pDfFisherSnedecor(f64 x, f64 d1, f64 d2) {
  if (d1 <= 0.0 || d2 <= 0.0) return ___NAN;
  if (x < vo::k5Eps) {
    if (!rIsDifferentRel(d1, 2.0, vo::k5Eps)) return 1.0;
    return d1 > 2.0 ? 0.0 : ___PlsINF;
  }
  return FisherDensityTimesX(x, d1, d2) / x;
}

VO_API f64 pCfFisherSnedecor(f64 x, f64 d1, f64 d2) { return FisherLowerTail(x, d1, d2); }

VO_API f64 pQfFisherSnedecor(f64 p, f64 d1, f64 d2) {
  if (p == 1.0) return ___PlsINF;
  if (!IsProbability(p)) return ___NAN;
  if (!(d1 > 0.0 && d2 > 0.0)) return ___NAN;
  if (p == 0.0) return 0.0;
  const bool lower = p <= 0.5;
  const f64 lnTarget = std::log(lower ? p : 1.0 - p);
  return vo::SolveTailInLog(FisherQuantileGuess(p, d1, d2), lower, vo::kPlsInf, [&](f64 x) {
    const f64 tail = lower ? FisherLowerTail(x, d1, d2) : FisherUpperTail(x, d1, d2);
    const f64 slope = FisherDensityTimesX(x, d1, d2) / tail;
    return vo::TailResidual{std::log(tail) - lnTarget, lower ? slope : -slope};
  });
}

// ---- Beta ----

VO_API f64 pDfBeta(f64 x, f64 a, f64 b) {
  if (a <= 0.0 || b <= 0.0) return ___NAN;
  if (x < 0.0 || x > 1.0) return ___NAN;
  if ((x == 0.0 && a < 1.0) || (x == 1.0 && b < 1.0)) return ___PlsINF;
  if (x == 0.0) return a == 1.0 ? b : 0.0;
  if (x == 1.0) return b == 1.0 ? a : 0.0;
  const f64 y = 1.0 - x;  // exact wherever x is not the smaller of the two
  return vo::BetaIncPrefactor(x, y, a, b) / (x * y);
}

VO_API f64 pCfBeta(f64 x, f64 a, f64 b) { return rBetaIncReg(x, a, b); }

VO_API f64 pQfBeta(f64 p, f64 a, f64 b) {
  if (!IsProbability(p)) return ___NAN;
  return rBetaIncRegInv(p, a, b);
}
