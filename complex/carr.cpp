/*
 * Allocates, fills, copies and combines arrays and matrices of COMPLEX values, with matrices
 * stored by columns (element (i, j) at j * rows + i). The allocating functions report through an
 * optional status pointer and return null for an empty or too-large request. The ErrorCode
 * functions check their arguments first and leave memory untouched on failure. Conversions use a
 * split real layout: n real parts followed by n imaginary parts. Products and transposes whose
 * output shares memory with an input work through a temporary block and then copy it back.
 */
#include "complex/carr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "realarray/rarr.h"
#include "realarray/rarr_sums.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"

namespace {

// A block of 2^60 or more values would need more bytes than 64 bits count.
constexpr u64 kMaxValues = u64{1} << 60;

// n values, every one (0, 0) (all bits zero), then *fill when one is given.
COMPLEX* NewComplexArray(u32* status, u64 n, const COMPLEX* fill) {
  u32 local = VO_OK;
  // The status pointer is optional; without one the status goes to a local that is then discarded.
  u32* st = status ? status : &local;
  *st = VO_OK;
  // An empty request is not an error: null with VO_OK.
  if (n == 0) return nullptr;
  if (n >= kMaxValues) {
    *st = VO_ERR_ALLOC;
    return nullptr;
  }
  auto* block = static_cast<COMPLEX*>(vo::AllocateZeroedBytes(n, sizeof(COMPLEX)));
  // A fill of +0 + 0i is skipped because the zeroed block already holds it; a negative zero in
  // either part forces the fill, so its sign bit is kept.
  if (fill && !(fill->re == 0.0 && fill->im == 0.0 && !std::signbit(fill->re) && !std::signbit(fill->im))) {
    std::fill(block, block + n, *fill);
  }
  return block;
}

// rows x cols as an element count; false when the product does not fit 64 bits.
bool ElementCount(u64 rows, u64 cols, u64* count) { return !__builtin_mul_overflow(rows, cols, count); }

COMPLEX* NewMatrix(u32* status, u64 rows, u64 cols, const COMPLEX* fill) {
  u64 count = 0;
  // A product that does not fit 64 bits, such as 2^32 x 2^32, is reported as a failed allocation.
  if (!ElementCount(rows, cols, &count)) {
    if (status) *status = VO_ERR_ALLOC;
    return nullptr;
  }
  return NewComplexArray(status, count, fill);
}

COMPLEX* NewCopy(u32* status, u64 n, const COMPLEX* source) {
  if (status) *status = VO_OK;
  // A null source or a zero count gives null with VO_OK, not an error.
  if (!source || n == 0) return nullptr;
  COMPLEX* block = NewComplexArray(status, n, nullptr);
  if (block) std::memcpy(static_cast<void*>(block), source, n * sizeof(COMPLEX));
  return block;
}

// A freshly made block whose fill failed is given back, and the fill's status reported.
template <typename T>
T* KeepOrRelease(u32* status, T* block, ErrorCode fillStatus) {
  if (fillStatus != VO_OK) {
    Kill(block);
    if (status) *status = fillStatus;
  }
  return block;
}

// out (cols x rows) from m (rows x cols) for distinct blocks.
void TransposeInto(const COMPLEX* m, u64 rows, u64 cols, COMPLEX* out) {
  // Element (i, j) of m goes to element (j, i) of out; for rows 2 and cols 3, m[2], which is (0,
  // 1), lands in out[0 * 3 + 1].
  for (u64 j = 0; j < cols; ++j)
    for (u64 i = 0; i < rows; ++i) out[i * cols + j] = m[j * rows + i];
}

void ConjugateInPlace(u64 n, COMPLEX* x) {
  for (u64 i = 0; i < n; ++i) x[i].im = -x[i].im;
}

// True when the half-open ranges [a, a + na) and [b, b + nb) share any element.
bool Overlap(const COMPLEX* a, u64 na, const COMPLEX* b, u64 nb) { return a < b + nb && b < a + na; }

void MultiplyInto(const COMPLEX* a, const COMPLEX* b, u64 rows, u64 inner, u64 cols, COMPLEX* out) {
  for (u64 j = 0; j < cols; ++j) {
    for (u64 i = 0; i < rows; ++i) {
      COMPLEX s;
      // a[k * rows + i] is a(i, k) and b[j * inner + k] is b(k, j), both stored by columns.
      for (u64 k = 0; k < inner; ++k) s += a[k * rows + i] * b[j * inner + k];
      out[j * rows + i] = s;
    }
  }
}

}  // namespace

