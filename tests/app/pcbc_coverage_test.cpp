// The automatic phase and baseline correction (BASELINE mode 2, "PcBc") on generated diffusion
// series whose lines cover from a tenth to nine tenths of the width, at three sizes, with few
// and many baseline terms, with and without a broad hump under the lines, through the
// program's road. In every case it leaves the baseline no worse than it found it and turns no
// line over; with 5 and 9 terms it does at least about as well as the ablative correction and
// the diffusion projection shows the generated components.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bruker_fixture.h"
#include "framework/commands/lib_command.h"
#include "framework/engine_fixture.h"

namespace {

using namespace bruker_test;

constexpr u64 kLines = 40;
constexpr f64 kSw = 8000.0;      // Hz
constexpr f64 kLineWidth = 3.0;  // Hz at half height
constexpr f64 kLineFree = 60.0;  // Hz from every line: where the residual baseline is measured
constexpr f64 kAmplitude = 3e4;   // the lines stand about 300 noise levels tall in the first spectrum
const std::vector<f64> kDiffusion = {1e-6, 2.6457513110645907e-6, 7e-6};  // cm^2/s, evenly in log D

// The rows of the program's VIZA line's trial grid (128 from 1e-8 to 2.5e-5 cm^2/s, evenly in
// log D) nearest the diffusion coefficients of the lines.
std::vector<u64> TrueComponents() {
  std::vector<u64> rows;
  for (f64 d : kDiffusion) rows.push_back(static_cast<u64>(std::lround(127 * std::log(d / 1e-8) / std::log(2500.0))));
  return rows;
}

struct Case {
  f64 coverage;
  u64 points;  // of each spectrum: TD, zero filled once
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return std::to_string(static_cast<int>(std::lround(100 * info.param.coverage))) + "percent_" +
         std::to_string(info.param.points) + "points";
}

// What one baseline line left on a series.
struct Outcome {
  std::vector<f64> residual;    // per block: rms of the real half at line-free points, noise levels
  std::vector<f64> integrals;   // per block and line: the real half summed over the line
  std::vector<u64> components;  // the projection's maxima above 5% of the largest, trial rows
  f64 Worst() const { return *std::max_element(residual.begin(), residual.end()); }
};

class PcBcCoverage : public BrukerRoadTest, public ::testing::WithParamInterface<Case> {
 protected:
  cVoData* Series() const { return context->dataRoot->FirstChild(); }

  // The generated folder: 16 gradient steps, the digital filter's delay from its table.
  void Generate(u64 seed) {
    options = {};
    options.folder = scratch / "series";
    options.blocks = 16;
    options.td = static_cast<u32>(GetParam().points);
    options.swHz = kSw;
    options.d20S = 0.1;
    options.groupDelayFromDecimation = true;
    options.groupDelay = 70.184;
    options.noiseSigma = 2000.0;
    options.seed = seed;
    options.lines = vizagen::EvenlySpreadLines(kLines, GetParam().coverage, kSw, kAmplitude, kLineWidth, kDiffusion);
    fs::remove_all(options.folder);
    truth = vizagen::WriteVizaFolder(options);
  }

  // The series imported and processed by the program's FID lines up to the baseline step, a
  // hump of 5% of the tallest line of the first spectrum added to every real half when asked
  // for, then the given baseline line (none for an empty one).
  void Process(bool hump, const std::string& baseline) {
    LibCommand(LC_CLOSE_DATA, context);
    context->dataRoot = new cVoData(0);
    const std::u16string path = Wide(options.folder / "ser");
    ASSERT_EQ(BrukerImport(context->dataRoot, path.c_str()), 0u);
    const std::string fid = engine_test::DefaultFidScript(0);
    ASSERT_EQ(RunScript(fid.substr(0, fid.find("#BASELINE"))), 0u);
    n = Series()->FirstChild()->points;
    if (hump) {
      const f64* first = Series()->FirstChild()->RowPointer(1);
      const f64 tallest = *std::max_element(first, first + n);
      for (cVoData* b = Series()->FirstChild(); b; b = b->NextSibling()) {
        f64* re = b->RowPointer(1);
        for (u64 k = 0; k < n; ++k) {
          const f64 x = (static_cast<f64>(k) - 0.45 * static_cast<f64>(n)) / (0.4 * static_cast<f64>(n));
          re[k] += 0.05 * tallest * std::exp(-x * x);
        }
      }
    }
    if (!baseline.empty()) {
      ASSERT_EQ(RunScript(baseline), 0u) << baseline;
    }
  }

