// The example set as a chemist sees it on the screen after Run all: the projection peaks at
// each line's diffusion coefficient, the 2D map rises at each line's shift in the strip of its
// D, and the 1D spectrum of that strip shows the line at its shift. The pictures are read back
// from the screen and their non-white pixels counted where each line must show and where none
// does; the places come from the example's true values through the plots' own conversions.
#include <FL/Fl_Counter.H>

#include <algorithm>
#include <cmath>
#include <utility>

#include "canvas_fixture.h"
#include "framework/plot/data_plot.h"
#include "realarray/grids.h"

namespace {

using namespace window_test;

bool Marked(const Pixels& shot, const cCanvas* canvas, i64 x, i64 y) {
  if (x < 0 || y < 0 || x >= canvas->w() || y >= canvas->h()) return false;
  return shot.Marked(canvas->x() + static_cast<int>(x), canvas->y() + static_cast<int>(y),
                     canvas->x() + static_cast<int>(x) + 1, canvas->y() + static_cast<int>(y) + 1) != 0;
}

// How far left of the column `from` anything is drawn in the rows y0 to y1.
i64 ReachLeft(const Pixels& shot, const cCanvas* canvas, i64 from, i64 y0, i64 y1) {
  i64 reach = 0;
  for (i64 y = y0; y <= y1; ++y)
    for (i64 x = 0; x < from; ++x)
      if (Marked(shot, canvas, x, y)) {
        reach = std::max(reach, from - x);
        break;
      }
  return reach;
}

// The rows from y0 to y1 in which anything is drawn in the columns x0 to x1.
u64 RowsDrawn(const Pixels& shot, const cCanvas* canvas, i64 x0, i64 x1, i64 y0, i64 y1) {
  u64 rows = 0;
  for (i64 y = y0; y <= y1; ++y)
    for (i64 x = x0; x <= x1; ++x)
      if (Marked(shot, canvas, x, y)) {
        ++rows;
        break;
      }
  return rows;
}

// The rows from y0 to y1 in which the columns x0 to x1 hold ink of a text: dark grey to black
// (the cursors' bright colours are not counted).
u64 RowsInked(const Pixels& shot, const cCanvas* canvas, i64 x0, i64 x1, i64 y0, i64 y1) {
  u64 rows = 0;
  for (i64 y = std::max<i64>(y0, 0); y <= std::min<i64>(y1, canvas->h() - 1); ++y)
    for (i64 x = std::max<i64>(x0, 0); x <= std::min<i64>(x1, canvas->w() - 1); ++x) {
      const unsigned char* p = shot.At(canvas->x() + static_cast<int>(x), canvas->y() + static_cast<int>(y));
      if (std::max({p[0], p[1], p[2]}) < 160) {
        ++rows;
        break;
      }
    }
  return rows;
}

// Pixels of the real curve's dark red in the columns x0 to x1 - 1.
u64 RedIn(const Pixels& shot, const cCanvas* canvas, i64 x0, i64 x1) {
  u64 n = 0;
  for (int y = canvas->y(); y < canvas->y() + canvas->h(); ++y)
    for (i64 x = std::max<i64>(x0, 0); x < std::min<i64>(x1, canvas->w()); ++x) {
      const unsigned char* p = shot.At(canvas->x() + static_cast<int>(x), y);
      n += p[0] > 150 && p[1] < 60 && p[2] < 60;
    }
  return n;
}

// Each decade of D in view is labelled beside the projection's axis, inside the pane: the pane
// has no room right of the axis, so the label stands left of it and nothing reaches the pane's
// right edge. A decade at the pane's top or bottom edge keeps its label whole inside.
void ExpectDecadesLabelledInside(const Pixels& shot, cCanvas* projection) {
  const i64 axisLine = UserToDevice(projection, false, 0.0), axis = axisLine - 4;
  const i64 height = projection->h();
  int labelled = 0;
  for (int decade = -9; decade <= -3; ++decade) {
    const i64 row = UserToDevice(projection, true, decade);
    if (row < 0 || row >= height) continue;
    SCOPED_TRACE(decade);
    const i64 top = std::clamp<i64>(row - 8, 0, height - 17), bottom = top + 16;
    EXPECT_GT(RowsDrawn(shot, projection, axis - 20, axis - 1, top, bottom), 4u) << "no label at row " << row;
    EXPECT_EQ(RowsInked(shot, projection, axisLine + 3, projection->w() - 1, top, bottom), 0u);
    ++labelled;
  }
  EXPECT_GE(labelled, 3);
}

class ExampleViews : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    const fs::path example = fs::path(TARNIK_SOURCE_DIR) / "examples" / "viza-1H";
    truth = vizagen::ReadTruthFile(example / "truth.txt");
    ui.PlanFile((example / "ser").string());
    OpenVizaData(kBrukerDataType, 1);
    RunProcessing(true, true);
    ASSERT_EQ(ProcessingState(0), u32{STATE_VIZA_DONE});
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();
    rows = CountDataBlocks(0);
    first = GetDataParamReal(0, "BINI");
    last = GetDataParamReal(0, "BEND");
    Widgets().mainWindow->show();
  }

  // The row of the diffusion grid nearest to D.
  u64 RowOf(f64 d) const { return RArrGridIndex(d, GRID_LOG, rows, first, last); }
  // The device column of a chemical shift on a spectrum plot's axis.
  static i64 ColumnOf(cCanvas* canvas, f64 ppm) {
    const auto* plot = static_cast<const cVoDataPlot*>(canvas->Plot());
    return UserToDevice(canvas, true, ppm / plot->displayScale + plot->displayOffset);
  }

  vizagen::Truth truth;
  u64 rows = 0;
  f64 first = 0.0, last = 0.0;
};

