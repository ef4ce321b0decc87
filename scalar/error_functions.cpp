#include "scalar/error_functions.h"

#include <cmath>

#include "runtime/cmath_names.h"
#include "runtime/special_reals.h"

namespace {

constexpr f64 k2DivSqrtPi = 1.1283791670955126;
constexpr f64 k1DivSqrtPi = 0.5641895835477563;
constexpr f64 k4DivSqrtPi = 2.256758334191025;
constexpr f64 kHalfSqrtPi = 0.886226925452758;

// A(z) of erfc(z) ~ A(z) for z >= 0, absolute error below 1.5e-7.
f64 FastErfc(f64 z) {
  const f64 t = 1.0 / (1.0 + 0.3275911 * z);
  return t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429)))) *
         std::exp(-z * z);
}

// From here on e^(x^2) erfc(x) comes from the continued fraction
//   sqrt(pi) e^(x^2) erfc(x) = 1/(x + K),  K = (1/2)/(x + 1/(x + (3/2)/(x + 2/(x + ...)))),
// evaluated from a depth that is enough for double precision at x.
constexpr f64 kFractionStart = 2.0;

int FractionDepth(f64 x) {
  if (x < 3.0) return 64;
  if (x < 4.0) return 44;
  if (x < 6.0) return 28;
  if (x < 10.0) return 18;
  return 12;
}

f64 FractionTail(f64 x) {
  f64 t = 0.0;
  for (int k = FractionDepth(x); k >= 1; --k) t = 0.5 * k / (x + t);
  return t;
}

// The inverse error function of single precision for 0 <= x < 1.
f64 ErfInvSingle(f64 x) {
  const f64 w = -std::log((1.0 + x) * (1.0 - x));
  f64 p;
  if (w < 5.0) {
    const f64 v = w - 2.5;
    p = 1.50140941 +
        v * (0.246640727 +
             v * (-0.00417768164 +
                  v * (-0.00125372503 +
                       v * (0.00021858087 +
                            v * (-4.39150654e-6 + v * (-3.5233877e-6 + v * (3.43273939e-7 + v * 2.81022636e-8)))))));
  } else {
    const f64 v = std::sqrt(w) - 3.0;
    p = 2.83297682 +
        v * (1.00167406 +
             v * (0.00943887047 +
                  v * (-0.0076224613 +
                       v * (0.00573950773 +
                            v * (-0.00367342844 + v * (0.00134934322 + v * (0.000100950558 - v * 0.000200214257)))))));
  }
  return p * x;
}

// The root of erf(y) = x polished by Halley's iteration from the polynomial's value. With
// f = erf(y) - x, f' = (2/sqrt(pi)) e^(-y^2) and f''/f' = -2y, so y := y - d/(1 + y d), d = f/f'.
// From x = 1/2 on, f is taken as q - erfc(y) with q = 1 - x, exact there: erfc keeps the digits
// that erf(y) - x would cancel away towards x = 1, so the root is found to double precision up
// to the last double below 1. From a few units in 1e-7 one step leaves rounding; the next one
// confirms it.
constexpr f64 kErfcFrom = 0.5;

f64 ErfInvPolished(f64 x, f64 y) {
  const bool fromErfc = x >= kErfcFrom;
  const f64 q = 1.0 - x;
  for (int i = 0; i < 8; ++i) {
    const f64 f = fromErfc ? q - std::erfc(y) : std::erf(y) - x;
    const f64 d = kHalfSqrtPi * vo::ExpSquareTimes(y, f);
    const f64 step = d / (1.0 + y * d);
    y -= step;
    if (!(std::fabs(step) > 0x1p-52 * y)) break;
  }
  return y;
}

// The fast form keeps the polynomial where it was made, up to |x| = 1 - 1e-7; beyond it the
// polynomial is outside its range and its value is only the start of the polishing.
constexpr f64 kErfInvTailStart = 1.0 - 1e-7;

f64 ErfInvFastPositive(f64 x) {
  const f64 y = ErfInvSingle(x);
  return x > kErfInvTailStart ? ErfInvPolished(x, y) : y;
}

f64 ErfInvPositive(f64 x) { return ErfInvPolished(x, ErfInvSingle(x)); }

// The inverse on (-1, 1) from its positive half; NaN and |x| >= 1 give ___NAN.
template <f64 (*kPositive)(f64)>
f64 OddInverse(f64 x) {
  if (std::isnan(x) || x >= 1.0 || x <= -1.0) return ___NAN;
  return x < 0.0 ? -kPositive(-x) : kPositive(x);
}

