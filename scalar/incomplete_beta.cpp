// The incomplete Beta function by its continued fraction, mirrored to x >= (a + 1)/(a + b + 2)
// through I_x(a, b) = 1 - I_(1-x)(b, a), and the inverse of the regularised form.
#include <algorithm>
#include <cmath>

#include "runtime/special_reals.h"
#include "scalar/beta.h"
#include "scalar/gamma.h"
#include "scalar/incomplete_gamma_beta.h"
#include "scalar/tail_inverse.h"

namespace {

#include "scalar/gamma_tables.inc"

constexpr f64 kLnSqrt2Pi = 0.9189385332046728;
constexpr int kMaxFractionSteps = 10000;

// ln x and ln y for x + y = 1, from whichever of the two is exact (the smaller).
void LogPair(f64 x, f64 y, f64* lnx, f64* lny) {
  if (x <= y) {
    *lnx = std::log(x);
    *lny = std::log1p(-x);
  } else {
    *lnx = std::log1p(-y);
    *lny = std::log(y);
  }
}

// x S - a (S = a + b), formed from whichever of x and y is exact: x S - a = b - y S.
f64 DistanceFromMean(f64 x, f64 y, f64 a, f64 b) {
  const f64 s = a + b;
  return x <= y ? x * s - a : b - y * s;
}

// x^a y^b / B(a, b) with a < kStirlingStart <= b:
//   exp(a ln(x S) - x S - ln Gamma(a) + b ln1pmx(v) - ln(1 + a/b)/2 - D(b) + D(S)),
// v = (a - x S)/b, ln1pmx(v) = ln(1 + v) - v, D the Stirling remainder.
f64 PrefactorOneSmall(f64 x, f64 y, f64 a, f64 b) {
  const f64 s = a + b;
  const f64 d = DistanceFromMean(x, y, a, b);
  const f64 xs = x * s;
  const f64 e = a * std::log(xs) - xs - vo::LnGammaPositive(a) + b * vo::LogMinusShift(y * s / b, -d / b) -
                0.5 * std::log1p(a / b) - vo::StirlingRemainder(b) + vo::StirlingRemainder(s);
  return std::exp(e);
}

// The incomplete Beta function by the modified Lentz method; ___NAN when it does not
// converge within its cap.
f64 BetaIncContFraction(f64 x, f64 a, f64 b) {
  constexpr f64 kFloor = vo::kMinReal / vo::kEps;
  const f64 qab = a + b, qap = a + 1.0, qam = a - 1.0;
  auto floored = [](f64 v) { return std::fabs(v) < kFloor ? kFloor : v; };
  f64 c = 1.0;
  f64 d = 1.0 / floored(1.0 - qab * x / qap);
  f64 h = d;
  for (int m = 1; m <= kMaxFractionSteps; ++m) {
    const f64 m2 = 2.0 * m;
    f64 aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1.0 / floored(1.0 + aa * d);
    c = floored(1.0 + aa / c);
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1.0 / floored(1.0 + aa * d);
    c = floored(1.0 + aa / c);
    const f64 del = d * c;
    h *= del;
    if (std::fabs(del - 1.0) <= vo::k5Eps) return h;
  }
  return ___NAN;
}

// When one parameter outweighs the other by far, the continued fraction cancels: on the side
// of the small parameter next to its mean, the fraction of the mirrored problem runs at an
// argument 1 - x next to 1 and loses a factor 1/x. There, with s = -ln(1 - x) and the
// Taylor series ((1 - e^-s)/s)^(a - 1) = sum c_n s^n,
//   B_x(a, b) = integral over [0, s] of (1 - e^-u)^(a-1) e^(-b u) du
//             = sum c_n Gamma(a + n) P(a + n, b s)/b^(a + n),
// so I_x(a, b) = G sum c_n (a)_n b^-n P(a + n, b s) with G = Gamma(a + b)/(Gamma(b) b^a), and
// 1 - I_x(a, b) the same sum with Q in place of P (the whole sum being 1 to within e^(-2 pi b),
// far below the rounding). Both tails come out to a few eps as long as a^2/b is small: the
// terms fall like (a^2/(2b))^n and the series in s cancels no more than e^(a^2/b).
constexpr f64 kParameterRatio = 10.0;
constexpr int kMaxExpansionTerms = kLnOneMinusExpTerms;

bool LargeSecondParameter(f64 x, f64 a, f64 b) {
  return x <= 0.5 && b >= kParameterRatio * std::fmax(a * a, 1.0);
}

bool LargeSecondParameterPair(f64 x, f64 a, f64 b, f64* lower, f64* upper) {
  const f64 z = -b * std::log1p(-x);
  const f64 u = a / b;
  const f64 g = std::exp(b * vo::Log1pMinusX(u) - 0.5 * std::log1p(u) + a * std::log1p(u) - vo::StirlingRemainder(b) +
                         vo::StirlingRemainder(a + b));
  f64 c[kMaxExpansionTerms];
  f64 lower_sum = 0.0, upper_sum = 0.0, r = 1.0;  // r = (a)_n b^-n
  for (int n = 0; n < kMaxExpansionTerms; ++n) {
    if (n == 0) {
      c[0] = 1.0;
    } else {
      f64 acc = 0.0;
      for (int k = 1; k <= n; ++k) acc += k * kLnOneMinusExpSeries[k - 1] * c[n - k];
      c[n] = (a - 1.0) * acc / n;
    }
    const f64 p = rGammaIncP(a + n, z), q = rGammaIncQ(a + n, z);
    if (std::isnan(p) || std::isnan(q)) return false;
    const f64 weight = c[n] * r;
    lower_sum += weight * p;
    upper_sum += weight * q;
    if (n > 0 && std::fabs(weight) <= vo::kEps * std::fabs(upper_sum) &&
        std::fabs(weight * p) <= vo::kEps * std::fabs(lower_sum))
      break;
    r *= (a + n) / b;
  }
  *lower = g * lower_sum;
  *upper = g * upper_sum;
  return true;
}

// I_x(a, b) and its complement 1 - I_x(a, b), the smaller of the two formed directly.
// x in (0, 1), y = 1 - x; false when the fraction does not converge.
bool RegularisedPair(f64 x, f64 y, f64 a, f64 b, f64* lower, f64* upper) {
  if (LargeSecondParameter(x, a, b)) return LargeSecondParameterPair(x, a, b, lower, upper);
  if (LargeSecondParameter(y, b, a)) return LargeSecondParameterPair(y, b, a, upper, lower);
  const f64 prefactor = vo::BetaIncPrefactor(x, y, a, b);
  const bool mirrored = x * (a + b + 2.0) >= a + 1.0;
  const f64 h = mirrored ? BetaIncContFraction(y, b, a) : BetaIncContFraction(x, a, b);
  if (std::isnan(h)) return false;
  const f64 direct = prefactor * h / (mirrored ? b : a);
  *lower = mirrored ? 1.0 - direct : direct;
  *upper = mirrored ? direct : 1.0 - direct;
  return true;
}

bool ValidParameters(f64 a, f64 b) { return a > 0.0 && b > 0.0 && std::isfinite(a) && std::isfinite(b); }
bool ValidPoint(f64 x) { return x >= 0.0 && x <= 1.0; }

f64 BetaIncCore(f64 x, f64 a, f64 b, bool regularised) {
  if (!ValidParameters(a, b) || !ValidPoint(x)) return ___NAN;
  if (x == 0.0) return 0.0;
  if (x == 1.0) return regularised ? 1.0 : rBeta(a, b);
  const f64 y = 1.0 - x;
  if (regularised) {
    f64 lower, upper;
    return RegularisedPair(x, y, a, b, &lower, &upper) ? lower : ___NAN;
  }
  if (LargeSecondParameter(x, a, b) || LargeSecondParameter(y, b, a)) {
    f64 lower, upper;
    return RegularisedPair(x, y, a, b, &lower, &upper) ? lower * rBeta(a, b) : ___NAN;
  }
  // B_x(a, b) = x^a y^b h/a, mirrored B(a, b) - y^b x^a h'/b.
  f64 lnx, lny;
  LogPair(x, y, &lnx, &lny);
  const f64 plain = std::exp(a * lnx + b * lny);
  const bool mirrored = x * (a + b + 2.0) >= a + 1.0;
  const f64 h = mirrored ? BetaIncContFraction(y, b, a) : BetaIncContFraction(x, a, b);
  if (std::isnan(h)) return ___NAN;
  return mirrored ? rBeta(a, b) - plain * h / b : plain * h / a;
}

// I at x, with its complement: the ends exactly.
bool PairAt(f64 x, f64 a, f64 b, f64* lower, f64* upper) {
  if (x == 0.0 || x == 1.0) {
    *lower = x;
    *upper = 1.0 - x;
    return true;
  }
  return RegularisedPair(x, 1.0 - x, a, b, lower, upper);
}

// The first guess of the inverse: from the power laws at the ends when a or b is below 1,
// else from the normal quantile.
f64 FirstGuess(f64 p, f64 a, f64 b) {
  if (a < 1.0 || b < 1.0) {
    const f64 t = std::pow(a / (a + b), a) / a;
    const f64 u = std::pow(b / (a + b), b) / b;
    const f64 w = t + u;
    return p < t / w ? std::pow(a * w * p, 1.0 / a) : 1.0 - std::pow(b * w * (1.0 - p), 1.0 / b);
  }
  const f64 pp = p < 0.5 ? p : 1.0 - p;
  const f64 tt = std::sqrt(-2.0 * std::log(pp));
  f64 z = (2.30753 + tt * 0.27061) / (1.0 + tt * (0.99229 + tt * 0.04481)) - tt;
  if (p < 0.5) z = -z;
  const f64 al = (z * z - 3.0) / 6.0;
  const f64 h = 2.0 / (1.0 / (2.0 * a - 1.0) + 1.0 / (2.0 * b - 1.0));
  const f64 w = z * std::sqrt(al + h) / h -
                (1.0 / (2.0 * b - 1.0) - 1.0 / (2.0 * a - 1.0)) * (al + 0.8333333333333334 - 2.0 / (3.0 * h));
  return a / (a + b * std::exp(2.0 * w));
}

// Solves I_x(a, b) = p, 1 - I_x(a, b) = q for a root x known to lie in (0, 1/2], where x keeps
// its digits. The residual is the logarithm of the smaller tail, whose target (the smaller of
// p and q) is exact.
f64 SolveLowerHalf(f64 p, f64 q, f64 a, f64 b, f64 guess) {
  // A first guess below the doubles (or out of the half) only tells where to start looking.
  if (!(guess > 0.0)) guess = vo::kSmallestNormal;
  if (!(guess <= 0.5)) guess = 0.25;
  const bool lower_tail = p <= q;
  const f64 ln_target = std::log(lower_tail ? p : q);
  return vo::SolveTailInLog(guess, lower_tail, std::log(0.5), [&](f64 at) {
    f64 lower, upper;
    if (!PairAt(at, a, b, &lower, &upper)) return vo::TailResidual{vo::kNaN, 0.0};
    const f64 tail = lower_tail ? lower : upper;
    const f64 y = 1.0 - at;
    // x times the density, over the tail: x^a y^b/(B(a, b) y tail).
    const f64 slope = vo::BetaIncPrefactor(at, y, a, b) / (y * tail);
    return vo::TailResidual{std::log(tail) - ln_target, lower_tail ? slope : -slope};
  });
}

}  // namespace

