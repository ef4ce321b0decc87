/*
 * Implements column-major real matrices: allocation through one overflow-checked helper, copy and
 * fill, products, transposition, trace and norms, reversal and running sums, operation codes per
 * column or row, and row resizing. The New routines return a heap block and report through an
 * optional status pointer, while the other routines return an ErrorCode. Products and in-place
 * transposition use private kernels that address columns through Column. Where an output would
 * overwrite an input still being read, a temporary block is built, copied back and released.
 */
#include "realarray/rmat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "realarray/rarr.h"
#include "realarray/rarr_elementwise.h"
#include "realarray/rarr_means.h"
#include "realarray/rarr_sums.h"
#include "runtime/memory.h"
#include "scalar/powers_roots.h"
#include "runtime/special_reals.h"

namespace {

// rows x cols as a 64-bit element count; false when the product does not fit.
bool ElementCount(u64 rows, u64 cols, u64* count) { return !__builtin_mul_overflow(rows, cols, count); }

// A new block of rows x cols doubles, each set to *fill when one is given. A product that
// overflows 64 bits is refused like any other block too large to allocate.
f64* NewBlock(u32* status, u64 rows, u64 cols, const f64* fill) {
  u32 local = VO_OK;
  u32* st = status ? status : &local;
  u64 count = 0;
  // For example 2^32 rows by 2^32 columns overflows u64, so the call fails with VO_ERR_ALLOC
  // before any allocation is tried.
  if (!ElementCount(rows, cols, &count)) {
    *st = VO_ERR_ALLOC;
    return nullptr;
  }
  return NewRealArray(st, count, fill);
}

// Releases a freshly built matrix whose fill failed and hands the fill's status on.
f64* KeepOrRelease(u32* status, f64* M, ErrorCode fillStatus) {
  // The status is written only on failure; on success it keeps what NewBlock left there.
  if (fillStatus != VO_OK) {
    Kill(M);
    if (status) *status = fillStatus;
  }
  return M;
}

// Column j starts j * rows elements into the block because element (i, j) sits at j * rows + i;
// the const overload serves read-only inputs.
inline f64* Column(f64* M, u64 rows, u64 j) { return M + j * rows; }
inline const f64* Column(const f64* M, u64 rows, u64 j) { return M + j * rows; }

// C (m x n) = A (m x k) * B (k x n), column by column: each element starts at 0 and collects
// the inner products in ascending inner index, while the inner loop runs down contiguous columns.
void MultiplyInto(const f64* A, const f64* B, u64 m, u64 k, u64 n, f64* C) {
  // C must not share memory with A or B, because each column of C is cleared before its inputs are
  // read. For a 2 x 2 product, C(0,1) = A(0,0) B(0,1) + A(0,1) B(1,1), added in that order.
  for (u64 j = 0; j < n; ++j) {
    f64* c = Column(C, m, j);
    std::fill(c, c + m, 0.0);
    const f64* b = Column(B, k, j);
    for (u64 l = 0; l < k; ++l) {
      const f64* a = Column(A, m, l);
      const f64 blj = b[l];
      for (u64 i = 0; i < m; ++i) c[i] += a[i] * blj;
    }
  }
}

// Cache-sized tiles for the transpose, so that both the reads and the writes stay local.
constexpr u64 kTile = 32;

void TransposeInto(const f64* A, u64 rows, u64 cols, f64* B) {
  // B is cols x rows in the same layout, so A(i, j) at j * rows + i lands at i * cols + j. With
  // rows = 70 the row tiles are 0..32, 32..64 and 64..70, the last one clipped by std::min.
  for (u64 j0 = 0; j0 < cols; j0 += kTile) {
    const u64 j1 = std::min(cols, j0 + kTile);
    for (u64 i0 = 0; i0 < rows; i0 += kTile) {
      const u64 i1 = std::min(rows, i0 + kTile);
      for (u64 j = j0; j < j1; ++j)
        for (u64 i = i0; i < i1; ++i) B[i * cols + j] = A[j * rows + i];
    }
  }
}

}  // namespace

