#include "scalar/generating_functions.h"

VO_API f64 rEgfFactor(f64 x, u64 n) {
  if (n == 0) return 1.0;
  f64 v = x;
  for (u64 k = 2; k <= n; ++k) v = (x / static_cast<f64>(k)) * v;
  return v;
}
