// The ILT and FFCPROFILE steps from task scripts: rate grids, the two transforms on a decay of
// two rate peaks, the component list, progress events, the relaxation-rate profile and the
// statuses for bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "framework/data/snapshots.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"
#include "runtime/strings.h"

#include "../spectra/distribution_peaks.h"
#include "../spectra/fits_reference.inc"

namespace {

using namespace engine_test;
namespace ref = fits_reference;

std::vector<f64> LogGrid(f64 lo, f64 hi, u64 n) {
  std::vector<f64> x(n);
  for (u64 i = 0; i < n; ++i) x[i] = lo * std::pow(hi / lo, static_cast<f64>(i) / static_cast<f64>(n - 1));
  return x;
}

u64 Count(const std::vector<u32>& events, u32 event) {
  return static_cast<u64>(std::count(events.begin(), events.end(), event));
}

class RelaxationSteps : public EngineTest {
 protected:
  // Root -> one set holding the curve itself (a data set without blocks).
  cVoData* LoadCurve(const std::vector<f64>& x, const std::vector<f64>& y) {
    vo::CloseData(context);
    context->dataRoot = new cVoData(0);
    context->dataRoot->AddChild(NewCurve(x, y));
    return Set(0);
  }
  std::string ReportText() const { return recorder.reports.empty() ? "" : recorder.reports.back().text; }
  std::string LastMessage() const {
    auto boxes = ui->Of(vo::os::UiRequest::kMessageBox);
    return boxes.empty() ? "" : boxes.back().text;
  }
};

// ---- ILT -------------------------------------------------------------------------------------

TEST_F(RelaxationSteps, IltRateGridFromTheData) {
  const std::vector<f64> t = LogGrid(0.001, 1.0, 30);
  std::vector<f64> y;
  for (f64 v : t) y.push_back(std::exp(-20 * v) + 0.5 * std::exp(-400 * v));
  LoadCurve(t, y);
  // Rates from 0.2/s to 5000/s: 1 + log10(25000) = 5.4 decades, 53 grid points.
  ASSERT_EQ(RunScript("#ILT, 2, 0, 0, , 0, -1, , , , 0.001"), 0u);
  const cVoData* list = Set(0)->older;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->points, 53u);
  EXPECT_NEAR(list->RowPointer(0)[0], 0.2, 1e-12);
  EXPECT_NEAR(list->RowPointer(0)[52], 5000.0, 1e-9);
  EXPECT_NEAR(list->xStart, 0.2, 1e-12);
  EXPECT_NE(ReportText().find(" Mode: Truncated SVD\n Components: 53\n"), std::string::npos);
  EXPECT_EQ(Set(0)->rows, 3u) << "the fit went into a new result row";
  EXPECT_EQ(Set(0)->rowFlags[2], ROW_RESULT);

  // Parameter 2 sets the count whatever the range; parameters 3 and 4 the limits (ordered).
  ASSERT_EQ(RunScript("#ILT, 2, 0, 0, , 0, -1, 40, 0.1, 0.001, 0.001"), 0u);
  list = Set(0)->older;
  ASSERT_EQ(list->points, 40u);
  EXPECT_NEAR(list->RowPointer(0)[0], 10.0, 1e-12);
  EXPECT_NEAR(list->RowPointer(0)[39], 1000.0, 1e-9);
  EXPECT_EQ(Set(0)->rows, 3u) << "the result row is reused";
}

