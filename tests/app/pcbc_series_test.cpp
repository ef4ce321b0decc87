// The automatic phase and baseline correction (BASELINE mode 2, "PcBc") on generated diffusion
// series unlike those it was first tuned on: lines 1, 5 and 15 Hz wide, 25 to 150 Hz apart,
// over a fifth to nineteen twentieths of the width, the tallest 50 or 3000 noise levels, 8 to
// 32 blocks, 16384 and 65536 points, and the baselines met in practice: humps of a tenth and of
// three tenths of the tallest line before and after phasing, one that decays with the signal, a
// narrow one, ripples of 3 and 5 periods, a tilt, an offset and an error in the first point of
// the FIDs. Every case runs the program's road with the ablative correction and with PcBc of 5
// and of 9 terms, and holds PcBc to what a chemist may rely on everywhere:
// - a series is corrected as a whole or left as it came, never in part, and a series left as it
//   came is named in the report; the user is told (the notice flag) of every series left as it
//   came, corrected with fewer terms than asked for or whose phases stay, and of no other;
// - the baseline left is never above the uncorrected one, and no line tall in the step's input
//   (as the step tells a tall line: standing above the points three half widths to either
//   side) that stood upright there turns negative;
// and where the series can follow the baseline's shape to within 1.5 noise levels (reckoned from
// the shape alone) and the case names no limit:
// - the diffusion projection shows no component of a tenth of its top that neither the truth,
//   the ablative road nor the series without the added baseline shows;
// - where the ablative road finds the true components, PcBc finds them too, within three rows
//   of the trial grid, and leaves at most 1.5 times the ablative road's baseline (or 1.5 noise
//   levels).
// Each case prints its figures. PCBC_SERIES_SEED_SHIFT=k runs the cases on other noise (their
// seeds shifted by k), PCBC_SERIES_REPORTS=1 prints the step's report of each run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bruker_fixture.h"
#include "framework/commands/lib_command.h"
#include "framework/engine/evp.h"
#include "framework/engine_fixture.h"
#include "spectra/signal_regions.h"

