// Steps that edit one block over a point window: WINDOW crops or thins the block or marks its
// points; FUNCTION sets, scales or converts its complex values.
#include <utility>

#include "framework/data/vo_data.h"
#include "framework/engine/steps.h"
#include "realarray/grids.h"
#include "runtime/special_reals.h"
#include "scalar/plane_geometry.h"
#include "scalar/trigonometric.h"
#include "spectra/fid_correction.h"

using namespace vo;

namespace {

enum : u64 {
  WINDOW_CROP = 1,
  WINDOW_MARK = 2,
  WINDOW_UNMARK = 3,
  WINDOW_TOGGLE_MARK = 4,
  WINDOW_THIN_OUT = 5,
};

enum : u64 {
  FUNCTION_SET = 1,
  FUNCTION_MAGNITUDE_PHASE = 2,
  FUNCTION_MAGNITUDE_UNWRAPPED_PHASE = 3,
  FUNCTION_POWER_PHASE = 4,
  FUNCTION_POWER_UNWRAPPED_PHASE = 5,
  FUNCTION_SCALE = 6,
};

// Bit 0 of a point's flag word marks the point.
constexpr u32 kPointMark = 1;
// Without a thinning step, a block keeps about 128 points from the first point on.
constexpr u64 kThinnedPoints = 128;

// Hands the matrix with its slots and flags from one node to the other; the replaced arrays
// leave with `from`, whose destructor releases them.
void SwapMatrix(cVoData* a, cVoData* b) {
  std::swap(a->rows, b->rows);
  std::swap(a->points, b->points);
  std::swap(a->matrix, b->matrix);
  std::swap(a->matrixBorrowed, b->matrixBorrowed);
  std::swap(a->results, b->results);
  std::swap(a->rowFlags, b->rowFlags);
  std::swap(a->pointFlags, b->pointFlags);
}

// Points first..last of every row, row 0 included. The result slots and row flags stay; each
// point keeps its own mark, so the marks move with their points.
ErrorCode Crop(cVoData* node, u64 first, u64 last) {
  const u64 length = last - first + 1;
  cVoData cropped(0);
  if (ErrorCode status = cropped.Allocate(length, node->rows, 0, 0.0, 0.0)) return status;
  for (u64 r = 0; r < node->rows; ++r) {
    const f64* from = node->RowPointer(r) + first;
    f64* to = cropped.RowPointer(r);
    for (u64 k = 0; k < length; ++k) to[k] = from[k];
  }
  for (u64 k = 0; k < length; ++k) cropped.pointFlags[k] = node->pointFlags[first + k];
  for (u64 s = 0; s < node->rows * cVoData::kResultSlots; ++s) cropped.results[s] = node->results[s];
  for (u64 r = 0; r < node->rows; ++r) cropped.rowFlags[r] = node->rowFlags[r];

  // A single point has no grid step; its axis stays as it was.
  if (node->points > 1) {
    const f64 start = RArrGridValue(first, node->gridType, node->points, node->xStart, node->xEnd);
    const f64 end = RArrGridValue(last, node->gridType, node->points, node->xStart, node->xEnd);
    node->xStart = start;
    node->xEnd = end;
  }
  SwapMatrix(node, &cropped);
  return 0;
}

void EditMarks(cVoData* node, u64 mode, u64 first, u64 last) {
  for (u64 k = first; k <= last; ++k) {
    u32& flags = node->pointFlags[k];
    if (mode == WINDOW_MARK) flags |= kPointMark;
    else if (mode == WINDOW_UNMARK) flags &= ~kPointMark;
    else flags ^= kPointMark;
  }
}

// Keeps points 0..first-1 and then every step-th point to the end. The block is made anew:
// its result slots and flags start afresh, and its x axis, no longer a grid, runs from the
// first to the last new x value.
ErrorCode ThinOut(cVoData* node, Evp* task, u64 first) {
  const u64 requested = GetEvpParameterAsQword(task, 0);
  if (requested != VO_ALL && requested >= node->points) return VO_ERR_ILLEGAL_EVAL_WINDOW;
  u64 step = GetEvpParameterAsQword(task, 2);
  if (step == VO_ALL) step = node->points / kThinnedPoints + 1;
  if (step == 0) return VO_ERR_ILLEGAL_EVAL_WINDOW;
  const u64 tail = node->points - first;
  const u64 count = first + tail / step + (tail % step != 0 ? 1 : 0);
  if (GetEvpParameterAsQword(task, 3) == 1) return VO_ERR_NOT_IMPLEMENTED;  // averaging is not offered

  cVoData thinned(0);
  if (ErrorCode status = thinned.Allocate(count, node->rows, 0, 0.0, 0.0)) return status;
  for (u64 r = 0; r < node->rows; ++r) {
    const f64* from = node->RowPointer(r);
    f64* to = thinned.RowPointer(r);
    for (u64 k = 0; k < first; ++k) to[k] = from[k];
    for (u64 k = first; k < count; ++k) to[k] = from[first + (k - first) * step];
  }
  SwapMatrix(node, &thinned);
  node->gridType = 0;
  node->xStart = node->RowPointer(0)[0];
  node->xEnd = node->RowPointer(0)[count - 1];
  return 0;
}

// The phase of each point from its old values; the real part becomes the magnitude or the
// power.
void ToPolar(f64* re, f64* im, u64 n, bool power) {
  for (u64 k = 0; k < n; ++k) {
    const f64 x = re[k];
    const f64 y = im[k];
    re[k] = power ? x * x + y * y : rHypot(x, y);
    im[k] = rAzimuth(x, y);
  }
}

}  // namespace

