#include "complex/complex_auxiliary.h"

#include <cmath>
#include <cstdarg>

#include "complex/complex_elementary.h"
#include "runtime/special_reals.h"
#include "scalar/factorials.h"
#include "scalar/safe_arith.h"
#include "scalar/variadic.h"

using namespace vo;

namespace {

bool IsZero(COMPLEX z) { return z.re == 0.0 && z.im == 0.0; }

// More rounds than the arithmetic-geometric iteration ever needs: a ratio of 1e300 between
// the two values takes about ten rounds to come within reach, and then the agreement doubles
// its digits with each round.
constexpr int kAgmRounds = 200;

// ---- Truncated exponential series ----------------------------------------------------------

// E_n(z) by Horner's scheme from the highest term, s = 1 + (z/k) s for k = n .. 1, with *size
// the same sum over |z|, the sum of the terms' magnitudes. Terms beyond k = 2|z| + 64 fall
// geometrically below the rounding of the sum, so a huge n stops there.
COMPLEX TruncatedExpByHorner(COMPLEX z, u64 n, f64* size) {
  const f64 r = cAbs(&z);
  const f64 lastUseful = 2.0 * r + 64.0;
  if (lastUseful < 18446744073709551616.0 && static_cast<f64>(n) > lastUseful) n = static_cast<u64>(lastUseful);
  COMPLEX s = ComplexOne;
  f64 magnitude = 1.0;
  for (u64 k = n; k >= 1; --k) {
    const f64 kf = static_cast<f64>(k);
    s = 1.0 + (z / kf) * s;
    magnitude = 1.0 + (r / kf) * magnitude;
  }
  *size = magnitude;
  return s;
}

// E_n(z) = e^z minus the tail z^(n+1)/(n+1)! + z^(n+2)/(n+2)! + ..., with *size the
// magnitudes of e^z and of the tail's terms added up. Where the series alternates and cancels
// (Re z < 0) and the tail is short, this carries the digits that the sum from 1 loses.
COMPLEX TruncatedExpByTail(COMPLEX z, u64 n, f64* size) {
  const f64 r = cAbs(&z);
  const COMPLEX e = ComplexExp(z);
  COMPLEX term = ComplexPowerOverFactorial(z, n + 1), tail = term;
  f64 magnitude = cAbs(&term);
  const u64 last = n + 1 + static_cast<u64>(2.0 * r + 64.0);
  for (u64 j = n + 2; j <= last; ++j) {
    term = term * (z / static_cast<f64>(j));
    tail += term;
    const f64 t = cAbs(&term);
    magnitude += t;
    if (static_cast<f64>(j) > r && t <= 0x1p-56 * cAbs(&tail)) break;
  }
  *size = cAbs(&e) + magnitude;
  return e - tail;
}

}  // namespace

// ---- Value forms ---------------------------------------------------------------------------

// (a + b)/2, halving the parts first where their sum would overflow.
COMPLEX vo::ComplexMeanA(COMPLEX a, COMPLEX b) {
  const COMPLEX s = a + b;
  if (std::isfinite(s.re) && std::isfinite(s.im)) return 0.5 * s;
  return 0.5 * a + 0.5 * b;
}

// sqrt(a) sqrt(b) is a square root of a b that never overflows where the mean does not; it
// is turned into the principal root (real part >= 0) and then into the root within 90 degrees
// of the arithmetic mean.
COMPLEX vo::ComplexMeanG(COMPLEX a, COMPLEX b) {
  COMPLEX g = ComplexSqrt(a, 0) * ComplexSqrt(b, 0);
  if (g.re < 0.0 || (g.re == 0.0 && g.im < 0.0)) g = -g;
  const COMPLEX mean = ComplexMeanA(a, b);
  if (!cIsAngleAcute(&g, &mean)) g = -g;
  return g;
}

// Rounds until the two values agree to five units of rounding relative to a (a NaN
// difference ends at once). A zero value makes the limit 0, which halving would reach only
// after a thousand rounds.
COMPLEX vo::ComplexMeanAGM(COMPLEX a, COMPLEX b) {
  for (int round = 0; round < kAgmRounds; ++round) {
    if (IsZero(a) || IsZero(b)) return ComplexZero;
    const COMPLEX d = a - b;
    if (!(cNormL1(&d) > cNormL1(&a) * k5Eps)) break;
    const COMPLEX t = ComplexMeanA(a, b);
    b = ComplexMeanG(a, b);
    a = t;
  }
  return ComplexMeanA(a, b);
}

