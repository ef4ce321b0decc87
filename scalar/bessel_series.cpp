#include "scalar/bessel_series.h"

#include <cmath>

#include "scalar/bessel_engine.h"
#include "scalar/bessel_integer.h"
#include "scalar/exp_log.h"
#include "scalar/gamma.h"
#include "runtime/special_reals.h"

namespace vo {
namespace {

constexpr f64 kEulerGamma = 0.5772156649015329;
constexpr f64 kTwoOverPi = 0.6366197723675814;

// h^nu / Gamma(nu + 1) with the sign of Gamma(nu + 1). From order -1/2 up the product form
// keeps every digit; below, exp(nu ln h - ln|Gamma(nu + 1)|).
f64 SeriesPrefactor(f64 h, f64 nu) {
  if (h == 0) return nu == 0 ? 1.0 : 0.0;
  if (nu >= -0.5) return PowerOverGamma(h, nu);
  const f64 f = rExp(nu * rLog(h) - rGammaLn(nu + 1));
  const f64 whole = std::trunc(nu);
  // Below -1/2 the sign of Gamma(nu + 1) follows the parity of trunc(nu): for nu = -1.5, trunc is
  // -1 (odd) and Gamma(-0.5) < 0.
  return std::fmod(whole, 2.0) != 0 ? -f : f;
}

}  // namespace

f64 BesselPowerSeries(f64 x, f64 nu, f64 s, u32* terms) {
  const f64 h = 0.5 * std::fabs(x);
  const f64 q = s * h * h;
  f64 t = 1, sum = 1;
  u32 k = 0;
  while (k < 1000) {
    ++k;
    // Each term is the previous times s h^2/(k (k + nu)); for x = 2, nu = 0 the terms run 1, -1,
    // 1/4, ...
    t *= (q / (k + nu)) / k;
    sum += t;
    if (std::fabs(t) < k2Eps * std::fabs(sum)) break;
  }
  if (terms) *terms = k;
  if (k == 1000) return ___NAN;
  return SeriesPrefactor(h, nu) * sum;
}

f64 BesselJnuSeries(f64 x, f64 nu, u32* terms) {
  if (nu < 0) {
    const f64 m = std::round(-nu);
    // Nearer than 1e-7, a factor k + nu of the series would come close to 0.
    if (std::fabs(-nu - m) < 1e-7) {
      const f64 j = rBesselJn(x, static_cast<i64>(m));
      return std::fmod(m, 2.0) != 0 ? -j : j;
    }
  }
  return BesselPowerSeries(x, nu, -1, terms);
}

// Y_0 = (2/pi) [(ln(x/2) + gamma) J_0(x) - sum_(k>=1) H_k (-x^2/4)^k/(k!)^2].
f64 BesselY0Series(f64 x, u32* terms) {
  if (!(x > 0)) return ___NAN;
  const f64 h = 0.5 * x;
  const f64 a = (rLog(h) + kEulerGamma) * rBesselJn(x, 0);
  const f64 q = -h * h;
  f64 t = 1, sum = 1, harmonic = 1;
  u32 k = 1;
  while (k < 1000) {
    ++k;
    // sum holds the series divided by q: at k = 2, t = q/4 and d = 1.5 q/4, so q d = H_2
    // q^2/(2!)^2.
    t *= q / (static_cast<f64>(k) * k);
    harmonic += 1.0 / k;
    const f64 d = t * harmonic;
    sum += d;
    if (std::fabs(d) < k2Eps * std::fabs(sum)) break;
  }
  if (terms) *terms = k;
  if (k == 1000) return ___NAN;
  return kTwoOverPi * (a - q * sum);
}

// Y_1 = (2/pi) [-J_0(x)/x + (ln(x/2) + gamma) J_1(x) - (x/2) sum_(k>=0) H_(k+1) (-x^2/4)^k/(k! (k+1)!)].
f64 BesselY1Series(f64 x, u32* terms) {
  if (!(x > 0)) return ___NAN;
  const f64 h = 0.5 * x;
  const f64 b = -rBesselJn(x, 0) / x;
  const f64 c = rBesselJn(x, 1) * (rLog(h) + kEulerGamma);
  f64 t = 1, sum = 1, harmonic = 1;
  u32 k = 1;
  while (k < 1000) {
    t *= -h * h / (static_cast<f64>(k) * (k + 1));
    ++k;
    harmonic += 1.0 / k;
    const f64 d = t * harmonic;
    sum += d;
    if (std::fabs(d) < k5Eps * std::fabs(sum)) break;
  }
  if (terms) *terms = k;
  if (k == 1000) return ___NAN;
  return kTwoOverPi * (b + c - h * sum);
}

// At x = 2, nu = 0: 1 <= 1, sound.
bool BesselSeriesIsSound(f64 x, f64 nu) { return 0.25 * x * x <= nu + 1; }

}  // namespace vo
