#include "scalar/elliptic_integrals.h"

#include <cmath>

#include "runtime/cmath_names.h"
#include "runtime/console_output.h"
#include "runtime/special_reals.h"
#include "scalar/exp_log.h"
#include "scalar/means.h"
#include "scalar/powers_roots.h"
#include "scalar/trigonometric.h"

namespace vo {
namespace {

constexpr f64 kHalfPi = 1.5707963267948966;
constexpr f64 kQuarterPi = 0.7853981633974483;
constexpr f64 kPi = 3.141592653589793;
// The duplications stop when every argument lies within this relative distance of their mean;
// the Taylor polynomials that follow then leave an error of order 0.001^6.
constexpr f64 kDuplicationTolerance = 0.001;
// Each duplication shrinks the distances fourfold, so a few dozen always suffice; the cap only
// guards against arguments that never settle.
constexpr int kDuplicationCap = 200;
// The arithmetic-geometric mean converges quadratically: far fewer steps than this.
constexpr int kAgmCap = 100;

bool AnyNaN(f64 a, f64 b, f64 c = 0, f64 d = 0) { return rIsNAN(a) || rIsNAN(b) || rIsNAN(c) || rIsNAN(d); }

f64 CarlsonRc(f64 x, f64 y) {
  if (AnyNaN(x, y)) return ___NAN;
  const f64 total = x + rAbs(y);
  if (!(x >= 0) || y == 0 || total < kMinReal || total > kMaxReal) return ___NAN;
  f64 xt = x, yt = y, w = 1;
  if (y < 0) {  // the Cauchy principal value
    xt = x - y;
    yt = -y;
    w = rSqrt(x) / rSqrt(xt);
  }
  f64 ave = 0, s = 0;
  for (int i = 0; i < kDuplicationCap; ++i) {
    const f64 lambda = 2 * rSqrt(xt) * rSqrt(yt) + yt;
    xt = 0.25 * (xt + lambda);
    yt = 0.25 * (yt + lambda);
    ave = 0.3333333333333333 * (xt + yt + yt);
    s = (yt - ave) / ave;
    if (rAbs(s) <= kDuplicationTolerance) break;
  }
  return w * (1 + s * s * (0.3 + s * (0.14285714285714285 + s * (0.375 + 0.4090909090909091 * s)))) / rSqrt(ave);
}

// R_F with the arguments left where the duplications stopped (R_F does not change under a
// duplication, so R_J's principal value reuses them).
f64 CarlsonRfReduced(f64& x, f64& y, f64& z, u64* steps) {
  f64 ave = 0, dx = 0, dy = 0, dz = 0;
  u64 count = 0;
  for (int i = 0; i < kDuplicationCap; ++i) {
    const f64 sx = rSqrt(x), sy = rSqrt(y), sz = rSqrt(z);
    const f64 lambda = sx * (sy + sz) + sy * sz;
    x = 0.25 * (x + lambda);
    y = 0.25 * (y + lambda);
    z = 0.25 * (z + lambda);
    ++count;
    ave = (x + y + z) / 3;
    dx = (ave - x) / ave;
    dy = (ave - y) / ave;
    dz = (ave - z) / ave;
    if (c_Fmax(c_Fmax(rAbs(dx), rAbs(dy)), rAbs(dz)) <= kDuplicationTolerance) break;
  }
  if (steps) *steps = count;
  const f64 e2 = dx * dy - dz * dz, e3 = dx * dy * dz;
  return (1 + (0.041666666666666664 * e2 - 0.1 - 0.06818181818181818 * e3) * e2 + 0.07142857142857142 * e3) /
         rSqrt(ave);
}

bool RfArgumentsValid(f64 x, f64 y, f64 z) {
  if (AnyNaN(x, y, z)) return false;
  if (c_Fmin(c_Fmin(x, y), z) < 0) return false;
  if (c_Fmin(c_Fmin(x + y, x + z), y + z) < kMinReal) return false;
  return c_Fmax(c_Fmax(x, y), z) <= kMaxReal;
}

f64 CarlsonRf(f64 x, f64 y, f64 z, u64* steps) {
  if (!RfArgumentsValid(x, y, z)) return ___NAN;
  return CarlsonRfReduced(x, y, z, steps);
}

f64 CarlsonRj(f64 x, f64 y, f64 z, f64 p, u64* steps = nullptr) {
  if (rIsNAN(p) || !RfArgumentsValid(x, y, z)) return ___NAN;
  if (rAbs(p) < kMinReal || rAbs(p) > kMaxReal) return ___NAN;
  f64 a = 0, b = 0, rcx = 0;
  const f64 p0 = p;
  if (p <= 0) {  // the principal value, through a p > 0 of the sorted arguments
    f64 lo = c_Fmin(c_Fmin(x, y), z), hi = c_Fmax(c_Fmax(x, y), z);
    const f64 mid = x + y + z - lo - hi;
    x = lo;
    y = mid;
    z = hi;
    a = 1 / (y - p);
    b = a * (z - y) * (y - x);
    p = y + b;
    rcx = CarlsonRc(x * z / y, p0 * p / y);
  }
  f64 sum = 0, fac = 1, ave = 0, dx = 0, dy = 0, dz = 0, dp = 0;
  u64 count = 0;
  for (int i = 0; i < kDuplicationCap; ++i) {
    ++count;
    const f64 sx = rSqrt(x), sy = rSqrt(y), sz = rSqrt(z);
    const f64 lambda = sx * (sy + sz) + sy * sz;
    const f64 alpha = rPow(p * (sx + sy + sz) + sx * sy * sz, 2);
    const f64 beta = p * rPow(p + lambda, 2);
    sum += fac * CarlsonRc(alpha, beta);
    fac *= 0.25;
    x = 0.25 * (x + lambda);
    y = 0.25 * (y + lambda);
    z = 0.25 * (z + lambda);
    p = 0.25 * (p + lambda);
    ave = 0.2 * (x + y + z + p + p);
    dx = (ave - x) / ave;
    dy = (ave - y) / ave;
    dz = (ave - z) / ave;
    dp = (ave - p) / ave;
    if (c_Fmax(c_Fmax(rAbs(dx), rAbs(dy)), c_Fmax(rAbs(dz), rAbs(dp))) <= kDuplicationTolerance) break;
  }
  if (steps) *steps = count;
  constexpr f64 c1 = 0.21428571428571427, c2 = 0.3333333333333333, c3 = 0.13636363636363635,
                c4 = 0.11538461538461539;
  const f64 ea = dx * (dy + dz) + dy * dz, eb = dx * dy * dz, ec = dp * dp;
  const f64 ed = ea - 3 * ec, ee = eb + 2 * dp * (ea - ec);
  const f64 ans = 3 * sum + fac *
                                (1 + ed * (-c1 + 0.75 * c3 * ed - 1.5 * c4 * ee) + eb * (0.5 * c2 + dp * (-2 * c3 + dp * c4)) +
                                 dp * ea * (c2 - dp * c3) - c2 * dp * ec) /
                                (ave * rSqrt(ave));
  if (p0 > 0) return ans;
  return a * (b * ans + 3 * (rcx - CarlsonRfReduced(x, y, z, nullptr)));
}

// K from the complementary modulus: (pi/2)/AGM(1, k').
f64 EllipticKFromKc(f64 kc) { return kc == 0 ? ___PlsINF : kHalfPi / rMeanAGM(1, kc); }

// E from k'^2 and k' as (k'^2/3) (R_D(0, k'^2, 1) + R_D(0, 1, k'^2)), R_D(x, y, z) = R_J(x, y, z, z):
// two positive terms. The modified mean (pi/2) MAGM(1, k'^2)/AGM(1, k') forms its y as z + r with
// z negative and growing, and loses up to 80 eps across the range. Below k' = 1e-100 E is 1 to
// the last digit (E - 1 is about k'^2 ln(4/k')/2).
f64 EllipticEFromKc(f64 kc2, f64 kc) {
  if (kc < 1e-100) return 1.0;
  return kc2 / 3 * (CarlsonRj(0, kc2, 1, 1) + CarlsonRj(0, 1, kc2, kc2));
}

// Pi(n, k) = K(k) + (n/3) R_J(0, k'^2, 1, p) with p = 1 - n given to full precision by the
// caller: two positive terms for 0 <= n < 1, however close n comes to 1.
f64 PiByCarlson(f64 n, f64 p, f64 kc, u64* steps) {
  return EllipticKFromKc(kc) + n / 3 * CarlsonRj(0, kc * kc, 1, p, steps);
}

// Pi(n, k) by the arithmetic-geometric mean (DLMF 19.8.6), for 0 <= n <= 1/2 and, with
// p0^2 = 1 - k^2/n, for the principal value at n > 1 (Pi(n, k) = K(k) - Pi(k^2/n, k)).
f64 PiByAgm(f64 n, f64 k2, f64 kc, u64* steps) {
  f64 a = 1, g = kc, q = 1, s = 1;
  f64 p = n < 1 ? rSqrt(1 - n) : rSqrt(1 - k2 / n);
  // Both the mean and the sum of the Q terms must have settled: with k = 0 the mean is there
  // from the start while the Q terms still shrink.
  while (*steps < kAgmCap && (a - g > a * k5Eps || rAbs(q) > 0.25 * kEps * rAbs(s))) {
    const f64 ag = a * g, p2 = p * p;
    const f64 e = (p2 - ag) / (p2 + ag);
    q = 0.5 * q * e;
    s += q;
    p = (p2 + ag) / (2 * p);
    const f64 aNext = 0.5 * (a + g);
    g = rSqrt(ag);
    a = aNext;
    ++*steps;
  }
  const f64 lead = kQuarterPi / (0.5 * (a + g));  // (pi/4)/AGM(1, k')
  return n < 1 ? lead * (2 + n / (1 - n) * s) : lead * (k2 / (k2 - n)) * s;
}

// Pi(n, k) from n, k^2 and k' = sqrt(1 - k^2) (each held to full precision by the caller); writes
// its step count. The AGM serves where its sum does not cancel (0 <= n <= 1/2, and n > 1); as n
// approaches 1 from below its terms cancel down to the size of sqrt(1 - n), so Carlson's
// integral takes over; negative n go to N = (k^2 - n)/(1 - n) in (k^2, 1) through
// Pi(n, k) = (-n k'^2/((1 - n)(k^2 - n))) Pi(N, k) + (k^2/(k^2 - n)) K(k), two positive terms,
// where the direct forms would subtract nearly equal values as n falls.
f64 EllipticPiComplete(f64 n, f64 k2, f64 kc) {
  u64 steps = 0;
  f64 result;
  if (std::isnan(n)) {
    result = ___NAN;
  } else if (std::isinf(n)) {
    result = 0;  // the integrand vanishes
  } else if (n == 1) {
    result = ___PlsINF;  // 1/cos^2 t is not integrable at pi/2
  } else if (kc == 0) {
    result = n < 1 ? ___PlsINF : ___MnsINF;
  } else if (n < 0) {
    const f64 kc2 = kc * kc, span = 1 - n, gap = k2 - n;
    const f64 bigN = gap / span;
    const f64 piN = PiByCarlson(bigN, kc2 / span, kc, &steps);
    result = (-n * kc2 / (span * gap)) * piN + (k2 / gap) * EllipticKFromKc(kc);
  } else if (n > 0.5 && n < 1) {
    result = PiByCarlson(n, 1 - n, kc, &steps);
  } else {
    result = PiByAgm(n, k2, kc, &steps);
  }
  CoutQword(u"\n terms =  ", steps, nullptr, 10);
  return result;
}

// 1 - k^2 sin^2(phi) = (1 - k s)(1 + k s) with 1 - k s = cos^2(phi)/(1 + s) + s (1 - k): no
// digit of it is lost next to phi = pi/2 and k = 1.
f64 DeltaSquared(f64 k, f64 s, f64 c2) {
  const f64 a = rAbs(s);  // even in phi
  return (c2 / (1 + a) + a * (1 - k)) * (1 + a * k);
}

// F and E by Carlson's integrals, for moduli next to 1, where the Landen sequence slowly loses
// digits (17 eps at k = 1 - 2^-40, phi = 1.57), and at 1 itself, where it has no limit (its mean
// halves for ever and F came out as phi). cos(phi) of a double phi is never 0,
// so F stays finite.
void IncompleteByCarlson(f64 k, f64 phi, f64* F, f64* E, u64* steps) {
  const f64 s = rSin(phi), c = rCos(phi);
  const f64 c2 = c * c, q = DeltaSquared(k, s, c2);
  *F = s * CarlsonRf(c2, q, 1, steps);
  // E = k'^2 F + (k^2 k'^2/3) s^3 R_D(c^2, 1, q) + k^2 s c/sqrt(q): three terms of one sign, where
  // F - (k^2/3) s^3 R_D(c^2, q, 1) would subtract two values near F (large next to phi = pi/2).
  const f64 kc2 = (1 - k) * (1 + k);
  *E = kc2 * *F + k * k * kc2 / 3 * s * s * s * CarlsonRj(c2, 1, q, q) + k * k * s * c / rSqrt(q);
}

// From here on the modulus goes to Carlson's integrals.
constexpr f64 kLandenModulusLimit = 0.999;

// F(phi, k) and E(phi, k) for |phi| <= pi/2, with the number of steps taken.
void IncompleteInQuadrant(f64 k, f64 phi, f64* F, f64* E, u64* steps) {
  if (k > kLandenModulusLimit) {
    IncompleteByCarlson(k, phi, F, E, steps);
    return;
  }
  // The descending Landen transformation: the AGM of 1 and k' with the amplitude doubled at
  // each step, F = phi_N/(2^N a_N), E = F (1 - sum 2^(j-1) c_j^2) + sum c_j sin(phi_j).
  f64 a = 1, b = rSqrt((1 - k) * (1 + k)), c = k, phiN = phi, kSum = 1 - 0.5 * k * k, eSum = 0, w = 1;
  u64 count = 0;
  while (rAbs(c) > k5Eps && count < kAgmCap) {
    const f64 t = rTan(phiN);
    phiN = 2 * phiN - rAtan((a - b) * t / (a + b * t * t));
    const f64 aOld = a;
    a = 0.5 * (a + b);
    c = 0.5 * (aOld - b);
    b = rSqrt(aOld * b);
    kSum -= w * c * c;
    eSum += c * rSin(phiN);
    w *= 2;
    ++count;
  }
  *steps = count;
  *F = phiN / (rPow(2, static_cast<f64>(count)) * a);
  *E = kSum * *F + eSum;
}

}  // namespace

f64 CarlsonRfCounted(f64 x, f64 y, f64 z, u64* steps) { return CarlsonRf(x, y, z, steps); }

f64 EllipticKComplementary(f64 kc) {
  if (rIsNAN(kc)) return kc;
  return kc < 0 || kc > 1 ? ___NAN : EllipticKFromKc(kc);
}

f64 EllipticEComplementary(f64 kc) {
  if (rIsNAN(kc)) return kc;
  return kc < 0 || kc > 1 ? ___NAN : EllipticEFromKc(kc * kc, kc);
}

}  // namespace vo

