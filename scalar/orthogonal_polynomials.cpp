#include "scalar/orthogonal_polynomials.h"

#include <cmath>
#include <vector>

#include "runtime/memory.h"
#include "runtime/special_reals.h"
#include "scalar/powers_roots.h"
#include "scalar/trigonometric.h"

namespace {

constexpr f64 kPi = 3.141592653589793;

// c[0] P_0(x) + ... + c[n] P_n(x) for P_0 = 1, P_1 = firstOfDegree1 x and
// P_(k+1) = 2x P_k - P_(k-1): the T (1) and U (2) series.
f64 ChebyshevSeries(f64 x, const f64* c, u64 n, f64 firstOfDegree1) {
  if (!c) return ___NAN;
  if (n == 0) return c[0];
  f64 previous = 1.0, current = firstOfDegree1 * x;
  f64 sum = c[0] + c[1] * current;
  for (u64 k = 2; k <= n; ++k) {
    const f64 next = 2.0 * x * current - previous;
    previous = current;
    current = next;
    sum += c[k] * current;
  }
  return sum;
}

// A recurrence that ran past the largest double gives inf - inf = NaN; the value it stood for is
// an infinity with the sign of x^n.
f64 OverflowedPower(f64 value, f64 x, u64 n) {
  if (!std::isnan(value) || std::isnan(x)) return value;
  return x < 0.0 && n % 2 == 1 ? ___MnsINF : ___PlsINF;
}

// U_n(x) by the three-term recurrence (n >= 1).
f64 ChebyshevUByRecurrence(f64 x, u64 n) {
  f64 previous = 1.0, current = 2.0 * x;
  for (u64 k = 1; k < n; ++k) {
    const f64 next = 2.0 * x * current - previous;
    previous = current;
    current = next;
  }
  return current;
}

// The arithmetic of the coefficient recurrence c_k[i] = 2 c_(k-1)[i-1] - c_(k-2)[i]: plain in
// doubles, checked in 64-bit integers, where a coefficient of a high degree no longer fits.
bool TwiceLessExact(f64 twiceOf, f64 less, f64* out) {
  *out = 2.0 * twiceOf - less;
  return true;
}

bool TwiceLessExact(i64 twiceOf, i64 less, i64* out) {
  i64 twice;
  return !__builtin_mul_overflow(twiceOf, i64{2}, &twice) && !__builtin_sub_overflow(twice, less, out);
}

// The coefficients of T_n (firstOfDegree1 = 1, T_1 = x) or U_n (2, U_1 = 2x) into c[0..n].
template <typename T>
ErrorCode FillChebyshevPoly(u64 n, T* c, T firstOfDegree1) {
  if (!c) return VO_ERR_MISSING_OUTPUT;
  for (u64 i = 0; i <= n; ++i) c[i] = 0;
  if (n == 0) {
    c[0] = 1;
    return VO_OK;
  }
  // older holds the polynomial of degree k - 2 and newer that of degree k - 1; older is
  // overwritten with degree k, then the two swap roles.
  std::vector<T> older(n + 1, T{0}), newer(n + 1, T{0});
  older[0] = 1;
  newer[1] = firstOfDegree1;
  for (u64 k = 2; k <= n; ++k) {
    for (u64 i = 0; i <= k; ++i) {
      if ((i + k) % 2 == 1) {
        older[i] = 0;
      } else if (!TwiceLessExact(i == 0 ? T{0} : newer[i - 1], older[i], &older[i])) {
        return VO_ERR_OVERFLOW;  // c is still all zeros
      }
    }
    older.swap(newer);
  }
  for (u64 i = 0; i <= n; ++i) c[i] = newer[i];
  return VO_OK;
}

// n + 1 coefficients: a degree of 2^64 - 1 asks for a block that cannot exist.
f64* NewRealPoly(u32* status, u64 n) {
  if (n + 1 == 0) {
    if (status) *status = VO_ERR_ALLOC;
    return nullptr;
  }
  return NewRealArray(status, n + 1, nullptr);
}

i64* NewIntegerPoly(u32* status, u64 n) {
  constexpr u64 kMaxCount = (u64{1} << 60) - 1;
  if (n >= kMaxCount) {
    if (status) *status = VO_ERR_ALLOC;
    return nullptr;
  }
  return reinterpret_cast<i64*>(NewByteArray(status, (n + 1) * sizeof(i64), nullptr));
}

template <typename T, typename Fill>
T* NewFilledPoly(u32* status, T* block, Fill fill) {
  u32 local = VO_OK;
  u32* s = status ? status : &local;
  if (*s != VO_OK || !block) return nullptr;
  *s = fill(block);
  if (*s != VO_OK) Kill(block);
  return block;
}

// L_(k+1) = ((2k + 1 + alpha - x) L_k - (k + alpha) L_(k-1))/(k + 1) from L_0 = 1 and
// L_1 = 1 + alpha - x, calling visit(k, L_k) for k = 1 .. n.
template <typename Visit>
void LaguerreRecurrence(f64 x, u64 n, f64 alpha, Visit visit) {
  f64 previous = 1.0, current = 1.0 + alpha - x;
  visit(1, current);
  for (u64 k = 1; k < n; ++k) {
    const f64 kk = static_cast<f64>(k);
    const f64 next = ((2.0 * kk + 1.0 + alpha - x) * current - (kk + alpha) * previous) / (kk + 1.0);
    previous = current;
    current = next;
    visit(k + 1, current);
  }
}

// sum_k c_k x^k with c_k = (-1)^k C(n + alpha, n - k)/k!, every term from the one before by
// the ratio -(n - k + 1) x/(k (k + alpha)); for alpha = -m (1 <= m <= n) the terms below m
// vanish and the m-th is (-x)^m/m!. Also the sum of the terms' magnitudes.
void LaguerrePowerForm(f64 x, u64 n, f64 alpha, f64* sum, f64* magnitude) {
  f64 t = 1.0;
  for (u64 j = 1; j <= n; ++j) t *= (static_cast<f64>(j) + alpha) / static_cast<f64>(j);
  f64 s = t, b = rAbs(t);
  for (u64 k = 1; k <= n; ++k) {
    const f64 kk = static_cast<f64>(k);
    if (kk + alpha == 0.0) {
      t = 1.0;
      for (u64 i = 1; i <= k; ++i) t *= -x / static_cast<f64>(i);
      s = 0.0;
      b = 0.0;
    } else {
      t *= -static_cast<f64>(n - k + 1) * x / (kk * (kk + alpha));
    }
    s += t;
    b += rAbs(t);
  }
  *sum = s;
  *magnitude = b;
}

}  // namespace