// ---- Allocation ----------------------------------------------------------------------------

VO_API COMPLEX* CArrNew(u32* status, u64 n) { return NewComplexArray(status, n, nullptr); }
VO_API COMPLEX* CArrNew0(u32* status, u64 n) { return NewComplexArray(status, n, &ComplexZero); }
VO_API COMPLEX* CMatNew(u32* status, u64 rows, u64 cols) { return NewMatrix(status, rows, cols, nullptr); }
VO_API COMPLEX* CMatNew0(u32* status, u64 rows, u64 cols) { return NewMatrix(status, rows, cols, &ComplexZero); }

VO_API COMPLEX* CArrNewCopy(u32* status, u64 n, const COMPLEX* source) { return NewCopy(status, n, source); }

VO_API COMPLEX* CMatNewCopy(u32* status, const COMPLEX* source, u64 rows, u64 cols) {
  u64 count = 0;
  if (!ElementCount(rows, cols, &count)) {
    if (status) *status = VO_ERR_ALLOC;
    return nullptr;
  }
  return NewCopy(status, count, source);
}

VO_API COMPLEX* CArrNewFromSArr(u32* status, u64 n, const f64* source) {
  COMPLEX* block = NewComplexArray(status, n, nullptr);
  if (!block) return nullptr;
  return KeepOrRelease(status, block, CArrFillFromSArr(n, source, block));
}

VO_API f64* SArrNewFromCArr(u32* status, u64 n, const COMPLEX* source) {
  if (status) *status = VO_OK;
  if (n == 0) return nullptr;
  // The limit is checked before doubling, so 2 * n below cannot overflow.
  if (n >= kMaxValues) {
    if (status) *status = VO_ERR_ALLOC;
    return nullptr;
  }
  f64* block = NewRealArray(status, 2 * n, nullptr);
  if (!block) return nullptr;
  return KeepOrRelease(status, block, SArrFillFromCArr(n, source, block));
}

// ---- Fills and copies ----------------------------------------------------------------------

VO_API ErrorCode CArrFill(u64 n, COMPLEX* array, const COMPLEX* fill) {
  // A zero count succeeds even with null pointers; the output is checked before the input.
  if (n == 0) return VO_OK;
  if (!array) return VO_ERR_MISSING_OUTPUT;
  if (!fill) return VO_ERR_MISSING_INPUT;
  std::fill(array, array + n, *fill);
  return VO_OK;
}

VO_API ErrorCode CArrZero(u64 n, COMPLEX* array) { return CArrFill(n, array, &ComplexZero); }

// A step of 0 is refused: it would set the same element for ever.
VO_API ErrorCode CArrSkipFill(u64 n, COMPLEX* array, u64 start, u64 step, const COMPLEX* fill) {
  return vo::SkipFill(n, array, start, step, fill);
}

VO_API ErrorCode CArrCopy(u64 n, const COMPLEX* source, COMPLEX* target) {
  if (n == 0) return VO_OK;
  if (!target) return VO_ERR_MISSING_OUTPUT;
  if (!source) return VO_ERR_MISSING_INPUT;
  if (n >= kMaxValues) return VO_ERR_ALLOC;
  // memmove, so the source and target may overlap.
  std::memmove(static_cast<void*>(target), source, n * sizeof(COMPLEX));
  return VO_OK;
}

VO_API ErrorCode CMatCopy(const COMPLEX* source, u64 rows, u64 cols, COMPLEX* target) {
  u64 count = 0;
  if (!ElementCount(rows, cols, &count)) return VO_ERR_ALLOC;
  return CArrCopy(count, source, target);
}

