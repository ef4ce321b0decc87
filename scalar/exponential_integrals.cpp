#include "scalar/exponential_integrals.h"

#include <cmath>

#include "runtime/console_output.h"
#include "runtime/special_reals.h"

namespace {

constexpr f64 kEuler = 0.5772156649015329;
constexpr f64 kHalfPi = 1.5707963267948966;
constexpr u64 kMaxSteps = 1000;

// Below this E_1 takes its power series; from it on its continued fraction, which the series
// would lose to cancellation (its terms grow like e^x/x while E_1 falls like e^-x/x).
constexpr f64 kE1FractionStart = 1.0;
// E_n for x below 1 climbs the recurrence from E_1 up to this order, beyond it the fraction
// (which converges the faster the larger n is) serves.
constexpr u64 kRecurrenceOrders = 20;
// Ein takes its series up to here; beyond, E_1(x) + ln x + gamma.
constexpr f64 kEinSeriesEnd = 2.0;

// e^x E_n(x) by the modified Lentz method; false at the step cap. *steps receives one more
// than the number of steps taken (the cap itself when it ended the loop).
bool ScaledEnFraction(f64 x, u64 n, f64* value, u64* steps) {
  f64 b = x + static_cast<f64>(n);
  f64 c = vo::kMaxReal;
  f64 d = 1.0 / b;
  f64 h = d;
  u64 i = 1;
  bool converged = false;
  for (; i < kMaxSteps; ++i) {
    const f64 a = -static_cast<f64>(i) * (static_cast<f64>(n) - 1.0 + static_cast<f64>(i));
    b += 2.0;
    d = 1.0 / (a * d + b);
    c = b + a / c;
    const f64 del = c * d;
    h *= del;
    if (std::fabs(del - 1.0) < vo::kEps) {
      converged = true;
      ++i;
      break;
    }
  }
  *value = h;
  *steps = i;
  return converged;
}

// E_1(x) for 0 < x < 1: -gamma - ln x - sum over k >= 1 of (-1)^k x^k/(k k!); false at the
// step cap.
bool E1Series(f64 x, f64* value) {
  f64 t = -x, sum = -x;
  for (u64 k = 1; k < kMaxSteps; ++k) {
    const f64 next = t * (-static_cast<f64>(k) * x) / ((k + 1.0) * (k + 1.0));
    sum += next;
    if (std::fabs(t - next) < vo::kEps) {
      *value = -kEuler - std::log(x) - sum;
      return true;
    }
    t = next;
  }
  return false;
}

// e^x E_1(x) = 1/(x + 1 - 1/(x + 3 - 4/(x + 5 - 9/(x + 7 - ...)))) for x >= 1, evaluated from
// the bottom up at a depth that is enough for double precision at x. Bottom-up, the rounding
// errors of the levels do not accumulate as they do in the forward (Lentz) evaluation.
u64 E1FractionDepth(f64 x) {
  if (x < 1.5) return 250;
  if (x < 2.0) return 150;
  if (x < 3.0) return 80;
  if (x < 5.0) return 50;
  if (x < 10.0) return 35;
  if (x < 30.0) return 24;
  return 16;
}

f64 ScaledE1Fraction(f64 x, u64 depth) {
  f64 t = 0.0;
  for (u64 i = depth; i >= 1; --i) {
    const f64 fi = static_cast<f64>(i);
    t = -fi * fi / (x + 1.0 + 2.0 * fi + t);
  }
  return 1.0 / (x + 1.0 + t);
}

// E_1(x) for x > 0 (finite), with the number of terms used (series or fraction).
f64 E1(f64 x, u64* terms) {
  if (x < kE1FractionStart) {
    f64 v;
    *terms = 0;
    return E1Series(x, &v) ? v : ___NAN;
  }
  *terms = E1FractionDepth(x);
  return ScaledE1Fraction(x, *terms) * std::exp(-x);
}

// The auxiliary functions of Si and Ci for x > 4: f(x) = F(1/x^2)/x, g(x) = G(1/x^2)/x^2.
constexpr f64 kFNum[11] = {1.0,
                           744.4370681619367,
                           196396.37289514687,
                           23775031.012543183,
                           1430734038.2127464,
                           43373623887.04325,
                           640533830574.022,
                           4209681805710.7695,
                           10079518298036.857,
                           4948166881999.52,
                           -494701168645.41595};
constexpr f64 kFDen[10] = {1.0,
                           746.4370681619276,
                           197865.24703158395,
                           24153567.016512685,
                           1474789521.9298546,
                           45859511584.77658,
                           708501308149.5154,
                           5060844645934.751,
                           14346854917158.102,
                           11153549350991.426};
constexpr f64 kGNum[11] = {1.0,
                           813.5952011516862,
                           235239.1816264782,
                           31255757.079577874,
                           2062975951.4676335,
                           68305220542.3625,
                           1090495284503.6278,
                           7576645832578.344,
                           18100448746466.457,
                           6432916131430.495,
                           -1365171376708.7168};
constexpr f64 kGDen[10] = {1.0,
                           819.5952011514515,
                           240036.75283557878,
                           32602666.164709084,
                           2233555432.7809935,
                           78746501734.183,
                           1398667106964.1458,
                           11716472337173.66,
                           40183908730765.664,
                           39965325788749.08};
constexpr f64 kSiNum[8] = {1.0,
                           -0.045439340981633,
                           0.0011545722575101668,
                           -1.4101853682133025e-05,
                           9.432808094387131e-08,
                           -3.5320197899716837e-10,
                           7.08240282274876e-13,
                           -6.053382120104225e-16};
constexpr f64 kSiDen[7] = {1.0,
                           0.010116214573922557,
                           4.9917511616975513e-05,
                           1.556549863087456e-07,
                           3.280675710557897e-10,
                           4.504909757538658e-13,
                           3.2110705119371216e-16};
constexpr f64 kCiNum[7] = {-0.25,
                           0.007518515244388983,
                           -0.0001275283422402677,
                           1.052973638462392e-06,
                           -4.68889508144848e-09,
                           1.0648080289118924e-11,
                           -9.937284888575855e-15};
constexpr f64 kCiDen[8] = {1.0,
                           0.011592605689110734,
                           6.721268008142544e-05,
                           2.5553327708612963e-07,
                           6.970712957609589e-10,
                           1.3853635277277863e-12,
                           1.8910605471305976e-15,
                           1.3975961673137686e-18};

template <int N>
f64 Horner(const f64 (&c)[N], f64 y) {
  f64 s = c[N - 1];
  for (int i = N - 2; i >= 0; --i) s = c[i] + y * s;
  return s;
}

constexpr f64 kRationalEnd = 4.0;

void Auxiliary(f64 x, f64* f, f64* g) {
  const f64 y = 1.0 / (x * x);
  *f = Horner(kFNum, y) / Horner(kFDen, y) / x;
  *g = y * Horner(kGNum, y) / Horner(kGDen, y);
}

}  // namespace

