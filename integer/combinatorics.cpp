#include "integer/combinatorics.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "integer/double_word.h"
#include "integer/modular.h"
#include "integer/number_theory.h"
#include "integer/rationals.h"
#include "runtime/numflags.h"
#include "scalar/factorials.h"

namespace {

constexpr u64 kUnsignedOverflow = ~u64{0};
constexpr i64 kSignedOverflow = static_cast<i64>(u64{1} << 63);
constexpr u64 kSignedLimit = u64{1} << 63;
constexpr u32 kFibonacciBeyondTable = NUM_U64OVERFLOW_ABOVE | NUM_OVERFLOW;  // 0x40100
constexpr u32 kSignedBeyondRange = NUM_I64OVERFLOW_ABOVE | NUM_OVERFLOW;     // 0x4100

void ClearFlags(u32* flags) {
  if (flags) *flags &= NUM_OPTIONS;
}

void Raise(u32* flags, u32 bits) {
  if (flags) *flags |= bits;
}

u64 UnsignedOverflow(u32* flags) {
  Raise(flags, NUM_OVERFLOW);
  return kUnsignedOverflow;
}

i64 SignedOverflow(u32* flags) {
  Raise(flags, NUM_OVERFLOW);
  return kSignedOverflow;
}

// An unsigned count as a signed result: overflow from 2^63 on (all ones included, the
// unsigned routines' overflow).
i64 ToSigned(u64 value, bool negative, u32* flags) {
  if (value >= kSignedLimit) return SignedOverflow(flags);
  const i64 v = static_cast<i64>(value);
  return negative ? -v : v;
}

// ---- Tables, each up to the last value that fits in 64 unsigned bits ----------------------

constexpr auto kDoubleFactorials = [] {
  std::array<u64, 34> t{};
  t[0] = t[1] = 1;
  for (u64 n = 2; n < t.size(); ++n) t[n] = n * t[n - 2];
  return t;
}();

// |E_0|, |E_2|, ..., |E_24|: the zigzag numbers of even index, from Seidel's boustrophedon.
// Row n holds the Entringer numbers E(n, 0..n), E(n, k) = E(n, k - 1) + E(n - 1, n - k),
// none above the row's last entry, the zigzag number A_n.
constexpr auto kEulerMagnitudes = [] {
  std::array<u64, 13> t{};
  u64 row[25] = {1};
  t[0] = 1;
  for (u64 n = 1; n <= 24; ++n) {
    u64 next[25] = {0};
    for (u64 k = 1; k <= n; ++k) next[k] = next[k - 1] + row[n - k];
    for (u64 k = 0; k <= n; ++k) row[k] = next[k];
    if (n % 2 == 0) t[n / 2] = row[n];
  }
  return t;
}();

// Bell numbers from the Bell triangle: each row starts with the last entry of the row above
// (the next Bell number) and adds the entry above-left to its predecessor.
constexpr auto kBellNumbers = [] {
  std::array<u64, 26> t{};
  u64 row[26] = {1};
  t[0] = 1;
  for (u64 n = 1; n < t.size(); ++n) {
    u64 next[26] = {row[n - 1]};
    t[n] = next[0];
    if (n + 1 == t.size()) break;  // the rest of this row passes 64 bits
    for (u64 j = 1; j <= n; ++j) next[j] = next[j - 1] + row[j - 1];
    for (u64 j = 0; j <= n; ++j) row[j] = next[j];
  }
  return t;
}();

// Catalan numbers from Catalan's triangle, C(n, k) = C(n, k - 1) + C(n - 1, k) with the
// Catalan number C_n = C(n, n) at the end of row n; nothing in a row exceeds it.
constexpr auto kCatalanNumbers = [] {
  std::array<u64, 37> t{};
  u64 row[37] = {1};
  t[0] = 1;
  for (u64 n = 1; n < t.size(); ++n) {
    for (u64 k = 1; k <= n; ++k) row[k] = row[k - 1] + (k < n ? row[k] : 0);
    t[n] = row[n];
  }
  return t;
}();

template <u64 N>
constexpr std::array<u64, N> LinearRecurrence(u64 first, u64 second) {
  std::array<u64, N> t{};
  t[0] = first;
  t[1] = second;
  for (u64 n = 2; n < N; ++n) t[n] = t[n - 1] + t[n - 2];
  return t;
}
constexpr auto kFibonacci = LinearRecurrence<94>(0, 1);
constexpr auto kLucas = LinearRecurrence<93>(2, 1);

static_assert(kDoubleFactorials[33] == 6332659870762850625ull);
static_assert(kEulerMagnitudes[12] == 15514534163557086905ull);
static_assert(kBellNumbers[25] == 4638590332229999353ull);
static_assert(kCatalanNumbers[36] == 11959798385860453492ull);
static_assert(kFibonacci[93] == 12200160415121876738ull);

template <typename Table>
u64 FromTable(const Table& table, u64 n, u32* flags) {
  ClearFlags(flags);
  if (n >= std::size(table)) return UnsignedOverflow(flags);
  return table[n];
}

// (F_n, F_n+1) modulo 2^64 by doubling: F_2m = F_m (2 F_m+1 - F_m), F_2m+1 = F_m^2 + F_m+1^2.
// Ring operations only, so the values are those of the recurrence modulo 2^64.
void FibonacciPair(u64 n, u64* f, u64* g) {
  u64 a = 0, b = 1;
  for (int bit = 63; bit >= 0; --bit) {
    const u64 even = a * (2 * b - a);
    const u64 odd = a * a + b * b;
    if ((n >> bit) & 1) {
      a = odd;
      b = even + odd;
    } else {
      a = even;
      b = odd;
    }
  }
  *f = a;
  *g = b;
}

// ---- Pochhammer ------------------------------------------------------------------------------

// x (x + 1) ... (x + count - 1) for count >= 2 and x != 0.
i64 Rising(i64 x, u64 count, u32* flags) {
  if (x == 1) return ToSigned(uFactorial(count, nullptr), false, flags);
  if (x < 0) {
    const u64 m = vo::Magnitude(x);
    if (count > m) return 0;  // the factors pass through 0
    if (count == m) return ToSigned(uFactorial(count, nullptr), count & 1, flags);  // (-1)^n n!
  }
  // Every factor has a magnitude of at least 2 here, so an overflow comes within 63 steps.
  i64 p = x;
  for (u64 i = 1; i < count; ++i) {
    i64 factor;
    if (__builtin_add_overflow(x, static_cast<i64>(i), &factor) || __builtin_mul_overflow(p, factor, &p))
      return SignedOverflow(flags);
    if (p == 0) return 0;
  }
  return p;
}

// ---- Stirling numbers --------------------------------------------------------------------

enum class StirlingKind { kFirst, kSecond };

// 2 <= k <= n - 2. Row m of the triangle is kept as its entries (m, m - t) at distance t from
// the diagonal, only those from which (n, k) can still be reached: t <= d = n - k and
// m - t <= k. Every step of the recurrence, (m, j) to (m + 1, j) or (m + 1, j + 1), gives a
// number at least as large, so once one of these entries passes 64 bits the result does
// too, and the rows end there.
u64 StirlingTriangle(u64 n, u64 k, StirlingKind kind, u32* flags) {
  const u64 d = n - k;
  // {n k} >= {d + 2, 2} = 2^(d + 1) - 1 (two blocks among d + 2 elements, the others alone),
  // and [n k] >= {n k}.
  if (d >= 64) return UnsignedOverflow(flags);
  u64 c[64] = {1, 1};  // row 2: (2, 2) and (2, 1)
  for (u64 m = 2; m < n; ++m) {
    const u64 first = m + 1 > k ? m + 1 - k : 0;
    for (u64 t = std::min(d, m); t + 1 > first; --t) {
      const u64 j = m + 1 - t;
      const u64 multiplier = kind == StirlingKind::kFirst ? m : j;
      // (m + 1, j) = multiplier (m, j) + (m, j - 1); (m, m + 1) is 0.
      const u64 same = t > 0 ? c[t - 1] : 0;
      u64 product;
      if (__builtin_mul_overflow(same, multiplier, &product) || __builtin_add_overflow(product, c[t], &c[t]))
        return UnsignedOverflow(flags);
      if (t == 0) break;
    }
  }
  return c[d];
}

u64 Stirling(u64 n, u64 k, StirlingKind kind, u32* flags) {
  ClearFlags(flags);
  if (k > n) return 0;
  if (k == n) return 1;
  if (k == 0) return 0;
  if (k == 1) return kind == StirlingKind::kFirst ? uFactorial(n - 1, flags) : 1;
  if (k == n - 1) return uBinomial(n, 2, flags);
  return StirlingTriangle(n, k, kind, flags);
}

// ---- Legendre's formula ------------------------------------------------------------------

u64 FactorialExponent(u64 n, u64 p) {
  u64 e = 0;
  for (u64 q = n / p; q; q /= p) e += q;
  return e;
}

// The same for the double word (high, n) with high 0 or 1: the first quotient fits 64 bits.
u64 FactorialExponentWide(u64 high, u64 n, u64 p) {
  uDivr(&n, p, high);
  return n + FactorialExponent(n, p);
}

// ---- Multiplicative permutations --------------------------------------------------------

// The inverse of a modulo m for coprime a and m >= 1, by the extended Euclidean algorithm
// with the coefficients kept modulo m (s_i a = r_i mod m throughout).
u64 InverseMod(u64 a, u64 m) {
  u64 r0 = m, r1 = a % m, s0 = 0, s1 = 1 % m;
  while (r1) {
    const u64 q = r0 / r1;
    const u64 r = r0 - q * r1;
    r0 = r1;
    r1 = r;
    const u64 s = uModSub(s0, uModMul(q, s1, m), m);
    s0 = s1;
    s1 = s;
  }
  return s0;
}

}  // namespace

