// Preparation of the time-domain blocks before the Fourier transform: one common amplitude
// scale, removal of the digital filter's delay, apodization and zero filling.
#include <cmath>
#include <cstring>

#include "framework/engine/steps.h"
#include "framework/engine/step_fields.h"
#include "framework/engine/task_scripts.h"
#include "framework/data/vo_data.h"
#include "realarray/rarr.h"
#include "realarray/rarr_elementwise.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/shared_blocks.h"
#include "runtime/number_text.h"
#include "scalar/elementary.h"
#include "runtime/integer_rounding.h"
#include "runtime/special_reals.h"
#include "spectra/apodization.h"
#include "spectra/fid_correction.h"
#include "spectra/sarr.h"

namespace {

// The digital filter leaves the first point of a corrected FID too large; this factor brings
// it back in line with the points after it.
constexpr f64 kFirstPointFactor = 0.85;

f64& ResultSlot(cVoData* node, u64 row, u32 slot) { return node->results[row * cVoData::kResultSlots + slot]; }


// A block whose matrix a script run borrows from the snapshot behind it (the first step of a
// run) gets a matrix of its own, written from the borrowed one: row 0 as it is (shared with it
// where the borrowed one shares its axis), the other rows scaled on the way, with the products
// an in-place scaling makes; the borrowed matrix is only read. Nothing changes when memory runs
// out.
ErrorCode ScaleIntoOwnMatrix(cVoData* node, f64 scale) {
  const u64 n = node->points;
  const u64 cells = vo::BytesOf(node->rows, n);
  f64* own = vo::NewMatrixBlock(cells, false, vo::SharedBlockHead(node->matrix) / sizeof(f64));
  if (!own) return VO_ERR_ALLOC;
  vo::CopySharedBytes(own, 0, node->matrix, 0, n * sizeof(f64));
  for (u64 r = 1; r < node->rows; ++r)
    if (ErrorCode status = RArrMulConst(n, node->RowPointer(r), own + r * n, scale)) {
      vo::ReleaseSharedBlock(own);
      return status;
    }
  vo::ReleaseSharedBlock(node->matrix);
  node->matrix = own;
  node->matrixBorrowed = false;
  return 0;
}

// Whether every finite value of the rows after row 0 stays finite times the factor. A factor
// or a product beyond the largest real would leave infinities and NaNs that the step could not
// undo; values that were not finite before are not its doing.
bool ScalingStaysFinite(const cVoData* node, f64 scale) {
  // A factor of magnitude 1 or less cannot lift a finite value past the largest real: no pass
  // over the rows is needed for the usual normalisation of large integers down to the target.
  if (std::fabs(scale) <= 1.0) return true;
  for (u64 r = 1; r < node->rows; ++r) {
    const f64* row = node->RowPointer(r);
    for (u64 i = 0; i < node->points; ++i)
      if (std::isfinite(row[i]) && !std::isfinite(row[i] * scale)) return false;
  }
  return true;
}

ErrorCode WriteRealParameter(cVoData* owner, const char* key, f64 value) {
  char text[64];
  RealToBufferA(value, text, 0, 10);
  return owner->parameters.SetKey(key, text);
}

}  // namespace

// ---- NORMALIZE -----------------------------------------------------------------------------

ErrorCode vo::NormalizePrePass(cVoData* node, Evp* task) {
  const f64 target = GetEvpParameterAsReal(task, FieldItem(kNormalizeFields, "scale"));
  if (rIsNAN(target)) return VO_ERR_WRONG_INPUT_FORMAT;
  if (task->mode == 0) return 0;
  if (task->mode != 1) return VO_ERR_UNKNOWN_TASK_MODE;
  if (ErrorCode status = RequireSignalRows(node)) return status;
  if (ErrorCode status = node->ComputeResult(1, SLOT_MIN, 0, VO_ALL)) return status;
  if (ErrorCode status = node->ComputeResult(1, SLOT_MAX, 0, VO_ALL)) return status;
  const f64 low = rAbs(ResultSlot(node, 1, SLOT_MIN));
  const f64 high = rAbs(ResultSlot(node, 1, SLOT_MAX));
  const f64 largest = high > low ? high : low;
  if (largest == 0.0) return VO_ERR_DIVISION_BY_ZERO;
  task->scale = target / largest;
  if (!std::isfinite(task->scale)) {
    SprintfAppendA(&task->report, " Factor %s / %s is beyond the largest real\n", FormatG(target).c_str(),
                   FormatG(largest).c_str());
    return VO_ERR_OVERFLOW;
  }
  return 0;
}

