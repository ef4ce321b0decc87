// Quantification: one number for the real part and one for the imaginary part of a block over
// a point window (QUANTIFY), and the same for every block of a set, stored as the set's own
// rows against the block axis (QARRAY): the projection the plots show.
#include <cstring>

#include "framework/data/acquisition_parameters.h"
#include "framework/engine/step_fields.h"
#include "framework/engine/steps.h"
#include "framework/engine/task_scripts.h"
#include "framework/data/vo_data.h"
#include "realarray/grids.h"
#include "realarray/rarr.h"
#include "realarray/rarr_extremes.h"
#include "realarray/rarr_means.h"
#include "realarray/rarr_sort.h"
#include "realarray/rarr_sums.h"
#include "realarray/rmat.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"
#include "realarray/interpolation.h"
#include "spectra/extrapolation.h"
#include "spectra/sarr.h"
#include "spectra/sarr_arith.h"

using namespace vo;

namespace {

constexpr u64 kRsDataType = 6;

// QARRAY reads its point window with GetEvpIpointEpoint, from items 0 and 1.
static_assert(FieldItem(kQArrayFields, "first") == 0 && FieldItem(kQArrayFields, "last") == 1);

const char* const kModeLines[] = {
    nullptr,
    " Average in [%llu, %llu]\n",
    " Maximum in [%llu, %llu]\n",
    " Integral in [%llu, %llu]\n",
    " Savizky-Golay extrapolation in [%llu, %llu]\n",
    " Chebyshev extrapolation in [%llu, %llu]\n",
};

// Samples of one row for a quantity: the values, their abscissae (row 0 of the block, or null
// where a quantity needs none) and how many samples the row holds from the first one on.
struct Samples {
  const f64* x;
  const f64* y;
  u64 count;
  u64 rowLeft;
};

// Parameter 2 of the estimates at x = 0: the polynomial order or the series degree.
u64 EstimateOrder(const Evp* task) {
  const u64 order = GetEvpParameterAsQword(task, 2);
  return order == VO_ALL ? 3 : order;
}

// The quantity of the samples.
ErrorCode Quantity(const Evp* task, const Samples& s, u64 blockPoints, f64* out) {
  switch (task->mode) {
    case QUANTITY_MEAN:
      *out = RArrMeanA(s.count, s.y);
      return 0;
    case QUANTITY_MAX:
      *out = RArrMax(s.count, s.y, nullptr);
      return 0;
    case QUANTITY_SUM:
      *out = RArrSum(s.count, s.y, 1);
      return 0;
    case QUANTITY_SAVGOL_AT_ZERO: {
      // The set is made odd by taking one sample more; where the row ends first, one less.
      u64 points = s.count < blockPoints - 1 ? s.count : blockPoints - 1;
      if (points % 2 == 0 && points + 1 > s.rowLeft) --points;
      const f64 dx = s.rowLeft > 1 ? s.x[1] - s.x[0] : 0.0;
      return ExtrapToZeroBySavGol(s.y, s.x[0], dx, out, nullptr, 0, points, EstimateOrder(task));
    }
    case QUANTITY_CHEBY_AT_ZERO:
      return ExtrapToZeroByCheby(s.x, s.y, out, s.count, EstimateOrder(task));
    default:
      return VO_ERR_ILLEGAL_MODE;
  }
}

struct Window {
  u64 first, last, length;
};

// Value 1 over the window of the real row; value 2, unless only the real part is asked for,
// over the whole real row (modes 1 to 3 with EVP_WHOLE_ROW) or the window of the imaginary row.
// x is the block's axis row.
ErrorCode BlockValues(const Evp* task, const f64* x, const f64* re, const f64* im, u64 n, const Window& w, f64* v1,
                      f64* v2) {
  *v1 = ___NAN;
  *v2 = ___NAN;
  const u64 rowLeft = n - w.first;
  if (ErrorCode status = Quantity(task, {x + w.first, re + w.first, w.length, rowLeft}, n, v1)) return status;
  if (task->flags & EVP_REAL_ONLY) return 0;
  const bool wholeRow = (task->flags & EVP_WHOLE_ROW) && task->mode <= QUANTITY_SUM;
  if (!wholeRow) return Quantity(task, {x + w.first, im + w.first, w.length, rowLeft}, n, v2);
  // A window over the whole row has given value 2 already.
  if (w.first == 0 && w.length == n) {
    *v2 = *v1;
    return 0;
  }
  return Quantity(task, {x, re, n, n}, n, v2);
}

void FillWindow(cVoData* block, const Window& w, f64 v1, f64 v2) {
  f64* re = block->RowPointer(1);
  f64* im = block->RowPointer(2);
  for (u64 i = w.first; i <= w.last; ++i) {
    re[i] = v1;
    im[i] = v2;
  }
}

}  // namespace

