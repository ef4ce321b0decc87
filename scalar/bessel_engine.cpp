#include "scalar/bessel_engine.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "scalar/gamma.h"
#include "runtime/special_reals.h"

namespace vo {
namespace {

constexpr f64 kPi = 3.141592653589793;
constexpr f64 kLn2Hi = 0.6931471805599453;
constexpr f64 kLn2Lo = 2.3190468138462996e-17;
// Below this argument J and I are their leading power term and the step factors of the
// recurrences could pass the double range.
constexpr f64 kTinyArgument = 1e-250;
// From here on the Hankel expansion is tried; it refuses where it cannot reach full precision.
constexpr f64 kHankelFrom = 20.0;
// Temme's series serves below this argument, Steed's continued fraction from it on.
constexpr f64 kTemmeBelow = 2.0;

// Taylor coefficients of 1/Gamma(z) = sum c_k z^k: the even ones (c_2, c_4, ...) make
// -gamma1, the odd ones (c_1, c_3, ...) gamma2, each as a series in mu^2.
constexpr f64 kRecipGammaEven[] = {0.5772156649015329,     -0.04200263503409524,   -0.04219773455554433,
                                   0.0072189432466631,     -0.00021524167411495098, -2.013485478078824e-05,
                                   1.133027231981696e-06,  6.116095104481416e-09,  -1.18127457048702e-09,
                                   7.782263439905071e-12,  5.100370287454476e-13,  -5.348122539423018e-15};
constexpr f64 kRecipGammaOdd[] = {1.0,                    -0.6558780715202539,    0.16653861138229148,
                                  -0.009621971527876973,  -0.0011651675918590652, 0.0001280502823881162,
                                  -1.2504934821426706e-06, -2.056338416977607e-07, 5.002007644469223e-09,
                                  1.0434267116911005e-10, -3.696805618642206e-12, -2.0583260535665066e-14,
                                  1.2267786282382608e-15};

template <std::size_t N>
f64 Horner(const f64 (&c)[N], f64 t) {
  f64 s = c[N - 1];
  for (std::size_t k = N - 1; k-- > 0;) s = s * t + c[k];
  return s;
}

// sin(t)/t, 1 at t = 0.
f64 SinOverArg(f64 t) {
  if (std::fabs(t) < 1e-4) return 1 - t * t / 6;
  return std::sin(t) / t;
}

// (pi mu)/sin(pi mu), 1 at mu = 0.
f64 PiMuOverSin(f64 mu) {
  if (mu == 0) return 1;
  return kPi * mu / SinPi(mu);
}

// The coefficients f_0, p_0, q_0 that start Temme's series, for Y (scale 1/pi) or K (1/2).
struct TemmeStart {
  f64 f, p, q;
};
TemmeStart TemmeStartValues(f64 mu, f64 x, f64 pqScale, f64 fScale) {
  f64 g1, g2;
  TemmeGammas(mu, &g1, &g2);
  const f64 h = 0.5 * x;
  const f64 sigma = -mu * std::log(h);  // mu ln(2/x)
  // (2/x)^mu through pow, which rounds once: through exp(sigma) the rounding of ln(2/x) would
  // be magnified by sigma, up to several hundred for tiny x.
  const f64 growth = std::pow(h, -mu);
  const f64 coshSigma = 0.5 * (growth + 1 / growth);
  const f64 sinhSigma = std::fabs(sigma) < 1 ? std::sinh(sigma) : 0.5 * (growth - 1 / growth);
  // sinh(sigma)/sigma ln(2/x) = sinh(sigma)/mu, ln(2/x) itself at mu = 0
  const f64 sinhTerm = mu == 0 ? -std::log(h) : sinhSigma / mu;
  TemmeStart s;
  s.f = fScale * PiMuOverSin(mu) * (coshSigma * g1 + sinhTerm * g2);
  s.p = pqScale * growth / (g2 - mu * g1);    // pqScale (x/2)^-mu Gamma(1 + mu)
  s.q = pqScale / (growth * (g2 + mu * g1));  // pqScale (x/2)^mu Gamma(1 - mu)
  return s;
}

// Steed's continued fraction p + i q = (J' + i Y')/(J + i Y) at order mu, for x >= 2.
bool SteedPQ(f64 mu, f64 x, f64* p, f64* q) {
  using C = std::complex<f64>;
  const f64 tiny = 1e-300;
  C f = tiny, c = f, d = 0;
  u64 k = 1;
  for (; k < kBesselStepCap; ++k) {
    const f64 a = (k - 0.5) * (k - 0.5) - mu * mu;
    const C b(2 * x, 2.0 * static_cast<f64>(k));
    d = b + a * d;
    if (std::abs(d) == 0) d = tiny;
    c = b + a / c;
    if (std::abs(c) == 0) c = tiny;
    d = 1.0 / d;
    const C delta = c * d;
    f *= delta;
    if (std::abs(delta - 1.0) < kEps) break;
  }
  if (k == kBesselStepCap) return false;
  const C pq = C(-0.5 / x, 1.0) + C(0, 1.0 / x) * (f - C(tiny));
  *p = pq.real();
  *q = pq.imag();
  return true;
}

// J'_nu/J_nu by the first continued fraction, with the sign of J_nu from the sign changes of
// the denominators (the continuants end with the sign of J_nu).
bool CF1RatioJ(f64 nu, f64 x, f64* ratio, f64* sign) {
  const f64 tiny = 1e-300;
  f64 f = nu / x;
  if (f == 0) f = tiny;
  f64 c = f, d = 0, s = 1;
  u64 k = 1;
  for (; k < kBesselStepCap; ++k) {
    const f64 b = 2 * (nu + static_cast<f64>(k)) / x;
    d = b - d;
    if (d == 0) d = tiny;
    c = b - 1 / c;
    if (c == 0) c = tiny;
    d = 1 / d;
    const f64 delta = c * d;
    f *= delta;
    if (d < 0) s = -s;
    if (std::fabs(delta - 1) < kEps) break;
  }
  if (k == kBesselStepCap) return false;
  *ratio = f;
  *sign = s;
  return true;
}

// I_(nu+1)/I_nu by the first continued fraction (all its terms positive).
bool CF1RatioI(f64 nu, f64 x, f64* ratio) {
  const f64 tiny = 1e-300;
  f64 b = 2 * (nu + 1) / x;
  f64 f = b, c = b, d = 0;
  u64 k = 2;
  for (; k < kBesselStepCap; ++k) {
    b = 2 * (nu + static_cast<f64>(k)) / x;
    d = b + d;
    c = b + 1 / c;
    if (c < tiny) c = tiny;
    d = 1 / d;
    const f64 delta = c * d;
    f *= delta;
    if (std::fabs(delta - 1) < kEps) break;
  }
  if (k == kBesselStepCap) return false;
  *ratio = 1 / f;
  return true;
}

// Two neighbouring values of a recurrence that may run past the double range: the true
// values are a 2^shift and b 2^shift. A value that overflows even so ends the recurrence.
struct Scaled {
  f64 a, b;
  i64 shift = 0;
  bool overflow = false;
  // Rescales both values when the larger of them times the next step factor could pass 2^960.
  void KeepInRange(f64 factor) {
    int em, ef;
    std::frexp(std::fmax(std::fabs(a), std::fabs(b)), &em);
    std::frexp(std::fmax(factor, 1.0), &ef);
    if (em + ef > 960) {
      a = std::ldexp(a, -em);
      b = std::ldexp(b, -em);
      shift += em;
    }
  }
  // b 2^shift as a double (0 or an infinity beyond the range).
  f64 Top() const { return std::ldexp(b, static_cast<int>(std::clamp<i64>(shift, -100000, 100000))); }
};

// Downward J recurrence from order nu to nu - n with J and J' (unnormalised, the start value
// carrying the sign of J_nu): returns a = J, b = J' at the low order.
Scaled RecurJDown(f64 nu, f64 x, u64 n, f64 ratio, f64 sign) {
  Scaled r{sign, ratio * sign};
  for (u64 j = 0; j < n; ++j) {
    const f64 o = nu - static_cast<f64>(j);  // exact
    r.KeepInRange(o / x);
    const f64 lower = (o / x) * r.a + r.b;
    r.b = ((o - 1) / x) * lower - r.a;
    r.a = lower;
  }
  return r;
}

// Upward recurrence f_(o+1) = (2o/x) f_o + s f_(o-1) (s = -1 for J and Y, +1 for K), started
// with a at order lo - 1 and b at order lo, over n steps: a and b end at orders lo + n - 1
// and lo + n.
Scaled RecurUp(f64 lo, f64 x, u64 n, f64 f0, f64 f1, f64 s) {
  Scaled r{f0, f1};
  for (u64 j = 0; j < n; ++j) {
    const f64 factor = 2 * (lo + static_cast<f64>(j)) / x;
    r.KeepInRange(factor);
    const f64 next = factor * r.b + s * r.a;
    r.a = r.b;
    r.b = next;
    if (!std::isfinite(next)) {
      r.overflow = true;
      break;
    }
  }
  return r;
}

// e^x K_nu(x) for x >= 2 and |nu| <= 3/2 by the trapezoidal rule on the integral over t of
// exp(-2x sinh^2(t/2)) cosh(nu t): the integrand decays double-exponentially and is analytic
// in a strip, so the rule converges geometrically in 1/h; h shrinks like 1/sqrt(x) to follow
// the width of the peak.
f64 ScaledKByQuadrature(f64 nu, f64 x) {
  const f64 h = std::fmin(0.2, 0.7 / std::sqrt(x));
  f64 sum = 0.5;
  for (int j = 1; j < 1000; ++j) {
    const f64 t = j * h;
    const f64 s = std::sinh(0.5 * t);
    const f64 e = 2 * x * s * s;
    if (e > 46) break;
    sum += std::exp(-e) * std::cosh(nu * t);
  }
  return h * sum;
}

// J_nu and Y_nu at orders nu - n (= mu) and mu + 1 through Temme (x < 2) or Steed, with J_nu's
// downward recurrence normalised by the Wronskian: returns J_nu itself and the Y pair.
bool SteedTemme(f64 nu, f64 x, u64 n, f64* j, f64* yMu, f64* yMu1) {
  f64 ratio, sign;
  if (!CF1RatioJ(nu, x, &ratio, &sign)) return false;
  const Scaled down = RecurJDown(nu, x, n, ratio, sign);
  const f64 mu = nu - static_cast<f64>(n);
  const f64 fMu = down.b / down.a;  // J'_mu / J_mu
  const f64 w = 2 / (kPi * x);
  f64 jMu;
  if (x < kTemmeBelow) {
    u32 terms;
    TemmeSeriesY(mu, x, yMu, yMu1, &terms);
    const f64 dyMu = (mu / x) * *yMu - *yMu1;
    jMu = w / (dyMu - fMu * *yMu);
  } else {
    f64 p, q;
    if (!SteedPQ(mu, x, &p, &q)) return false;
    const f64 gam = (p - fMu) / q;
    jMu = std::sqrt(w / (q * (1 + gam * gam)));
    if (down.a < 0) jMu = -jMu;
    *yMu = gam * jMu;
    const f64 dyMu = p * *yMu + q * jMu;
    *yMu1 = (mu / x) * *yMu - dyMu;
  }
  // down.a 2^shift is the unnormalised J_mu that started from `sign` at order nu.
  *j = Scaled{0, sign * (jMu / down.a), -down.shift}.Top();
  return true;
}

// Y_nu from the pair at mu and mu + 1 by the upward recurrence (n = nu - mu steps).
f64 YUpFrom(f64 mu, f64 x, u64 n, f64 yMu, f64 yMu1) {
  if (n == 0) return yMu;
  const Scaled up = RecurUp(mu + 1, x, n - 1, yMu, yMu1, -1);
  return up.overflow ? up.b : up.Top();
}

}  // namespace

f64 CosPi(f64 x) {
  const f64 m = std::nearbyint(x);
  const f64 r = std::fabs(x - m);  // exact, in [0, 1/2]
  const f64 c = r <= 0.25 ? std::cos(kPi * r) : std::sin(kPi * (0.5 - r));
  return std::fmod(m, 2.0) != 0.0 ? -c : c;
}

void TemmeGammas(f64 mu, f64* gamma1, f64* gamma2) {
  const f64 t = mu * mu;
  *gamma1 = -Horner(kRecipGammaEven, t);
  *gamma2 = Horner(kRecipGammaOdd, t);
}

f64 PowerOverGamma(f64 h, f64 nu) {
  const f64 n = std::floor(nu + 0.5);
  if (n > 10000) return std::exp(nu * std::log(h) - rGammaLn(nu + 1));
  const f64 mu = nu - n;
  f64 g1, g2;
  TemmeGammas(mu, &g1, &g2);
  f64 value = std::pow(h, mu) * (g2 - mu * g1);
  int e = 0;
  for (int k = 1; k <= static_cast<int>(n); ++k) {
    value *= h / (mu + k);
    if ((k & 31) == 0) {
      int ek;
      value = std::frexp(value, &ek);
      e += ek;
    }
  }
  return std::ldexp(value, e);
}

f64 ScaledExp(f64 a, i64 e2) {
  if (std::isnan(a)) return a;
  const f64 m = std::nearbyint(a / (kLn2Hi + kLn2Lo));
  const f64 r = std::fma(-m, kLn2Hi, a) - m * kLn2Lo;
  f64 total = m + static_cast<f64>(e2);
  if (total > 5000) total = 5000;
  if (total < -5000) total = -5000;
  return std::ldexp(std::exp(r), static_cast<int>(total));
}

void TemmeSeriesY(f64 mu, f64 x, f64* y_mu, f64* y_mu1, u32* terms) {
  TemmeStart s = TemmeStartValues(mu, x, 1 / kPi, 2 / kPi);
  // (2/mu) sin^2(mu pi/2) written without the division by mu
  const f64 halfPiMu = 0.5 * kPi * mu;
  const f64 sinc = SinOverArg(halfPiMu);
  const f64 e = kPi * halfPiMu * sinc * sinc;
  const f64 q4 = -0.25 * x * x;
  f64 g = s.f + e * s.q;
  f64 sum = g, sum1 = s.p, c = 1;
  u32 k = 1;
  for (; k < 1000; ++k) {
    const f64 kk = k;
    s.f = (kk * s.f + s.p + s.q) / ((kk - mu) * (kk + mu));
    s.p /= kk - mu;
    s.q /= kk + mu;
    g = s.f + e * s.q;
    c *= q4 / kk;
    const f64 del = c * g;
    sum += del;
    sum1 += c * (s.p - kk * g);
    if (std::fabs(del) < 0.5 * kEps * (1 + std::fabs(sum))) break;
  }
  *terms = k + 1;  // the terms 0 to k
  *y_mu = -sum;
  *y_mu1 = -sum1 * (2 / x);
}

void TemmeSeriesK(f64 mu, f64 x, f64* k_mu, f64* k_mu1) {
  TemmeStart s = TemmeStartValues(mu, x, 0.5, 1.0);
  const f64 q4 = 0.25 * x * x;
  f64 sum = s.f, sum1 = s.p, c = 1;
  for (u32 k = 1; k < 1000; ++k) {
    const f64 kk = k;
    s.f = (kk * s.f + s.p + s.q) / ((kk - mu) * (kk + mu));
    s.p /= kk - mu;
    s.q /= kk + mu;
    c *= q4 / kk;
    const f64 del = c * s.f;
    sum += del;
    sum1 += c * (s.p - kk * s.f);
    if (std::fabs(del) < 0.5 * kEps * std::fabs(sum)) break;
  }
  *k_mu = sum;
  *k_mu1 = sum1 * (2 / x);
}

bool HankelJY(f64 nu, f64 x, f64* j, f64* y) {
  const f64 mu4 = 4 * nu * nu;
  f64 p = 1, q = 0, t = 1, largest = 1, last = 1;
  bool done = false;
  for (int k = 1; k <= 120; ++k) {
    const f64 odd = 2.0 * k - 1;
    t *= (mu4 - odd * odd) / (8.0 * k * x);
    const f64 size = std::fabs(t);
    if ((k & 3) == 1) q += t;
    else if ((k & 3) == 2) p -= t;
    else if ((k & 3) == 3) q -= t;
    else p += t;
    if (size > largest) largest = size;
    if (size < 0.25 * kEps) {  // the sums (P near 1) no longer change
      done = true;
      break;
    }
    if (size > last && odd * odd > mu4) return false;  // past the smallest term
    last = size;
  }
  // Terms much larger than the sums would leave their rounding in the result.
  if (!done || largest > 4) return false;
  const f64 a = std::fmod(nu, 4.0) * 0.5 + 0.25;  // chi = x - a pi
  const f64 ca = CosPi(a), sa = SinPi(a);
  const f64 cx = std::cos(x), sx = std::sin(x);
  const f64 cosChi = cx * ca + sx * sa, sinChi = sx * ca - cx * sa;
  const f64 amp = std::sqrt(2 / (kPi * x));
  *j = amp * (p * cosChi - q * sinChi);
  *y = amp * (p * sinChi + q * cosChi);
  return true;
}

bool CylinderBessel(f64 nu, f64 x, f64* j, f64* y) {
  *j = *y = kNaN;
  if (x >= kHankelFrom && HankelJY(nu, x, j, y)) return true;
  // Beyond the turning point 0 <= J_nu(x) <= e^-E with E = nu acosh(nu/x) - sqrt(nu^2 - x^2)
  // (Kapteyn's bound), and |Y_nu| is about e^E/(pi sqrt(nu^2 - x^2)): both outside the doubles
  // here, whatever the order, so orders beyond the step cap get their answer too.
  if (nu > x) {
    const f64 root = std::sqrt((nu - x) * (nu + x));
    const f64 e = nu * std::acosh(nu / x) - root;
    if (e > 746 && e - std::log(kPi * root) > 720) {
      *j = 0;
      *y = kMnsInf;
      return true;
    }
  }
  const f64 nFloor = std::floor(nu + 0.5);
  if (nFloor > static_cast<f64>(kBesselStepCap)) return false;
  const u64 n = static_cast<u64>(nFloor);
  const f64 mu = nu - nFloor;
  f64 jMu, jMu1, yMu, yMu1;
  if (x < kTinyArgument) {
    // The series is its first term; Y past order mu + 1 is beyond the range.
    *j = PowerOverGamma(0.5 * x, nu);
    u32 terms;
    TemmeSeriesY(mu, x, &yMu, &yMu1, &terms);
    *y = n == 0 ? yMu : n == 1 ? yMu1 : kMnsInf;
    return true;
  }
  if (x >= kHankelFrom && HankelJY(mu, x, &jMu, &yMu) && HankelJY(mu + 1, x, &jMu1, &yMu1)) {
    *y = YUpFrom(mu, x, n, yMu, yMu1);
    if (nu <= x) {
      // Below the turning point the recurrence is neutral in both directions.
      *j = n == 0 ? jMu : RecurUp(mu + 1, x, n - 1, jMu, jMu1, -1).b;
      return true;
    }
    f64 ratio, sign;
    if (!CF1RatioJ(nu, x, &ratio, &sign)) return false;
    const Scaled down = RecurJDown(nu, x, n, ratio, sign);
    // Least-squares fit of the unnormalised pair to the true one: never both near a zero.
    const f64 ua = down.a, ub = (mu / x) * down.a - down.b;
    const f64 s = std::fmax(std::fabs(ua), std::fabs(ub));
    const f64 c = (jMu * (ua / s) + jMu1 * (ub / s)) / ((ua / s) * (ua / s) + (ub / s) * (ub / s));
    *j = Scaled{0, sign * c / s, -down.shift}.Top();
    return true;
  }
  if (x > static_cast<f64>(kBesselStepCap)) return false;
  if (!SteedTemme(nu, x, n, j, &yMu, &yMu1)) return false;
  *y = YUpFrom(mu, x, n, yMu, yMu1);
  return true;
}

bool ModifiedBessel(f64 nu, f64 x, f64* i, f64* k) {
  *i = *k = kNaN;
  // I below the smallest subnormal: I_nu(x) <= (x/2)^nu/Gamma(nu + 1) e^(x^2/(4(nu + 1))); K_nu
  // is then about 1/(nu I_nu).
  if (nu > x && nu * std::log(2 * nu / (2.718281828459045 * x)) - 0.25 * x * x / (nu + 1) > 800) {
    *i = 0;
    *k = kPlsInf;
    return true;
  }
  // I beyond the largest double and K below the smallest subnormal, by the leading term of the
  // uniform expansion (ln I ~ eta - ln(2 pi w)/2, ln K ~ -eta + ln(pi/(2w))/2, w = sqrt(nu^2 +
  // x^2), eta = w - nu asinh(nu/x)), with a margin far above its O(1/w) correction.
  const f64 w = std::hypot(nu, x);
  const f64 eta = w - nu * std::asinh(nu / x);
  if (eta - 0.5 * std::log(2 * kPi * w) > 720 && -eta + 0.5 * std::log(kPi / (2 * w)) < -760) {
    *i = kPlsInf;
    *k = 0;
    return true;
  }
  const f64 nFloor = std::floor(nu + 0.5);
  if (nFloor > static_cast<f64>(kBesselStepCap)) return false;
  const u64 n = static_cast<u64>(nFloor);
  const f64 mu = nu - nFloor;
  // e^x K at mu and mu + 1
  f64 kMu, kMu1;
  if (x < kTemmeBelow) {
    TemmeSeriesK(mu, x, &kMu, &kMu1);
    const f64 ex = std::exp(x);
    kMu *= ex;
    kMu1 *= ex;
  } else {
    kMu = ScaledKByQuadrature(mu, x);
    kMu1 = ScaledKByQuadrature(mu + 1, x);
  }
  if (x < kTinyArgument) {
    *i = PowerOverGamma(0.5 * x, nu);
    *k = n == 0 ? kMu : n == 1 ? kMu1 : kPlsInf;
    return true;
  }
  // a = e^x K_nu, b = e^x K_(nu+1), both times 2^-shift
  const Scaled up = RecurUp(mu + 1, x, n, kMu, kMu1, +1);
  if (up.overflow) {  // K beyond the range, I below it
    *k = kPlsInf;
    *i = 0;
    return true;
  }
  int e;
  const f64 kMant = std::frexp(up.a, &e);
  *k = kMant * ScaledExp(-x, up.shift + e);
  // I_nu from the Wronskian I_nu K_(nu+1) + I_(nu+1) K_nu = 1/x.
  if (nu <= x && x > 1400) {  // I_nu(x) >= I_x(x) > e^709.8
    *i = kPlsInf;
    return true;
  }
  f64 ratio;
  if (!CF1RatioI(nu, x, &ratio)) return false;
  const f64 d = x * (up.b + ratio * up.a);
  int ed;
  const f64 dMant = std::frexp(d, &ed);
  *i = ScaledExp(x, -up.shift - ed) / dMant;
  return true;
}

}  // namespace vo
