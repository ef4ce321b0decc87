// A data node's matrix of rows x points values with its companions: ten result slots and
// one flag word per row, one flag word per point. The four arrays always have the sizes of
// the node's rows and points, or are all absent.
#include <cstring>
#include <new>

#include "framework/data/vo_data.h"
#include "graphics/trace.h"
#include "realarray/rarr_means.h"
#include "realarray/rarr_sums.h"
#include "realarray/savitzky_golay.h"
#include "runtime/memory.h"
#include "runtime/shared_blocks.h"
#include "runtime/special_reals.h"
#include "spectra/sarr.h"
#include "spectra/sarr_arith.h"

namespace {

constexpr u32 kSlots = cVoData::kResultSlots;

// The table's codes under what they mean here.
constexpr ErrorCode kPointMismatch = VO_ERR_ILLEGAL_DATA_SIZE;  // a row of another length
constexpr ErrorCode kNoMatrix = VO_ERR_MISSING_DATA_OBJECT;
constexpr ErrorCode kWindowTooLong = VO_ERR_ILLEGAL_PARAMETERS;
constexpr ErrorCode kOutOfRange = VO_ERR_ILLEGAL_ARGUMENT;  // a row, slot or count out of range

struct NodeArrays {
  f64* matrix = nullptr;  // a shared block, of which the node is one holder
  f64* results = nullptr;
  u32* rowFlags = nullptr;
  u32* pointFlags = nullptr;    // a shared block as well
  bool matrixBorrowed = false;  // the matrix belongs to an older snapshot and is not written here
};

void KillArrays(NodeArrays* a) {
  vo::ReleaseSharedBlock(a->matrix);
  a->matrix = nullptr;
  vo::ReleaseSharedBlock(a->pointFlags);
  a->pointFlags = nullptr;
  Kill(a->results);
  Kill(a->rowFlags);
}

template <typename T>
T* NewFilled(u64 n, T value) {
  T* block = static_cast<T*>(vo::AllocateBytes(n * sizeof(T)));
  for (u64 i = 0; i < n; ++i) block[i] = value;
  return block;
}

// Zero blocks come from the zeroing allocator and are not written here: a step that fills a
// new matrix writes each value once, and the zero rows and flags of a large node that nobody
// writes take no memory.
template <typename T>
T* NewZeroed(u64 n) {
  return static_cast<T*>(vo::AllocateZeroedBytes(n, sizeof(T)));
}

// All four arrays for rows x points (matrix zero, results NaN, flags zero), or none of them:
// 0x80001 when memory runs out, or at once, before anything is allocated, when the arrays
// would not fit the machine's memory (the sizes may come from a file or a script). A caller
// that writes every element of the matrix itself asks for it unset: zeroing memory that was
// used before costs a pass over it.
// A matrix block that the caller gives (`given`, held for the node) is taken as it is, and
// released when the arrays cannot be made.
ErrorCode NewArrays(u64 rows, u64 points, NodeArrays* out, bool zeroMatrix = true, f64* given = nullptr,
                    u64 sharedAxis = 0) {
  *out = NodeArrays{};
  out->matrix = given;
  const u64 cells = vo::BytesOf(rows, points);
  const u64 slots = vo::BytesOf(rows, kSlots);
  if (!vo::FitsInMemory(cVoData::ArraysBytes(rows, points))) {
    KillArrays(out);
    return VO_ERR_ALLOC;
  }
  try {
    if (!given) {
      out->matrix = vo::NewMatrixBlock(cells, zeroMatrix, sharedAxis);
      if (!out->matrix) throw std::bad_alloc();
    }
    out->results = NewFilled<f64>(slots, ___NAN);
    out->rowFlags = NewZeroed<u32>(rows);
    out->pointFlags = vo::NewPointFlagsBlock(points);
    if (!out->pointFlags) throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
    KillArrays(out);
    return VO_ERR_ALLOC;
  }
  return 0;
}

NodeArrays TakeArrays(cVoData* node) {
  NodeArrays a{node->matrix, node->results, node->rowFlags, node->pointFlags, node->matrixBorrowed};
  node->matrix = nullptr;
  node->matrixBorrowed = false;
  node->results = nullptr;
  node->rowFlags = nullptr;
  node->pointFlags = nullptr;
  return a;
}

void GiveArrays(cVoData* node, const NodeArrays& a) {
  node->matrix = a.matrix;
  node->matrixBorrowed = a.matrixBorrowed;
  node->results = a.results;
  node->rowFlags = a.rowFlags;
  node->pointFlags = a.pointFlags;
}

void CopyReals(f64* to, const f64* from, u64 n) {
  if (n) std::memcpy(to, from, n * sizeof(f64));
}

// The largest power (or magnitude) of the complex signal whose real part is the row and whose
// imaginary part the row after it, over n points from first. 14 without the second row; a
// row whose points are all NaN leaves the slot NaN.
ErrorCode LargestOfComplexRow(const cVoData* node, u64 row, bool power, u64 first, u64 n, f64* result) {
  const f64* re = node->RowPointer(row);
  const f64* im = node->RowPointer(row + 1);
  if (!re || !im) return VO_ERR_MISSING_INPUT;
  f64 largest = ___NAN;
  if (n == node->points) {
    largest = power ? SArrMaxPower(n, re, nullptr) : SArrMaxMagnitude(n, re, nullptr);
  } else {
    u32 status = 0;
    f64* window = SArrNewFromTwoRArrs(&status, n, re + first, im + first);
    if (!window) return status ? status : VO_ERR_ALLOC;
    largest = power ? SArrMaxPower(n, window, nullptr) : SArrMaxMagnitude(n, window, nullptr);
    Kill(window);
  }
  *result = largest;
  return 0;
}

}  // namespace