TEST_F(RelaxationSteps, IltFindsTwoPeaksInBothModes) {
  const std::vector<f64> t(std::begin(ref::kIltT), std::end(ref::kIltT));
  const std::vector<f64> y(std::begin(ref::kIltY), std::end(ref::kIltY));
  struct Mode {
    const char* script;
    const char* name;
  } modes[] = {
      {"#ILT, 1, 0, 0, , 0, -1", "VoILT"},
      {"#ILT, 2, 0, 0, , 0, -1, , , , 0.003", "Truncated SVD"},
  };
  std::vector<std::vector<f64>> found;
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.name);
    LoadCurve(t, y);
    ASSERT_EQ(RunScript(m.script), 0u);
    EXPECT_NE(ReportText().find(std::string(" Mode: ") + m.name), std::string::npos);
    const cVoData* list = Set(0)->older;
    ASSERT_NE(list, nullptr);
    const std::vector<u64> peaks = spectra_test::DistributionPeaks(list->RowPointer(1), list->points);
    ASSERT_EQ(peaks.size(), 2u);
    const f64 ratio = list->RowPointer(0)[1] / list->RowPointer(0)[0];
    std::vector<f64> rates;
    for (u64 j = 0; j < 2; ++j) {
      rates.push_back(list->RowPointer(0)[peaks[j]]);
      EXPECT_LE(std::abs(std::log(rates[j] / ref::kIltTruePeaks[j]) / std::log(ratio)), 2.0) << "peak " << j;
    }
    found.push_back(rates);
    // The fitted curve is in the result row and follows the data.
    const f64* fit = Set(0)->RowPointer(2);
    for (u64 i = 0; i < t.size(); ++i) EXPECT_NEAR(fit[i], y[i], 0.01) << "point " << i;
  }
  // The two transforms agree on both peaks within two grid points (a ratio of 1.22 per point).
  for (u64 j = 0; j < 2; ++j) EXPECT_LT(std::abs(std::log(found[0][j] / found[1][j])), 2.0 * std::log(1.23)) << j;
  // The regularised transform reported its progress.
  EXPECT_EQ(Count(recorder.events, EV_FIT_START), 0u) << "the last run was the SVD";
}

TEST_F(RelaxationSteps, IltProgressEventsAndComponentList) {
  // A curve fitted by FIT first keeps its two components in front of the ILT distribution.
  const std::vector<f64> t = LogGrid(0.001, 1.0, 40);
  std::vector<f64> y;
  for (u64 i = 0; i < t.size(); ++i) y.push_back(std::exp(-5 * t[i]) + 0.5 * std::exp(-200 * t[i]) + 1e-4 * std::sin(i));
  LoadCurve(t, y);
  ASSERT_EQ(RunScript("#FIT, 3, 0, 0, , 0, -1, 2"), 0u);
  ASSERT_EQ(Set(0)->older->points, 2u);
  const f64 firstRate = Set(0)->older->RowPointer(0)[0];
  ASSERT_EQ(RunScript("#ILT, 1, 0, 0, , 0, -1, 30"), 0u);
  const cVoData* list = Set(0)->older;
  ASSERT_EQ(list->points, 32u) << "two components, then thirty grid rates";
  EXPECT_EQ(list->RowPointer(0)[0], firstRate);
  EXPECT_EQ(Count(recorder.events, EV_FIT_START), 1u);
  EXPECT_EQ(Count(recorder.events, EV_FIT_END), 1u);
  EXPECT_GT(Count(recorder.events, EV_FIT_PROGRESS), 0u);
  EXPECT_EQ(context->fitObservedSet, VO_ALL) << "the observer forgets the set at the end of the run";
  EXPECT_NE(ReportText().find(" Weights scale factor: "), std::string::npos);
}

