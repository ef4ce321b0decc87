#include "scalar/orthogonal_polynomials.h"

#include "runtime/special_reals.h"

// Up to degree 7 the three-term recurrence; above it the degree is halved through
// T_2m = 2 T_m^2 - 1 and T_(2m+1) = 2 T_m T_(m+1) - x, so a high degree costs few steps.
VO_API f64 rChebyshevT(f64 x, u64 n) {
  if (n == 0) return 1.0;
  if (n <= 7) {
    f64 previous = 1.0, current = x;
    for (u64 k = 1; k < n; ++k) {
      const f64 next = 2.0 * x * current - previous;
      previous = current;
      current = next;
    }
    return current;
  }
  const u64 m = n / 2;
  const f64 tm = rChebyshevT(x, m);
  if (n % 2 == 0) return 2.0 * tm * tm - 1.0;
  return 2.0 * tm * rChebyshevT(x, m + 1) - x;
}

VO_API f64 rChebyshevTSeries(f64 x, const f64* c, u64 n) {
  if (!c) return ___NAN;
  if (n == 0) return c[0];
  f64 sum = c[0] + c[1] * x, previous = 1.0, current = x;
  for (u64 k = 2; k <= n; ++k) {
    const f64 next = 2.0 * x * current - previous;
    previous = current;
    current = next;
    sum += c[k] * current;
  }
  return sum;
}