namespace {

using namespace bruker_test;

constexpr f64 kSw = 8000.0;        // Hz
constexpr f64 kNoiseSigma = 2000;  // of each FID value
constexpr f64 kLineFreeHz = 60.0;  // where the residual baseline is measured: this far from every line
constexpr f64 kTall = 20.0;        // noise levels: a line this tall in a block must stay upright
// The diffusion coefficients of the lines, cm^2/s: three evenly in log D, or two far apart.
const std::vector<f64> kThree = {1e-6, 2.6457513110645907e-6, 7e-6}, kTwo = {2e-6, 1.4e-5};

enum class Shape { None, HumpBefore, HumpAfter, HumpDecaying, NarrowHump, Ripple, Tilt, Offset, FirstPoint };

struct SeriesCase {
  const char* name;
  f64 widthHz, spacingHz, coverage;
  f64 tallest;  // noise levels, the tallest line of the first spectrum
  u32 blocks, td;
  Shape shape = Shape::None;
  f64 size = 0.0;     // of the baseline, as a share of the tallest line (FirstPoint: of the first point)
  f64 periods = 0.0;  // of a ripple
  u32 components = 3;
  u64 seed = 5;
  // Where the series cannot reach what the ablative correction does, though the shape alone is
  // within it: why. Only the promises that hold everywhere are asserted there.
  const char* limit = nullptr;
  // Words both PcBc runs must say in their report (the reason a series is left as it came).
  const char* said = nullptr;
};

// The case's baseline shape at u (0 to 1 across the width), its largest value 1.
f64 PcBcSeriesShape(const SeriesCase& c, f64 u) {
  switch (c.shape) {
    case Shape::HumpBefore:
    case Shape::HumpAfter:
    case Shape::HumpDecaying: {
      const f64 x = (u - 0.45) / 0.4;
      return std::exp(-x * x);
    }
    case Shape::NarrowHump: {  // a quarter of the width at half height
      const f64 x = (u - 0.5) / 0.125;
      return std::exp(-std::log(2.0) * x * x);
    }
    case Shape::Ripple: return std::sin(2 * M_PI * c.periods * u + 0.3);
    case Shape::Tilt: return 2 * u - 1;
    case Shape::Offset: return 1.0;
    default: return 0.0;
  }
}

std::string CaseName(const ::testing::TestParamInfo<SeriesCase>& info) { return info.param.name; }

// The trial rows of the program's VIZA line (128 from 1e-8 to 2.5e-5 cm^2/s, evenly in log D).
f64 RowOf(f64 d) { return 127 * std::log(d / 1e-8) / std::log(2500.0); }

// The maxima of a projection above a share of its largest value, as trial rows.
std::vector<u64> Maxima(const f64* p, u64 n, f64 share) {
  const f64 top = *std::max_element(p, p + n);
  std::vector<u64> rows;
  for (u64 j = 0; j < n; ++j)
    if ((j == 0 || p[j] > p[j - 1]) && (j + 1 == n || p[j] >= p[j + 1]) && p[j] > share * top) rows.push_back(j);
  return rows;
}

bool Near(const std::vector<u64>& rows, f64 row, f64 within) {
  for (u64 r : rows)
    if (std::fabs(static_cast<f64>(r) - row) <= within) return true;
  return false;
}

// What one baseline line left on a series.
struct Outcome {
  std::vector<f64> residual;    // per block: rms of the real half at line-free points, noise levels
  std::vector<f64> centres;     // per block and line: the real half at the line's centre
  std::vector<f64> contrasts;   // ... less the mean of the points three half widths to either side
  std::vector<bool> changed;    // per block: whether the baseline step changed it
  std::vector<u64> components;  // maxima of the projection above 5% of the largest
  std::vector<u64> strong;      // ... above 10%
  u64 columns = 0;              // that the transform's signal search keeps in the first spectrum
  std::string report;
  bool notice = false;  // the step flagged its report for the user
  f64 Worst() const { return *std::max_element(residual.begin(), residual.end()); }
};

u64 gReportsSeen = 0;
std::string gBaselineReport;
bool gBaselineNotice = false;
u64 ReportCallback(u32 event, AppContext* context) {
  if (event != EV_TASK_REPORT) return 0;
  const auto* record = reinterpret_cast<const Evp*>(context->argument);
  if (record && record->id == EVP_BASELINE && record->report) gBaselineReport += record->report;
  if (record && record->id == EVP_BASELINE) gBaselineNotice = gBaselineNotice || (record->flags & EVP_NOTICE) != 0;
  ++gReportsSeen;
  return 0;
}

class PcBcSeries : public BrukerRoadTest, public ::testing::WithParamInterface<SeriesCase> {
 protected:
  void SetUp() override {
    BrukerRoadTest::SetUp();
    context->callback = ReportCallback;
    context->flags |= CTX_NO_SNAPSHOT;
  }

  cVoData* Series() const { return context->dataRoot->FirstChild(); }

  // The FID script of the program up to (not including) a task.
  static std::string FidScriptPart(const char* from, const char* to) {
    const std::string fid = engine_test::DefaultFidScript(0);
    const size_t a = from ? fid.find(from) : 0, b = to ? fid.find(to) : std::string::npos;
    return fid.substr(a, b == std::string::npos ? std::string::npos : b - a);
  }

  // A generated folder; a line's phase grows across the width (0.4 rad, plus 0.8 rad over it).
  vizagen::Options Folder(const std::vector<vizagen::Line>& lines, u32 blocks, u32 td, u64 seed,
                          const char* name) const {
    vizagen::Options o;
    o.folder = scratch / name;
    o.blocks = blocks;
    o.td = td;
    o.swHz = kSw;
    o.d20S = 0.1;
    o.groupDelayFromDecimation = true;
    o.groupDelay = 70.184;
    o.noiseSigma = kNoiseSigma;
    o.seed = seed;
    o.lines = lines;
    for (vizagen::Line& l : o.lines) l.phase = 0.4 + 0.8 * l.offsetHz / kSw;
    return o;
  }