ErrorCode vo::WindowStep(cVoData* node, Evp* task) {
  if (task->mode == 0) return 0;
  u64 first = 0, last = 0;
  if (GetEvpIpointEpoint(task, &first, &last, node->points) == 0) return 0;
  if (task->mode > WINDOW_THIN_OUT) return VO_ERR_UNKNOWN_TASK_MODE;
  if (!node->matrix || node->rows == 0) return VO_ERR_MISSING_INPUT;

  ErrorCode status = 0;
  switch (task->mode) {
    case WINDOW_CROP: status = Crop(node, first, last); break;
    case WINDOW_THIN_OUT: status = ThinOut(node, task, first); break;
    default:
      // The flags may still be shared with the snapshot behind the tree.
      status = node->OwnPointFlags();
      if (status == 0) EditMarks(node, task->mode, first, last);
      break;
  }
  if (status == 0) SetEvpFlags(task, EVP_CHANGED);
  return status;
}

ErrorCode vo::FunctionStep(cVoData* node, Evp* task) {
  if (task->mode == 0) return 0;
  u64 first = 0, last = 0;
  const u64 length = GetEvpIpointEpoint(task, &first, &last, node->points);
  if (length == 0) return 0;
  if (task->mode > FUNCTION_SCALE) return VO_ERR_UNKNOWN_TASK_MODE;
  if (ErrorCode status = RequireSignalRows(node)) return status;

  f64* re = node->RowPointer(1) + first;
  f64* im = node->RowPointer(2) + first;
  const f64 a = GetEvpParameterAsReal(task, 2);
  const f64 b = GetEvpParameterAsReal(task, 3);
  switch (task->mode) {
    case FUNCTION_SET:
      for (u64 k = 0; k < length; ++k) {
        if (!rIsNAN(a)) re[k] = a;
        if (!rIsNAN(b)) im[k] = b;
      }
      break;
    case FUNCTION_SCALE:
      for (u64 k = 0; k < length; ++k) {
        if (!rIsNAN(a)) re[k] *= a;
        if (!rIsNAN(b)) im[k] *= b;
      }
      break;
    default: {
      const bool power = task->mode == FUNCTION_POWER_PHASE || task->mode == FUNCTION_POWER_UNWRAPPED_PHASE;
      ToPolar(re, im, length, power);
      if (task->mode == FUNCTION_MAGNITUDE_UNWRAPPED_PHASE || task->mode == FUNCTION_POWER_UNWRAPPED_PHASE) {
        // The whole phase row is unwrapped, not only the window.
        if (ErrorCode status = RArrRegularizePhase(node->points, node->RowPointer(2), node->RowPointer(2)))
          return status;
      }
      break;
    }
  }
  SetEvpFlags(task, EVP_CHANGED);
  return 0;
}
