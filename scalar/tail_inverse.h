// The root finder behind the inverses of the incomplete Gamma and Beta functions.
#pragma once

#include <cmath>

#include "runtime/special_reals.h"
#include "runtime/vo_types.h"

namespace vo {

// Where an inverse starts when its first guess lies below the doubles.
inline constexpr f64 kSmallestNormal = 0x1p-1022;

// The logarithm of a tail probability at x, less that of its target, and its slope in ln x.
struct TailResidual {
  f64 value;
  f64 slope;
};

// Solves residual(x) = 0, x > 0, by Newton's method on t = ln x, safeguarded by bisection:
// the residual is the logarithm of a tail probability less that of its target, so that a
// power law x^a or an exponential tail become nearly straight lines and the iteration
// converges from far away, and the probability keeps its relative precision however small
// it is. `rising` says whether the residual grows with x; t_max bounds t from above (0 for
// x <= 1). Returns 0 when the root lies below the smallest double, ___NAN when the iteration
// does not converge.
template <typename Residual>
f64 SolveTailInLog(f64 x, bool rising, f64 t_max, Residual residual) {
  constexpr int kMaxIterations = 200;
  f64 lo = kMnsInf, hi = t_max;
  f64 t = std::log(x);
  if (!(t < hi)) t = hi - 1.0;
  for (int j = 0; j < kMaxIterations; ++j) {
    x = std::exp(t);
    if (x == 0.0) return 0.0;
    const TailResidual r = residual(x);
    if (std::isnan(r.value)) return kNaN;
    if (r.value == 0.0) return x;
    const bool root_above = rising ? r.value < 0.0 : r.value > 0.0;
    if (root_above) lo = t; else hi = t;
    const f64 step = r.value / r.slope;
    f64 next = t - step;
    const bool newton = next > lo && next < hi;  // false for a NaN as well
    if (newton && std::fabs(step) <= 1e-10) return std::exp(next);
    if (!newton) {
      const f64 reach = std::fmax(1.0, std::fabs(t));
      if (std::isinf(lo)) next = t - reach;
      else if (std::isinf(hi)) next = t + reach;
      else next = 0.5 * (lo + hi);
    }
    if (hi - lo <= 4.0 * kEps * std::fmax(1.0, std::fabs(t)) || next == t) return std::exp(next);
    t = next;
  }
  return kNaN;
}

}  // namespace vo