VO_API ErrorCode CArrFillFromSArr(u64 n, const f64* source, COMPLEX* target) {
  if (n == 0) return VO_OK;
  if (!source) return VO_ERR_MISSING_INPUT;
  if (!target) return VO_ERR_MISSING_OUTPUT;
  // Split layout: for n = 3, target[1] becomes (source[1], source[4]).
  for (u64 i = 0; i < n; ++i) target[i] = COMPLEX(source[i], source[n + i]);
  return VO_OK;
}

VO_API ErrorCode SArrFillFromCArr(u64 n, const COMPLEX* source, f64* target) {
  if (n == 0) return VO_OK;
  if (!source) return VO_ERR_MISSING_INPUT;
  if (!target) return VO_ERR_MISSING_OUTPUT;
  for (u64 i = 0; i < n; ++i) {
    target[i] = source[i].re;
    target[n + i] = source[i].im;
  }
  return VO_OK;
}

// ---- Kernels -------------------------------------------------------------------------------

VO_API ErrorCode CArrAdd(u32 n, const COMPLEX* x, COMPLEX* y, const COMPLEX* a) {
  // Unlike the fills, a zero count is an error here; the loop adds a * x to y.
  if (n == 0 || !x || !y || !a) return VO_ERR_MISSING_ARGUMENT;
  const COMPLEX s = *a;
  // A zero scale returns with y untouched, so infinities or NaNs in x never reach y.
  if (cAbs(&s) == 0.0) return VO_OK;
  for (u32 i = 0; i < n; ++i) y[i] += s * x[i];
  return VO_OK;
}

VO_API ErrorCode CArrMulConst(u32 n, const COMPLEX* x, COMPLEX* y, const COMPLEX* a) {
  if (n == 0 || !x || !y || !a) return VO_ERR_MISSING_ARGUMENT;
  const COMPLEX s = *a;
  for (u32 i = 0; i < n; ++i) y[i] = s * x[i];
  return VO_OK;
}

VO_API ErrorCode CArrConjugate(u32 n, COMPLEX* x, COMPLEX* y) {
  if (n == 0 || !x) return VO_ERR_MISSING_ARGUMENT;
  // Without y the conjugate replaces x in place.
  COMPLEX* target = y ? y : x;
  for (u32 i = 0; i < n; ++i) target[i] = COMPLEX(x[i].re, -x[i].im);
  return VO_OK;
}

VO_API ErrorCode CArrSwap(u32 n, COMPLEX* x, COMPLEX* y) {
  if (n == 0 || !x || !y) return VO_ERR_MISSING_ARGUMENT;
  for (u32 i = 0; i < n; ++i) std::swap(x[i], y[i]);
  return VO_OK;
}

VO_API ErrorCode CArrRot(u32 n, COMPLEX* x, COMPLEX* y, f64 c, f64 s) {
  if (n == 0 || !x || !y) return VO_ERR_MISSING_ARGUMENT;
  for (u32 i = 0; i < n; ++i) {
    const COMPLEX xi = x[i], yi = y[i];
    // A real plane rotation: x becomes c x + s y and y becomes c y - s x, both from the old
    // values.
    x[i] = c * xi + s * yi;
    y[i] = c * yi - s * xi;
  }
  return VO_OK;
}

VO_API ErrorCode CArrDotProduct(u32 n, const COMPLEX* x, const COMPLEX* y, COMPLEX* result) {
  if (!result) return VO_ERR_MISSING_OUTPUT;
  *result = ComplexZero;
  if (n == 0 || !x || !y) return VO_ERR_MISSING_INPUT;
  COMPLEX s;
  // x is conjugated, so the result is x^H y.
  for (u32 i = 0; i < n; ++i) s += COMPLEX(x[i].re, -x[i].im) * y[i];
  *result = s;
  return VO_OK;
}

