#include "realarray/smoothing.h"

#include <cmath>

#include "realarray/rarr.h"
#include "runtime/memory.h"
#include "scalar/exp_log.h"
#include "runtime/special_reals.h"
#include "scalar/trigonometric.h"

// ---- Sliding weighted sum -------------------------------------------------------------------

namespace {

// The samples of the padded signal: position q stands for index q - half, so positions
// before `half` repeat in[0] and positions past the end repeat in[n-1].
class PaddedSignal {
 public:
  PaddedSignal(u64 n, const f64* in, u64 half) : n_(n), in_(in), half_(half) {}
  f64 operator()(u64 q) const {
    if (q < half_) return in_[0];
    const u64 i = q - half_;
    return i < n_ ? in_[i] : in_[n_ - 1];
  }

 private:
  u64 n_;
  const f64* in_;
  u64 half_;
};

}  // namespace

// A circular buffer holds the current window; the next sample is read into it before out[i]
// is written, and always from an index above i, so in and out may be one array.
VO_API ErrorCode RArrConvolute(u64 n, const f64* in, f64* out, u64 m, const f64* h) {
  if (!in || !h) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (m == 0 || n == 0) return VO_OK;
  u32 status = VO_OK;
  f64* window = RArrNew(&status, m);
  if (!window) return status;
  const PaddedSignal sample(n, in, (m - 1) / 2);
  for (u64 k = 0; k < m; ++k) window[k] = sample(k);
  u64 start = 0;  // the slot of the window's first (oldest) sample
  for (u64 i = 0; i < n; ++i) {
    f64 sum = 0.0;
    for (u64 k = 0; k < m - start; ++k) sum += h[k] * window[start + k];
    for (u64 k = m - start; k < m; ++k) sum += h[k] * window[start + k - m];
    window[start] = sample(i + m);
    start = start + 1 == m ? 0 : start + 1;
    out[i] = sum;
  }
  Kill(window);
  return VO_OK;
}

// ---- Gaussian smoothing ---------------------------------------------------------------------

namespace {

constexpr f64 kLn2 = 0.6931471805599453;
// sqrt(-ln(0.01) / ln 2): the distance, in half widths, at which the Gaussian has fallen to
// 1 % of its peak.
constexpr f64 kOnePercentReach = 2.5775678826705466;
// A half length no allocation can serve; capping there keeps the conversion defined.
constexpr f64 kHalfLengthCap = 2305843009213693952.0;  // 2^61

// The kernel's half length for half width w (w >= 0.01, finite or not), rounded.
u64 GaussHalfLength(f64 w) {
  const f64 half = std::floor(w * kOnePercentReach + 0.5);
  return half < kHalfLengthCap ? static_cast<u64>(half) : static_cast<u64>(kHalfLengthCap);
}

ErrorCode CopyUnsmoothed(u64 n, const f64* in, f64* out) { return in == out ? VO_OK : RArrCopy(n, in, out); }

// Smoothing with a Gaussian of half width w (in samples) at half height; a kernel that
// rounds to one point leaves the signal as it is.
ErrorCode GaussSmoothWithHalfWidth(u64 n, const f64* in, f64* out, f64 w) {
  const u64 half = GaussHalfLength(w);
  if (half == 0) return CopyUnsmoothed(n, in, out);
  const u64 m = 2 * half + 1;
  u32 status = VO_OK;
  f64* weights = RArrNew(&status, m);
  if (!weights) return status;
  weights[half] = 1.0;
  f64 sideSum = 0.0;
  for (u64 i = 0; i < half; ++i) {
    const f64 d = static_cast<f64>(half - i) / w;
    weights[i] = weights[m - 1 - i] = rExp(-kLn2 * d * d);
    sideSum += weights[i];
  }
  const f64 total = 1.0 + 2.0 * sideSum;
  for (u64 i = 0; i < m; ++i) weights[i] /= total;
  status = RArrConvolute(n, in, out, m, weights);
  Kill(weights);
  return status;
}

// A width below -0.001/n is a fraction of the array.
bool IsFractionOfArray(u64 n, f64 width) { return width < -0.001 / static_cast<f64>(n); }

}  // namespace

// A NaN width is no width: the signal is copied.
VO_API ErrorCode RArrGaussConvolution(u64 n, const f64* in, f64 width, f64* out) {
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (n == 0) return VO_OK;
  const f64 w = IsFractionOfArray(n, width) ? -width * static_cast<f64>(n) : width;
  if (!(w >= 0.01)) return CopyUnsmoothed(n, in, out);
  return GaussSmoothWithHalfWidth(n, in, out, w);
}

VO_API ErrorCode RArrGaussSmooth(u64 n, const f64* in, f64* out, f64 width) {
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (n == 0) return VO_OK;
  if (width > 0.001) return GaussSmoothWithHalfWidth(n, in, out, width);
  if (IsFractionOfArray(n, width)) return GaussSmoothWithHalfWidth(n, in, out, -width * static_cast<f64>(n));
  return CopyUnsmoothed(n, in, out);
}

