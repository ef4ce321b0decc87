#include "scalar/jacobi_elliptic.h"

#include <cmath>

#include "runtime/console_output.h"
#include "runtime/special_reals.h"
#include "scalar/elliptic_integrals.h"

namespace vo {
namespace {

constexpr int kAgmCap = 100;

struct JacobiValues {
  f64 sn, cn, dn;
};

// sn, cn, dn for 0 <= m < 1 and 0 <= u by the descending Landen transformation: the AGM of 1 and k'
// with c_n = (a_(n-1) - b_(n-1))/2, the amplitude phi_N = 2^N a_N u, then back down through
// phi_(n-1) = (phi_n + asin(c_n sin(phi_n)/a_n))/2; sn = sin(phi_0), cn = cos(phi_0). sin(phi_0)
// keeps its relative digits for small u, where 1 - cn^2 would lose them all.
JacobiValues LandenValues(f64 m, f64 u, u64* steps) {
  f64 a[kAgmCap + 1], c[kAgmCap + 1];
  a[0] = 1;
  f64 b = std::sqrt(1 - m);
  c[0] = std::sqrt(m);
  int n = 0;
  while (n < kAgmCap && std::fabs(c[n]) > kEps * a[n]) {
    a[n + 1] = 0.5 * (a[n] + b);
    c[n + 1] = 0.5 * (a[n] - b);
    b = std::sqrt(a[n] * b);
    ++n;
  }
  f64 phi = std::ldexp(a[n] * u, n);
  for (int j = n; j >= 1; --j) phi = 0.5 * (phi + std::asin(c[j] * std::sin(phi) / a[j]));
  *steps = static_cast<u64>(n);
  JacobiValues v;
  v.sn = std::sin(phi);
  v.cn = std::cos(phi);
  // dn^2 = 1 - m sn^2 = k'^2 + m cn^2: two terms that never cancel.
  v.dn = std::sqrt((1 - m) + m * v.cn * v.cn);
  return v;
}

// The state at the midpoint of two points of [0, K] from the cn and dn values at the two
// points (the half-argument formulas); sn = sqrt(1 - cn^2) is never negative there.
JacobiValues HalfSum(const JacobiValues& p, const JacobiValues& q, f64 m) {
  const f64 c1 = p.cn, d1 = p.dn, c2 = q.cn, d2 = q.dn;
  const f64 a = 1 - m + d1 + m * c1, b = 1 - m + d2 + m * c2;
  const f64 den = (1 + d1) * (1 + d2) - m * (1 - c2) * (1 - c1);
  const f64 x = std::sqrt((1 + d1) * (1 + d2) * a * b), y = m * std::sqrt((1 - c1) * (d1 + c1) * (1 - c2) * (d2 + c2));
  const f64 z = std::sqrt((d1 + c1) * (d2 + c2) * (1 + d1) * (1 + d2)), w = std::sqrt((1 - c1) * (1 - c2) * a * b);
  JacobiValues v;
  v.dn = x / den - y / den;
  v.cn = z / den - w / den;
  v.sn = std::sqrt(1 - v.cn * v.cn);
  return v;
}

// Bisection of [0, K]: the states at 0 and K are known and each midpoint state follows from the
// two ends of its interval. `above`(mid, state) says whether the wanted point lies above mid;
// the halving stops when `met`(mid, state) holds, or after 1000 steps. Returns the last
// midpoint state, its point in *at and the number of halvings in *steps.
template <typename Above, typename Met>
JacobiValues Bisect(f64 m, f64 k, Above above, Met met, f64* at, u64* steps) {
  f64 lo = 0, hi = k, mid = 0.5 * k;
  JacobiValues low{0, 1, 1}, high{1, 0, std::sqrt(1 - m)};
  JacobiValues state = HalfSum(low, high, m);
  u64 count = 0;
  while (!met(mid, state) && count < 1000) {
    if (above(mid, state)) {
      lo = mid;
      low = state;
    } else {
      hi = mid;
      high = state;
    }
    mid = 0.5 * (lo + hi);
    state = HalfSum(low, high, m);
    ++count;
  }
  *at = mid;
  *steps = count;
  return state;
}

// sn, cn, dn at u in [K/2, K] by bisection towards u.
JacobiValues Bisection(f64 m, f64 u, f64 k, u64* steps) {
  f64 at;
  JacobiValues result = Bisect(
      m, k, [u](f64 mid, const JacobiValues&) { return u > mid; },
      [u](f64 mid, const JacobiValues&) { return std::fabs(mid - u) <= k5Eps; }, &at, steps);
  // dn from cn: the kernel's difference X/D - Y/D loses the digits of a small dn (m near 1).
  result.dn = std::sqrt((1 - m) + m * result.cn * result.cn);
  return result;
}

// Above this parameter the midpoint formulas lose the digits of the small cn and dn next to K
// (cn = Z/D - W/D cancels: about 20 eps at m = 0.999, 400 at 1 - 1e-6); up to it they hold
// within a few eps.
constexpr f64 kBisectionParameterLimit = 0.9;

// sn, cn, dn at K - t from the Landen values at t: sn(K - t) = cd(t), cn(K - t) = k' sd(t),
// dn(K - t) = k' nd(t), products only, so a small cn or dn keeps its relative digits.
JacobiValues Reflected(f64 m, f64 t, u64* steps) {
  const JacobiValues v = LandenValues(m, t, steps);
  const f64 kc = std::sqrt(1 - m);
  return {v.cn / v.dn, kc * v.sn / v.dn, kc / v.dn};
}

// 0 <= m < 1 and every finite u: the reduction to [0, K] with the signs of the quadrant, then
// the bisection on [K/2, K] and the Landen transformation below K/2, where the bisection's
// sn = sqrt(1 - cn^2) would lose the relative digits of a small sn. For m near 1 the upper
// half goes to the reflection instead (K - u is exact there, K/2 <= u <= K).
JacobiValues JacobiNonnegative(f64 m, f64 u, u64* steps) {
  const f64 k = rEllipticKm(m);
  const f64 q = std::fmod(std::fabs(u), 4 * k);  // exact, in [0, 4K)
  f64 r, snSign = 1, cnSign = 1;
  if (q <= k) {
    r = q;
  } else if (q <= 2 * k) {
    r = 2 * k - q;
    cnSign = -1;
  } else if (q <= 3 * k) {
    r = q - 2 * k;
    snSign = cnSign = -1;
  } else {
    r = 4 * k - q;
    snSign = -1;
  }
  if (u < 0) snSign = -snSign;  // sn is odd, cn and dn even
  JacobiValues v = r < 0.5 * k                     ? LandenValues(m, r, steps)
                   : m > kBisectionParameterLimit ? Reflected(m, k - r, steps)
                                                  : Bisection(m, r, k, steps);
  v.sn *= snSign;
  v.cn *= cnSign;
  return v;
}

// Every parameter in [-1, 1]: m = 1 in closed form, m < 0 through the parameter -m/(1 - m).
JacobiValues JacobiAll(f64 m, f64 u, u64* steps) {
  if (m == 1) {
    *steps = 0;
    const f64 sech = 1 / std::cosh(u);
    return {std::tanh(u), sech, sech};
  }
  if (m < 0) {
    // sn(u|m) = sd(v|mu)/sqrt(1 - m), cn(u|m) = cd(v|mu), dn(u|m) = nd(v|mu), v = u sqrt(1 - m)
    const f64 r = std::sqrt(1 - m);
    const JacobiValues w = JacobiNonnegative(-m / (1 - m), u * r, steps);
    return {w.sn / (w.dn * r), w.cn / w.dn, 1 / w.dn};
  }
  return JacobiNonnegative(m, u, steps);
}

f64 Quotient(f64 a, f64 b) { return b == 0 ? ___NAN : a / b; }

template <typename Pick>
f64 Single(f64 m, f64 u, Pick pick) {
  f64 s, c, d;
  if (rSnCnDn(m, u, &s, &c, &d) != 0) return ___NAN;
  return pick(s, c, d);
}

// u = F(phi | m) = sin(phi) R_F(cos^2 phi, 1 - m sin^2 phi, 1) from sin(phi) and cos^2(phi),
// each given to full precision by the caller; writes the duplication count.
f64 InverseByCarlson(f64 m, f64 s, f64 c2) {
  u64 steps = 0;
  f64 u;
  if (m == 1 && c2 == 0) {
    u = ___PlsINF;  // sn reaches 1 only at the infinite quarter period
  } else {
    u = s * CarlsonRfCounted(c2, c2 + s * s * (1 - m), 1, &steps);  // 1 - m s^2
  }
  CoutQword(u"\n Iterative steps= ", steps, nullptr, 10);
  return u;
}

bool ParameterValid(f64 m) { return m >= 0 && m <= 1; }

enum class Jacobi { kSn, kCn, kDn };

f64 Component(const JacobiValues& v, Jacobi which) {
  return which == Jacobi::kSn ? v.sn : which == Jacobi::kCn ? v.cn : v.dn;
}

// The u in [0, K] where sn, cn or dn meets the target, by bisection until the function value is
// within 5 eps of it. Sound only where that value carries its digits and u follows from it (see
// the callers); writes its step count.
f64 InverseByBisection(f64 m, f64 target, Jacobi which) {
  f64 at;
  u64 steps;
  Bisect(
      m, rEllipticKm(m),
      [=](f64, const JacobiValues& v) {  // sn grows along [0, K], cn and dn fall
        const f64 value = Component(v, which);
        return which == Jacobi::kSn ? target > value : target < value;
      },
      [=](f64, const JacobiValues& v) { return std::fabs(Component(v, which) - target) <= k5Eps; }, &at, &steps);
  CoutQword(u"\n Iterative steps= ", steps, nullptr, 10);
  return at;
}

// Where the bisection keeps its digits (measured against 40-digit references: within about 7
// eps of the target's condition). Outside, F(phi | m) through R_F takes over: the midpoint sn =
// sqrt(1 - cn^2) loses the relative digits of a falling sn (13 eps at 0.5, 43 at 0.2, 1e6 at
// 1e-3), the midpoint cn and dn cancel next to K for m near 1, and the ends (u = 0 or u = K
// exactly, m = 1 with no finite K) are never met by halving.
constexpr f64 kSnBisectionFloor = 0.6;
constexpr f64 kDnBisectionParameterLimit = 0.5;

}  // namespace
}  // namespace vo

