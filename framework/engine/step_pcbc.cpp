// The automatic phase and baseline correction (BASELINE mode 2, "PcBc") of a data set's
// spectra.
//
// Parameter 0 is the number of baseline coefficients per half, parameter 1 whether the phases
// are corrected and parameter 2 whether the baseline is (a missing item counts as "yes", as
// any value other than 0 does).
//
// The spectra of one length are a series (a diffusion series: one spectrum per gradient step),
// and the correction is decided for the series as a whole: every spectrum is turned by the same
// phases and loses a baseline fitted at the same points with the same number of terms, or the
// whole series is left as it came. A spectrum treated unlike its neighbours would give the
// diffusion decay a step that no component of the sample has.
//
// The lines are those of the first spectrum, the strongest of a diffusion series, whose lines
// stand where those of every spectrum stand: the points the signal-region search finds steep in
// its magnitude (which no phase moves), those standing well above the magnitude's local
// baseline (lines many points wide are hardly steep anywhere), then, once the spectrum is turned
// by the phases, the points of its real half standing above its local baseline, and those
// standing above the fitted baseline where the wings of the lines found reach (the wings of
// crowded lines lift the width between them; a shape of the baseline that stands as high far
// from any line is no wing, and stays baseline). The noise level is the spread of the points
// free of lines below their local baseline, which lines and wings, standing above it, do not
// lift, read on the first spectrum and on the last, whose lines have decayed the most.
//
// The baseline of each half is a Chebyshev series fitted by least squares at the points free
// of lines (OffSignalFit), with no more terms than those points carry where they lie in islands.
//
// The phases are the refined phase estimate of the first spectrum freed of its baseline (a
// curved baseline pulls the estimate); a first spectrum without lines has nothing to turn them
// by, and the phases stay 0.
//
// The decision weighs the evidence of all the spectra, a baseline of each number of terms at a
// time, from the least-squares sums of each spectrum:
// - a baseline that stays within a few noise levels of zero wherever points free of lines hold
//   it, in every spectrum, is flat as far as the noise can tell: the series is left as it came;
// - too little of the width free of lines: left as it came;
// - lines that cover the width (none of it between them free, their wings lifting the ends):
//   left as it came, as a series fitted there runs through the lines;
// - a series that takes away less than seven eighths of the baseline's mean square at the points
//   free of lines cannot follow its shape (a ripple of several periods under a series of few
//   terms), and would be a correction applied in part: left as it came;
// - a series that would turn a tall line of some spectrum negative (below zero at all where it
//   stood upright in the step's input) takes more than the baseline there (across a wide gap
//   between the points free of lines, a series of many terms strays): the most terms that turn
//   none are used, and where none is left, the series is left as it came.
// The step's report says, for each series, what was done and why; where a series was left as it
// came, has fewer terms than asked for or keeps the phases it came with where they were asked
// for, the task carries EVP_NOTICE, so that the program tells the user.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/data/vo_data.h"
#include "framework/engine/step_fields.h"
#include "framework/engine/steps.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/shared_blocks.h"
#include "spectra/baseline.h"
#include "spectra/phasing.h"
#include "spectra/signal_regions.h"

using namespace vo;

