// The steps that finish a spectrum: one phase correction computed on a reference block and
// applied to every block (or the real part replaced by magnitude or power), and the removal
// of a smooth baseline.
#include <vector>

#include "framework/engine/step_fields.h"
#include "framework/engine/steps.h"
#include "framework/engine/task_scripts.h"
#include "framework/data/vo_data.h"
#include "realarray/savitzky_golay.h"
#include "runtime/memory.h"
#include "runtime/message_boxes.h"
#include "spectra/baseline.h"
#include "spectra/phasing.h"
#include "spectra/sarr.h"
#include "spectra/sarr_arith.h"

using namespace vo;

namespace {

constexpr u64 kAblativeWidth = 100;
constexpr u64 kAblativePasses = 4;

// ---- Automatic phase and baseline correction ---------------------------------------------------
//
// Parameter 0 is the number of baseline coefficients per half, parameter 1 whether the phases
// are corrected and parameter 2 whether the baseline is (a missing item counts as "yes", as
// any value other than 0 does). The baseline is SArrPcBc's, with its phases held. The phases
// are not SArrPcBc's own: its histogram score finds them only roughly, and a curved baseline
// pulls them further; the refined phase estimate of the spectrum freed of its PcBc baseline
// is far closer. On a data set the phases are found on its first block, as the phase
// correction takes them, and turn every block alike, so that the blocks of a series stay
// comparable; each block then gets a baseline of its own.
//
// A baseline that stays within a few noise levels of zero is left alone: the histogram score
// sets the corrected noise a little above zero, so removing such a baseline would shift a
// flat spectrum rather than correct it.

constexpr u64 kSgOrder = 3, kSgPoints = 17, kSgPasses = 3;
constexpr f64 kSgClip = 3.0;
constexpr f64 kNoiseBand = 3.0;  // noise levels a baseline must exceed to be removed

struct PcBcSettings {
  u64 coefficients;
  bool phases, baseline;
};

PcBcSettings SettingsOf(const Evp* task) {
  const u64 coefficients = GetEvpParameterAsQword(task, FieldItem(kBaselineFields, "coefficients"));
  return {coefficients == VO_ALL ? 0 : coefficients,
          GetEvpParameterAsQword(task, FieldItem(kBaselineFields, "phases")) != 0,
          GetEvpParameterAsQword(task, FieldItem(kBaselineFields, "baseline")) != 0};
}

// The baseline of both halves of a block's rows 1-2 (phases held) into a new SArr, with the
// block's noise level. A block without any noise (all zeros, say) has nothing the histogram
// could measure: no baseline, and no failure.
ErrorCode PcBcBaseline(const cVoData* block, u64 coefficients, f64** baseline, f64* noise) {
  *baseline = nullptr;
  *noise = 0.0;
  if (ErrorCode status = vo::RequireSignalRows(block)) return status;
  const u64 n = block->points;
  const f64* rows = block->RowPointer(1);
  if (ErrorCode status = RArrNoiseEstimateBySavitskyGolay(n, rows, noise, nullptr, kSgOrder, kSgPoints, kSgPasses,
                                                          kSgClip))
    return status;
  if (!(*noise > 0.0)) return 0;
  u32 status = 0;
  f64* out = SArrNew(&status, n);
  if (!out) return status ? status : VO_ERR_ALLOC;
  f64 ph0 = 0.0, ph1 = 0.0;
  status = SArrPcBc(n, rows, out, PCBC_CHEBYSHEV | PCBC_KEEP_PHASES, &ph0, &ph1, coefficients, *noise);
  if (status) {
    Kill(out);
    return status;
  }
  *baseline = out;
  return 0;
}

// The phase correction of the reference block, estimated on the block less its baseline.
ErrorCode FindPcBcPhases(const cVoData* reference, Evp* task) {
  task->phase0 = 0.0;
  task->phase1 = 0.0;
  const PcBcSettings settings = SettingsOf(task);
  if (!settings.phases) return 0;
  f64 *baseline = nullptr, noise = 0.0;
  if (ErrorCode status = PcBcBaseline(reference, settings.coefficients, &baseline, &noise)) return status;
  if (!baseline) return 0;
  const u64 n = reference->points;
  const f64* rows = reference->RowPointer(1);
  for (u64 i = 0; i < 2 * n; ++i) baseline[i] = rows[i] - baseline[i];
  f64 ph0 = 0.0, ph1 = 0.0;
  const ErrorCode status = SArrFdCalcPhases(n, baseline, FD_PHASE_REFINED, &ph0, &ph1);
  Kill(baseline);
  if (status) return status;
  // The estimate is the phase the spectrum has; the correction turns it back.
  task->phase0 = -ph0;
  task->phase1 = -ph1;
  return 0;
}

bool BeyondTheNoise(const f64* real, u64 n, f64 noise) {
  for (u64 i = 0; i < n; ++i)
    if (real[i] > kNoiseBand * noise || real[i] < -kNoiseBand * noise) return true;
  return false;
}

// One block turned by the task's phases, then freed of its own baseline.
ErrorCode CorrectBlock(cVoData* block, const Evp* task) {
  const PcBcSettings settings = SettingsOf(task);
  if (ErrorCode status = vo::RequireSignalRows(block)) return status;
  f64* rows = block->RowPointer(1);
  const u64 n = block->points;
  if (settings.phases)
    if (ErrorCode status = SArrFdApplyPhases(n, rows, rows, task->phase0, task->phase1)) return status;
  if (!settings.baseline) return 0;
  f64 *baseline = nullptr, noise = 0.0;
  if (ErrorCode status = PcBcBaseline(block, settings.coefficients, &baseline, &noise)) return status;
  if (baseline && BeyondTheNoise(baseline, n, noise))
    for (u64 i = 0; i < 2 * n; ++i) rows[i] -= baseline[i];
  Kill(baseline);
  return 0;
}

// A data set's blocks are its children; a node without children is a block itself.
ErrorCode PcBcPrePass(cVoData* node, Evp* task) {
  const cVoData* reference = node->FirstChild() ? node->FirstChild() : node;
  return FindPcBcPhases(reference, task);
}

ErrorCode PcBcStep(cVoData* node, Evp* task) {
  if (!node->FirstChild()) {
    if (ErrorCode status = CorrectBlock(node, task)) return status;
  } else {
    for (cVoData* block = node->FirstChild(); block; block = block->NextSibling())
      if (ErrorCode status = CorrectBlock(block, task)) return status;
  }
  SetEvpFlags(task, EVP_CHANGED);
  return 0;
}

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

ErrorCode vo::BaselinePrePass(cVoData* node, Evp* task) {
  if (task->mode == BASELINE_PHASE_AND_BASELINE) return PcBcPrePass(node, task);
  if (task->mode < BASELINE_PHASE_AND_BASELINE) return 0;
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
