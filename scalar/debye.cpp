// The Debye functions. Three expansions of integral_0^x t^n/(e^t - 1) dt cover x > 0:
// - |x| < 3: t/(e^t - 1) = sum B_j t^j/j!, integrated term by term; the terms fall by
//   (x/2 pi)^2 < 0.23 each;
// - x >= max(3, n): Gamma(n + 1) zeta(n + 1) less the tail sum_k Gamma(n + 1, k x)/k^(n+1),
//   which falls by e^-x per term; the difference cancels by at most a factor
//   1/P(n + 1, x) <= about 2 for x >= n;
// - 3 <= x < n, where that difference would cancel: sum_k gamma(n + 1, k x)/k^(n+1), every
//   term positive, with gamma(a, y) = y^a e^-y 1F1(1; a + 1; y)/a; once the terms are pure
//   powers (k x)^-(n+1) the rest of the sum is a Hurwitz zeta tail by Euler-Maclaurin.
#include "scalar/physics_thermal.h"

#include "runtime/cmath_names.h"
#include "scalar/bernoulli.h"
#include "scalar/exp_log.h"
#include "scalar/factorials.h"
#include "scalar/gamma.h"
#include "scalar/series_coefficients.h"
#include "scalar/zeta.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

constexpr f64 kSmallArgumentLimit = 3.0;
constexpr f64 kNegligible = 0x1p-56;  // a quarter of the last place of a sum
constexpr u64 kTermCap = 100000;

bool IsInteger(f64 n) { return n == c_Floor(n); }

// sum_{j >= N} j^-s for s > 1 by Euler-Maclaurin: N^(1-s)/(s - 1) + N^-s/2 +
// sum_i B_2i/(2i)! s (s + 1) ... (s + 2i - 2) N^(-s-2i+1). Accurate to the last place for
// N >= max(10, s/2).
f64 PowerSumTail(f64 s, f64 N) {
  const f64 p = c_Pow(N, -s);
  f64 sum = N * p / (s - 1.0) + 0.5 * p;
  f64 rising = s, power = p / N;  // s (s+1) ... (s+2i-2) and N^(-s-2i+1)
  const f64 n2 = N * N;
  for (u64 i = 1; i <= 20; ++i) {
    const f64 term = rBernoulliNumDivFact(2 * i) * rising * power;
    sum += term;
    if (rAbs(term) <= kNegligible * rAbs(sum)) break;
    rising *= (s + 2.0 * static_cast<f64>(i) - 1.0) * (s + 2.0 * static_cast<f64>(i));
    power /= n2;
  }
  return sum;
}

// zeta(s) for s > 1: the integer table where it applies, else the head of the series plus the
// Euler-Maclaurin tail.
f64 Zeta(f64 s) {
  if (IsInteger(s) && s < 1e18) return 1.0 + ruRiemannZetaM1(static_cast<u64>(s));
  if (s >= 60) return 1.0 + c_Pow(2.0, -s) + c_Pow(3.0, -s);  // 4^-60 is below the rounding
  const f64 N = 10.0 + c_Ceil(0.5 * s);
  f64 head = 0.0;
  for (f64 j = N - 1.0; j >= 1.0; j -= 1.0) head += c_Pow(j, -s);  // smallest terms first
  return head + PowerSumTail(s, N);
}

// Gamma(a) for a = n + 1, exact from the factorial table for integer n up to 20.
f64 GammaOfOrder(f64 a) { return (IsInteger(a) && a <= 21.0) ? rFactorial(static_cast<i64>(a) - 1) : rGamma(a); }

// sum over even j >= 2 of B_j/j! x^j/(j + n), the terms falling by (x/2 pi)^2.
f64 BernoulliSeries(f64 x, f64 n, u64* ops) {
  const f64 x2 = x * x;
  f64 s = 0.0, power = 1.0;
  for (u64 j = 2; j <= 400; j += 2) {
    power *= x2;
    const f64 term = rBernoulliNumDivFact(j) * power / (static_cast<f64>(j) + n);
    s += term;
    *ops += 3;
    if (rAbs(s) * k5Eps > rAbs(term)) break;
    *ops += 1;
  }
  return s;
}

