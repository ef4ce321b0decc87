#include "complex/complex_elementary.h"

#include <cmath>

#include "runtime/special_reals.h"
#include "scalar/exp_log.h"
#include "scalar/factorials.h"
#include "scalar/gamma.h"
#include "scalar/plane_geometry.h"
#include "scalar/powers_roots.h"
#include "scalar/series_coefficients.h"
#include "scalar/trigonometric.h"

using namespace vo;

namespace {

constexpr f64 kPi = 3.141592653589793;
constexpr f64 kHalfPi = 1.5707963267948966;
constexpr f64 kLn2 = 0.6931471805599453;
constexpr f64 kTwoPiOverThree = 2.0943951023931953;

// Adds 2 pi k to an imaginary part; branch 0 adds nothing, so a -0 keeps its sign.
f64 OnBranch(f64 angle, i64 k) { return k == 0 ? angle : angle + 2.0 * kPi * static_cast<f64>(k); }


// ---- Inverse sine and cosine ---------------------------------------------------------------
// Both come from one evaluation for x, y >= 0, after Hull, Fairgrieve and Tang: with
// r = |z + 1|, s = |z - 1|, A = (r + s)/2 and B = x/A, asin z = asin B + i ln(A + sqrt(A^2 - 1))
// and acos z = acos B - i (the same logarithm). Where B is near 1 or A near 1 those forms
// cancel; there the real part comes from an arc tangent and the logarithm from log1p of A - 1,
// each assembled from sums of positive terms only.
struct InverseSineParts {
  f64 asinRe;  // real part of asin(x + iy), in [0, pi/2]
  f64 acosRe;  // real part of acos(x + iy), in [0, pi/2]
  f64 im;      // asin(x + iy) = asinRe + i im, acos(x + iy) = acosRe - i im
};

constexpr f64 kBcross = 0.6417;
constexpr f64 kAcross = 1.5;
// Beyond it asin z = pi/2 - i log(2z) to within 1/(4|z|^2), far below the rounding.
constexpr f64 kLargeArgument = 0x1p28;
// Below it y^2 leaves the normal range and the imaginary part is y/sqrt(1 - x^2) to rounding.
constexpr f64 kTinyImaginary = 0x1p-511;

InverseSineParts InverseSineOnRealAxis(f64 x) {
  if (x <= 1.0) return {std::asin(x), std::acos(x), 0.0};
  const f64 am1 = x - 1.0, root = std::sqrt(am1 * (x + 1.0));
  const f64 acosh = x <= kAcross ? std::log1p(am1 + root) : std::log(x + root);
  return {kHalfPi, 0.0, acosh};
}

InverseSineParts InverseSineParts1stQuadrant(f64 x, f64 y) {
  if (x > kLargeArgument || y > kLargeArgument) {
    return {std::atan2(x, y), std::atan2(y, x), LogModulus(x, y) + kLn2};
  }
  if (y == 0.0) return InverseSineOnRealAxis(x);
  const f64 xp1 = x + 1.0, xm1 = x - 1.0;
  const f64 r = std::hypot(xp1, y), s = std::hypot(xm1, y);
  const f64 A = 0.5 * (r + s), B = x / A;
  const f64 y2 = y * y;
  InverseSineParts parts;
  if (B <= kBcross) {
    parts.asinRe = std::asin(B);
    parts.acosRe = std::acos(B);
  } else if (x <= 1.0) {
    // A - x, formed without cancellation; its root over x is the cotangent of asinRe.
    const f64 d = std::sqrt(0.5 * (A + x) * (y2 / (r + xp1) + (s + (1.0 - x))));
    parts.asinRe = std::atan(x / d);
    parts.acosRe = std::atan(d / x);
  } else {
    const f64 apx = A + x;
    const f64 d = y * std::sqrt(0.5 * (apx / (r + xp1) + apx / (s + xm1)));
    parts.asinRe = std::atan(x / d);
    parts.acosRe = std::atan(d / x);
  }
  if (x < 1.0 && y < kTinyImaginary) {
    parts.im = y / std::sqrt((1.0 - x) * (1.0 + x));
  } else if (A <= kAcross) {
    // A - 1 as a sum of positive terms.
    const f64 am1 = x < 1.0 ? 0.5 * (y2 / (r + xp1) + y2 / (s + (1.0 - x))) : 0.5 * (y2 / (r + xp1) + (s + xm1));
    parts.im = std::log1p(am1 + std::sqrt(am1 * (A + 1.0)));
  } else {
    parts.im = std::log(A + std::sqrt((A - 1.0) * (A + 1.0)));
  }
  return parts;
}

bool HasNaN(COMPLEX z) { return std::isnan(z.re) || std::isnan(z.im); }

// ---- Inverse hyperbolic tangent ------------------------------------------------------------
// For x, y >= 0: atanh z = ln((1 + z)/(1 - z))/2, its real part as log1p(4x/|1 - z|^2)/4 and its
// imaginary part as the angle of (1 - x^2 - y^2, 2y) halved, both free of the cancellation of
// the quotient next to 0. Far out atanh z = 1/z + i pi/2 to rounding.
COMPLEX InverseTanhParts1stQuadrant(f64 x, f64 y) {
  if (x > kLargeArgument || y > kLargeArgument) return COMPLEX(ComplexReciprocal(COMPLEX(x, y)).re, kHalfPi);
  const f64 h = std::hypot(1.0 - x, y);
  // Next to the branch point 1 the squared distance leaves the normal range.
  const f64 re = h < 0x1p-500 ? 0.25 * std::log(4.0 * x) - 0.5 * std::log(h) : 0.25 * std::log1p(4.0 * x / (h * h));
  const f64 im = 0.5 * std::atan2(2.0 * y, (1.0 - x) * (1.0 + x) - y * y);
  return COMPLEX(re, im);
}

// ---- Hyperbolic tangent --------------------------------------------------------------------
// Kahan's form: with t = tan y, b = 1 + t^2, s = sinh x and r = sqrt(1 + s^2),
// tanh(x + iy) = (b r s + i t)/(1 + b s^2), which neither overflows nor cancels; beyond
// |x| = 22 the real part is +-1 to rounding and the imaginary part 4 sin y cos y e^(-2|x|).
COMPLEX KahanTanh(f64 x, f64 y) {
  if (std::fabs(x) > 22.0) {
    const f64 e = std::exp(-std::fabs(x));
    return COMPLEX(std::copysign(1.0, x), 4.0 * std::sin(y) * std::cos(y) * e * e);
  }
  const f64 t = std::tan(y), b = 1.0 + t * t, s = std::sinh(x);
  const f64 r = std::sqrt(1.0 + s * s), d = 1.0 + b * s * s;
  return COMPLEX((b * r) * s / d, t / d);
}

// ---- Derivatives of the logarithm ----------------------------------------------------------
// (-1)^(m-1) (m-1)!/z^m as the product of the factors -j/z, one rounding each, with the scale
// kept apart as a power of 2 so that no partial product leaves the range; only the result
// overflows or underflows. Orders beyond the loop go through the logarithm of Gamma.
constexpr u64 kProductOrders = 4096;

COMPLEX LogDerivative(COMPLEX z, u64 m) {
  if (m > kProductOrders) {
    const COMPLEX magnitude = ComplexExp(rGammaLn(static_cast<f64>(m)) - static_cast<f64>(m) * ComplexLog(z, 0));
    return (m % 2 == 0) ? -magnitude : magnitude;
  }
  const COMPLEX r = ComplexReciprocal(z);
  COMPLEX d = r;
  int scale = 0;
  for (u64 j = 1; j < m; ++j) {
    d = -static_cast<f64>(j) * (d * r);
    const f64 size = std::fmax(std::fabs(d.re), std::fabs(d.im));
    if (size > 0.0 && std::isfinite(size)) {
      const int e = std::ilogb(size);
      d = COMPLEX(std::ldexp(d.re, -e), std::ldexp(d.im, -e));
      scale += e;
    }
  }
  return COMPLEX(std::ldexp(d.re, scale), std::ldexp(d.im, scale));
}

COMPLEX LogAntiderivative(COMPLEX z, u64 m, i64 k) {
  const COMPLEX L = ComplexLog(z, k);
  switch (m) {
    case 1: return (L - 1.0) * z;
    case 2: return (0.5 * (L - 1.5)) * z * z;
    case 3: return (0.16666666666666666 * (L - 1.8333333333333333)) * z * z * z;
    default: return (L - rHarmonicNumber(m)) * ComplexPowerOverFactorial(z, m);
  }
}

// The magnitude of a signed order as the unsigned 32-bit count the orders are taken as.
u32 OrderOf(i64 n) {
  const u64 magnitude = n < 0 ? u64{0} - static_cast<u64>(n) : static_cast<u64>(n);
  return static_cast<u32>(magnitude);
}

// |x|^(1/n) from x = m 2^e with e = q n + r as m^(1/n) 2^(r/n) 2^q: each factor carries about
// one rounding, where pow(x, 1/n) loses ln|x|/n units through the rounding of 1/n.
f64 RootOfMagnitude(f64 a, u64 n) {
  if (n == 2) return std::sqrt(a);
  if (n == 3) return std::cbrt(a);
  const f64 inverse = 1.0 / static_cast<f64>(n);
  if (a == 0.0 || !std::isfinite(a) || n > (u64{1} << 62)) return std::pow(a, inverse);
  int e = 0;
  const f64 mantissa = std::frexp(a, &e);
  const i64 order = static_cast<i64>(n);
  i64 q = e / order, r = e % order;
  if (r < 0) {
    r += order;
    q -= 1;
  }
  return std::ldexp(std::pow(mantissa, inverse) * std::exp2(static_cast<f64>(r) * inverse), static_cast<int>(q));
}

// r^x with the conventions of rPow (1 for a negligible exponent, the largest double for an
// overflow, ___MinReal for an underflow, 0 included) and the accuracy of the C library's pow,
// which rPow's e^(x ln r) does not keep once |x ln r| is large.
f64 ModulusPower(f64 r, f64 x) {
  if (1.0 + x == 1.0) return 1.0;
  const f64 t = x * std::log(r);
  if (t > kLnMaxReal) return kMaxReal;
  if (t < kLnMinReal) return kMinReal;
  return std::pow(r, x);
}

bool IsZero(COMPLEX z) { return z.re == 0.0 && z.im == 0.0; }

// z^w = e^(w log z); 0^w is 0 for Re w > 0 and undefined otherwise.
COMPLEX PowerByLogarithm(COMPLEX z, COMPLEX w) {
  if (IsZero(z) && w.re > 0.0) return ComplexZero;
  return ComplexExp(w * ComplexLog(z, 0));
}

}  // namespace

