#include "integer/int_powers.h"

#include "integer/number_theory.h"
#include "integer/primes.h"
#include "runtime/integer_rounding.h"
#include "scalar/exp_log.h"

namespace {

void Store(u64* out, u64 value) {
  if (out) *out = value;
}

// x^r, or false when it exceeds n (or 64 bits).
bool PowerAtMost(u64 x, u64 r, u64 n, u64* power) {
  u64 p = 1;
  for (u64 i = 0; i < r; ++i)
    if (__builtin_mul_overflow(p, x, &p) || p > n) return false;
  *power = p;
  return true;
}

}  // namespace

namespace vo {

u64 uPowerBySquaring(const u64* b, u64 n) {
  u64 base = *b, result = 1;
  for (; n; n >>= 1) {
    if (n & 1) result *= base;
    base *= base;
  }
  return result;
}

}  // namespace vo

using vo::uPowerBySquaring;

VO_API u64 uMaxLePower(u64 n, u64 b, u64* power) {
  u64 e = 0, p = 1;
  if (b >= 2) {
    for (u64 q = n; q >= b; q /= b) {
      ++e;
      p *= b;
    }
  }
  Store(power, p);
  return e;
}

VO_API u64 uMaxPowerDivisor(u64 n, u64 p, u64* cofactor) {
  u64 e = 0;
  if (p >= 2 && n != 0) {
    for (; n % p == 0; n /= p) ++e;
  }
  Store(cofactor, n);
  return e;
}

VO_API bool uIsPowerOf(u64 n, u64 b, u64* e) {
  u64 power;
  const u64 exponent = uMaxLePower(n, b, &power);
  const bool is = power == n;
  Store(e, is ? exponent : 0);
  return is;
}

VO_API bool uIsProperPowerOf(u64 n, u64 b, u64* e) {
  u64 exponent;
  const bool is = uIsPowerOf(n, b, &exponent);
  Store(e, exponent);
  return is && exponent >= 2;
}

// n = prod p^e_p is a k-th power exactly when k divides every exponent, so the largest k is
// the gcd of the exponents and the smallest base prod p^(e_p / k).
VO_API u64 uIsProperPower(u64 n, u64* e) {
  if (n <= 1) {
    Store(e, 0);
    return 1;
  }
  vo::Factorisation factors;
  const u32 count = vo::Factorise(n, factors);
  u64 k = 0;
  for (u32 i = 0; i < count; ++i) k = uGcd(k, factors[i].exponent);
  if (k < 2) {
    Store(e, 1);
    return n;
  }
  u64 base = 1;
  for (u32 i = 0; i < count; ++i) {
    const u64 prime = factors[i].prime;
    base *= uPowerBySquaring(&prime, factors[i].exponent / k);
  }
  Store(e, k);
  return base;
}

VO_API u64 uLeRthRoot(u64 n, u64 r, u64* power) {
  if (r == 0) {
    Store(power, 1);
    return 0;
  }
  if (r == 1) {
    Store(power, n);
    return n;
  }
  if (n == 0) {
    Store(power, 0);
    return 0;
  }
  if (n <= 3 || r >= 64) {
    Store(power, 1);
    return 1;
  }
  // The estimate in doubles can be one off either way (n rounds up to 2^64 itself, for one):
  // it is corrected in both directions with exact products.
  u64 x = static_cast<u64>(iFloor(rExp(rLog(static_cast<f64>(n)) / static_cast<f64>(r))));
  if (x == 0) x = 1;
  u64 p;
  while (!PowerAtMost(x, r, n, &p)) --x;
  for (u64 next; PowerAtMost(x + 1, r, n, &next); p = next) ++x;
  Store(power, p);
  return x;
}

VO_API bool uIsTwo2N(u64 n) { return n != 0 && (n & (n - 1)) == 0; }
VO_API bool uIsNotTwo2N(u64 n) { return !uIsTwo2N(n); }

VO_API bool uDiffersByTwo2n(u64 a, u64 b) { return uIsTwo2N(a > b ? a - b : b - a); }
VO_API bool iDiffersByTwo2n(i64 a, i64 b) {
  // The distance of two i64 always fits in a u64.
  const u64 ua = static_cast<u64>(a), ub = static_cast<u64>(b);
  return uIsTwo2N(a > b ? ua - ub : ub - ua);
}

VO_API bool uDiffersByPowerOf(u64 a, u64 b, u64 base) {
  if (a == b) return base == 0;  // 0 = 0^1
  return uIsPowerOf(a > b ? a - b : b - a, base, nullptr);
}