// Gamma(a, y) e^y y^-a by Legendre's continued fraction 1/(y + 1 - a - 1 (1 - a)/(y + 3 - a -
// 2 (2 - a)/(y + 5 - a - ...))), evaluated forward (modified Lentz) for y > a - 1.
f64 UpperGammaFraction(f64 a, f64 y, u64* ops) {
  // Stands in for a zero denominator; its square must still be far from overflow, since a
  // zero b_1 (y = a - 1) makes both c and 1/d of the order of 1/kTiny.
  constexpr f64 kTiny = 1e-150;
  f64 f = kTiny, c = kTiny, d = 0.0;
  for (u64 i = 1; i < 10000; ++i) {
    const f64 fi = static_cast<f64>(i);
    const f64 an = i == 1 ? 1.0 : -(fi - 1.0) * (fi - 1.0 - a);
    const f64 bn = y + 2.0 * fi - 1.0 - a;
    d = bn + an * d;
    if (rAbs(d) < kTiny) d = kTiny;
    c = bn + an / c;
    if (rAbs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    const f64 delta = c * d;
    f *= delta;
    *ops += 8;
    if (rAbs(delta - 1.0) <= kEps) break;
  }
  return f;
}

// e^-y 1F1(1; a + 1; y) = a gamma(a, y)/y^a, decreasing in y. Below y = a + 1 by its series
// of positive terms y^m/((a + 1) ... (a + m)); above as Gamma(a + 1)/y^a less
// a e^-y Gamma(a, y) e^y y^-a, which cancels by at most a factor 2 there. *pure is set when
// the correction lies below the rounding, so that the value is the power Gamma(a + 1)/y^a.
f64 ScaledLowerGamma(f64 a, f64 y, bool* pure, u64* ops) {
  *pure = false;
  if (y < a + 1.0) {
    f64 term = 1.0, sum = 1.0;
    for (u64 m = 1; m < kTermCap; ++m) {
      term *= y / (a + static_cast<f64>(m));
      sum += term;
      *ops += 3;
      if (term <= kNegligible * sum) break;
    }
    return c_Exp(-y) * sum;
  }
  const f64 power = c_Exp(rGammaLn(a + 1.0) - a * c_Log(y));
  const f64 correction = a * c_Exp(-y) * UpperGammaFraction(a, y, ops);
  *pure = correction <= kNegligible * power;
  return power - correction;
}

// sum_{k >= 1} e^(-k x) 1F1(1; a + 1; k x) for 3 <= x < a - 1.
f64 KummerSum(f64 x, f64 a, u64* ops) {
  f64 sum = 0.0;
  for (u64 k = 1; k < kTermCap; ++k) {
    const f64 kf = static_cast<f64>(k);
    bool pure = false;
    const f64 term = ScaledLowerGamma(a, kf * x, &pure, ops);
    sum += term;
    // The terms decay like (k x)^-a: the rest of the sum is about term k/(a - 1).
    if (term * (1.0 + kf / (a - 1.0)) <= kNegligible * sum) break;
    if (pure && kf + 1.0 >= 10.0 && kf + 1.0 >= 0.5 * a) {
      // From here on every term is Gamma(a + 1)/(j x)^a: a Hurwitz zeta tail.
      *ops += 60;
      return sum + c_Exp(rGammaLn(a + 1.0) - a * c_Log(x)) * PowerSumTail(a, kf + 1.0);
    }
  }
  return sum;
}

// sum_{k >= 1} Gamma(a, k x)/k^a = sum_k e^(a ln x - k x) Gamma(a, k x) e^(kx) (k x)^-a.
f64 UpperGammaTail(f64 x, f64 a, u64* ops) {
  const f64 lnx = c_Log(x);
  f64 sum = 0.0;
  for (u64 k = 1; k < kTermCap; ++k) {
    const f64 y = static_cast<f64>(k) * x;
    const f64 weight = c_Exp(a * lnx - y);
    if (weight == 0) break;
    const f64 term = weight * UpperGammaFraction(a, y, ops);
    sum += term;
    if (term <= kNegligible * sum) break;
  }
  return sum;
}

// The integral for x >= max(3, n), n real: Gamma(n + 1) zeta(n + 1) less the tail.
f64 IntegralLargeArgument(f64 x, f64 n, u64* ops) {
  const f64 a = n + 1.0;
  const f64 complete = GammaOfOrder(a) * Zeta(a);
  if (x == kPlsInf) return complete;
  return complete - UpperGammaTail(x, a, ops);
}

// D_n(x) for x >= max(3, n), integer n: n (zeta(n + 1)/(x^n/n!) - sum_k S_k e^(-k x)/k) with
// S_k = sum_{j=0}^n n!/((n - j)! (k x)^j), every term positive.
f64 DebyeExponentialSeries(f64 x, u64 n, u64* ops) {
  const f64 nf = static_cast<f64>(n);
  *ops += 10;
  const f64 q = rExp(-x);
  f64 s = 0.0, qk = 1.0;
  for (u64 k = 1; k < kTermCap; ++k) {
    *ops += 1;
    qk *= q;
    if (qk == 0) break;
    const f64 u = static_cast<f64>(k) * x;
    f64 r = 1.0, S = 1.0;
    for (u64 j = 1; j <= n; ++j) {
      r = r * (nf - static_cast<f64>(j) + 1.0) / u;
      S += r;
      *ops += 3;
      if (r <= kNegligible * S) break;  // the ratios (n - j + 1)/u are below 1 here
    }
    const f64 term = S * qk / static_cast<f64>(k);
    s += term;
    *ops += 3;
    if (!(rAbs(term) > k5Eps * rAbs(s))) break;
    *ops += 1;
  }
  *ops += 5;
  return nf * ((1.0 + ruRiemannZetaM1(n + 1)) / PowerOverFactorial(x, n) - s);
}

f64 DebyeUPositive(f64 x, u64 n, u64* ops) {
  const f64 nf = static_cast<f64>(n);
  if (x >= nf) return DebyeExponentialSeries(x, n, ops);
  return (nf * x / (nf + 1.0)) * KummerSum(x, nf + 1.0, ops);
}

}  // namespace

