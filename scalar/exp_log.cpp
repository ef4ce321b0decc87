#include "scalar/exp_log.h"

#include <array>

#include "runtime/cmath_names.h"
#include "scalar/safe_arith.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

constexpr f64 kLn2 = 0.6931471805599453;
constexpr f64 kLn10 = 2.302585092994046;
constexpr f64 kLog10Of2 = 0.3010299956639812;
constexpr f64 kLog10OfE = 0.4342944819032518;

// Beyond the short polynomials next to 0 and up to |x| = 1, e^x - 1 and ln(1 + x) formed
// directly lose up to half their digits to cancellation (e^x - 1 - x all but 26 bits at
// |x| = 2^-13); this band is served by forms without cancellation instead.
constexpr f64 kCancellationBand = 1.0;

// 1/(k + 2)! for k = 0..17: the Taylor coefficients of (e^x - 1 - x)/x^2. For |x| < 1 the
// first omitted term is below 1/20! of a sum of at least 0.36.
constexpr std::array<f64, 18> ExpT2Coefficients() {
  std::array<f64, 18> c{};
  f64 factorial = 1.0;
  for (int k = 0; k < 18; ++k) {
    factorial *= k + 2;  // exact: 19! still fits the 53-bit mantissa times a power of 2
    c[k] = 1.0 / factorial;
  }
  return c;
}
constexpr std::array<f64, 18> kExpT2 = ExpT2Coefficients();

f64 ExpT2Series(f64 x) {
  f64 s = 0.0;
  for (int k = 17; k >= 0; --k) s = kExpT2[k] + x * s;
  return s;
}

bool InCancellationBand(f64 ax, f64 from) { return ax >= from && ax < kCancellationBand; }

}  // namespace

VO_API f64 rExp(f64 x) {
  if (x > kLnMaxReal) return ___NAN;
  if (x < kLnMinReal) return 0.0;
  return c_Exp(x);
}

VO_API f64 rExp2(f64 x) { return c_Exp2(x); }

VO_API f64 rExpM1(f64 x) {
  const f64 ax = rAbs(x);
  if (ax < kEps) return x;
  if (ax < kSqrtEps) return x * (1 + x * (0.5 + x * 0.16666666666666666));
  if (ax < kRoot4Eps)
    return x * (1 + x * (0.5 + x * (0.16666666666666666 + x * (0.041666666666666664 + x * 0.008333333333333333))));
  if (InCancellationBand(ax, kRoot4Eps)) return x * (1 + x * ExpT2Series(x));
  return rExp(x) - 1;
}

VO_API f64 rExpT1(f64 x) {
  const f64 ax = rAbs(x);
  if (ax < kEps) return 1.0;
  if (ax < kSqrtEps) return 1 + x * (0.5 + x * 0.16666666666666666);
  if (ax < kRoot4Eps)
    return 1 + x * (0.5 + x * (0.16666666666666666 + x * (0.041666666666666664 + x * 0.008333333333333333)));
  if (InCancellationBand(ax, kRoot4Eps)) return 1 + x * ExpT2Series(x);
  return (rExp(x) - 1) / x;
}

VO_API f64 rExpT2(f64 x) {
  const f64 ax = rAbs(x);
  if (ax < kEps) return 0.5;
  if (ax < kSqrtEps) return 0.5 + x * 0.16666666666666666;
  if (ax < kRoot4Eps) return 0.5 + x * (0.16666666666666666 + x * (0.041666666666666664 + x * 0.008333333333333333));
  if (InCancellationBand(ax, kRoot4Eps)) return ExpT2Series(x);
  return (rExp(x) - 1 - x) / x / x;
}

// Horner's scheme from the highest term: s = 1 + (x/k) s for k = n .. 1. Terms beyond
// k = 2|x| + 64 fall geometrically below the rounding of the sum, so a huge n stops there
// instead of looping for the whole order.
VO_API f64 rExpt(f64 x, u64 n) {
  if (n == 0) return 1.0;
  if (n == 1) return 1 + x;
  if (x != x) return x;
  if (rAbs(x) == kPlsInf) return (x > 0 || n % 2 == 0) ? kPlsInf : kMnsInf;  // the top term rules
  const f64 last_useful = 2 * rAbs(x) + 64;
  if (last_useful < 18446744073709551616.0 && static_cast<f64>(n) > last_useful) n = static_cast<u64>(last_useful);
  f64 s = 1.0;
  for (u64 k = n; k >= 1; --k) s = 1 + (x / static_cast<f64>(k)) * s;
  return s;
}

// e^(|x| - 1) with the sign of x: the 1 is subtracted inside the exponential.
VO_API f64 rExpSym(f64 x) { return x < 0 ? -rExp(-x - 1) : rExp(x - 1); }
VO_API f64 rExpSym10(f64 x) { return x < 0 ? -rExp(-x * kLn10 - 1) : rExp(x * kLn10 - 1); }

VO_API f64 rLog2(f64 x) {
  if (x <= kMinReal) return ___NAN;
  return c_Log2(x);
}

VO_API f64 rLog(f64 x) { return kLn2 * rLog2(x); }
VO_API f64 rLog10(f64 x) { return kLog10Of2 * rLog2(x); }
VO_API f64 rLog1p(f64 x) { return c_Log1p(x); }

VO_API f64 rLogT1(f64 x) {
  const f64 ax = rAbs(x);
  if (ax < kRoot4Eps) return 1 + x * (-0.5 + x * (0.3333333333333333 - 0.25 * x));
  if (ax < 0.001)
    return 1 + x * (-0.5 + x * (0.3333333333333333 +
                                x * (-0.25 + x * (0.2 + x * (-0.16666666666666666 + x * 0.14285714285714285)))));
  // ln(1 + x) with 1 + x rounded first would carry an error of eps/|x| relative.
  if (InCancellationBand(ax, 0.001)) return rLog1p(x) / x;
  return rLog(1 + x) / x;
}

VO_API f64 rLogSym(f64 x) { return x < 0 ? -rLog1p(-x) : rLog1p(x); }
VO_API f64 rLogSym10(f64 x) { return kLog10OfE * rLogSym(x); }

VO_API f64 rLogInBase(f64 x, f64 b) {
  const f64 log_b = rLog2(b);
  if (rIsNAN(log_b)) return log_b;
  return rLog2(x) / log_b;
}

VO_API f64 rLogRatio(f64 x, f64 b) {
  if (b == 1) return ___NAN;
  return rLogInBase(x, b);
}

// x ln x - x, written x (ln x - 1) so that it reaches +inf at +inf rather than inf - inf.
// The plain logarithm serves here: the antiderivative is defined down to 0, the smallest
// subnormals included, where rLog would give NaN.
VO_API f64 rLogA(f64 x) {
  if (x < 0) return ___NAN;
  if (x == 0) return 0.0;
  return x * (c_Log(x) - 1);
}

VO_API f64 rLogD(f64 x) { return rSafeInv(x); }
VO_API f64 rFrexp(f64 x, i32* e) { return c_Frexp(x, e); }
VO_API f64 rLdexp(f64 x, i32 e) { return c_Ldexp(x, e); }