f64* vo::NewMatrixBlock(u64 cells, bool zeroed, u64 sharedAxis) {
  if (cells > ~u64{0} / sizeof(f64) || sharedAxis > cells) return nullptr;
  return static_cast<f64*>(vo::NewSharedBlock(cells * sizeof(f64), zeroed, sharedAxis * sizeof(f64)));
}

f64* vo::CopyMatrixBlock(const f64* source, u64 cells) {
  f64* block = NewMatrixBlock(cells, false, vo::SharedBlockHead(source) / sizeof(f64));
  if (block) vo::CopySharedBytes(block, 0, source, 0, cells * sizeof(f64));
  return block;
}

void vo::FillAxisOf(f64* matrix, u64 points, const std::function<void(f64*)>& fill) {
  if (!matrix || points == 0) return;
  const u64 bytes = points * sizeof(f64);
  // A row that the matrix keeps as its own is written where it lies.
  auto* scratch = vo::SharedBlockHead(matrix) >= bytes ? static_cast<f64*>(vo::NewSharedBlock(bytes, false)) : nullptr;
  if (!scratch) return fill(matrix);
  fill(scratch);
  vo::PutSharedValues(matrix, 0, scratch, bytes);
  vo::ReleaseSharedBlock(scratch);
}

u32* vo::NewPointFlagsBlock(u64 points) {
  if (points > ~u64{0} / sizeof(u32)) return nullptr;
  return static_cast<u32*>(vo::NewSharedBlock(points * sizeof(u32), true));
}

void cVoData::FillAxisRow(const std::function<void(f64*)>& fill) {
  if (rows) vo::FillAxisOf(matrix, points, fill);
}

const f64* cVoData::AxisToRead() const {
  if (!matrix || !rows) return nullptr;
  return static_cast<const f64*>(vo::SharedBytesToRead(matrix, 0, points * sizeof(f64)));
}

void cVoData::PutAxisRow(const f64* values) {
  if (matrix && rows && values) vo::PutSharedValues(matrix, 0, values, points * sizeof(f64));
}

ErrorCode cVoData::OwnPointFlags() {
  if (!pointFlags || vo::SharedBlockHolders(pointFlags) == 1) return 0;
  u32* own = vo::NewPointFlagsBlock(points);
  if (!own) return VO_ERR_ALLOC;
  std::memcpy(own, pointFlags, points * sizeof(u32));
  vo::ReleaseSharedBlock(pointFlags);
  pointFlags = own;
  return 0;
}

u8* vo::NewZeroedBytes(u32* status, u64 n) {
  const u8 zero = 0;
  return NewByteArray(status, n, &zero);
}

// ---- Storage -------------------------------------------------------------------------------

ErrorCode cVoData::Allocate(u64 newPoints, u64 newRows, u64 grid, f64 start, f64 end) {
  FreeMatrix();
  points = newPoints;
  rows = newRows;
  gridType = grid;
  xStart = start;
  xEnd = end;
  return AllocateStorage();
}

ErrorCode cVoData::AllocateOn(f64* block, u64 newPoints, u64 newRows, u64 grid, f64 start, f64 end) {
  FreeMatrix();
  if (newRows == 0 || newPoints == 0) {
    vo::ReleaseSharedBlock(block);
    return 0;
  }
  NodeArrays fresh;
  if (ErrorCode status = NewArrays(newRows, newPoints, &fresh, false, block)) return status;
  points = newPoints;
  rows = newRows;
  gridType = grid;
  xStart = start;
  xEnd = end;
  GiveArrays(this, fresh);
  return 0;
}

