#include "scalar/powers_roots.h"

#include "runtime/cmath_names.h"
#include "runtime/special_reals.h"

namespace {
// Between the polynomials next to 0 and |x| = 1 the quotients (root(1 + x) - 1)/x are
// formed from the identities r - 1 = x/(r + 1) for r^2 = 1 + x and
// r - 1 = x/(r^2 + r + 1) for r^3 = 1 + x, which do not cancel.
constexpr f64 kCancellationBand = 1.0;
bool InCancellationBand(f64 ax) { return ax >= 0.001 && ax < kCancellationBand; }
}  // namespace

VO_API f64 rSqrt(f64 x) { return c_Sqrt(x); }
VO_API f64 rSqrtA(f64 x) { return 0.6666666666666666 * x * c_Sqrt(x); }
VO_API f64 rSqrtD(f64 x) { return 0.5 / c_Sqrt(x); }

VO_API f64 rSqrtT1(f64 x) {
  const f64 ax = rAbs(x);
  if (ax < 1e-6) return 0.5 + x * (-0.125 + x * (0.0625 - 0.0390625 * x));
  if (ax < 0.001)
    return 0.5 + x * (-0.125 + x * (0.0625 + x * (-0.0390625 + x * (0.02734375 + x * (-0.0205078125 + x * 0.01611328125)))));
  if (InCancellationBand(ax)) return 1 / (rSqrt(1 + x) + 1);
  return (rSqrt(1 + x) - 1) / x;
}

VO_API f64 rSqrt1DivBplusAxA(f64 x, f64 b, f64 a) {
  if (a == 0) return b < 0 ? ___NAN : x / c_Sqrt(b);
  const f64 radicand = a * x + b;
  if (radicand < 0) return ___NAN;
  return 2 * c_Sqrt(radicand) / a;
}

VO_API f64 rCbrt(f64 x) { return c_Cbrt(x); }

VO_API f64 rCbrtA(f64 x) {
  const f64 c = c_Cbrt(x);
  return 0.75 * (c * c) * (c * c);
}

VO_API f64 rCbrtD(f64 x) {
  const f64 c = c_Cbrt(x);
  return 0.3333333333333333 / (c * c);
}

VO_API f64 rCbrtT1(f64 x) {
  const f64 ax = rAbs(x);
  if (ax < 1e-6) return 0.3333333333333333 + x * (-0.1111111111111111 + x * (0.06172839506172839 - 0.0411522633744856 * x));
  if (ax < 0.001)
    return 0.3333333333333333 +
           x * (-0.1111111111111111 +
                x * (0.06172839506172839 +
                     x * (-0.0411522633744856 +
                          x * (0.03017832647462277 + x * (-0.023472031702484377 + x * 0.019001168521058782)))));
  if (InCancellationBand(ax)) {
    const f64 c = rCbrt(1 + x);
    return 1 / (c * c + c + 1);
  }
  return (rCbrt(1 + x) - 1) / x;
}

VO_API f64 rRoot(f64 x, u64 n) {
  if (n == 0) return ___NAN;
  if (n == 1) return x;
  return rPow(x, 1.0 / static_cast<f64>(n));
}

VO_API f64 rSignedPower(f64 x, f64 y) { return x < 0 ? -rPow(-x, y) : rPow(x, y); }
VO_API f64 riAbsPower(f64 x, i64 n) { return riPower(rAbs(x), n); }
VO_API f64 riSignedPower(f64 x, i64 n) { return x < 0 ? -riPower(-x, n) : riPower(x, n); }

namespace vo {

f64 PowerOfRational(f64 x, u64 j, u64 k) {
  constexpr f64 kLn2 = 0.6931471805599453;
  constexpr u64 kExactProductLimit = u64{1} << 52;  // e j stays an exact i64 below this
  if (j == 0) return 1.0;
  if (j >= kExactProductLimit || k >= kExactProductLimit)
    return c_Exp(static_cast<f64>(j) / static_cast<f64>(k) * c_Log(x));
  i32 e = 0;
  const f64 m = c_Frexp(x, &e);  // x = m 2^e, m in [0.5, 1)
  const i64 n = static_cast<i64>(e) * static_cast<i64>(j);
  const i64 kk = static_cast<i64>(k);
  i64 q = n / kk;
  i64 r = n - q * kk;
  if (r < 0) {
    r += kk;
    q -= 1;
  }
  // x^(j/k) = m^(j/k) 2^(r/k) 2^q with j ln m / k in [-ln 2, 0] and r ln 2 / k in [0, ln 2).
  const f64 argument = (static_cast<f64>(j) * c_Log(m) + static_cast<f64>(r) * kLn2) / static_cast<f64>(k);
  const f64 scaled = c_Exp(argument);
  constexpr i64 kExponentReach = 2200;  // beyond this, 2^q is 0 or infinite for any scaled value
  if (q > kExponentReach) return kPlsInf;
  if (q < -kExponentReach) return 0.0;
  return c_Ldexp(scaled, static_cast<i32>(q));
}

}  // namespace vo
