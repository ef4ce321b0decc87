#include "scalar/factorials.h"

#include "scalar/exp_log.h"
#include "scalar/gamma.h"
#include "runtime/special_reals.h"

namespace {

// The largest n whose factorial the exact table holds, and the largest below the overflow
// of a double (171! > ___MaxReal).
constexpr u64 kExactLimit = 20;
constexpr i64 kLargestFinite = 170;

f64 ExactFactorial(u64 n) { return static_cast<f64>(vo::kExactFactorials[n]); }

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
