#include "realarray/rarr_elementwise.h"

#include <cmath>

#include "realarray/rarr.h"
#include "runtime/memory.h"
#include "scalar/powers_roots.h"
#include "runtime/special_reals.h"

namespace {

// Applies f to every element: out[i] = f(in[i]). Missing input 14, missing output 18, both
// tested before the count.
template <typename F>
ErrorCode MapEach(u64 n, const f64* in, f64* out, F f) {
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  for (u64 i = 0; i < n; ++i) out[i] = f(in[i]);
  return VO_OK;
}

// The rearrangements start from a copy of the input in the output and then work in place.
ErrorCode CopyForRearranging(u64 n, const f64* in, f64* out) {
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  return in == out ? VO_OK : RArrCopy(n, in, out);
}

// |k| for any i64, INT64_MIN included, without overflow.
u64 Magnitude(i64 k) { return k < 0 ? u64{0} - static_cast<u64>(k) : static_cast<u64>(k); }

void FillRange(f64* a, u64 from, u64 to, f64 v) {
  for (u64 i = from; i < to; ++i) a[i] = v;
}

// Shift in place by k places toward higher indexes (k > 0) or lower ones (k < 0); the
// vacated places take `low` (at the start) or `high` (at the end).
void ShiftInPlace(u64 n, f64* a, i64 k, f64 low, f64 high) {
  const u64 m = Magnitude(k);
  if (k > 0) {
    if (m >= n) return FillRange(a, 0, n, low);
    for (u64 i = n - 1; i >= m; --i) a[i] = a[i - m];  // from the top, so each source is unread
    FillRange(a, 0, m, low);
  } else if (k < 0) {
    if (m >= n) return FillRange(a, 0, n, high);
    for (u64 i = 0; i + m < n; ++i) a[i] = a[i + m];
    FillRange(a, n - m, n, high);
  }
}

ErrorCode Shift(u64 n, const f64* in, f64* out, i64 k, bool repeatEdges) {
  if (const ErrorCode s = CopyForRearranging(n, in, out)) return s;
  if (n == 0) return VO_OK;
  ShiftInPlace(n, out, k, repeatEdges ? out[0] : 0.0, repeatEdges ? out[n - 1] : 0.0);
  return VO_OK;
}

// The fractional part of x / period, scaled back by the period.
f64 PeriodicRest(f64 x, f64 period) { return period * rModf(x / period, nullptr); }

}  // namespace

// ---- Arithmetic -------------------------------------------------------------------------

VO_API ErrorCode RArrMul(u64 n, const f64* a, const f64* b, f64* out) {
  if (n == 0) return VO_OK;
  if (!a || !b) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  for (u64 i = 0; i < n; ++i) out[i] = a[i] * b[i];
  return VO_OK;
}

VO_API ErrorCode RArrMul2(u64 n, const f64* in, f64* out) { return RArrMul(n, out, in, out); }

VO_API ErrorCode RArrMulConst(u64 n, const f64* in, f64* out, f64 c) {
  return MapEach(n, in, out, [c](f64 v) { return v * c; });
}

VO_API ErrorCode RArrSub(u64 n, const f64* a, const f64* b, f64* out) {
  if (n == 0) return VO_OK;
  if (!a || !b) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  for (u64 i = 0; i < n; ++i) out[i] = a[i] - b[i];
  return VO_OK;
}

VO_API ErrorCode RArrSub2(u64 n, const f64* in, f64* out, f64 c) {
  if (n == 0) return VO_OK;
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (c == 1.0) {
    for (u64 i = 0; i < n; ++i) out[i] -= in[i];  // no rounding through a product
  } else {
    for (u64 i = 0; i < n; ++i) out[i] -= c * in[i];
  }
  return VO_OK;
}

VO_API ErrorCode RArrPowerI(u64 n, const f64* in, f64* out, i32 k) {
  return MapEach(n, in, out, [k](f64 v) { return riPower(v, k); });
}

VO_API ErrorCode RArrSquare(u64 n, const f64* in, f64* out) { return RArrPowerI(n, in, out, 2); }

VO_API ErrorCode RArrSignedPowerI(u64 n, const f64* in, f64* out, i32 k) {
  return MapEach(n, in, out, [k](f64 v) { return riSignedPower(v, k); });
}

VO_API ErrorCode RArrSignedSquare(u64 n, const f64* in, f64* out) { return RArrSignedPowerI(n, in, out, 2); }

VO_API ErrorCode RArrSignedPower(u64 n, const f64* in, f64* out, f64 p) {
  return MapEach(n, in, out, [p](f64 v) { return rSignedPower(v, p); });
}

VO_API ErrorCode RArrModf(u64 n, const f64* in, f64* out, f64 period) {
  return MapEach(n, in, out, [period](f64 v) {
    const f64 r = PeriodicRest(v, period);
    return r == period ? 0.0 : r;  // rounding can lift a rest just below the period onto it
  });
}

VO_API ErrorCode RArrSignedModf(u64 n, const f64* in, f64* out, f64 period) {
  return MapEach(n, in, out, [period](f64 v) {
    const f64 r = PeriodicRest(v, period);
    return r >= 0.5 * period ? r - period : r;
  });
}

// ---- Rearrangements -----------------------------------------------------------------------

VO_API ErrorCode RArrReverse(u64 n, const f64* in, f64* out) {
  if (const ErrorCode s = CopyForRearranging(n, in, out)) return s;
  for (u64 i = 0, j = n; i + 1 < j; ++i) {
    --j;
    const f64 t = out[i];
    out[i] = out[j];
    out[j] = t;
  }
  return VO_OK;
}