// ---- Construction ----------------------------------------------------------------------------

VO_API f64* RMatNew(u32* status, u64 rows, u64 cols) { return NewBlock(status, rows, cols, nullptr); }

VO_API f64* RMatNew0(u32* status, u64 rows, u64 cols) {
  const f64 zero = 0.0;
  return NewBlock(status, rows, cols, &zero);
}

VO_API f64* RMatNewCopy(u32* status, u64 rows, u64 cols, const f64* source) {
  // A null source is not an error: the status is set to VO_OK first and the result is null.
  if (status) *status = VO_OK;
  if (!source) return nullptr;
  f64* M = NewBlock(status, rows, cols, nullptr);
  // NewBlock has already refused an overflowing rows x cols, and a failed allocation leaves M
  // null, so nothing is copied.
  if (M) std::memcpy(M, source, rows * cols * sizeof(f64));
  return M;
}

VO_API f64* RMatNewIdentity(u32* status, u64 rows, u64 cols) {
  // No rows gives null without touching *status; zero columns means a square rows x rows matrix.
  if (rows == 0) return nullptr;
  if (cols == 0) cols = rows;
  f64* M = NewBlock(status, rows, cols, nullptr);
  if (!M) return nullptr;
  return KeepOrRelease(status, M, RMatFillIdentity(M, rows, cols));
}

VO_API f64* RMatNewVandermonde(u32* status, const f64* x, u64 n, u64 cols) {
  // As for the identity, n == 0 gives null with the status untouched, and cols == 0 makes the
  // matrix n x n.
  if (n == 0) return nullptr;
  if (cols == 0) cols = n;
  f64* M = NewBlock(status, n, cols, nullptr);
  if (!M) return nullptr;
  return KeepOrRelease(status, M, RMatFillVandermonde(M, x, n, cols));
}

VO_API f64* RMatNewGram(u32* status, u64 n, u64 m, const f64* X) {
  f64* G = NewBlock(status, n, n, nullptr);
  if (!G) return nullptr;
  return KeepOrRelease(status, G, RMatFillGram(n, G, m, X));
}

// ---- Copy and fill ---------------------------------------------------------------------------

VO_API ErrorCode RMatCopy(u64 rows, u64 cols, const f64* source, f64* destination) {
  u64 count = 0;
  // The overflow test comes before the zero test, so an impossible size is reported even though
  // nothing would be copied; an empty matrix then succeeds even with null pointers.
  if (!ElementCount(rows, cols, &count)) return VO_ERR_ILLEGAL_ARGUMENT;
  if (count == 0) return VO_OK;
  if (!destination) return VO_ERR_MISSING_OUTPUT;
  if (!source) return VO_ERR_MISSING_INPUT;
  // memmove lets source and destination overlap, and identical pointers skip the move.
  if (source != destination) std::memmove(destination, source, count * sizeof(f64));
  return VO_OK;
}

VO_API ErrorCode RMatFill(u64 rows, u64 cols, f64* M, f64 value) {
  u64 count = 0;
  if (!ElementCount(rows, cols, &count)) return VO_ERR_ILLEGAL_ARGUMENT;
  if (count == 0) return VO_OK;
  if (!M) return VO_ERR_MISSING_OUTPUT;
  std::fill(M, M + count, value);
  return VO_OK;
}

VO_API ErrorCode RMatZero(u64 rows, u64 cols, f64* M) { return RMatFill(rows, cols, M, 0.0); }