  // Imports a folder and runs the FID lines up to the phase correction, the first point of
  // every FID changed by `firstPoint` before the Fourier transform.
  void ImportAndTransform(const vizagen::Options& o, f64 firstPoint) {
    LibCommand(LC_CLOSE_DATA, context);
    context->dataRoot = new cVoData(0);
    const std::u16string path = Wide(o.folder / "ser");
    ASSERT_EQ(BrukerImport(context->dataRoot, path.c_str()), 0u);
    ASSERT_EQ(RunScript(FidScriptPart(nullptr, "#FOURIER")), 0u);
    if (firstPoint != 0.0)
      for (cVoData* b = Series()->FirstChild(); b; b = b->NextSibling()) {
        b->RowPointer(1)[0] *= 1.0 + firstPoint;
        b->RowPointer(2)[0] *= 1.0 + firstPoint;
      }
    ASSERT_EQ(RunScript(FidScriptPart("#FOURIER", "#PHASING")), 0u);
  }

  // The tallest line of a processed single-line spectrum per unit amplitude over the noise of
  // the spectra per unit noise of the FIDs, and its half width at half height in points: the
  // same for every case of a line width and size.
  struct Calibration {
    f64 gain, halfWidth;
  };
  Calibration Calibrate(f64 widthHz, u32 td) {
    static std::map<std::pair<f64, u32>, Calibration> known;
    const auto key = std::make_pair(widthHz, td);
    if (auto it = known.find(key); it != known.end()) return it->second;
    const std::vector<vizagen::Line> one = {{0.0, 1e6, widthHz, 1e-6, 0.0}};
    std::vector<f64> first[2];
    for (u64 seed : {1u, 2u}) {
      vizagen::Options o = Folder(one, 2, td, seed, "calibration");
      o.lines[0].phase = 0.0;
      fs::remove_all(o.folder);
      vizagen::WriteVizaFolder(o);
      ImportAndTransform(o, 0.0);
      const f64* re = Series()->FirstChild()->RowPointer(1);
      first[seed - 1].assign(re, re + Series()->FirstChild()->points);
    }
    const u64 n = first[0].size();
    f64 squares = 0;
    for (u64 k = 0; k < n; ++k) squares += (first[0][k] - first[1][k]) * (first[0][k] - first[1][k]);
    const f64 noise = std::sqrt(squares / static_cast<f64>(n) / 2.0);
    const u64 top = static_cast<u64>(std::max_element(first[0].begin(), first[0].end()) - first[0].begin());
    u64 half = 0;
    while (first[0][top + half] > first[0][top] / 2) ++half;
    const Calibration c{first[0][top] / noise / (1e6 / kNoiseSigma), static_cast<f64>(half)};
    return known[key] = c;
  }

  // The case's lines: evenly spread, heights falling from the tallest to a tenth of it in a
  // fixed pattern, so that neighbours differ.
  std::vector<vizagen::Line> Lines(const SeriesCase& c, f64 gain) const {
    const u64 count = static_cast<u64>(c.coverage * kSw / c.spacingHz) + 1;
    const f64 amplitude = c.tallest * kNoiseSigma / gain;
    std::vector<vizagen::Line> lines =
        vizagen::EvenlySpreadLines(count, c.coverage, kSw, amplitude, c.widthHz, c.components == 2 ? kTwo : kThree);
    for (u64 k = 0; k < count; ++k) lines[k].amplitude *= std::pow(10.0, -static_cast<f64>((k * 7) % 11) / 10.0);
    return lines;
  }

  // Adds the case's baseline to every block's real half. `before`: the shapes that come before
  // the phase correction, otherwise those after it.
  void AddBaseline(const SeriesCase& c, bool before) {
    const bool now = before ? c.shape == Shape::HumpBefore
                            : c.shape != Shape::HumpBefore && c.shape != Shape::FirstPoint && c.shape != Shape::None;
    if (!now) return;
    const f64* first = Series()->FirstChild()->RowPointer(1);
    const f64 height = c.size * *std::max_element(first, first + n);
    u64 b = 0;
    for (cVoData* block = Series()->FirstChild(); block; block = block->NextSibling(), ++b) {
      f64* re = block->RowPointer(1);
      const f64 decay = c.shape == Shape::HumpDecaying ? SignalShare(b) : 1.0;
      for (u64 k = 0; k < n; ++k)
        re[k] += height * decay * PcBcSeriesShape(c, static_cast<f64>(k) / static_cast<f64>(n));
    }
  }
  // The signal of block b over that of the first block.
  f64 SignalShare(u64 b) const {
    f64 now = 0, first = 0;
    for (u64 k = 0; k < truth.lines.size(); ++k) {
      now += truth.blocks[b].amplitudes[k];
      first += truth.blocks[0].amplitudes[k];
    }
    return now / first;
  }

