#include "scalar/factorials.h"

#include "integer/combinatorics.h"
#include "scalar/exp_log.h"
#include "scalar/gamma.h"
#include "scalar/special_reals.h"

namespace {

#include "scalar/scalar_tables.inc"

// The largest n whose factorial the exact table holds, and the largest below the overflow
// of a double (171! > ___MaxReal).
constexpr u64 kExactLimit = 20;
constexpr i64 kLargestFinite = 170;

f64 ExactFactorial(u64 n) { return static_cast<f64>(uFactorial(n, nullptr)); }

// ln Gamma(n + 1) for the orders past the table, n + 1 formed in doubles.
f64 FactorialLnBeyondTable(u64 n) { return rGammaLn(static_cast<f64>(n) + 1.0); }

// sign(x) exp(ln|x| + lnFactor): the product or quotient of x with a factorial.
f64 ScaleByExp(f64 x, f64 lnFactor) {
  const f64 magnitude = rExp(rLog(rAbs(x)) + lnFactor);
  return x < 0.0 ? -magnitude : magnitude;
}

}  // namespace

VO_API f64 rFactorial(i64 n) {
  if (n < 0) return 0.0;
  if (n <= static_cast<i64>(kExactLimit)) return ExactFactorial(static_cast<u64>(n));
  if (n <= kLargestFinite) return rExp(FactorialLnBeyondTable(static_cast<u64>(n)));
  return ___PlsINF;
}

VO_API f64 rFactorialLn(i64 n) {
  if (n < 0) return ___NAN;
  if (n <= static_cast<i64>(kExactLimit)) return rLog(ExactFactorial(static_cast<u64>(n)));
  return FactorialLnBeyondTable(static_cast<u64>(n));
}

VO_API f64 rMulByFact(f64 x, u64 n) {
  if (x == 0.0) return x;
  if (n <= kExactLimit) return x * ExactFactorial(n);
  return ScaleByExp(x, FactorialLnBeyondTable(n));
}

VO_API f64 rDivByFact(f64 x, u64 n) {
  if (x == 0.0) return x;
  if (n <= kExactLimit) return x / ExactFactorial(n);
  return ScaleByExp(x, -FactorialLnBeyondTable(n));
}

VO_API f64 rMulByFactLn(f64 x, u64 n) {
  x = rAbs(x);
  if (x == 0.0) return ___NAN;
  if (n <= kExactLimit) return rLog(x) + rFactorialLn(static_cast<i64>(n));
  return rLog(x) + FactorialLnBeyondTable(n);
}

VO_API f64 rDivByFactLn(f64 x, u64 n) {
  x = rAbs(x);
  if (x == 0.0) return ___NAN;
  if (n <= kExactLimit) return rLog(x) - rFactorialLn(static_cast<i64>(n));
  return rLog(x) - FactorialLnBeyondTable(n);
}

VO_API f64 rHarmonicNumber(u64 n) {
  constexpr u64 kTableSize = sizeof kHarmonicNumbers / sizeof kHarmonicNumbers[0];
  if (n < kTableSize) return kHarmonicNumbers[n];
  if (n < 50) {
    f64 h = kHarmonicNumbers[kTableSize - 1];
    for (u64 k = kTableSize; k <= n; ++k) h += 1.0 / static_cast<f64>(k);
    return h;
  }
  // gamma + ln n + 1/(2n) - 1/(12 n^2) + 1/(120 n^4) - 1/(252 n^6): the next term, 1/(240 n^8),
  // lies below the rounding from n = 50 on.
  const f64 t = 1.0 / static_cast<f64>(n);
  const f64 t2 = t * t;
  return 0.5772156649015329 + rLog(static_cast<f64>(n)) + 0.5 * t +
         t2 * (-0.08333333333333333 + t2 * (0.008333333333333333 + t2 * -0.003968253968253968));
}