VO_API u64 uFactorial(u64 n, u32* flags) { return FromTable(vo::kExactFactorials, n, flags); }
VO_API u64 uDoubleFactorial(u64 n, u32* flags) { return FromTable(kDoubleFactorials, n, flags); }

VO_API u64 uEulerNumber(u64 n, u32* flags) {
  ClearFlags(flags);
  if (n & 1) return 0;
  return FromTable(kEulerMagnitudes, n / 2, flags);
}

VO_API u64 uBellNumber(u64 n, u32* flags) { return FromTable(kBellNumbers, n, flags); }
VO_API u64 uCatalanNumber(u64 n, u32* flags) { return FromTable(kCatalanNumbers, n, flags); }

VO_API u64 uFibonacci(u64 n, u32* flags) {
  ClearFlags(flags);
  if (n < kFibonacci.size()) return kFibonacci[n];
  Raise(flags, kFibonacciBeyondTable);
  u64 f, next;
  FibonacciPair(n, &f, &next);
  return f;
}

VO_API u64 uLucas(u64 n, u32* flags) {
  ClearFlags(flags);
  if (n < kLucas.size()) return kLucas[n];
  Raise(flags, kFibonacciBeyondTable);
  u64 f, next;
  FibonacciPair(n, &f, &next);
  return 2 * next - f;  // L_n = F_n-1 + F_n+1
}

