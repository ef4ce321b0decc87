// Taking new view preferences: which values are taken and what each change asks of the program.
#include "app/core/view_prefs.h"

#include <gtest/gtest.h>

namespace {

// A fresh DefaultViewPrefs holds no dialog, shows the projection, integrates between the cursors
// and uses ppm with Hz; angle, trace count and trace choice start at zero.
TEST(ViewPrefs, DefaultsOfEveryStart) {
  const ViewPrefs p = DefaultViewPrefs();
  EXPECT_EQ(p.preferencesDialog, nullptr);
  EXPECT_EQ(p.showProjection.value, 1);
  EXPECT_EQ(p.projectionMode.value, u32{PROJECTION_INTEGRAL});
  EXPECT_EQ(p.region.value, u32{REGION_BETWEEN_CURSORS});
  EXPECT_EQ(p.mapAngle.value, 0.0);
  EXPECT_EQ(p.maxTraces.value, 0u);
  EXPECT_EQ(p.traceChoice.value, 0);
  EXPECT_EQ(p.frequencyUnits.value, u32{UNITS_PPM_AND_HZ});
}

// Each row changes a default copy and names the effects TakeViewPrefs must report: angle and
// traces ask only a refresh, mode and region a new quantification, units the reference frequency;
// hiding the projection asks none.
TEST(ViewPrefs, EachChangeAsksForItsOwnEffect) {
  const struct {
    const char* what;
    void (*change)(ViewPrefs&);
    bool refresh, quantify, reference;
  } cases[] = {
      {"nothing", [](ViewPrefs&) {}, false, false, false},
      {"angle", [](ViewPrefs& p) { p.mapAngle.value = 45.0; }, true, false, false},
      {"traces", [](ViewPrefs& p) { p.maxTraces.value = 16; }, true, false, false},
      {"trace choice", [](ViewPrefs& p) { p.traceChoice.value = 1; }, true, false, false},
      {"show projection", [](ViewPrefs& p) { p.showProjection.value = 0; }, false, false, false},
      {"mode", [](ViewPrefs& p) { p.projectionMode.value = PROJECTION_MAX; }, false, true, false},
      {"region", [](ViewPrefs& p) { p.region.value = REGION_ALL_SPECTRUM; }, false, true, false},
      {"units", [](ViewPrefs& p) { p.frequencyUnits.value = UNITS_PPM; }, false, false, true},
      {"all", [](ViewPrefs& p) {
         // One change from each effect group, so all three flags must be raised together.
         p.maxTraces.value = 2;
         p.region.value = REGION_ALL_SPECTRUM;
         p.frequencyUnits.value = UNITS_PPM;
       }, true, true, true},
  };
  for (const auto& c : cases) {
    // Both sides start equal, so the "nothing" row proves identical preferences ask nothing while
    // the mode stays integral.
    ViewPrefs stored = DefaultViewPrefs();
    ViewPrefs taken = DefaultViewPrefs();
    c.change(taken);
    // The effects come from this single call, after which stored must hold every value of taken.
    const ViewPrefsEffects e = TakeViewPrefs(&stored, taken);
    EXPECT_EQ(e.refresh, c.refresh) << c.what;
    EXPECT_EQ(e.quantify, c.quantify) << c.what;
    EXPECT_EQ(e.referenceFrequency, c.reference) << c.what;
    // Every value is taken.
    EXPECT_EQ(stored.mapAngle.value, taken.mapAngle.value) << c.what;
    EXPECT_EQ(stored.maxTraces.value, taken.maxTraces.value) << c.what;
    EXPECT_EQ(stored.traceChoice.value, taken.traceChoice.value) << c.what;
    EXPECT_EQ(stored.showProjection.value, taken.showProjection.value) << c.what;
    EXPECT_EQ(stored.projectionMode.value, taken.projectionMode.value) << c.what;
    EXPECT_EQ(stored.region.value, taken.region.value) << c.what;
    EXPECT_EQ(stored.frequencyUnits.value, taken.frequencyUnits.value) << c.what;
  }
}

// PROJECTION_MAX asks quantification even when the mode is unchanged; only values move into
// stored, so its widget pointer survives a taken copy whose widget is null.
TEST(ViewPrefs, MaxQuantifiesAgainEvenUnchangedAndWidgetsStay) {
  ViewPrefs stored = DefaultViewPrefs();
  int widget = 0;
  stored.projectionMode.widget = &widget;
  stored.projectionMode.value = PROJECTION_MAX;
  ViewPrefs taken = stored;
  taken.projectionMode.widget = nullptr;  // the values are taken, not the widgets
  EXPECT_TRUE(TakeViewPrefs(&stored, taken).quantify);
  EXPECT_EQ(stored.projectionMode.widget, &widget);
  // With a null destination, the same max preferences report no quantification.
  EXPECT_FALSE(TakeViewPrefs(nullptr, taken).quantify);
}

}  // namespace