COMPLEX vo::ComplexPochhammer(COMPLEX z, i64 n) {
  if (n == 0) return ComplexOne;
  if (IsZero(z)) return ComplexZero;
  if (n == 1 || n == -1) return z;
  if (n < 0) {
    const u64 m = u64{0} - static_cast<u64>(n);
    const COMPLEX p = ComplexPochhammer(-z, static_cast<i64>(m));
    return (m % 2 == 1) ? -p : p;
  }
  COMPLEX p = z;
  for (i64 j = 1; j < n; ++j) p = p * (z + static_cast<f64>(j));
  return p;
}

// From the highest term down; where the terms alternate and cancel, as e^z less the tail
// beyond n when that cancels less.
COMPLEX vo::ComplexExpt(COMPLEX z, u64 n) {
  if (n == 0) return ComplexOne;
  if (n == 1) return 1.0 + z;
  f64 size = 0.0;
  const COMPLEX sum = TruncatedExpByHorner(z, n, &size);
  // A loss of more than a few bits, where the tail may do better.
  if (!(size > 16.0 * cAbs(&sum)) || z.re >= 0.0) return sum;
  f64 tailSize = 0.0;
  const COMPLEX viaTail = TruncatedExpByTail(z, n, &tailSize);
  return tailSize * cAbs(&sum) < size * cAbs(&viaTail) ? viaTail : sum;
}

namespace {

// The integral of t^n (ln t)^m from 0 to z: z^a/a for m = 0, otherwise
// -z^a m! E_m(-a L)/(-a)^(m+1) with a = n + 1 and L = ln z on branch k.
COMPLEX IntegralOfPowerTimesLogPower(COMPLEX z, u64 n, u64 m, i64 k) {
  if (IsZero(z)) return ComplexZero;
  const f64 a = static_cast<f64>(n) + 1.0;
  const COMPLEX za = ComplexPowerU(z, n + 1);
  if (m == 0) return za / a;
  const COMPLEX L = ComplexLog(z, k);
  const f64 P = ruPower(-a, m + 1);
  return (-za / P) * rFactorial(static_cast<i64>(m)) * ComplexExpt(-a * L, m);
}

template <typename Step>
COMPLEX Fold(u64 n, va_list values, COMPLEX start, Step step) {
  return FoldVariadic<COMPLEX>(n, values, start, step);
}

template <typename Step>
COMPLEX* FoldInto(COMPLEX* z, u64 n, va_list values, COMPLEX start, Step step) {
  const COMPLEX result = Fold(n, values, start, step);
  if (z) *z = result;
  return z;
}

}  // namespace

// ---- Exports -------------------------------------------------------------------------------

VO_API COMPLEX* ccConjugate(COMPLEX* z) {
  return ReplaceBy(z, [](COMPLEX v) { return COMPLEX(v.re, -v.im); });
}

VO_API COMPLEX* ccMulByConjugate(COMPLEX* z, const COMPLEX* w) {
  const COMPLEX u = w ? *w : ComplexNaN;
  return ReplaceBy(z, [u](COMPLEX v) { return COMPLEX(v.re * u.re + v.im * u.im, v.im * u.re - v.re * u.im); });
}

VO_API COMPLEX* ccCopySign(COMPLEX* z, const COMPLEX* w) {
  const COMPLEX u = w ? *w : COMPLEX();
  return ReplaceBy(z, [u](COMPLEX v) {
    auto transfer = [](f64 p, f64 q) {
      const f64 m = p < 0.0 ? -p : p;
      return q < 0.0 ? -m : m;
    };
    return COMPLEX(transfer(v.re, u.re), transfer(v.im, u.im));
  });
}

VO_API COMPLEX* ccFloor(COMPLEX* z) {
  return ReplaceBy(z, [](COMPLEX v) { return COMPLEX(rFloor(v.re), rFloor(v.im)); });
}

VO_API COMPLEX* ccModf(COMPLEX* z, COMPLEX* ip) {
  if (!z) return z;
  COMPLEX whole;
  const COMPLEX fraction(rModf(z->re, &whole.re), rModf(z->im, &whole.im));
  if (ip) *ip = whole;
  *z = fraction;
  return z;
}

VO_API COMPLEX* ccRoundToEps(COMPLEX* z, f64 eps) {
  return ReplaceBy(z, [eps](COMPLEX v) { return COMPLEX(rRoundToEps(v.re, eps), rRoundToEps(v.im, eps)); });
}