VO_API i64 iFactorial(i64 n, u32* flags) {
  ClearFlags(flags);
  if (n < 0) return 0;
  return ToSigned(uFactorial(static_cast<u64>(n), flags), false, nullptr);
}

VO_API i64 iDoubleFactorial(i64 n, u32* flags) {
  ClearFlags(flags);
  if (n >= 0) return ToSigned(uDoubleFactorial(static_cast<u64>(n), flags), false, nullptr);
  if (n == -1) return 1;
  if (n == -3) return -1;
  // (-2m - 1)!! = (-1)^m / (2m - 1)!!, a fraction for m >= 2; the even ones have no value.
  Raise(flags, (n & 1) ? NUM_UNDEFINED | NUM_FRACTIONAL : NUM_UNDEFINED);
  return kSignedOverflow;
}

VO_API i64 iEulerNumber(u64 n, u32* flags) {
  ClearFlags(flags);
  if (n & 1) return 0;
  return ToSigned(uEulerNumber(n, nullptr), (n / 2) & 1, flags);
}

VO_API i64 iFibonacci(i64 n, u32* flags) {
  ClearFlags(flags);
  const u64 m = vo::Magnitude(n);
  const u64 value = uFibonacci(m, nullptr);
  if (m >= 93) Raise(flags, kSignedBeyondRange);
  const bool negate = n < 0 && (m & 1) == 0;
  return static_cast<i64>(negate ? u64{0} - value : value);
}

