#include "realarray/splines.h"

#include <algorithm>

#include "realarray/rarr.h"
#include "realarray/rmat.h"
#include "realarray/rmat_eigen.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"

using vo::kSplineNaturalEnd;

// ---- Cubic spline ------------------------------------------------------------------------------

VO_API ErrorCode CubicSplineSecondDerivatives(const f64* x, const f64* y, u64 n, f64* y2, f64 slope0, f64 slopeN) {
  if (!x || !y || n < 2) return VO_ERR_MISSING_ARGUMENT;
  if (!y2) return VO_ERR_MISSING_OUTPUT;
  u32 status = VO_OK;
  f64* u = RArrNew(&status, n - 1);
  if (!u) return status;
  // Forward elimination of the tridiagonal system of the continuity conditions.
  if (slope0 > kSplineNaturalEnd) {
    y2[0] = u[0] = 0.0;
  } else {
    y2[0] = -0.5;
    u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - slope0);
  }
  for (u64 i = 1; i + 1 < n; ++i) {
    const f64 sigma = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    const f64 p = sigma * y2[i - 1] + 2.0;
    y2[i] = (sigma - 1.0) / p;
    const f64 d = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    u[i] = (6.0 * d / (x[i + 1] - x[i - 1]) - sigma * u[i - 1]) / p;
  }
  f64 qn = 0.0, un = 0.0;
  if (slopeN <= kSplineNaturalEnd) {
    const f64 h = x[n - 1] - x[n - 2];
    qn = 0.5;
    un = (3.0 / h) * (slopeN - (y[n - 1] - y[n - 2]) / h);
  }
  // Back substitution.
  y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0);
  for (u64 k = n - 1; k-- > 0;) y2[k] = y2[k] * y2[k + 1] + u[k];
  Kill(u);
  return VO_OK;
}

VO_API ErrorCode CubicSplineValue(const f64* x, const f64* y, u64 n, const f64* y2, f64 t, f64* value) {
  if (!x || !y || !y2 || n <= 1) return VO_ERR_MISSING_ARGUMENT;
  if (!value) return VO_ERR_MISSING_OUTPUT;
  u64 lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const u64 k = lo + (hi - lo) / 2;
    if (x[k] > t) {
      hi = k;
    } else {
      lo = k;
    }
  }
  const f64 h = x[hi] - x[lo];
  if (h == 0.0) return VO_ERR_ILLEGAL_ARGUMENT;
  const f64 a = (x[hi] - t) / h, b = 1.0 - a;
  *value = a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) / 6.0;
  return VO_OK;
}

VO_API ErrorCode RArrSpline3XarrYarr(const f64* x, const f64* y, u64 n, const f64* xq, f64* yq, u64 m) {
  if (!x || !y || !xq || n < 2) return VO_ERR_MISSING_ARGUMENT;
  if (!yq) return VO_ERR_MISSING_OUTPUT;
  u32 status = VO_OK;
  f64* y2 = RArrNew(&status, n);
  if (!y2) return status;
  status = CubicSplineSecondDerivatives(x, y, n, y2, 1e30, 1e30);
  for (u64 j = 0; j < m && status == VO_OK; ++j) status = CubicSplineValue(x, y, n, y2, xq[j], &yq[j]);
  Kill(y2);
  return status;
}

// ---- Quadratic spline --------------------------------------------------------------------------

VO_API ErrorCode RArrSpline2XarrYarr(const f64* x, const f64* y, u64 n, const f64* xq, f64* yq, u64 m, u64 mode) {
  if (m == 0) return VO_OK;
  if (!yq) return VO_ERR_MISSING_OUTPUT;
  if (n == 0 || !x || !y || !xq) return VO_ERR_MISSING_INPUT;
  if (n == 1) {
    std::fill(yq, yq + m, y[0]);
    return VO_OK;
  }
  // The slope at x_0: of the parabola through the first three knots, or of the first chord.
  f64 s;
  if (mode == 2 && n >= 3) {
    s = ((y[1] - y[0]) * (x[2] - x[0]) / (x[1] - x[0]) - (y[2] - y[0]) * (x[1] - x[0]) / (x[2] - x[0])) /
        (x[2] - x[1]);
  } else {
    s = (y[1] - y[0]) / (x[1] - x[0]);
  }
  u64 j = 0;
  f64 b = 0.0;
  for (u64 k = 1; k < n; ++k) {
    const f64 a = s, h = x[k] - x[k - 1];
    b = ((y[k] - y[k - 1]) / h - a) / h;
    s = a + 2.0 * b * h;
    for (; j < m && xq[j] <= x[k]; ++j) {
      const f64 t = xq[j] - x[k - 1];
      yq[j] = y[k - 1] + t * (a + b * t);
    }
  }
  // Beyond the last knot the last parabola continues.
  for (; j < m; ++j) {
    const f64 t = xq[j] - x[n - 1];
    yq[j] = y[n - 1] + t * (s + b * t);
  }
  return VO_OK;
}

// ---- Windowed spline ---------------------------------------------------------------------------

