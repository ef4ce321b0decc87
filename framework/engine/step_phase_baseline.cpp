// The steps that finish a spectrum: one phase correction computed on a reference block and
// applied to every block (or the real part replaced by magnitude or power), and the removal
// of a smooth baseline.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/engine/step_fields.h"
#include "framework/engine/steps.h"
#include "framework/engine/task_scripts.h"
#include "framework/data/vo_data.h"
#include "runtime/format_engine.h"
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
// The baseline of each half is a Chebyshev series of at most that many terms (at least 2)
// fitted by least squares only where the spectrum carries no signal (OffSignalFit), so that no
// line pulls it, however many lines there are. The lines are found once, by the signal-region
// search on the magnitude of the node's first block (a node without children is a block
// itself): the magnitude, so that no phase moves them, and the first block, whose lines in a
// series stand where those of every block stand and are the strongest of a diffusion series.
// The search closes only short gaps between lines, so that the baseline between the lines of a
// crowded spectrum takes part in the fit; where the lines' wings stand above the baseline there
// without being steep, they count as lines too. Where the points free of lines lie in islands
// too far apart for that many terms, the series has fewer (the step's report says so). A block
// of another length finds its own lines.
//
// The phases are the refined phase estimate of the first block freed of its baseline (a curved
// baseline pulls the estimate), the richest one the points free of lines carry whatever the
// terms asked for; they turn every block alike, as the phase correction does, so that the
// blocks of a series stay comparable. The noise level is the first block's spread about that
// richest series too (a series of few terms that cannot follow the baseline would count its
// misfit as noise); the noise of an acquisition is the same in every block.
//
// Each block then loses its own baseline, unless the first block's stays within a few noise
// levels of zero: the series is then flat as far as its noise can tell, and keeps every value.
// The first block decides for all, so that a baseline taken from the strong blocks is not left
// in the weak ones alone, a decay that no component of the sample has. A block that the
// correction would leave less flat at its baseline points than it came, in any part of the
// width, keeps every value, and the report names it.

constexpr f64 kNoiseBand = 3.0;  // noise levels a baseline must exceed to be removed
// The gaps the line search closes and the margin it adds to every line, as a share of the
// points: a thousandth (at least 10 points), a few line widths at the resolution of a proton
// spectrum.
constexpr u64 kLineWindowShare = 1000;
constexpr u64 kFlatnessPieces = 16;  // pieces of the width that must each stay as flat
constexpr u64 kRichTerms = 10;       // the most terms Setup offers
constexpr f64 kRaisedBy = 3.0;       // noise levels above the baseline that count as a line's
constexpr u64 kRaisedPasses = 2;     // searches for raised points at most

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

