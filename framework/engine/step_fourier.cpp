// The Fourier step: a block goes from FID to spectrum (mode 1) or back (mode 2), with its x
// axis and the display transform that shows the axis in ppm or seconds.
#include <cstring>

#include "framework/data/data_kinds.h"
#include "framework/engine/steps.h"
#include "framework/engine/task_scripts.h"
#include "framework/data/vo_data.h"
#include "realarray/grids.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/message_boxes.h"
#include "runtime/strings.h"
#include "runtime/special_reals.h"
#include "spectra/sarr.h"

namespace {

constexpr char kUnreferencedAxis[] = " ppm axis not referenced to the carrier: F1 or SF missing\n";

void FillPointAxis(cVoData* node) {
  const f64 last = static_cast<f64>(node->points - 1);
  node->xStart = 0.0;
  node->xEnd = last;
  RArrGridFill(GRID_LIN, 0.0, last, node->points, node->RowPointer(0));
}

// The display transform of a spectrum in ppm: the shown value of point i is
// (i - display offset) x display scale.
//
// The forward transform puts the carrier (zero frequency) at point n/2 and frequencies fall
// with the point index, one point being SW/n Hz. Point i therefore lies at F1 + SW/2 - i SW/n
// Hz above the base frequency SF (BF1, MHz), the frequency to which the chemical shift is
// referred, and shows (F1 + SW/2 - i SW/n) / SF ppm: scale -SW/(n SF), offset n/2 + n F1/SW.
//
// A set without the carrier offset F1 or the base frequency SF keeps the older axis, which
// runs from SW/SYF1 at the first point down to 0 at the last, and the report says that it
// is not referenced. Without a spectral width, or without SYF1 as well, a spectrum shows its
// point axis, and the step says so with a status rather than leave a ppm axis of NaN.
ErrorCode SetPpmAxis(cVoData* node, Evp* task) {
  const cVoData* owner = node->FindWithParameters();
  const f64 sw = owner ? owner->parameters.GetReal("SW") : ___NAN;
  const f64 observe = owner ? owner->parameters.GetReal("SYF1") : ___NAN;
  const f64 base = owner ? owner->parameters.GetReal("SF") : ___NAN;
  const f64 carrier = owner ? owner->parameters.GetReal("F1") : ___NAN;
  if (node->points < 2) {
    node->displayScale = 1.0;
    node->displayOffset = 0.0;
    return 0;
  }
  const f64 n = static_cast<f64>(node->points);
  const bool widthKnown = !rIsNAN(sw) && sw != 0.0;
  if (widthKnown && !rIsNAN(base) && base != 0.0 && !rIsNAN(carrier)) {
    node->displayScale = -sw / (n * base);
    node->displayOffset = n / 2.0 + n * carrier / sw;
    StringReplaceA(&node->xUnit, "ppm");
    return 0;
  }
  if (!widthKnown || rIsNAN(observe) || observe == 0.0) {
    node->displayScale = 1.0;
    node->displayOffset = 0.0;
    Kill(node->xUnit);
    SprintfAppendA(&task->report, " No ppm axis: SW or SYF1 missing\n");
    return VO_ERR_MISSING_PARAMETERS;
  }
  const f64 last = n - 1.0;
  node->displayScale = -(sw / observe) / last;
  node->displayOffset = last;
  StringReplaceA(&node->xUnit, "ppm");
  // Said once per task, not once for every block.
  if (!task->report || !std::strstr(task->report, kUnreferencedAxis)) StringAppendA(&task->report, kUnreferencedAxis);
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