VO_API ErrorCode RMatFillIdentity(f64* M, u64 rows, u64 cols) {
  if (rows == 0) return VO_ERR_MISSING_INPUT;
  if (!M) return VO_ERR_MISSING_OUTPUT;
  if (cols == 0) cols = rows;
  u64 count = 0;
  if (!ElementCount(rows, cols, &count)) return VO_ERR_ILLEGAL_ARGUMENT;
  std::fill(M, M + count, 0.0);
  const u64 diagonal = std::min(rows, cols);
  // Diagonal element (i, i) is at i * rows + i; a 3 x 2 block gets its ones at 0 and 4.
  for (u64 i = 0; i < diagonal; ++i) M[i * rows + i] = 1.0;
  return VO_OK;
}

VO_API ErrorCode RMatFillVandermonde(f64* M, const f64* x, u64 n, u64 cols) {
  if (n == 0 || !x) return VO_ERR_MISSING_INPUT;
  if (!M) return VO_ERR_MISSING_OUTPUT;
  if (cols == 0) cols = n;
  // Powers by running multiplication along each row, formed a whole column at a time.
  std::fill(M, M + n, 1.0);
  // Row i becomes 1, x[i], x[i]^2, and so on, each power one more multiplication of the previous
  // column; x[i] = 2 with cols = 4 gives 1, 2, 4, 8.
  for (u64 j = 1; j < cols; ++j) {
    const f64* previous = Column(M, n, j - 1);
    f64* current = Column(M, n, j);
    for (u64 i = 0; i < n; ++i) current[i] = previous[i] * x[i];
  }
  return VO_OK;
}

VO_API ErrorCode RMatFillGram(u64 n, f64* G, u64 m, const f64* X) {
  if (m == 0 || n == 0 || !X) return VO_ERR_MISSING_INPUT;
  if (!G) return VO_ERR_MISSING_OUTPUT;
  for (u64 i = 0; i < n; ++i) {
    // Only j <= i is computed and then mirrored, because X^T X is symmetric: n = 3 takes 6 dot
    // products instead of 9. Each dot product runs over the m contiguous values of two columns of
    // X.
    for (u64 j = 0; j <= i; ++j) {
      const f64 dot = RArrDotProduct(m, Column(X, m, i), Column(X, m, j));
      G[i * n + j] = dot;
      G[j * n + i] = dot;
    }
  }
  return VO_OK;
}

// ---- Products --------------------------------------------------------------------------------

VO_API ErrorCode RMatByDiagL(f64* A, u32 n, const f64* d) {
  if (!A) return VO_ERR_MISSING_INPUT;
  if (!d) return VO_ERR_MISSING_OUTPUT;
  // Row i of every column is scaled by d[i], giving diag(d) A in place; n == 0 does nothing.
  for (u64 j = 0; j < n; ++j) {
    f64* a = Column(A, n, j);
    for (u64 i = 0; i < n; ++i) a[i] *= d[i];
  }
  return VO_OK;
}

VO_API ErrorCode RMatByDiagR(f64* A, u32 n, const f64* d) {
  if (!A) return VO_ERR_MISSING_INPUT;
  if (!d) return VO_ERR_MISSING_OUTPUT;
  // Column j is scaled by d[j], giving A diag(d) in place.
  for (u64 j = 0; j < n; ++j) {
    f64* a = Column(A, n, j);
    const f64 dj = d[j];
    for (u64 i = 0; i < n; ++i) a[i] *= dj;
  }
  return VO_OK;
}

VO_API ErrorCode RMatByMat(const f64* A, const f64* B, u32 m, u32 k, u32 n, f64* C) {
  // Any zero dimension counts as a missing input rather than as an empty product.
  if (m == 0 || k == 0 || n == 0 || !A || !B) return VO_ERR_MISSING_INPUT;
  if (!C) return VO_ERR_MISSING_OUTPUT;
  MultiplyInto(A, B, m, k, n, C);
  return VO_OK;
}