  f64 PointOf(const vizagen::Line& l) const { return static_cast<f64>(n) / 2 - l.offsetHz * static_cast<f64>(n) / kSw; }
  f64 Points(f64 hz) const { return hz * static_cast<f64>(n) / kSw; }
  // A line's height in block b, in noise levels.
  f64 HeightOf(u64 line, u64 b) const { return truth.blocks[b].amplitudes[line] / kNoiseSigma * gain; }

  // The noise level of the processed spectra (the rms difference of the first real halves of
  // two series that differ only in their noise, over the root of 2), and the points where the
  // residual baseline is measured: far from every line, where the lines' wings (Lorentzians
  // of the calibrated half width) add up to less than a noise level in the first block.
  void Prepare(SeriesCase& c) {
    if (const char* shift = std::getenv("PCBC_SERIES_SEED_SHIFT")) c.seed += std::strtoull(shift, nullptr, 10);
    const Calibration cal = Calibrate(c.widthHz, c.td);
    gain = cal.gain;
    const std::vector<vizagen::Line> lines = Lines(c, gain);
    std::vector<f64> twin[2];
    for (u64 i = 0; i < 2; ++i) {
      const vizagen::Options o = Folder(lines, 2, c.td, c.seed + 100 * (i + 1), "twin");
      fs::remove_all(o.folder);
      vizagen::WriteVizaFolder(o);
      ImportAndTransform(o, 0.0);
      const f64* re = Series()->FirstChild()->RowPointer(1);
      twin[i].assign(re, re + Series()->FirstChild()->points);
    }
    n = twin[0].size();
    f64 squares = 0;
    for (u64 k = 0; k < n; ++k) squares += (twin[0][k] - twin[1][k]) * (twin[0][k] - twin[1][k]);
    noiseLevel = std::sqrt(squares / static_cast<f64>(n) / 2.0);
    options = Folder(lines, c.blocks, c.td, c.seed, "series");
    fs::remove_all(options.folder);
    truth = vizagen::WriteVizaFolder(options);
    const f64 gamma = Calibrate(c.widthHz, c.td).halfWidth;
    halfWidth = gamma;
    lineFree.assign(n, true);
    for (u64 k = 0; k < n; ++k) {
      f64 wings = 0;
      for (u64 j = 0; j < lines.size(); ++j) {
        const f64 d = static_cast<f64>(k) - PointOf(truth.lines[j]);
        if (std::fabs(d) < std::max(Points(kLineFreeHz), 10 * gamma)) lineFree[k] = false;
        wings += HeightOf(j, 0) * gamma * gamma / (gamma * gamma + d * d);
      }
      if (wings >= 1.0) lineFree[k] = false;
    }
    measured = static_cast<u64>(std::count(lineFree.begin(), lineFree.end(), true));
  }

  f64 Residual(const cVoData* block) const {
    const f64* re = block->RowPointer(1);
    f64 squares = 0;
    for (u64 k = 0; k < n; ++k)
      if (lineFree[k]) squares += re[k] * re[k];
    return measured ? std::sqrt(squares / static_cast<f64>(measured)) / noiseLevel : 0.0;
  }

