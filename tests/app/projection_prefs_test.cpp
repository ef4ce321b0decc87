// The projection as Preferences choose it: each mode and region taken as the Preferences
// dialog's Apply takes them, quantified again, and the projection rows of the set compared with
// the sums and maxima of the blocks over the window the choice names, computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "app/core/view_prefs.h"
#include "desktop_fixture.h"

namespace {

using namespace desktop_test;

// A view whose 2D map has its cursors 1 and 2 at given points, or no plot to hold them.
class cMapCursorView : public cAppView {
 public:
  bool MapCursorRange(u64, i64* from, i64* to) override {
    if (!cursors) return false;
    *from = cursors->first;
    *to = cursors->second;
    return true;
  }
  std::optional<std::pair<i64, i64>> cursors;
};

class Projection : public DesktopProgram {
 protected:
  void SetUp() override {
    DesktopProgram::SetUp();
    SetAppView(&view);
  }
  void TearDown() override {
    SetAppView(nullptr);
    DesktopProgram::TearDown();
  }
  cMapCursorView view;
};

struct Quantity {
  f64 windowed, whole;
};

// The integral is the plain sum of the real row's points in the window, both ends included;
// the maximum its largest value. The second row of the projection takes the whole row.
Quantity Expected(const cVoData* block, bool maximum, u64 first, u64 last) {
  const f64* re = block->RowPointer(1);
  auto over = [&](u64 a, u64 b) {
    f64 value = maximum ? re[a] : 0.0;
    for (u64 k = a; k <= b; ++k) value = maximum ? std::max(value, re[k]) : value + re[k];
    return value;
  };
  return {over(first, last), over(0, block->points - 1)};
}

TEST_F(Projection, EachChoiceQuantifiesItsOwnWindow) {
  PlanFolder(Series("one"));
  OpenVizaData(kBrukerDataType, 1);
  ASSERT_NE(Root(), nullptr);
  const cVoData* set = Root()->ChildAt(0);
  const u64 P = set->FirstChild()->points;
  ASSERT_EQ(P, 512u);
  const struct {
    const char* what;
    u32 mode, region;
    std::optional<std::pair<i64, i64>> cursors;
    bool maximum;
    u64 first, last;
  } cases[] = {
      // Without a map to hold them, "Between cursors" takes the middle third: points 170 to
      // 340 of 512 (P/3 and 2*(P/3)).
      {"integral, no map cursors", PROJECTION_INTEGRAL, REGION_BETWEEN_CURSORS, std::nullopt, false, 170, 340},
      {"max, no map cursors", PROJECTION_MAX, REGION_BETWEEN_CURSORS, std::nullopt, true, 170, 340},
      {"integral between the cursors", PROJECTION_INTEGRAL, REGION_BETWEEN_CURSORS, std::pair<i64, i64>{60, 95},
       false, 60, 95},
      {"max between the cursors, right one first", PROJECTION_MAX, REGION_BETWEEN_CURSORS,
       std::pair<i64, i64>{400, 31}, true, 31, 400},
      {"integral of all", PROJECTION_INTEGRAL, REGION_ALL_SPECTRUM, std::pair<i64, i64>{60, 95}, false, 0, 511},
      {"max of all", PROJECTION_MAX, REGION_ALL_SPECTRUM, std::nullopt, true, 0, 511},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    view.cursors = c.cursors;
    ViewPrefs chosen = App().prefs;
    chosen.projectionMode.value = c.mode;
    chosen.region.value = c.region;
    TakeViewPrefs(&App().prefs, chosen);
    RunQArray(VO_ALL);  // as Apply does after a new mode or region, and a cursor's drag after its move
    ASSERT_EQ(set->rows, 3u);
    ASSERT_EQ(set->points, set->ChildCount());
    for (u64 b = 0; b < set->ChildCount(); ++b) {
      const Quantity q = Expected(set->ChildAt(b), c.maximum, c.first, c.last);
      EXPECT_DOUBLE_EQ(set->RowPointer(1)[b], q.windowed) << "block " << b;
      EXPECT_DOUBLE_EQ(set->RowPointer(2)[b], q.whole) << "block " << b;
    }
  }
  // The choices must differ where it counts, or the table would pin nothing.
  const cVoData* block = set->FirstChild();
  EXPECT_NE(Expected(block, false, 170, 340).windowed, Expected(block, true, 170, 340).windowed);
  EXPECT_NE(Expected(block, false, 170, 340).windowed, Expected(block, false, 171, 341).windowed);
  EXPECT_NE(Expected(block, true, 170, 340).windowed, Expected(block, true, 0, 511).windowed);
  EXPECT_EQ(Alerts(), std::vector<std::string>{});
}

}  // namespace
