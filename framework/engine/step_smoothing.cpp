// Savitzky-Golay steps on a block's window: DENOISING replaces the data by their smoothing and
// records the noise level it measured; DERIVATIVE replaces them by a derivative.
#include "framework/data/vo_data.h"
#include "framework/engine/steps.h"
#include "realarray/grids.h"
#include "realarray/savitzky_golay.h"
#include "runtime/format_engine.h"
#include "runtime/message_boxes.h"

using namespace vo;

namespace {

constexpr u64 kSmoothingMode = 1;
constexpr u64 kDefaultPoints = 17;
constexpr u64 kDefaultOrder = 3;
constexpr u64 kDefaultDerivative = 1;
constexpr u64 kNoisePasses = 3;
constexpr f64 kNoiseClip = 3.0;  // residuals beyond 3 sigma are left out of the next pass

u64 ParameterOr(const Evp* task, u64 i, u64 fallback) {
  const u64 value = GetEvpParameterAsQword(task, i);
  return value == VO_ALL ? fallback : value;
}

// Smooths one row's window in place and keeps the noise in the row's noise slot.
ErrorCode Denoise(cVoData* node, u64 row, u64 first, u64 length, u64 points, u64 order, f64* noise) {
  f64* values = node->RowPointer(row) + first;
  const ErrorCode status =
      RArrNoiseEstimateBySavitskyGolay(length, values, noise, values, order, points, kNoisePasses, kNoiseClip);
  if (status == 0) node->results[row * cVoData::kResultSlots + SLOT_NOISE] = *noise;
  return status;
}

}  // namespace

ErrorCode vo::DenoisingStep(cVoData* node, Evp* task) {
  if (task->mode == 0) return 0;
  u64 first = 0, last = 0;
  const u64 length = GetEvpIpointEpoint(task, &first, &last, node->points);
  if (length < 3) return 0;  // no smoothing window fits
  if (task->mode != kSmoothingMode) return VO_ERR_UNKNOWN_TASK_MODE;
  if (!node->matrix || node->rows < 2) return VO_ERR_MISSING_INPUT;

  const u64 points = ParameterOr(task, 2, kDefaultPoints);
  const u64 order = ParameterOr(task, 3, kDefaultOrder);
  f64 noise = 0.0;
  if (ErrorCode status = Denoise(node, 1, first, length, points, order, &noise)) return status;
  SprintfAppendA(&task->report, " Noise estimate:\n");
  SprintfAppendA(&task->report, " Real: %g\n", noise);
  if (node->rows > 2) {
    if (ErrorCode status = Denoise(node, 2, first, length, points, order, &noise)) return status;
    SprintfAppendA(&task->report, " Imag: %g\n", noise);
  }
  SetEvpFlags(task, EVP_CHANGED);
  return 0;
}

// The derivative is taken per point index: the x spacing is not applied, and derivatives of
// order 2 and more come out divided by the order's factorial.
ErrorCode vo::DerivativeStep(cVoData* node, Evp* task) {
  if (task->mode == 0) return 0;
  u64 first = 0, last = 0;
  const u64 length = GetEvpIpointEpoint(task, &first, &last, node->points);
  if (length == 0) return 0;
  if (task->mode != kSmoothingMode) return VO_ERR_UNKNOWN_TASK_MODE;
  if (ErrorCode status = RequireSignalRows(node)) return status;
  if (node->gridType != GRID_LIN) {
    OsMessageA(MSG_ERROR, "X-axis grid is not linear.", nullptr);
    return VO_ERR_IMPOSSIBLE_TASK;
  }

  const u64 derivative = ParameterOr(task, 2, kDefaultDerivative);
  const u64 points = ParameterOr(task, 3, kDefaultPoints);
  const u64 order = ParameterOr(task, 4, kDefaultOrder);
  for (u64 row = 1; row <= 2; ++row) {
    f64* values = node->RowPointer(row) + first;
    f64 norm = 0.0, centre = 0.0;
    if (ErrorCode status =
            RArrSavitskyGolayEx(length, values, values, &norm, 0.0, derivative, order, points, 0, &centre))
      return status;
  }
  SetEvpFlags(task, EVP_CHANGED);
  return 0;
}
