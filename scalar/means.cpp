#include "scalar/means.h"

#include "runtime/cmath_names.h"
#include "scalar/powers_roots.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

bool IsFinite(f64 x) { return !IsNaN(x); }
bool EitherNaN(f64 a, f64 b) { return a != a || b != b; }
bool OppositeSigns(f64 a, f64 b) { return (a < 0 && b > 0) || (a > 0 && b < 0); }

// The two values ordered by magnitude, signs kept.
struct ByMagnitude {
  f64 larger, smaller;
};
ByMagnitude OrderByMagnitude(f64 a, f64 b) { return rAbs(a) >= rAbs(b) ? ByMagnitude{a, b} : ByMagnitude{b, a}; }

// t^q for t in [0, 1] and q >= 0 (0^0 = 1).
f64 PowerOfFraction(f64 t, f64 q) {
  if (q == 0) return 1.0;
  if (t == 0) return 0.0;
  return c_Exp(q * c_Log(t));
}

// The largest loop count the arithmetic-geometric means can need: each step at least squares
// the relative gap once it is below 1, and 2^-1074 to 1 closes within a dozen steps.
constexpr int kAgmStepCap = 64;

}  // namespace

VO_API f64 rMeanA(f64 a, f64 b) {
  const f64 s = a + b;
  if (IsNaN(s) && IsFinite(a) && IsFinite(b)) return 0.5 * a + 0.5 * b;  // a + b overflowed
  return 0.5 * s;
}

VO_API f64 rMeanG(f64 a, f64 b) {
  if (OppositeSigns(a, b)) return ___NAN;
  const f64 p = a * b;
  constexpr f64 kSmallestNormal = 0x1p-1022;
  if (p >= kSmallestNormal && p <= kMaxReal) return c_Sqrt(p);
  // The product overflowed or underflowed (or a value is 0, infinite or NaN).
  return c_Sqrt(rAbs(a)) * c_Sqrt(rAbs(b));
}

VO_API f64 rMeanH(f64 a, f64 b) {
  if (a == 0 || b == 0) return 0.0;
  const f64 m = rMeanA(a, b);
  if (OppositeSigns(a, b) && rAbs(m) < kMinReal) return ___NAN;
  // a b / m as (larger / m) smaller: the quotient lies in [1, 2] for equal signs, so neither
  // step overflows or underflows unless the mean itself does.
  const ByMagnitude v = OrderByMagnitude(a, b);
  return (v.larger / m) * v.smaller;
}

VO_API f64 rMeanH2(f64 a, f64 b) {
  if (a == 0 || b == 0) return 0.0;
  const ByMagnitude v = OrderByMagnitude(rAbs(a), rAbs(b));
  const f64 r = v.smaller / v.larger;
  return v.smaller * c_Sqrt(2.0 / (1.0 + r * r));
}

VO_API f64 rMeanRms(f64 a, f64 b) {
  if (EitherNaN(a, b)) return a + b;
  const ByMagnitude v = OrderByMagnitude(rAbs(a), rAbs(b));
  if (v.larger == 0 || !IsFinite(v.larger)) return v.larger;
  const f64 r = v.smaller / v.larger;
  return v.larger * c_Sqrt(0.5 * (1.0 + r * r));
}

VO_API f64 rMeanHero(f64 a, f64 b) {
  const f64 arithmetic = rMeanA(a, b), geometric = rMeanG(a, b);
  const f64 s = 2.0 * arithmetic + geometric;
  if (IsNaN(s) && IsFinite(arithmetic) && IsFinite(geometric))
    return 2.0 * (arithmetic / 3.0) + geometric / 3.0;
  return s / 3.0;
}

VO_API f64 rMeanHeroK(f64 a, f64 b, u64 k) {
  if (k == 0) return ___NAN;
  if (k == 1) return rMeanA(a, b);
  if (k == 2) return rMeanHero(a, b);
  if (!IsFinite(a) || !IsFinite(b)) return a + b;
  // Scaled by a power of 2 so that the sum of k + 1 values cannot overflow.
  i32 e = 0;
  c_Frexp(rAbs(a) >= rAbs(b) ? a : b, &e);
  a = c_Ldexp(a, -e);
  b = c_Ldexp(b, -e);
  const f64 x = rAbs(a), y = rAbs(b);
  f64 s = a + b;
  if (x != 0 && y != 0)
    for (u64 i = 1; i < k; ++i) s += PowerOfRational(x, i, k) * PowerOfRational(y, k - i, k);
  return c_Ldexp(s / (static_cast<f64>(k) + 1.0), e);
}

// M_p = s ((1 + u)/2)^(1/p) with s the larger magnitude for p > 0 (the smaller for p < 0) and
// u = t^p <= 1 for the ratio t of the other value to s. (1 + u)/2 and its logarithm are formed
// through expm1 and log1p, so an order p next to 0 gives the geometric mean, not 1.
VO_API f64 rMeanHoelder(f64 a, f64 b, f64 p) {
  if (p == 0) return rMeanG(a, b);
  if (EitherNaN(a, b) || p != p) return a + b + p;
  const ByMagnitude v = OrderByMagnitude(rAbs(a), rAbs(b));
  if (!IsFinite(p)) return p > 0 ? v.larger : v.smaller;  // the maximum and the minimum
  const f64 s = p > 0 ? v.larger : v.smaller;
  if (s == 0 || !IsFinite(s)) return s;
  const f64 t = p > 0 ? v.smaller / v.larger : v.larger / v.smaller;
  const f64 pl = (t == 0 || !IsFinite(t)) ? kMnsInf : p * c_Log(t);
  const f64 w = c_Log1p(0.5 * c_Expm1(pl));
  return s * c_Exp(w / p);
}