using namespace vo;

VO_API ErrorCode rSnCnDn(f64 m, f64 u, f64* sn, f64* cn, f64* dn) {
  if (!(m >= -1 && m <= 1) || !std::isfinite(u)) return VO_ERR_ILLEGAL_ARGUMENT;
  u64 steps = 0;
  const JacobiValues v = JacobiAll(m, u, &steps);
  CoutQword(u"\n Iterative steps= ", steps, nullptr, 10);
  if (sn) *sn = v.sn;
  if (cn) *cn = v.cn;
  if (dn) *dn = v.dn;
  return 0;
}

VO_API f64 rSn(f64 m, f64 u) { return Single(m, u, [](f64 s, f64, f64) { return s; }); }
VO_API f64 rCn(f64 m, f64 u) { return Single(m, u, [](f64, f64 c, f64) { return c; }); }
VO_API f64 rDn(f64 m, f64 u) { return Single(m, u, [](f64, f64, f64 d) { return d; }); }
VO_API f64 rCd(f64 m, f64 u) { return Single(m, u, [](f64, f64 c, f64 d) { return Quotient(c, d); }); }
VO_API f64 rCs(f64 m, f64 u) { return Single(m, u, [](f64 s, f64 c, f64) { return Quotient(c, s); }); }
VO_API f64 rDc(f64 m, f64 u) { return Single(m, u, [](f64, f64 c, f64 d) { return Quotient(d, c); }); }
VO_API f64 rDs(f64 m, f64 u) { return Single(m, u, [](f64 s, f64, f64 d) { return Quotient(d, s); }); }
VO_API f64 rNc(f64 m, f64 u) { return Single(m, u, [](f64, f64 c, f64) { return Quotient(1, c); }); }
VO_API f64 rNd(f64 m, f64 u) { return Single(m, u, [](f64, f64, f64 d) { return Quotient(1, d); }); }
VO_API f64 rNs(f64 m, f64 u) { return Single(m, u, [](f64 s, f64, f64) { return Quotient(1, s); }); }
VO_API f64 rSc(f64 m, f64 u) { return Single(m, u, [](f64 s, f64 c, f64) { return Quotient(s, c); }); }
VO_API f64 rSd(f64 m, f64 u) { return Single(m, u, [](f64 s, f64, f64 d) { return Quotient(s, d); }); }