VO_API ErrorCode RMatByMatT(const f64* A, const f64* B, u32 m, u32 k, u32 n, f64* C) {
  if (m == 0 || k == 0 || n == 0 || !A || !B) return VO_ERR_MISSING_INPUT;
  if (!C) return VO_ERR_MISSING_OUTPUT;
  // C(i, j) = sum over l of A(i, l) * B(j, l), B being n x k.
  for (u64 j = 0; j < n; ++j) {
    f64* c = Column(C, m, j);
    std::fill(c, c + m, 0.0);
    for (u64 l = 0; l < k; ++l) {
      const f64* a = Column(A, m, l);
      // B is n x k column-major, so B(j, l) sits at l * n + j. The reads of B therefore stride by
      // n, while A and C still run down their columns.
      const f64 bjl = B[l * n + j];
      for (u64 i = 0; i < m; ++i) c[i] += a[i] * bjl;
    }
  }
  return VO_OK;
}

// A second name of the same product (A times the transpose of B).
VO_API ErrorCode RMatTByMat(const f64* A, const f64* B, u32 m, u32 k, u32 n, f64* C) VO_ALIAS(RMatByMatT);

VO_API ErrorCode RMatByRArr(const f64* A, u64 rows, u64 cols, const f64* x, f64* y) {
  if (rows == 0 || cols == 0 || !A || !x) return VO_ERR_MISSING_INPUT;
  if (!y) return VO_ERR_MISSING_OUTPUT;
  // y is cleared and then collects A x column by column, with j ascending. y must therefore be a
  // different block from x, because x[j] is read after y has been cleared.
  std::fill(y, y + rows, 0.0);
  for (u64 j = 0; j < cols; ++j) {
    const f64* a = Column(A, rows, j);
    const f64 xj = x[j];
    for (u64 i = 0; i < rows; ++i) y[i] += a[i] * xj;
  }
  return VO_OK;
}

VO_API ErrorCode RMatBySquareMatL(f64* A, u32 rows, u32 cols, const f64* S) {
  if (!A) return VO_ERR_MISSING_INPUT;
  if (!S) return VO_ERR_MISSING_OUTPUT;
  u32 status = VO_OK;
  // The product goes to a temporary block because MultiplyInto clears each output column before it
  // reads its inputs. Here S is rows x rows and multiplies A from the left.
  f64* product = RMatNew(&status, rows, cols);
  if (!product) return status;
  MultiplyInto(S, A, rows, rows, cols, product);
  RMatCopy(rows, cols, product, A);
  Kill(product);
  return VO_OK;
}

VO_API ErrorCode RMatBySquareMatR(f64* A, u32 rows, u32 cols, const f64* S) {
  if (!A) return VO_ERR_MISSING_INPUT;
  if (!S) return VO_ERR_MISSING_OUTPUT;
  u32 status = VO_OK;
  f64* product = RMatNew(&status, rows, cols);
  if (!product) return status;
  // A (rows x cols) times S (cols x cols), so the inner dimension is cols.
  MultiplyInto(A, S, rows, cols, cols, product);
  RMatCopy(rows, cols, product, A);
  Kill(product);
  return VO_OK;
}

VO_API ErrorCode RMatSum(const f64* A, const f64* B, u64 rows, u64 cols, f64* C) {
  u64 count = 0;
  if (!ElementCount(rows, cols, &count)) return VO_ERR_ILLEGAL_ARGUMENT;
  return RArrAdd(count, A, B, C);
}

VO_API ErrorCode RMatDiff(const f64* A, const f64* B, u64 rows, u64 cols, f64* C) {
  u64 count = 0;
  if (!ElementCount(rows, cols, &count)) return VO_ERR_ILLEGAL_ARGUMENT;
  if (count == 0) return VO_OK;
  // Unlike RMatSum, which leaves missing blocks to RArrAdd, every missing block here reports
  // VO_ERR_MISSING_INPUT, the output included.
  if (!A || !B || !C) return VO_ERR_MISSING_INPUT;
  return RArrSub(count, A, B, C);
}

// ---- Transposition, trace, norms, determinant -------------------------------------------------------

