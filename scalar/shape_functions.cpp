/*
 * Evaluates scalar profiles built on the Lorentzian factor 1/(1 + u^2), with private helpers for
 * the factor itself, the Gaussian transform with its cut-off, one-sided taper shapes, a
 * cancellation-free soft step and an odd extension. Most G forms pass an L value through
 * GaussianFromLorentzian. Compound forms call simpler ones: bumps go through rSoftEdgedRectL,
 * relative thresholds through rThresholdL, and the two-bound tapers feed the lower taper's result
 * to the upper one. No state is kept between calls.
 */
#include "scalar/shape_functions.h"

#include "runtime/cmath_names.h"
#include "scalar/exp_log.h"
#include "runtime/special_reals.h"

namespace {

// Cut-off for rBumpG's inner transform and for rSoftStepDownG, which has no cut parameter.
constexpr f64 kDefaultCut = 0.01;

f64 Lorentzian(f64 u) { return 1.0 / (1.0 + u * u); }

// 2^((y - 1)/y) for y >= cut, else 0: the cut keeps a tiny y from blowing up the quotient.
f64 GaussianFromLorentzian(f64 y, f64 cut) {
  if (y < cut) return 0.0;
  // y = 0.5 gives (0.5 - 1)/0.5 = -1, so 2^-1 = 0.5; y = 1 gives 1, so heights 1 and 1/2 are kept.
  return rExp(0.6931471805599453 * (y - 1) / y);
}

// The taper shapes for x >= 0; the exported forms extend them as odd functions.
f64 LoBoundTaperPositive(f64 x, f64 lo, f64 k) {
  // Example lo = 1, k = 2: t = 2; x = 1 gives u = 0.5 and 1 + 0.25 = 1.25; x = 0 gives lo; x = t
  // joins the identity.
  const f64 t = k * lo;
  if (x > t) return x;
  const f64 u = (t - x) / t;
  return x + u * u * lo;
}

f64 HiBoundTaperPositive(f64 x, f64 hi, f64 k) {
  // Example hi = 1, k = 2: t = 0.5; x = 1 gives 0.5 (2 - 0.5) = 0.75, approaching 1 as x grows.
  const f64 t = hi / k;
  if (x < t) return x;
  return t * (2.0 - t / x);
}

// The soft step and its complement 1 - step, each formed without cancellation:
// 0.5 (1 - r^2/(1 + r^2)) is 0.5/(1 + r^2).
struct StepValues {
  f64 up, down;
};

StepValues StepUp(f64 x, f64 w) {
  const f64 a = rAbs(w);
  // False when |w| is 0 or vanishes beside x, which selects the hard step below. At x = |w|, r = 1
  // gives 0.75 up and 0.25 down.
  if (x + a > x) {
    const f64 r = x / a;
    const f64 outer = 0.5 / (1.0 + r * r);
    const f64 inner = 0.5 * (1.0 + r * r / (1.0 + r * r));
    return x < 0 ? StepValues{outer, inner} : StepValues{inner, outer};
  }
  return x < 0 ? StepValues{0.0, 1.0} : StepValues{1.0, 0.0};
}

template <typename Shape>
f64 Odd(f64 x, Shape shape) {
  return x < 0 ? -shape(-x) : shape(x);
}

}  // namespace

VO_API f64 rLorentzianPeak0(f64 u) { return 1.0 / (1.0 + (0.5 * u) * (0.5 * u)); }

VO_API f64 rLorentzianPeak(f64 x, f64 c, f64 w, f64 h) { return h * rLorentzianPeak0((x - c) / w); }

VO_API f64 rLorentzianPeakArea(f64 w, f64 h) { return 1.5707963267948966 * h * w; }

VO_API f64 rBiLorentzianPeak(f64 x, f64 lo, f64 c, f64 hi) {
  return x < c ? Lorentzian((x - c) / (c - lo)) : Lorentzian((x - c) / (hi - c));
}

VO_API f64 rBumpReledgeL(f64 x, f64 c, f64 r) {
  // r is clamped to [0, 1], so e lies in [1, 2]; c = 2, r = 0.5 puts the half heights at 4/3 and
  // 3.
  const f64 e = 1.0 + (r < 0 ? 0.0 : (r > 1 ? 1.0 : r));
  return rBiLorentzianPeak(x, c / e, c, e * c);
}

VO_API f64 rBumpReledgeG(f64 x, f64 c, f64 r, f64 cut) { return GaussianFromLorentzian(rBumpReledgeL(x, c, r), cut); }

VO_API f64 rSoftEdgedRectL(f64 x, f64 lo, f64 hi, f64 sl, f64 sh) {
  f64 u = 0.0;
  // The upper edge is tested first, so it wins when lo = hi = x; inside [lo, hi] u stays 0 and the
  // result is 1.
  if (x >= hi && sh != 0) {
    u = (x - hi) / sh;
  } else if (x <= lo) {
    if (sl == 0) return 1.0;
    u = (lo - x) / sl;
  }
  return Lorentzian(u);
}