  // The noise level of the processed spectra: the rms difference of the first real halves of
  // two series that differ only in their noise, over the root of 2.
  void FindNoiseLevel() {
    Generate(12);
    Process(false, "");
    const f64* other = Series()->FirstChild()->RowPointer(1);
    const std::vector<f64> first(other, other + n);
    Generate(11);
    Process(false, "");
    const f64* re = Series()->FirstChild()->RowPointer(1);
    f64 squares = 0;
    for (u64 k = 0; k < n; ++k) squares += (re[k] - first[k]) * (re[k] - first[k]);
    noiseLevel = std::sqrt(squares / static_cast<f64>(n) / 2.0);
    FindLineFreePoints();
  }

  f64 PointOf(const vizagen::Line& l) const { return static_cast<f64>(n) / 2 - l.offsetHz * static_cast<f64>(n) / kSw; }
  f64 Points(f64 hz) const { return hz * static_cast<f64>(n) / kSw; }

  // The points where the residual baseline is measured: at least kLineFree from every line,
  // and where the wings of the lines (Lorentzians of the first spectrum's tallest line, whose
  // height and half width are measured) add up to less than a noise level: the wings of a
  // crowded group of lines are signal, not baseline, however far they reach.
  void FindLineFreePoints() {
    const f64* re = Series()->FirstChild()->RowPointer(1);
    const u64 top = static_cast<u64>(std::max_element(re, re + n) - re);
    const u64 reach = static_cast<u64>(Points(kLineFree));
    const f64 floor = *std::min_element(re + top - reach, re + top + reach);
    const f64 height = re[top] - floor;
    u64 half = 0;
    while (re[top + half] - floor > height / 2) ++half;
    const f64 gamma = static_cast<f64>(half), peak = height / noiseLevel;
    lineFree.assign(n, true);
    for (u64 k = 0; k < n; ++k) {
      f64 wings = 0;
      for (const vizagen::Line& l : options.lines) {
        const f64 d = static_cast<f64>(k) - PointOf(l);
        if (std::fabs(d) < Points(kLineFree)) lineFree[k] = false;
        wings += peak * gamma * gamma / (gamma * gamma + d * d);
      }
      if (wings >= 1.0) lineFree[k] = false;
    }
  }

  // The rms of a block's real half at the line-free points, in noise levels: 1 where only
  // noise is left.
  f64 Residual(const cVoData* block) {
    const f64* re = block->RowPointer(1);
    f64 squares = 0;
    u64 count = 0;
    for (u64 k = 0; k < n; ++k) {
      if (!lineFree[k]) continue;
      squares += re[k] * re[k];
      ++count;
    }
    EXPECT_GT(count, n / 50) << "line-free points to measure on";
    return std::sqrt(squares / static_cast<f64>(count)) / noiseLevel;
  }

  // The series after a baseline line; with `viza`, its diffusion components after the VIZA line.
  Outcome Measure(bool hump, const std::string& baseline, bool viza) {
    Process(hump, baseline);
    Outcome o;
    for (const cVoData* b = Series()->FirstChild(); b; b = b->NextSibling()) {
      o.residual.push_back(Residual(b));
      const f64* re = b->RowPointer(1);
      for (const vizagen::Line& l : options.lines) {
        const i64 from = std::lround(PointOf(l) - Points(3 * kLineWidth)), to = std::lround(PointOf(l) + Points(3 * kLineWidth));
        f64 integral = 0;
        for (i64 k = from; k <= to; ++k) integral += re[k];
        o.integrals.push_back(integral);
      }
    }
    if (!viza) return o;
    EXPECT_EQ(RunScript(engine_test::DefaultVizaLine(0)), 0u);
    context->flags |= CTX_NO_SNAPSHOT | CTX_QUIET;
    EXPECT_EQ(RunScript(engine_test::QArrayLine(0, 3)), 0u);
    context->flags &= ~(CTX_NO_SNAPSHOT | CTX_QUIET);
    const f64* p = Series()->RowPointer(1);
    const u64 nD = Series()->points;
    const f64 top = *std::max_element(p, p + nD);
    for (u64 j = 0; j < nD; ++j)
      if ((j == 0 || p[j] > p[j - 1]) && (j + 1 == nD || p[j] >= p[j + 1]) && p[j] > 0.05 * top) o.components.push_back(j);
    return o;
  }

