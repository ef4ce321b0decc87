// What the steps tell the user after a processing run: a transform without a signal column, a
// baseline the automatic correction keeps. The words come in one warning once the run has
// succeeded, each under the name of its step; a run that fails shows only its error, and a
// run with nothing to tell shows nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "desktop_fixture.h"
#include "runtime/errors.h"

using namespace vo;

namespace {

using namespace desktop_test;

const std::string kNoColumn =
    "No column of the first spectrum stands out of the noise: the transform holds no component";

class StepNotices : public DesktopProgram {
 protected:
  // Weak lines in a long spectrum: 5 Hz lines at TD 16384, the tallest about 10 noise levels
  // tall in the first spectrum. Their slope stays within the noise of the slope, so the signal
  // search keeps no column.
  vizagen::Options FaintSeries(const std::string& name) const {
    vizagen::Options o = Series(name);
    o.td = 16384;
    o.noiseSigma = 2000.0;
    o.lines = {{-600.0, 2400.0, 5.0, 1e-5, 0.0}, {900.0, 1500.0, 5.0, 1e-6, 0.0}};
    return o;
  }

  std::vector<UiRequest> Warnings() const {
    std::vector<UiRequest> warnings;
    for (const UiRequest& r : ui.Of(UiRequest::kMessageBox))
      if ((r.code & os::MB_ICONMASK) == os::MB_ICONEXCLAMATION && (r.code & os::MB_TYPEMASK) == os::MB_OK)
        warnings.push_back(r);
    return warnings;
  }

  // How many values of the transform's rows of a set are not 0.
  u64 NonZeroRowValues(u64 set) const {
    u64 count = 0;
    for (const cVoData* row = Root()->ChildAt(set)->FirstChild(); row; row = row->NextSibling())
      for (u64 c = 0; c < row->points; ++c) count += row->RowPointer(1)[c] != 0.0;
    return count;
  }
};

TEST_F(StepNotices, AnEmptyTransformIsToldOnceTheRunHasSucceeded) {
  PlanFolder(FaintSeries("faint"));
  OpenVizaData(kBrukerDataType, 1);
  ASSERT_NE(Root(), nullptr);
  RunProcessing(true, false);
  EXPECT_EQ(Alerts(), std::vector<std::string>{}) << "FID processing has nothing to tell";

  RunProcessing(true, true);
  EXPECT_EQ(States(), std::vector<u32>{STATE_VIZA_DONE});
  EXPECT_EQ(Alerts(), std::vector<std::string>{"VIZA transform:\n" + kNoColumn});
  const std::vector<UiRequest> warnings = Warnings();
  ASSERT_EQ(warnings.size(), 1u) << "a warning box";
  EXPECT_EQ(warnings[0].caption, "Tarnik");
  // The rows stay what the transform of no column is.
  EXPECT_EQ(Root()->ChildAt(0)->ChildCount(), 128u);
  EXPECT_EQ(NonZeroRowValues(0), 0u);

  // Told again at each run that says it, not at a run that says nothing.
  RunProcessing(false, true);
  EXPECT_EQ(Alerts().size(), 2u);
  RunProcessing(true, false);
  EXPECT_EQ(Alerts().size(), 2u);
}

// Two sets: one warning with each set's words under its name. A run that fails after a step
// has spoken shows only its error: the words went with the data the engine put back.
TEST_F(StepNotices, EachSetIsNamedAndAFailedRunShowsOnlyItsError) {
  PlanFolder(FaintSeries("faint1"));
  PlanFolder(FaintSeries("faint2"));
  OpenVizaData(kBrukerDataType, 2);
  ASSERT_EQ(Root()->ChildCount(), 2u);
  RunProcessing(true, true);
  EXPECT_EQ(States(), (std::vector<u32>{STATE_VIZA_DONE, STATE_VIZA_DONE}));
  EXPECT_EQ(Alerts(), std::vector<std::string>{"VIZA transform of data set 1:\n" + kNoColumn +
                                               "\n\nVIZA transform of data set 2:\n" + kNoColumn});

  // The second set loses a delay the transform needs: its line fails after the first set's
  // line has told of its empty transform.
  UndoLastRun();
  ASSERT_EQ(States(), (std::vector<u32>{STATE_FID_DONE, STATE_FID_DONE}));
  ASSERT_EQ(Root()->ChildAt(1)->parameters.DeleteKey("LITDEL"), 0u);
  RunProcessing(false, true);
  EXPECT_EQ(States(), (std::vector<u32>{STATE_FID_DONE, STATE_FID_DONE}));
  const std::vector<std::string> alerts = Alerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[1].rfind(VoErrorStringA(VO_ERR_MISSING_PARAMETERS), 0), 0u) << alerts[1];
  EXPECT_EQ(alerts[1].find(kNoColumn), std::string::npos) << alerts[1];
}