namespace {

// j! / (j - d)!, the factor that the d-th derivative brings to the power j.
f64 FallingFactorial(u64 j, u64 d) {
  f64 f = 1.0;
  for (u64 i = 0; i < d; ++i) f *= static_cast<f64>(j - i);
  return f;
}

// sum over j of c_j (t - centre)^j, by Horner's rule.
f64 Polynomial(const f64* c, u64 count, f64 centre, f64 t) {
  f64 p = 0.0;
  for (u64 j = count; j-- > 0;) p = p * (t - centre) + c[j];
  return p;
}

// The d-th derivative of that polynomial at t.
f64 PolynomialDerivative(const f64* c, u64 count, f64 centre, f64 t, u64 d) {
  f64 sum = 0.0, power = 1.0;
  for (u64 j = d; j < count; ++j) {
    sum += c[j] * FallingFactorial(j, d) * power;
    power *= t - centre;
  }
  return sum;
}

class WindowedSpline {
 public:
  WindowedSpline(const f64* x, const f64* y, u64 n, u64 nd, u64 half, f64* M, f64* c, f64* conditions)
      : x_(x), y_(y), n_(n), nd_(nd), half_(half), M_(M), c_(c), conditions_(conditions) {}

  // The polynomial of the segment from knot f to knot l: through the window's points, with
  // the handed-over derivatives at x_f. Leaves its coefficients in c.
  ErrorCode Fit(u64 f, u64 l) {
    const u64 first = f > half_ ? f - half_ : 0, last = std::min(n_ - 1, l + half_);
    const u64 points = last - first + 1;
    order_ = points + nd_;
    centre_ = 0.5 * (x_[f] + x_[l]);
    for (u64 i = 0; i < points; ++i) {
      f64 power = 1.0;
      const f64 u = x_[first + i] - centre_;
      for (u64 j = 0; j < order_; ++j, power *= u) At(i, j) = power;
      c_[i] = y_[first + i];
    }
    for (u64 d = 1; d <= nd_; ++d) {
      const u64 row = points + d - 1;
      const f64 u = x_[f] - centre_;
      f64 power = 1.0;
      for (u64 j = 0; j < order_; ++j) {
        if (j < d) {
          At(row, j) = 0.0;
        } else {
          At(row, j) = FallingFactorial(j, d) * power;
          power *= u;
        }
      }
      c_[row] = conditions_[d - 1];
    }
    return RMatInvert(M_, order_, c_, 1);
  }

  f64 Value(f64 t) const { return Polynomial(c_, order_, centre_, t); }

  // The derivatives at x_l become the conditions of the next segment.
  void HandOver(u64 l) {
    for (u64 d = 1; d <= nd_; ++d) conditions_[d - 1] = PolynomialDerivative(c_, order_, centre_, x_[l], d);
  }

 private:
  f64& At(u64 row, u64 col) { return M_[col * order_ + row]; }

  const f64* x_;
  const f64* y_;
  u64 n_, nd_, half_;
  f64* M_;
  f64* c_;
  f64* conditions_;
  u64 order_ = 0;
  f64 centre_ = 0.0;
};

}  // namespace

VO_API ErrorCode RArrSplineEx(const f64* x, const f64* y, u64 n, const f64* d0, const void* reserved, u64 nd,
                              const f64* xq, f64* yq, u64 m, u64 w, u64 step) {
  if (!x || !y || !xq || (nd > 0 && (!d0 || !reserved))) return VO_ERR_MISSING_ARGUMENT;
  if (!yq || m == 0) return VO_ERR_MISSING_OUTPUT;
  if (step == 0 || n < 2 || w <= step) return VO_ERR_ILLEGAL_PARAMETERS;
  if ((w - step) % 2 == 0) --w;  // so that w - 1 - step is even
  const u64 half = (w - 1 - step) / 2;
  // The first window reaches from knot 0 over its segment and half a window beyond.
  if (n < w - half) return VO_ERR_ILLEGAL_PARAMETERS;
  const u64 maxOrder = w + nd;
  u64 cells = 0;
  if (__builtin_mul_overflow(maxOrder, maxOrder, &cells)) return VO_ERR_ALLOC;
  u32 status = VO_OK;
  f64* M = RArrNew(&status, cells);
  f64* c = M ? RArrNew(&status, maxOrder) : nullptr;
  f64* conditions = c ? RArrNew0(&status, nd + 1) : nullptr;
  if (conditions) {
    std::fill(yq, yq + m, ___NAN);
    std::copy(d0, d0 + nd, conditions);
    WindowedSpline spline(x, y, n, nd, half, M, c, conditions);
    const u64 segments = (n - 1) / step, rest = (n - 1) - segments * step;
    u64 q = 0;
    for (u64 k = 0; k < segments + (rest > 0 ? 1 : 0) && status == VO_OK; ++k) {
      const u64 f = k * step, l = std::min(n - 1, f + step);
      status = spline.Fit(f, l);
      if (status != VO_OK) break;
      // Queries are taken in ascending order; one that lies below the segment (or is not a
      // number) can no longer be reached and is passed by, so that it cannot hold up the
      // queries after it.
      while (q < m) {
        const f64 t = xq[q];
        if (!(t >= x[f])) {
          ++q;
        } else if (t <= x[l]) {
          yq[q++] = spline.Value(t);
        } else {
          break;
        }
      }
      spline.HandOver(l);
    }
  }
  Kill(conditions);
  Kill(c);
  Kill(M);
  return status;
}
