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
