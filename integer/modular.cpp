#include "integer/modular.h"

#include <utility>

#include "integer/double_word.h"

namespace {

// (a + b) mod m for a, b already below m: a sum that passes 2^64 is above m too, and the
// wrapped difference is then the exact residue.
u64 AddReduced(u64 a, u64 b, u64 m) {
  u64 sum;
  const bool wrapped = __builtin_add_overflow(a, b, &sum);
  return (wrapped || sum >= m) ? sum - m : sum;
}

}  // namespace

VO_API u64 uModAdd(u64 a, u64 b, u64 m) {
  if (m == 0) return 0;
  return AddReduced(a % m, b % m, m);
}

VO_API u64 uModAdd3(u64 a, u64 b, u64 c, u64 m) {
  if (m == 0) return 0;
  return AddReduced(AddReduced(a % m, b % m, m), c % m, m);
}

VO_API u64 uModSub(u64 a, u64 b, u64 m) {
  if (m == 0) return 0;
  if (a >= b) return (a - b) % m;
  const u64 r = m - (b - a) % m;
  return r == m ? 0 : r;
}

VO_API u64 uModMul(u64 a, u64 b, u64 m) {
  if (m == 0) return 0;
  u64 x = a % m, y = b % m;
  if (x == 0 || y == 0) return 0;
  // A factor above m/2 is replaced by its negative m - x, which is smaller; the signs are
  // settled at the end.
  bool negative = false;
  if (m - x < x) {
    x = m - x;
    negative = !negative;
  }
  if (m - y < y) {
    y = m - y;
    negative = !negative;
  }
  if (x > y) std::swap(x, y);
  u64 r;
  if (x == 1) {
    r = y;
  } else if (x > ~u64{0} / y) {
    // x y = 2 x (y / 2) + x (y mod 2), with a product half as large. (With x <= y this needs
    // y >= 2^32; y = 2^32 itself overflows too, for x = 2^32.)
    const u64 h = uModMul(x, y / 2, m);
    r = uModAdd3(h, h, (y & 1) ? x : 0, m);
  } else {
    r = x * y % m;
  }
  return negative ? (m - r) % m : r;
}

VO_API u64 uModPwr(u64 b, u64 e, u64 m) {
  if (m < 2) return 0;
  if (e == 0) return 1;
  u64 x = b % m;
  if (x <= 1 || e == 1) return x;
  u64 result = (e & 1) ? x : 1;
  while (e > 1) {
    e >>= 1;
    x = uModMul(x, x, m);
    if (e & 1) result = uModMul(result, x, m);
  }
  return result;
}

namespace vo {

u64 PowModWide(u64 b, u64 e, u64 m) {
  u64 result = 1 % m;
  for (b %= m; e; e >>= 1) {
    if (e & 1) result = MulModWide(result, b, m);
    b = MulModWide(b, b, m);
  }
  return result;
}

}  // namespace vo
