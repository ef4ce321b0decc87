// The in-place discrete Fourier transform of a power-of-two number of complex points held in
// split form (the real parts in one run, the imaginary parts in another).
//
// Conventions (shared by every caller of the spectral arrays):
//   forward  X_k = n^-1/2 sum_j x_j exp(+2 pi i j (k - n/2) / n)   zero frequency lands at n/2
//   inverse  x_j = n^-1/2 sum_k X_k exp(-2 pi i (k - n/2) j / n)   expects that order back
// so the inverse undoes the forward transform exactly in exact arithmetic.
//
// The kernel is a radix-4 decimation in frequency (with one radix-2 pass when log2 n is odd),
// twiddle factors from tables that are built once per size and kept for the life of the
// process, cache-sized blocks handled depth first, and a final pass over tiles that does the
// last two radix-4 passes, the bit reversal and the scaling at once. The half exchange of the output is folded into the arithmetic: for the
// forward transform the input is multiplied by (-1)^j, for the inverse the output by (-1)^k.
#pragma once

#include "realarray/simd_kernel.h"
#include "runtime/vo_types.h"

namespace vo::fourier {

// n must be a power of two (1 included); re and im hold n values each and may not overlap.
void Transform(u64 n, f64* re, f64* im, bool inverse);

// The same with the given vector form, which the processor must run (the tests compare them).
void Transform(u64 n, f64* re, f64* im, bool inverse, Kernel kernel);

// True for 1, 2, 4, 8, ...
constexpr bool IsPowerOfTwo(u64 n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace vo::fourier