TEST_F(RelaxationSteps, IltRefusals) {
  const std::vector<f64> t = LogGrid(0.001, 1.0, 20);
  std::vector<f64> y;
  for (f64 v : t) y.push_back(std::exp(-20 * v));
  LoadCurve(t, y);
  context->flags |= CTX_NO_SNAPSHOT;
  const std::unique_ptr<cVoData> before(new cVoData(*Set(0)));
  struct Case {
    const char* name;
    const char* script;
    ErrorCode status;
  } cases[] = {
      {"three points", "#ILT, 1, 0, 0, , 2, 4", VO_ERR_EVAL_WINDOW_TOO_SMALL},
      {"mode 3", "#ILT, 3, 0, 0, , 0, -1", VO_ERR_UNKNOWN_TASK_MODE},
      {"negative time limit", "#ILT, 2, 0, 0, , 0, -1, , -0.5", VO_ERR_ILLEGAL_PARAMETERS},
      // Grids whose transform would take hours or gigabytes.
      {"1001 grid points", "#ILT, 2, 0, 0, , 0, -1, 1001", VO_ERR_ILLEGAL_PARAMETERS},
      {"1e9 grid points", "#ILT, 1, 0, 0, , 0, -1, 1000000000", VO_ERR_ILLEGAL_PARAMETERS},
      {"rate limits 600 decades apart", "#ILT, 2, 0, 0, , 0, -1, , 1e-300, 1e300", VO_ERR_ILLEGAL_PARAMETERS},
  };
  for (const Case& tc : cases) {
    EXPECT_EQ(RunScript(tc.script), tc.status) << tc.name;
    ExpectSameNode(Set(0), before.get(), tc.name);
    if (tc.status == VO_ERR_ILLEGAL_PARAMETERS && std::string(tc.name) != "negative time limit") {
      EXPECT_NE(ReportText().find(" Rate grid: more than 1000 points\n"), std::string::npos) << ReportText();
    }
  }
  // The largest grid is taken; one whose transform needs more than the memory is refused first.
  EXPECT_EQ(RunScript("#ILT, 2, 0, 0, , 0, -1, 1000, , , 0.001"), 0u);
  LoadCurve(t, y);
  vo::SetMemoryCeilingForTesting(u64{1} << 20);
  EXPECT_EQ(RunScript("#ILT, 2, 0, 0, , 0, -1, 1000"), VO_ERR_ALLOC);
  vo::SetMemoryCeilingForTesting(0);
  EXPECT_NE(ReportText().find(" Rate grid of 1000 points over " + std::to_string(t.size()) + " data points: more memory"),
            std::string::npos)
      << ReportText();
  ExpectSameNode(Set(0), before.get(), "memory");
  // A first abscissa of 0 gives no upper rate.
  std::vector<f64> t0 = t;
  t0[0] = 0.0;
  LoadCurve(t0, y);
  EXPECT_EQ(RunScript("#ILT, 2, 0, 0, , 0, -1"), VO_ERR_ILLEGAL_DATA);
}

// Equal rate limits make a grid of one rate repeated: every column of the kernel is the same
// and neither transform has an answer. Refused, in both modes and at any grid size, before
// the data change; the report says why.
TEST_F(RelaxationSteps, IltRefusesAGridOfOneRepeatedRate) {
  const std::vector<f64> t = LogGrid(0.001, 1.0, 64);
  std::vector<f64> y;
  for (f64 v : t) y.push_back(std::exp(-20 * v) + 0.5 * std::exp(-400 * v));
  LoadCurve(t, y);
  context->flags |= CTX_NO_SNAPSHOT;
  const std::unique_ptr<cVoData> before(new cVoData(*Set(0)));
  for (const char* mode : {"1", "2"})
    for (const char* points : {"23", "25", "40", "100"})
      for (const char* limits : {"0.001, 0.001", "1, 1"}) {
        const std::string script = std::string("#ILT, ") + mode + ", 0, 0, , 0, -1, " + points + ", " + limits;
        EXPECT_EQ(RunScript(script.c_str()), VO_ERR_ILLEGAL_PARAMETERS) << script;
        EXPECT_NE(ReportText().find(std::string(" Rate grid: ") + points + " points repeat the rate "),
                  std::string::npos)
            << script << "\n" << ReportText();
        ExpectSameNode(Set(0), before.get(), script.c_str());
      }
}

// A curve holding a value that is no number (an application may build one): whatever the
// transforms make of it, a result that is not all finite numbers is never reported as a
// success, and the data stay as they were.
TEST_F(RelaxationSteps, IltNeverReportsANonFiniteResult) {
  const std::vector<f64> t = LogGrid(0.001, 1.0, 64);
  std::vector<f64> y;
  for (f64 v : t) y.push_back(std::exp(-20 * v) + 0.5 * std::exp(-400 * v));
  y[40] = ___NAN;
  LoadCurve(t, y);
  context->flags |= CTX_NO_SNAPSHOT;
  const std::unique_ptr<cVoData> before(new cVoData(*Set(0)));
  for (const char* script : {"#ILT, 2, 0, 0, , 0, -1, 23", "#ILT, 1, 0, 0, , 0, -1, 23"}) {
    EXPECT_EQ(RunScript(script), VO_ERR_NO_SOLUTION) << script;
    EXPECT_NE(ReportText().find(" The transform gave values that are no finite numbers\n"), std::string::npos)
        << script << "\n" << ReportText();
    ExpectSameNode(Set(0), before.get(), script);
  }
}