VO_API i64 iLucas(i64 n, u32* flags) {
  ClearFlags(flags);
  const u64 m = vo::Magnitude(n);
  const u64 value = uLucas(m, nullptr);
  if (m >= 91) Raise(flags, kSignedBeyondRange);
  const bool negate = n < 0 && (m & 1) == 1;
  return static_cast<i64>(negate ? u64{0} - value : value);
}

// C(n, i) = C(n, i - 1) (n + 1 - i) / i with the division done first: i shares no factor with
// C(n, i - 1) after the first reduction, so it divides n + 1 - i by the second. The values
// grow with i up to n / 2, so the first product that passes 64 bits means the result does.
VO_API u64 uBinomial(u64 n, u64 k, u32* flags) {
  ClearFlags(flags);
  if (k == 0 || k == n) return 1;
  if (k > n) return 0;
  k = std::min(k, n - k);
  if (k == 1) return n;
  if (n < std::size(vo::kExactFactorials))
    return vo::kExactFactorials[n] / (vo::kExactFactorials[k] * vo::kExactFactorials[n - k]);
  u64 r = n;
  for (u64 i = 2; i <= k; ++i) {
    u64 a = r, b = n + 1 - i, c = i;
    uReduceRatio(&a, &c);
    if (c > 1) uReduceRatio(&b, &c);
    if (__builtin_mul_overflow(a, b, &r)) return UnsignedOverflow(flags);
  }
  return r;
}

VO_API i64 iBinomial(i64 n, i64 k, u32* flags) {
  ClearFlags(flags);
  if (k == 0) return 1;
  if (k < 0) return 0;
  if (k == 1) return n;
  if (n >= 0) return ToSigned(uBinomial(static_cast<u64>(n), static_cast<u64>(k), nullptr), false, flags);
  // C(n, k) = (-1)^k C(k - n - 1, k); k - n - 1 = k + |n| - 1 fits in 64 unsigned bits.
  const u64 top = static_cast<u64>(k) + vo::Magnitude(n) - 1;
  return ToSigned(uBinomial(top, static_cast<u64>(k), nullptr), k & 1, flags);
}

VO_API u64 uCentralBinomial(u64 n, u32* flags) { return uBinomial(n, n / 2, flags); }

VO_API u64 uCountMultisets(u64 n, u64 k, u32* flags) {
  ClearFlags(flags);
  if (k == 0) return 1;
  u64 top;
  // n + k - 1 beyond 64 bits needs k >= 2 and n > 2^64 - k: far more than 64 bits of multisets.
  if (__builtin_add_overflow(n, k - 1, &top)) return UnsignedOverflow(flags);
  return uBinomial(top, k, flags);
}

VO_API i64 iCountMultisets(i64 n, i64 k, u32* flags) {
  ClearFlags(flags);
  if (k <= 0) return k == 0 ? 1 : 0;
  i64 top;
  if (__builtin_add_overflow(n, k - 1, &top)) return SignedOverflow(flags);
  return iBinomial(top, k, flags);
}

