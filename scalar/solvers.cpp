#include "scalar/solvers.h"

#include "runtime/cmath_names.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

// Bisection halves the bracket at most about 2100 times before its ends are neighbouring
// doubles, and safeguarded false position at most about three times as often; the cap only
// guards against what no bracket of doubles can do.
constexpr u32 kBracketStepCap = 10000;

bool Negative(f64 v) { return v < 0; }
bool SameSide(f64 u, f64 v) { return Negative(u) == Negative(v); }

bool StrictlyInside(f64 m, f64 a, f64 b) { return a < b ? (a < m && m < b) : (b < m && m < a); }

f64 Midpoint(f64 a, f64 b) {
  const f64 m = 0.5 * (a + b);
  return IsNaN(m) ? 0.5 * a + 0.5 * b : m;  // a + b overflowed
}

f64 SecantPoint(f64 a, f64 b, f64 fa, f64 fb) {
  const f64 w = fb / (fb - fa);
  return w * a + (1.0 - w) * b;
}

enum class NewPoint { kMidpoint, kSecant };

// The shared frame. The secant point (false position) is replaced by the midpoint when it is
// not strictly inside the bracket, and after two steps in a row that moved the same end: on a
// convex or concave function false position keeps one end for ever and creeps towards the
// root from the other side. An exact zero ends the search at once. When even the midpoint is
// not strictly inside, the ends are neighbouring doubles and the bracket cannot shrink.
template <typename Function>
f64 SolveInBracket(f64 a, f64 b, Function f, f64* froot, f64 tol, NewPoint rule) {
  f64 fa = f(a);
  f64 fb = f(b);
  if (froot) *froot = ___NAN;
  if (SameSide(fa, fb)) return ___NAN;
  if (tol == 0) tol = k5Eps;
  int same_end_moves = 0;
  bool last_moved_b = false;
  for (u32 step = 0; rAbs(b - a) > tol; ++step) {
    f64 m = ___NAN;
    if (step < kBracketStepCap) {
      const bool secant = rule == NewPoint::kSecant && same_end_moves < 2;
      m = secant ? SecantPoint(a, b, fa, fb) : Midpoint(a, b);
      if (!secant) same_end_moves = 0;
      if (!StrictlyInside(m, a, b)) m = Midpoint(a, b);
    }
    if (!StrictlyInside(m, a, b)) {
      const f64 failure = rSetERR(VO_ERR_TOO_MANY_ITERATIONS);
      if (froot) *froot = failure;
      return failure;
    }
    const f64 fm = f(m);
    if (fm == 0) {
      if (froot) *froot = fm;
      return m;
    }
    const bool moves_b = SameSide(fm, fb);
    same_end_moves = (moves_b == last_moved_b) ? same_end_moves + 1 : 1;
    last_moved_b = moves_b;
    if (moves_b) {
      b = m;
      fb = fm;
    } else {
      a = m;
      fa = fm;
    }
  }
  if (froot) *froot = fa;
  return a;
}

}  // namespace

VO_API f64 rSolveBinDiv(f64 a, f64 b, RealFunction f, f64* froot, f64 tol) {
  if (!f) return ___NAN;
  return SolveInBracket(a, b, f, froot, tol, NewPoint::kMidpoint);
}

VO_API f64 rSolveBinDivRp(f64 a, f64 b, RealFunctionWithPointer f, u64 p, f64* froot, f64 tol) {
  if (!f) return ___NAN;
  return SolveInBracket(a, b, [&](f64 x) { return f(x, p); }, froot, tol, NewPoint::kMidpoint);
}

VO_API f64 rSolveNewton(f64 a, f64 b, RealFunction f, f64* froot, f64 tol) {
  if (!f) return ___NAN;
  return SolveInBracket(a, b, f, froot, tol, NewPoint::kSecant);
}

VO_API f64 rSolveNewtonRp(f64 a, f64 b, RealFunctionWithReal f, f64 p, f64* froot, f64 tol) {
  if (!f) return ___NAN;
  return SolveInBracket(a, b, [&](f64 x) { return f(x, p); }, froot, tol, NewPoint::kSecant);
}

VO_API f64 rSolveQuadratic(f64 a, f64 b, f64 c, f64* re, f64* im) {
  if (a == 0) {
    *im = 0.0;
    if (b == 0) {
      *re = c == 0 ? 0.0 : ___NAN;
      return *re;
    }
    *re = -c / b;
    return *re;
  }
  if (a != 1) {
    b /= a;
    c /= a;
  }
  const f64 p = 0.5 * b;
  // The discriminant p^2 - c, as |p| sqrt(1 - c/p^2) where p^2 would overflow.
  constexpr f64 kSquareLimit = 0x1p500;
  f64 s = 0.0;
  bool complex_pair = false;
  if (rAbs(p) > kSquareLimit) {
    const f64 ratio = (c / p) / p;
    complex_pair = ratio > 1;
    s = rAbs(p) * c_Sqrt(complex_pair ? ratio - 1.0 : 1.0 - ratio);
  } else {
    const f64 d = p * p - c;
    complex_pair = d < 0;
    s = c_Sqrt(complex_pair ? -d : d);
  }
  if (complex_pair) {
    *im = s;
    *re = -p;
    return -p;
  }
  *im = 0.0;
  if (p < 0) {
    *re = s - p;
    return c / (s - p);
  }
  *re = s + p == 0 ? 0.0 : -c / (s + p);  // s + p = 0 only for the double root 0
  return -p - s;
}

VO_API f64 rDerivative(f64 x, RealFunction f) {
  if (!f) return ___NAN;
  f64 h = kSqrtEps;
  if (rAbs(x) > 1) {
    i32 e = 0;
    c_Frexp(x, &e);
    h = c_Ldexp(1.0, e - 27);  // 2^-26 of the binade of x, a multiple of its last place
  }
  f64 s = -0.1071428571428571 * f(x - 3 * h);
  s += -0.0714285714285714 * f(x - 2 * h);
  s += -0.0357142857142857 * f(x - h);
  s += 0.0357142857142857 * f(x + h);
  s += 0.0714285714285714 * f(x + 2 * h);
  s += 0.1071428571428571 * f(x + 3 * h);
  return s / h;
}