namespace {

constexpr u64 kNoiseBand = 3;  // noise levels a baseline must exceed somewhere to be removed
// The gaps the line search closes and the margin it adds to every line, as a share of the
// points: a thousandth (at least 10 points), a few line widths at the resolution of a proton
// spectrum.
constexpr u64 kLineWindowShare = 1000;
constexpr u64 kRichTerms = 10;  // the most terms Setup offers: the phase estimate's baseline
constexpr f64 kRaisedBy = 3.0;  // noise levels above the baseline that count a point as raised
// ... in the magnitude, whose noise is not normal where the baseline is near zero: higher, so
// that the noise alone is never taken for a line.
constexpr f64 kMagnitudeRaisedBy = 6.0;
constexpr f64 kRounding = 1e-12;           // of the largest value: differences no line makes
constexpr f64 kWingSlack = 2.0;            // a raised point is a wing where the lines' wings reach half of it
constexpr u64 kRaisedPasses = 16;          // searches for raised points at most
constexpr u64 kWingPasses = 2;             // searches for wings: the fit falls as much as it will after two
constexpr u64 kSettledShare = 256;         // a search for wings has settled once at most this share of the points joins
constexpr u64 kNoiseRounds = 4;            // readings of the noise level between searches for wings
constexpr f64 kNoiseSettled = 0.05;        // the level has settled when it falls by less than this share
constexpr f64 kTallLine = 20.0;            // noise levels: a line that must stay upright
constexpr f64 kTurnedShare = 0.1;          // of the baseline taken away: how far below zero a top may go
constexpr u64 kPeakReachShare = 4096;      // a line's top is the highest point within this share of the points
constexpr f64 kFollowShare = 7.0 / 8.0;    // of the baseline's mean square the series must take
constexpr u64 kFewestBaselineShare = 100;  // at least this share of the points must be baseline
// The lines cover the width where their wings stand this many noise levels high (half again
// a raised point's height: the Lorentzians of the tops found reach somewhat further than the
// lines' wings) ...
constexpr f64 kCoveredBy = 1.5 * kRaisedBy;
// ... at this share of the points left to the fit at least (lines crowded over the middle of
// the width leave ends beyond their wings' reach, crowded groups the width between them).
constexpr f64 kCoveredShare = 0.99;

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
// the next series' correction finds there.
template <class T>
struct Scratch {
  T* data = nullptr;
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() { ReleaseSharedBlock(data); }
  ErrorCode Allocate(u64 count) {
    if (!FitsInMemory(BytesOf(count, sizeof(T)))) return VO_ERR_ALLOC;
    data = static_cast<T*>(NewSharedBlock(count * sizeof(T), false));
    return data ? 0 : VO_ERR_ALLOC;
  }
};

// Calls visit(first, end) for every run [first, end) of flagged points, in order.
template <class Visit>
void ForEachRun(const u32* flags, u64 n, Visit visit) {
  for (u64 i = 0; i < n;) {
    if (!flags[i]) {
      ++i;
      continue;
    }
    u64 end = i;
    while (end < n && flags[end]) ++end;
    visit(i, end);
    i = end;
  }
}

// What became of a series.
enum class Outcome {
  Corrected,
  Phased,  // the baseline was not asked for
  WithinNoise,
  TooFewPoints,
  LinesCoverTheWidth,
  CannotFollow,
  TurnsLinesNegative,
  NotFinite,
};

// A line of the first spectrum: its highest point, and its height above the baseline and its
// half width at half height there (points).
struct Line {
  u64 at;
  f64 height, halfWidth;
};

// What a baseline of k terms would do to the whole series.
struct Evidence {
  f64 after = 0.0;    // sum of squares of the real halves at the baseline points, corrected
  f64 largest = 0.0;  // the largest |baseline| of a real half where baseline points hold it
  u64 turned = 0;     // tall lines of some spectrum that it would turn negative
};

// The correction of one series: examined over all its spectra, then applied to all or none.
class SeriesCorrection {
 public:
  SeriesCorrection(const PcBcSettings& settings, u64 points) : settings_(settings), n_(points) {}

  ErrorCode Examine(const std::vector<cVoData*>& blocks);
  ErrorCode Apply(const std::vector<cVoData*>& blocks);
  bool Changes() const { return outcome_ == Outcome::Corrected || (outcome_ == Outcome::Phased && Turned()); }
  bool Turned() const { return ph0_ != 0.0 || ph1_ != 0.0; }
  // Whether the user must hear of it: a series left as it came, fewer terms than asked for, or
  // phases asked for and left as they were.
  bool Notice() const {
    return !Changes() || (settings_.phases && !Turned()) || (outcome_ == Outcome::Corrected && terms_ < fit_.asked);
  }
  void Report(Evp* task) const;