// ---- QUANTIFY ------------------------------------------------------------------------------

ErrorCode vo::QuantifyStep(cVoData* node, Evp* task) {
  Window w{};
  w.length = GetEvpIpointEpoint(task, &w.first, &w.last, node->points);
  if (w.length == 0) return 0;
  if (ErrorCode status = RequireSignalRows(node)) return status;
  const u64 n = node->points;

  f64* scratch = nullptr;
  const f64* signal = node->RowPointer(1);
  if (task->flags & (EVP_MAGNITUDE | EVP_POWER)) {
    u32 status = 0;
    scratch = SArrNew(&status, n);
    if (!scratch) return status ? status : VO_ERR_ALLOC;
    status = (task->flags & EVP_MAGNITUDE) ? SArrReplaceRealByMagnitude(n, signal, scratch)
                                           : SArrReplaceRealByPower(n, signal, scratch);
    if (status) {
      Kill(scratch);
      return status;
    }
    signal = scratch;
  }

  f64 v1 = ___NAN, v2 = ___NAN;
  const ErrorCode status = BlockValues(task, node->RowPointer(0), signal, signal + n, n, w, &v1, &v2);
  Kill(scratch);
  if (task->mode >= QUANTITY_MEAN && task->mode <= QUANTITY_CHEBY_AT_ZERO)
    SprintfAppendA(&task->report, kModeLines[task->mode], w.first, w.last);
  if (status) return status;

  SetEvpFlags(task, EVP_CHANGED);
  if (task->flags & EVP_FILL_WINDOW) FillWindow(node, w, v1, v2);
  if (task->flags & EVP_MAGNITUDE)
    SprintfAppendA(&task->report, " Magnitude: %g\n", v1);
  else if (task->flags & EVP_POWER)
    SprintfAppendA(&task->report, " Power: %g\n", v1);
  else
    SprintfAppendA(&task->report, " Real: %g\n", v1);
  if (!(task->flags & EVP_REAL_ONLY)) SprintfAppendA(&task->report, " Imag: %g\n", v2);
  task->result = v1;
  return 0;
}

// ---- QARRAY --------------------------------------------------------------------------------