// ---- Helpers -------------------------------------------------------------------------------

COMPLEX vo::ComplexReciprocal(COMPLEX z) {
  const f64 a = z.re, b = z.im;
  // 1/0 is infinite, approached along the real axis from the side of the zero's sign.
  if (a == 0.0 && b == 0.0) return COMPLEX(std::copysign(kPlsInf, a), std::copysign(0.0, -b));
  if (std::fabs(a) >= std::fabs(b)) {
    const f64 r = b / a, d = a + b * r;
    return COMPLEX(1.0 / d, -r / d);
  }
  const f64 r = a / b, d = a * r + b;
  return COMPLEX(r / d, -1.0 / d);
}

// One rounding per factor; the partial products |z|^j/j! rise while j < |z| and fall after,
// so none overflows where the result does not unless m exceeds |z| > 700.
COMPLEX vo::ComplexPowerOverFactorial(COMPLEX z, u64 m) {
  COMPLEX p = ComplexOne;
  for (u64 j = 1; j <= m; ++j) p = (p * z) / static_cast<f64>(j);
  return p;
}

f64 vo::SignedArg(COMPLEX z) { return std::atan2(z.im, z.re); }

f64 vo::LogModulus(f64 x, f64 y) {
  f64 big = std::fabs(x), small = std::fabs(y);
  if (std::isinf(big) || std::isinf(small)) return kPlsInf;
  if (std::isnan(big) || std::isnan(small)) return ___NAN;
  if (big < small) std::swap(big, small);
  if (big == 0.0) return ___NAN;
  // Next to the unit circle: ln|z| = log1p((big - 1)(big + 1) + small^2)/2, where big - 1 is
  // exact.
  if (big >= 0.5 && big <= 2.0) return 0.5 * std::log1p((big - 1.0) * (big + 1.0) + small * small);
  // Elsewhere scaled by a power of 2 into [0.5, 1), so the modulus neither overflows nor loses
  // digits as a subnormal; the scale returns as a multiple of ln 2.
  int e = 0;
  std::frexp(big, &e);
  const f64 h = std::hypot(std::ldexp(big, -e), std::ldexp(small, -e));
  return std::log(h) + static_cast<f64>(e) * kLn2;
}

