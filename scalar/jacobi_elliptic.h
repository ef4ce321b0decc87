// Jacobi elliptic functions sn, cn and dn of the argument u and the parameter m (m first), the
// nine quotients built from them, their inverses and F(arcsin x | m). Stateless; every call
// that evaluates writes its iteration count to the console.
#pragma once

#include "runtime/vo_types.h"

// sn, cn and dn for -1 <= m <= 1 and every finite u: 0, or VO_ERR_ILLEGAL_ARGUMENT (nothing
// written) for |m| > 1 or a NaN or infinite argument.
VO_API ErrorCode rSnCnDn(f64 m, f64 u, f64* sn, f64* cn, f64* dn);
VO_API f64 rSn(f64 m, f64 u);
VO_API f64 rCn(f64 m, f64 u);
VO_API f64 rDn(f64 m, f64 u);
// cn/dn, cn/sn, dn/cn, dn/sn, 1/cn, 1/dn, 1/sn, sn/cn, sn/dn; ___NAN for a zero divisor.
VO_API f64 rCd(f64 m, f64 u);
VO_API f64 rCs(f64 m, f64 u);
VO_API f64 rDc(f64 m, f64 u);
VO_API f64 rDs(f64 m, f64 u);
VO_API f64 rNc(f64 m, f64 u);
VO_API f64 rNd(f64 m, f64 u);
VO_API f64 rNs(f64 m, f64 u);
VO_API f64 rSc(f64 m, f64 u);
VO_API f64 rSd(f64 m, f64 u);
// The u in [0, K(m)] where sn, cn or dn takes the given value (0 <= s <= 1, 0 <= c <= 1,
// sqrt(1 - m) <= d <= 1), for 0 <= m <= 1; ___NAN outside.
VO_API f64 rSnInv(f64 m, f64 s);
VO_API f64 rCnInv(f64 m, f64 c);
VO_API f64 rDnInv(f64 m, f64 d);
// F(arcsin x | m) = rSnInv(m, x).
VO_API f64 rIncompleteEllipticFm(f64 x, f64 m);
