#include "scalar/antiderivatives.h"

#include "runtime/cmath_names.h"
#include "scalar/exp_log.h"
#include "scalar/factorials.h"
#include "scalar/gamma.h"
#include "scalar/powers_roots.h"
#include "scalar/safe_arith.h"
#include "scalar/series_coefficients.h"
#include "runtime/special_reals.h"
#include "scalar/trigonometric.h"

using namespace vo;

namespace {

// Orders up to this run as products of their factors; beyond, through ln Gamma.
constexpr u64 kProductOrderLimit = 100000;

u64 Magnitude(i64 k) { return k < 0 ? u64{0} - static_cast<u64>(k) : static_cast<u64>(k); }

// (k - 1)!/x^k for x > 0: x = f 2^e with f in [0.5, 1), the factors j/f taken one at a time and
// renormalised by their binary exponent, 2^(-e k) applied at the end, so nothing overflows
// before the result does.
f64 FactorialOverPower(f64 x, u64 k) {
  if (k > kProductOrderLimit) {
    const f64 kf = static_cast<f64>(k);
    return c_Exp(rGammaLn(kf) - kf * c_Log(x));
  }
  i32 e = 0;
  const f64 f = c_Frexp(x, &e);
  f64 mantissa = 1.0 / f;
  i64 exponent = 0;
  for (u64 j = 1; j < k; ++j) {
    mantissa *= static_cast<f64>(j) / f;
    i32 shift = 0;
    mantissa = c_Frexp(mantissa, &shift);
    exponent += shift;
  }
  exponent -= static_cast<i64>(e) * static_cast<i64>(k);
  constexpr i64 kReach = 2200;
  if (exponent > kReach) return kPlsInf;
  if (exponent < -kReach) return 0.0;
  return c_Ldexp(mantissa, static_cast<i32>(exponent));
}

// x^(n+m)/((n+1) ... (n+m)), dividing by the factors from n + 1 upwards; where x^(n+m)
// overflows, the factors x/(n+j) are applied one at a time instead, and very long products go
// through ln Gamma.
f64 PowerOverRisingProduct(f64 x, u64 n, u64 m) {
  const f64 nf = static_cast<f64>(n);
  if (m > kProductOrderLimit) {
    const f64 top = nf + static_cast<f64>(m);
    const f64 magnitude = c_Exp(top * c_Log(rAbs(x)) - (rGammaLn(top + 1.0) - rGammaLn(nf + 1.0)));
    return (x < 0 && (n + m) % 2 == 1) ? -magnitude : magnitude;
  }
  f64 r = ruPower(x, n + m);
  if (!IsNaN(r) || x != x) {
    for (u64 j = 1; j <= m && r != 0; ++j) r /= nf + static_cast<f64>(j);
    return r;
  }
  r = ruPower(x, n);
  for (u64 j = 1; j <= m && !IsNaN(r) && r != 0; ++j) r *= x / (nf + static_cast<f64>(j));
  return r;
}

// integral_1^x t^m (ln t)^n dt = L^(n+1) sum_i (p L)^i/(i! (n + 1 + i)) with L = ln x > 0 and
// p = m + 1: every term positive.
f64 IntegralFromOne(f64 L, f64 p, u64 n) {
  const f64 nf = static_cast<f64>(n);
  const f64 y = p * L;
  f64 w = 1.0, sum = 1.0 / (nf + 1.0);
  for (u64 i = 1; i < 100000; ++i) {
    w *= y / static_cast<f64>(i);
    const f64 term = w / (nf + 1.0 + static_cast<f64>(i));
    sum += term;
    if (term <= 0x1p-56 * sum && static_cast<f64>(i) > y) break;
  }
  return c_Pow(L, nf + 1.0) * sum;
}

}  // namespace

VO_API f64 rLogAD(f64 x, i64 k) {
  if (k == 0) return rLog(x);
  if (k == 1) return rSafeInv(x);
  if (k == 2) return -rSafeDiv(rSafeInv(x), x);
  if (k > 2) {
    // (-1)^(k-1) (k-1)!/x^k; ln x, and so each of its derivatives, is undefined for x <= 0.
    if (!(x > kMinReal)) return ___NAN;
    const f64 magnitude = FactorialOverPower(x, static_cast<u64>(k));
    return k % 2 == 0 ? -magnitude : magnitude;
  }
  const u64 m = Magnitude(k);
  if (x == 0) return 0.0;
  if (x < 0) return ___NAN;
  if (m == 1) return x * (rLog(x) - 1.0);
  if (m == 2) return 0.5 * (rLog(x) - 1.5) * x * x;
  return (rLog(x) - rHarmonicNumber(m)) * PowerOverFactorial(x, m);
}

VO_API f64 ruPowerAD(f64 x, u64 n, i64 k) {
  if (k == 0) return ruPower(x, n);
  if (k < 0) return PowerOverRisingProduct(x, n, Magnitude(k));
  const u64 order = static_cast<u64>(k);
  if (n < order) return 0.0;
  f64 r = static_cast<f64>(n) * ruPower(x, n - order);
  for (u64 j = 1; j < order && !IsNaN(r) && r != 0; ++j) r *= static_cast<f64>(n - j);
  return r;
}