// Up to degree 7 the three-term recurrence. Above it, inside (-1, 1), T_n(x) = cos(n t) with
// n t = n pi/2 - n asin(x), the quarter turns taken exactly: the error stays at what rounding x
// itself would cause, where the halving below multiplies it by up to 4 at each of its log2(n)
// levels. Outside, the degree is halved through T_2m = 2 T_m^2 - 1 and
// T_(2m+1) = 2 T_m T_(m+1) - x, where every T_m grows and the relative error only adds up.
VO_API f64 rChebyshevT(f64 x, u64 n) {
  if (n == 0) return 1.0;
  if (n <= 7) {
    f64 previous = 1.0, current = x;
    for (u64 k = 1; k < n; ++k) {
      const f64 next = 2.0 * x * current - previous;
      previous = current;
      current = next;
    }
    return OverflowedPower(current, x, n);
  }
  if (rAbs(x) < 1.0) {
    const f64 phase = static_cast<f64>(n) * rAsin(x);
    switch (n % 4) {
      case 0: return rCos(phase);
      case 1: return rSin(phase);
      case 2: return -rCos(phase);
      default: return -rSin(phase);
    }
  }
  const u64 m = n / 2;
  const f64 tm = rChebyshevT(x, m);
  if (n % 2 == 0) return 2.0 * tm * tm - 1.0;
  return 2.0 * tm * rChebyshevT(x, m + 1) - x;
}

VO_API f64 rChebyshevU(f64 x, u64 n) {
  if (n == 0) return 1.0;
  return OverflowedPower(ChebyshevUByRecurrence(x, n), x, n);
}

VO_API f64 rChebyshevTA(f64 x, u64 n) {
  if (n == 0) return x;
  if (n == 1) return x * x / 2.0;
  const f64 nn = static_cast<f64>(n);
  const f64 upper = rChebyshevT(x, n + 1) / (nn + 1.0);
  // Where T_(n+1) overflows, T_(n-1) may too, and inf - inf would hide the infinity that leads.
  if (std::isinf(upper)) return upper;
  return (upper - rChebyshevT(x, n - 1) / (nn - 1.0)) / 2.0;
}