VO_API ErrorCode RMatTranspose(const f64* A, u32 rows, u32 cols, f64* B) {
  if (!A) return VO_ERR_MISSING_INPUT;
  if (!B) return VO_ERR_MISSING_OUTPUT;
  const u64 count = u64{rows} * cols;
  if (count == 0) return VO_OK;
  if (A != B) {
    TransposeInto(A, rows, cols, B);
    return VO_OK;
  }
  // In place: transpose a copy back into the block, which then has the new shape.
  u32 status = VO_OK;
  // When A and B are the same block, the source is read from a copy, because the transposed writes
  // land on values not yet read. If the copy fails, its status is returned and A is left
  // unchanged.
  f64* copy = NewRealArrayCopy(&status, A, count, 0);
  if (!copy) return status;
  TransposeInto(copy, rows, cols, B);
  Kill(copy);
  return VO_OK;
}

VO_API f64 RMatTrace(u64 rows, u64 cols, const f64* A) {
  if (rows == 0 || cols == 0 || !A) return ___NAN;
  const u64 diagonal = std::min(rows, cols);
  f64 sum = 0.0;
  // Element (i, i) is at i * (rows + 1), so a 3 x 5 matrix sums the elements at 0, 4 and 8.
  for (u64 i = 0; i < diagonal; ++i) sum += A[i * (rows + 1)];
  return sum;
}

VO_API f64 RMatSumOfPowersI(u64 rows, u64 cols, const f64* A, i64 k) {
  u64 count = 0;
  // A count that does not fit gives NaN; null or empty input is left to RArrSumOfPowersI.
  if (!ElementCount(rows, cols, &count)) return ___NAN;
  return RArrSumOfPowersI(count, A, k);
}

// The square root of the sum of squares of all elements, with the block treated as one long array.
VO_API f64 RMatNormL2(u64 rows, u64 cols, const f64* A) { return rSqrt(RMatSumOfPowersI(rows, cols, A, 2)); }

VO_API f64 RMatVandermondeDeterminant(u64 n, const f64* x) {
  if (n == 0 || !x) return ___NAN;
  f64 product = 1.0;
  // The result is the product of x[i] - x[j] over every pair i < j; for x = {1, 2, 4} it is
  // (-1)(-3)(-2) = -6.
  for (u64 i = 0; i < n; ++i) {
    for (u64 j = i + 1; j < n; ++j) {
      // Two abscissae within rounding of each other, at any scale, make the matrix singular.
      const f64 difference = x[i] - x[j];
      // Two zeros give 0 <= 0 and return 0, and so do 1e20 and 1e20 + 1, which are the same
      // double.
      if (std::fabs(difference) <= ___EpsReal * std::max(std::fabs(x[i]), std::fabs(x[j]))) return 0.0;
      product *= difference;
    }
  }
  return product;
}

// ---- Reversal and running sums ---------------------------------------------------------------

VO_API ErrorCode RMatReverseC(u32 rows, u32 cols, const f64* source, f64* destination) {
  if (!source || rows == 0 || cols == 0) return VO_ERR_MISSING_INPUT;
  if (!destination) return VO_ERR_MISSING_OUTPUT;
  // Copying first lets destination be source.
  ErrorCode status = RMatCopy(rows, cols, source, destination);
  if (status != VO_OK) return status;
  // Columns j and cols - 1 - j are exchanged until the indices meet. A single column has j == k at
  // once and stays as it is, and cols >= 1 here, so cols - 1 cannot wrap.
  for (u64 j = 0, k = cols - 1; j < k; ++j, --k)
    std::swap_ranges(Column(destination, rows, j), Column(destination, rows, j) + rows, Column(destination, rows, k));
  return VO_OK;
}