// ---- Value forms ---------------------------------------------------------------------------

COMPLEX vo::ComplexExp(COMPLEX z) { return rExp(z.re) * COMPLEX(rCos(z.im), rSin(z.im)); }

// e^x cos y - 1 = expm1(x) cos y - 2 sin^2(y/2): neither term cancels next to 0.
COMPLEX vo::ComplexExpm1(COMPLEX z) {
  if (!(z.re <= kLnMaxReal)) return ComplexExp(z) - 1.0;
  const f64 h = std::sin(0.5 * z.im);
  return COMPLEX(std::expm1(z.re) * std::cos(z.im) - 2.0 * h * h, rExp(z.re) * std::sin(z.im));
}

COMPLEX vo::ComplexLog(COMPLEX z, i64 k) { return COMPLEX(LogModulus(z.re, z.im), OnBranch(SignedArg(z), k)); }

// Next to 0: ln|1 + z| = log1p(x (2 + x) + y^2)/2 and the angle of (1 + x, y); farther out
// 1 + z carries no more rounding than z.
COMPLEX vo::ComplexLog1p(COMPLEX z, i64 k) {
  if (cAbs(&z) >= 0.5) return ComplexLog(1.0 + z, k);
  const f64 x = z.re, y = z.im;
  return COMPLEX(0.5 * std::log1p(x * (2.0 + x) + y * y), OnBranch(std::atan2(y, 1.0 + x), k));
}