VO_API f64 rChebyshevUA(f64 x, u64 n) { return rChebyshevT(x, n + 1) / (static_cast<f64>(n) + 1.0); }

VO_API f64 rChebyshevTD(f64 x, u64 n) {
  const f64 x2 = x * x;
  switch (n) {
    case 0: return 0.0;
    case 1: return 1.0;
    case 2: return 4.0 * x;
    case 3: return 12.0 * x2 - 3.0;
    case 4: return (32.0 * x2 - 16.0) * x;
    case 5: return (80.0 * x2 - 60.0) * x2 + 5.0;
    default: return static_cast<f64>(n) * rChebyshevU(x, n - 1);
  }
}

// Above degree 5 the derivative of the recurrence, U'_(k+1) = 2 U_k + 2x U'_k - U'_(k-1):
// the closed form (x U_n - (n + 1) T_(n+1))/(1 - x^2) loses every digit as x nears +-1 and
// is 0/0 there, where the derivative is n (n + 1)(n + 2)/3 (times (-1)^(n+1) at -1).
VO_API f64 rChebyshevUD(f64 x, u64 n) {
  const f64 x2 = x * x;
  switch (n) {
    case 0: return 0.0;
    case 1: return 2.0;
    case 2: return 8.0 * x;
    case 3: return 24.0 * x2 - 4.0;
    case 4: return (64.0 * x2 - 24.0) * x;
    case 5: return (160.0 * x2 - 96.0) * x2 + 6.0;
    default: break;
  }
  f64 u0 = 1.0, u1 = 2.0 * x, d0 = 0.0, d1 = 2.0;
  for (u64 k = 1; k < n; ++k) {
    const f64 u2 = 2.0 * x * u1 - u0;
    const f64 d2 = 2.0 * u1 + 2.0 * x * d1 - d0;
    u0 = u1;
    u1 = u2;
    d0 = d1;
    d1 = d2;
  }
  return OverflowedPower(d1, x, n - 1);
}

VO_API f64 rChebyshevTRoot(u64 k, u64 n) {
  if (k >= n) return ___NAN;
  // pi/2 - pi (k + 1/2)/n = pi (n - 2k - 1)/(2n)
  const f64 numerator = static_cast<f64>(n - 1 - k) - static_cast<f64>(k);
  return rSin(kPi * (numerator / (2.0 * static_cast<f64>(n))));
}

VO_API f64 rChebyshevURoot(u64 k, u64 n) {
  if (k >= n) return ___NAN;
  // pi/2 - pi (k + 1)/(n + 1) = pi (n - 2k - 1)/(2(n + 1))
  const f64 numerator = static_cast<f64>(n - 1 - k) - static_cast<f64>(k);
  return rSin(kPi * (numerator / (2.0 * (static_cast<f64>(n) + 1.0))));
}

VO_API f64 rChebyshevTSeries(f64 x, const f64* c, u64 n) { return ChebyshevSeries(x, c, n, 1.0); }
VO_API f64 rChebyshevUSeries(f64 x, const f64* c, u64 n) { return ChebyshevSeries(x, c, n, 2.0); }

// Next to 0 the Taylor polynomial of (1 - x^2)^(-1/2); elsewhere the two square roots of
// 1 - |x| and 1 + |x|, both formed without rounding.
VO_API f64 rChebyshevWeight(f64 x) {
  const f64 a = rAbs(x);
  if (a > 1.0) return ___NAN;
  const f64 x2 = x * x;
  if (x2 < ___Root4EpsReal) return 1.0 + x2 * (0.5 + x2 * (0.375 + x2 * 0.3125));
  return 1.0 / rSqrt(1.0 - a) / rSqrt(1.0 + a);
}

VO_API ErrorCode rChebyshevTFillPoly(u64 n, f64* c) { return FillChebyshevPoly<f64>(n, c, 1.0); }
VO_API ErrorCode rChebyshevUFillPoly(u64 n, f64* c) { return FillChebyshevPoly<f64>(n, c, 2.0); }
VO_API ErrorCode rChebyshevTFillPolyIQ(u64 n, i64* c) { return FillChebyshevPoly<i64>(n, c, 1); }
VO_API ErrorCode rChebyshevUFillPolyIQ(u64 n, i64* c) { return FillChebyshevPoly<i64>(n, c, 2); }

VO_API f64* rChebyshevTNewPoly(u32* status, u64 n) {
  return NewFilledPoly(status, NewRealPoly(status, n), [n](f64* c) { return rChebyshevTFillPoly(n, c); });
}