using namespace vo;

VO_API f64 rCarlsonIntegralRc(f64 x, f64 y) { return CarlsonRc(x, y); }
VO_API f64 rCarlsonIntegralRf(f64 x, f64 y, f64 z) { return CarlsonRf(x, y, z, nullptr); }
VO_API f64 rCarlsonIntegralRj(f64 x, f64 y, f64 z, f64 p) { return CarlsonRj(x, y, z, p); }

VO_API f64 rEllipticK(f64 k) {
  if (rIsNAN(k)) return k;
  if (k < 0 || k > 1) return ___NAN;
  if (k == 1) return ___PlsINF;
  return kHalfPi / rMeanAGM(1 - k, 1 + k);
}

// The parameter forms take k' = sqrt(1 - m) directly: 1 - sqrt(m) would lose the low digits of k'
// next to m = 1, where K and E depend on them most.
VO_API f64 rEllipticKm(f64 m) {
  if (rIsNAN(m)) return m;
  if (m < 0 || m > 1) return ___NAN;
  return EllipticKFromKc(rSqrt(1 - m));
}

VO_API f64 rEllipticE(f64 k) {
  if (rIsNAN(k)) return k;
  if (k < 0 || k > 1) return ___NAN;
  const f64 kc2 = (1 - k) * (1 + k);
  return EllipticEFromKc(kc2, rSqrt(kc2));
}