VO_API f64 rSnInv(f64 m, f64 s) {
  if (!ParameterValid(m) || !(s >= 0 && s <= 1)) return ___NAN;
  if (m <= kBisectionParameterLimit && s >= kSnBisectionFloor && s < 1) return InverseByBisection(m, s, Jacobi::kSn);
  return InverseByCarlson(m, s, (1 - s) * (1 + s));
}

VO_API f64 rCnInv(f64 m, f64 c) {
  if (!ParameterValid(m) || !(c >= 0 && c <= 1)) return ___NAN;
  if (m <= kBisectionParameterLimit && c > 0 && c < 1) return InverseByBisection(m, c, Jacobi::kCn);
  return InverseByCarlson(m, std::sqrt((1 - c) * (1 + c)), c * c);
}

VO_API f64 rDnInv(f64 m, f64 d) {
  if (!ParameterValid(m)) return ___NAN;
  const f64 kc = std::sqrt(1 - m);
  if (!(d >= kc && d <= 1)) return ___NAN;
  if (m == 0) {  // dn is 1 everywhere: the midpoint of [0, K]
    CoutQword(u"\n Iterative steps= ", 0, nullptr, 10);
    return 0.25 * 3.141592653589793;
  }
  if (m <= kDnBisectionParameterLimit && d > kc && d < 1) return InverseByBisection(m, d, Jacobi::kDn);
  // m sn^2 = 1 - d^2 and m cn^2 = d^2 - k'^2
  return InverseByCarlson(m, std::sqrt((1 - d) * (1 + d) / m), (d - kc) * (d + kc) / m);
}

VO_API f64 rIncompleteEllipticFm(f64 x, f64 m) { return rSnInv(m, x); }
