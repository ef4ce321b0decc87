// The Fourier step: a block goes from FID to spectrum (mode 1) or back (mode 2), with its x
// axis and the display transform that shows the axis in ppm or seconds.
#include <cstring>

#include "framework/data/acquisition_parameters.h"
#include "framework/data/data_kinds.h"
#include "framework/engine/steps.h"
#include "framework/engine/task_scripts.h"
#include "framework/data/vo_data.h"
#include "graphics/display_axis.h"
#include "realarray/grids.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/message_boxes.h"
#include "runtime/strings.h"
#include "runtime/special_reals.h"
#include "spectra/sarr.h"

using namespace vo;

namespace {

constexpr char kUnreferencedAxis[] = " ppm axis not referenced to the carrier: F1 or SF missing\n";

void FillPointAxis(cVoData* node) {
  const f64 last = static_cast<f64>(node->points - 1);
  node->xStart = 0.0;
  node->xEnd = last;
  node->FillAxisRow([&](f64* x) { RArrGridFill(GRID_LIN, 0.0, last, node->points, x); });
}

// The spectrum's ppm axis from the frequencies of its set.
ErrorCode SetPpmAxis(cVoData* node, Evp* task) {
  const cVoData* owner = node->FindWithParameters();
  SpectrometerFrequencies frequencies;
  if (owner) frequencies = AcquisitionParameters(owner->parameters).Frequencies();
  DisplayAxis axis;
  switch (MakePpmAxis(frequencies, node->points, &axis)) {
    case PpmAxisKind::kReferenced:
      node->SetXDisplay(axis);
      return 0;
    case PpmAxisKind::kUnreferenced:
      // A set without the carrier offset F1 or the base frequency SF keeps the older axis,
      // and the report says that it is not referenced, once per task rather than for every
      // block.
      node->SetXDisplay(axis);
      if (!task->report || !std::strstr(task->report, kUnreferencedAxis)) StringAppendA(&task->report, kUnreferencedAxis);
      return 0;
    case PpmAxisKind::kTooFewPoints:
      // One point spans no frequencies: the point axis, in whatever unit the block had.
      axis.unit = node->xUnit;
      node->SetXDisplay(axis);
      return 0;
    case PpmAxisKind::kNoWidth:
      break;
  }
  // Without a spectral width, or without SYF1 as well, the spectrum shows its point axis, and
  // the step says so with a status rather than leave a ppm axis of NaN.
  node->SetXDisplay(axis);
  SprintfAppendA(&task->report, " No ppm axis: SW or SYF1 missing\n");
  return VO_ERR_MISSING_PARAMETERS;
}

void SetTimeAxis(cVoData* node) {
  const cVoData* owner = node->FindWithParameters();
  if (!owner) return;
  const f64 start = owner->parameters.GetReal("XOFF");
  const f64 dwell = owner->parameters.GetReal("DW");
  node->xStart = start;
  node->xEnd = start + dwell * static_cast<f64>(node->points - 1);
  node->FillAxisRow([&](f64* x) { RArrGridFill(GRID_LIN, node->xStart, node->xEnd, node->points, x); });
  node->SetXDisplay(DisplayAxis{1.0, 0.0, kSecondsUnit});
}

}  // namespace

ErrorCode vo::FourierStep(cVoData* node, Evp* task) {
  switch (task->mode) {
    case 0:
      return 0;
    case 1: {
      if (ErrorCode status = RequireSignalRows(node)) return status;
      if (ErrorCode status = SArrFT(node->points, node->RowPointer(1), 0)) {
        if (status == VO_ERR_ILLEGAL_ARGUMENT) OsMessagefA(MSG_ERROR, "%llu points: needs to be 2^n", node->points);
        return status;
      }
      node->ClearFlags(DATA_FID, false);
      node->SetFlags(DATA_SPECTRUM, false);
      FillPointAxis(node);
      const ErrorCode status = SetPpmAxis(node, task);
      SetEvpFlags(task, EVP_CHANGED);
      return status;
    }
    case 2: {
      if (ErrorCode status = RequireSignalRows(node)) return status;
      if (ErrorCode status = SArrFT(node->points, node->RowPointer(1), 1)) return status;
      node->ClearFlags(DATA_SPECTRUM, false);
      node->SetFlags(DATA_FID, false);
      SetTimeAxis(node);
      SetEvpFlags(task, EVP_CHANGED);
      return 0;
    }
    default:
      OsMessage(MSG_ERROR, u"Fourier Transform:\nUnknown EVP mode", nullptr);
      return VO_ERR_UNKNOWN_TASK_MODE;
  }
}
