#include "realarray/rarr_quadrature.h"

#include "realarray/rarr_sums.h"
#include "runtime/special_reals.h"

namespace {

// y[0] + y[skip] + y[2 skip] + ... below n; 0 for n = 0. The step test is written so that a
// huge skip cannot wrap the index.
f64 StridedSum(u64 n, const f64* y, u64 skip) {
  f64 s = 0.0;
  for (u64 i = 0; i < n; i += skip) {
    s += y[i];
    if (skip >= n - i) break;
  }
  return s;
}

ErrorCode CheckRunning(const f64* in, const f64* out) {
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  return VO_OK;
}

}  // namespace

// ---- Single panels ----------------------------------------------------------------------------
// A missing array gives ___NAN for every panel rather than a read through a null pointer.

VO_API f64 RArrTrapez2(const f64* y) { return y ? 0.5 * (y[0] + y[1]) : ___NAN; }

VO_API f64 RArrSimpson3(const f64* y) { return y ? (y[0] + 4.0 * y[1] + y[2]) / 3.0 : ___NAN; }

VO_API f64 RArrSimpson38(const f64* y) {
  return y ? 0.375 * (y[0] + 3.0 * y[1] + 3.0 * y[2] + y[3]) : ___NAN;
}

// ---- Whole arrays -----------------------------------------------------------------------------

VO_API f64 RArrSkipSum(u64 n, const f64* y, u64 skip) {
  if (!y || n == 0) return ___NAN;
  if (skip == 0) return rSetERR(VO_ERR_ILLEGAL_ARGUMENT);  // a step of 0 would never end
  return StridedSum(n, y, skip);
}

VO_API f64 RArrTrapez2Ex(u64 n, const f64* y) {
  if (!y || n == 0) return ___NAN;
  const f64 sum = RArrSum(n, y, 1);
  if (rIsNAN(sum)) return sum;
  return sum - 0.5 * (y[0] + y[n - 1]);
}

VO_API f64 RArrSimpson3Ex(u64 n, const f64* y) {
  if (!y || n == 0) return ___NAN;
  const u64 odd = n % 2 ? n : n - 1;  // the samples that form whole Simpson panels
  // Even indexes below `odd` with weight 2, odd ones below odd - 1 with weight 4.
  const f64 s = 2.0 * StridedSum(odd, y, 2) + 4.0 * StridedSum(odd - 1, y + 1, 2);
  if (rIsNAN(s)) return s;
  f64 integral = (s - y[0] - y[odd - 1]) / 3.0;
  if (n % 2 == 0) integral += 0.5 * (y[n - 2] + y[n - 1]);  // the last interval as a trapezoid
  return integral;
}

VO_API f64 RArrSimpson38Ex(u64 n, const f64* y) {
  if (!y || n == 0) return ___NAN;
  const u64 intervals = n - 1, left = intervals % 3, m = intervals - left;
  f64 integral = 0.0;
  if (m > 0) {
    // Weights 2, 3, 3 repeating over i < m; the ends then corrected to weight 1.
    const f64 s = 2.0 * StridedSum(m, y, 3) + 3.0 * StridedSum(m - 1, y + 1, 3) + 3.0 * StridedSum(m - 2, y + 2, 3);
    if (rIsNAN(s)) return s;
    integral = 0.375 * (s - y[0] + y[m]);
  }
  if (left == 1) integral += RArrTrapez2(y + n - 2);
  if (left == 2) integral += RArrSimpson3(y + n - 3);
  return integral;
}

// ---- Running forms ----------------------------------------------------------------------------

VO_API ErrorCode RArrRunningSum(u64 n, const f64* in, f64* out) {
  if (const ErrorCode s = CheckRunning(in, out)) return s;
  if (n == 0) return VO_OK;
  out[0] = in[0];
  for (u64 i = 1; i < n; ++i) out[i] = out[i - 1] + in[i];
  return VO_OK;
}

VO_API ErrorCode RArrRunningProduct(u64 n, const f64* in, f64* out) {
  if (const ErrorCode s = CheckRunning(in, out)) return s;
  if (n == 0) return VO_OK;
  out[0] = in[0];
  for (u64 i = 1; i < n; ++i) out[i] = out[i - 1] * in[i];
  return VO_OK;
}

VO_API ErrorCode RArrRunningTrapez2(u64 n, const f64* in, f64* out) {
  if (const ErrorCode s = CheckRunning(in, out)) return s;
  if (n == 0) return VO_OK;
  const f64 half = 0.5 * in[n - 1];  // taken before in == out overwrites it
  out[0] = 0.5 * in[0];
  for (u64 i = 1; i < n; ++i) out[i] = out[i - 1] + in[i];
  out[n - 1] -= half;
  return VO_OK;
}

// Each interval's increment is the integral of the cubic through the four samples around
// it: 13/24 of the two inner samples minus 1/24 of the two outer ones. The samples still
// needed are held in locals, so the output may overwrite the input.
VO_API ErrorCode RArrRunningModTrapez(u64 n, const f64* in, f64* out, f64 before, f64 after) {
  if (const ErrorCode s = CheckRunning(in, out)) return s;
  if (n == 0) return VO_OK;
  constexpr f64 c1 = 13.0 / 24.0, c2 = 1.0 / 24.0;
  const f64 y0 = in[0];
  out[0] = 0.0;
  if (n == 1) return VO_OK;
  const f64 y1 = in[1];
  if (n == 2) {
    out[1] = c1 * (y0 + y1) - c2 * (before + after);
    return VO_OK;
  }
  f64 outer = y0, left = y1, right = in[2];  // y(i-2), y(i-1), y(i) for the step to i
  f64 acc = c1 * (y0 + y1) - c2 * (before + right);
  out[1] = acc;
  for (u64 i = 2; i + 1 < n; ++i) {
    const f64 next = in[i + 1];
    acc = acc + c1 * (left + right) - c2 * (outer + next);  // added left to right, as written
    out[i] = acc;
    outer = left;
    left = right;
    right = next;
  }
  out[n - 1] = acc + c1 * (left + right) - c2 * (outer + after);
  return VO_OK;
}