// A series with lines gives the transform its columns: nothing to tell.
TEST_F(StepNotices, ATransformWithColumnsTellsNothing) {
  PlanFolder(Series("lines"));
  OpenVizaData(kBrukerDataType, 1);
  RunProcessing(true, true);
  EXPECT_EQ(States(), std::vector<u32>{STATE_VIZA_DONE});
  EXPECT_GT(NonZeroRowValues(0), 0u);
  EXPECT_EQ(Alerts(), std::vector<std::string>{});
}

// Makes the first real value v of every block of a folder's data file (32-bit integers)
// factor x v + offset. Half of it gives spectra without the constant a whole first point leaves
// (the discrete transform counts the first point once where the integral counts half of it); a
// large offset puts every spectrum on a constant of that size.
void RewriteFirstPoints(const vizagen::Truth& truth, const fs::path& folder, f64 factor, f64 offset) {
  std::fstream file(folder / truth.dataFile, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(file.is_open());
  ASSERT_EQ(truth.elementSize, 4u);
  const u64 blockBytes = 2ull * truth.bs * truth.elementSize + truth.paddingBytes;
  for (u32 b = 0; b < truth.nblk; ++b) {
    const auto at = static_cast<std::streamoff>(b * blockBytes);
    i32 value = 0;
    file.seekg(at);
    file.read(reinterpret_cast<char*>(&value), sizeof value);
    value = static_cast<i32>(std::lround(factor * value + offset));
    file.seekp(at);
    file.write(reinterpret_cast<const char*>(&value), sizeof value);
  }
  ASSERT_TRUE(file.good());
}

// The median of the first spectrum's real half after FID processing, in units of its largest
// value: near 0 for a spectrum without baseline.
f64 MedianOverTallest(const cVoData* spectrum) {
  const f64* re = spectrum->RowPointer(1);
  std::vector<f64> values(re, re + spectrum->points);
  const f64 tallest = *std::max_element(values.begin(), values.end());
  std::nth_element(values.begin(), values.begin() + static_cast<i64>(values.size() / 2), values.end());
  return values[values.size() / 2] / tallest;
}

// A view that notes how many message boxes the user had been shown at each refresh of the plots.
class cRefreshWatchingView : public cAppView {
 public:
  explicit cRefreshWatchingView(const vo::os::ScriptedUiResponder& ui) : ui_(ui) {}
  void RefreshAll() override { boxesAtRefresh.push_back(ui_.Of(UiRequest::kMessageBox).size()); }
  std::vector<size_t> boxesAtRefresh;

 private:
  const vo::os::ScriptedUiResponder& ui_;
};

class RunAllNotices : public StepNotices {
 protected:
  void SetUp() override {
    StepNotices::SetUp();
    SetAppView(&view);
  }
  void TearDown() override {
    SetAppView(nullptr);
    StepNotices::TearDown();
  }
  cRefreshWatchingView view{ui};
};

// Run all on a faint series whose baseline the automatic correction keeps and whose transform
// finds no column: both steps speak, FID processing before the transform has run, yet the user
// sees one warning, once the plots show the transform, with the baseline's words first.
TEST_F(RunAllNotices, BothStepsAreToldInOneWarningAfterThePlotsAreRefreshed) {
  vizagen::Options o = FaintSeries("faint pcbc");
  o.groupDelay = 0.0;  // the first point of the file is the first point of the signal
  const vizagen::Truth truth = vizagen::WriteVizaFolder(o);
  RewriteFirstPoints(truth, o.folder, 0.5, 0.0);
  ui.PlanFile(DataFile(o).string());
  OpenVizaData(kBrukerDataType, 1);
  ASSERT_NE(Root(), nullptr);
  ProcessingSetup& setup = App().setup;
  setup.DoBaseline.value[0] = 1;
  setup.BslnMode.value[0] = 1;
  const size_t before = Alerts().size();
  view.boxesAtRefresh.clear();

  RunProcessing(true, true);
  EXPECT_EQ(States(), std::vector<u32>{STATE_VIZA_DONE});
  const std::vector<std::string> alerts = Alerts();
  EXPECT_EQ(alerts.size(), before + 1) << "one warning for the whole run";
  ASSERT_GT(alerts.size(), before);
  EXPECT_EQ(Warnings().size(), 1u);
  const std::string& text = alerts.back();
  const std::string baseline = "Baseline correction:\n";
  EXPECT_EQ(text.rfind(baseline, 0), 0u) << text;
  const std::string viza = "\n\nVIZA transform:\n" + kNoColumn;
  ASSERT_GT(text.size(), baseline.size() + viza.size()) << text;
  EXPECT_EQ(text.substr(text.size() - viza.size()), viza) << text;
  EXPECT_EQ(text.find("\n\n"), text.size() - viza.size()) << "the baseline's reason, then the transform's";
  // Shown after the last refresh, which shows the transform: no box had come by then.
  ASSERT_FALSE(view.boxesAtRefresh.empty());
  EXPECT_EQ(view.boxesAtRefresh.back(), before);
  EXPECT_EQ(view.boxesAtRefresh.front(), before);
}

// The automatic phase and baseline correction keeps the baseline of a clean series, which
// stays within the noise, and says so under its name; it corrects a series whose spectra
// stand on a large constant, and says nothing.
TEST_F(StepNotices, PcBcTellsWhenItKeepsTheBaselineAndNotWhenItCorrects) {
  const struct {
    const char* what;
    f64 factor, offset;  // the first point v of every FID becomes factor x v + offset
    bool told;
  } cases[] = {
      {"clean lines", 0.5, 0.0, true},
      {"spectra on a large constant", 1.0, 3e7, false},
  };
  ProcessingSetup& setup = App().setup;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vizagen::Options o = Series(std::string("pcbc ") + (c.told ? "kept" : "corrected"));
    o.groupDelay = 0.0;  // the first point of the file is the first point of the signal
    o.noiseSigma = 10000.0;
    const vizagen::Truth truth = vizagen::WriteVizaFolder(o);
    RewriteFirstPoints(truth, o.folder, c.factor, c.offset);
    ui.PlanFile(DataFile(o).string());
    OpenVizaData(kBrukerDataType, 1);
    ASSERT_NE(Root(), nullptr);
    // The premise: without a baseline step, only the raised series has a baseline to speak of.
    setup.DoBaseline.value[0] = 0;
    RunProcessing(true, false);
    EXPECT_EQ(std::abs(MedianOverTallest(Root()->ChildAt(0)->FirstChild())) > 0.01, !c.told);

    setup.DoBaseline.value[0] = 1;
    setup.BslnMode.value[0] = 1;
    const u64 before = Alerts().size();
    RunProcessing(true, true);
    EXPECT_EQ(States(), std::vector<u32>{STATE_VIZA_DONE});
    const std::vector<std::string> alerts = Alerts();
    ASSERT_GE(alerts.size(), before);
    const std::vector<std::string> told(alerts.begin() + static_cast<i64>(before), alerts.end());
    if (c.told) {
      EXPECT_EQ(told.size(), 1u) << "one warning";
      for (const std::string& text : told) {
        EXPECT_EQ(text.rfind("Baseline correction:\n", 0), 0u) << text;
        EXPECT_GT(text.size(), std::strlen("Baseline correction:\n")) << "the reason follows";
      }
    } else {
      EXPECT_EQ(told, std::vector<std::string>{});
    }
    // The transform took spectra without a baseline, kept or taken off.
    UndoLastRun();
    ASSERT_EQ(States(), std::vector<u32>{STATE_FID_DONE});
    EXPECT_LT(std::abs(MedianOverTallest(Root()->ChildAt(0)->FirstChild())), 0.002);
  }
}

}  // namespace