ErrorCode vo::NormalizeStep(cVoData* node, Evp* task) {
  if (task->mode == 0) return 0;
  if (task->mode != 1) return VO_ERR_UNKNOWN_TASK_MODE;
  if (ErrorCode status = RequireSignalRows(node)) return status;
  // Checked before the first value is written, so that a refused block stays as it was.
  if (!ScalingStaysFinite(node, task->scale)) {
    SprintfAppendA(&task->report, " A value times the factor %s is beyond the largest real\n",
                   FormatG(task->scale).c_str());
    return VO_ERR_OVERFLOW;
  }
  if (node->matrixBorrowed) {
    if (ErrorCode status = ScaleIntoOwnMatrix(node, task->scale)) return status;
  } else {
    for (u64 r = 1; r < node->rows; ++r)
      if (ErrorCode status = RArrIpMulConst(node->points, node->RowPointer(r), task->scale)) return status;
  }
  // The stored values times slot 9 still give the amplitudes from before the step.
  for (u64 r = 1; r <= 2; ++r) {
    const f64 previous = node->GetResult(r, SLOT_AMPLITUDE_SCALE);
    ResultSlot(node, r, SLOT_AMPLITUDE_SCALE) = previous / task->scale;
  }
  SetEvpFlags(task, EVP_CHANGED);
  return 0;
}

// ---- GROUPDELAY ----------------------------------------------------------------------------

// The step leaves only the fractional part of the delay in GDLY, so a second run does not
// remove the same delay again. The blocks of a set share the set's GDLY: the first block
// corrected rewrites it, and the task remembers the delay it read for the blocks after it.
ErrorCode vo::GroupDelayStep(cVoData* node, Evp* task) {
  cVoData* owner = node->FindWithParameters();
  if (!owner) return VO_ERR_MISSING_PARAMETERS;
  const bool remembered = task->resultRef == owner;
  const f64 delay = remembered ? task->result : owner->parameters.GetReal("GDLY");
  if (rIsNAN(delay)) return VO_ERR_MISSING_PARAMETERS;
  const u64 d = uRealRoundToQword(delay, nullptr);
  if (d == 0) return 0;
  if (task->mode == 0) return 0;
  if (task->mode != 1) return VO_ERR_UNKNOWN_TASK_MODE;
  if (ErrorCode status = RequireSignalRows(node)) return status;

  // Rows 1 and 2 lie back to back: they are the FID, corrected where it stands.
  if (ErrorCode status = SArrCorrectBrukerFid(node->points, node->RowPointer(1), node->RowPointer(1), d)) return status;
  node->RowPointer(1)[0] *= kFirstPointFactor;
  node->RowPointer(2)[0] *= kFirstPointFactor;

  const f64 left = delay - static_cast<f64>(d);
  if (!remembered) {
    if (ErrorCode written = WriteRealParameter(owner, "GDLY", left)) return written;
    task->resultRef = owner;
    task->result = delay;
  }
  SprintfAppendA(&task->report, " Old value: %g\n", delay);
  SprintfAppendA(&task->report, " New value: %g\n", left);
  SetEvpFlags(task, EVP_CHANGED);
  return 0;
}

// ---- APODIZE -------------------------------------------------------------------------------

ErrorCode vo::ApodizePrePass(cVoData* node, Evp* task) {
  if (task->mode != APOD_STANNING) return 0;
  if (ErrorCode status = RequireSignalRows(node)) return status;
  const f64* x = node->AxisToRead();
  task->decay = SArrMeanDecayInPhysicalUnits(node->points, node->RowPointer(1), x[0], x[node->points - 1], nullptr);
  return 0;
}

namespace vo {
namespace {

// One block's window; windows, when given, keeps a window for the next block with the same time
// axis.
ErrorCode Apodize(cVoData* node, Evp* task, ApodizationWindows* windows) {
  if (task->mode == 0) return 0;
  if (ErrorCode status = RequireSignalRows(node)) return status;
  u64 first = 0, last = 0;
  const u64 length = GetEvpIpointEpoint(task, &first, &last, node->points);
  if (length == 0) return 0;

  // Without the reference block's decay time (its measurement failed, or no pre-pass ran)
  // the Stanning window would quietly fall back to the whole record: refuse instead.
  if (task->mode == APOD_STANNING && rIsNAN(task->decay)) return VO_ERR_MISSING_PARAMETERS;

  const f64* x = node->AxisToRead();
  constexpr u64 kP0 = vo::FieldItem(vo::kApodizeFields, "p0"), kP1 = vo::FieldItem(vo::kApodizeFields, "p1");
  const f64 params[2] = {GetEvpParameterAsReal(task, kP0),
                         task->mode == APOD_STANNING ? task->decay : GetEvpParameterAsReal(task, kP1)};
  const u32 type = task->mode <= APOD_SMOOTHSTEP ? static_cast<u32>(task->mode) : 0;
  const char* name = ApodizationWindowName(type);
  SprintfAppendA(&task->report, " Mode: %s\n", name ? name : "unknown");

  // A whole block is windowed where it stands: its real and imaginary rows lie back to back,
  // one spectral array, and the window fails, if at all, before any point changes.
  if (length == node->points) {
    const ErrorCode status = windows ? windows->Apply(type, length, node->RowPointer(1), x[first], x[last], params)
                                     : SArrTdApodize(type, length, node->RowPointer(1), x[first], x[last], params);
    if (status == 0) SetEvpFlags(task, EVP_CHANGED);
    return status;
  }
  // Both halves of a part of the block are windowed on a copy and written back together, or
  // not at all.
  u32 status = 0;
  f64* window = SArrNewFromTwoRArrs(&status, length, node->RowPointer(1) + first, node->RowPointer(2) + first);
  if (!window) return status ? status : VO_ERR_ALLOC;
  status = SArrTdApodize(type, length, window, x[first], x[last], params);
  if (status == 0) {
    for (u64 i = 0; i < length; ++i) {
      node->RowPointer(1)[first + i] = window[i];
      node->RowPointer(2)[first + i] = window[length + i];
    }
    SetEvpFlags(task, EVP_CHANGED);
  }
  Kill(window);
  return status;
}

}  // namespace
}  // namespace vo