// ---- FFCPROFILE ------------------------------------------------------------------------------

// A zone's relaxation curve at field brlx: two components whose rates fall with the field.
struct ZonePlan {
  f64 brlx;
  const char* experiment;
  bool withBlock;  // a raw block below the zone, as the loaders leave it
};

f64 FastRate(f64 brlx) { return 8.0 / (1.0 + 0.1 * brlx); }
f64 SlowRate(f64 brlx) { return 0.8 / (1.0 + 0.05 * brlx); }

cVoData* NewZone(const ZonePlan& z) {
  std::vector<f64> t, y;
  for (u64 i = 0; i < 60; ++i) t.push_back(0.1 * static_cast<f64>(i));
  vo::SeedUniformGenerator(static_cast<u64>(100 * z.brlx));
  for (u64 i = 0; i < t.size(); ++i)
    y.push_back(std::exp(-FastRate(z.brlx) * t[i]) + 0.8 * std::exp(-SlowRate(z.brlx) * t[i]) +
                pRgNormal(0.0, 1e-3));
  cVoData* zone = NewCurve(t, y);
  char value[32];
  std::snprintf(value, sizeof value, "%g", z.brlx);
  zone->parameters.AppendKey("BRLX", value, nullptr);
  zone->experiment = NewCopyStringExA(z.experiment, 0);
  // Stale results of an earlier fit that must never reach the profile.
  for (f64& p : zone->stepParameters) p = 999.0;
  if (z.withBlock) zone->AddChild(NewCurve({0, 1}, {0, 0}));
  return zone;
}

class ProfileStep : public RelaxationSteps {
 protected:
  cVoData* LoadZones(const std::vector<ZonePlan>& zones) {
    vo::CloseData(context);
    context->dataRoot = new cVoData(0);
    auto* set = new cVoData(0);
    context->dataRoot->AddChild(set);
    for (const ZonePlan& z : zones) set->AddChild(NewZone(z));
    return set;
  }
  // FFCPROFILE on set 0, whatever the height of its zones.
  ErrorCode Profile(const std::string& parameters) {
    const u64 level = Set(0)->Height();
    return RunScript(("#FFCPROFILE, 1, 0, " + std::to_string(level) + "z0, , " + parameters).c_str());
  }
  std::vector<f64> Row(u64 r) const { return {Set(0)->RowPointer(r), Set(0)->RowPointer(r) + Set(0)->points}; }
};