VO_API i64 iPochhammer(i64 x, i64 n, u32* flags) {
  ClearFlags(flags);
  if (n == 0) return 1;
  if (x == 0) return 0;
  if (n == 1 || n == -1) return x;
  if (n > 0) return Rising(x, static_cast<u64>(n), flags);
  // The falling product is (-1)^|n| times the rising product of -x over |n| factors; for
  // x = -2^63 its first two factors alone pass 64 bits.
  if (x == INT64_MIN) return SignedOverflow(flags);
  const u64 count = vo::Magnitude(n);
  const i64 r = Rising(-x, count, flags);
  return (r == kSignedOverflow || (count & 1) == 0) ? r : -r;
}

VO_API u64 uStirling1(u64 n, u64 k, u32* flags) { return Stirling(n, k, StirlingKind::kFirst, flags); }
VO_API u64 uStirling2(u64 n, u64 k, u32* flags) { return Stirling(n, k, StirlingKind::kSecond, flags); }

VO_API i64 iStirling1(u64 n, u64 k, u32* flags) {
  const u64 value = uStirling1(n, k, flags);
  if (value == kUnsignedOverflow) return kSignedOverflow;  // flags as the unsigned number left them
  return ToSigned(value, k <= n && ((n - k) & 1), flags);
}

VO_API u64 uPrimeInFactorial(u64 n, u64 p) { return p < 2 ? 0 : FactorialExponent(n, p); }

VO_API u64 uPrimeInBinomial(u64 n, u64 k, u64 p) {
  if (p < 2 || k > n) return 0;
  return FactorialExponent(n, p) - FactorialExponent(k, p) - FactorialExponent(n - k, p);
}

VO_API u64 uPrimeInMultisets(u64 n, u64 k, u64 p) {
  if (p < 2 || n == 0) return 0;  // no kinds: the count is 0 or (k = 0) 1
  // C(n + k - 1, k): n + k - 1 may pass 64 bits, n - 1 = (n + k - 1) - k never does.
  u64 top;
  const u64 high = __builtin_add_overflow(n - 1, k, &top) ? 1 : 0;
  return FactorialExponentWide(high, top, p) - FactorialExponent(k, p) - FactorialExponent(n - 1, p);
}

// n!! = 2^(n/2) (n/2)! for even n; n!! = (n + 1)! / (n + 1)!! for odd n.
VO_API u64 uPrimeInDoubleFactorial(u64 n, u64 p) {
  if (p < 2 || p > n) return 0;
  if ((n & 1) == 0) return FactorialExponent(n / 2, p) + (p == 2 ? n / 2 : 0);
  const u64 half = n / 2 + 1;  // (n + 1) / 2, also for n = 2^64 - 1
  const u64 high = n == ~u64{0} ? 1 : 0;
  return FactorialExponentWide(high, n + 1, p) - (FactorialExponent(half, p) + (p == 2 ? half : 0));
}

VO_API u64 uPermuteNc0(u64 i, u64 n, u64 c) {
  if (n == 0) return VO_ALL;
  return uModMul(i, c, n);
}

VO_API u64 uPermuteNc0Inv(u64 j, u64 n, u64 c) {
  if (c == 0 || n == 0) return VO_ALL;
  // t n = -j (mod c) is solvable exactly when g = gcd(n, c) divides j; the smallest t is then
  // (-j / g) (n / g)^-1 modulo c / g.
  const u64 target = (c - j % c) % c;
  const u64 nc = n % c;
  const u64 g = uGcd(nc, c);
  if (target % g != 0) return (j / c) % n;  // t = c: ((j + c n) / c) mod n
  const u64 modulus = c / g;
  const u64 t = uModMul(target / g, InverseMod(nc / g, modulus), modulus);
  // (j + t n) / c = floor(j / c) + (j mod c + t n) / c, the second term exact and at most n.
  u64 low = t;
  const u64 high = uMulc(&low, n, j % c);
  uDivr(&low, c, high);
  return uModAdd(j / c, low, n);
}

VO_API u64 uPermuteNc(u64 i, u64 n, u64 c) { return uPermuteNc0(i + 1, n + 1, c) - 1; }

VO_API u64 uPermuteNcInv(u64 j, u64 n, u64 c) {
  const u64 r = uPermuteNc0Inv(j + 1, n + 1, c);
  return r == VO_ALL ? VO_ALL : r - 1;
}