TEST_F(ExampleViews, EachLineShowsAtItsShiftAndDiffusionCoefficient) {
  const Pixels shot = Screenshot(Widgets().mainWindow);
  ASSERT_EQ(truth.lines.size(), 3u);
  ASSERT_GT(rows, 16u);

  // ---- The projection: D runs up the turned plot, the amount to the left of its axis ----
  cCanvas* projection = ProjectionCanvas(0);
  ASSERT_NE(projection->Plot(), nullptr);
  const i64 axis = UserToDevice(projection, false, 0.0) - 4;
  ASSERT_GT(axis, projection->w() / 2);
  for (const vizagen::Line& line : truth.lines) {
    SCOPED_TRACE(line.diffusion);
    const i64 row = UserToDevice(projection, true, std::log10(line.diffusion));
    EXPECT_GT(ReachLeft(shot, projection, axis, row - 4, row + 4), axis / 3) << "no peak at row " << row;
  }
  // Quiet places between the decades, whose rows carry the axis labels.
  for (const f64 quiet : {2e-7, 3e-8}) {
    SCOPED_TRACE(quiet);
    const i64 row = UserToDevice(projection, true, std::log10(quiet));
    EXPECT_LT(ReachLeft(shot, projection, axis, row - 4, row + 4), 4);
  }
  ExpectDecadesLabelledInside(shot, projection);

  // ---- The 2D map: block 0 in the bottom strip, each line rising from the strip of its D ----
  cCanvas* map = MapCanvas(0);
  ASSERT_NE(map->Plot(), nullptr);
  const i64 unit = 32768 / static_cast<i64>(rows);
  auto stripFloor = [&](u64 k) { return ((32768 - static_cast<i64>(k) * unit) * map->h()) / 32768; };
  const i64 stripHeight = stripFloor(0) - stripFloor(1);
  auto nearBar = [&](i64 x) {
    for (u32 n : {1u, 2u})
      if (std::llabs(map->FindCursor(n)->position - x) < 6) return true;
    return false;
  };
  for (const vizagen::Line& line : truth.lines) {
    SCOPED_TRACE(line.diffusion);
    const i64 column = ColumnOf(map, vizagen::ChemicalShift(truth, line));
    const i64 beside = nearBar(column - 15) ? column + 15 : column - 15;
    const u64 k = RowOf(line.diffusion);
    const i64 top = stripFloor(k) - 8 * stripHeight, bottom = stripFloor(k) + stripHeight;
    const u64 peak = RowsDrawn(shot, map, column - 1, column + 1, top, bottom);
    const u64 flat = RowsDrawn(shot, map, beside - 1, beside + 1, top, bottom);
    EXPECT_GT(peak, flat + 6) << "column " << column << ", strip " << k;
  }

  // ---- The 1D spectrum of the strip of each line's D: the line at its shift ----
  cCanvas* oneD = OneDCanvas(0);
  Fl_Counter* counter = Widgets().traceCounter[0];
  for (const vizagen::Line& line : truth.lines) {
    SCOPED_TRACE(line.diffusion);
    counter->value(static_cast<f64>(RowOf(line.diffusion) + 1));
    counter->do_callback();
    const Pixels spectrum = Screenshot(Widgets().mainWindow);
    ASSERT_NE(oneD->Plot(), nullptr);
    const i64 column = ColumnOf(oneD, vizagen::ChemicalShift(truth, line));
    EXPECT_GT(RedIn(spectrum, oneD, column - 2, column + 3), 40u) << "column " << column;
    // The other lines have died away or not yet risen in this strip: little red at their shifts.
    for (const vizagen::Line& other : truth.lines) {
      if (&other == &line || std::fabs(std::log10(other.diffusion / line.diffusion)) < 0.5) continue;
      const i64 elsewhere = ColumnOf(oneD, vizagen::ChemicalShift(truth, other));
      EXPECT_LT(RedIn(spectrum, oneD, elsewhere - 2, elsewhere + 3), 15u) << "column " << elsewhere;
    }
  }
  EXPECT_TRUE(Alerts().empty());
}

// The projection's labels follow the pane when the window is made as small as it goes and
// nearly as large as the screen.
TEST_F(ExampleViews, ProjectionLabelsStayInsideAfterAResize) {
  Fl_Window* window = Widgets().mainWindow;
  Settle();
  cCanvas* projection = ProjectionCanvas(0);
  ASSERT_NE(projection->Plot(), nullptr);
  for (const auto& [width, height] : {std::pair{500, 300}, std::pair{1260, 1000}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    window->resize(0, 0, width, height);
    const Pixels shot = Screenshot(window);
    ASSERT_EQ(shot.w, width);
    ExpectDecadesLabelledInside(shot, projection);
  }
  EXPECT_TRUE(Alerts().empty());
}

}  // namespace
