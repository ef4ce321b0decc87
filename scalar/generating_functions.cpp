/*
 * Sums a caller's power series as an exponential or ordinary generating function, differentiated
 * or integrated by the order m. Each entry point checks the callback and the order, builds the
 * first term and a weight that it updates by one ratio per k, and hands both to SumTerms. SumTerms
 * adds terms until the convergence test passes or the cap is reached, then applies x^|m| for an
 * integral.
 */
#include "scalar/generating_functions.h"

#include "runtime/special_reals.h"
#include "scalar/convergence.h"

namespace {

// Orders with |m| at or above 2^32 are refused, which bounds the setup loops over i up to |m|.
constexpr u64 kOrderLimit = u64{1} << 32;

// The order's magnitude j = |m| (no overflow at the most negative m).
u64 Magnitude(i64 m) { return m < 0 ? u64{0} - static_cast<u64>(m) : static_cast<u64>(m); }

// *sum = first + step(1) + step(2) + ..., the convergence test asked before each term from
// k = window + 1 on (a window below 3 counts as 3), and the cap kmax on the index of the last
// term. For an integral (j = |m| > 0 with m < 0) the sum is multiplied by x^j at the end; at the
// cap only when capGetsPower.
template <typename Step>
ErrorCode SumTerms(f64 x, f64* sum, f64 first, u64 integralOrder, u64 kmax, u64 window, bool capGetsPower, Step step) {
  // From here on the window is at least 3.
  if (window < 3) window = 3;
  *sum = first;
  f64 p1 = 0.0, p2 = ___SqrtMaxReal, p3 = -___Root3MaxReal;
  for (u64 k = 1;; ++k) {
    // The cap is checked before the convergence test, so kmax = 0 returns the first term alone
    // with VO_ERR_TOO_MANY_ITERATIONS.
    if (k > kmax) {
      // Only rOgfCoefFunc passes capGetsPower as true.
      if (capGetsPower && integralOrder > 0) *sum *= ruPower(x, integralOrder);
      return VO_ERR_TOO_MANY_ITERATIONS;
    }
    // The test runs before term k is added, so a sum that has already converged never calls
    // step(k).
    if (k > window && rConvergenceTest3(*sum, &p1, &p2, &p3, ___5EpsReal)) break;
    *sum += step(k);
  }
  if (integralOrder > 0) *sum *= ruPower(x, integralOrder);
  return VO_OK;
}

bool Refused(GfCoefFunction f, i64 m) { return !f || Magnitude(m) >= kOrderLimit; }

}  // namespace

VO_API ErrorCode rEgfCoefFunc(f64 x, f64* sum, GfCoefFunction f, i64 m, u64 kmax, u64 window) {
  if (Refused(f, m)) return VO_ERR_ILLEGAL_ARGUMENT;
  f64 w = 1.0;
  if (m >= 0) {
    const u64 shift = static_cast<u64>(m);
    // Here w = x^k/k!. For example, k = 2 gives w = (x/1)(x/2) = x^2/2.
    return SumTerms(x, sum, f(shift), 0, kmax, window, false, [&](u64 k) {
      w = w * x / static_cast<f64>(k);
      return f(k + shift) * w;
    });
  }
  const u64 j = Magnitude(m);
  // Here w starts at 1/|m|!, and step k turns it into x^k/(k + |m|)!. With |m| = 2 and k = 1, w =
  // (1/2)(x/3) = x/3!.
  for (u64 i = 2; i <= j; ++i) w /= static_cast<f64>(i);
  return SumTerms(x, sum, f(0) * w, j, kmax, window, false, [&](u64 k) {
    w = w * x / static_cast<f64>(k + j);
    return f(k) * w;
  });
}