  // The series through the road with the case's baseline and a baseline line (none when
  // empty); with `viza`, its diffusion components after the VIZA line.
  Outcome Measure(const SeriesCase& c, const std::string& baseline, bool viza) {
    ImportAndTransform(options, c.shape == Shape::FirstPoint ? c.size : 0.0);
    AddBaseline(c, true);
    EXPECT_EQ(RunScript(FidScriptPart("#PHASING", "#BASELINE")), 0u);
    AddBaseline(c, false);
    std::vector<std::vector<f64>> before;
    for (const cVoData* b = Series()->FirstChild(); b; b = b->NextSibling())
      before.emplace_back(b->RowPointer(1), b->RowPointer(1) + 2 * b->points);
    gBaselineReport.clear();
    gBaselineNotice = false;
    if (!baseline.empty()) {
      EXPECT_EQ(RunScript(baseline), 0u) << baseline;
    }
    Outcome o;
    o.report = gBaselineReport;
    o.notice = gBaselineNotice;
    u64 b = 0;
    for (const cVoData* block = Series()->FirstChild(); block; block = block->NextSibling(), ++b) {
      o.residual.push_back(Residual(block));
      o.changed.push_back(!std::equal(before[b].begin(), before[b].end(), block->RowPointer(1)));
      const f64* re = block->RowPointer(1);
      const i64 d = std::max<i64>(2, std::lround(3 * halfWidth));
      for (const vizagen::Line& l : options.lines) {
        const i64 at = std::lround(PointOf(l));
        o.centres.push_back(re[at]);
        o.contrasts.push_back(at >= d && at + d < static_cast<i64>(n) ? re[at] - 0.5 * (re[at - d] + re[at + d]) : 0.0);
      }
    }
    if (!viza) return o;
    const cVoData* first = Series()->FirstChild();
    std::vector<u32> columns(first->points);
    EXPECT_EQ(SArrFindSignalRegions(first->points, first->RowPointer(1), columns.data(), 0, 0.0, 0), 0u);
    o.columns = static_cast<u64>(std::count(columns.begin(), columns.end(), 1u));
    EXPECT_EQ(RunScript(engine_test::DefaultVizaLine(0)), 0u);
    context->flags |= CTX_QUIET;
    EXPECT_EQ(RunScript(engine_test::QArrayLine(0, 3)), 0u);
    context->flags &= ~CTX_QUIET;
    const f64* p = Series()->RowPointer(1);
    o.components = Maxima(p, Series()->points, 0.05);
    o.strong = Maxima(p, Series()->points, 0.10);
    return o;
  }

  bool FindsTheTruth(const Outcome& o) const {
    for (f64 d : Diffusions())
      if (!Near(o.components, RowOf(d), 3)) return false;
    return true;
  }
  std::vector<f64> Diffusions() const {
    std::vector<f64> d;
    for (const vizagen::Line& l : options.lines)
      if (std::find(d.begin(), d.end(), l.diffusion) == d.end()) d.push_back(l.diffusion);
    return d;
  }