COMPLEX vo::ComplexSin(COMPLEX z) { return COMPLEX(rSin(z.re) * rCosh(z.im), rCos(z.re) * rSinh(z.im)); }
COMPLEX vo::ComplexCos(COMPLEX z) { return COMPLEX(rCos(z.re) * rCosh(z.im), -(rSin(z.re) * rSinh(z.im))); }
COMPLEX vo::ComplexSinh(COMPLEX z) { return COMPLEX(rSinh(z.re) * rCos(z.im), rCosh(z.re) * rSin(z.im)); }
COMPLEX vo::ComplexCosh(COMPLEX z) { return COMPLEX(rCosh(z.re) * rCos(z.im), rSinh(z.re) * rSin(z.im)); }

COMPLEX vo::ComplexTanh(COMPLEX z) { return KahanTanh(z.re, z.im); }

// tan z = -i tanh(iz).
COMPLEX vo::ComplexTan(COMPLEX z) {
  const COMPLEX t = KahanTanh(-z.im, z.re);
  return COMPLEX(t.im, -t.re);
}

COMPLEX vo::ComplexCot(COMPLEX z) { return ComplexReciprocal(ComplexTan(z)); }
COMPLEX vo::ComplexCoth(COMPLEX z) { return ComplexReciprocal(ComplexTanh(z)); }

// asin is odd and real on the real axis; the signs of x and y carry over.
COMPLEX vo::ComplexAsin(COMPLEX z) {
  if (HasNaN(z)) return ComplexNaN;
  const InverseSineParts p = InverseSineParts1stQuadrant(std::fabs(z.re), std::fabs(z.im));
  return COMPLEX(std::copysign(p.asinRe, z.re), std::copysign(p.im, z.im));
}