ErrorCode cVoData::AllocateStorage() {
  NodeArrays old = TakeArrays(this);
  KillArrays(&old);
  if (rows == 0 || points == 0) return 0;
  NodeArrays fresh;
  if (ErrorCode status = NewArrays(rows, points, &fresh)) {
    FreeMatrix();
    return status;
  }
  GiveArrays(this, fresh);
  return 0;
}

void cVoData::FreeMatrix() {
  NodeArrays old = TakeArrays(this);
  KillArrays(&old);
  rows = 0;
  points = 0;
}

// The caller has already set rows to the new count; n is the old count.
ErrorCode cVoData::GrowRows(u64 n) {
  if (n > rows) return kOutOfRange;
  if (n == rows) return 0;
  NodeArrays fresh;
  if (ErrorCode status = NewArrays(rows, points, &fresh)) {
    FreeMatrix();
    return status;
  }
  if (matrix) {
    CopyReals(fresh.matrix, matrix, n * points);
    CopyReals(fresh.results, results, n * kSlots);
    std::memcpy(fresh.rowFlags, rowFlags, n * sizeof(u32));
    std::memcpy(fresh.pointFlags, pointFlags, points * sizeof(u32));
  }
  NodeArrays old = TakeArrays(this);
  KillArrays(&old);
  GiveArrays(this, fresh);
  return 0;
}

// ---- Rows ----------------------------------------------------------------------------------

f64* cVoData::RowPointer(u64 r) const { return (matrix && r < rows) ? matrix + r * points : nullptr; }

f64 cVoData::MatrixValue(u64 point, u64 row, bool scaled) {
  const f64* values = RowPointer(row);
  if (!values || point >= points) return ___NAN;
  return scaled ? values[point] * GetResult(row, SLOT_AMPLITUDE_SCALE) : values[point];
}

ErrorCode cVoData::SetRow(const f64* values, u64 n, u64 r) {
  if (!values || n == 0) return 0;
  if (n != points) return kPointMismatch;
  f64* row = RowPointer(r);
  if (!row) return VO_ERR_MISSING_INPUT;
  CopyReals(row, values, n);
  return 0;
}

ErrorCode cVoData::AppendRow(const f64* values, u64 n, u64* outRow) {
  u64 ignored;
  if (!outRow) outRow = &ignored;
  *outRow = VO_ALL;
  if (!values) return 0;
  if (rows && matrix) {
    if (n != points) return kPointMismatch;
    const u64 oldRows = rows;
    ++rows;
    if (ErrorCode status = GrowRows(oldRows)) return status;
    CopyReals(RowPointer(oldRows), values, n);
    *outRow = oldRows;
    return 0;
  }
  if (n == 0) return 0;
  points = n;
  rows = 1;
  if (ErrorCode status = AllocateStorage()) return status;
  CopyReals(matrix, values, n);
  *outRow = 0;
  return 0;
}

ErrorCode cVoData::SetResultRow(const f64* values) {
  if (!values) return 0;
  if (!matrix) return VO_ERR_MISSING_INPUT;
  u64 r = 1;
  while (r < rows && rowFlags[r] != ROW_RESULT) ++r;
  if (r == rows) {
    if (ErrorCode status = AppendRow(values, points, &r)) return status;
  } else {
    CopyReals(RowPointer(r), values, points);
  }
  rowFlags[r] = ROW_RESULT;
  return 0;
}

ErrorCode cVoData::RowToRArr(f64** out, u64* outCount, u64 r, f64 factor) const {
  if (!out || !outCount) return VO_ERR_MISSING_ARGUMENT;
  *out = nullptr;
  *outCount = 0;
  const f64* row = RowPointer(r);
  if (!row || points == 0) return VO_ERR_MISSING_INPUT;
  u32 status = 0;
  f64* copy = NewRealArray(&status, points, nullptr);
  if (!copy) return status ? status : VO_ERR_ALLOC;
  for (u64 i = 0; i < points; ++i) copy[i] = factor * row[i];
  *out = copy;
  *outCount = points;
  return 0;
}