VO_API ErrorCode RMatReverseR(u32 rows, u32 cols, const f64* source, f64* destination) {
  if (!source || rows == 0 || cols == 0) return VO_ERR_MISSING_INPUT;
  if (!destination) return VO_ERR_MISSING_OUTPUT;
  ErrorCode status = RMatCopy(rows, cols, source, destination);
  if (status != VO_OK) return status;
  for (u64 j = 0; j < cols; ++j) {
    f64* column = Column(destination, rows, j);
    // Reversing each column moves row i to row rows - 1 - i.
    std::reverse(column, column + rows);
  }
  return VO_OK;
}

VO_API ErrorCode RMatRunningSumC(u32 rows, u32 cols, const f64* source, f64* destination) {
  if (!source) return VO_ERR_MISSING_INPUT;
  if (!destination) return VO_ERR_MISSING_OUTPUT;
  // Unlike the reversals, empty dimensions succeed here, but only after the null checks.
  if (rows == 0 || cols == 0) return VO_OK;
  for (u64 j = 0; j < cols; ++j) {
    const f64* s = Column(source, rows, j);
    f64* d = Column(destination, rows, j);
    d[0] = s[0];
    // s[i] is read before d[i] is written, so destination may equal source. A column 1, 2, 3
    // becomes 1, 3, 6.
    for (u64 i = 1; i < rows; ++i) d[i] = d[i - 1] + s[i];
  }
  return VO_OK;
}

VO_API ErrorCode RMatRunningSumR(u32 rows, u32 cols, const f64* source, f64* destination) {
  if (!source) return VO_ERR_MISSING_INPUT;
  if (!destination) return VO_ERR_MISSING_OUTPUT;
  if (rows == 0 || cols == 0) return VO_OK;
  // Column 0 of a running sum along rows is the source column itself. Each later column adds the
  // finished column j - 1 to source column j, which in place is still unread.
  if (destination != source) std::memcpy(destination, source, u64{rows} * sizeof(f64));
  for (u64 j = 1; j < cols; ++j) {
    const f64* previous = Column(destination, rows, j - 1);
    const f64* s = Column(source, rows, j);
    f64* d = Column(destination, rows, j);
    for (u64 i = 0; i < rows; ++i) d[i] = previous[i] + s[i];
  }
  return VO_OK;
}

// ---- Operation codes -------------------------------------------------------------------------

VO_API ErrorCode RMatEvalC(u32 rows, u32 cols, const f64* source, f64* destination, u32 code, f64 x) {
  // Zero columns return VO_OK without checking anything; otherwise RArrEval sees each column as an
  // array of rows values.
  for (u64 j = 0; j < cols; ++j) {
    // A missing block stays missing for every column, so the operation reports it.
    const f64* in = source ? Column(source, rows, j) : nullptr;
    f64* out = destination ? Column(destination, rows, j) : nullptr;
    const ErrorCode status = RArrEval(rows, in, out, code, x);
    // The first failing column ends the loop, and the columns before it are already written.
    if (status != VO_OK) return status;
  }
  return VO_OK;
}

VO_API ErrorCode RMatEvalR(u32 rows, u32 cols, const f64* source, f64* destination, u32 code, f64 x) {
  switch (code) {
    case RARR_EVAL_COPY: case RARR_EVAL_FILL: case RARR_EVAL_ADD_CONST: case RARR_EVAL_MUL_CONST:
    case RARR_EVAL_ABS: case RARR_EVAL_INVERT_SIGN: case RARR_EVAL_SQUARE: case RARR_EVAL_SIGNED_SQUARE:
    case RARR_EVAL_CLIP_FIRST: case RARR_EVAL_CLIP_FIRST + 1: case RARR_EVAL_CLIP_FIRST + 2:
    case RARR_EVAL_CLIP_FIRST + 3: case RARR_EVAL_CLIP_FIRST + 4: case RARR_EVAL_CLIP_LAST:
    case RARR_EVAL_ADD_SCALED: case RARR_EVAL_MUL_BY: case RARR_EVAL_ADD_NOISE:
      // Element by element: the direction does not matter.
      return RMatEvalC(rows, cols, source, destination, code, x);
    case RARR_EVAL_RUNNING_SUM: return RMatRunningSumR(rows, cols, source, destination);
    case RARR_EVAL_REVERSE: return RMatReverseR(rows, cols, source, destination);
    // Every other code is refused here, whatever RArrEval would do with it column by column.
    default: return VO_ERR_NOT_IMPLEMENTED;
  }
}

