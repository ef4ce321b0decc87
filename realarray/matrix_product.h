// The dense matrix product of the library's solvers: C := C + A B or C := C - A B on
// column-major blocks with their own column strides, either factor possibly transposed. The
// factors are copied in cache-sized panels and a register tile of C is updated in vector lanes
// (AVX-512, AVX2 or the SSE2 baseline, whichever the processor runs). Every element of C
// receives its products one by one in ascending k, C(i, j) := C(i, j) ± A(i, k) B(k, j), so
// the result does not depend on the blocking nor on the vector form: it is the same, bit for
// bit, as the plain triple loop in that order.
#pragma once

#include "realarray/simd_kernel.h"
#include "runtime/vo_types.h"

namespace vo {

// A column-major operand: element (i, j) of the matrix it stands for is data[j * ld + i], or
// data[i * ld + j] when it is transposed.
struct MatrixOperand {
  const f64* data;
  u64 ld;
  bool transposed = false;
};

enum class Accumulate : u32 { kAdd, kSubtract };

// C (m x n, column stride ldc) := C ± A B, A being m x k and B k x n.
void MatrixMultiplyAdd(u64 m, u64 n, u64 k, MatrixOperand A, MatrixOperand B, f64* C, u64 ldc, Accumulate sign);
// The same with the given vector form, which the processor must run (the tests compare them).
void MatrixMultiplyAdd(u64 m, u64 n, u64 k, MatrixOperand A, MatrixOperand B, f64* C, u64 ldc, Accumulate sign,
                       Kernel kernel);

}  // namespace vo