TEST_F(ProfileStep, RowsSortedByFieldReportInZoneOrder) {
  for (bool withBlocks : {false, true}) {
    SCOPED_TRACE(withBlocks ? "zones with blocks" : "zones without blocks");
    LoadZones({{10.0, "PP/S", withBlocks}, {1.0, "NP/S", withBlocks}, {5.0, "PP1E/S", withBlocks}});
    ASSERT_EQ(Profile("2"), 0u);
    ASSERT_EQ(Set(0)->rows, 3u);
    ASSERT_EQ(Set(0)->points, 3u);
    EXPECT_EQ(Row(0), (std::vector<f64>{1.0, 5.0, 10.0}));
    for (u64 c = 0; c < 3; ++c) {
      const f64 brlx = Row(0)[c];
      EXPECT_NEAR(Row(1)[c], SlowRate(brlx), 0.02 * SlowRate(brlx)) << "slow rate at " << brlx;
      EXPECT_NEAR(Row(2)[c], FastRate(brlx), 0.02 * FastRate(brlx)) << "fast rate at " << brlx;
    }
    for (u64 r = 0; r < 3; ++r) EXPECT_EQ(Set(0)->rowFlags[r], 1u);
    EXPECT_EQ(Set(0)->xStart, 1.0);
    EXPECT_EQ(Set(0)->xEnd, 10.0);
    // The report lists the zones in their own order: zone number, field, rates.
    const std::string report = ReportText();
    const u64 table = report.find(" Components: 2\n # BRLX [MHz]  Rates [1/s]\n");
    ASSERT_NE(table, std::string::npos);
    std::vector<std::pair<u32, f64>> lines;
    for (u64 at = report.find('\n', report.find("Rates [1/s]")) + 1; at < report.size();) {
      const u64 end = report.find('\n', at);
      u32 zone = 0;
      f64 field = 0;
      if (std::sscanf(report.substr(at, end - at).c_str(), " %u %lf", &zone, &field) == 2)
        lines.emplace_back(zone, field);
      at = end == std::string::npos ? report.size() : end + 1;
    }
    EXPECT_EQ(lines, (std::vector<std::pair<u32, f64>>{{1, 10.0}, {2, 1.0}, {3, 5.0}}));
  }
}

TEST_F(ProfileStep, AutomaticCountFromTheFirstZone) {
  LoadZones({{2.0, "PP/S", false}, {4.0, "PP/S", false}});
  ASSERT_EQ(Profile("-1"), 0u);
  EXPECT_EQ(Set(0)->rows, 3u) << "the first zone's fit finds two components";
  EXPECT_EQ(Set(0)->points, 2u);
  // The zones after the first are fitted with the count the first one found.
  ASSERT_EQ(recorder.reports.size(), 3u);
  EXPECT_NE(recorder.reports[0].text.find(" Components Found: 2\n"), std::string::npos);
  EXPECT_NE(recorder.reports[1].text.find(" Components Preset: 2\n"), std::string::npos);
  EXPECT_NE(ReportText().find(" Components: 2\n"), std::string::npos);
}

TEST_F(ProfileStep, ZoneChoiceAndRefusals) {
  // Zones by index: 0 and 2; an index past the last zone is passed over.
  LoadZones({{3.0, "OTHER", false}, {7.0, "OTHER", false}, {1.0, "OTHER", false}});
  ASSERT_EQ(Profile("1, 0, 2, 9"), 0u);
  EXPECT_EQ(Row(0), (std::vector<f64>{1.0, 3.0}));
  EXPECT_GT(Row(1)[0], SlowRate(1.0)) << "one component per zone, between the two rates";
  EXPECT_LT(Row(1)[0], FastRate(1.0));

  // No zone named and none of a relaxation experiment: nothing to build the profile from.
  LoadZones({{3.0, "OTHER", false}, {7.0, "OTHER", false}});
  EXPECT_EQ(Profile("1"), VO_ERR_MISSING_INPUT);

  LoadZones({{3.0, "PP/S", false}});
  EXPECT_EQ(Profile("1"), VO_ERR_ILLEGAL_DATA) << "fewer than two zones";

  LoadZones({{3.0, "PP/S", false}, {7.0, "PP/S", false}});
  const std::unique_ptr<cVoData> before(new cVoData(*Set(0)));
  EXPECT_EQ(Profile("0"), 0u) << "no component asked for";
  ExpectSameNode(Set(0), before.get(), "K = 0 changes nothing");

  Set(0)->ChildAt(1)->FreeMatrix();
  EXPECT_EQ(Profile("1"), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(LastMessage(), "Need to build Relax curve in zone 2");
}

TEST_F(ProfileStep, FailingZoneFitStopsTheStep) {
  // A zone curve of three points is too short for the fit.
  LoadZones({{3.0, "PP/S", false}, {7.0, "PP/S", false}});
  cVoData* zone = Set(0)->ChildAt(1);
  ASSERT_EQ(zone->Allocate(3, 2, 0, 0, 1), 0u);
  EXPECT_EQ(Profile("1"), VO_ERR_EVAL_WINDOW_TOO_SMALL);
}

}  // namespace
