/*
 * Sums, products and means of the doubles passed after a count are each worked out by one step
 * function that FoldVariadic calls on every value in order. A step that returns false ends the
 * fold, and the values after it are not read. Each entry point opens the va_list, folds it and
 * closes it before it finishes the result. The root mean square instead feeds every value into
 * ScaledSquares.
 */
#include "scalar/variadic.h"

#include <cstdarg>

#include "runtime/cmath_names.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

// T is fixed to f64, so every value is read as a double.
template <typename Step>
f64 Fold(u64 n, va_list values, f64 start, Step step) {
  return FoldVariadic<f64>(n, values, start, step);
}

bool Add(f64& s, f64 x) { return s += x, true; }
bool AddSquare(f64& s, f64 x) { return s += x * x, true; }
bool Multiply(f64& p, f64 x) { return p *= x, true; }

// A zero sets NaN and stops the fold, so no later value can bring back a finite sum.
bool AddLnAbs(f64& s, f64 x) {
  if (x == 0) {
    s = ___NAN;
    return false;
  }
  s += c_Log(rAbs(x));
  return true;
}

// The sum of reciprocals, or +infinity once a value is 0, so that its reciprocal is 0.
bool AddReciprocal(f64& s, f64 x) {
  if (x == 0) {
    s = kPlsInf;
    return false;
  }
  s += 1.0 / x;
  return true;
}

// sum x_i^2 = scale^2 ssq with scale the largest magnitude so far, kept as two numbers so that
// neither the squares of huge values overflow nor those of tiny ones vanish.
struct ScaledSquares {
  // With ssq at 1, the first nonzero value gives r = 0, so ssq stays 1 and scale becomes |x|. If
  // every value is zero, scale stays 0 and RootMean gives 0.
  f64 scale = 0.0, ssq = 1.0;
  bool infinite = false;

  void Add(f64 x) {
    const f64 ax = rAbs(x);
    if (ax == kPlsInf) {
      infinite = true;
    } else if (ax > scale) {
      // Example: 3 then 4 gives ssq = 1 + 1 * 0.75^2 = 1.5625 and scale 4; RootMean(2) = 4
      // sqrt(0.78125), about 3.536.
      const f64 r = scale / ax;
      ssq = 1.0 + ssq * (r * r);
      scale = ax;
    } else if (ax != 0) {
      const f64 r = ax / scale;
      ssq += r * r;  // also carries a NaN through
    }
  }

  f64 RootMean(f64 n) const {
    // NaN is tested before infinity, so a NaN among infinite values still gives NaN.
    if (ssq != ssq) return ssq;
    if (infinite) return kPlsInf;
    return scale * c_Sqrt(ssq / n);
  }
};

}  // namespace

VO_API f64 rVaSum(u64 n, ...) {
  va_list values;
  va_start(values, n);
  const f64 s = Fold(n, values, 0.0, Add);
  va_end(values);
  return s;
}

VO_API f64 rVaSumSquares(u64 n, ...) {
  va_list values;
  va_start(values, n);
  const f64 s = Fold(n, values, 0.0, AddSquare);
  va_end(values);
  return s;
}

VO_API f64 rVaSumLnAbs(u64 n, ...) {
  va_list values;
  va_start(values, n);
  const f64 s = Fold(n, values, 0.0, AddLnAbs);
  va_end(values);
  return s;
}

VO_API f64 rVaSumInv(u64 n, ...) {
  va_list values;
  va_start(values, n);
  const f64 s = Fold(n, values, 0.0, AddReciprocal);
  va_end(values);
  // After a zero value s is +infinity, so the result is 0.
  return 1.0 / s;
}

VO_API f64 rVaProduct(u64 n, ...) {
  va_list values;
  va_start(values, n);
  const f64 p = Fold(n, values, 1.0, Multiply);
  va_end(values);
  return p;
}

VO_API f64 rVaSumFunc(u64 n, RealValueFunction f, ...) {
  // n is tested before f, so a null f with no values still gives the empty result.
  if (n == 0) return 0.0;
  if (!f) return ___NAN;
  va_list values;
  va_start(values, f);
  const f64 s = Fold(n, values, 0.0, [f](f64& sum, f64 x) { return sum += f(x), true; });
  va_end(values);
  return s;
}

VO_API f64 rVaProductFunc(u64 n, RealValueFunction f, ...) {
  if (n == 0) return 1.0;
  if (!f) return ___NAN;
  va_list values;
  va_start(values, f);
  const f64 p = Fold(n, values, 1.0, [f](f64& product, f64 x) { return product *= f(x), true; });
  va_end(values);
  return p;
}

VO_API f64 rVaMeanA(u32 n, ...) {
  if (n == 0) return ___NAN;
  va_list values;
  va_start(values, n);
  const f64 s = Fold(n, values, 0.0, Add);
  va_end(values);
  return s / static_cast<f64>(n);
}

VO_API f64 rVaMeanH(u32 n, ...) {
  if (n == 0) return ___NAN;
  va_list values;
  va_start(values, n);
  const f64 s = Fold(n, values, 0.0, AddReciprocal);
  va_end(values);
  return static_cast<f64>(n) / s;
}

VO_API f64 rVaMeanRms(u32 n, ...) {
  if (n == 0) return ___NAN;
  va_list values;
  va_start(values, n);
  ScaledSquares squares;
  for (u32 i = 0; i < n; ++i) squares.Add(va_arg(values, f64));
  va_end(values);
  return squares.RootMean(static_cast<f64>(n));
}