namespace vo {

f64 BetaIncPrefactor(f64 x, f64 y, f64 a, f64 b) {
  const bool a_large = a >= kStirlingStart, b_large = b >= kStirlingStart;
  if (a_large && b_large) {
    // exp(a ln1pmx(d/a) + b ln1pmx(-d/b) - (D(a) + D(b) - D(S))) sqrt(a b/(2 pi S)),
    // d = x S - a: the Stirling terms of ln B(a, b) combined with a ln x + b ln y.
    const f64 s = a + b;
    const f64 d = DistanceFromMean(x, y, a, b);
    const f64 e = a * LogMinusShift(x * s / a, d / a) + b * LogMinusShift(y * s / b, -d / b) -
                  (StirlingRemainder(a) + StirlingRemainder(b) - StirlingRemainder(s)) +
                  0.5 * std::log(a / s * b) - kLnSqrt2Pi;
    return std::exp(e);
  }
  if (b_large) return PrefactorOneSmall(x, y, a, b);
  if (a_large) return PrefactorOneSmall(y, x, b, a);
  // Both small: the power of the exact one of x and y directly (e^(a ln x) would carry an
  // error of a ln x eps), the other through ln(1 - exact one), which is small.
  const bool x_exact = x <= y;
  const f64 power = x_exact ? std::pow(x, a) : std::pow(y, b);
  if (power > 1e-290) {
    const f64 rest = x_exact ? std::exp(b * std::log1p(-x)) : std::exp(a * std::log1p(-y));
    return power * rest / rBeta(a, b);
  }
  f64 lnx, lny;
  LogPair(x, y, &lnx, &lny);
  return std::exp(a * lnx + b * lny - rBetaLn(a, b));
}

}  // namespace vo

