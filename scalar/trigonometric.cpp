#include "scalar/trigonometric.h"

#include <array>

#include "runtime/cmath_names.h"
#include "scalar/exp_log.h"
#include "scalar/plane_geometry.h"
#include "runtime/special_reals.h"

namespace {

constexpr f64 kPi = 3.141592653589793;
constexpr f64 kHalfPi = 1.5707963267948966;

// Between the short series next to 0 (|x| < 0.001) and |x| = 1, tan x - x and 1 - cos x
// formed directly lose up to a third of their digits; this band uses forms that do not
// cancel.
bool InCancellationBand(f64 ax) { return ax >= 0.001 && ax < 1.0; }

// (sin x - x cos x)/x^3 = sum over k >= 1 of (-1)^(k+1) 2k x^(2k-2)/(2k+1)!, in z = x^2.
// For |x| < 1 the first omitted term (k = 12) lies far below the rounding of the sum.
constexpr std::array<f64, 11> SinMinusXCosCoefficients() {
  std::array<f64, 11> c{};
  f64 factorial = 6.0;  // (2k + 1)! for k = 1
  for (int k = 1; k <= 11; ++k) {
    if (k > 1) factorial *= (2.0 * k) * (2.0 * k + 1);
    c[k - 1] = (k % 2 ? 2.0 * k : -2.0 * k) / factorial;
  }
  return c;
}
constexpr std::array<f64, 11> kSinMinusXCos = SinMinusXCosCoefficients();

f64 SinMinusXCosOverCube(f64 z) {
  f64 s = 0.0;
  for (int k = 10; k >= 0; --k) s = kSinMinusXCos[k] + z * s;
  return s;
}

}  // namespace

VO_API f64 rSin(f64 x) { return c_Sin(x); }
VO_API f64 rCos(f64 x) { return c_Cos(x); }
VO_API f64 rTan(f64 x) { return c_Tan(x); }
VO_API f64 rSec(f64 x) { return 1 / rCos(x); }

VO_API f64 rTanD(f64 x) {
  const f64 t = rTan(x);
  return 1 + t * t;
}

VO_API f64 rTanA(f64 x) { return -rLog(rAbs(rCos(x))); }

VO_API f64 rTanT3(f64 x) {
  const f64 a = rAbs(x);
  if (a >= kHalfPi) return ___NAN;
  const f64 a2 = a * a;
  if (a < 0.001) return 0.3333333333333333 + a2 * (0.13333333333333333 + a2 * 0.05396825396825397);
  // tan a - a = (sin a - a cos a)/cos a
  if (InCancellationBand(a)) return SinMinusXCosOverCube(a2) / rCos(a);
  return (rTan(a) - a) / (a * a2);
}

VO_API f64 rCosT2(f64 x) {
  const f64 a = rAbs(x);
  const f64 a2 = a * a;
  if (a < 0.001) return 0.5 + a2 * (-0.041666666666666664 + a2 * 0.001388888888888889);
  if (InCancellationBand(a)) {
    // 1 - cos a = 2 sin^2(a/2)
    const f64 half = 0.5 * a;
    const f64 q = rSin(half) / half;
    return 0.5 * q * q;
  }
  return (1 - rCos(a)) / a / a;
}

VO_API f64 rCosT1(f64 x) { return x * rCosT2(x); }
VO_API f64 rHsinc(f64 x) { return -rCosT1(x); }

VO_API f64 rSinc(f64 x) {
  const f64 a = rAbs(x);
  if (a < 0.001) return 1 + a * a * (-0.16666666666666666 + 0.008333333333333333 * a * a);
  return rSin(a) / a;
}

VO_API f64 rSincNormalized(f64 x) { return rSinc(kPi * x); }

VO_API f64 rAsin(f64 x) { return c_Asin(x); }
VO_API f64 rAtan(f64 x) { return c_Atan(x); }

VO_API f64 rAcos(f64 x) {
  if (x >= 0) return x > 1 ? ___NAN : c_Acos(x);
  if (x < 0) return -x > 1 ? ___NAN : kPi - c_Acos(-x);
  return c_Acos(x);  // NaN
}

VO_API f64 rAtanD(f64 x) { return 1 / (1 + x * x); }

// The angle of the line through the origin and (x, y), so (x, y) and (-x, -y) give the same
// angle in [-pi/2, pi/2].
VO_API f64 rAtanXY(f64 x, f64 y) {
  // A missing coordinate gives no angle; the tests below would otherwise all fail and
  // report 0.
  if (x != x || y != y) return ___NAN;
  if (x < 0) {
    x = -x;
    y = -y;
  }
  const f64 ay = rAbs(y);
  if (!(x + ay > x)) return 0.0;
  if (x + ay > ay) return rAtan(y / x);
  return y < 0 ? -kHalfPi : kHalfPi;
}

// Unlike the usual two-argument arc tangent, a zero y of either sign counts as not negative,
// so the negative x axis is always at +pi.
VO_API f64 rAzimuth(f64 x, f64 y) {
  if (x < 0) return (y < 0 ? -kPi : kPi) - rAtanXY(-x, y);
  return rAtanXY(x, y);
}

VO_API f64 rAcotanXY(f64 x, f64 y) { return rAtanXY(y, x); }

namespace {

// Shared steps of rAcosXR and rAsinXR: the ratio x/r is taken as 1 when it exceeds 1, and a
// negative x is reflected afterwards by `reflect`.
template <typename Inverse, typename Reflect>
f64 AngleFromRatio(f64 x, f64 r, f64 angle_at_one, Inverse inverse, Reflect reflect) {
  if (r < 0) {
    x = -x;
    r = -r;
  }
  const bool reflected = x < 0;
  if (reflected) x = -x;
  f64 angle;
  if (x > r) {
    angle = angle_at_one;
  } else {
    if (r == 0) return ___NAN;
    angle = inverse(x / r);
  }
  return reflected ? reflect(angle) : angle;
}

}  // namespace

VO_API f64 rAcosXR(f64 x, f64 r) {
  return AngleFromRatio(x, r, 0.0, rAcos, [](f64 angle) { return kPi - angle; });
}

VO_API f64 rAsinXR(f64 x, f64 r) {
  return AngleFromRatio(x, r, kHalfPi, rAsin, [](f64 angle) { return -angle; });
}

VO_API f64 rAcosXY(f64 x, f64 y) { return rAcosXR(x, rHypot(x, y)); }
VO_API f64 rAsinXY(f64 x, f64 y) { return rAsinXR(y, rHypot(x, y)); }

VO_API f64 rSinh(f64 x) { return c_Sinh(x); }
VO_API f64 rTanh(f64 x) { return c_Tanh(x); }
VO_API f64 rCosh(f64 x) { return 0.5 * (rExp(x) + rExp(-x)); }
VO_API f64 rSech(f64 x) { return 2 / (rExp(x) + rExp(-x)); }
VO_API f64 rAsinh(f64 x) { return c_Asinh(x); }
VO_API f64 rAcosh(f64 x) { return c_Acosh(x); }
VO_API f64 rAtanh(f64 x) { return c_Atanh(x); }

VO_API f64 rCoshNRatio(f64 x, u64 n) { return rCosh(x) / rCosh(static_cast<f64>(n) * x); }
VO_API f64 rSinhNRatio(f64 x, u64 n) { return rSinh(x) / rSinh(static_cast<f64>(n) * x); }
