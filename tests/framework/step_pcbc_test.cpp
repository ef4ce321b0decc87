// The automatic phase and baseline correction (BASELINE mode 2, "PcBc") on spectra as full of
// lines as a real proton spectrum: it takes the baseline away and nothing of the lines, leaves
// a baseline within three noise levels of zero alone, and gives the diffusion components of
// the default (ablative) road.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "framework/data/snapshots.h"
#include "spectra/phasing.h"
#include "tests/spectra/noise.h"

namespace {

using namespace engine_test;

struct Lorentzian {
  f64 centre, halfWidth, height;  // points, points, noise levels
};

// 44 lines in four groups that together span 45% of the n points, heights 100 to 1000 (times
// the noise), 1.5 to 3 points wide at half height.
std::vector<Lorentzian> CrowdedLines(u64 n) {
  const f64 groups[][2] = {{0.08, 0.20}, {0.30, 0.42}, {0.55, 0.66}, {0.75, 0.85}};
  std::vector<Lorentzian> lines;
  u64 k = 0;
  for (const auto& g : groups)
    for (u64 j = 0; j < 11; ++j, ++k)
      lines.push_back({(g[0] + (g[1] - g[0]) * f64(j) / 10.0) * f64(n), 1.5 + 0.5 * f64(k % 4),
                       100.0 * std::pow(10.0, f64((k * 7) % 11) / 10.0)});
  return lines;
}

// Both halves of the lines, upright.
std::vector<f64> LineSpectrum(u64 n, const std::vector<Lorentzian>& lines) {
  std::vector<f64> s(2 * n, 0.0);
  for (const Lorentzian& l : lines)
    for (u64 k = 0; k < n; ++k) {
      const f64 d = f64(k) - l.centre, q = l.halfWidth * l.halfWidth + d * d;
      s[k] += l.height * l.halfWidth * l.halfWidth / q;
      s[n + k] -= l.height * l.halfWidth * d / q;
    }
  return s;
}

// The lines with a baseline offset + slope x (x from -1 to 1 across the points) on the real
// half and noise of level 1 on both halves.
std::vector<f64> WithBaseline(const std::vector<f64>& lines, f64 offset, f64 slope, u64 seed) {
  const u64 n = lines.size() / 2;
  std::vector<f64> s = lines;
  spectra_test::Noise noise(seed);
  for (u64 k = 0; k < n; ++k) {
    s[k] += offset + slope * (2.0 * f64(k) / f64(n) - 1.0) + noise.Normal(1.0);
    s[n + k] += noise.Normal(1.0);
  }
  return s;
}

class PcBc : public EngineTest {
 protected:
  // A set whose blocks hold the given spectra (both halves each).
  void Load(const std::vector<std::vector<f64>>& spectra) {
    vo::CloseData(context);
    context->dataRoot = new cVoData(0);
    auto* set = new cVoData(0);
    context->dataRoot->AddChild(set);
    for (const std::vector<f64>& s : spectra) {
      const u64 n = s.size() / 2;
      set->AddChild(NewBlock(
          n, DATA_SPECTRUM, [](u64 i) { return f64(i); }, [&](u64 i) { return s[i]; },
          [&](u64 i) { return s[n + i]; }));
    }
  }
  std::vector<f64> Real(u64 block) const {
    const cVoData* b = Set(0)->ChildAt(block);
    return std::vector<f64>(b->RowPointer(1), b->RowPointer(1) + b->points);
  }
};

// What the program writes for the phase correction and each baseline mode.
const char kPhasing[] = "#PHASING, 1, 3, 1z0\r\n";
const char kAblative[] = "#BASELINE, 1, 3, 1z0\r\n";
const char kPcBc[] = "#BASELINE, 2, 0, 1z0, , 5, 1, 1\r\n";

// A baseline that stays within three noise levels of zero is left alone, every value as it
// was, a crowded spectrum's too; one beyond is taken away, and only the baseline: away from
// the lines the spectrum comes back to its noise about the true lines. A series has at least
// two terms: one coefficient asked for still fits a straight line.
TEST_F(PcBc, OnlyABaselineBeyondThreeNoiseLevelsIsTakenAway) {
  constexpr u64 n = 4096;
  const std::vector<Lorentzian> few = {{700, 3, 100}, {1900, 2, 60}, {3100, 3, 80}}, crowded = CrowdedLines(n);
  const struct {
    const char* what;
    const std::vector<Lorentzian>& lines;
    f64 offset, slope;
    u64 coefficients;
    bool removed;
  } cases[] = {
      {"flat", few, 0.0, 0.0, 5, false},
      {"crowded and flat", crowded, 0.0, 0.0, 5, false},
      {"an offset of 2.5 noise levels", few, 2.5, 0.0, 5, false},
      {"a slope to 2.5 noise levels", few, 0.0, 2.5, 5, false},
      {"an offset of 3.5 noise levels", few, 3.5, 0.0, 5, true},
      {"a slope to 3.5 noise levels", few, 0.0, 3.5, 5, true},
      {"a slope to 8 noise levels, one coefficient asked for", few, 0.0, 8.0, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Lorentzian>& lines = c.lines;
    const std::vector<f64> truth = LineSpectrum(n, lines);
    const std::vector<f64> given = WithBaseline(truth, c.offset, c.slope, 3);
    Load({given});
    const std::string line = "#BASELINE, 2, 0, 1z0, , " + std::to_string(c.coefficients) + ", 0, 1\r\n";
    ASSERT_EQ(RunScript(line.c_str()), 0u);
    const cVoData* block = Set(0)->FirstChild();
    const std::vector<f64> after(block->RowPointer(1), block->RowPointer(1) + 2 * n);
    if (!c.removed) {
      EXPECT_EQ(after, given);
      continue;
    }
    f64 sum = 0, squares = 0;
    u64 count = 0;
    for (u64 k = 0; k < n; ++k) {
      bool free = true;
      for (const Lorentzian& l : lines) free = free && std::fabs(f64(k) - l.centre) >= 40 * l.halfWidth;
      if (!free) continue;
      sum += after[k] - truth[k];
      squares += (after[k] - truth[k]) * (after[k] - truth[k]);
      ++count;
    }
    EXPECT_NEAR(sum / f64(count), 0.0, 0.1) << "mean of the real half away from the lines";
    EXPECT_LT(std::sqrt(squares / f64(count)), 1.1) << "rms of the real half away from the lines";
  }
}

// A straight line cannot follow a dome: taken away, it would take more than the baseline at the
// ends and leave most of it in the middle. The whole series keeps every value, and the report
// says why; the task carries the notice the program shows. Three terms follow the dome: it is
// taken away from every block, and nothing is noticed.
TEST_F(PcBc, ASeriesTheTermsCannotFollowIsLeftAsItCameAndSaysWhy) {
  constexpr u64 n = 4096;
  const std::vector<f64> lines = LineSpectrum(n, {{1000, 3, 100}, {2600, 2, 80}});
  std::vector<std::vector<f64>> blocks;
  for (u64 b = 0; b < 3; ++b) {
    std::vector<f64> s = WithBaseline(lines, 0.0, 0.0, 10 + b);
    for (u64 k = 0; k < n; ++k) {
      const f64 x = 2.0 * f64(k) / f64(n) - 1.0;
      s[k] += 40.0 * (1.0 - x * x);
    }
    blocks.push_back(s);
  }
  Load(blocks);
  ASSERT_EQ(RunScript("#BASELINE, 2, 0, 1z0, , 2, 0, 1\r\n"), 0u);
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_NE(recorder.reports[0].text.find(" Spectra of 4096 points: left as they came, as a baseline of 2 terms cannot "
                                          "follow the shape of theirs: it would take only "),
            std::string::npos)
      << recorder.reports[0].text;
  EXPECT_NE(recorder.reports[0].flags & EVP_NOTICE, 0u);
  for (u64 b = 0; b < 3; ++b) EXPECT_EQ(Real(b), std::vector<f64>(blocks[b].begin(), blocks[b].begin() + n)) << b;
  Load(blocks);
  ASSERT_EQ(RunScript("#BASELINE, 2, 0, 1z0, , 3, 0, 1\r\n"), 0u);
  EXPECT_NE(recorder.reports[0].text.find(" Spectra of 4096 points: corrected with a baseline of 3 terms\n"), std::string::npos)
      << recorder.reports[0].text;
  EXPECT_EQ(recorder.reports[0].flags & EVP_NOTICE, 0u);
  for (u64 b = 0; b < 3; ++b) EXPECT_LT(std::fabs(Real(b)[n / 2] - blocks[b][n / 2] + 40.0), 2.0) << b;
}

// A diffusion series whose strong spectra carry a dome that decays with them, under a tilt that
// stays: a straight line follows the tilt of the weak spectra and not the dome of the strong
// ones. Every spectrum is treated alike, all corrected or all left as they came, never some of
// each: a step between neighbours is a decay no component of the sample has.
TEST_F(PcBc, EverySpectrumOfASeriesIsTreatedAlike) {
  constexpr u64 n = 4096, blocks = 8;
  const std::vector<f64> lines = LineSpectrum(n, {{1000, 3, 400}, {2600, 2, 300}});
  std::vector<std::vector<f64>> series;
  for (u64 b = 0; b < blocks; ++b) {
    const f64 share = std::exp(-0.6 * f64(b));
    std::vector<f64> s = WithBaseline(lines, 0.0, 0.0, 30 + b);
    for (u64 k = 0; k < 2 * n; ++k) s[k] = (k < n ? s[k] * share : s[k] * share);
    for (u64 k = 0; k < n; ++k) {
      const f64 x = 2.0 * f64(k) / f64(n) - 1.0;
      s[k] += 60.0 * share * (1.0 - x * x) + 12.0 * x;
    }
    series.push_back(s);
  }
  for (u64 coefficients : {2u, 3u, 5u}) {
    SCOPED_TRACE(coefficients);
    Load(series);
    const std::string line = "#BASELINE, 2, 0, 1z0, , " + std::to_string(coefficients) + ", 0, 1\r\n";
    ASSERT_EQ(RunScript(line.c_str()), 0u);
    u64 changed = 0;
    for (u64 b = 0; b < blocks; ++b) changed += Real(b) != std::vector<f64>(series[b].begin(), series[b].begin() + n);
    EXPECT_TRUE(changed == 0 || changed == blocks) << changed << " of " << blocks << " changed\n" << recorder.reports[0].text;
    EXPECT_EQ(changed == 0, recorder.reports[0].text.find("left as they came") != std::string::npos)
        << recorder.reports[0].text;
  }
}

// A spectrum without lines has nothing to turn the phases by: they stay 0, and a constant
// baseline goes from both halves, with or without noise. Phases estimated on the noise would
// turn the constant into a wave across the width.
TEST_F(PcBc, NoLineNoPhaseAndTheConstantGoes) {
  const struct {
    u64 n;
    f64 re, im, noise;
  } cases[] = {{4096, 3.0, 4.0, 0.01}, {64, 3.0, 4.0, 0.0}, {64, -2.0, 1.0, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " points, " << c.re << " + " << c.im << "i, noise " << c.noise);
    spectra_test::Noise noise(8);
    std::vector<f64> s(2 * c.n);
    for (u64 k = 0; k < c.n; ++k) {
      s[k] = c.re + noise.Normal(c.noise);
      s[c.n + k] = c.im + noise.Normal(c.noise);
    }
    Load({s});
    ASSERT_EQ(RunScript(kPcBc), 0u);
    EXPECT_NE(recorder.reports[0].text.find("corrected with a baseline of 5 terms; phases left as they were: no line to "
                                            "turn them by"),
              std::string::npos)
        << recorder.reports[0].text;
    const cVoData* block = Set(0)->FirstChild();
    const f64* re = block->RowPointer(1);
    const f64* im = block->RowPointer(2);
    std::printf("  %llu points, %g%+gi: real half %g to %g, imaginary half %g to %g\n",
                static_cast<unsigned long long>(c.n), c.re, c.im, *std::min_element(re, re + c.n),
                *std::max_element(re, re + c.n), *std::min_element(im, im + c.n), *std::max_element(im, im + c.n));
    for (u64 k = 0; k < c.n; ++k) {
      ASSERT_NEAR(block->RowPointer(1)[k], 0.0, 6 * c.noise + 1e-12) << k;
      ASSERT_NEAR(block->RowPointer(2)[k], 0.0, 6 * c.noise + 1e-12) << k;
    }
  }
}

// Lines every `spacing` points from `from` to `to` (shares of the n points), heights 100 to
// 1000 times the noise in a fixed pattern, each of the given half width.
std::vector<Lorentzian> EvenLines(u64 n, f64 from, f64 to, f64 spacing, f64 halfWidth) {
  std::vector<Lorentzian> lines;
  u64 k = 0;
  for (f64 at = from * f64(n); at <= to * f64(n); at += spacing, ++k)
    lines.push_back({at, halfWidth, 100.0 * std::pow(10.0, f64((k * 7) % 11) / 10.0)});
  return lines;
}

// Whenever the step does less than it was asked for, its report says what and why, and the
// task carries the notice the program shows; a full correction carries none. Phases asked for
// and not turned are less than asked for, with or without lines in the spectrum.
TEST_F(PcBc, LessThanAskedIsSaidAndNoticed) {
  constexpr u64 n = 4096;
  const std::vector<Lorentzian> few = {{700, 3, 100}, {1900, 2, 60}, {3100, 3, 80}};
  // Broad lines 50 points apart over 90% of the width, of half widths of 15 points: their
  // wings lift every point between them, and the ends too.
  const std::vector<Lorentzian> covering = EvenLines(n, 0.05, 0.95, 50, 15.0);
  const struct {
    const char* what;
    const std::vector<Lorentzian>* lines;  // none: a constant 3 + 4i without lines
    f64 slope;
    const char* line;
    const char* said;
    bool notice;
  } cases[] = {
      {"a tilt under few lines", &few, 8.0, "#BASELINE, 2, 0, 1z0, , 5, 1, 1\r\n",
       " Spectra of 4096 points: corrected with a baseline of 5 terms\n", false},
      {"lines over the whole width", &covering, 8.0, "#BASELINE, 2, 0, 1z0, , 5, 1, 1\r\n",
       " Spectra of 4096 points: left as they came, as their lines cover the width", true},
      {"no line, phases and baseline asked for", nullptr, 0.0, kPcBc,
       "corrected with a baseline of 5 terms; phases left as they were: no line to turn them by\n", true},
      {"no line, phases asked for alone", nullptr, 0.0, "#BASELINE, 2, 0, 1z0, , 5, 1, 0\r\n",
       " Spectra of 4096 points: left as they came: no line to turn the phases by\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<f64> given;
    if (c.lines) {
      given = WithBaseline(LineSpectrum(n, *c.lines), 0.0, c.slope, 4);
    } else {
      spectra_test::Noise noise(8);
      for (u64 k = 0; k < 2 * n; ++k) given.push_back((k < n ? 3.0 : 4.0) + noise.Normal(0.01));
    }
    Load({given});
    ASSERT_EQ(RunScript(c.line), 0u);
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_NE(recorder.reports[0].text.find(c.said), std::string::npos) << recorder.reports[0].text;
    EXPECT_EQ((recorder.reports[0].flags & EVP_NOTICE) != 0, c.notice) << recorder.reports[0].text;
  }
}

// Blocks of two lengths are two series, each decided on its own, in one report: the user hears
// of the one left as it came whichever comes last.
TEST_F(PcBc, EverySeriesOfASetDecidesTheNotice) {
  const std::vector<Lorentzian> few = {{700, 3, 100}, {1900, 2, 60}, {3100, 3, 80}};
  const std::vector<f64> flat = WithBaseline(LineSpectrum(4096, few), 0.0, 0.0, 5);
  const std::vector<f64> tilted = WithBaseline(LineSpectrum(2048, {{500, 3, 100}, {1500, 2, 80}}), 0.0, 8.0, 6);
  const std::string kept = " Spectra of 4096 points: left as they came, as their baseline stays within 3 noise levels";
  const std::string corrected = " Spectra of 2048 points: corrected with a baseline of 5 terms\n";
  for (bool keptFirst : {true, false}) {
    SCOPED_TRACE(keptFirst ? "the series left as it came first" : "the series left as it came last");
    Load(keptFirst ? std::vector<std::vector<f64>>{flat, tilted, flat, tilted}
                   : std::vector<std::vector<f64>>{tilted, flat, tilted, flat});
    ASSERT_EQ(RunScript("#BASELINE, 2, 0, 1z0, , 5, 0, 1\r\n"), 0u);
    ASSERT_EQ(recorder.reports.size(), 1u);
    const std::string& text = recorder.reports[0].text;
    EXPECT_NE(text.find(kept), std::string::npos) << text;
    EXPECT_NE(text.find(corrected), std::string::npos) << text;
    EXPECT_EQ(text.find(kept) < text.find(corrected), keptFirst) << text;
    EXPECT_NE(recorder.reports[0].flags & EVP_NOTICE, 0u) << text;
  }
}

// Lines four and eight times as wide as CrowdedLines' lift the width between them with their
// wings, far beyond the points a search for steep or raised points finds: counted as baseline,
// they bend the fit, and a slope under them would be left as it came or taken away in part. Away
// from the lines (40 of CrowdedLines' half widths) the spectrum comes back to its noise about the
// true lines.
TEST_F(PcBc, TheWingsOfWideCrowdedLinesStay) {
  constexpr u64 n = 16384;
  for (f64 wider : {4.0, 8.0}) {
    SCOPED_TRACE(::testing::Message() << wider << " times as wide");
    std::vector<Lorentzian> lines = CrowdedLines(n);
    for (Lorentzian& l : lines) l.halfWidth *= wider;
    const std::vector<f64> truth = LineSpectrum(n, lines);
    Load({WithBaseline(truth, 0.0, 10.0, 9)});
    ASSERT_EQ(RunScript("#BASELINE, 2, 0, 1z0, , 5, 0, 1\r\n"), 0u);
    const std::vector<f64> after = Real(0);
    f64 squares = 0;
    u64 count = 0;
    for (u64 k = 0; k < n; ++k) {
      bool free = true;
      for (const Lorentzian& l : lines) free = free && std::fabs(f64(k) - l.centre) >= 40 * l.halfWidth / wider;
      if (!free) continue;
      squares += (after[k] - truth[k]) * (after[k] - truth[k]);
      ++count;
    }
    const f64 rms = std::sqrt(squares / f64(count));
    std::printf("  %g times as wide: rms %.2f noise levels about the lines\n", wider, rms);
    EXPECT_LT(rms, 2.5) << recorder.reports[0].text;
  }
}

// ---- A crowded diffusion series on the program's road ---------------------------------------

// The lines of CrowdedLines over the 5000 Hz of the series, their amplitudes 100 to 1000 times
// the noise of the FIDs, in three groups of diffusion coefficients.
std::vector<Line> CrowdedDiffusionLines(const DiffusionSet& d) {
  std::vector<Line> lines;
  const f64 diffusion[] = {2e-6, 6e-6, 1.5e-5};
  u64 k = 0;
  for (const Lorentzian& l : CrowdedLines(1000)) {
    lines.push_back({d.sw * (l.centre / 1000.0 - 0.5), d.noise * l.height, diffusion[(k * 5) % 3]});
    ++k;
  }
  return lines;
}

class CrowdedSeries : public PcBc {
 protected:
  void SetUp() override {
    PcBc::SetUp();
    series.blocks = 8;
    series.points = 4096;
    series.lines = CrowdedDiffusionLines(series);
  }
  // The series as loaded, through the FID lines of the program up to the Fourier transform;
  // then every spectrum gets a phase error of 0.3 rad (zero order) and 0.5 rad (first order)
  // and a broad hump of 5% of the tallest line of the first spectrum.
  void LoadDistorted() {
    vo::CloseData(context);
    context->dataRoot = new cVoData(0);
    context->dataRoot->AddChild(NewDiffusionSet(series));
    const std::string fid = DefaultFidScript(0);
    ASSERT_EQ(RunScript(fid.substr(0, fid.find("#PHASING")).c_str()), 0u);
    n = Set(0)->FirstChild()->points;
    f64 tallest = 0;
    for (u64 k = 0; k < n; ++k) tallest = std::max(tallest, Set(0)->FirstChild()->RowPointer(1)[k]);
    for (cVoData* b = Set(0)->FirstChild(); b; b = b->NextSibling()) {
      f64* s = b->RowPointer(1);
      ASSERT_EQ(SArrFdApplyPhases(n, s, s, 0.3, 0.5), 0u);
      for (u64 k = 0; k < n; ++k) {
        const f64 x = (f64(k) - 0.45 * f64(n)) / (0.4 * f64(n));
        s[k] += 0.05 * tallest * std::exp(-x * x);
      }
    }
  }
  // The point of a line: the spectrum runs from high frequencies to low.
  f64 PointOf(const Line& l) const { return f64(n) / 2 - l.hz * f64(n) / series.sw; }
  bool LineFree(u64 k) const {
    for (const Line& l : series.lines)
      if (std::fabs(f64(k) - PointOf(l)) < kLineFreeDistance) return false;
    return true;
  }
  // The baseline left on the real half of a block away from the lines, in noise levels: the
  // rms of its running mean over kRun points, the noise being the rms about that mean.
  f64 ResidualBaseline(u64 block) const {
    const std::vector<f64> re = Real(block);
    f64 baseline = 0, noise = 0;
    u64 count = 0;
    for (u64 k = kRun; k + kRun < n; ++k) {
      bool free = true;
      for (u64 j = k - kRun; j <= k + kRun && free; ++j) free = LineFree(j);
      if (!free) continue;
      f64 mean = 0;
      for (u64 j = k - kRun; j <= k + kRun; ++j) mean += re[j];
      mean /= f64(2 * kRun + 1);
      baseline += mean * mean;
      noise += (re[k] - mean) * (re[k] - mean);
      ++count;
    }
    EXPECT_GT(count, n / 10) << "line-free points to measure on";
    return std::sqrt(baseline / noise);
  }
  static constexpr f64 kLineFreeDistance = 60;  // points (37 Hz)
  static constexpr u64 kRun = 32;

  DiffusionSet series;
  u64 n = 0;
};

// The diffusion components: the points of the trial grid where the projection (row 1 of the
// set after QARRAY) has a local maximum above 5% of its largest value.
std::vector<u64> Components(const cVoData* set) {
  const f64* p = set->RowPointer(1);
  const u64 nD = set->points;
  f64 top = 0;
  for (u64 j = 0; j < nD; ++j) top = std::max(top, p[j]);
  std::vector<u64> peaks;
  for (u64 j = 0; j < nD; ++j)
    if ((j == 0 || p[j] > p[j - 1]) && (j + 1 == nD || p[j] >= p[j + 1]) && p[j] > 0.05 * top) peaks.push_back(j);
  return peaks;
}

// Away from the lines the baseline PcBc leaves must be at most the ablative correction's and
// at most a third of the one left without a baseline step, in the strongest block and the
// weakest, and every line must keep a positive integral. PcBc runs after the phase
// correction, as the program writes it, and on its own, with its own phase estimate.
TEST_F(CrowdedSeries, PcBcTakesTheBaselineAndKeepsTheLines) {
  const u64 last = series.blocks - 1;
  auto residualsAfter = [&](const std::string& script) {
    LoadDistorted();
    EXPECT_EQ(RunScript(script.c_str()), 0u) << script;
    return std::vector<f64>{ResidualBaseline(0), ResidualBaseline(last)};
  };
  const std::vector<f64> uncorrected = residualsAfter(kPhasing);
  const std::vector<f64> ablative = residualsAfter(std::string(kPhasing) + kAblative);
  for (const std::string& script : {std::string(kPhasing) + kPcBc, std::string(kPcBc)}) {
    SCOPED_TRACE(script);
    const std::vector<f64> pcbc = residualsAfter(script);
    for (u64 i = 0; i < 2; ++i) {
      const u64 b = i == 0 ? 0 : last;
      std::printf("  block %llu: residual baseline %.2f (uncorrected %.2f, ablative %.2f)\n",
                  static_cast<unsigned long long>(b), pcbc[i], uncorrected[i], ablative[i]);
      EXPECT_LE(pcbc[i], ablative[i]) << b;
      EXPECT_LE(pcbc[i], uncorrected[i] / 3) << b;
      const std::vector<f64> re = Real(b);
      for (const Line& l : series.lines) {
        // A line decayed into the noise in this block has no sign to keep.
        if (l.amplitude * std::exp(-l.diffusion * series.B(b)) < 20 * series.noise) continue;
        f64 integral = 0;
        for (u64 k = u64(PointOf(l) - 8); k <= u64(PointOf(l) + 8); ++k) integral += re[k];
        EXPECT_GT(integral, 0.0) << "block " << b << ", line at " << l.hz << " Hz";
      }
    }
  }
}

// The whole road to the diffusion projection: PcBc finds the components of the default
// (ablative) road, each within one step of the trial grid, and no other.
TEST_F(CrowdedSeries, PcBcRoadGivesTheComponentsOfTheDefaultRoad) {
  auto componentsAfter = [&](const char* baseline) {
    LoadDistorted();
    EXPECT_EQ(RunScript((std::string(kPhasing) + baseline + DefaultVizaLine(0)).c_str()), 0u);
    context->flags |= CTX_NO_SNAPSHOT | CTX_QUIET;
    EXPECT_EQ(RunScript(QArrayLine(0, 3).c_str()), 0u);
    context->flags &= ~(CTX_NO_SNAPSHOT | CTX_QUIET);
    return Components(Set(0));
  };
  const std::vector<u64> ablative = componentsAfter(kAblative);
  const std::vector<u64> pcbc = componentsAfter(kPcBc);
  EXPECT_EQ(ablative.size(), 3u) << "the three groups of diffusion coefficients";
  ASSERT_EQ(pcbc.size(), ablative.size());
  for (u64 i = 0; i < pcbc.size(); ++i) EXPECT_LE(std::abs(i64(pcbc[i]) - i64(ablative[i])), 1) << i;
}

}  // namespace