// The lines of a block and the baseline fits planned around them: the series of the task's
// terms, and the richest series of kRichTerms the points free of lines carry.
struct Lines {
  u64 points = 0;
  Scratch<u32> flags;
  OffSignalFit fit, rich;
  f64 noise = 0.0;       // of the first block of these lines, about the richest series
  bool removed = false;  // whether the blocks of these lines lose their baseline
  // The lines of a block, and the richest series around them. `raised`: the block has been
  // turned by the task's phases, and points whose real part stands above the baseline count as
  // lines too.
  ErrorCode Find(const cVoData* block, bool raised) {
    if (ErrorCode status = vo::RequireSignalRows(block)) return status;
    points = block->points;
    if (ErrorCode status = flags.Allocate(points)) return status;
    const u64 window = points / kLineWindowShare;
    if (ErrorCode status = SArrFindSignalRegions(points, block->RowPointer(1), flags.data, 0, 0.0, window < 10 ? 10 : window))
      return status;
    if (raised) return FlagRaisedPoints(block);
    return rich.Plan(points, flags.data, kRichTerms);
  }
  // Between crowded lines their wings stand well above the baseline although they are not
  // steep: points whose real part stands more than kRaisedBy noise levels above the richest
  // series fitted to it count as lines too, until no more do.
  ErrorCode FlagRaisedPoints(const cVoData* block) {
    Scratch<f64> real, fitted;  // both halves, the imaginary one zero
    if (ErrorCode status = real.Allocate(2 * points)) return status;
    if (ErrorCode status = fitted.Allocate(2 * points)) return status;
    std::copy(block->RowPointer(1), block->RowPointer(1) + points, real.data);
    std::fill(real.data + points, real.data + 2 * points, 0.0);
    f64 noise = 0.0;  // of the first pass: the points raised after it were clipped from it
    for (u64 pass = 0;; ++pass) {
      if (ErrorCode status = rich.Plan(points, flags.data, kRichTerms)) return status;
      if (rich.terms == 0 || pass == kRaisedPasses) return 0;
      if (ErrorCode status = rich.Fit(real.data, fitted.data, pass == 0 ? &noise : nullptr)) return status;
      u64 raised = 0;
      for (u64 i = 0; i < points; ++i)
        if (!flags.data[i] && real.data[i] > fitted.data[i] + kRaisedBy * noise) {
          flags.data[i] = 1;
          ++raised;
        }
      if (raised == 0) return 0;
    }
  }
  // Whether a real half is no less flat at the baseline points than it was: in none of
  // kFlatnessPieces pieces of the width may their mean square grow by more than the square of
  // the noise level. A correction can flatten a spectrum as a whole while it spoils a part (a
  // straight line under a dome takes more than the baseline at the ends, and turns lines there
  // over; a phase that a poor baseline pulled leaves tails on the lines).
  bool NoLessFlat(const f64* now, const f64* was, f64 noise) const {
    for (u64 piece = 0; piece < kFlatnessPieces; ++piece) {
      const u64 first = piece * points / kFlatnessPieces, end = (piece + 1) * points / kFlatnessPieces;
      f64 before = 0.0, after = 0.0;
      u64 count = 0;
      for (u64 i = first; i < end; ++i)
        if (!flags.data[i]) {
          before += was[i] * was[i];
          after += now[i] * now[i];
          ++count;
        }
      if (after > before + static_cast<f64>(count) * noise * noise) return false;
    }
    return true;
  }
};

// Says in the task's report how many terms the baseline has where the points free of lines
// carry fewer than were asked for, and where they carry none.
void ReportTerms(Evp* task, const Lines& lines) {
  const OffSignalFit& fit = lines.fit;
  if (fit.terms == fit.asked) return;
  if (fit.terms == 0)
    SprintfAppendA(&task->report, " Spectra of %llu points: too little of the width is free of lines for a baseline\n",
                   static_cast<unsigned long long>(lines.points));
  else
    SprintfAppendA(&task->report,
                   " Spectra of %llu points: a baseline of %llu terms instead of %llu, as many as the width free of "
                   "lines carries\n",
                   static_cast<unsigned long long>(lines.points), static_cast<unsigned long long>(fit.terms),
                   static_cast<unsigned long long>(fit.asked));
}