ErrorCode vo::ApodizeStep(cVoData* node, Evp* task) { return Apodize(node, task, nullptr); }

ErrorCode vo::ApodizeOnChildren(cVoData* node, Evp* task) {
  ApodizationWindows windows;
  for (cVoData* child = node->FirstChild(); child; child = child->NextSibling())
    if (ErrorCode status = Apodize(child, task, &windows)) return status;
  return 0;
}

// ---- ZEROFILL ------------------------------------------------------------------------------

namespace {

constexpr u64 kDoublingsItem = vo::FieldItem(vo::kZeroFillFields, "doublings");
constexpr u64 kSizeItem = vo::FieldItem(vo::kZeroFillFields, "size");

// The largest point count doublings may give: 2^63. Beyond it the count would wrap modulo
// 2^64, to 0 (nothing to do, answered as success) or to a count far below the one asked for.
constexpr u64 kMostDoubledPoints = u64{1} << 63;

// The point count a resize gives the node; 0 or the node's own count: nothing to do. A
// missing doubling count (all ones) does nothing. A count whose size no block can have (63
// doublings or more, 1e30 or 2^64 read as a count, or 2^e times the points beyond 2^63) is
// refused with VO_ERR_ILLEGAL_PARAMETERS.
ErrorCode ZeroFilledCount(const cVoData* node, const Evp* task, u64* count) {
  const u64 e = GetEvpParameterAsQword(task, kDoublingsItem);
  *count = 0;
  if (e == 0) {
    *count = GetEvpParameterAsQword(task, kSizeItem);
  } else if (e != VO_ALL) {
    if (e >= 63 || node->points > (kMostDoubledPoints >> e)) return VO_ERR_ILLEGAL_PARAMETERS;
    *count = node->points << e;
  }
  return 0;
}

}  // namespace

ErrorCode vo::ZeroFillTargetsFit(cVoData* root, Evp* task) {
  if (task->mode != 1) return 0;
  u64 bytes = 0, blocks = 0, largest = 0, impossiblePoints = 0;
  bool impossible = false;
  ForEachTarget(root, task, [&](cVoData* node) -> ErrorCode {
    u64 count = 0;
    if (!node->matrix) return 0;
    if (ZeroFilledCount(node, task, &count) != 0) {
      if (!impossible) impossiblePoints = node->points;
      impossible = true;
      return 0;
    }
    if (count == 0 || count == node->points) return 0;
    bytes = AddBytes(bytes, cVoData::ArraysBytes(node->rows, count));
    ++blocks;
    if (count > largest) largest = count;
    return 0;
  });
  if (impossible) {
    char* doublings = NewGetEvpParameterAsString(task, kDoublingsItem);
    SprintfAppendA(&task->report, " %s doublings of %llu points: a size no block can have\n",
                   doublings ? doublings : "", impossiblePoints);
    Kill(doublings);
    return VO_ERR_ILLEGAL_PARAMETERS;
  }
  if (FitsInMemory(bytes)) return 0;
  SprintfAppendA(&task->report, " %llu blocks of up to %llu points: more memory than this machine has\n", blocks,
                 largest);
  return VO_ERR_ALLOC;
}

ErrorCode vo::ZeroFillStep(cVoData* node, Evp* task) {
  if (task->mode == 0) return 0;
  if (task->mode != 1) return VO_ERR_UNKNOWN_TASK_MODE;
  if (!node->matrix) return VO_ERR_MISSING_DATA_OBJECT;
  u64 count = 0;
  if (ErrorCode status = ZeroFilledCount(node, task, &count)) return status;
  if (count != 0 && count != node->points)
    if (ErrorCode status = node->ResizePoints(0, count)) return status;
  SprintfAppendA(&task->report, " New size: %llu\n", node->points);
  SetEvpFlags(task, EVP_CHANGED);
  return 0;
}
