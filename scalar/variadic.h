// Sums, products and means over a count of values passed as doubles after the count. A count
// of 0 reads no value: the sums give 0, the products 1 and the means ___NAN (the mean of no
// values is undefined).
#pragma once

#include <cstdarg>
#include <type_traits>

#include "runtime/complex_value.h"
#include "runtime/vo_types.h"

// f64 f(f64 x): applied to every value by rVaSumFunc and rVaProductFunc.
using RealValueFunction = f64 (*)(f64 x);

// x1 + x2 + ... + xn, summed from the first value.
VO_API f64 rVaSum(u64 n, ...);
VO_API f64 rVaSumSquares(u64 n, ...);
// ln|x1| + ... + ln|xn|; ___NAN as soon as a value is 0.
VO_API f64 rVaSumLnAbs(u64 n, ...);
// 1 / (1/x1 + ... + 1/xn); 0 as soon as a value is 0.
VO_API f64 rVaSumInv(u64 n, ...);
VO_API f64 rVaProduct(u64 n, ...);
// f(x1) + ... + f(xn) and f(x1) ... f(xn); a missing f gives ___NAN for n > 0.
VO_API f64 rVaSumFunc(u64 n, RealValueFunction f, ...);
VO_API f64 rVaProductFunc(u64 n, RealValueFunction f, ...);
VO_API f64 rVaMeanA(u32 n, ...);
// n / (1/x1 + ... + 1/xn); 0 as soon as a value is 0.
VO_API f64 rVaMeanH(u32 n, ...);
// sqrt((x1^2 + ... + xn^2)/n), the squares summed scaled by the largest magnitude so far, so
// that values beyond 1e154 or below 1e-154 neither overflow nor vanish.
VO_API f64 rVaMeanRms(u32 n, ...);

namespace vo {
// COMPLEX has constructors of its own, so it is no plain data to va_arg; it is passed like its
// plain twin of two doubles (in the same registers), which is read and turned back into it.
struct ComplexParts {
  f64 re;
  f64 im;
};

template <typename T>
T NextVariadic(va_list values) {
  if constexpr (std::is_same_v<T, COMPLEX>) {
    const ComplexParts parts = va_arg(values, ComplexParts);
    return COMPLEX(parts.re, parts.im);
  } else {
    return va_arg(values, T);
  }
}

// Reads the n values of type T after the count in order into step(accumulator, value), which
// answers false to stop early; the values after that are not read.
template <typename T, typename Step>
T FoldVariadic(u64 n, va_list values, T start, Step step) {
  T accumulator = start;
  for (u64 i = 0; i < n; ++i)
    if (!step(accumulator, NextVariadic<T>(values))) break;
  return accumulator;
}
}  // namespace vo