VO_API f64 rEllipticEm(f64 m) {
  if (rIsNAN(m)) return m;
  if (m < 0 || m > 1) return ___NAN;
  return EllipticEFromKc(1 - m, rSqrt(1 - m));
}

VO_API f64 rEllipticP(f64 n, f64 k) {
  if (rIsNAN(k)) return k;
  if (k > 1 || k < -1) return ___NAN;
  const f64 a = rAbs(k);
  return EllipticPiComplete(n, k * k, rSqrt((1 - a) * (1 + a)));
}

VO_API f64 rEllipticPm(f64 n, f64 m) {
  if (rIsNAN(m)) return m;
  if (m > 1 || m < 0) return ___NAN;
  return EllipticPiComplete(n, m, rSqrt(1 - m));
}

VO_API ErrorCode rIncompleteElliptics(f64 k, f64 phi, f64* F, f64* E) {
  if (!(k >= 0 && k <= 1) || rIsNAN(phi) || phi > kHalfPi) return VO_ERR_ILLEGAL_ARGUMENT;
  u64 steps = 0;
  f64 f, e;
  if (phi >= -kHalfPi) {
    IncompleteInQuadrant(k, phi, &f, &e, &steps);
  } else {
    // Any negative amplitude (both integrals are odd): -phi = j pi + r with |r| <= pi/2, and
    // F(j pi + r) = 2 j K + F(r), E(j pi + r) = 2 j E + E(r).
    const f64 r = std::remainder(-phi, kPi);
    const f64 periods = std::nearbyint((-phi - r) / kPi);
    IncompleteInQuadrant(k, r, &f, &e, &steps);
    const f64 kc2 = (1 - k) * (1 + k), kc = rSqrt(kc2);
    f = -(2 * periods * EllipticKFromKc(kc) + f);
    e = -(2 * periods * EllipticEFromKc(kc2, kc) + e);
  }
  CoutQword(u"\n Iterative steps= ", steps, nullptr, 10);
  if (F) *F = f;
  if (E) *E = e;
  return 0;
}

