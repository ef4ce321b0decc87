// The steps that finish a spectrum: one phase correction computed on a reference block and
// applied to every block (or the real part replaced by magnitude or power), and the removal
// of a smooth baseline.
#include <vector>

#include "framework/engine/step_fields.h"
#include "framework/engine/steps.h"
#include "framework/data/vo_data.h"
#include "runtime/message_boxes.h"
#include "spectra/baseline.h"
#include "spectra/phasing.h"
#include "spectra/sarr_arith.h"

using namespace vo;

namespace {

constexpr u64 kAblativeWidth = 100;
constexpr u64 kAblativePasses = 4;

}  // namespace

ErrorCode vo::PhasingPrePass(cVoData* node, Evp* task) {
  if (task->mode != PHASE_CORRECTION) return 0;
  if (ErrorCode status = RequireSignalRows(node)) return status;
  return SArrFdCalcPhases(node->points, node->RowPointer(1), FD_PHASE_REFINED, &task->phase0, &task->phase1);
}

// The block is turned by the negated phases of the reference block. The step sets no
// EVP_CHANGED: the redraw follows the whole processing run.
ErrorCode vo::PhasingStep(cVoData* node, Evp* task) {
  switch (task->mode) {
    case PHASE_CORRECTION:
      if (ErrorCode status = RequireSignalRows(node)) return status;
      return SArrFdApplyPhases(node->points, node->RowPointer(1), node->RowPointer(1), -task->phase0, -task->phase1);
    case PHASE_MAGNITUDE:
      if (ErrorCode status = RequireSignalRows(node)) return status;
      return SArrIpReplaceRealByMagnitude(node->points, node->RowPointer(1));
    case PHASE_POWER:
      if (ErrorCode status = RequireSignalRows(node)) return status;
      return SArrIpReplaceRealByPower(node->points, node->RowPointer(1));
    default:
      return 0;
  }
}

ErrorCode vo::BaselinePrePass(cVoData*, Evp* task) {
  // The automatic correction decides everything in its main step, over the whole series.
  if (task->mode <= BASELINE_PHASE_AND_BASELINE) return 0;
  OsMessage(MSG_ERROR, u"Baseline correction:\nUnknown EVP mode", nullptr);
  return VO_ERR_UNKNOWN_TASK_MODE;
}

// The ablative correction works on the real row alone, with a fixed width of 100 points and 4
// passes, and sets no EVP_CHANGED: no redraw follows it. The automatic phase and baseline
// correction changes both rows and asks for a redraw.
ErrorCode vo::BaselineStep(cVoData* node, Evp* task) {
  switch (task->mode) {
    case BASELINE_ABLATIVE:
      if (ErrorCode status = RequireSignalRows(node)) return status;
      return RArrAblativeBc(node->points, node->RowPointer(1), nullptr, kAblativeWidth, kAblativePasses);
    case BASELINE_PHASE_AND_BASELINE:
      return PcBcStep(node, task);
    default:
      return 0;
  }
}

ErrorCode vo::BaselineOnChildren(cVoData* node, Evp* task) {
  if (task->mode != BASELINE_ABLATIVE) {
    for (cVoData* child = node->FirstChild(); child; child = child->NextSibling())
      if (ErrorCode status = BaselineStep(child, task)) return status;
    return 0;
  }
  static const bool avx2 = __builtin_cpu_supports("avx2");
  // Real rows of one length wait to be corrected together; a child that cannot be corrected
  // stops the step after the children before it are done, as one at a time would.
  std::vector<f64*> waiting;
  u64 points = 0;
  auto correctWaiting = [&] {
    const ErrorCode status =
        AblativeBcOfArrays(waiting.size(), points, waiting.data(), kAblativeWidth, kAblativePasses, avx2);
    waiting.clear();
    return status;
  };
  for (cVoData* child = node->FirstChild(); child; child = child->NextSibling()) {
    const ErrorCode status = RequireSignalRows(child);
    if (status || child->points != points)
      if (ErrorCode e = correctWaiting()) return e;
    if (status) return status;
    points = child->points;
    waiting.push_back(child->RowPointer(1));
  }
  return correctWaiting();
}
