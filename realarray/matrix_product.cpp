#include "realarray/matrix_product.h"

#include <algorithm>
#include <vector>

#include "realarray/vector_lanes.h"

namespace vo {
namespace {

using lanes::kLanes;
using lanes::Load;
using lanes::Store;
using lanes::V2;
using lanes::V4;
using lanes::V8;

// Panel sizes: a kKc-deep panel of A (kMc rows) stays in the second-level cache while the
// register tiles walk along a panel of B (kNc columns).
constexpr u64 kKc = 256;
constexpr u64 kMc = 96;
constexpr u64 kNc = 960;

// The register tile: two vectors of rows by Nr columns of C, kept in registers while the
// products of a whole panel are added to them.
template <class V>
constexpr u64 kMr = 2 * kLanes<V>;

template <class V, u64 Nr, bool Subtract>
[[gnu::always_inline]] inline void UpdateTile(u64 kc, const f64* a, const f64* b, f64* c, u64 ldc) {
  constexpr u64 L = kLanes<V>;
  V top[Nr], bottom[Nr];
  for (u64 j = 0; j < Nr; ++j) {
    top[j] = Load<V>(c + j * ldc);
    bottom[j] = Load<V>(c + j * ldc + L);
  }
  for (u64 p = 0; p < kc; ++p, a += 2 * L, b += Nr) {
    const V a0 = Load<V>(a), a1 = Load<V>(a + L);
    for (u64 j = 0; j < Nr; ++j) {
      const V bj = lanes::Broadcast<V>(b + j);
      if constexpr (Subtract) {
        top[j] -= a0 * bj;
        bottom[j] -= a1 * bj;
      } else {
        top[j] += a0 * bj;
        bottom[j] += a1 * bj;
      }
    }
  }
  for (u64 j = 0; j < Nr; ++j) {
    Store(c + j * ldc, top[j]);
    Store(c + j * ldc + L, bottom[j]);
  }
}

// A tile at the lower or right edge of C: through a full-size copy, of which only the part
// inside C goes back (the panels are padded with zeros, so the copy's other elements only see
// products of zeros).
template <class V, u64 Nr, bool Subtract>
[[gnu::always_inline]] inline void UpdateEdgeTile(u64 kc, const f64* a, const f64* b, f64* c, u64 ldc, u64 rows,
                                                  u64 cols) {
  constexpr u64 Mr = kMr<V>;
  alignas(64) f64 tile[Mr * Nr] = {};
  for (u64 j = 0; j < cols; ++j) std::copy(c + j * ldc, c + j * ldc + rows, tile + j * Mr);
  UpdateTile<V, Nr, Subtract>(kc, a, b, tile, Mr);
  for (u64 j = 0; j < cols; ++j) std::copy(tile + j * Mr, tile + j * Mr + rows, c + j * ldc);
}

f64 Element(const MatrixOperand& M, u64 i, u64 j) {
  return M.transposed ? M.data[i * M.ld + j] : M.data[j * M.ld + i];
}

// Rows i0..i0+rows of A, columns p0..p0+kc, as panels of Mr rows, each stored k by k.
void PackA(const MatrixOperand& A, u64 i0, u64 rows, u64 p0, u64 kc, u64 Mr, f64* to) {
  for (u64 r = 0; r < rows; r += Mr) {
    const u64 height = std::min(Mr, rows - r);
    for (u64 p = 0; p < kc; ++p, to += Mr) {
      if (!A.transposed) {
        const f64* from = A.data + (p0 + p) * A.ld + i0 + r;
        std::copy(from, from + height, to);
      } else {
        for (u64 i = 0; i < height; ++i) to[i] = Element(A, i0 + r + i, p0 + p);
      }
      std::fill(to + height, to + Mr, 0.0);
    }
  }
}

// Rows p0..p0+kc of B, columns j0..j0+cols, as panels of Nr columns, each stored k by k.
void PackB(const MatrixOperand& B, u64 p0, u64 kc, u64 j0, u64 cols, u64 Nr, f64* to) {
  for (u64 s = 0; s < cols; s += Nr) {
    const u64 width = std::min(Nr, cols - s);
    for (u64 p = 0; p < kc; ++p, to += Nr) {
      if (B.transposed) {
        const f64* from = B.data + (p0 + p) * B.ld + j0 + s;
        std::copy(from, from + width, to);
      } else {
        for (u64 j = 0; j < width; ++j) to[j] = Element(B, p0 + p, j0 + s + j);
      }
      std::fill(to + width, to + Nr, 0.0);
    }
  }
}

// The packed panels of the calling thread, kept from call to call.
f64* PanelSpace(u64 doubles) {
  thread_local std::vector<f64> space;
  if (space.size() < doubles) space.resize(doubles);
  return space.data();
}

template <class V, u64 Nr, bool Subtract>
[[gnu::always_inline]] inline void Multiply(u64 m, u64 n, u64 k, const MatrixOperand& A, const MatrixOperand& B,
                                            f64* C, u64 ldc) {
  constexpr u64 Mr = kMr<V>;
  constexpr u64 nc = kNc / Nr * Nr;
  const u64 mcRows = (std::min(m, kMc) + Mr - 1) / Mr * Mr;
  const u64 ncCols = (std::min(n, nc) + Nr - 1) / Nr * Nr;
  const u64 depth = std::min(k, kKc);
  // One vector more at the end: the broadcasts of a panel's last values read a whole vector.
  f64* packedA = PanelSpace(depth * (mcRows + ncCols) + kLanes<V>);
  f64* packedB = packedA + depth * mcRows;
  for (u64 j0 = 0; j0 < n; j0 += nc) {
    const u64 cols = std::min(nc, n - j0);
    for (u64 p0 = 0; p0 < k; p0 += kKc) {
      const u64 kc = std::min(kKc, k - p0);
      PackB(B, p0, kc, j0, cols, Nr, packedB);
      for (u64 i0 = 0; i0 < m; i0 += kMc) {
        const u64 rows = std::min(kMc, m - i0);
        PackA(A, i0, rows, p0, kc, Mr, packedA);
        for (u64 s = 0; s < cols; s += Nr) {
          const f64* b = packedB + s * kc;
          const u64 width = std::min(Nr, cols - s);
          for (u64 r = 0; r < rows; r += Mr) {
            const f64* a = packedA + r * kc;
            f64* c = C + (j0 + s) * ldc + i0 + r;
            const u64 height = std::min(Mr, rows - r);
            if (height == Mr && width == Nr)
              UpdateTile<V, Nr, Subtract>(kc, a, b, c, ldc);
            else
              UpdateEdgeTile<V, Nr, Subtract>(kc, a, b, c, ldc, height, width);
          }
        }
      }
    }
  }
}

template <class V, u64 Nr>
[[gnu::always_inline]] inline void MultiplyWithSign(u64 m, u64 n, u64 k, const MatrixOperand& A,
                                                    const MatrixOperand& B, f64* C, u64 ldc, Accumulate sign) {
  if (sign == Accumulate::kSubtract)
    Multiply<V, Nr, true>(m, n, k, A, B, C, ldc);
  else
    Multiply<V, Nr, false>(m, n, k, A, B, C, ldc);
}

// 2 x 12 vectors of C in 24 of the 32 registers.
__attribute__((target("avx512f"))) void MultiplyAvx512(u64 m, u64 n, u64 k, const MatrixOperand& A,
                                                       const MatrixOperand& B, f64* C, u64 ldc, Accumulate sign) {
  MultiplyWithSign<V8, 12>(m, n, k, A, B, C, ldc, sign);
}

// 2 x 6 vectors of C in 12 of the 16 registers.
__attribute__((target("avx2"))) void MultiplyAvx2(u64 m, u64 n, u64 k, const MatrixOperand& A,
                                                  const MatrixOperand& B, f64* C, u64 ldc, Accumulate sign) {
  MultiplyWithSign<V4, 6>(m, n, k, A, B, C, ldc, sign);
}

void MultiplyBaseline(u64 m, u64 n, u64 k, const MatrixOperand& A, const MatrixOperand& B, f64* C, u64 ldc,
                      Accumulate sign) {
  MultiplyWithSign<V2, 6>(m, n, k, A, B, C, ldc, sign);
}

}  // namespace

void MatrixMultiplyAdd(u64 m, u64 n, u64 k, MatrixOperand A, MatrixOperand B, f64* C, u64 ldc, Accumulate sign) {
  MatrixMultiplyAdd(m, n, k, A, B, C, ldc, sign, WidestKernel());
}

void MatrixMultiplyAdd(u64 m, u64 n, u64 k, MatrixOperand A, MatrixOperand B, f64* C, u64 ldc, Accumulate sign,
                       Kernel kernel) {
  if (m == 0 || n == 0 || k == 0) return;
  switch (kernel) {
    case Kernel::kAvx512: return MultiplyAvx512(m, n, k, A, B, C, ldc, sign);
    case Kernel::kAvx2: return MultiplyAvx2(m, n, k, A, B, C, ldc, sign);
    default: return MultiplyBaseline(m, n, k, A, B, C, ldc, sign);
  }
}

}  // namespace vo