VO_API f64 rDebyeU(f64 x, u64 n, u64* ops) {
  u64 ignored = 0;
  if (!ops) ops = &ignored;
  *ops = 0;
  if (x != x) return x;
  if (n == 0) return 1.0;  // the limit of n x^-n integral_0^x t^(n-1) (t/(e^t - 1)) dt
  const f64 nf = static_cast<f64>(n);
  const f64 a = rAbs(x);
  if (a < kEps) return 1.0;
  if (a < kSmallArgumentLimit) {
    *ops += 1;
    const f64 s = BernoulliSeries(x, nf, ops);
    *ops += 5;
    return 1.0 - nf * x / (2.0 * nf + 2.0) + nf * s;
  }
  if (x == kPlsInf) return 0.0;
  if (x == kMnsInf) return kPlsInf;
  const f64 positive = DebyeUPositive(a, n, ops);
  if (x > 0) return positive;
  *ops += 3;
  return positive + nf * a / (nf + 1.0);  // t/(e^t - 1) at -t is t + t/(e^t - 1)
}

VO_API f64 rDebyeR(f64 x, f64 n) {
  if (x != x || n != n) return x + n;
  if (n <= 0 || x < 0) return ___NAN;
  if (x == 0) return 0.0;
  u64 ops = 0;
  if (x < kSmallArgumentLimit) {
    const f64 s = BernoulliSeries(x, n, &ops);
    return c_Pow(x, n) * ((1.0 / n - x / (2.0 * (n + 1.0))) + s);
  }
  if (x >= n) return IntegralLargeArgument(x, n, &ops);
  const f64 a = n + 1.0;
  return (c_Pow(x, a) / a) * KummerSum(x, a, &ops);
}