// ---- Rows appended or removed, allocating evaluators, row vector times matrix ----------------

VO_API f64* NewRMatAppendRows0(const f64* a, u64 rows, u64 cols, u64 extra) {
  u64 grown = 0;
  // A null source or a sum rows + extra that overflows gives null; NewBlock then checks grown x
  // cols.
  if (!a || __builtin_add_overflow(rows, extra, &grown)) return nullptr;
  u32 status = VO_OK;
  // The block starts all zero, so only the first rows of each column are copied and rows
  // rows..grown-1 stay 0.
  f64* M = RMatNew0(&status, grown, cols);
  if (!M) return nullptr;
  for (u64 j = 0; j < cols; ++j) std::copy(Column(a, rows, j), Column(a, rows, j) + rows, Column(M, grown, j));
  return M;
}

VO_API f64* NewRMatRemoveRows(const f64* a, u64 rows, u64 cols, u64 k) {
  // k trailing rows are removed: rows = 5 with k = 2 keeps rows 0, 1 and 2. k == rows would leave
  // nothing and is refused.
  if (!a || rows == 0 || cols == 0 || k >= rows) return nullptr;
  const u64 kept = rows - k;
  u32 status = VO_OK;
  f64* M = RMatNew(&status, kept, cols);
  if (!M) return nullptr;
  for (u64 j = 0; j < cols; ++j) std::copy(Column(a, rows, j), Column(a, rows, j) + kept, Column(M, kept, j));
  return M;
}

namespace {

// A new rows x cols matrix into *out, filled by evaluate; released again when that fails.
template <typename Evaluate>
ErrorCode NewEvaluated(u32 rows, u32 cols, f64** out, Evaluate evaluate) {
  if (!out) return VO_ERR_MISSING_OUTPUT;
  u32 status = VO_OK;
  *out = RMatNew(&status, rows, cols);
  // *out is assigned before the check, so it is null when the allocation fails, and that status is
  // returned.
  if (!*out) return status;
  status = evaluate(*out);
  if (status != VO_OK) Kill(*out);
  return status;
}

}  // namespace

VO_API ErrorCode NewRMatEvalC(u32 rows, u32 cols, const f64* in, f64** out, u32 code, f64 x) {
  // The lambda captures by reference and runs before NewEvaluated returns, so its references stay
  // valid.
  return NewEvaluated(rows, cols, out, [&](f64* M) { return RMatEvalC(rows, cols, in, M, code, x); });
}

VO_API ErrorCode NewRMatEvalR(u32 rows, u32 cols, const f64* in, f64** out, u32 code, f64 x) {
  return NewEvaluated(rows, cols, out, [&](f64* M) { return RMatEvalR(rows, cols, in, M, code, x); });
}

VO_API ErrorCode NewRMatFromAsciFile(...) { return VO_ERR_NOT_IMPLEMENTED; }

VO_API ErrorCode RArrByRMat(const f64* a, u32 rows, u32 cols, const f64* x, f64* out) {
  if (rows == 0 || cols == 0 || !a || !x) return VO_ERR_MISSING_INPUT;
  if (!out) return VO_ERR_MISSING_OUTPUT;
  // out[j] is the dot product of x with column j, summed in ascending row order and written once,
  // so out is never read.
  for (u64 j = 0; j < cols; ++j) {
    const f64* column = Column(a, rows, j);
    f64 sum = 0.0;
    for (u64 i = 0; i < rows; ++i) sum += x[i] * column[i];
    out[j] = sum;
  }
  return VO_OK;
}