VO_API f64* rChebyshevUNewPoly(u32* status, u64 n) {
  return NewFilledPoly(status, NewRealPoly(status, n), [n](f64* c) { return rChebyshevUFillPoly(n, c); });
}

VO_API i64* rChebyshevTNewPolyIQ(u32* status, u64 n) {
  return NewFilledPoly(status, NewIntegerPoly(status, n), [n](i64* c) { return rChebyshevTFillPolyIQ(n, c); });
}

VO_API i64* rChebyshevUNewPolyIQ(u32* status, u64 n) {
  return NewFilledPoly(status, NewIntegerPoly(status, n), [n](i64* c) { return rChebyshevUFillPolyIQ(n, c); });
}

// The recurrence loses digits where its terms are much larger than the polynomial: at small x,
// and for alpha below -1 almost everywhere. There the power form sum c_k x^k, its terms formed
// by their ratios, is used instead while it cancels less (its terms summed in magnitude stay
// within 64 times the sum, or 1000 times below alpha = -1, where the recurrence is the worse
// of the two); otherwise the recurrence. Far below alpha = -3 both lose digits.
VO_API f64 rLaguerrePolynomial(f64 x, u64 n, f64 alpha) {
  if (n == 0) return 1.0;
  f64 sum = 0.0, magnitude = 0.0;
  LaguerrePowerForm(x, n, alpha, &sum, &magnitude);
  const f64 cancellation = alpha <= -1.0 ? 1000.0 : 64.0;
  if (magnitude <= cancellation * rAbs(sum)) return sum;
  f64 value = 1.0;
  LaguerreRecurrence(x, n, alpha, [&](u64, f64 lk) { value = lk; });
  return value;
}

VO_API f64 rLaguerrePolyD(f64 x, u64 n, f64 alpha) {
  if (n == 0) return 0.0;
  return -rLaguerrePolynomial(x, n - 1, alpha + 1.0);
}

// c_k = (-1)^k C(n + alpha, n - k)/k!: c_0 as the product of (j + alpha)/j, then the ratio
// c_k/c_(k-1) = -(n - k + 1)/(k (k + alpha)). For alpha = -m (1 <= m <= n) that ratio is 0/0
// at k = m: the coefficients below m vanish and c_m = (-1)^m/m!, after which the ratio
// holds again.
VO_API ErrorCode rLaguerreFillPoly(u64 n, f64* c, f64 alpha) {
  if (!c) return VO_ERR_MISSING_OUTPUT;
  f64 c0 = 1.0;
  for (u64 j = 1; j <= n; ++j) c0 *= (static_cast<f64>(j) + alpha) / static_cast<f64>(j);
  c[0] = c0;
  for (u64 k = 1; k <= n; ++k) {
    const f64 kk = static_cast<f64>(k);
    if (kk + alpha == 0.0) {
      f64 ck = k % 2 == 0 ? 1.0 : -1.0;
      for (u64 i = 2; i <= k; ++i) ck /= static_cast<f64>(i);
      for (u64 i = 0; i < k; ++i) c[i] = 0.0;
      c[k] = ck;
      continue;
    }
    c[k] = -c[k - 1] * static_cast<f64>(n - k + 1) / (kk * (kk + alpha));
  }
  return VO_OK;
}

VO_API f64* rLaguerreNewPoly(u32* status, u64 n, f64 alpha) {
  return NewFilledPoly(status, NewRealPoly(status, n), [n, alpha](f64* c) { return rLaguerreFillPoly(n, c, alpha); });
}

VO_API f64 rLaguerreSeries(f64 x, const f64* c, u64 n, f64 alpha) {
  if (!c) return ___NAN;
  f64 sum = c[0];
  if (n == 0) return sum;
  LaguerreRecurrence(x, n, alpha, [&](u64 k, f64 lk) { sum += c[k] * lk; });
  return sum;
}

VO_API f64 rCosNFromCos(f64 c, u64 n) {
  if (rAbs(c) > 1.0) return ___NAN;
  if (n == 0) return 1.0;
  return rChebyshevT(c, n);
}

VO_API f64 rSinNDivSinFromCos(f64 c, u64 n) {
  if (rAbs(c) > 1.0) return ___NAN;
  if (n == 0) return 0.0;
  if (n == 1) return 1.0;
  return rChebyshevU(c, n - 1);
}