// A spectral array: the real parts (row r) first, then the imaginary parts (row r + 1).
ErrorCode cVoData::RowsToSArr(f64** out, u64* outCount, u64 r, f64 factor) const {
  if (!out || !outCount) return VO_ERR_MISSING_ARGUMENT;
  *out = nullptr;
  *outCount = 0;
  if (r == VO_ALL || !RowPointer(r) || !RowPointer(r + 1) || points == 0) return VO_ERR_MISSING_INPUT;
  u32 status = 0;
  f64* copy = NewRealArray(&status, 2 * points, nullptr);
  if (!copy) return status ? status : VO_ERR_ALLOC;
  const f64* re = RowPointer(r);
  for (u64 i = 0; i < 2 * points; ++i) copy[i] = factor * re[i];  // rows r and r + 1 lie back to back
  *out = copy;
  *outCount = points;
  return 0;
}

// ---- Result slots --------------------------------------------------------------------------

ErrorCode cVoData::ComputeResult(u64 row, u32 slot, u64 first, u64 last) {
  if (row >= rows || slot >= kSlots || !matrix) return kOutOfRange;
  if (first == VO_ALL) first = 0;
  if (last == VO_ALL || last >= points) last = points - 1;
  const u64 n = last - first + 1;  // a first beyond last wraps to a count above points
  if (n == 0) return 0;
  if (n > points) return kWindowTooLong;
  const f64* values = RowPointer(row) + first;
  f64& result = results[row * kSlots + slot];
  switch (slot) {
    case SLOT_MEAN:
      result = RArrMeanA(n, values);
      return 0;
    case SLOT_MIN:
    case SLOT_MAX: {
      u64 iMin = 0, iMax = 0;
      if (rIsNAN(RArrRangeMinMax(n, values, &iMin, &iMax))) return VO_ERR_MISSING_INPUT;
      result = values[slot == SLOT_MIN ? iMin : iMax];
      return 0;
    }
    case SLOT_NOISE: {
      // Residual of a cubic smoothing over 17 points, three clipping passes at 3 sigma.
      f64 noise = ___NAN;
      const ErrorCode status = RArrNoiseEstimateBySavitskyGolay(n, values, &noise, nullptr, 3, 17, 3, 3.0);
      if (status == 0) result = noise;
      return status;
    }
    case SLOT_AMPLITUDE_SCALE:
      if (rIsNAN(result)) result = 1.0;
      return 0;
    case SLOT_MAX_MAGNITUDE:
    case SLOT_MAX_POWER:  // the node's spectrum is rows 1 and 2, whatever the row asked for
      return LargestOfComplexRow(this, 1, slot == SLOT_MAX_POWER, first, n, &result);
    default:  // slots 0 to 2 hold what the steps store
      return 0;
  }
}

f64 cVoData::GetResult(u64 row, u32 slot) {
  ComputeResult(row, slot, 0, VO_ALL);
  if (row >= rows || slot >= kSlots || !results) return ___NAN;
  return results[row * kSlots + slot];
}

void cVoData::GetRowRange(u64 row, f64* smallest, f64* largest) {
  *smallest = *largest = ___NAN;
  if (row >= rows || !matrix || !results) return;
  const f64* values = RowPointer(row);
  // RArrRangeMinMax's answer (a strict loop from the first value: the first of equal values
  // wins, NaN never does), taken as the plots take a row's extremes, since a plot asks this of
  // every block of its set: a plot of the set's blocks drawn before or after it reads each row
  // once for both. A range that is not finite leaves the slots as they were.
  f64 lo = ___NAN, hi = ___NAN;
  u64 notFalling = 0;
  if (points && !rIsNAN(values[0]))
    vo::SpanExtremes(matrix, values + 1, points - 1, values[0], &lo, &hi, &notFalling);
  if (!rIsNAN(hi - lo)) {
    results[row * kSlots + SLOT_MIN] = lo;
    results[row * kSlots + SLOT_MAX] = hi;
  }
  *smallest = results[row * kSlots + SLOT_MIN];
  *largest = results[row * kSlots + SLOT_MAX];
}

// The first child with the largest number in the slot; null when no child has a number.
cVoData* cVoData::ChildWithLargestResult(u32 slot) const {
  cVoData* best = nullptr;
  f64 bestValue = 0.0;
  for (cVoData* child = FirstChild(); child; child = child->NextSibling()) {
    const f64 value = child->GetResult(1, slot);
    if (rIsNAN(value)) continue;
    if (!best || value > bestValue) {
      best = child;
      bestValue = value;
    }
  }
  return best;
}

// ---- Attached curve and zero filling -------------------------------------------------------