VO_API ErrorCode RArrIpGaussSmooth(u64 n, f64* arr, f64 width) { return RArrGaussSmooth(n, arr, arr, width); }

// ---- Clipping -------------------------------------------------------------------------------

namespace {

f64 ClipUpper(f64 x, f64 t) { return x > t ? t : x; }
f64 CutAbove(f64 x, f64 t) { return x > t ? 0.0 : x - t; }
f64 ClipLower(f64 x, f64 t) { return x < t ? t : x; }
f64 CutBelow(f64 x, f64 t) { return x < t ? 0.0 : x - t; }
f64 Clamp(f64 x, f64 t) { return x < -t ? -t : (x > t ? t : x); }
f64 SoftThreshold(f64 x, f64 t) { return x > t ? x - t : (x < -t ? x + t : 0.0); }

using ClipRule = f64 (*)(f64, f64);
constexpr ClipRule kClipRules[] = {ClipUpper, CutAbove, ClipLower, CutBelow, Clamp, SoftThreshold};
constexpr u64 kClipModes = sizeof kClipRules / sizeof kClipRules[0];

}  // namespace

VO_API ErrorCode RArrClip(u64 mode, u64 n, const f64* in, f64* out, f64 t) {
  if (n == 0) return VO_OK;
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (mode >= kClipModes) return VO_OK;
  const ClipRule rule = kClipRules[mode];
  for (u64 i = 0; i < n; ++i) out[i] = rule(in[i], t);
  return VO_OK;
}

VO_API ErrorCode RArrIpClip(u64 mode, u64 n, f64* arr, f64 t) { return RArrClip(mode, n, arr, arr, t); }

// ---- Autocorrelation ------------------------------------------------------------------------

VO_API ErrorCode RArrAutoCorr(u64 n, const f64* x, f64* out) {
  if (n == 0 || !x) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  u32 status = VO_OK;
  f64* copy = nullptr;
  if (x == out) {
    copy = RArrNewCopy(&status, n, x);
    if (!copy) return status;
  }
  const f64* src = copy ? copy : x;
  for (u64 k = 0; k < n; ++k) {
    f64 sum = 0.0;
    for (u64 i = 0; i + k < n; ++i) sum += src[i] * src[i + k];
    out[k] = sum / static_cast<f64>(n - k);
  }
  Kill(copy);
  return VO_OK;
}

// ---- Gauss-Legendre nodes -------------------------------------------------------------------

namespace {

constexpr f64 kPi = 3.141592653589793;
// Newton's iteration converges quadratically from the cosine start; the cap only guards
// against a last step that keeps hopping by a few units of rounding.
constexpr int kMaxNewtonSteps = 100;

struct LegendreRoot {
  f64 z;           // the root
  f64 derivative;  // P_n'(z) at the root
};

// P_n'(z) = n (z P_n(z) - P_(n-1)(z)) / (z^2 - 1), with P_n(z) by the upward recurrence;
// *value receives P_n(z).
f64 LegendreDerivative(u64 n, f64 z, f64* value) {
  f64 p = 1.0;       // P_j(z)
  f64 before = 0.0;  // P_(j-1)(z)
  for (u64 j = 0; j < n; ++j) {
    const f64 jj = static_cast<f64>(j);
    const f64 next = ((2.0 * jj + 1.0) * z * p - jj * before) / (jj + 1.0);
    before = p;
    p = next;
  }
  *value = p;
  return static_cast<f64>(n) * (z * p - before) / (z * z - 1.0);
}

// The i-th largest root of P_n by Newton's method. The derivative for the weight is taken
// at the final root: the one of the last step, a few units of rounding away, can be off by
// 1e-14 relative, since P_n' changes fast near the ends.
LegendreRoot NewtonLegendreRoot(u64 n, u64 i) {
  f64 z = rCos(kPi * (static_cast<f64>(i) + 0.75) / (static_cast<f64>(n) + 0.5));
  f64 value = 0.0;
  for (int step = 0; step < kMaxNewtonSteps; ++step) {
    const f64 d = LegendreDerivative(n, z, &value);
    const f64 zNew = z - value / d;
    const bool converged = std::fabs(zNew - z) <= vo::k5Eps;
    z = zNew;
    if (converged) break;
  }
  return {z, LegendreDerivative(n, z, &value)};
}

}  // namespace

// The roots are symmetric about 0: each one found gives the node pair c -+ s z.
VO_API void RArrGaussLegendrePoints(f64 a, f64 b, u64 n, f64* nodes, f64* weights) {
  if (!nodes || !weights || n == 0) return;
  const f64 c = 0.5 * (a + b);
  const f64 s = 0.5 * (b - a);
  for (u64 i = 0; i < (n + 1) / 2; ++i) {
    const LegendreRoot root = NewtonLegendreRoot(n, i);
    nodes[i] = c - s * root.z;
    nodes[n - 1 - i] = c + s * root.z;
    weights[i] = weights[n - 1 - i] = 2.0 * s / ((1.0 - root.z * root.z) * root.derivative * root.derivative);
  }
  if (n % 2 == 1) nodes[n / 2] = c;  // the middle root is 0
}