// acos(-z) = pi - acos z and acos(conj z) = conj acos z.
COMPLEX vo::ComplexAcos(COMPLEX z) {
  if (HasNaN(z)) return ComplexNaN;
  const InverseSineParts p = InverseSineParts1stQuadrant(std::fabs(z.re), std::fabs(z.im));
  return COMPLEX(std::signbit(z.re) ? kPi - p.acosRe : p.acosRe, std::signbit(z.im) ? p.im : -p.im);
}

// asinh z = -i asin(iz).
COMPLEX vo::ComplexAsinh(COMPLEX z) {
  if (HasNaN(z)) return ComplexNaN;
  const InverseSineParts p = InverseSineParts1stQuadrant(std::fabs(z.im), std::fabs(z.re));
  return COMPLEX(std::copysign(p.im, z.re), std::copysign(p.asinRe, z.im));
}

// acosh z = +-i acos z, the sign that makes the real part non-negative; the imaginary part
// follows the sign of y.
COMPLEX vo::ComplexAcosh(COMPLEX z) {
  if (HasNaN(z)) return ComplexNaN;
  const InverseSineParts p = InverseSineParts1stQuadrant(std::fabs(z.re), std::fabs(z.im));
  const f64 angle = std::signbit(z.re) ? kPi - p.acosRe : p.acosRe;
  return COMPLEX(p.im, std::copysign(angle, z.im));
}

COMPLEX vo::ComplexAtanh(COMPLEX z) {
  if (HasNaN(z)) return ComplexNaN;
  const COMPLEX p = InverseTanhParts1stQuadrant(std::fabs(z.re), std::fabs(z.im));
  return COMPLEX(std::copysign(p.re, z.re), std::copysign(p.im, z.im));
}

// atan z = -i atanh(iz).
COMPLEX vo::ComplexAtan(COMPLEX z) {
  if (HasNaN(z)) return ComplexNaN;
  const COMPLEX p = InverseTanhParts1stQuadrant(std::fabs(z.im), std::fabs(z.re));
  return COMPLEX(std::copysign(p.im, z.re), std::copysign(p.re, z.im));
}

// The argument divided by 3 and turned by the branch: k modulo 3 with its sign, 1 the
// principal root, 2 one turn of +120 degrees, 0 and the negative remainders -120 degrees.
COMPLEX vo::ComplexCbrt(COMPLEX z, i64 k) {
  f64 angle = 0.3333333333333333 * SignedArg(z);
  const i64 r = k % 3;
  if (r == 2) {
    angle += kTwoPiOverThree;
  } else if (r != 1) {
    angle -= kTwoPiOverThree;
  }
  return ComplexPolar(rCbrt(cAbs(&z)), angle);
}

COMPLEX vo::ComplexRealRoot(f64 x, u64 n, u64 k) {
  if (n == 0) return ComplexNaN;
  if (x == 0.0) return ComplexZero;
  if (n == 1) return COMPLEX(x, 0.0);
  k %= n;
  const f64 nf = static_cast<f64>(n);
  f64 angle = 2.0 * kPi * static_cast<f64>(k) / nf;
  if (x < 0.0) angle += kPi / nf;
  return ComplexPolar(RootOfMagnitude(rAbs(x), n), angle);
}

// ---- Exports -------------------------------------------------------------------------------

VO_API COMPLEX* ccExp(COMPLEX* z) { return ReplaceBy(z, ComplexExp); }
VO_API COMPLEX* ccExpm1(COMPLEX* z) { return ReplaceBy(z, ComplexExpm1); }
VO_API COMPLEX* ccLog(COMPLEX* z, i64 k) {
  return ReplaceBy(z, [k](COMPLEX v) { return ComplexLog(v, k); });
}
VO_API COMPLEX* ccLog1p(COMPLEX* z, i64 k) {
  return ReplaceBy(z, [k](COMPLEX v) { return ComplexLog1p(v, k); });
}
VO_API COMPLEX* ccLogA(COMPLEX* z, i64 k) {
  return ReplaceBy(z, [k](COMPLEX v) { return v * (ComplexLog(v, k) - 1.0); });
}
VO_API COMPLEX* ccLogD(COMPLEX* z) { return ReplaceBy(z, ComplexReciprocal); }

