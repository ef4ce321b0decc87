#include "scalar/safe_arith.h"

#include "runtime/numflags.h"
#include "runtime/cmath_names.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

// Both negative or both not negative (-0.0 counts as not negative).
bool SameSign(f64 a, f64 b) { return (a < 0) == (b < 0); }

f64 SignedInfinity(bool positive) { return positive ? ___PlsINF : ___MnsINF; }
f64 WithSign(f64 magnitude, bool negative) { return negative ? -magnitude : magnitude; }

void SetFlags(u32* flags, u32 value) {
  if (flags) *flags = value;
}

}  // namespace

VO_API f64 rSafeDiv(f64 a, f64 b) {
  const f64 ua = rAbs(a), ub = rAbs(b);
  if (ub < 1 && ua > ub && ua > kMaxReal * ub) return SignedInfinity(SameSign(a, b));
  return a / b;
}

VO_API f64 rSafeInv(f64 x) {
  const f64 ux = rAbs(x);
  if (ux < 1 && kMaxReal * ux < 1) return SignedInfinity(!(x < 0));
  return 1.0 / x;
}

VO_API f64 rSafeMul(f64 a, f64 b) {
  const f64 ua = rAbs(a), ub = rAbs(b);
  if (ua > 1 && ub > 1 && ua > kMaxReal / ub) return SignedInfinity(SameSign(a, b));
  return a * b;
}

// A divisor below 1 divides the smaller factor, one above 1 the larger factor, so the
// intermediate quotient stays as close to 1 as the operands allow.
VO_API f64 rSafeProportion(f64 a, f64 b, f64 c) {
  const bool negative = ((a < 0) != (b < 0)) != (c < 0);
  const f64 ua = rAbs(a), ub = rAbs(b), uc = rAbs(c);
  f64 r;
  if ((uc < 1 && ub > ua) || (uc > 1 && ua > ub)) {
    r = rSafeMul(ub, rSafeDiv(ua, uc));
  } else {
    r = rSafeMul(ua, rSafeDiv(ub, uc));
  }
  return WithSign(r, negative);
}

VO_API f64 rBoundAdd(f64 a, f64 b, u32* flags) {
  SetFlags(flags, 0);
  if (a == 0) return b;
  if (b == 0) return a;
  const bool negative = a < 0;
  if (negative) {
    a = -a;
    b = -b;
  }
  f64 r;
  if (b < 0) {
    r = a + b;
    if (r == 0) SetFlags(flags, NUM_UNDERFLOW);  // total cancellation
  } else if (b >= kMaxReal - a) {
    r = kMaxReal;
    SetFlags(flags, NUM_OVERFLOW);
  } else {
    r = a + b;
  }
  return WithSign(r, negative);
}

VO_API f64 rBoundSub(f64 a, f64 b, u32* flags) { return rBoundAdd(a, -b, flags); }

VO_API f64 rBoundMul(f64 a, f64 b, u32* flags) {
  SetFlags(flags, 0);
  if (a == 0 || b == 0) return 0.0;
  const bool negative = (a < 0) != (b < 0);
  const f64 ua = rAbs(a), ub = rAbs(b);
  const f64 u = ua > ub ? ua : ub;
  const f64 v = ua > ub ? ub : ua;
  if (v > 1 && u > kSqrtMaxReal && c_Log(u) + c_Log(v) > kLnMaxReal) {
    SetFlags(flags, NUM_OVERFLOW);
    return WithSign(kMaxReal, negative);
  }
  if (v <= 1 && u < 1 && v < kSqrtMinReal && c_Log(u) + c_Log(v) < kLnMinReal) {
    SetFlags(flags, NUM_UNDERFLOW);
    return WithSign(kMinReal, negative);
  }
  // The logarithm test can miss products within rounding of the limit (2^512 * 2^512 among
  // them); half the product, which cannot overflow here, settles those without ever
  // forming an infinity.
  if (v > 1 && (0.5 * u) * v > 0.5 * kMaxReal) {
    SetFlags(flags, NUM_OVERFLOW);
    return WithSign(kMaxReal, negative);
  }
  return a * b;
}

VO_API f64 rBoundDiv(f64 a, f64 b, u32* flags) {
  SetFlags(flags, 0);
  if (a == 0) return 0.0;
  if (b == 0) {
    SetFlags(flags, NUM_OVERFLOW);
    return a > 0 ? kMaxReal : -kMaxReal;
  }
  const bool negative = (a < 0) != (b < 0);
  const f64 ua = rAbs(a), ub = rAbs(b);
  if (ub >= 1 && ub * kMinReal > ua) {
    SetFlags(flags, NUM_UNDERFLOW);
    return WithSign(kMinReal, negative);
  }
  if (ub < 1 && ua > ub * kMaxReal) {
    SetFlags(flags, NUM_OVERFLOW);
    return WithSign(kMaxReal, negative);
  }
  // ub * kMaxReal is rounded, so a quotient right at the limit could still round to
  // infinity; half of it cannot, and tells.
  if (ub < 1 && (0.5 * ua) / ub > 0.5 * kMaxReal) {
    SetFlags(flags, NUM_OVERFLOW);
    return WithSign(kMaxReal, negative);
  }
  return a / b;
}

VO_API f64 rBoundMod(f64 x, f64 p, f64* quotient, u32* flags) {
  SetFlags(flags, 0);
  if (p == 0) return x;
  // A NaN period has no remainder; without this test the comparisons below would all fail
  // and x would come back as if it were its own remainder.
  if (p != p) {
    if (quotient) *quotient = p;
    return p;
  }
  p = rAbs(p);
  f64 r = rAbs(x), q = 0.0;
  if (r >= p) {
    q = rBoundDiv(r, p, nullptr);
    if (q + 0.5 > q) {  // the quotient still has a fractional part to cut
      q = rFloor(q);
      r = r - q * p;
      if (r < 0) {
        r += p;
        q -= 1.0;
      } else if (r >= p) {
        r -= p;
        q += 1.0;
      }
    } else {
      SetFlags(flags, NUM_PRECISIONLIM);
      r = 0.0;
    }
  }
  const bool negative = x < 0;
  if (quotient) *quotient = WithSign(q, negative);
  return WithSign(r, negative);
}

VO_API f64 rRoundToEps(f64 x, f64 eps) {
  if (eps == 1) return x < 0 ? -rRound(-x) : rRound(x);
  if (!(eps > 0)) return x;
  u32 flags;
  const f64 steps = rBoundDiv(x, eps, &flags);
  // A clipped count of steps is no count at all: x is already far finer than its
  // step can resolve, so it is its own rounding (scaling the clipped value back would
  // give a different number).
  if (flags == NUM_OVERFLOW) return x;
  return eps * rRoundToEps(steps, 1);
}
