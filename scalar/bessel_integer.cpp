#include "scalar/bessel_integer.h"

#include <cmath>

#include "scalar/bessel_engine.h"
#include "scalar/bessel_series.h"
#include "scalar/exp_log.h"
#include "runtime/special_reals.h"

namespace vo {
namespace {

constexpr f64 kEulerGamma = 0.5772156649015329;
// Up to here the power series of K_0 keeps all but a few of its digits (its two parts grow
// like e^x while K_0 falls like e^-x).
constexpr f64 kK0SeriesLimit = 2.0;

// J_m(x) for x > 0 and an order m >= 0 held as a double.
f64 JnPositive(f64 x, f64 m) {
  if (BesselSeriesIsSound(x, m)) return BesselJnuSeries(x, m, nullptr);
  f64 j, y;
  CylinderBessel(m, x, &j, &y);
  return j;
}

template <std::size_t N>
f64 HornerDescending(const f64 (&c)[N], f64 t) {
  f64 s = c[N - 1];
  for (std::size_t k = N - 1; k-- > 0;) s = s * t + c[k];
  return s;
}

// K(x) e^x sqrt(x) = P(1/x)/Q(1/x) for x >= 1; both ratios tend to sqrt(pi/2) as x grows.
constexpr f64 kK0RatP[] = {0.10694678222191263,  0.9075336041568385,    1.7215172959695073,
                           -0.17172089076875258, 0.07315475035699123,   -0.05497528623209785,
                           0.057217703802970844, -0.07288417784436345,  0.10443967655783545,
                           -0.1574159755331735,  0.23582486699296815,   -0.3348416678325776,
                           0.4332852489085557,   -0.49470375304462433,  0.48474122247422385,
                           -0.3972579955637448,  0.2650765332293077,    -0.13951265948137254,
                           0.05550066735849046,  -0.015636955694760497, 0.0027741514506299243,
                           -0.00023261089001545715};
constexpr f64 kK0RatQ[] = {0.08533118636241045, 0.7347734494618207, 1.4594189037511447};
constexpr f64 kK1RatP[] = {0.10234817795732426, 0.9457647359473672,   2.187672135688138,
                           0.6014344786131653,  -0.1396139145674139,  0.0882294272723468,
                           -0.08549405405151275, 0.10617946033429944, -0.15284482951051873,
                           0.2370770068646264,  -0.37345723872158015, 0.5687478385598606,
                           -0.8041874294448321, 1.0215105768084562,   -1.1342221242815913,
                           1.0746932686976676,  -0.8490453247579777,  0.545422510565663,
                           -0.2763089675220986, 0.10585982409547308,  -0.028751691985417886,
                           0.004923344152587738, -0.00039900679319457223};
constexpr f64 kK1RatQ[] = {0.08166203101845318, 0.7239878193322835, 1.4835841581744134};

template <std::size_t NP, std::size_t NQ>
f64 KRational(f64 x, const f64 (&p)[NP], const f64 (&q)[NQ]) {
  if (!(x >= 1)) return ___NAN;
  const f64 t = 1 / x;
  // e^-x rather than 1/e^x: past x = 709.78 the value underflows to 0 instead of ___NAN.
  return HornerDescending(p, t) / HornerDescending(q, t) * (rExp(-x) / std::sqrt(x));
}

}  // namespace
}  // namespace vo

using namespace vo;

VO_API f64 rBesselJn(f64 x, i64 n) {
  if (std::isnan(x)) return ___NAN;
  // (-1)^n for both reflections; |n| as an unsigned value so that the most negative n works.
  const u64 m = n < 0 ? u64(0) - static_cast<u64>(n) : static_cast<u64>(n);
  const bool odd = (m & 1) != 0;
  const bool negate = odd && ((n < 0) != (x < 0));
  const f64 ax = std::fabs(x);
  if (ax == 0) return m == 0 ? 1.0 : 0.0;
  const f64 j = JnPositive(ax, static_cast<f64>(m));
  return negate ? -j : j;
}

VO_API f64 rBesselJnD(f64 x, i64 n) {
  if (n == 0) return -rBesselJn(x, 1);
  if (n == INT64_MIN || n == INT64_MAX) return ___NAN;  // a neighbouring order is not an i64
  return 0.5 * (rBesselJn(x, n - 1) - rBesselJn(x, n + 1));
}

VO_API f64 rBesselJnD2(f64 x, i64 n) {
  if (n == 0) return -rBesselJnD(x, 1);
  if (n == INT64_MIN || n == INT64_MAX) return ___NAN;
  return 0.5 * (rBesselJnD(x, n - 1) - rBesselJnD(x, n + 1));
}

VO_API f64 rBessel_I0(f64 x) {
  if (x < 0) return ___NAN;
  const f64 q = 0.25 * x * x;
  f64 s = 1, t = 1;
  for (u32 k = 1; k < 1000; ++k) {
    t *= q / (static_cast<f64>(k) * k);
    const f64 next = s + t;
    const f64 change = next - s;
    s = next;
    if (std::fabs(change) < kEps) break;
  }
  return s;
}

VO_API f64 rBesselK0(f64 x) {
  if (x < 0) return ___NAN;
  if (x > kK0SeriesLimit) {
    f64 i, k;
    ModifiedBessel(0, x, &i, &k);
    return k;
  }
  // K_0 = -(ln(x/2) + gamma) I_0(x) + sum_(k>=1) H_k (x^2/4)^k/(k!)^2
  const f64 q = 0.25 * x * x;
  f64 s = -(rLog(0.5 * x) + kEulerGamma) * rBessel_I0(x) + q;
  f64 t = q, harmonic = 1;
  for (u32 k = 1; k < 1000;) {
    t *= q / ((k + 1.0) * (k + 1.0));
    ++k;
    harmonic += 1.0 / k;
    const f64 next = s + harmonic * t;
    const f64 change = next - s;
    s = next;
    if (std::fabs(change) < kEps) break;
  }
  return s;
}

VO_API f64 rBesselK0Rat(f64 x) { return KRational(x, kK0RatP, kK0RatQ); }
VO_API f64 rBesselK1Rat(f64 x) { return KRational(x, kK1RatP, kK1RatQ); }