namespace {

// Leading points of the attached curve to keep: the node's step parameter 0 as a whole
// number, never more than the attached curve holds.
u64 KeptPoints(f64 wanted, const cVoData* attached) {
  if (!attached || !attached->matrix || attached->rows < 2) return 0;
  if (rIsNAN(wanted) || wanted < 1.0) return 0;
  if (wanted >= static_cast<f64>(attached->points)) return attached->points;
  return static_cast<u64>(wanted);
}

}  // namespace

ErrorCode cVoData::StoreAttachedCurve(const f64* x, const f64* y, u64 n) {
  if (!x || !y || n == 0) return VO_ERR_MISSING_ARGUMENT;
  const u64 k = KeptPoints(stepParameters[0], older);
  const u64 total = k + n;
  if (total < n) return VO_ERR_ALLOC;

  NodeArrays curve;
  if (ErrorCode status = NewArrays(2, total, &curve)) return status;
  f64* newX = curve.matrix;
  f64* newY = curve.matrix + total;
  if (k) {
    CopyReals(newX, older->RowPointer(0), k);
    CopyReals(newY, older->RowPointer(1), k);
  }
  CopyReals(newX + k, x, n);
  CopyReals(newY + k, y, n);
  u64 iMin = 0, iMax = 0;
  RArrRangeMinMax(total, newX, &iMin, &iMax);

  if (!older) {
    try {
      older = new cVoData(0);
    } catch (const std::bad_alloc&) {
      KillArrays(&curve);
      return VO_ERR_ALLOC;
    }
  }
  older->FreeMatrix();
  older->rows = 2;
  older->points = total;
  older->gridType = 0;
  older->xStart = newX[iMin < total ? iMin : 0];
  older->xEnd = newX[iMax < total ? iMax : 0];
  GiveArrays(older, curve);
  return 0;
}

namespace {

// Row 0 continues the x grid from point `from` on: x start + k (x end - x start) / (points - 1),
// in this order of operations; a single point has no step to continue with. Counting in 32 bits
// where the count allows it lets the compiler divide a vector of points at a time, with the
// same quotients.
void ContinueGrid(f64* x, u64 from, u64 to, f64 start, f64 span, u64 points) {
  const f64 intervals = points > 1 ? static_cast<f64>(points - 1) : 0.0;
  if (!(intervals > 0.0)) {
    for (u64 k = from; k < to; ++k) x[k] = start;
  } else if (to <= 0x7fffffff) {
    for (i32 k = static_cast<i32>(from); k < static_cast<i32>(to); ++k)
      x[k] = start + static_cast<f64>(k) * span / intervals;
  } else {
    for (u64 k = from; k < to; ++k) x[k] = start + static_cast<f64>(k) * span / intervals;
  }
}

}  // namespace

u64 cVoData::ArraysBytes(u64 rows, u64 points) {
  const u64 cells = vo::BytesOf(rows, points);
  const u64 slots = vo::BytesOf(rows, kSlots);
  return vo::AddBytes(vo::AddBytes(vo::BytesOf(cells, sizeof(f64)), vo::BytesOf(slots, sizeof(f64))),
                      vo::BytesOf(vo::AddBytes(rows, points), sizeof(u32)));
}

ErrorCode cVoData::ResizePoints(u32 doublings, u64 newPoints) {
  if (!matrix) return kNoMatrix;
  if (doublings == 0 && newPoints == points) return 0;
  if (doublings != 0) {
    if (doublings >= 64 || points > (VO_ALL >> doublings)) return VO_ERR_ALLOC;
    newPoints = points << doublings;
  }
  if (newPoints == 0) return 0;

  // Every element is written here: the kept points, the grid's continuation in row 0 and
  // zeros after the kept points of the other rows. Row 0 is the axis, shared with every block
  // that holds the same.
  NodeArrays fresh;
  if (ErrorCode status = NewArrays(rows, newPoints, &fresh, false, nullptr, rows > 1 ? newPoints : 0)) return status;
  const u64 kept = points < newPoints ? points : newPoints;
  for (u64 r = 1; r < rows; ++r) {
    f64* row = fresh.matrix + r * newPoints;
    CopyReals(row, RowPointer(r), kept);
    std::memset(row + kept, 0, (newPoints - kept) * sizeof(f64));
  }
  vo::FillAxisOf(fresh.matrix, newPoints, [&](f64* x) {
    CopyReals(x, AxisToRead(), kept);
    ContinueGrid(x, kept, newPoints, xStart, xEnd - xStart, points);
  });

  NodeArrays old = TakeArrays(this);
  KillArrays(&old);
  GiveArrays(this, fresh);
  points = newPoints;
  xEnd = fresh.matrix[newPoints - 1];
  return 0;
}
