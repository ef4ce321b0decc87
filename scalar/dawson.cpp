// Dawson's integral D(x) and its first three derivatives.
//
// D itself comes from its continued fraction. The derivatives, written with D as
// 1 - 2 x D, 2((2x^2 - 1) D - x) and 4(x^2 - 1 - (2x^2 - 3) x D), cancel almost all their
// digits for large x (the second by a factor of 2x^4), so they are formed from series of
// their own instead: below |x| = 7 from e^(-x^2) times a power series whose terms beyond the
// first two are all positive (so only the zeros of the derivative are sensitive), from 7 on
// from the asymptotic expansion, whose smallest term there lies below the rounding.
#include <cmath>

#include "runtime/special_reals.h"
#include "scalar/error_functions.h"

namespace {

constexpr f64 kSeriesEnd = 7.0;

// sum over k >= first of x^(2k)/k! * weight(k), all terms positive.
template <typename Weight>
f64 PositiveSeries(f64 x, int first, Weight weight) {
  const f64 z = x * x;
  f64 term = 1.0;  // z^k/k!
  for (int k = 1; k <= first; ++k) term *= z / k;
  f64 sum = 0.0;
  for (int k = first; k < 2000; ++k) {
    const f64 add = term * weight(k);
    sum += add;
    if (k > z && add <= sum * vo::kEps) break;
    term *= z / (k + 1);
  }
  return sum;
}

// sum over n >= 0 of (2n + 1)!! c(n)/(2x^2)^n up to its smallest term, for |x| >= 7.
template <typename Weight>
f64 AsymptoticSeries(f64 x, Weight weight) {
  const f64 r = 1.0 / (2.0 * x * x);
  f64 power = 1.0;  // (2n + 1)!! r^n
  f64 sum = 0.0, last = vo::kPlsInf;
  for (int n = 0; n < 200; ++n) {
    const f64 add = power * weight(n);
    if (std::fabs(add) >= last) break;  // the expansion starts to diverge
    sum += add;
    if (std::fabs(add) <= std::fabs(sum) * vo::kEps) break;
    last = std::fabs(add);
    power *= (2.0 * n + 3.0) * r;
  }
  return sum;
}

}  // namespace

// The continued fraction D(x) = x/(1 + u - 2u/(3 + u - 4u/(5 + u - ...))), u = 2x^2, by the
// forward recurrence of its convergents, between the short series next to 0 and the
// asymptotic form beyond 8192.
VO_API f64 rDawson(f64 x) {
  constexpr f64 e4 = vo::kRoot4Eps;
  const f64 ax = rAbs(x);
  const f64 x2 = x * x;
  if (ax < e4) return x * (1.0 - x2 * (0.6666666666666666 - x2 * 0.26666666666666666));
  if (ax > 1.0 / e4) {
    const f64 t = 1.0 / x2;
    return 0.5 * (1.0 + t * (0.5 + 0.75 * t)) / x;
  }
  const f64 u = 2.0 * x2;
  f64 a0 = 1.0, b0 = 1.0 + u;
  f64 a1 = 3.0 + u, b1 = (3.0 + u) * (1.0 + u) - 2.0 * u;
  f64 convergent = a1 / b1;
  for (int k = 3; k <= 100; ++k) {
    const f64 a = -2.0 * (k - 1) * u;
    const f64 b = 2.0 * k - 1.0 + u;
    const f64 an = b * a1 + a * a0, bn = b * b1 + a * b0;
    const f64 next = an / bn;
    if (next == convergent) break;
    convergent = next;
    a0 = a1, b0 = b1, a1 = an, b1 = bn;
  }
  return x * convergent;
}

// D'(x) = e^(-x^2) (1 - sum over m >= 1 of x^(2m)/(m! (2m - 1))), ~ -sum (2n + 1)!!/(2x^2)^n/(2x^2).
VO_API f64 rDawsonD(f64 x) {
  if (std::isnan(x)) return ___NAN;
  const f64 ax = rAbs(x);
  if (ax >= kSeriesEnd) return -AsymptoticSeries(ax, [](int) { return 1.0; }) / (2.0 * x * x);
  const f64 s = PositiveSeries(ax, 1, [](int m) { return 1.0 / (2.0 * m - 1.0); });
  return vo::ExpMinusSquareTimes(ax, 1.0 - s);
}

// D''(x) = 4x e^(-x^2) (-1 + sum over k >= 1 of x^(2k)/(k! (4k^2 - 1))),
// ~ sum (2n + 1)!! (n + 1)/(2x^2)^n / x^3.
VO_API f64 rDawsonD2(f64 x) {
  if (std::isnan(x)) return ___NAN;
  const f64 ax = rAbs(x);
  if (ax >= kSeriesEnd) {
    const f64 v = AsymptoticSeries(ax, [](int n) { return n + 1.0; }) / (ax * ax * ax);
    return x < 0.0 ? -v : v;
  }
  const f64 s = PositiveSeries(ax, 1, [](int k) { return 1.0 / (4.0 * k * k - 1.0); });
  return vo::ExpMinusSquareTimes(ax, 4.0 * x * (s - 1.0));
}

// D'''(x) = -12 e^(-x^2) (1/3 - x^2 + sum over k >= 2 of x^(2k)/(k! (2k - 3)(2k - 1))),
// ~ -sum (2n + 1)!! (n + 1)(2n + 3)/(2x^2)^n / x^4.
VO_API f64 rDawsonD3(f64 x) {
  if (std::isnan(x)) return ___NAN;
  const f64 ax = rAbs(x);
  if (ax >= kSeriesEnd) {
    const f64 x2 = ax * ax;
    return -AsymptoticSeries(ax, [](int n) { return (n + 1.0) * (2.0 * n + 3.0); }) / (x2 * x2);
  }
  const f64 s = PositiveSeries(ax, 2, [](int k) { return 1.0 / ((2.0 * k - 3.0) * (2.0 * k - 1.0)); });
  return vo::ExpMinusSquareTimes(ax, -12.0 * ((1.0 / 3.0 - ax * ax) + s));
}

// x N(x^2)/M(x^2), M's last coefficient twice N's, so that it behaves as 1/(2x) for large x.
VO_API f64 rDawsonRa5(f64 x) {
  const f64 y = x * x;
  const f64 n =
      1.0 + y * (0.10499349466048 + y * (0.04240606039766 + y * (0.00726441824394 + y * (0.00050640337857 + y * 0.0001789970704))));
  const f64 m =
      1.0 + y * (0.77154710187852 +
                 y * (0.2909738638668 + y * (0.06945557612124 + y * (0.01400054416892 + y * (0.0008327944835 + y * 0.0003579941408)))));
  return x * n / m;
}
