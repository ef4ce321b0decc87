// The Fourier step: a block goes from FID to spectrum (mode 1) or back (mode 2), with its x
// axis and the display transform that shows the axis in ppm or seconds.
#include "framework/data_kinds.h"
#include "framework/steps.h"
#include "framework/task_scripts.h"
#include "framework/vo_data.h"
#include "realarray/grids.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/message_boxes.h"
#include "runtime/strings.h"
#include "scalar/special_reals.h"
#include "spectra/sarr.h"

namespace {


void FillPointAxis(cVoData* node) {
  const f64 last = static_cast<f64>(node->points - 1);
  node->xStart = 0.0;
  node->xEnd = last;
  RArrGridFill(GRID_LIN, 0.0, last, node->points, node->RowPointer(0));
}

// The display transform of a spectrum in ppm, from the spectral width SW (Hz) and the observe
// frequency SYF1 (MHz). Without both a spectrum shows its point axis, and the step says so
// with a status rather than leave a ppm axis of NaN.
ErrorCode SetPpmAxis(cVoData* node, Evp* task) {
  const cVoData* owner = node->FindWithParameters();
  const f64 sw = owner ? owner->parameters.GetReal("SW") : ___NAN;
  const f64 sf = owner ? owner->parameters.GetReal("SYF1") : ___NAN;
  if (node->points < 2) {
    node->displayScale = 1.0;
    node->displayOffset = 0.0;
    return 0;
  }
  if (rIsNAN(sw) || rIsNAN(sf) || sf == 0.0) {
    node->displayScale = 1.0;
    node->displayOffset = 0.0;
    Kill(node->xUnit);
    SprintfAppendA(&task->report, " No ppm axis: SW or SYF1 missing\n");
    return VO_ERR_MISSING_PARAMETERS;
  }
  const f64 last = static_cast<f64>(node->points - 1);
  node->displayScale = -(sw / sf) / last;
  node->displayOffset = last;
  StringReplaceA(&node->xUnit, "ppm");
  return 0;
}

void SetTimeAxis(cVoData* node) {
  const cVoData* owner = node->FindWithParameters();
  if (!owner) return;
  const f64 start = owner->parameters.GetReal("XOFF");
  const f64 dwell = owner->parameters.GetReal("DW");
  node->xStart = start;
  node->xEnd = start + dwell * static_cast<f64>(node->points - 1);
  RArrGridFill(GRID_LIN, node->xStart, node->xEnd, node->points, node->RowPointer(0));
  node->displayScale = 1.0;
  node->displayOffset = 0.0;
  StringReplaceA(&node->xUnit, "s");
}

}  // namespace

ErrorCode FourierStep(cVoData* node, Evp* task) {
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
