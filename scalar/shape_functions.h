// Scalar profiles for weighting, windowing and soft limiting: Lorentzian peaks, bumps with a
// flat top, soft-edged rectangles, soft steps, thresholds and smooth tapers. The L forms are
// built from the Lorentzian factor 1/(1 + u^2); a G form turns an L value y into the Gaussian
// G_c(y) = 2^((y - 1)/y) (2^(-u^2) for y = 1/(1 + u^2), so the half-height points stay), or 0
// when y is below the cut-off c (0.01 where a form takes none). Stateless.
#pragma once

#include "runtime/vo_types.h"

// 1/(1 + (u/2)^2): height 1, half height at u = +-2.
VO_API f64 rLorentzianPeak0(f64 u);
// h rLorentzianPeak0((x - c)/w): w is a quarter of the full width at half height.
VO_API f64 rLorentzianPeak(f64 x, f64 c, f64 w, f64 h);
// pi h w / 2, the area of a Lorentzian of height h and full width at half height w.
VO_API f64 rLorentzianPeakArea(f64 w, f64 h);
// A unit peak at c with its half height at lo and at hi.
VO_API f64 rBiLorentzianPeak(f64 x, f64 lo, f64 c, f64 hi);
// rBiLorentzianPeak(x, c/e, c, e c) with e = 1 + r clamped to [1, 2].
VO_API f64 rBumpReledgeL(f64 x, f64 c, f64 r);
VO_API f64 rBumpReledgeG(f64 x, f64 c, f64 r, f64 cut);

// 1 on [lo, hi], Lorentzian edges of half-widths sl below and sh above; a zero half-width
// means no edge on that side. At lo = hi = x the upper edge rules.
VO_API f64 rSoftEdgedRectL(f64 x, f64 lo, f64 hi, f64 sl, f64 sh);
VO_API f64 rSoftEdgedRectG(f64 x, f64 lo, f64 hi, f64 sl, f64 sh, f64 cut);
// A flat top of width w centred at 0 with edges of half-width s.
VO_API f64 rBumpL(f64 x, f64 w, f64 s);
// The G transform applied to rSoftEdgedRectG (cut-off 0.01), an edge profile 2^(1 - 2^(u^2)).
VO_API f64 rBumpG(f64 x, f64 w, f64 s, f64 cut);

// A soft step from 0 to 1 at x = 0: 0.5 there, 0.25 and 0.75 at x = -|w| and |w|; a width that
// is 0 or negligible beside x gives the hard step (0 below 0, 1 from 0 on).
VO_API f64 rSoftStepUpL(f64 x, f64 w);
VO_API f64 rSoftStepUpG(f64 x, f64 w, f64 cut);
VO_API f64 rSoftStepDownL(f64 x, f64 w);
VO_API f64 rSoftStepDownG(f64 x, f64 w);
// A soft threshold from 0 to 1 at c (0.5 there), 0.5/(1 + steep^2) at lo and
// 1 - 0.5/(1 + steep^2) at hi; reciprocal below c, linear above; exactly 0 or 1 more than
// 1000 half-widths away. lo, c and hi are taken by magnitude.
VO_API f64 rThresholdL(f64 x, f64 lo, f64 c, f64 hi, f64 steep);
VO_API f64 rThresholdG(f64 x, f64 lo, f64 c, f64 hi, f64 steep, f64 cut);
// rThresholdL(x, c/(1 + r), c, (1 + r) c, 3): 0.05 and 0.95 at the two ends.
VO_API f64 rThresholdRelL(f64 x, f64 c, f64 r);
VO_API f64 rThresholdRelG(f64 x, f64 c, f64 r, f64 cut);

// Tapers, odd in x. Below t = k lo the lower one lifts x to x + ((t - x)/t)^2 lo (lo at 0,
// joining the identity with slope 1 at t).
VO_API f64 rSmoothLoBoundTaper(f64 x, f64 lo, f64 k);
// Above t = hi/k the upper one bends x to x - (x - t)^2/x = t (2 - t/x), which tends to
// 2 hi/k (so k = 2 bounds the result by hi); computed in the second form, which neither
// overflows nor cancels for a large x.
VO_API f64 rSmoothHiBoundTaper(f64 x, f64 hi, f64 k);
VO_API f64 rSmoothHiAndLoBoundsTaper(f64 x, f64 lo, f64 hi, f64 k);
// Both tapers chosen so that the identity runs from lo + s (hi - lo) to hi - s (hi - lo).
VO_API f64 rSmoothIntervalTaper(f64 x, f64 lo, f64 hi, f64 s);