 private:
  ErrorCode FindLines(const cVoData* first);
  ErrorCode FindPhases(const cVoData* first);
  ErrorCode FlagWings();
  ErrorCode FindTallLines();
  bool LinesCoverTheWidth() const;
  ErrorCode ExamineBlock(const cVoData* block, bool first);
  void Decide();
  ErrorCode Phased(const cVoData* block, f64* out) const;
  f64 WingsAt(u64 i, const std::vector<Line>& lines, f64 strongest) const;
  std::vector<Line> LinesAbove(const f64* re, const f64* fitted, f64 least) const;
  // The coefficients of k terms from a spectrum's sums (both halves).
  void CoefficientsOf(const f64* sums, u64 k, f64* c) const;
  f64 Excess() const { return before_ - static_cast<f64>(counted_) * noise_ * noise_; }
  f64 Share(u64 k) const { return (before_ - evidence_[k].after) / Excess(); }

  PcBcSettings settings_;
  u64 n_;
  Scratch<u32> flags_;     // 1 where the first spectrum has a line
  Scratch<u32> lastFlags_;  // the lines of the last spectrum, for its noise level
  Scratch<f64> phased_;    // a spectrum turned by the phases (both halves)
  Scratch<f64> baseline_;  // a fitted baseline (both halves)
  Scratch<f64> first_;     // the first spectrum turned by the phases
  OffSignalFit fit_, rich_;
  f64 ph0_ = 0.0, ph1_ = 0.0;
  bool linesFound_ = false;
  f64 noise_ = 0.0;
  std::vector<Line> tall_;
  std::vector<std::vector<f64>> inverse_;  // per number of terms k: the k x k inverse normal matrix
  std::vector<f64> sums_;                  // per spectrum: the real, then the imaginary sums of fit_
  std::vector<f64> probes_;                // abscissae of the runs of baseline points, then the tall lines'
  // The evidence of the spectra.
  f64 before_ = 0.0;                // sum of squares of the real halves at the baseline points
  u64 counted_ = 0;                 // baseline points summed over
  std::vector<Evidence> evidence_;  // per number of terms
  u64 terms_ = 0;                   // of the baseline removed
  Outcome outcome_ = Outcome::Corrected;
};

// The lines of the first spectrum in its magnitude, which no phase moves: the points found
// steep, unless the magnitude changes there by no more than its rounding (on a spectrum without
// noise the search finds the rounding of a constant steep), or where none is, the points
// standing well above the magnitude's local baseline (lines many points wide, weak ones, are
// hardly steep anywhere; the rest of them stand out of the turned spectrum's real half,
// searched once the phases are known).
ErrorCode SeriesCorrection::FindLines(const cVoData* first) {
  if (ErrorCode status = flags_.Allocate(n_)) return status;
  const u64 window = std::max<u64>(10, n_ / kLineWindowShare);
  const f64* rows = first->RowPointer(1);
  if (ErrorCode status = SArrFindSignalRegions(n_, rows, flags_.data, 0, 0.0, window)) return status;
  f64* magnitude = phased_.data;
  f64 largest = 0.0;
  for (u64 i = 0; i < n_; ++i) {
    magnitude[i] = std::sqrt(rows[i] * rows[i] + rows[n_ + i] * rows[n_ + i]);
    largest = std::max(largest, magnitude[i]);
  }
  ForEachRun(flags_.data, n_, [&](u64 first, u64 end) {
    const u64 from = first > window ? first - window : 0, to = std::min(n_, end + window);
    const auto [low, high] = std::minmax_element(magnitude + from, magnitude + to);
    if (*high - *low <= kRounding * largest) std::fill(flags_.data + first, flags_.data + end, 0u);
  });
  auto any = [&](const u32* f) { return std::any_of(f, f + n_, [](u32 flag) { return flag != 0; }); };
  if (!any(flags_.data)) FlagLinesAboveLocalBaseline(n_, magnitude, flags_.data, kMagnitudeRaisedBy, kRaisedPasses);
  linesFound_ = any(flags_.data);
  return 0;
}

// The phase correction of the first spectrum, estimated on it less its baseline; none when it
// has no line to turn by.
ErrorCode SeriesCorrection::FindPhases(const cVoData* first) {
  ph0_ = ph1_ = 0.0;
  if (!settings_.phases || !linesFound_) return 0;
  if (ErrorCode status = rich_.Plan(n_, flags_.data, kRichTerms)) return status;
  const f64* rows = first->RowPointer(1);
  if (ErrorCode status = rich_.Fit(rows, phased_.data, nullptr)) return status;
  for (u64 i = 0; i < 2 * n_; ++i) phased_.data[i] = rows[i] - phased_.data[i];
  f64 ph0 = 0.0, ph1 = 0.0;
  if (ErrorCode status = SArrFdCalcPhases(n_, phased_.data, FD_PHASE_REFINED, &ph0, &ph1)) return status;
  // The estimate is the phase the spectrum has; the correction turns it back.
  ph0_ = -ph0;
  ph1_ = -ph1;
  return 0;
}

// A spectrum turned by the series' phases, into out (both halves).
ErrorCode SeriesCorrection::Phased(const cVoData* block, f64* out) const {
  const f64* rows = block->RowPointer(1);
  if (!Turned()) {
    std::copy(rows, rows + 2 * n_, out);
    return 0;
  }
  return SArrFdApplyPhases(n_, rows, out, ph0_, ph1_);
}

// The lines' wings at point i: Lorentzians of each line's height and half width, summed over
// the lines near enough to matter (`strongest` is the largest height times half width squared).
f64 SeriesCorrection::WingsAt(u64 i, const std::vector<Line>& lines, f64 strongest) const {
  const f64 negligible = 1e-3 * kRaisedBy * noise_;
  const auto next = std::lower_bound(lines.begin(), lines.end(), i, [](const Line& l, u64 at) { return l.at < at; });
  f64 sum = 0.0;
  auto add = [&](const Line& l) {
    const f64 d = static_cast<f64>(i > l.at ? i - l.at : l.at - i), g2 = l.halfWidth * l.halfWidth;
    sum += l.height * g2 / (g2 + d * d);
    return strongest / (d * d + 1.0) > negligible;  // lines further away may still add
  };
  for (auto it = next; it != lines.end(); ++it)
    if (!add(*it)) break;
  for (auto it = next; it != lines.begin();)
    if (!add(*--it)) break;
  return sum;
}

// The lines among the flagged points: the highest point of the excess over the fitted baseline
// within n/kPeakReachShare points on either side (crowded lines share a run of flags), standing
// at least `least` above it, with its half width at half height.
std::vector<Line> SeriesCorrection::LinesAbove(const f64* re, const f64* fitted, f64 least) const {
  const u64 reach = std::max<u64>(2, n_ / kPeakReachShare);
  std::vector<Line> lines;
  ForEachRun(flags_.data, n_, [&](u64 i, u64 end) {
    for (u64 j = i; j < end; ++j) {
      const f64 height = re[j] - fitted[j];
      if (height < least) continue;
      bool top = true;
      for (u64 k = j > i + reach ? j - reach : i; k < std::min(end, j + reach + 1) && top; ++k)
        top = k < j ? re[k] - fitted[k] < height : re[k] - fitted[k] <= height;
      if (!top) continue;
      u64 left = j, right = j;
      while (left > 0 && re[left - 1] - fitted[left - 1] > height / 2) --left;
      while (right + 1 < n_ && re[right + 1] - fitted[right + 1] > height / 2) ++right;
      // A line's top is the highest point within its own half height: a bump of the noise on
      // the floor between crowded lines is not, whatever its height above the fitted baseline.
      bool highest = true;
      for (u64 k = left; k <= right && highest; ++k) highest = re[k] - fitted[k] <= height;
      if (!highest) continue;
      lines.push_back({j, height, std::max(1.0, static_cast<f64>(right - left + 1) / 2.0)});
    }
  });
  return lines;
}

// Points that stand more than kRaisedBy noise levels above the baseline fitted around the lines
// found so far, where those lines' wings (Lorentzians of the tops' heights and half widths) reach
// at least a share of their height, count as lines too; the baseline is fitted again and the
// search repeated once: the fit falls by the wings' share in the first pass and hardly after.
ErrorCode SeriesCorrection::FlagWings() {
  f64* fitted = baseline_.data;  // the real half's baseline
  const f64* re = first_.data;
  // Points only ever join the lines, and the islands left carry no more terms than before.
  u64 terms = kRichTerms;
  for (u64 pass = 0; pass < kWingPasses; ++pass) {
    if (ErrorCode status = rich_.Plan(n_, flags_.data, terms)) return status;
    if (rich_.terms == 0) return 0;
    terms = rich_.terms;
    f64 cRe[kRichTerms], cIm[kRichTerms];
    if (ErrorCode status = rich_.Coefficients(re, cRe, cIm)) return status;
    rich_.Evaluate(cRe, nullptr, fitted, rich_.terms);
    const std::vector<Line> lines = LinesAbove(re, fitted, kRaisedBy * noise_);
    f64 strongest = 0.0;
    for (const Line& line : lines) strongest = std::max(strongest, line.height * line.halfWidth * line.halfWidth);
    u64 raised = 0;
    for (u64 i = 0; i < n_; ++i) {
      const f64 excess = re[i] - fitted[i];
      if (flags_.data[i] || excess <= kRaisedBy * noise_) continue;
      if (kWingSlack * WingsAt(i, lines, strongest) < excess) continue;
      flags_.data[i] = 1;
      ++raised;
    }
    // A few points more move the fit no further.
    if (raised <= n_ / kSettledShare) return 0;
  }
  return 0;
}

// The lines of the first spectrum that stand kTallLine noise levels above its fitted baseline.
ErrorCode SeriesCorrection::FindTallLines() {
  std::vector<f64> c(2 * fit_.terms);
  if (ErrorCode status = fit_.Coefficients(first_.data, c.data(), c.data() + fit_.terms)) return status;
  fit_.Evaluate(c.data(), nullptr, baseline_.data, fit_.terms);
  tall_ = LinesAbove(first_.data, baseline_.data, kTallLine * noise_);
  return 0;
}

// Where the lines crowd over the whole width, the local baseline follows the lines themselves:
// the points the search leaves between the lines and at the ends lie on their wings, so that a
// series fitted there would run through the lines. The wings of the lines found (Lorentzians of
// the tops' heights and half widths) tell: where they stand well above the noise at nearly all
// the points left, no width is free of lines. Crowded groups with width free of lines between
// them, or lines leaving the ends free beyond the reach of their wings, keep points below.
bool SeriesCorrection::LinesCoverTheWidth() const {
  if (tall_.empty()) return false;
  const std::vector<Line> lines = LinesAbove(first_.data, baseline_.data, kRaisedBy * noise_);
  f64 strongest = 0.0;
  for (const Line& line : lines) strongest = std::max(strongest, line.height * line.halfWidth * line.halfWidth);
  u64 free = 0;
  for (u64 i = 0; i < n_; ++i) free += flags_.data[i] ? 0 : 1;
  if (free == 0) return false;
  // The share lifted only falls with each point the wings leave low: the first one too many
  // decides, which in a spectrum with width free of lines comes within its first stretch.
  const f64 needed = kCoveredShare * static_cast<f64>(free);
  u64 low = 0;
  for (u64 i = 0; i < n_; ++i) {
    if (flags_.data[i] || WingsAt(i, lines, strongest) > kCoveredBy * noise_) continue;
    if (static_cast<f64>(free - ++low) < needed) return false;
  }
  return true;
}

void SeriesCorrection::CoefficientsOf(const f64* sums, u64 k, f64* c) const {
  const std::vector<f64>& inverse = inverse_[k];
  const u64 K = fit_.terms;
  for (u64 half = 0; half < 2; ++half)
    for (u64 i = 0; i < k; ++i) {
      f64 sum = 0.0;
      for (u64 j = 0; j < k; ++j) sum += inverse[i * k + j] * sums[half * K + j];
      c[half * k + i] = sum;
    }
}

// Chebyshev series of k terms at x.
f64 SeriesAt(const f64* c, u64 k, f64 x) {
  f64 sum = c[0], before = 1.0, last = x;
  if (k > 1) sum += c[1] * x;
  for (u64 j = 2; j < k; ++j) {
    const f64 t = 2.0 * x * last - before;
    before = last;
    last = t;
    sum += c[j] * t;
  }
  return sum;
}

// One spectrum turned by the phases: its least-squares sums, and what a baseline of each number
// of terms would leave at the baseline points (from the sums alone: the fit's residual sum of
// squares is the sum of squares less the sums times the coefficients), how far it reaches over
// the width and what it would do to the tall lines.
ErrorCode SeriesCorrection::ExamineBlock(const cVoData* block, bool first) {
  const f64* re = first_.data;
  if (!first) {
    if (ErrorCode status = Phased(block, phased_.data)) return status;
    re = phased_.data;
  }
  const u64 K = fit_.terms;
  const size_t at = sums_.size();
  sums_.resize(at + 2 * K);
  f64 squares = 0.0;
  if (ErrorCode status = fit_.Sums(re, sums_.data() + at, sums_.data() + at + K, &squares)) return status;
  before_ += squares;
  counted_ += fit_.BaselinePoints();
  const u64 spread = probes_.size() - tall_.size();
  std::vector<f64> c(2 * K);
  for (u64 k = 1; k <= K; ++k) {
    if (inverse_[k].empty()) continue;
    CoefficientsOf(sums_.data() + at, k, c.data());
    Evidence& e = evidence_[k];
    f64 fitted = 0.0;
    for (u64 j = 0; j < k; ++j) fitted += c[j] * sums_[at + j];
    e.after += squares - fitted;
    for (u64 p = 0; p < spread; ++p) e.largest = std::max(e.largest, std::fabs(SeriesAt(c.data(), k, probes_[p])));
    // A line is tall in this spectrum where its top stands above the points three half widths
    // to either side (a tenth of a Lorentzian's height): a contrast no smooth baseline gives. The
    // correction turns it negative where it takes its top below zero by more than the noise and
    // more than a tenth of the baseline it takes away there: no baseline is known closer than
    // that under a group of crowded lines. A top that stood upright in the step's input has no
    // such slack: a correction that takes it below zero takes more than the baseline there.
    for (u64 l = 0; l < tall_.size(); ++l) {
      const Line& line = tall_[l];
      const u64 d = std::max<u64>(2, static_cast<u64>(std::lround(3.0 * line.halfWidth)));
      if (line.at < d || line.at + d >= n_) continue;
      const f64 contrast = re[line.at] - 0.5 * (re[line.at - d] + re[line.at + d]);
      if (contrast < kTallLine * noise_) continue;
      const f64 base = SeriesAt(c.data(), k, probes_[spread + l]);
      const bool upright = block->RowPointer(1)[line.at] > 0.0;
      const f64 slack = upright ? 0.0 : std::max(kRaisedBy * noise_, kTurnedShare * std::fabs(base));
      if (re[line.at] - base < -slack) ++e.turned;
    }
  }
  return 0;
}

// The most terms, at most those the width carries, that take the baseline away without turning
// a tall line negative; none when the baseline is within the noise, or the series cannot follow
// its shape.
void SeriesCorrection::Decide() {
  const u64 K = fit_.terms;
  const Evidence& most = evidence_[K];
  if (!std::isfinite(before_) || !std::isfinite(most.after) || !std::isfinite(most.largest)) {
    outcome_ = Outcome::NotFinite;
    return;
  }
  if (most.largest <= static_cast<f64>(kNoiseBand) * noise_) {
    outcome_ = Outcome::WithinNoise;
    return;
  }
  outcome_ = Share(K) >= kFollowShare ? Outcome::TurnsLinesNegative : Outcome::CannotFollow;
  for (u64 k = K; k >= 1; --k) {
    if (inverse_[k].empty() || !(Share(k) >= kFollowShare)) break;
    if (evidence_[k].turned == 0) {
      outcome_ = Outcome::Corrected;
      terms_ = k;
      return;
    }
  }
}

ErrorCode SeriesCorrection::Examine(const std::vector<cVoData*>& blocks) {
  const cVoData* first = blocks.front();
  if (ErrorCode status = phased_.Allocate(2 * n_)) return status;
  if (ErrorCode status = baseline_.Allocate(2 * n_)) return status;
  if (ErrorCode status = first_.Allocate(2 * n_)) return status;
  if (ErrorCode status = FindLines(first)) return status;
  if (ErrorCode status = FindPhases(first)) return status;
  if (!settings_.baseline) {
    outcome_ = Outcome::Phased;
    return 0;
  }
  if (ErrorCode status = Phased(first, first_.data)) return status;
  // The wings of lines lift the points between crowded lines, and the noise level read there
  // with them. The noise is that of every spectrum of the series, and the last one, the most
  // decayed of a diffusion series, has the weakest wings: the level is read there too, and the
  // lower one taken. Once the wings are flagged, the level is read again on the points left, and
  // the wings searched with it, until it settles.
  f64 last = 0.0;
  if (blocks.size() > 1) {
    if (ErrorCode status = Phased(blocks.back(), phased_.data)) return status;
    if (ErrorCode status = lastFlags_.Allocate(n_)) return status;
    std::copy(flags_.data, flags_.data + n_, lastFlags_.data);
    last = FlagLinesAboveLocalBaseline(n_, phased_.data, lastFlags_.data, kRaisedBy, 1);
  }
  for (u64 round = 0; round < kNoiseRounds; ++round) {
    const f64 level = FlagLinesAboveLocalBaseline(n_, first_.data, flags_.data, kRaisedBy, kRaisedPasses, last);
    const bool settled = round > 0 && level > (1.0 - kNoiseSettled) * noise_;
    noise_ = level;
    if (settled) break;
    if (ErrorCode status = FlagWings()) return status;
  }
  if (ErrorCode status = fit_.Plan(n_, flags_.data, settings_.coefficients)) return status;
  if (fit_.terms == 0 || fit_.BaselinePoints() < std::max<u64>(1, n_ / kFewestBaselineShare)) {
    outcome_ = Outcome::TooFewPoints;
    return 0;
  }
  if (ErrorCode status = FindTallLines()) return status;
  if (LinesCoverTheWidth()) {
    outcome_ = Outcome::LinesCoverTheWidth;
    return 0;
  }
  inverse_.assign(fit_.terms + 1, {});
  for (u64 k = 1; k <= fit_.terms; ++k) inverse_[k] = fit_.InverseFor(k);
  evidence_.assign(fit_.terms + 1, Evidence{});
  // A baseline is judged where the points free of lines hold it, at the runs of the fit: across
  // a gap between them it is the series' guess, which the noise moves too.
  probes_.clear();
  for (u64 r = 0; r < fit_.runs; ++r)
    if (fit_.weight[r] > 0.0) probes_.push_back(fit_.x[r]);
  for (const Line& line : tall_)
    probes_.push_back(2.0 * (static_cast<f64>(line.at) - static_cast<f64>(n_ / 2)) / static_cast<f64>(n_));
  sums_.clear();
  for (u64 b = 0; b < blocks.size(); ++b)
    if (ErrorCode status = ExamineBlock(blocks[b], b == 0)) return status;
  Decide();
  return 0;
}

// Every spectrum turned by the phases and freed of its baseline, or none touched.
ErrorCode SeriesCorrection::Apply(const std::vector<cVoData*>& blocks) {
  if (!Changes()) return 0;
  const u64 k = terms_;
  std::vector<f64> c(2 * k);
  for (u64 b = 0; b < blocks.size(); ++b) {
    f64* rows = blocks[b]->RowPointer(1);
    if (Turned())
      if (ErrorCode status = SArrFdApplyPhases(n_, rows, rows, ph0_, ph1_)) return status;
    if (outcome_ != Outcome::Corrected) continue;
    CoefficientsOf(sums_.data() + 2 * fit_.terms * b, k, c.data());
    fit_.Subtract(c.data(), c.data() + k, k, rows);
  }
  return 0;
}

// One line for the series: what was done, and why where it was not all that was asked for.
void SeriesCorrection::Report(Evp* task) const {
  const auto points = static_cast<unsigned long long>(n_);
  const auto terms = static_cast<unsigned long long>(terms_);
  const auto asked = static_cast<unsigned long long>(fit_.asked);
  const char* phases = settings_.phases && !linesFound_ ? "; phases left as they were: no line to turn them by" : "";
  switch (outcome_) {
    case Outcome::Corrected:
      if (terms_ == fit_.asked)
        SprintfAppendA(&task->report, " Spectra of %llu points: corrected with a baseline of %llu terms%s\n", points,
                       terms, phases);
      else
        SprintfAppendA(
            &task->report, " Spectra of %llu points: corrected with a baseline of %llu terms instead of %llu, %s%s\n",
            points, terms, asked,
            terms_ < fit_.terms ? "as more would turn lines negative" : "as many as the width free of lines carries",
            phases);
      return;
    case Outcome::Phased:
      SprintfAppendA(
          &task->report, " Spectra of %llu points: %s\n", points,
          Turned() ? "phases corrected, no baseline asked for" : "left as they came: no line to turn the phases by");
      return;
    case Outcome::WithinNoise:
      SprintfAppendA(&task->report,
                     " Spectra of %llu points: left as they came, as their baseline stays within %llu noise levels of "
                     "zero\n",
                     points, static_cast<unsigned long long>(kNoiseBand));
      return;
    case Outcome::TooFewPoints:
      SprintfAppendA(&task->report,
                     " Spectra of %llu points: left as they came, as too little of the width is free of lines to fit "
                     "a baseline on\n",
                     points);
      return;
    case Outcome::LinesCoverTheWidth:
      SprintfAppendA(&task->report,
                     " Spectra of %llu points: left as they came, as their lines cover the width: no point is free "
                     "of them to fit a baseline on\n",
                     points);
      return;
    case Outcome::CannotFollow: {
      const f64 share = Excess() > 0.0 ? Share(fit_.terms) : 0.0;
      SprintfAppendA(&task->report,
                     " Spectra of %llu points: left as they came, as a baseline of %llu terms cannot follow the shape "
                     "of theirs: it would take only %llu%% of it away\n",
                     points, static_cast<unsigned long long>(fit_.terms),
                     static_cast<unsigned long long>(std::lround(100.0 * std::clamp(share, 0.0, 1.0))));
      return;
    }
    case Outcome::TurnsLinesNegative:
      SprintfAppendA(&task->report,
                     " Spectra of %llu points: left as they came, as the correction would turn lines negative\n",
                     points);
      return;
    case Outcome::NotFinite:
      SprintfAppendA(&task->report,
                     " Spectra of %llu points: left as they came, as they hold values that are not finite\n", points);
      return;
  }
}

// A data set's blocks are its children; a node without children is a block itself.
std::vector<cVoData*> BlocksOf(cVoData* node) {
  std::vector<cVoData*> blocks;
  if (!node->FirstChild()) blocks.push_back(node);
  for (cVoData* child = node->FirstChild(); child; child = child->NextSibling()) blocks.push_back(child);
  return blocks;
}

}  // namespace

// The blocks of each length, in the order their lengths first come, are corrected as one
// series.
ErrorCode vo::PcBcStep(cVoData* node, Evp* task) {
  const PcBcSettings settings = SettingsOf(task);
  if (!settings.phases && !settings.baseline) return 0;
  const std::vector<cVoData*> blocks = BlocksOf(node);
  for (const cVoData* block : blocks)
    if (ErrorCode status = RequireSignalRows(block)) return status;
  std::vector<u64> lengths;
  for (const cVoData* block : blocks)
    if (std::find(lengths.begin(), lengths.end(), block->points) == lengths.end()) lengths.push_back(block->points);
  bool notice = false;
  for (u64 length : lengths) {
    std::vector<cVoData*> series;
    for (cVoData* block : blocks)
      if (block->points == length) series.push_back(block);
    SeriesCorrection correction(settings, length);
    if (ErrorCode status = correction.Examine(series)) return status;
    if (ErrorCode status = correction.Apply(series)) return status;
    correction.Report(task);
    notice = notice || correction.Notice();
  }
  if (notice) SetEvpFlags(task, EVP_NOTICE);
  // A redraw follows every run, whatever became of the series.
  SetEvpFlags(task, EVP_CHANGED);
  return 0;
}