VO_API COMPLEX* ccLogAD(COMPLEX* z, i64 n, i64 k) {
  return ReplaceBy(z, [n, k](COMPLEX v) {
    const u32 m = OrderOf(n);
    if (n > 0) return m == 0 ? ComplexLog(v, 0) : LogDerivative(v, m);
    return m == 0 ? ComplexLog(v, k) : LogAntiderivative(v, m, k);
  });
}

VO_API COMPLEX* ccSin(COMPLEX* z) { return ReplaceBy(z, ComplexSin); }
VO_API COMPLEX* ccCos(COMPLEX* z) { return ReplaceBy(z, ComplexCos); }
VO_API COMPLEX* ccTan(COMPLEX* z) { return ReplaceBy(z, ComplexTan); }
VO_API COMPLEX* ccCot(COMPLEX* z) { return ReplaceBy(z, ComplexCot); }
VO_API COMPLEX* ccSinh(COMPLEX* z) { return ReplaceBy(z, ComplexSinh); }
VO_API COMPLEX* ccCosh(COMPLEX* z) { return ReplaceBy(z, ComplexCosh); }
VO_API COMPLEX* ccTanh(COMPLEX* z) { return ReplaceBy(z, ComplexTanh); }
VO_API COMPLEX* ccCoth(COMPLEX* z) { return ReplaceBy(z, ComplexCoth); }

VO_API COMPLEX* ccAsin(COMPLEX* z) { return ReplaceBy(z, ComplexAsin); }
VO_API COMPLEX* ccAcos(COMPLEX* z) { return ReplaceBy(z, ComplexAcos); }
VO_API COMPLEX* ccAtan(COMPLEX* z) { return ReplaceBy(z, ComplexAtan); }
VO_API COMPLEX* ccAsinh(COMPLEX* z) { return ReplaceBy(z, ComplexAsinh); }
VO_API COMPLEX* ccAcosh(COMPLEX* z) { return ReplaceBy(z, ComplexAcosh); }
VO_API COMPLEX* ccAtanh(COMPLEX* z) { return ReplaceBy(z, ComplexAtanh); }
// acot z = atan(1/z) and acoth z = atanh(1/z); the reciprocal's signed zeros pick the side
// of the cut on [-i, i] and [-1, 1].
VO_API COMPLEX* ccAcot(COMPLEX* z) {
  return ReplaceBy(z, [](COMPLEX v) { return ComplexAtan(ComplexReciprocal(v)); });
}
VO_API COMPLEX* ccAcoth(COMPLEX* z) {
  return ReplaceBy(z, [](COMPLEX v) { return ComplexAtanh(ComplexReciprocal(v)); });
}

VO_API COMPLEX* ccSqrt(COMPLEX* z, u64 k) {
  return ReplaceBy(z, [k](COMPLEX v) { return ComplexSqrt(v, k); });
}
VO_API COMPLEX* ccSqrtA(COMPLEX* z, u64 k) {
  return ReplaceBy(z, [k](COMPLEX v) { return (2.0 / 3.0) * v * ComplexSqrt(v, k); });
}
VO_API COMPLEX* ccSqrtD(COMPLEX* z, u64 k) {
  return ReplaceBy(z, [k](COMPLEX v) {
    const COMPLEX d = (0.5 / rSqrt(cAbs(&v))) * ComplexExpI(-0.5 * SignedArg(v));
    return (k & 1) ? -d : d;
  });
}