VO_API f64 rBetaInc(f64 x, f64 a, f64 b) { return BetaIncCore(x, a, b, false); }
VO_API f64 rBetaIncReg(f64 x, f64 a, f64 b) { return BetaIncCore(x, a, b, true); }

VO_API f64 rBetaIncReg2(f64 x1, f64 x2, f64 a, f64 b) {
  if (!ValidParameters(a, b) || !ValidPoint(x1) || !ValidPoint(x2)) return ___NAN;
  f64 lower1, upper1, lower2, upper2;
  if (!PairAt(x1, a, b, &lower1, &upper1) || !PairAt(x2, a, b, &lower2, &upper2)) return ___NAN;
  // Both points in the upper half: the difference of the complements keeps its digits.
  if (lower1 > 0.5 && lower2 > 0.5) return upper1 - upper2;
  return lower2 - lower1;
}

VO_API f64 rBetaInc2(f64 x1, f64 x2, f64 a, f64 b) { return rBetaIncReg2(x1, x2, a, b) * rBeta(a, b); }

VO_API f64 rBetaIncRegInv(f64 p, f64 a, f64 b) {
  if (!ValidParameters(a, b) || !(p >= 0.0 && p <= 1.0)) return ___NAN;
  if (p == 0.0) return 0.0;
  if (p == 1.0) return 1.0;
  const f64 q = 1.0 - p;
  const f64 guess = FirstGuess(p, a, b);
  // Which half holds the root decides the variable: x itself below 1/2, y = 1 - x above, with
  // I_x(a, b) = p turned into I_y(b, a) = q.
  f64 lower, upper;
  if (!PairAt(0.5, a, b, &lower, &upper)) return ___NAN;
  if (p <= lower) return SolveLowerHalf(p, q, a, b, guess);
  const f64 y = SolveLowerHalf(q, p, b, a, 1.0 - guess);
  return std::isnan(y) ? ___NAN : 1.0 - y;
}
