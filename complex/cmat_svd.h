// Singular-value decomposition X = U S V^H of a complex n x p matrix (column-major), by
// Householder reduction to upper bidiagonal form, reduction of the bidiagonal to real form and
// implicitly shifted QR sweeps with plane rotations. Built on the CArr kernels (complex/carr.h).
#pragma once

#include "complex/complex.h"
#include "runtime/vo_types.h"

// X (n x p) is not changed. S receives min(n + 1, p) values, the first min(n, p) the singular
// values as (value, 0), non-negative and decreasing. The tens digit of job % 100 asks for the
// left vectors (0 none, 1 all n columns of U, 2 and more the first min(n, p)), the units digit
// for V (p x p; any digit but 0). U, S and V must be given whatever the job asks for.
// 22 for a missing X or an empty shape, 18 for a missing U, S or V, 0x80001 when a work block
// cannot be had, 35 when 100 sweeps pass without a singular value converging (S, U and V then
// hold the state the sweeps reached).
VO_API ErrorCode CMatSVD(const COMPLEX* X, u32 n, u32 p, COMPLEX* U, COMPLEX* S, COMPLEX* V, u32 job);

namespace vo {
// The number of QR sweeps of the last CMatSVD on this thread (for tests of the shift).
u64 LastComplexSvdSweepCount();
}  // namespace vo