VO_API COMPLEX* ccCbrt(COMPLEX* z, i64 k) {
  return ReplaceBy(z, [k](COMPLEX v) { return ComplexCbrt(v, k); });
}
VO_API COMPLEX* ccCbrtA(COMPLEX* z, i64 k) {
  return ReplaceBy(z, [k](COMPLEX v) { return 0.75 * v * ComplexCbrt(v, k); });
}
VO_API COMPLEX* ccCbrtD(COMPLEX* z, i64 k) {
  return ReplaceBy(z, [k](COMPLEX v) {
    const COMPLEX r = ComplexReciprocal(ComplexCbrt(v, k));
    return (1.0 / 3.0) * r * r;
  });
}

VO_API COMPLEX* ccrSqrt(COMPLEX* z, f64 x, u64 k) {
  return ReplaceBy(z, [x, k](COMPLEX) {
    const COMPLEX root = x >= 0.0 ? COMPLEX(rSqrt(x), 0.0) : COMPLEX(0.0, rSqrt(-x));
    return (k & 1) ? -root : root;
  });
}
VO_API COMPLEX* ccrCbrt(COMPLEX* z, f64 x, u64 k) {
  return ReplaceBy(z, [x, k](COMPLEX) { return ComplexRealRoot(x, 3, k); });
}
VO_API COMPLEX* ccrRoot(COMPLEX* z, f64 x, u64 n, u64 k) {
  return ReplaceBy(z, [x, n, k](COMPLEX) { return ComplexRealRoot(x, n, k); });
}

VO_API COMPLEX* ccPower(COMPLEX* z, const COMPLEX* w) {
  const COMPLEX exponent = w ? *w : ComplexNaN;
  return ReplaceBy(z, [exponent](COMPLEX v) { return PowerByLogarithm(v, exponent); });
}
VO_API COMPLEX* ccrPower(COMPLEX* z, f64 x) {
  return ReplaceBy(z, [x](COMPLEX v) { return PowerByLogarithm(v, COMPLEX(x, 0.0)); });
}
VO_API COMPLEX* cciPower(COMPLEX* z, i64 n) {
  return ReplaceBy(z, [n](COMPLEX v) { return ComplexPowerI(v, n); });
}
VO_API COMPLEX* cciArgPower(COMPLEX* z, i64 n) {
  return ReplaceBy(z, [n](COMPLEX v) { return riPower(cAbs(&v), n - 1) * v; });
}
VO_API COMPLEX* ccrArgPower(COMPLEX* z, f64 x) {
  return ReplaceBy(z, [x](COMPLEX v) { return ModulusPower(cAbs(&v), x - 1.0) * v; });
}

VO_API COMPLEX* ccRootOfUnity(COMPLEX* z, u64 n, u64 k) {
  return ReplaceBy(z, [n, k](COMPLEX) {
    if (n <= 1) return ComplexOne;
    return ComplexExpI(2.0 * kPi * static_cast<f64>(k % n) / static_cast<f64>(n));
  });
}
VO_API COMPLEX* ccRootOfMinusOne(COMPLEX* z, u64 n, u64 k) {
  return ReplaceBy(z, [n, k](COMPLEX) {
    if (n == 0) return ComplexOne;
    if (n == 1) return ComplexMinusOne;
    return ComplexExpI(kPi * (2.0 * static_cast<f64>(k % n) + 1.0) / static_cast<f64>(n));
  });
}
VO_API COMPLEX* ccUnity(COMPLEX* z, f64 t) {
  return ReplaceBy(z, [t](COMPLEX) { return ComplexExpI(t); });
}
VO_API COMPLEX* ccMagArg(COMPLEX* z, f64 r, f64 t) {
  return ReplaceBy(z, [r, t](COMPLEX) { return ComplexPolar(r, t); });
}

VO_API f64 ciAbsPower(const COMPLEX* z, i64 n) {
  if (n == 0) return 1.0;
  return n == 1 ? cAbs(z) : riPower(cAbs(z), n);
}
VO_API f64 crAbsPower(const COMPLEX* z, f64 x) {
  if (x == 0.0) return 1.0;
  return x == 1.0 ? cAbs(z) : ModulusPower(cAbs(z), x);
}