VO_API f64 rIncompleteEllipticF(f64 k, f64 phi) {
  f64 f, e;
  return rIncompleteElliptics(k, phi, &f, &e) == 0 ? f : ___NAN;
}

VO_API f64 rIncompleteEllipticE(f64 k, f64 phi) {
  f64 f, e;
  return rIncompleteElliptics(k, phi, &f, &e) == 0 ? e : ___NAN;
}

VO_API f64 rIncompleteEllipticP(f64 n, f64 phi, f64 k) {
  if (k < 0 || k > 1 || phi < 0 || phi > kHalfPi) return ___NAN;
  const f64 s = rSin(phi), c = rCos(phi);
  const f64 c2 = c * c, q = DeltaSquared(k, s, c2), p = 1 - n * s * s;
  // n sin^2(phi) = 1: 1/(1 - n sin^2 t) is positive below phi and not integrable up to it
  if (p == 0) return ___PlsINF;
  return s * (CarlsonRf(c2, q, 1, nullptr) + n * s * s / 3 * CarlsonRj(c2, q, 1, p));
}

VO_API f64 rEllipticNomeQ(f64 m) {
  if (rIsNAN(m)) return m;
  if (m < 0 || m > 1) return ___NAN;
  if (m > 0.5) return rEllipticNomeQ1(1 - m);
  if (m < 2 * kSqrtEps) return m * (0.0625 + m * (0.03125 + 0.0205078125 * m));
  // K(1 - m) from k' = sqrt(m) itself: through 1 - m the low digits of a small m would be lost.
  return rExp(-kPi * EllipticKFromKc(rSqrt(m)) / EllipticKFromKc(rSqrt(1 - m)));
}

VO_API f64 rEllipticNomeQ1(f64 m) {
  if (rIsNAN(m)) return m;
  if (m < 0 || m > 1) return ___NAN;
  if (m > 0.5) return rEllipticNomeQ(1 - m);
  return rExp(-kPi * EllipticKFromKc(rSqrt(1 - m)) / EllipticKFromKc(rSqrt(m)));
}
