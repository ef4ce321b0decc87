#include "scalar/convergence.h"

namespace {

// The distance taken as the larger minus the smaller value; a NaN on either side gives a
// NaN distance, which is never greater than the tolerance.
bool FartherThan(f64 a, f64 b, f64 tolerance) {
  const f64 distance = a > b ? a - b : b - a;
  return distance > tolerance;
}

}  // namespace

VO_API bool rConvergenceTest3(f64 x, f64* p1, f64* p2, f64* p3, f64 tol) {
  const f64 scaled = x * tol;
  const f64 tolerance = tol >= 0 ? (scaled < 0 ? -scaled : scaled) : -tol;
  const bool agrees =
      !FartherThan(*p3, x, tolerance) && !FartherThan(*p2, x, tolerance) && !FartherThan(*p1, x, tolerance);
  *p3 = *p2;
  *p2 = *p1;
  *p1 = x;
  return agrees;
}