// The plain sum of squared moduli in order; only where it overflows or falls into the range
// where squares lose their digits is it formed again scaled by the largest part.
VO_API f64 CArrNorm(u32 n, const COMPLEX* x) {
  if (n == 0 || !x) return 0.0;
  f64 sum = 0.0;
  for (u32 i = 0; i < n; ++i) sum += cAbs2(&x[i]);
  if (std::isnan(sum) || (sum >= 0x1p-900 && sum <= vo::kMaxReal)) return std::sqrt(sum);
  // The n values are read as 2n consecutive reals: re, im, re, im and so on.
  const f64* parts = &x[0].re;
  const f64 scaled = vo::ScaledEuclideanLength(2 * u64{n}, [parts](u64 i) { return std::fabs(parts[i]); });
  return std::isnan(scaled) ? vo::kPlsInf : scaled;
}

// ---- Matrices ------------------------------------------------------------------------------

VO_API ErrorCode CMatByCArr(const COMPLEX* m, const COMPLEX* v, u32 rows, u32 cols, COMPLEX* out) {
  if (rows == 0 || cols == 0 || !m || !v) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  // v is taken as a cols x 1 matrix, giving a rows x 1 product.
  return CMatByMat(m, v, rows, cols, 1, out);
}

VO_API ErrorCode CArrByCMat(const COMPLEX* m, const COMPLEX* v, u32 rows, u32 cols, COMPLEX* out) {
  if (rows == 0 || cols == 0 || !m || !v) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  // v is taken as a 1 x rows matrix, giving a 1 x cols product.
  return CMatByMat(v, m, 1, rows, cols, out);
}

// Each element of the product is summed apart and stored once; where out shares memory with
// a factor, the product is formed in a block of its own first.
VO_API ErrorCode CMatByMat(const COMPLEX* a, const COMPLEX* b, u32 rows, u32 inner, u32 cols, COMPLEX* out) {
  if (rows == 0 || inner == 0 || cols == 0 || !a || !b) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  const u64 nOut = u64{rows} * cols;
  // Without overlap the product is written straight into out.
  if (!Overlap(out, nOut, a, u64{rows} * inner) && !Overlap(out, nOut, b, u64{inner} * cols)) {
    MultiplyInto(a, b, rows, inner, cols, out);
    return VO_OK;
  }
  u32 status = VO_OK;
  COMPLEX* product = CArrNew(&status, nOut);
  // If the temporary cannot be had, the status is returned and out is left as it was.
  if (!product) return status;
  MultiplyInto(a, b, rows, inner, cols, product);
  std::memcpy(static_cast<void*>(out), product, nOut * sizeof(COMPLEX));
  Kill(product);
  return VO_OK;
}

VO_API ErrorCode CMatTranspose(const COMPLEX* m, u32 rows, u32 cols, COMPLEX* out) {
  if (!m || rows == 0 || cols == 0) return VO_ERR_MISSING_ARGUMENT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (out != m) {
    TransposeInto(m, rows, cols, out);
    return VO_OK;
  }
  // In place through a copy; when none can be had, m stays as it was and the status says so.
  u32 status = VO_OK;
  COMPLEX* copy = CMatNewCopy(&status, m, rows, cols);
  // A null copy with VO_OK is still reported as an allocation failure.
  if (!copy) return status != VO_OK ? status : VO_ERR_ALLOC;
  TransposeInto(copy, rows, cols, out);
  Kill(copy);
  return VO_OK;
}

VO_API ErrorCode CMatAdjoint(COMPLEX* m, u32 rows, u32 cols, COMPLEX* out) {
  if (!m || rows == 0 || cols == 0) return VO_ERR_MISSING_ARGUMENT;
  COMPLEX* target = out ? out : m;
  if (target != m) {
    TransposeInto(m, rows, cols, target);
  } else if (ErrorCode status = CMatTranspose(m, rows, cols, m)) {
    return status;  // m unchanged
  }
  // The conjugation runs only after the transpose has succeeded, and acts on whichever block
  // received it.
  ConjugateInPlace(u64{rows} * cols, target);
  return VO_OK;
}