VO_API ErrorCode rEgfCoefRatioFunc(f64 x, f64* sum, GfCoefFunction f, i64 m, u64 kmax, u64 window) {
  if (Refused(f, m)) return VO_ERR_ILLEGAL_ARGUMENT;
  f64 t = f(0);
  if (m >= 0) {
    const u64 shift = static_cast<u64>(m);
    // Here t becomes a_m = f(0) f(1) ... f(m).
    for (u64 i = 1; i <= shift; ++i) t *= f(i);
    return SumTerms(x, sum, t, 0, kmax, window, false, [&](u64 k) {
      t = t * (x / static_cast<f64>(k)) * f(k + shift);
      return t;
    });
  }
  const u64 j = Magnitude(m);
  for (u64 i = 2; i <= j; ++i) t /= static_cast<f64>(i);
  return SumTerms(x, sum, t, j, kmax, window, false, [&](u64 k) {
    t = t * (x / static_cast<f64>(k + j)) * f(k);
    return t;
  });
}

VO_API ErrorCode rOgfCoefFunc(f64 x, f64* sum, GfCoefFunction f, i64 m, u64 kmax, u64 window) {
  if (Refused(f, m)) return VO_ERR_ILLEGAL_ARGUMENT;
  f64 w = 1.0;
  if (m == 0) {
    return SumTerms(x, sum, f(0), 0, kmax, window, true, [&](u64 k) {
      w = w * x;
      return f(k) * w;
    });
  }
  if (m > 0) {
    const u64 shift = static_cast<u64>(m);
    // The loop starts at 2, so w = m!. Each step multiplies by (x/k)(k + m), giving (k + m)!/k!
    // x^k. With m = 1 and k = 1, w = 1 · x · 2 = 2! x.
    for (u64 i = 2; i <= shift; ++i) w *= static_cast<f64>(i);
    return SumTerms(x, sum, f(shift) * w, 0, kmax, window, true, [&](u64 k) {
      w = w * (x / static_cast<f64>(k)) * static_cast<f64>(k + shift);
      return f(k + shift) * w;
    });
  }
  const u64 j = Magnitude(m);
  for (u64 i = 2; i <= j; ++i) w /= static_cast<f64>(i);
  return SumTerms(x, sum, f(0) * w, j, kmax, window, true, [&](u64 k) {
    // The factor k makes w equal to k!/(k + |m|)! x^k.
    w = w * (x / static_cast<f64>(k + j)) * static_cast<f64>(k);
    return f(k) * w;
  });
}

VO_API ErrorCode rOgfCoefRatioFunc(f64 x, f64* sum, GfCoefFunction f, i64 m, u64 kmax, u64 window) {
  if (Refused(f, m)) return VO_ERR_ILLEGAL_ARGUMENT;
  f64 t = f(0);
  if (m == 0) {
    return SumTerms(x, sum, t, 0, kmax, window, false, [&](u64 k) {
      t = t * x * f(k);
      return t;
    });
  }
  if (m > 0) {
    const u64 shift = static_cast<u64>(m);
    // a_m m! = f(0) f(1) (2 f(2)) ... (m f(m))
    t *= f(1);
    for (u64 i = 2; i <= shift; ++i) t *= static_cast<f64>(i) * f(i);
    return SumTerms(x, sum, t, 0, kmax, window, false, [&](u64 k) {
      t = t * ((x / static_cast<f64>(k)) * static_cast<f64>(k + shift)) * f(k + shift);
      return t;
    });
  }
  const u64 j = Magnitude(m);
  for (u64 i = 2; i <= j; ++i) t /= static_cast<f64>(i);
  return SumTerms(x, sum, t, j, kmax, window, false, [&](u64 k) {
    t = t * ((x / static_cast<f64>(k + j)) * static_cast<f64>(k)) * f(k);
    return t;
  });
}

VO_API f64 rEgfFactor(f64 x, u64 n) {
  // n = 0 gives 1 for any x. Otherwise, with x = 2 and n = 3, v goes 2, then (2/2)·2 = 2, then
  // (2/3)·2 = 4/3, which is 8/6.
  if (n == 0) return 1.0;
  f64 v = x;
  for (u64 k = 2; k <= n; ++k) v = (x / static_cast<f64>(k)) * v;
  return v;
}