// The phase correction of the reference block, estimated on the block less its baseline.
ErrorCode FindPcBcPhases(const cVoData* reference, Evp* task) {
  task->phase0 = 0.0;
  task->phase1 = 0.0;
  const PcBcSettings settings = SettingsOf(task);
  if (!settings.phases) return 0;
  Lines lines;
  if (ErrorCode status = lines.Find(reference, false)) return status;
  const u64 n = reference->points;
  Scratch<f64> freed;
  if (ErrorCode status = freed.Allocate(2 * n)) return status;
  if (ErrorCode status = lines.rich.Fit(reference->RowPointer(1), freed.data, nullptr)) return status;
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

// The work of the blocks of one step: the lines of the first block, those of a block of another
// length, the fitted baseline, a block as it came and the blocks left as they came.
struct PcBcWork {
  Lines given, own;
  Scratch<f64> baseline, before;
  std::vector<u64> leftAlone;
};

// " 3, 5 to 9, 12": the blocks, runs of consecutive ones as ranges.
std::string BlockList(const std::vector<u64>& blocks) {
  std::string text;
  for (u64 i = 0; i < blocks.size();) {
    u64 j = i;
    while (j + 1 < blocks.size() && blocks[j + 1] == blocks[j] + 1) ++j;
    text += (i ? ", " : " ") + std::to_string(blocks[i]);
    if (j > i) text += " to " + std::to_string(blocks[j]);
    i = j + 1;
  }
  return text;
}

// One block turned by the task's phases, then freed of its own baseline, fitted around the
// lines of the first block (or its own, when it is of another length). A block that this would
// leave less flat at its baseline points keeps the values it came with.
ErrorCode CorrectBlock(cVoData* block, u64 index, Evp* task, PcBcWork& w) {
  const PcBcSettings settings = SettingsOf(task);
  if (ErrorCode status = vo::RequireSignalRows(block)) return status;
  f64* rows = block->RowPointer(1);
  const u64 n = block->points;
  if (settings.baseline) std::copy(rows, rows + 2 * n, w.before.data);
  if (settings.phases)
    if (ErrorCode status = SArrFdApplyPhases(n, rows, rows, task->phase0, task->phase1)) return status;
  if (!settings.baseline) return 0;
  // The first block's lines, and whether its baseline goes, serve every block of its length.
  Lines& lines = index == 0 || n == w.given.points ? w.given : w.own;
  const bool reference = n != lines.points;
  if (reference) {
    if (ErrorCode status = lines.Find(block, true)) return status;
    if (ErrorCode status = lines.fit.Plan(n, lines.flags.data, settings.coefficients)) return status;
    ReportTerms(task, lines);
    if (ErrorCode status = lines.rich.Fit(rows, nullptr, &lines.noise)) return status;
  }
  if (ErrorCode status = lines.fit.Fit(rows, w.baseline.data, nullptr)) return status;
  if (reference) lines.removed = BeyondTheNoise(w.baseline.data, n, lines.noise);
  if (lines.removed)
    for (u64 i = 0; i < 2 * n; ++i) rows[i] -= w.baseline.data[i];
  if (!lines.NoLessFlat(rows, w.before.data, lines.noise)) {
    std::copy(w.before.data, w.before.data + 2 * n, rows);
    w.leftAlone.push_back(index);
  }
  return 0;
}

// A data set's blocks are its children; a node without children is a block itself.
cVoData* FirstBlock(cVoData* node) { return node->FirstChild() ? node->FirstChild() : node; }
cVoData* NextBlock(const cVoData* node, cVoData* block) { return block == node ? nullptr : block->NextSibling(); }

ErrorCode PcBcPrePass(cVoData* node, Evp* task) { return FindPcBcPhases(FirstBlock(node), task); }

ErrorCode PcBcStep(cVoData* node, Evp* task) {
  cVoData* first = FirstBlock(node);
  PcBcWork work;
  const PcBcSettings settings = SettingsOf(task);
  if (settings.baseline) {
    u64 longest = 0;
    for (cVoData* block = first; block; block = NextBlock(node, block))
      if (block->points > longest) longest = block->points;
    if (ErrorCode status = work.baseline.Allocate(2 * longest)) return status;
    if (ErrorCode status = work.before.Allocate(2 * longest)) return status;
  }
  u64 index = 0;
  for (cVoData* block = first; block; block = NextBlock(node, block), ++index)
    if (ErrorCode status = CorrectBlock(block, index, task, work)) return status;
  if (!work.leftAlone.empty())
    SprintfAppendA(&task->report, " Blocks left as they were, as the correction would leave parts of their baseline less flat:%s\n",
                   BlockList(work.leftAlone).c_str());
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
