#include "scalar/euler_stirling.h"

#include <cmath>
#include <vector>

#include "runtime/special_reals.h"
#include "scalar/double_double.h"

namespace {

#include "scalar/bernoulli_tables.inc"

using vo::DoubleDouble;

constexpr u64 kLastExactZigzag = 24;   // A_25 needs more than 64 bits
constexpr u64 kLastFiniteZigzag = 186;  // A_187 passes the largest double
constexpr DoubleDouble kTwoDivPi{kTwoDivPiHi, kTwoDivPiLo};

// sum over k >= 0 of (+-1)^k (2k + 1)^-s for s > 25: 1 and a tail below 3^-26.
DoubleDouble OddPowerSum(u64 s, bool alternating) {
  const f64 exponent = -static_cast<f64>(s);
  f64 tail = 0.0;
  for (u64 k = 1;; ++k) {
    const f64 term = std::pow(static_cast<f64>(2 * k + 1), exponent);
    if (term < 0x1p-80) break;
    tail += alternating && k % 2 == 1 ? -term : term;
  }
  return vo::Renormalised(1.0, tail);
}

// A_n = 2 n! (2/pi)^(n+1) S(n + 1), S = beta for even n and lambda for odd n, or A_n / n!
// without the factorial (n > 24).
f64 ZigzagBeyondTable(u64 n, bool dividedByFactorial) {
  const DoubleDouble factor = vo::Multiply(OddPowerSum(n + 1, n % 2 == 0), 2.0);
  return vo::FactorialTimesPower(dividedByFactorial ? 0 : n, kTwoDivPi, n + 1, factor);
}

DoubleDouble Divide(DoubleDouble a, DoubleDouble b) {
  const f64 q1 = a.hi / b.hi;
  const DoubleDouble p = vo::Multiply(b, q1);
  const DoubleDouble r = vo::Add(a, {-p.hi, -p.lo});
  return vo::Renormalised(q1, r.hi / b.hi);
}

// A_n / n! for n <= 24, both exact in double-double, divided there and rounded once.
f64 ExactZigzagDivFact(u64 n) {
  DoubleDouble factorial{1.0, 0.0};
  for (u64 i = 2; i <= n; ++i) factorial = vo::Multiply(factorial, static_cast<f64>(i));
  return Divide(vo::FromU64(kZigzag[n]), factorial).Value();
}

f64 WithEulerSign(u64 n, f64 magnitude) { return (n / 2) % 2 == 1 ? -magnitude : magnitude; }

// C(n, 2) = n (n - 1)/2, halving the even factor first.
f64 PairCount(u64 n) {
  const u64 a = n % 2 == 0 ? n / 2 : n, b = n % 2 == 0 ? n - 1 : (n - 1) / 2;
  return vo::Multiply(vo::FromU64(a), vo::FromU64(b)).Value();
}

enum class StirlingKind { kFirst, kSecond };

// The Stirling number of row n and column k (1 <= k <= n - 1) from its recurrence
// value(i + 1, j) = w value(i, j) + value(i, j - 1), w = i (first kind) or j (second kind).
// Only the entries with j <= k and i - j <= m = n - k reach the result; in the coordinates
// (j, d = i - j) they fill a rectangle, V(j, d) = w V(j, d - 1) + V(j - 1, d) with
// V(j, 0) = 1 and V(0, d) = 0 for d >= 1, swept along its longer side with a work row of its
// shorter one: O(k m) steps, each exact in double-double while the numbers fit in 106 bits.
// Every entry is at most the result, so an entry that overflows ends the sweep with an
// infinity. Once both sides pass 600 the number exceeds C(k + m - 1, m) > 4^600/1201 and
// overflows without a sweep.
f64 StirlingByRecurrence(u64 n, u64 k, StirlingKind kind) {
  const u64 m = n - k;
  if (k > 600 && m >= 600) return ___PlsINF;
  auto weight = [kind](u64 j, u64 d) { return vo::FromU64(kind == StirlingKind::kFirst ? j + d - 1 : j); };
  if (k <= m + 1) {
    std::vector<DoubleDouble> row(k + 1, DoubleDouble{1.0, 0.0});  // V(j, 0) over j
    for (u64 d = 1; d <= m; ++d) {
      row[0] = {0.0, 0.0};
      for (u64 j = 1; j <= k; ++j) row[j] = vo::Add(vo::Multiply(row[j], weight(j, d)), row[j - 1]);
      if (!std::isfinite(row[k].hi)) return ___PlsINF;
    }
    return row[k].Value();
  }
  std::vector<DoubleDouble> column(m + 1, DoubleDouble{0.0, 0.0});  // V(j, d) over d
  column[0] = {1.0, 0.0};
  for (u64 j = 1; j <= k; ++j) {
    for (u64 d = 1; d <= m; ++d) column[d] = vo::Add(vo::Multiply(column[d - 1], weight(j, d)), column[d]);
    if (!std::isfinite(column[m].hi)) return ___PlsINF;
  }
  return column[m].Value();
}

}  // namespace

VO_API f64 ruEulerNum(u64 n) {
  if (n % 2 == 1) return 0.0;
  if (n <= kLastExactZigzag) return static_cast<f64>(kZigzag[n]);
  if (n > kLastFiniteZigzag) return ___PlsINF;
  return ZigzagBeyondTable(n, false);
}

VO_API f64 rEulerNum(u64 n) {
  if (n % 2 == 1) return 0.0;
  const f64 v = ruEulerNum(n);
  if (rIsNAN(v)) return (n / 2) % 2 == 1 ? ___MnsINF : ___PlsINF;
  return WithEulerSign(n, v);
}

// E_n/n! = +-2 (2/pi)^(n+1) beta(n + 1) is tiny where E_n itself overflows: formed without
// E_n, it stays finite for every n.
VO_API f64 rEulerNumDivFact(u64 n) {
  if (n % 2 == 1) return 0.0;
  const f64 v = n <= kLastExactZigzag ? ExactZigzagDivFact(n) : ZigzagBeyondTable(n, true);
  return WithEulerSign(n, v);
}

VO_API f64 rEulerZigZagNum(u64 n) {
  if (n <= kLastExactZigzag) return static_cast<f64>(kZigzag[n]);
  if (n > kLastFiniteZigzag) return ___PlsINF;
  return ZigzagBeyondTable(n, false);
}

VO_API f64 ruStirling1(u64 n, u64 k) {
  if (k > n) return 0.0;
  if (k == n) return 1.0;
  if (k == 0) return 0.0;
  if (k == n - 1) return PairCount(n);
  const f64 v = StirlingByRecurrence(n, k, StirlingKind::kFirst);
  return std::isfinite(v) ? v : ___NAN;
}

VO_API f64 rStirling1(u64 n, u64 k) {
  const f64 v = ruStirling1(n, k);
  if (v == 0.0) return 0.0;
  const bool negative = (n - k) % 2 == 1;
  if (rIsNAN(v)) return negative ? ___MnsINF : ___PlsINF;
  return negative ? -v : v;
}

VO_API f64 rStirling2(u64 n, u64 k) {
  if (k > n) return 0.0;
  if (k == n) return 1.0;
  if (k == 0) return 0.0;
  if (k == 1) return 1.0;
  if (k == n - 1) return PairCount(n);
  return StirlingByRecurrence(n, k, StirlingKind::kSecond);
}