namespace {

// Mode 6: the caller's n x R values (row r at r x n) become the set's rows, every row in the
// ascending order of row 0.
ErrorCode RowsFromCaller(cVoData* set, Evp* task) {
  f64* values = task->inputArray;
  if (!values) return 0;
  const u64 n = GetEvpParameterAsQword(task, 0);
  const u64 rowCount = GetEvpParameterAsQword(task, 1);
  if (n == 0 || n == VO_ALL || rowCount == 0 || rowCount == VO_ALL) return VO_ERR_ILLEGAL_PARAMETERS;
  u32 status = 0;
  f64* keys = RArrNewCopy(&status, n, values);
  if (!keys) return status ? status : VO_ERR_ALLOC;
  for (u64 r = 1; r < rowCount; ++r) {
    std::memcpy(values, keys, n * sizeof(f64));
    RArrHeapSortR(values, n, values + r * n, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  Kill(keys);
  u64 iMin = 0, iMax = 0;
  RArrRangeMinMax(n, values, &iMin, &iMax);
  if (ErrorCode e = set->Allocate(n, rowCount, 0, values[iMin < n ? iMin : 0], values[iMax < n ? iMax : n - 1]))
    return e;
  std::memcpy(set->matrix, values, n * rowCount * sizeof(f64));
  SetEvpFlags(task, EVP_CHANGED);
  return 0;
}

// Mode 7: a copy of one child's matrix and axis.
ErrorCode RowsFromChild(cVoData* set, Evp* task) {
  const cVoData* child = set->ChildAt(GetEvpParameterAsQword(task, 0));
  if (!child) return VO_ERR_ILLEGAL_PARAMETERS;
  if (ErrorCode e = set->Allocate(child->points, child->rows, child->gridType, child->xStart, child->xEnd)) return e;
  if (set->matrix && child->matrix) RMatCopy(child->points, child->rows, child->matrix, set->matrix);
  SetEvpFlags(task, EVP_CHANGED);
  return 0;
}

// The set's three projection rows of S points on the block axis. A set that has them keeps
// them (and its grid); a set with fewer rows keeps its row 0; rows of another length are
// replaced, so nothing is ever written past a row's end.
ErrorCode PrepareProjectionRows(cVoData* set, u64 blocks, u64 grid, f64 first, f64 last) {
  if (set->matrix && set->points == blocks && set->rows >= kSignalRows) return 0;
  const bool keepAxis = set->matrix && set->points == blocks && set->rows >= 1;
  f64* axis = nullptr;
  if (keepAxis) {
    u32 status = 0;
    axis = RArrNewCopy(&status, blocks, set->RowPointer(0));
    if (!axis) return status ? status : VO_ERR_ALLOC;
  }
  const ErrorCode status = set->Allocate(blocks, kSignalRows, grid, first, last);
  if (status == 0 && axis) std::memcpy(set->RowPointer(0), axis, blocks * sizeof(f64));
  Kill(axis);
  return status ? ErrorCode{VO_ERR_ALLOC} : 0u;
}

// Every block must have the signal rows and the first block's length, so that one window and
// one row length serve all of them.
ErrorCode CheckBlocks(const cVoData* set, u64 n) {
  for (const cVoData* block = set->FirstChild(); block; block = block->NextSibling())
    if (RequireSignalRows(block) || block->points != n) return VO_ERR_ILLEGAL_DATA;
  return 0;
}

ErrorCode Projection(cVoData* set, Evp* task) {
  const u64 blocks = set->ChildCount();
  if (blocks < 2) return VO_ERR_ILLEGAL_DATA;
  const cVoData* first = set->FirstChild();
  Window w{};
  w.length = GetEvpIpointEpoint(task, &w.first, &w.last, first->points);
  if (w.length == 0) return 0;
  if (ErrorCode status = CheckBlocks(set, first->points)) return status;
  const cVoData* owner = set->FindWithParameters();
  if (!owner) return VO_ERR_MISSING_PARAMETERS;

  BlockAxis axis;
  AcquisitionParameters(owner->parameters).ReadBlockAxis(blocks, &axis);
  // The walk starts at the lower end of the axis, so that row 0 rises.
  const bool reversed = axis.first > axis.last;
  BlockAxis walk = reversed ? axis.Reversed() : axis;
  if (ErrorCode status = PrepareProjectionRows(set, blocks, walk.grid, walk.first, walk.last)) return status;
  // A set that keeps its rows keeps the grid they were made on: blocks without measured
  // values lie on it.
  walk.grid = set->gridType;
  walk.first = set->xStart;
  walk.last = set->xEnd;
  walk.count = set->points;

  const u64 n = first->points;
  const bool writesAxis = set->FindRoot()->type != kRsDataType;
  for (u64 k = 0; k < blocks; ++k) {
    cVoData* block = set->ChildAt(reversed ? blocks - 1 - k : k);
    f64 v1, v2;
    const f64* re = block->RowPointer(1);
    if (ErrorCode status = BlockValues(task, block->RowPointer(0), re, re + n, n, w, &v1, &v2)) return status;
    if (task->flags & EVP_FILL_WINDOW) FillWindow(block, w, v1, v2);
    if (writesAxis) set->RowPointer(0)[k] = walk.Value(k);
    set->RowPointer(1)[k] = v1;
    set->RowPointer(2)[k] = v2;
  }
  SetEvpFlags(task, EVP_CHANGED);
  return 0;
}

}  // namespace

ErrorCode vo::QArrayStep(cVoData* set, Evp* task) {
  switch (task->mode) {
    case 0:
      return 0;
    case QARRAY_FROM_CALLER:
      return RowsFromCaller(set, task);
    case QARRAY_FROM_CHILD:
      return RowsFromChild(set, task);
    default:
      if (task->mode > QARRAY_FROM_CHILD) return VO_ERR_ILLEGAL_MODE;
      return Projection(set, task);
  }
}