VO_API f64 riPowerAD(f64 x, i64 n, i64 k) {
  if (n >= 0) return ruPowerAD(x, static_cast<u64>(n), k);
  if (k == 0) return riPower(x, n);
  const f64 nf = static_cast<f64>(n);
  if (k > 0) {
    f64 r = nf * riPower(x, n - k);
    for (i64 j = 1; j < k && !IsNaN(r) && r != 0; ++j) r *= nf - static_cast<f64>(j);
    return r;
  }
  const u64 m = Magnitude(k);
  const u64 to_reciprocal = Magnitude(n) - 1;  // antiderivatives until x^-1 is reached
  if (m > to_reciprocal) {
    // x^n integrated -n - 1 times gives x^-1/((n+1) ... (-1)); the rest are those of ln|x|.
    f64 r = rLogAD(rAbs(x), -static_cast<i64>(m - to_reciprocal - 1));
    for (u64 j = 1; j <= to_reciprocal && r != 0; ++j) r /= nf + static_cast<f64>(j);
    return r;
  }
  f64 r = riPower(x, n + static_cast<i64>(m));
  for (u64 j = 1; j <= m && r != 0; ++j) r /= nf + static_cast<f64>(j);
  return r;
}

VO_API f64 rAS_3_3_14(f64 x, f64 a, f64 b, i64 n) {
  if (n == 0) return x;
  if (b == 0) return x * riPower(a, n);
  if (n == -1) return rLog(rAbs(a + b * x)) / b;
  return riPower(a + b * x, n + 1) / (static_cast<f64>(n + 1) * b);
}

VO_API f64 rAS_3_3_16(f64 x, f64 a, f64 b, f64 c) {
  const f64 q = b * b - 4.0 * c * a;
  const f64 u = 2.0 * c * x + b;
  if (q > 0) {
    // ln|(u - s)/(u + s)| = ln|1 - 2s/(u + s)|: through log1p where the quotient lies next to 1
    // (|u| much larger than s), which would otherwise leave only its rounding.
    const f64 s = rSqrt(q);
    const f64 w = 2.0 * s / (u + s);
    if (rAbs(w) < 0.5) return rLog1p(-w) / s;
    return rLog(rAbs((u - s) / (u + s))) / s;
  }
  if (q < 0) {
    const f64 s = rSqrt(-q);
    return (2.0 / s) * rAtan(u / s);
  }
  return -2.0 / u;
}

VO_API f64 rAS_3_3_19(f64 x, f64 a, f64 b, f64 c) {
  if (c == 0) {
    if (b == 0) return a == 0 ? ___NAN : 0.5 * x * x / a;
    if (a == 0) return x / b;
    return x / b - (a / (b * b)) * rLog(rAbs(a + b * x));
  }
  const f64 L = rLog(rAbs(a + x * (b + x * c)));
  const f64 h = 0.5 / c;
  if (b == 0) return L * h;
  return (L - b * rAS_3_3_16(x, a, b, c)) * h;
}

VO_API f64 rAS_3_3_20(f64 x, f64 a1, f64 b1, f64 a2, f64 b2) {
  const f64 D = b1 * a2 - a1 * b2;
  if (D != 0) return rLog(rAbs((a2 * x + b2) / (a1 * x + b1))) / D;
  if (a2 != 0) return -1.0 / (a2 * (a1 * x + b1));
  if (a1 == 0) return x / (b1 * b2);
  return ___NAN;
}

// atan(b x/a)/(a b): the quotient's own arc tangent, which keeps a tiny b x/a instead of the
// 0 that the angle of the point (a, b x) gives for a negligible coordinate.
VO_API f64 rAS_3_3_21(f64 x, f64 a, f64 b) {
  if (b == 0) return a == 0 ? ___NAN : x / (a * a);
  if (a == 0) return -1.0 / (b * b * x);
  return rAtan(b * x / a) / (a * b);
}

VO_API f64 rAS_3_3_22(f64 x, f64 a, f64 b) {
  if (b == 0) {
    if (a == 0) return ___NAN;
    const f64 r = x / a;
    return 0.5 * r * r;
  }
  return 0.5 * rLog(rAbs(a * a + b * b * x * x)) / (b * b);
}

VO_API f64 rAS_3_3_33(f64 x, f64 a, f64 b, f64 c) {
  if (c > 0 && c != 1) return rAS_3_3_33(x, a / c, b / c, 1.0) / rSqrt(c);
  if (c == 1) {
    const f64 d = 4.0 * a - b * b;
    if (d < 0) return ___NAN;
    if (d > 0) return rAsinh((2.0 * x + b) / rSqrt(d));
    return rLog(rAbs(2.0 * x + b));
  }
  if (c < 0) {
    const f64 q = b * b - 4.0 * c * a;
    if (q <= 0) return ___NAN;
    const f64 s = rSqrt(q);
    const f64 u = 2.0 * c * x + b;
    if (rAbs(u) > s) return ___NAN;
    return -rAsin(u / s) / rSqrt(-c);
  }
  return ___NAN;  // c = 0 or NaN
}

// -x^p n!/(-p)^(n+1) e_n(-p ln x) with p = m + 1 and e_n the exponential series cut after the
// power n. For x > 1 the series alternates and cancels once n exceeds p ln x; there the
// integral is split at 1: n! (-1)^n/p^(n+1) from 0 to 1, and a series of positive terms
// from 1 to x.
VO_API f64 rAS4_1_51(f64 x, u64 m, u64 n) {
  if (x < 0 || rIsNAN(x)) return ___NAN;
  if (x == 0) return 0.0;
  const f64 p = static_cast<f64>(m) + 1.0;
  if (n == 0) return ruPower(x, m + 1) / p;
  const f64 lnx = rLog(x);
  const f64 nf = static_cast<f64>(n);
  if (x > 1 && p * lnx < nf + 1.0) {
    const f64 to_one = rFactorial(static_cast<i64>(n)) / ruPower(p, n + 1);
    return (n % 2 == 0 ? to_one : -to_one) + IntegralFromOne(lnx, p, n);
  }
  return -ruPower(x, m + 1) / ruPower(-p, n + 1) * rFactorial(static_cast<i64>(n)) * rExpt(-p * lnx, n);
}