// The unit direction of w first, so that |z|/|w| cannot overflow where the result does not.
VO_API COMPLEX* ccAbsC1ArgC2(COMPLEX* z, const COMPLEX* w) {
  const COMPLEX u = w ? *w : ComplexZero;
  return ReplaceBy(z, [u](COMPLEX v) {
    const f64 size = cAbs(&u);
    if (size == 0.0) return ComplexZero;
    return cAbs(&v) * (u / size);
  });
}

VO_API COMPLEX* ccMeanA(COMPLEX* z, const COMPLEX* w) {
  const COMPLEX u = w ? *w : ComplexNaN;
  return ReplaceBy(z, [u](COMPLEX v) { return ComplexMeanA(v, u); });
}
VO_API COMPLEX* ccMeanG(COMPLEX* z, const COMPLEX* w) {
  const COMPLEX u = w ? *w : ComplexNaN;
  return ReplaceBy(z, [u](COMPLEX v) { return ComplexMeanG(v, u); });
}
VO_API COMPLEX* ccMeanAGM(COMPLEX* z, const COMPLEX* w) {
  const COMPLEX u = w ? *w : ComplexNaN;
  return ReplaceBy(z, [u](COMPLEX v) { return ComplexMeanAGM(v, u); });
}

VO_API COMPLEX* ccPochhammer(COMPLEX* z, i64 n) {
  return ReplaceBy(z, [n](COMPLEX v) { return ComplexPochhammer(v, n); });
}

VO_API COMPLEX* ccMulByFact(COMPLEX* z, u64 n) {
  return ReplaceBy(z, [n](COMPLEX v) {
    const f64 r = cNormalize(&v);
    return r > 0.0 ? rMulByFact(r, n) * v : v;
  });
}
VO_API COMPLEX* ccDivByFact(COMPLEX* z, u64 n) {
  return ReplaceBy(z, [n](COMPLEX v) {
    const f64 r = cNormalize(&v);
    return r > 0.0 ? rDivByFact(r, n) * v : v;
  });
}

VO_API COMPLEX* ccExpt(COMPLEX* z, u64 n) {
  return ReplaceBy(z, [n](COMPLEX v) { return ComplexExpt(v, n); });
}

VO_API COMPLEX* ccAS4_1_51(COMPLEX* z, u64 n, u64 m, i64 k) {
  return ReplaceBy(z, [n, m, k](COMPLEX v) { return IntegralOfPowerTimesLogPower(v, n, m, k); });
}

VO_API COMPLEX* ccVaSum(COMPLEX* z, u64 n, ...) {
  va_list values;
  va_start(values, n);
  FoldInto(z, n, values, ComplexZero, [](COMPLEX& s, COMPLEX v) { return s += v, true; });
  va_end(values);
  return z;
}

VO_API COMPLEX* ccVaSumFunc(COMPLEX* z, u64 n, ComplexValueFunction f, ...) {
  va_list values;
  va_start(values, f);
  if (!f && n > 0) {
    if (z) *z = ComplexNaN;
  } else {
    FoldInto(z, n, values, ComplexZero, [f](COMPLEX& s, COMPLEX v) { return s += f(v), true; });
  }
  va_end(values);
  return z;
}

// The reciprocals without overflow or underflow; a value of modulus 0 makes the result 0 and
// ends the reading.
VO_API COMPLEX* ccVaSumInv(COMPLEX* z, u64 n, ...) {
  va_list values;
  va_start(values, n);
  bool zero = false;
  const COMPLEX s = Fold(n, values, ComplexZero, [&zero](COMPLEX& sum, COMPLEX v) {
    if (IsZero(v)) return !(zero = true);
    sum += ComplexReciprocal(v);
    return true;
  });
  va_end(values);
  if (z) *z = zero ? ComplexZero : (n == 0 ? ComplexNaN : ComplexReciprocal(s));
  return z;
}

VO_API COMPLEX* ccVaProduct(COMPLEX* z, u64 n, ...) {
  va_list values;
  va_start(values, n);
  FoldInto(z, n, values, ComplexOne, [](COMPLEX& p, COMPLEX v) { return p *= v, true; });
  va_end(values);
  return z;
}

VO_API COMPLEX* ccVaProductFunc(COMPLEX* z, u64 n, ComplexValueFunction f, ...) {
  va_list values;
  va_start(values, f);
  if (!f && n > 0) {
    if (z) *z = ComplexNaN;
  } else {
    FoldInto(z, n, values, ComplexOne, [f](COMPLEX& p, COMPLEX v) { return p *= f(v), true; });
  }
  va_end(values);
  return z;
}