VO_API f64 rSoftEdgedRectG(f64 x, f64 lo, f64 hi, f64 sl, f64 sh, f64 cut) {
  return GaussianFromLorentzian(rSoftEdgedRectL(x, lo, hi, sl, sh), cut);
}

VO_API f64 rBumpL(f64 x, f64 w, f64 s) { return rSoftEdgedRectL(x, -0.5 * w, 0.5 * w, s, s); }

VO_API f64 rBumpG(f64 x, f64 w, f64 s, f64 cut) {
  // The inner G value, already cut at kDefaultCut, is transformed again with the caller's cut.
  return GaussianFromLorentzian(rSoftEdgedRectG(x, -0.5 * w, 0.5 * w, s, s, kDefaultCut), cut);
}

VO_API f64 rSoftStepUpL(f64 x, f64 w) { return StepUp(x, w).up; }
VO_API f64 rSoftStepUpG(f64 x, f64 w, f64 cut) { return GaussianFromLorentzian(rSoftStepUpL(x, w), cut); }
VO_API f64 rSoftStepDownL(f64 x, f64 w) { return StepUp(x, w).down; }

// 1 - G(up) = -expm1(ln 2 (up - 1)/up) with up - 1 = -down formed directly, so the small value
// beyond the step keeps its digits.
VO_API f64 rSoftStepDownG(f64 x, f64 w) {
  const StepValues v = StepUp(x, w);
  // Below the cut G(up) is taken as 0, so 1 - G is 1.
  if (v.up < kDefaultCut) return 1.0;
  return -c_Expm1(-0.6931471805599453 * v.down / v.up);
}

VO_API f64 rThresholdL(f64 x, f64 lo, f64 c, f64 hi, f64 steep) {
  lo = rAbs(lo);
  c = rAbs(c);
  hi = rAbs(hi);
  if (lo > hi) {
    const f64 t = lo;
    lo = hi;
    hi = t;
  }
  if (c < lo) c = lo;
  if (c > hi) c = hi;
  f64 v = 1.0;
  // Within (hi - lo)/1000 of c, v stays 1 and the result is exactly 0.5.
  if (1000.0 * rAbs(c - x) > hi - lo) {
    if (x < c) {
      // The lower side works on reciprocals: 1/x - 1/c beyond 1000 (1/lo - 1/c) gives 0.
      if (c * lo > x * (1000.0 * (c - lo) + lo)) {
        v = 0.0;
      } else {
        const f64 t = steep * (1.0 / x - 1.0 / c) / (1.0 / lo - 1.0 / c);
        v = 1.0 / (1.0 + t * t);  // 1 - t^2/(1 + t^2) without the cancellation
      }
    } else {
      if (x > c + 1000.0 * (hi - c)) {
        v = 2.0;
      } else {
        const f64 t = steep * (x - c) / (hi - c);
        v = 1.0 + t * t / (1.0 + t * t);
      }
    }
  }
  return 0.5 * v;
}

VO_API f64 rThresholdG(f64 x, f64 lo, f64 c, f64 hi, f64 steep, f64 cut) {
  return GaussianFromLorentzian(rThresholdL(x, lo, c, hi, steep), cut);
}

VO_API f64 rThresholdRelL(f64 x, f64 c, f64 r) { return rThresholdL(x, c / (1.0 + r), c, (1.0 + r) * c, 3.0); }

VO_API f64 rThresholdRelG(f64 x, f64 c, f64 r, f64 cut) { return GaussianFromLorentzian(rThresholdRelL(x, c, r), cut); }

VO_API f64 rSmoothLoBoundTaper(f64 x, f64 lo, f64 k) {
  return Odd(x, [&](f64 v) { return LoBoundTaperPositive(v, lo, k); });
}

VO_API f64 rSmoothHiBoundTaper(f64 x, f64 hi, f64 k) {
  return Odd(x, [&](f64 v) { return HiBoundTaperPositive(v, hi, k); });
}

VO_API f64 rSmoothHiAndLoBoundsTaper(f64 x, f64 lo, f64 hi, f64 k) {
  return rSmoothHiBoundTaper(rSmoothLoBoundTaper(x, lo, k), hi, k);
}

VO_API f64 rSmoothIntervalTaper(f64 x, f64 lo, f64 hi, f64 s) {
  // lo = 1, hi = 3, s = 0.25: lower k = 1.5 puts t at 1.5, upper k = 1.2 puts t at 2.5.
  return rSmoothHiBoundTaper(rSmoothLoBoundTaper(x, lo, 1.0 + s * (hi / lo - 1.0)), hi, 1.0 / (1.0 - s * (1.0 - lo / hi)));
}