  vizagen::Options options;
  vizagen::Truth truth;
  u64 n = 0, measured = 0;
  f64 noiseLevel = 1.0, gain = 1.0, halfWidth = 1.0;
  std::vector<bool> lineFree;
};

std::string PcBcLine(u64 coefficients) {
  return "#BASELINE, 2, 0, 1z0, , " + std::to_string(coefficients) + ", 1, 1\r\n";
}
const char kAblative[] = "#BASELINE, 1, 3, 1z0\r\n";

// The rms of what the best series of k Chebyshev terms leaves of the case's baseline shape over
// the width, in noise levels: a shape beyond what the series can follow (a ripple of several
// periods, a narrow hump) stays in part whatever the correction does.
f64 BeyondTheSeries(const SeriesCase& c, u64 k) {
  constexpr u64 kGrid = 2048;
  std::vector<std::vector<f64>> basis(k, std::vector<f64>(kGrid));
  std::vector<f64> left(kGrid);
  for (u64 i = 0; i < kGrid; ++i) {
    const f64 u = (static_cast<f64>(i) + 0.5) / kGrid, x = 2 * u - 1;
    for (u64 j = 0; j < k; ++j) basis[j][i] = j == 0 ? 1 : j == 1 ? x : 2 * x * basis[j - 1][i] - basis[j - 2][i];
    left[i] = c.shape == Shape::FirstPoint || c.shape == Shape::None ? 0.0 : PcBcSeriesShape(c, u);
  }
  // Gram-Schmidt: the shape less its projection on each orthonormalised term.
  for (u64 j = 0; j < k; ++j) {
    for (u64 m = 0; m < j; ++m) {
      f64 dot = 0;
      for (u64 i = 0; i < kGrid; ++i) dot += basis[j][i] * basis[m][i];
      for (u64 i = 0; i < kGrid; ++i) basis[j][i] -= dot * basis[m][i];
    }
    f64 norm = 0;
    for (f64 v : basis[j]) norm += v * v;
    for (f64& v : basis[j]) v /= std::sqrt(norm);
    f64 dot = 0;
    for (u64 i = 0; i < kGrid; ++i) dot += left[i] * basis[j][i];
    for (u64 i = 0; i < kGrid; ++i) left[i] -= dot * basis[j][i];
  }
  f64 squares = 0;
  for (f64 v : left) squares += v * v;
  return c.size * c.tallest * std::sqrt(squares / kGrid);
}

TEST_P(PcBcSeries, CorrectsTheWholeSeriesOrKeepsItAndSaysSo) {
  SeriesCase c = GetParam();
  Prepare(c);
  const Outcome none = Measure(c, "", false);
  const Outcome ablative = Measure(c, kAblative, true);
  // The components the series itself shows, without the baseline the case adds and without a
  // baseline step: where the lines are weak the transform finds components of the noise too.
  SeriesCase bare = c;
  bare.shape = Shape::None;
  const Outcome clean = Measure(bare, "", true);
  const bool ablativeFinds = FindsTheTruth(ablative);
  const bool measurable = measured > n / 200;
  char text[512];
  std::snprintf(text, sizeof text, "%-44s %6llu line-free points; residual none %6.2f, ablative %6.2f%s (%llu columns)",
                c.name, static_cast<unsigned long long>(measured), none.Worst(), ablative.Worst(),
                ablativeFinds ? "" : " (misses)", static_cast<unsigned long long>(ablative.columns));
  std::string summary = text;
  if (std::getenv("PCBC_SERIES_REPORTS")) summary += " [noise level " + std::to_string(noiseLevel) + "]";
  for (u64 m : {5u, 9u}) {
    SCOPED_TRACE(PcBcLine(m));
    const Outcome pcbc = Measure(c, PcBcLine(m), true);
    const u64 changed = static_cast<u64>(std::count(pcbc.changed.begin(), pcbc.changed.end(), true));
    const bool kept = changed == 0;
    // The terms the correction used (fewer than asked for where the report gives its reason).
    u64 used = m;
    if (const size_t at = pcbc.report.find("baseline of "); at != std::string::npos)
      used = std::strtoull(pcbc.report.c_str() + at + 12, nullptr, 10);
    const bool beyond = BeyondTheSeries(c, used) > 1.5;
    // Tall centres upright in the step's input that it turned negative, and of those the ones
    // the ablative road keeps upright too. A centre is tall in a block where it stands kTall
    // noise levels above the points three half widths to either side in the step's input, as
    // the step itself tells a tall line.
    u64 turned = 0, ablativeKeeps = 0;
    for (u64 i = 0; i < pcbc.centres.size(); ++i) {
      const u64 b = i / options.lines.size(), line = i % options.lines.size();
      if (HeightOf(line, b) < kTall || none.contrasts[i] < kTall * noiseLevel) continue;
      if (none.centres[i] <= 0 || pcbc.centres[i] > 0.0) continue;
      ++turned;
      if (ablative.centres[i] > 0) ++ablativeKeeps;
    }
    std::snprintf(text, sizeof text, ", PcBc %llu: %6.2f%s%s", static_cast<unsigned long long>(m), pcbc.Worst(),
                  kept        ? " kept"
                  : used == m ? ""
                              : (" with " + std::to_string(used)).c_str(),
                  beyond ? " (beyond)" : "");
    summary += text;
    if (turned) summary += " turned " + std::to_string(turned) + " (" + std::to_string(ablativeKeeps) + ")";
    summary += " (" + std::to_string(pcbc.columns) + " columns)";
    if (std::getenv("PCBC_SERIES_REPORTS")) summary += " [" + pcbc.report + "]";
    // One decision for the whole series, and a series left as it came is named in the report.
    EXPECT_TRUE(changed == 0 || changed == pcbc.changed.size()) << changed << " blocks changed\n" << pcbc.report;
    if (kept) {
      EXPECT_NE(pcbc.report.find("left as they came"), std::string::npos) << pcbc.report;
    }
    // Never worse than no correction.
    if (measurable) {
      EXPECT_LE(pcbc.Worst(), none.Worst() * 1.0001 + 1e-9);
    }
    EXPECT_EQ(turned, 0u) << "tall line centres turned negative that were upright in the step's input ("
                          << ablativeKeeps << " that the ablative road keeps upright)\n"
                          << pcbc.report;
    // The user hears of every series left as it came, corrected with fewer terms than asked for
    // or whose phases were left as they were, and of nothing else.
    const bool phasesKept = pcbc.report.find("phases left as they were") != std::string::npos;
    EXPECT_EQ(pcbc.notice, kept || used != m || phasesKept) << pcbc.report;
    if (c.said) {
      EXPECT_NE(pcbc.report.find(c.said), std::string::npos) << pcbc.report;
    }
    // The transform finds the lines' columns as it does after the ablative correction.
    EXPECT_GE(2 * pcbc.columns, ablative.columns);
    // A series left as it came is the uncorrected road; one corrected within the series' reach
    // adds no component and does about as well as the ablative correction.
    if (kept || beyond || c.limit) continue;
    for (u64 row : pcbc.strong) {
      bool known = Near(ablative.strong, static_cast<f64>(row), 3) || Near(clean.strong, static_cast<f64>(row), 3);
      for (f64 d : Diffusions()) known = known || std::fabs(static_cast<f64>(row) - RowOf(d)) <= 3;
      EXPECT_TRUE(known) << "a component at row " << row << " that neither the truth, the ablative road nor the series "
                         << "without its baseline has: " << ::testing::PrintToString(pcbc.strong) << ", ablative "
                         << ::testing::PrintToString(ablative.strong) << ", without "
                         << ::testing::PrintToString(clean.strong);
    }
    if (!ablativeFinds) continue;
    EXPECT_TRUE(FindsTheTruth(pcbc)) << ::testing::PrintToString(pcbc.components) << ", ablative "
                                     << ::testing::PrintToString(ablative.components);
    if (measurable) {
      EXPECT_LE(pcbc.Worst(), std::max(1.5 * ablative.Worst(), 1.5)) << pcbc.report;
    }
  }
  if (c.limit) summary += std::string(" (limit: ") + c.limit + ")";
  std::printf("%s\n", summary.c_str());
}

// Every width, spacing, coverage, height, count of blocks, size and shape of the baseline
// takes part, each in several combinations; a few rows are the series of measured faults.
INSTANTIATE_TEST_SUITE_P(
    Generated, PcBcSeries,
    ::testing::Values(
        SeriesCase{"plain_1Hz_every100_50pct", 1, 100, 0.50, 3000, 8, 16384, Shape::None, 0.0, 0, 3, 11},
        SeriesCase{"plain_1Hz_every25_95pct_weak", 1, 25, 0.95, 50, 32, 65536, Shape::None, 0.0, 0, 3, 18},
        SeriesCase{"plain_15Hz_every150_85pct", 15, 150, 0.85, 3000, 32, 65536, Shape::None, 0.0, 0, 3, 25},
        SeriesCase{"plain_5Hz_every150_95pct", 5, 150, 0.95, 3000, 8, 16384, Shape::None, 0.0, 0, 3, 32},
        SeriesCase{"plain_15Hz_every100_30pct_weak", 15, 100, 0.30, 50, 8, 16384, Shape::None, 0.0, 0, 3, 39},
        SeriesCase{"hump10before_5Hz_every60_40pct_16blocks", 5, 60, 0.40, 3000, 16, 16384, Shape::HumpBefore, 0.10, 0,
                   2, 46},
        SeriesCase{"hump10before_5Hz_every80_40pct_16blocks_300", 5, 80, 0.40, 300, 16, 32768, Shape::HumpBefore, 0.10,
                   0, 2, 193},
        SeriesCase{"hump10before_15Hz_every50_60pct_weak", 15, 50, 0.60, 50, 8, 65536, Shape::HumpBefore, 0.10, 0, 3,
                   53},
        SeriesCase{"hump10after_5Hz_every60_40pct", 5, 60, 0.40, 3000, 8, 16384, Shape::HumpAfter, 0.10, 0, 3, 60},
        SeriesCase{"hump10after_5Hz_every25_20pct_32blocks", 5, 25, 0.20, 3000, 32, 16384, Shape::HumpAfter, 0.10, 0, 3,
                   67,
                   "the top of the hump lies under a dense group of lines over a fifth of the width, which the series "
                   "bridges"},
        SeriesCase{"hump30before_1Hz_every100_50pct", 1, 100, 0.50, 3000, 8, 65536, Shape::HumpBefore, 0.30, 0, 3, 74},
        SeriesCase{"hump30before_15Hz_every100_30pct_weak", 15, 100, 0.30, 50, 32, 16384, Shape::HumpBefore, 0.30, 0, 3,
                   81},
        SeriesCase{"hump30after_1Hz_every25_95pct", 1, 25, 0.95, 3000, 8, 16384, Shape::HumpAfter, 0.30, 0, 3, 88},
        SeriesCase{"hump30after_1Hz_every100_75pct_weak", 1, 100, 0.75, 50, 8, 16384, Shape::HumpAfter, 0.30, 0, 3, 95},
        SeriesCase{"humpdecaying_15Hz_every50_60pct", 15, 50, 0.60, 3000, 8, 16384, Shape::HumpDecaying, 0.10, 0, 3,
                   102},
        SeriesCase{"humpdecaying_1Hz_every100_50pct_32blocks", 1, 100, 0.50, 3000, 32, 65536, Shape::HumpDecaying, 0.30,
                   0, 3, 109},
        SeriesCase{"narrowhump10_1Hz_every100_75pct", 1, 100, 0.75, 3000, 8, 65536, Shape::NarrowHump, 0.10, 0, 3, 116},
        SeriesCase{"ripple3_5Hz_every25_20pct", 5, 25, 0.20, 3000, 8, 16384, Shape::Ripple, 0.005, 3, 3, 123},
        SeriesCase{"ripple3_1Hz_every100_75pct", 1, 100, 0.75, 3000, 8, 65536, Shape::Ripple, 0.005, 3, 3, 130},
        SeriesCase{"ripple5_1Hz_every100_75pct", 1, 100, 0.75, 3000, 8, 16384, Shape::Ripple, 0.005, 5, 3, 137},
        SeriesCase{"ripple5_5Hz_every60_40pct_weak", 5, 60, 0.40, 50, 8, 16384, Shape::Ripple, 0.05, 5, 3, 144},
        SeriesCase{"tilt_5Hz_every150_95pct_32blocks", 5, 150, 0.95, 3000, 32, 16384, Shape::Tilt, 0.02, 0, 3, 151},
        SeriesCase{"tilt_15Hz_every150_85pct_weak", 15, 150, 0.85, 50, 8, 16384, Shape::Tilt, 0.10, 0, 3, 158},
        SeriesCase{"offset_15Hz_every100_30pct", 15, 100, 0.30, 3000, 8, 65536, Shape::Offset, 0.02, 0, 3, 165},
        SeriesCase{"offset_1Hz_every25_95pct", 1, 25, 0.95, 3000, 8, 16384, Shape::Offset, 0.02, 0, 3, 172,
                   "lines every 25 Hz over 95% of the width: the width free of lines is the two ends, and the valleys "
                   "between the lines hold their wings"},
        SeriesCase{"firstpoint_5Hz_every60_40pct", 5, 60, 0.40, 3000, 8, 16384, Shape::FirstPoint, 1.0, 0, 3, 179},
        SeriesCase{"crowded_15Hz_every75_85pct_32blocks", 15, 75, 0.85, 3000, 32, 16384, Shape::None, 0.0, 0, 3, 200,
                   nullptr, "left as they came, as their lines cover the width"},
        SeriesCase{"firstpoint_15Hz_every50_60pct_32blocks", 15, 50, 0.60, 3000, 32, 16384, Shape::FirstPoint, 1.0, 0,
                   3, 186}),
    CaseName);

}  // namespace