VO_API f64 rE_1(f64 x) {
  if (!(x > 0.0)) return ___NAN;  // x <= 0 and NaN
  if (std::isinf(x)) return 0.0;
  u64 steps;
  return E1(x, &steps);
}

VO_API f64 rEn(f64 x, u64 n) {
  if (!(x >= 0.0)) return ___NAN;
  if (x == 0.0) return n > 1 ? 1.0 / (static_cast<f64>(n) - 1.0) : ___PlsINF;
  if (std::isinf(x)) return 0.0;
  if (n == 0) return std::exp(-x) / x;
  if (x < 1.0 && n <= kRecurrenceOrders) {
    // E_(k+1) = (e^-x - x E_k)/k: the error of E_k shrinks by x/k < 1 at every step.
    f64 e = rE_1(x);
    const f64 ex = std::exp(-x);
    for (u64 k = 1; k < n; ++k) e = (ex - x * e) / static_cast<f64>(k);
    return e;
  }
  f64 h;
  u64 steps;
  const bool converged = ScaledEnFraction(x, n, &h, &steps);
  CoutQword(u"\n Iterative steps   = ", steps, nullptr, 10);
  return converged ? h * std::exp(-x) : ___NAN;
}

VO_API f64 rEinSeries(f64 x, u64* terms) {
  if (rIsNAN(x)) return ___NAN;
  if (x > kEinSeriesEnd) {
    u64 steps;
    const f64 e1 = E1(x, &steps);
    if (terms) *terms = steps;
    return e1 + std::log(x) + kEuler;
  }
  // The partial sums S, with x S = Ein(x); the series ends when a sum repeats the one of two
  // steps before, exactly, which also ends an oscillation in the last bit.
  f64 p = 1.0, s = 1.0;
  f64 before = vo::kNaN, last = vo::kNaN;
  u64 k = 2;
  for (;; ++k) {
    p = p * -x / static_cast<f64>(k);
    s += p / static_cast<f64>(k);
    if (s == before) break;
    before = last;
    last = s;
  }
  if (terms) *terms = k - 1;
  return x * s;
}

VO_API f64 rSineIntegral(f64 x) {
  if (std::isnan(x)) return ___NAN;
  const f64 ax = rAbs(x);
  f64 v;
  if (ax <= kRationalEnd) {
    const f64 y = ax * ax;
    v = ax * Horner(kSiNum, y) / Horner(kSiDen, y);
  } else {
    f64 f, g;
    Auxiliary(ax, &f, &g);
    v = kHalfPi - f * std::cos(ax) - g * std::sin(ax);
  }
  return x < 0.0 ? -v : v;
}

VO_API f64 rCosineIntegral(f64 x) {
  if (!(x > 0.0)) return ___NAN;  // Ci is real only for x > 0; ln 0 at 0
  if (x <= kRationalEnd) {
    const f64 y = x * x;
    return kEuler + std::log(x) + y * Horner(kCiNum, y) / Horner(kCiDen, y);
  }
  f64 f, g;
  Auxiliary(x, &f, &g);
  return f * std::sin(x) - g * std::cos(x);
}