  vizagen::Options options;
  vizagen::Truth truth;
  u64 n = 0;
  f64 noiseLevel = 1.0;
  std::vector<bool> lineFree;
};

std::string PcBcLine(u64 coefficients) {
  return "#BASELINE, 2, 0, 1z0, , " + std::to_string(coefficients) + ", 1, 1\r\n";
}
const char kAblative[] = "#BASELINE, 1, 3, 1z0\r\n";


// The residual baseline is at most the uncorrected one and every line keeps a positive
// integral. With 5 and 9
// terms the residual is also at most the larger of 1.5 times the ablative correction's and 1.5
// noise levels, and the diffusion components are the generated ones to a step of the trial
// grid. A straight line (2 terms) cannot follow the dome that phasing leaves on these spectra:
// where it cannot, the whole series is left as it came.
TEST_P(PcBcCoverage, TakesOnlyTheBaseline) {
  const Case c = GetParam();
  FindNoiseLevel();
  const std::vector<u64> components = TrueComponents();
  for (bool hump : {false, true}) {
    SCOPED_TRACE(hump ? "with a hump" : "without a hump");
    const Outcome none = Measure(hump, "", false);
    const Outcome ablative = Measure(hump, kAblative, true);
    std::printf("%2.0f%% of %6llu points%s: residual baseline none %.2f, ablative %.2f", 100 * c.coverage,
                static_cast<unsigned long long>(c.points), hump ? " with a hump" : "", none.Worst(), ablative.Worst());
    for (u64 m : {2u, 5u, 9u}) {
      SCOPED_TRACE(PcBcLine(m));
      const Outcome pcbc = Measure(hump, PcBcLine(m), m > 2);
      std::printf(", PcBc %llu: %.2f", static_cast<unsigned long long>(m), pcbc.Worst());
      EXPECT_LE(pcbc.Worst(), none.Worst());
      // A line decayed into the noise in a block has no sign to keep.
      for (u64 i = 0; i < pcbc.integrals.size(); ++i) {
        if (truth.blocks[i / kLines].amplitudes[i % kLines] < 20 * options.noiseSigma) continue;
        EXPECT_GT(pcbc.integrals[i], 0.0) << "block " << i / kLines << ", line " << i % kLines;
      }
      if (m == 2) continue;
      EXPECT_LE(pcbc.Worst(), std::max(1.5 * ablative.Worst(), 1.5));
      ASSERT_EQ(pcbc.components.size(), components.size()) << ::testing::PrintToString(pcbc.components);
      for (u64 j = 0; j < components.size(); ++j)
        EXPECT_LE(std::abs(static_cast<i64>(pcbc.components[j]) - static_cast<i64>(components[j])), 1)
            << ::testing::PrintToString(pcbc.components) << ", ablative " << ::testing::PrintToString(ablative.components);
    }
    std::printf("\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, PcBcCoverage,
                         ::testing::Values(Case{0.10, 8192}, Case{0.25, 8192}, Case{0.45, 8192}, Case{0.60, 8192},
                                           Case{0.75, 8192}, Case{0.90, 8192}, Case{0.10, 32768}, Case{0.25, 32768},
                                           Case{0.45, 32768}, Case{0.60, 32768}, Case{0.75, 32768}, Case{0.90, 32768},
                                           Case{0.10, 131072}, Case{0.25, 131072}, Case{0.45, 131072},
                                           Case{0.60, 131072}, Case{0.75, 131072}, Case{0.90, 131072}),
                         CaseName);

}  // namespace
