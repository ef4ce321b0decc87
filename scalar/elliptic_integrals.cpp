#include "scalar/elliptic_integrals.h"

#include "scalar/means.h"
#include "scalar/special_reals.h"

VO_API f64 rEllipticK(f64 k) {
  if (rIsNAN(k)) return k;
  if (k < 0 || k > 1) return ___NAN;
  if (k == 1) return ___PlsINF;
  return 1.5707963267948966 / rMeanAGM(1 - k, 1 + k);
}