VO_API ErrorCode RArrRotate(u64 n, const f64* in, f64* out, i64 k) {
  if (!in) return VO_ERR_MISSING_INPUT;
  if (in != out) {
    if (const ErrorCode s = RArrCopy(n, in, out)) return s;
  }
  if (n == 0) return VO_OK;
  const u64 r = Magnitude(k) % n;
  const u64 s = (k >= 0 || r == 0) ? r : n - r;  // a turn toward lower indexes as its complement
  if (s == 0) return VO_OK;
  // Follow each cycle of i -> (i + s) mod n, carrying one value, until all n have moved.
  u64 moved = 0;
  for (u64 start = 0; moved < n; ++start) {
    f64 carried = out[start];
    u64 i = start;
    do {
      i = (i + s) % n;  // i, s < n < 2^61: no wrap
      const f64 t = out[i];
      out[i] = carried;
      carried = t;
      ++moved;
    } while (i != start);
  }
  return VO_OK;
}

VO_API ErrorCode RArrShiftR(u64 n, const f64* in, f64* out, i64 k) { return Shift(n, in, out, k, true); }

VO_API ErrorCode RArrShiftZ(u64 n, const f64* in, f64* out, i64 k) { return Shift(n, in, out, k, false); }

VO_API ErrorCode RArrSwapHalfs(u64 n, const f64* in, f64* out) {
  if (const ErrorCode s = CopyForRearranging(n, in, out)) return s;
  const u64 half = n / 2, upper = n - half;  // for odd n the middle element stays
  for (u64 i = 0; i < half; ++i) {
    const f64 t = out[i];
    out[i] = out[i + upper];
    out[i + upper] = t;
  }
  return VO_OK;
}

VO_API ErrorCode RArrZeroLowerHalf(u64 n, const f64* in, f64* out) {
  if (const ErrorCode s = CopyForRearranging(n, in, out)) return s;
  FillRange(out, 0, n - n / 2, 0.0);
  return VO_OK;
}

VO_API ErrorCode RArrZeroUpperHalf(u64 n, const f64* in, f64* out) {
  if (const ErrorCode s = CopyForRearranging(n, in, out)) return s;
  FillRange(out, n / 2, n, 0.0);
  return VO_OK;
}

VO_API ErrorCode RArrZero(u64 n, f64* arr) { return RArrFill(n, arr, 0.0); }

VO_API ErrorCode RArrSwap(u64 n, f64* a, f64* b) {
  if (!a || !b) return VO_ERR_MISSING_INPUT;
  if (a == b) return VO_OK;
  for (u64 i = 0; i < n; ++i) {
    const f64 t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
  return VO_OK;
}

// Lagged differences. Places without a partner keep what the output held before, so the
// input is not copied over first.
VO_API ErrorCode RArrSelfDiff(u64 n, const f64* in, f64* out, i64 lag) {
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (lag == 0) return RArrZero(n, out);
  const u64 m = Magnitude(lag);
  if (m >= n) return VO_OK;
  if (lag > 0) {
    for (u64 i = 0; i + m < n; ++i) out[i] = in[i] - in[i + m];
  } else {
    for (u64 i = n - 1; i >= m; --i) out[i] = in[i] - in[i - m];  // from the top, for in == out
  }
  return VO_OK;
}

// ---- Box moving average ---------------------------------------------------------------------

namespace {

// The odd window of m points for a width that is a number (a negative width is a fraction
// of the count). Widths beyond any block size are capped where the allocation will refuse
// them, so no conversion overflows.
u64 BoxWindow(u64 n, f64 width) {
  if (width < 0) width = -width * static_cast<f64>(n);
  const f64 rounded = std::floor(width + 0.5);
  constexpr f64 kCap = 2305843009213693952.0;  // 2^61 doubles: more than any block can hold
  u64 m = rounded >= kCap ? u64{1} << 61 : static_cast<u64>(rounded);
  if (m % 2 == 0) ++m;
  return m;
}

}  // namespace

VO_API ErrorCode RArrRectConvolution(u64 n, const f64* in, f64 width, f64* out) {
  if (!in) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (n == 0) return VO_OK;
  if (std::isnan(width)) return VO_ERR_ILLEGAL_ARGUMENT;  // no window can be derived from it
  const u64 m = BoxWindow(n, width);
  if (m < 2) return in == out ? VO_OK : RArrCopy(n, in, out);

  u32 status = VO_OK;
  f64* ring = NewRealArray(&status, m, nullptr);
  if (!ring) return status ? status : VO_ERR_ALLOC;
  const u64 h = (m - 1) / 2;
  auto at = [&](u64 j) { return in[j < n ? j : n - 1]; };  // the end sample repeated

  // The window of output 0: h copies of in[0], then in[0..h].
  u64 fill = 0;
  for (; fill < h; ++fill) ring[fill] = in[0];
  f64 sum = static_cast<f64>(h) * in[0];
  for (u64 j = 0; j <= h; ++j, ++fill) {
    ring[fill] = at(j);
    sum += ring[fill];
  }

  // Each step reads in[k + h + 1] (k + h + 1 > k) before out[k + 1] is written, so in == out
  // is safe.
  u64 oldest = 0;
  for (u64 k = 0; k < n; ++k) {
    out[k] = sum / static_cast<f64>(m);
    const f64 next = at(k + h + 1);
    sum += next - ring[oldest];
    ring[oldest] = next;
    oldest = oldest + 1 == m ? 0 : oldest + 1;
  }
  Kill(ring);
  return VO_OK;
}
