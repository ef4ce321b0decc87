#include "realarray/interpolation.h"

#include <algorithm>
#include <cmath>

#include "realarray/rarr.h"
#include "realarray/rmat.h"
#include "realarray/rmat_eigen.h"
#include "realarray/savitzky_golay.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

// The two table layouts behind one interface: point i is (x(i), y(i)).
struct InterleavedTable {
  const f64* xy;
  bool missing() const { return !xy; }
  f64 x(u64 i) const { return xy[2 * i]; }
  f64 y(u64 i) const { return xy[2 * i + 1]; }
};

struct SplitTable {
  const f64* xs;
  const f64* ys;
  bool missing() const { return !xs || !ys; }
  f64 x(u64 i) const { return xs[i]; }
  f64 y(u64 i) const { return ys[i]; }
};

// The lo with x_lo <= x < x_(lo+1) by bisection over an ascending table of n >= 2 points
// (0 below the table, n - 2 at or above its last point).
template <typename Table>
u64 Bracket(const Table& t, u64 n, f64 x) {
  u64 lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const u64 mid = lo + (hi - lo) / 2;
    if (t.x(mid) > x) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return lo;
}

// A lookup held at the end values outside the table: ___NAN for a missing table or fewer than
// minPoints points; inside, inner(lo) with x_lo <= x < x_(lo+1).
template <typename Table, typename Inner>
f64 HeldAtTheEnds(f64 x, const Table& t, u64 n, u64 minPoints, Inner inner) {
  if (t.missing() || n < minPoints) return ___NAN;
  if (x <= t.x(0)) return t.y(0);
  if (x >= t.x(n - 1)) return t.y(n - 1);
  return inner(Bracket(t, n, x));
}

template <typename Table>
f64 TwoPoint(f64 x, const Table& t, u64 n) {
  return HeldAtTheEnds(x, t, n, 1, [&](u64 lo) { return rIntExt2L(x, t.x(lo), t.x(lo + 1), t.y(lo), t.y(lo + 1)); });
}

// The parabola through three points centred on the enclosing point nearer to x (the upper
// one on a tie), the centre kept off the ends.
template <typename Table>
f64 ThreePoint(f64 x, const Table& t, u64 n) {
  return HeldAtTheEnds(x, t, n, 3, [&](u64 lo) {
    const u64 c = std::clamp<u64>(x - t.x(lo) < t.x(lo + 1) - x ? lo : lo + 1, 1, n - 2);
    return rIntExt3Q(x, t.x(c - 1), t.x(c), t.x(c + 1), t.y(c - 1), t.y(c), t.y(c + 1));
  });
}

template <typename Table>
f64 Lagrange(f64 x, const Table& t, u64 n) {
  f64 sum = 0.0;
  for (u64 i = 0; i < n; ++i) {
    f64 term = t.y(i);
    for (u64 j = 0; j < n; ++j) {
      if (j == i) continue;
      const f64 d = t.x(i) - t.x(j);
      if (d == 0.0) return ___NAN;
      term *= (x - t.x(j)) / d;
    }
    sum += term;
  }
  return sum;
}

// The interpolating polynomial in Newton form on the nodes taken from the last: work[i] ends
// as the divided difference of the points i..n-1.
template <typename Table>
f64 Newton(f64 x, const Table& t, u64 n, f64* work, u64 mode) {
  if (t.missing() || !work || n < 2) return ___NAN;
  for (u64 i = 0; i < n; ++i) work[i] = t.y(i);
  for (u64 k = 1; k < n; ++k)
    for (u64 i = 0; i + k < n; ++i) work[i] = (work[i + 1] - work[i]) / (t.x(i + k) - t.x(i));
  if (mode != 1) {
    f64 p = work[0];
    for (u64 j = 1; j < n; ++j) p = p * (x - t.x(j)) + work[j];
    return p;
  }
  // The Taylor coefficients at x by repeated synthetic division, scaled by k! into the
  // derivatives.
  std::reverse(work, work + n);
  f64 f = 1.0;
  for (u64 k = 1; k < n; ++k) {
    u64 r = n - 1;
    for (u64 j = k; j < n; ++j) {
      --r;
      work[r] += work[r + 1] * (x - t.x(j));
    }
    work[r] *= f;
    f *= static_cast<f64>(k);
  }
  work[n - 1] *= f;
  return work[0];
}

}  // namespace

// ---- Scalar formulas -------------------------------------------------------------------------

VO_API f64 rIntExt2L(f64 t, f64 x1, f64 x2, f64 y1, f64 y2) { return y1 + (y2 - y1) * ((t - x1) / (x2 - x1)); }

namespace {

// The curvature c and the slope s1 at x1 of the parabola y1 + s1 (t - x1) + c (t - x1)^2
// through the three points; the slope is taken from the wider side.
void ParabolaAroundMiddle(f64 x0, f64 x1, f64 x2, f64 y0, f64 y1, f64 y2, f64* c, f64* s1) {
  const f64 sR = (y2 - y1) / (x2 - x1), sL = (y0 - y1) / (x0 - x1);
  *c = (sR - sL) / (x2 - x0);
  *s1 = x2 + x0 >= 2.0 * x1 ? sR - *c * (x2 - x1) : (y1 - y0) / (x1 - x0) + *c * (x1 - x0);
}

}  // namespace

VO_API f64 rIntExt3Q(f64 t, f64 x0, f64 x1, f64 x2, f64 y0, f64 y1, f64 y2) {
  f64 c, s1;
  ParabolaAroundMiddle(x0, x1, x2, y0, y1, y2, &c, &s1);
  const f64 u = t - x1;
  return y1 + u * (s1 + c * u);
}