f64 OverflowToNaN(f64 v) { return std::isfinite(v) ? v : ___NAN; }

}  // namespace

namespace vo {

f64 ExpSquareTimes(f64 x, f64 c) {
  const f64 hi = x * x;
  const f64 lo = std::fma(x, x, -hi);
  // e^hi may overflow where c e^hi does not: split it in two halves then.
  if (hi > 700.0) {
    const f64 half = std::exp(0.5 * hi);
    return (c * (1.0 + lo) * half) * half;
  }
  return c * std::exp(hi) * (1.0 + lo);
}

f64 ExpMinusSquareTimes(f64 x, f64 c) {
  const f64 hi = x * x;
  const f64 lo = std::fma(x, x, -hi);
  return c * std::exp(-hi) * (1.0 - lo);
}

f64 ScaledErfc(f64 x) {
  if (x >= kFractionStart) return k1DivSqrtPi / (x + FractionTail(x));
  return ExpSquareTimes(x, std::erfc(x));
}

}  // namespace vo

VO_API f64 rErf(f64 x) { return c_Erf(x); }
VO_API f64 rErfc(f64 x) { return c_Erfc(x); }

VO_API f64 rErfFast(f64 x) { return x >= 0.0 ? 1.0 - FastErfc(x) : -(1.0 - FastErfc(-x)); }
VO_API f64 rErfcFast(f64 x) { return x >= 0.0 ? FastErfc(x) : 2.0 - FastErfc(-x); }

VO_API f64 rErfInv(f64 x) { return OddInverse<ErfInvPositive>(x); }
VO_API f64 rErfInvFast(f64 x) { return OddInverse<ErfInvFastPositive>(x); }

VO_API f64 rErfA(f64 x) { return vo::ExpMinusSquareTimes(x, k1DivSqrtPi) + x * std::erf(x); }

// From 2 on x erfc(x) and e^(-x^2)/sqrt(pi) agree in all but their last few digits; their
// difference is -e^(-x^2) K/(sqrt(pi) (x + K)) with the continued fraction's K.
VO_API f64 rErfcA(f64 x) {
  if (x >= kFractionStart) {
    const f64 k = FractionTail(x);
    return -vo::ExpMinusSquareTimes(x, k1DivSqrtPi * k / (x + k));
  }
  return x * std::erfc(x) - vo::ExpMinusSquareTimes(x, k1DivSqrtPi);
}

VO_API f64 rErfD(f64 x) { return vo::ExpMinusSquareTimes(x, k2DivSqrtPi); }
VO_API f64 rErfD2(f64 x) { return vo::ExpMinusSquareTimes(x, -k4DivSqrtPi * x); }
VO_API f64 rErfcD(f64 x) { return vo::ExpMinusSquareTimes(x, -k2DivSqrtPi); }
VO_API f64 rErfcD2(f64 x) { return vo::ExpMinusSquareTimes(x, k4DivSqrtPi * x); }

VO_API f64 rErfi(f64 x) { return OverflowToNaN(vo::ExpSquareTimes(x, k2DivSqrtPi * rDawson(x))); }
VO_API f64 rErfiD(f64 x) { return OverflowToNaN(vo::ExpSquareTimes(x, k2DivSqrtPi)); }
VO_API f64 rErfiD2(f64 x) { return OverflowToNaN(vo::ExpSquareTimes(x, k4DivSqrtPi * x)); }

// For x < 0, e^(x^2) erfc(x) = 2 e^(x^2) - e^(x^2) erfc(-x), a sum without cancellation.
VO_API f64 rFaddeevaIw(f64 x) {
  if (std::isnan(x)) return ___NAN;
  if (x >= 0.0) return vo::ScaledErfc(x);
  return OverflowToNaN(vo::ExpSquareTimes(x, 2.0) - vo::ScaledErfc(-x));
}

// From 2 on, 2 x e^(x^2) erfc(x) - 2/sqrt(pi) = -(2/sqrt(pi)) K/(x + K).
VO_API f64 rFaddeevaIwD(f64 x) {
  if (std::isnan(x)) return ___NAN;
  if (x >= kFractionStart) {
    const f64 k = FractionTail(x);
    return -k2DivSqrtPi * k / (x + k);
  }
  return 2.0 * x * rFaddeevaIw(x) - k2DivSqrtPi;
}

VO_API f64 rHilbertTransformOfGaussian(f64 x) { return k2DivSqrtPi * rDawson(x); }
