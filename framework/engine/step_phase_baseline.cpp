// The steps that finish a spectrum: one phase correction computed on a reference block and
// applied to every block (or the real part replaced by magnitude or power), and the removal
// of a smooth baseline.
#include <vector>

#include "framework/engine/step_fields.h"
#include "framework/engine/steps.h"
#include "framework/engine/task_scripts.h"
#include "framework/data/vo_data.h"
#include "runtime/memory.h"
#include "runtime/message_boxes.h"
#include "runtime/shared_blocks.h"
#include "spectra/baseline.h"
#include "spectra/phasing.h"
#include "spectra/sarr_arith.h"
#include "spectra/signal_regions.h"

using namespace vo;

namespace {

constexpr u64 kAblativeWidth = 100;
constexpr u64 kAblativePasses = 4;

// ---- Automatic phase and baseline correction ---------------------------------------------------
//
// Parameter 0 is the number of baseline coefficients per half, parameter 1 whether the phases
// are corrected and parameter 2 whether the baseline is (a missing item counts as "yes", as
// any value other than 0 does).
//
// The baseline of each half is a Chebyshev series of that many terms (at least 2) fitted by
// least squares only where the spectrum carries no signal (BaselineOffSignal), so that no
// line pulls it, however many lines there are. The lines are found once, by the signal-region
// search on the magnitude of the node's first block (a node without children is a block
// itself): the magnitude, so that no phase moves them, and the first block, whose lines in a
// series stand where those of every block stand and are the strongest of a diffusion series.
// A block of another length finds its own.
//
// The phases are the refined phase estimate of the first block freed of its baseline (a curved
// baseline pulls the estimate); they turn every block alike, as the phase correction does, so
// that the blocks of a series stay comparable. Each block then loses its own baseline, unless
// that stays within a few noise levels of zero: the spectrum is then flat as far as its noise
// can tell, and keeps every value.

constexpr f64 kNoiseBand = 3.0;  // noise levels a baseline must exceed to be removed

struct PcBcSettings {
  u64 coefficients;
  bool phases, baseline;
};

PcBcSettings SettingsOf(const Evp* task) {
  const u64 coefficients = GetEvpParameterAsQword(task, FieldItem(kBaselineFields, "coefficients"));
  return {coefficients == VO_ALL || coefficients < 2 ? 2 : coefficients,
          GetEvpParameterAsQword(task, FieldItem(kBaselineFields, "phases")) != 0,
          GetEvpParameterAsQword(task, FieldItem(kBaselineFields, "baseline")) != 0};
}

// Work storage of the correction, given back on every path: a kept shared block, whose pages
// the next block's correction finds there.
template <class T>
struct Scratch {
  T* data = nullptr;
  ~Scratch() { ReleaseSharedBlock(data); }
  ErrorCode Allocate(u64 count) {
    if (!FitsInMemory(BytesOf(count, sizeof(T)))) return VO_ERR_ALLOC;
    data = static_cast<T*>(NewSharedBlock(count * sizeof(T), false));
    return data ? 0 : VO_ERR_ALLOC;
  }
};

// The signal flags of a block: its lines.
struct Lines {
  u64 points = 0;
  Scratch<u32> flags;
  ErrorCode Find(const cVoData* block) {
    if (ErrorCode status = vo::RequireSignalRows(block)) return status;
    points = block->points;
    if (ErrorCode status = flags.Allocate(points)) return status;
    return SArrFindSignalRegions(points, block->RowPointer(1), flags.data, 0, 0.0, 0);
  }
};

// The baseline of both halves of a block's rows 1-2 into baseline (2n values), with the
// block's noise level.
ErrorCode PcBcBaseline(const cVoData* block, const Lines& lines, u64 coefficients, f64* baseline, f64* noise) {
  return BaselineOffSignal(block->points, block->RowPointer(1), lines.flags.data, coefficients, baseline, noise);
}

// The phase correction of the reference block, estimated on the block less its baseline.
ErrorCode FindPcBcPhases(const cVoData* reference, Evp* task) {
  task->phase0 = 0.0;
  task->phase1 = 0.0;
  const PcBcSettings settings = SettingsOf(task);
  if (!settings.phases) return 0;
  Lines lines;
  if (ErrorCode status = lines.Find(reference)) return status;
  const u64 n = reference->points;
  Scratch<f64> freed;
  if (ErrorCode status = freed.Allocate(2 * n)) return status;
  f64 noise = 0.0;
  if (ErrorCode status = PcBcBaseline(reference, lines, settings.coefficients, freed.data, &noise)) return status;
  const f64* rows = reference->RowPointer(1);
  for (u64 i = 0; i < 2 * n; ++i) freed.data[i] = rows[i] - freed.data[i];
  f64 ph0 = 0.0, ph1 = 0.0;
  if (ErrorCode status = SArrFdCalcPhases(n, freed.data, FD_PHASE_REFINED, &ph0, &ph1)) return status;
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

// One block turned by the task's phases, then freed of its own baseline, fitted around the
// lines given (or its own, when it is of another length).
ErrorCode CorrectBlock(cVoData* block, const Evp* task, const Lines& given, f64* baseline) {
  const PcBcSettings settings = SettingsOf(task);
  if (ErrorCode status = vo::RequireSignalRows(block)) return status;
  f64* rows = block->RowPointer(1);
  const u64 n = block->points;
  if (settings.phases)
    if (ErrorCode status = SArrFdApplyPhases(n, rows, rows, task->phase0, task->phase1)) return status;
  if (!settings.baseline) return 0;
  Lines own;
  if (n != given.points)
    if (ErrorCode status = own.Find(block)) return status;
  f64 noise = 0.0;
  const Lines& lines = n == given.points ? given : own;
  if (ErrorCode status = PcBcBaseline(block, lines, settings.coefficients, baseline, &noise)) return status;
  if (BeyondTheNoise(baseline, n, noise))
    for (u64 i = 0; i < 2 * n; ++i) rows[i] -= baseline[i];
  return 0;
}

// A data set's blocks are its children; a node without children is a block itself.
cVoData* FirstBlock(cVoData* node) { return node->FirstChild() ? node->FirstChild() : node; }
cVoData* NextBlock(const cVoData* node, cVoData* block) { return block == node ? nullptr : block->NextSibling(); }

ErrorCode PcBcPrePass(cVoData* node, Evp* task) { return FindPcBcPhases(FirstBlock(node), task); }

ErrorCode PcBcStep(cVoData* node, Evp* task) {
  cVoData* first = FirstBlock(node);
  Lines lines;
  Scratch<f64> baseline;
  if (SettingsOf(task).baseline) {
    if (ErrorCode status = lines.Find(first)) return status;
    u64 longest = 0;
    for (cVoData* block = first; block; block = NextBlock(node, block))
      if (block->points > longest) longest = block->points;
    if (ErrorCode status = baseline.Allocate(2 * longest)) return status;
  }
  for (cVoData* block = first; block; block = NextBlock(node, block))
    if (ErrorCode status = CorrectBlock(block, task, lines, baseline.data)) return status;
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