VO_API f64 rMeanHoelderI(f64 a, f64 b, i64 n) {
  switch (n) {
    case -2: return rMeanH2(a, b);
    case -1: return rMeanH(a, b);
    case 0: return rMeanG(a, b);
    case 1: return rMeanA(a, b);
    case 2: return rMeanRms(a, b);
    default: break;
  }
  if (EitherNaN(a, b)) return a + b;
  const ByMagnitude v = OrderByMagnitude(a, b);
  if (v.larger == 0) return 0.0;
  const f64 r = v.smaller / v.larger;
  // (a^n + b^n)/2 = L^n (1 + r^n)/2 with L the larger value, or S^-m (1 + r^m)/2 with the
  // smaller S for n = -m; the root of |(1 + r^n)/2| is formed from its logarithm.
  if (n > 0) {
    const f64 q = 0.5 * (1.0 + ruPower(r, static_cast<u64>(n)));
    return rAbs(v.larger) * c_Exp(c_Log(rAbs(q)) / static_cast<f64>(n));
  }
  if (v.smaller == 0) return 0.0;
  const u64 m = u64{0} - static_cast<u64>(n);
  const f64 q = 0.5 * (1.0 + ruPower(r, m));
  return rAbs(v.smaller) * c_Exp(-c_Log(rAbs(q)) / static_cast<f64>(m));
}

// L_p = s (1 + t w)/(1 + w) with w = t^(p-1) for p >= 1, and s (v + t)/(1 + v) with
// v = t^(1-p) for p < 1, where s is the larger magnitude and t <= 1 the ratio of the other.
VO_API f64 rMeanLehmer(f64 a, f64 b, f64 p) {
  if (p == 0) return rMeanH(a, b);
  if (EitherNaN(a, b) || p != p) return a + b + p;
  const ByMagnitude v = OrderByMagnitude(rAbs(a), rAbs(b));
  if (v.larger == 0) return 0.0;
  if (!IsFinite(v.larger)) return p > 0 ? v.larger : v.smaller;
  const f64 t = v.smaller / v.larger;
  if (p >= 1) {
    const f64 w = PowerOfFraction(t, p - 1);
    return v.larger * ((1.0 + t * w) / (1.0 + w));
  }
  const f64 u = PowerOfFraction(t, 1 - p);
  return v.larger * ((u + t) / (1.0 + u));
}

VO_API f64 rMeanLehmerI(f64 a, f64 b, i64 n) {
  if (n == 0) return rMeanH(a, b);
  if (n == 1) return rMeanA(a, b);
  if (EitherNaN(a, b)) return a + b;
  const ByMagnitude v = OrderByMagnitude(a, b);
  if (v.larger == 0) return 0.0;
  const f64 r = v.smaller / v.larger;
  // Numerator and denominator share the factor L^(n-1) (n >= 2) or S^(-m-1) (n = -m), which
  // cancels: no power of a value is formed.
  if (n >= 2) {
    const u64 m = static_cast<u64>(n);
    return v.larger * ((1.0 + ruPower(r, m)) / (1.0 + ruPower(r, m - 1)));
  }
  if (v.smaller == 0) return 0.0;
  const u64 m = u64{0} - static_cast<u64>(n);
  return v.smaller * ((1.0 + ruPower(r, m)) / (1.0 + ruPower(r, m + 1)));
}

// The arithmetic-geometric means take the geometric step as sqrt(a) sqrt(b) and the
// arithmetic one as a/2 + b/2: neither a b nor a + b can overflow or underflow, whatever the
// ratio of the two values.
VO_API f64 rMeanAGM(f64 a, f64 b) {
  if (EitherNaN(a, b)) return a + b;
  if (a < 0 || b < 0) return ___NAN;
  if (b > a) {
    const f64 t = a;
    a = b;
    b = t;
  }
  if (b == 0) return 0.0;
  if (!IsFinite(a)) return a;
  for (int step = 0; step < kAgmStepCap && a - b > a * k5Eps; ++step) {
    const f64 next = 0.5 * a + 0.5 * b;
    b = c_Sqrt(a) * c_Sqrt(b);
    a = next;
  }
  return 0.5 * a + 0.5 * b;
}

VO_API f64 rMeanMAGM(f64 a, f64 b) {
  if (EitherNaN(a, b)) return a + b;
  if (a < 0 || b < 0) return ___NAN;
  f64 x = a > b ? a : b, y = a > b ? b : a;
  if (y == 0) return 0.0;
  if (!IsFinite(x)) return x;
  f64 z = 0.0;
  for (int step = 0; step < kAgmStepCap && x - y > x * k5Eps; ++step) {
    const f64 r = c_Sqrt(x - z) * c_Sqrt(y - z);
    const f64 next_x = 0.5 * x + 0.5 * y;
    y = z + r;
    z = z - r;
    x = next_x;
  }
  return 0.5 * x + 0.5 * y;
}
