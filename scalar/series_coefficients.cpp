/*
 * Forms x^n/n! and the harmonic numbers H_n, each moving from an exact method to an asymptotic one
 * as n grows.
 */
#include "scalar/series_coefficients.h"

#include "scalar/factorials.h"

#include "runtime/cmath_names.h"
#include "runtime/special_reals.h"
#include "scalar/exp_log.h"
#include "scalar/gamma.h"
#include "scalar/generating_functions.h"

namespace vo {

namespace {

#include "scalar/scalar_tables.inc"

constexpr u64 kHarmonicTableSize = sizeof kHarmonicNumbers / sizeof kHarmonicNumbers[0];
constexpr u64 kProductOrderLimit = 1000000;

}  // namespace

f64 PowerOverFactorial(f64 x, u64 n) {
  if (n == 0) return 1.0;
  // Past a million factors, the product becomes exp(n ln|x| - ln Gamma(n + 1)), and the sign is
  // restored only for negative x with odd n.
  if (n > kProductOrderLimit) {
    const f64 nf = static_cast<f64>(n);
    const f64 magnitude = c_Exp(nf * c_Log(rAbs(x)) - rGammaLn(nf + 1.0));
    return (x < 0 && n % 2 == 1) ? -magnitude : magnitude;
  }
  return rEgfFactor(x, n);
}

}  // namespace vo

VO_API f64 rHarmonicNumber(u64 n) {
  if (n < vo::kHarmonicTableSize) return vo::kHarmonicNumbers[n];
  // Between the table's end and 50, reciprocals are added onto the last tabulated value, which is
  // H at the table size minus 1.
  if (n < 50) {
    f64 h = vo::kHarmonicNumbers[vo::kHarmonicTableSize - 1];
    for (u64 k = vo::kHarmonicTableSize; k <= n; ++k) h += 1.0 / static_cast<f64>(k);
    return h;
  }
  // The next term, 1/(240 n^8), lies below the rounding from n = 50 on.
  const f64 t = 1.0 / static_cast<f64>(n);
  const f64 t2 = t * t;
  return 0.5772156649015329 + rLog(static_cast<f64>(n)) + 0.5 * t +
         t2 * (-0.08333333333333333 + t2 * (0.008333333333333333 + t2 * -0.003968253968253968));
}