VO_API f64 rIntExt3QExtreme(f64 x0, f64 x1, f64 x2, f64 y0, f64 y1, f64 y2, f64* xv, f64* yv) {
  const f64 sR = (y2 - y1) / (x2 - x1), sL = (y0 - y1) / (x0 - x1);
  const f64 c = (sR - sL) / (x2 - x0);
  const f64 s1 = sR - c * (x2 - x1);
  if (xv) *xv = x1 - s1 / (2.0 * c);
  if (yv) *yv = y1 - s1 * s1 / (4.0 * c);
  return 2.0 * c;
}

VO_API f64 rSplineQ2(f64 t, f64 x0, f64 x1, f64 y0, f64 y1, f64* slope) {
  if (!slope) return ___NAN;
  const f64 s = *slope, h = x1 - x0;
  const f64 b = ((y1 - y0) / h - s) / h;
  *slope = s + 2.0 * b * h;
  const f64 u = t - x0;
  return y0 + u * (s + b * u);
}

// ---- Table lookup ----------------------------------------------------------------------------

VO_API f64 RArrIntExt2LXYarr(f64 x, const f64* xy, u64 n) { return TwoPoint(x, InterleavedTable{xy}, n); }
VO_API f64 RArrIntExt2LXarrYarr(f64 x, const f64* xs, const f64* ys, u64 n) {
  return TwoPoint(x, SplitTable{xs, ys}, n);
}
VO_API f64 RArrIntExt3QXYarr(f64 x, const f64* xy, u64 n) { return ThreePoint(x, InterleavedTable{xy}, n); }
VO_API f64 RArrIntExt3QXarrYarr(f64 x, const f64* xs, const f64* ys, u64 n) {
  return ThreePoint(x, SplitTable{xs, ys}, n);
}

VO_API f64 RArrIntExtLagrangeXYarr(f64 x, const f64* xy, u64 n) {
  if (!xy || n < 2) return 0.0;
  return Lagrange(x, InterleavedTable{xy}, n);
}

VO_API f64 RArrIntExtLagrangeXarrYarr(f64 x, const f64* xs, const f64* ys, u64 n) {
  if (!xs || !ys || n < 2) return ___NAN;
  return Lagrange(x, SplitTable{xs, ys}, n);
}

VO_API f64 RArrIntExtNewtonXYarr(f64 x, const f64* xy, u64 n, f64* work, u64 mode) {
  return Newton(x, InterleavedTable{xy}, n, work, mode);
}

VO_API f64 RArrIntExtNewtonXarrYarr(f64 x, const f64* xs, const f64* ys, u64 n, f64* work, u64 mode) {
  return Newton(x, SplitTable{xs, ys}, n, work, mode);
}

// ---- Extrapolation to zero ---------------------------------------------------------------------

VO_API ErrorCode ExtrapToZeroByInterpolation(f64 x0, f64 dx, const f64* y, u64 n, u64 k, f64* value) {
  if (!y || !value || x0 == 0.0 || dx == 0.0 || n == 0) return VO_ERR_MISSING_ARGUMENT;
  // Beyond the degree n every Taylor coefficient of the polynomial is 0; the weights below
  // would not single it out.
  if (k > n) return VO_ERR_ILLEGAL_ARGUMENT;
  u32 status = VO_OK;
  f64* A = RMatNew(&status, n, n);
  f64* b = A ? RArrNew(&status, n) : nullptr;
  if (b) {
    // Weights c_0 = 1, c_1..c_n = s that annihilate every power 0..n except k over the
    // abscissae x0 + i dx: row j of A s = b is the power e_j at the abscissae 1..n.
    for (u64 j = 0; j < n; ++j) {
      const u64 e = j < k ? j : j + 1;
      for (u64 i = 0; i < n; ++i) A[i * n + j] = ruPower(x0 + static_cast<f64>(i + 1) * dx, e);
      b[j] = -ruPower(x0, e);
    }
    status = RMatInvert(A, n, b, 1);
    if (status == VO_OK) {
      f64 num = y[0], den = ruPower(x0, k);
      for (u64 i = 1; i <= n; ++i) {
        num += b[i - 1] * y[i];
        den += b[i - 1] * ruPower(x0 + static_cast<f64>(i) * dx, k);
      }
      *value = num / den;
    }
  }
  Kill(b);
  Kill(A);
  return status;
}

VO_API ErrorCode ExtrapToZeroBySavGol(const f64* y, f64 x0, f64 dx, f64* value, f64* norm, u64 k, u64 points,
                                      u64 order) {
  if (!y) return VO_ERR_MISSING_INPUT;
  if (!value) return VO_ERR_MISSING_OUTPUT;
  if (dx == 0.0) return VO_ERR_ILLEGAL_PARAMETERS;
  points |= 1;
  // x = 0 lies at sample index -x0/dx; the set is centred at index points/2.
  const f64 shift = -x0 / dx - static_cast<f64>(points / 2);
  f64 setNorm = 0.0;
  u32 status = VO_OK;
  f64* c = NewSGcoefficients(k, points, order, shift, &setNorm, &status);
  if (!c) return status;
  f64 sum = 0.0;
  for (u64 i = 0; i < points; ++i) sum += c[i] * y[i];
  for (u64 j = 2; j <= k; ++j) sum /= static_cast<f64>(j);
  *value = sum;
  if (norm) *norm = setNorm;
  Kill(c);
  return VO_OK;
}
