// The plot commands over small hand-made data trees: which plot each kind of identifier makes
// and which curves it holds, the ranges of the 1D plot and of the stacked map, the projection's
// axis for every grid, the relaxation plots, drawing, conversions, zoom, read-outs, the
// apodization curve, and plots that outlive the tree they were built from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/engine_fixture.h"
#include "framework/data/grid_parameter.h"
#include "framework/data/snapshots.h"
#include "framework/plot_surface.h"
#include "realarray/grids.h"
#include "runtime/memory.h"
#include "runtime/strings.h"
#include "spectra/apodization.h"

using namespace vo;

namespace {

using namespace plot_test;
using engine_test::NewBlock;

const f64 kNaN = std::nan("");
constexpr u64 kPoints = 64;

// Block b of a set of spectra: a peak of height b + 1 at point 10 + b in the real row and half
// of it, negative, in the imaginary row, on a ppm axis.
cVoData* SpectrumBlock(u64 b, f64 height, u64 points = kPoints) {
  const f64 centre = 10.0 + static_cast<f64>(b);
  auto peak = [=](u64 i) {
    const f64 u = (static_cast<f64>(i) - centre) / 2.0;
    return height * std::exp(-u * u);
  };
  cVoData* block = NewBlock(
      points, DATA_SPECTRUM, [](u64 i) { return static_cast<f64>(i); }, peak, [=](u64 i) { return -0.5 * peak(i); });
  block->xUnit = NewCopyStringA("ppm", 0, VO_ALL);
  block->displayScale = -0.01;
  block->displayOffset = static_cast<f64>(points / 2);
  return block;
}

// A set of spectra with its projection rows over the block axis: qr = b + 1, qtot = 2 (b + 1),
// the axis a grid of the type BGRD names from 2 to 50 (G/cm, as BUNIT says) or over the range
// given.
cVoData* SpectraSet(u64 blocks, const char* grid = "Lin", f64 first = 2.0, f64 last = 50.0, u64 points = kPoints) {
  auto* set = new cVoData(0);
  char value[32];
  std::snprintf(value, sizeof value, "%g", first);
  set->parameters.AppendKey("BINI", value, nullptr);
  std::snprintf(value, sizeof value, "%g", last);
  set->parameters.AppendKey("BEND", value, nullptr);
  set->parameters.AppendKey("BGRD", grid, nullptr);
  set->parameters.AppendKey("BUNIT", "G/cm", nullptr);
  for (u64 b = 0; b < blocks; ++b) set->AddChild(SpectrumBlock(b, static_cast<f64>(b + 1), points));
  const u64 type = GridTypeOfName(grid);
  EXPECT_EQ(set->Allocate(blocks, 3, type, first, last), 0u);
  RArrGridFill(type, first, last, blocks, set->RowPointer(0));
  for (u64 b = 0; b < blocks; ++b) {
    set->RowPointer(1)[b] = static_cast<f64>(b + 1);
    set->RowPointer(2)[b] = 2.0 * static_cast<f64>(b + 1);
  }
  return set;
}

// A two-row node (x, y) with the step parameter 0 given.
cVoData* CurveNode(const std::vector<f64>& x, const std::vector<f64>& y, f64 parameter0) {
  auto* node = new cVoData(0);
  EXPECT_EQ(node->Allocate(x.size(), 2, 0, x.front(), x.back()), 0u);
  for (u64 i = 0; i < x.size(); ++i) {
    node->RowPointer(0)[i] = x[i];
    node->RowPointer(1)[i] = y[i];
  }
  node->stepParameters[0] = parameter0;
  return node;
}

class PlotCommandsTest : public engine_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    context->dataRoot = new cVoData(0);
    commands.context = context;
  }

  SurfaceDriverInstalled driver;
  PlotCommands commands{nullptr};
};

// A plot and its surface, released together.
struct ShownPlot {
  ShownPlot(PlotCommands* c, u64 kind, u64 set, u64 block = 0, i64 width = 200, i64 height = 100)
      : commands(c), surface(kind, set, block, width, height), plot(c->Create(surface)) {}
  ~ShownPlot() { commands->Delete(&plot); }
  PlotCommands* commands;
  Surface surface;
  cVoDataPlot* plot;
};

// ---- Kinds ------------------------------------------------------------------------------

TEST_F(PlotCommandsTest, EachKindMakesItsPlotOrNone) {
  cVoData* root = Root();
  cVoData* set = SpectraSet(3);
  root->AddChild(set);
  root->AddChild(SpectraSet(2));
  // The first block keeps a reference spectrum; the set an inverse Laplace result (two
  // discrete rates, two points of a distribution).
  set->FirstChild()->older = SpectrumBlock(0, 0.5);
  set->older = CurveNode({10.0, 100.0, 2.0, 20.0}, {1.0, 3.0, 0.5, 0.25}, 2.0);
  // The root holds a relaxation profile: rows 1 measured, 2 fitted.
  ASSERT_EQ(root->Allocate(4, 3, 0, 0.1, 100.0), 0u);
  for (u64 i = 0; i < 4; ++i)
    for (u64 r = 0; r < 3; ++r) root->RowPointer(r)[i] = std::pow(10.0, static_cast<f64>(i) - 1.0) + static_cast<f64>(r);
  root->rowFlags[2] = ROW_RESULT;

  struct Row {
    u64 kind, set, block;
    u32 type, flags;
    std::vector<std::string> curves;
    const char* title;
    const char* unit;
    u64 orientation;
  };
  const std::vector<std::string> complexCurves = {"real", "imag", "magn", "powr"};
  std::vector<std::string> inRow = {"time"};
  for (int b = 0; b < 3; ++b) inRow.insert(inRow.end(), complexCurves.begin(), complexCurves.end());
  const Row rows[] = {
      {PLOT_KIND_1D, 0, 1, 100, 0x300001, {"time", "refreal", "real", "imag"}, "(time, refreal, real, imag, apod)",
       "ppm", 0},
      {PLOT_KIND_1D, 1, 1, 100, 0x300001, {"time", "real", "imag"}, "(time, refreal, real, imag, apod)", "ppm", 0},
      {PLOT_KIND_2D_MAP, 0, 0, 3, 0x42, {"time", "real", "imag", "real", "imag", "real", "imag"},
       "(time, real, imag, magn, powr)", "ppm", 0},
      {PLOT_KIND_PROJECTION, 1, 0, 102, 0x20300001, {"tau", "qtot", "qr"}, "(tau, qtot, qr)", "G/cm", 1},
      {PLOT_KIND_BLOCK_FIT, 0, 2, 4, 0x6300001, {"time", "real", "imag", "magn", "powr"},
       "(time, real, imag, magn, powr, fit, delta)", "ppm", 0},
      {PLOT_KIND_BLOCKS_IN_ROW, 0, 0, 3, 0x6800022, inRow, "(time, real, imag, magn, powr)", "ppm", 0},
      {PLOT_KIND_DECAY, 0, 0, 2, 0x8300001, {"tau", "data"}, "(tau, data, datai, fit, delta)", "", 0},
      {PLOT_KIND_ILT, 0, 0, 5, 0x300001, {"time", "dilt"}, "(time, dilt)", "", 0},
      {PLOT_KIND_PROFILE, 0, 0, 6, 0x300401, {"brlx", "r", "fit"}, "(brlx, r, fit)", "", 0},
      {PLOT_KIND_ROOT_DECAY, 0, 0, 2, 0x1300001, {"tau", "data", "datai"}, "(tau, data, datai, fit, delta)", "%", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << row.kind << " set " << row.set);
    ShownPlot shown(&commands, row.kind, row.set, row.block);
    ASSERT_NE(shown.plot, nullptr);
    EXPECT_EQ(commands.Status(), 0u);
    EXPECT_EQ(shown.plot->plotType, row.type);
    EXPECT_EQ(shown.plot->plotFlags, row.flags);
    EXPECT_EQ(CurveNames(shown.plot->trace), row.curves);
    EXPECT_STREQ(shown.plot->trace->title, row.title);
    EXPECT_EQ(std::string(shown.plot->unitText ? shown.plot->unitText : ""), row.unit);
    EXPECT_EQ(commands.Run(LC_PLOT_ORIENTATION, shown.plot), row.orientation);
    EXPECT_EQ(shown.plot->window->frameFlags, row.orientation == 1 ? u32{GW_ROTATION_A} : 0u);
    EXPECT_EQ(shown.plot->axes->IsHidden(), row.kind == PLOT_KIND_2D_MAP);
    EXPECT_EQ(shown.plot->trace->plot, shown.plot);
  }

  // Kinds the plots do not know, sets that do not exist and a set without an inverse Laplace
  // result: no plot, and no failure either (the surface stays white).
  const u64 none[][2] = {{0x5, 0}, {0, 0}, {0x200, 0}, {PLOT_KIND_1D, 7}, {PLOT_KIND_ILT, 1}};
  for (const auto& id : none) {
    Surface surface(id[0], id[1], 0, 200, 100);
    EXPECT_EQ(commands.Create(surface), nullptr) << id[0] << " " << id[1];
    EXPECT_EQ(commands.Status(), 0u);
  }
  EXPECT_EQ(commands.Run(LC_PLOT_ORIENTATION, u64{0}), 0u);
  // The projection's set had no unit: it takes BUNIT, which the application reads back.
  EXPECT_STREQ(root->ChildAt(1)->xUnit, "G/cm");

  // Without data there is no plot.
  commands.Run(LC_CLOSE_DATA, u64{0});
  Surface surface(PLOT_KIND_1D, 0, 0, 200, 100);
  EXPECT_EQ(commands.Create(surface), nullptr);
}

// A window that says when it goes.
struct WatchedWindow : cVoGw {
  WatchedWindow(u64 handle, bool* gone) : cVoGw(handle, nullptr), gone(gone) {}
  ~WatchedWindow() override { *gone = true; }
  bool* gone;
};

TEST_F(PlotCommandsTest, TheWindowGoesWithItsPlot) {
  Root()->AddChild(SpectraSet(2));
  Surface shown(PLOT_KIND_1D, 0, 0, 10, 10), unknown(0x5, 0, 0, 10, 10);
  bool gone = false;
  cVoDataPlot* plot = NewDataPlot(Root(), new WatchedWindow(shown.Handle(), &gone));
  ASSERT_NE(plot, nullptr);
  EXPECT_FALSE(gone);
  DeleteAndNull(&plot);
  EXPECT_TRUE(gone);
  gone = false;
  EXPECT_EQ(NewDataPlot(Root(), new WatchedWindow(unknown.Handle(), &gone)), nullptr);
  EXPECT_TRUE(gone);
}

// ---- Ranges -------------------------------------------------------------------------------

TEST_F(PlotCommandsTest, OneBlockPlotShowsItsBlockOnTheScaleOfAllBlocks) {
  Root()->AddChild(SpectraSet(2));
  Root()->AddChild(SpectraSet(8));
  ShownPlot block0(&commands, PLOT_KIND_1D, 1, 0), block3(&commands, PLOT_KIND_1D, 1, 3);
  ShownPlot block2(&commands, PLOT_KIND_1D, 1, 2), block5(&commands, PLOT_KIND_1D, 1, 5);
  const cVoData* set = Root()->ChildAt(1);
  auto realOf = [](const ShownPlot& p) { return Values(p.plot->trace->FindArray("real", p.plot->trace->FirstArray())); };
  const f64* row3 = set->ChildAt(3)->RowPointer(1);
  EXPECT_EQ(realOf(block3), std::vector<f64>(row3, row3 + kPoints));
  EXPECT_NE(realOf(block0), realOf(block3));
  // Every block on the scale of the set: from the smallest (0 at the edges) to 8.
  for (const ShownPlot* p : {&block2, &block5}) {
    EXPECT_NEAR(p->plot->yDataMin, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(p->plot->yDataMax, 8.0);
    EXPECT_EQ(p->plot->window->userYRange, block2.plot->window->userYRange);
    EXPECT_EQ(p->plot->window->userYOrigin, block2.plot->window->userYOrigin);
  }
  // A block index beyond the set: a plot without curves.
  ShownPlot beyond(&commands, PLOT_KIND_1D, 1, 9);
  ASSERT_NE(beyond.plot, nullptr);
  EXPECT_EQ(beyond.plot->trace->FirstArray(), nullptr);
}

TEST_F(PlotCommandsTest, StackedMapLeavesRoomForEveryStrip) {
  struct Row {
    u64 blocks;
    f64 top, bottom;  // of the data range, the tallest block being `blocks` high
  };
  // 16 blocks: 8 times the largest value, and minus that over 31. One block keeps its own
  // height and its zero line in the middle, where its range would otherwise be 0.
  const Row rows[] = {{16, 8 * 16.0, -8 * 16.0 / 31}, {3, 3.0, -3.0 / 5}, {2, 2.0, -2.0 / 3}, {1, 1.0, -1.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.blocks);
    context->dataRoot->DeleteAll(true);
    Root()->AddChild(SpectraSet(row.blocks));
    ShownPlot map(&commands, PLOT_KIND_2D_MAP, 0);
    ASSERT_NE(map.plot, nullptr);
    EXPECT_EQ(map.plot->trace->blockCount, row.blocks);
    EXPECT_DOUBLE_EQ(map.plot->yDataMax, row.top);
    EXPECT_DOUBLE_EQ(map.plot->yDataMin, row.bottom);
    EXPECT_DOUBLE_EQ(map.plot->window->userYRange, row.top - row.bottom);
    EXPECT_DOUBLE_EQ(map.plot->window->userYOrigin, row.bottom);
  }
}

// The block axis of the projection is laid out as the grid BGRD names, as the engine reads it:
// its blocks are evenly spaced along the axis (as the strips of the 2D map are), and the
// read-outs show the block axis' own values.
TEST_F(PlotCommandsTest, ProjectionAxisFollowsTheGridOfTheBlockAxis) {
  struct Row {
    const char* bgrd;
    u32 scale;
  };
  const Row rows[] = {{"Lin", 0}, {"lOG", AXIS_LOGARITHMIC}, {" Log", AXIS_LOGARITHMIC}, {"Inverse", AXIS_INVERSE},
                      {"SQUARE", AXIS_SQUARE}, {"Regular", 0}, {"nonsense", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bgrd);
    context->dataRoot->DeleteAll(true);
    Root()->AddChild(SpectraSet(5, row.bgrd));
    ShownPlot projection(&commands, PLOT_KIND_PROJECTION, 0);
    ASSERT_NE(projection.plot, nullptr);
    EXPECT_EQ(projection.plot->axes->first->Scale(), row.scale);
    EXPECT_EQ(projection.plot->axes->first->style & AXIS_TICKS_MASK, row.scale ? u32{AXIS_TICKS_ABOVE_RIGHT} : 0u);
    const std::vector<f64> tau = Values(projection.plot->trace->xArray);
    ASSERT_EQ(tau.size(), 5u);
    const f64* axis = Root()->ChildAt(0)->RowPointer(0);
    for (u64 b = 0; b < 5; ++b) {
      EXPECT_DOUBLE_EQ(tau[b], vo::AxisCoordinate(row.scale, axis[b]));
      if (b >= 2) {
        EXPECT_NEAR(tau[b] - tau[b - 1], tau[1] - tau[0], 1e-12 * std::fabs(tau[4] - tau[0]));
      }
    }
    EXPECT_GT(tau[4], tau[0]);  // the blocks go up the axis in their order, whatever the grid
    // The cursor along the block axis (vertical on the turned plot) reads the block's value.
    char expected[64];
    std::snprintf(expected, sizeof expected, "c: %.4g [G/cm]", axis[2]);
    EXPECT_EQ(commands.CursorText(LC_CURSOR_TEXT_V, projection.plot, tau[2], kNaN), expected);
  }
}

// The turned projection as the desktop program shows it, in a narrow tall pane, and as a square
// SVG picture, whose driver cannot measure text (an unmeasured label counts 0.65 of the
// 12-unit font a character): every label of the block axis is drawn whole inside the device,
// and nothing is drawn cut at its edge (the amount axis crosses the block axis at 0, far
// outside the view of a logarithmic block axis, and its labels stay out with it). A linear
// block axis is a bare line.
TEST_F(PlotCommandsTest, TurnedProjectionLabelsLieInsideTheDevice) {
  struct Row {
    const char* bgrd;
    f64 first, last;
    i64 width, height, charWidth;
    std::vector<std::string> inside;  // the labels drawn inside the device
  };
  const std::vector<std::string> decades = {"10^-9", "10^-8", "10^-7", "10^-6", "10^-5"};
  const Row rows[] = {
      {"Log", 1e-9, 1e-5, 190, 630, 7, decades},
      {"Log", 1e-9, 1e-5, 1000, 1000, 0, decades},
      {"Log", 1e-9, 1e-5, 400, 300, 7, decades},
      {"Lin", 1e-9, 1e-5, 190, 630, 7, {}},
      {"Lin", 2.0, 50.0, 190, 630, 7, {}},
      // Steps of 0.05 in -1/v from -0.5.
      {"Inverse", 2.0, 50.0, 190, 630, 7, {"2", "2.22222", "2.5", "2.85714", "3.33333", "4", "5", "6.66667", "10", "20"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.bgrd << " on " << row.width << " x " << row.height);
    context->dataRoot->DeleteAll(true);
    Root()->AddChild(SpectraSet(32, row.bgrd, row.first, row.last));
    ShownPlot projection(&commands, PLOT_KIND_PROJECTION, 0, 0, row.width, row.height);
    ASSERT_NE(projection.plot, nullptr);
    RecordingDevice& device = projection.surface.device;
    device.charWidth = row.charWidth;
    ASSERT_EQ(commands.Draw(projection.plot, projection.surface, SHOW_REAL), 0u);

    const f64 perChar = row.charWidth ? static_cast<f64>(row.charWidth) : 0.65 * 12.0;
    EXPECT_EQ(device.TextsCut(perChar), std::vector<std::string>{}) << "cut at the edge";
    EXPECT_EQ(device.TextsInside(perChar), row.inside);
    // The block axis line runs up the device inside it.
    bool axisInside = false;
    for (const DriverCall& line : device.Of(DRV_LINE))
      axisInside |= line.state.lineColour == COLOUR_BLACK && line.a == line.c && line.a > 0 && line.a < row.width &&
                    std::abs(line.b - line.d) == row.height;
    EXPECT_TRUE(axisInside);
  }
}

// ---- Relaxation plots ---------------------------------------------------------------------------

TEST_F(PlotCommandsTest, RelaxationPlots) {
  // A decay with a fit of two terms a_k exp(-r_k t) + c attached, the fitted curve in row 3.
  const std::vector<f64> t = {0.0, 0.5, 1.0, 2.0};
  auto* decay = new cVoData(0);
  ASSERT_EQ(decay->Allocate(4, 4, 0, 0.0, 2.0), 0u);
  for (u64 i = 0; i < 4; ++i) {
    decay->RowPointer(0)[i] = t[i];
    decay->RowPointer(1)[i] = 3.0 * std::exp(-t[i]) + 0.5;
    decay->RowPointer(3)[i] = 3.0 * std::exp(-t[i]) + 0.4;
  }
  decay->stepParameters[0] = 2;
  decay->stepParameters[1] = 0.25;
  decay->older = CurveNode({1.0, 4.0}, {2.0, 1.0}, kNaN);
  Root()->AddChild(decay);
  {
    ShownPlot p(&commands, PLOT_KIND_DECAY, 0);
    ASSERT_NE(p.plot, nullptr);
    EXPECT_EQ(CurveNames(p.plot->trace), (std::vector<std::string>{"tau", "data", "comp", "comp", "comp", "fit", "delta"}));
    const cGwArr* comp = p.plot->trace->FindArray("comp", p.plot->trace->FirstArray());
    EXPECT_DOUBLE_EQ(comp->values[2], 2.0 * std::exp(-1.0) + 0.25);
    EXPECT_DOUBLE_EQ(comp->next->values[3], 1.0 * std::exp(-8.0) + 0.25);
    EXPECT_EQ(Values(comp->next->next), std::vector<f64>(4, 0.25));
    const cGwArr* delta = p.plot->trace->FindArray("delta", p.plot->trace->FirstArray());
    for (f64 d : Values(delta)) EXPECT_NEAR(d, 0.1, 1e-12);
    EXPECT_EQ(p.plot->trace->FindArray("data", p.plot->trace->FirstArray())->markerSize, 3u);
  }

  // Inverse Laplace results: discrete rates only, a distribution only, and both.
  struct Ilt {
    f64 k;
    std::vector<std::string> first, second;  // curves of the plot's trace and of the other one
  };
  const Ilt ilts[] = {
      {3, {"time", "dilt"}, {}},
      {0, {"time", "cilt"}, {}},
      {1, {"time", "dilt"}, {"time", "cilt"}},
  };
  for (const Ilt& ilt : ilts) {
    SCOPED_TRACE(ilt.k);
    delete decay->older;
    decay->older = CurveNode({10.0, 0.0, 2.0}, {1.0, 3.0, -2.0}, ilt.k);
    ShownPlot p(&commands, PLOT_KIND_ILT, 0);
    ASSERT_NE(p.plot, nullptr);
    EXPECT_EQ(CurveNames(p.plot->trace), ilt.first);
    std::vector<const cGwData*> others;
    for (cVoListItem* item = p.plot->children->First(); item; item = item->Next())
      if (auto* trace = dynamic_cast<const cGwData*>(item); trace && trace != p.plot->trace && trace->FirstArray())
        others.push_back(trace);
    ASSERT_EQ(others.size(), ilt.second.empty() ? 0u : 1u);
    if (!ilt.second.empty()) {
      EXPECT_EQ(CurveNames(others[0]), ilt.second);
    }
    // The axes stay the last child, so they are drawn before every trace.
    EXPECT_EQ(p.plot->children->walkLast, p.plot->axes);
    if (ilt.k == 3) {
      // Rates 10, 0 and 2 (decay times 0.1, 100 for the rate 0, and 0.5) in percent of the
      // amplitudes' sum, 2.
      const cGwArr* dilt = p.plot->trace->FindArray("dilt", p.plot->trace->FirstArray());
      f64 sum = 0.0;
      for (f64 v : Values(dilt)) sum += v;
      EXPECT_NEAR(sum, 100.0, 1e-9);
      EXPECT_NEAR(dilt->values[255], 150.0, 1e-9);
      EXPECT_NEAR(p.plot->trace->xArray->values[255], 2.0, 1e-12);  // log10(100) on the decade axis
    }
    if (ilt.k == 0) {
      // Scaled so that the largest magnitude is 100, turned over when the amplitudes sum below 0.
      const cGwArr* cilt = p.plot->trace->FindArray("cilt", p.plot->trace->FirstArray());
      EXPECT_EQ(Values(cilt), (std::vector<f64>{100.0 / 3, 100.0, -200.0 / 3}));
      EXPECT_TRUE(std::isnan(p.plot->trace->xArray->values[1]));  // rate 0: no decay time
    }
  }

  // A relaxation profile of the root: log10 of every row, the fitted row as "fit".
  ASSERT_EQ(Root()->Allocate(3, 3, 0, 1.0, 100.0), 0u);
  const f64 values[3][3] = {{1.0, 10.0, 100.0}, {2.0, 20.0, 0.0}, {3.0, 30.0, 300.0}};
  for (u64 r = 0; r < 3; ++r)
    for (u64 i = 0; i < 3; ++i) Root()->RowPointer(r)[i] = values[r][i];
  Root()->rowFlags[1] = ROW_RESULT;
  ShownPlot profile(&commands, PLOT_KIND_PROFILE, 0);
  ASSERT_NE(profile.plot, nullptr);
  EXPECT_EQ(CurveNames(profile.plot->trace), (std::vector<std::string>{"brlx", "fit", "r"}));
  EXPECT_EQ(Values(profile.plot->trace->xArray), (std::vector<f64>{0.0, 1.0, 2.0}));
  const cGwArr* fit = profile.plot->trace->FindArray("fit", profile.plot->trace->FirstArray());
  EXPECT_TRUE(std::isnan(fit->values[2]));  // log10 of 0 has no place on the axis
  EXPECT_EQ(fit->flags & ARRAY_NO_MARKERS, u32{ARRAY_NO_MARKERS});
}

// ---- Plots that outlive their data ---------------------------------------------------------------

// A plot keeps what it was built from, without copying it: its curves are the rows of the tree
// it was built from, and after undo, restart (undo down to the data as loaded), a copy from
// the older data or closing the data it draws exactly what it drew before, from rows that live
// as long as the plot (under AddressSanitizer a read of freed memory ends the test, and so does
// one of a large block kept for reuse). Blocks of a few points and blocks on pages of their own.
TEST_F(PlotCommandsTest, PlotsOutliveTheTreeTheyWereBuiltFrom) {
  for (u64 points : {kPoints, u64{8192}})
  for (const char* end : {"undo", "restart", "copy from older", "close"}) {
    SCOPED_TRACE(end);
    SCOPED_TRACE(points);
    if (!Root()) context->dataRoot = new cVoData(0);
    Root()->AddChild(SpectraSet(4, "Lin", 2.0, 50.0, points));
    // Two script runs: the plots are built from the tree of the second, whose blocks it wrote.
    ASSERT_EQ(RunScript("#NORMALIZE, 1, 9, 1z0, , 1.0\r\n"), 0u);
    ASSERT_EQ(RunScript("#NORMALIZE, 1, 9, 1z0, , 2.0\r\n"), 0u);
    ShownPlot spectrum(&commands, PLOT_KIND_1D, 0, 2), map(&commands, PLOT_KIND_2D_MAP, 0),
        projection(&commands, PLOT_KIND_PROJECTION, 0);
    std::vector<ShownPlot*> plots = {&spectrum, &map, &projection};
    for (ShownPlot* p : plots) ASSERT_NE(p->plot, nullptr);
    // The curves are the tree's rows, not copies of them.
    const cVoData* block = Set(0)->ChildAt(2);
    cGwData* trace = spectrum.plot->trace;
    EXPECT_EQ(trace->FindArray("real", trace->FirstArray())->values, block->RowPointer(1));
    EXPECT_EQ(trace->FindArray("imag", trace->FirstArray())->values, block->RowPointer(2));
    trace = map.plot->trace;
    EXPECT_EQ(trace->FindArray("real", trace->FirstArray())->values, Set(0)->FirstChild()->RowPointer(1));
    trace = projection.plot->trace;
    EXPECT_EQ(trace->FindArray("qr", trace->FirstArray())->values, Set(0)->RowPointer(1));

    std::vector<std::vector<DriverCall>> drawn;
    for (ShownPlot* p : plots) {
      p->surface.device.Clear();
      ASSERT_EQ(commands.Draw(p->plot, p->surface, SHOW_REAL | SHOW_IMAG), 0u);
      drawn.push_back(p->surface.device.calls);
      EXPECT_GT(p->surface.device.Count(DRV_LINE), 4u);
    }

    auto expectSameDrawing = [&](const char* after) {
      SCOPED_TRACE(after);
      for (u64 i = 0; i < plots.size(); ++i) {
        plots[i]->surface.device.Clear();
        EXPECT_EQ(commands.Draw(plots[i]->plot, plots[i]->surface, SHOW_REAL | SHOW_IMAG), 0u);
        const std::vector<DriverCall>& now = plots[i]->surface.device.calls;
        ASSERT_EQ(now.size(), drawn[i].size());
        for (u64 k = 0; k < now.size(); ++k)
          EXPECT_TRUE(now[k].op == drawn[i][k].op && now[k].a == drawn[i][k].a && now[k].b == drawn[i][k].b &&
                      now[k].c == drawn[i][k].c && now[k].d == drawn[i][k].d)
              << "plot " << i << " call " << k;
        EXPECT_EQ(commands.CursorText(LC_CURSOR_TEXT_H, plots[i]->plot, 1.0, kNaN).substr(0, 3), "c: ");
      }
    };
    if (std::string(end) == "undo") {
      EXPECT_EQ(commands.Run(LC_UNDO, u64{0}), 1u);
    } else if (std::string(end) == "restart") {
      while (commands.Run(LC_UNDO, u64{0}) == 1u) {
      }
      EXPECT_EQ(SnapshotDepth(Root()), 0u);
    } else if (std::string(end) == "copy from older") {
      commands.Run(LC_COPY_FROM_OLDER, u64{0});
      EXPECT_EQ(commands.Status(), 0u);
    }
    expectSameDrawing(end);
    commands.Run(LC_CLOSE_DATA, u64{0});
    ASSERT_EQ(Root(), nullptr);
    expectSameDrawing("then close");
  }
}

// A plot drawn while a script runs (the desktop program draws whenever a step reports) reads
// its rows and keeps their extremes with the blocks; the script's next step scales the same
// blocks in place. A plot built after that step, within the script or after it, shows the rows
// as they are then, not the extremes noted before: each block normalized to 1, then to 2.
namespace {
f64 LargestReal(const cVoData* block) {
  const f64* real = block->RowPointer(1);
  return *std::max_element(real, real + block->points);
}

struct PlotsDrawnBetweenSteps {
  PlotCommands* commands = nullptr;
  std::vector<std::unique_ptr<ShownPlot>> plots;
  std::vector<f64> tallest, shown;  // the largest real value of all blocks, and the 1D plot's top
};
PlotsDrawnBetweenSteps* gBetweenSteps = nullptr;

u64 DrawOnEveryStep(u32 event, AppContext* context) {
  const u64 answer = engine_test::RecordingCallback(event, context);
  if (event == EV_STEP_DONE && gBetweenSteps) {
    PlotsDrawnBetweenSteps& drawn = *gBetweenSteps;
    drawn.plots.push_back(std::make_unique<ShownPlot>(drawn.commands, PLOT_KIND_2D_MAP, 0));
    drawn.plots.push_back(std::make_unique<ShownPlot>(drawn.commands, PLOT_KIND_1D, 0, 1));
    f64 tallest = -1.0;
    for (const cVoData* block = context->dataRoot->ChildAt(0)->FirstChild(); block; block = block->NextSibling())
      tallest = std::max(tallest, LargestReal(block));
    drawn.tallest.push_back(tallest);
    drawn.shown.push_back(drawn.plots.back()->plot ? drawn.plots.back()->plot->yDataMax : kNaN);
  }
  return answer;
}
}  // namespace

TEST_F(PlotCommandsTest, PlotsAfterAStepShowTheRowsItWroteInPlace) {
  Root()->AddChild(SpectraSet(4));
  // Rows that start at zero start there after any scaling: only their later values tell.
  for (cVoData* block = Set(0)->FirstChild(); block; block = block->NextSibling())
    block->RowPointer(1)[0] = block->RowPointer(2)[0] = 0.0;
  PlotsDrawnBetweenSteps between;
  between.commands = &commands;
  gBetweenSteps = &between;
  context->callback = DrawOnEveryStep;
  ASSERT_EQ(RunScript("#NORMALIZE, 1, 9, 1z0, , 1.0\r\n#NORMALIZE, 1, 9, 1z0, , 2.0\r\n"), 0u);
  context->callback = engine_test::RecordingCallback;
  gBetweenSteps = nullptr;
  EXPECT_EQ(between.tallest, (std::vector<f64>{1.0, 2.0}));  // one report a step
  EXPECT_EQ(between.shown, between.tallest);

  ShownPlot spectrum(&commands, PLOT_KIND_1D, 0, 1), map(&commands, PLOT_KIND_2D_MAP, 0);
  ASSERT_NE(spectrum.plot, nullptr);
  ASSERT_NE(map.plot, nullptr);
  EXPECT_EQ(spectrum.plot->yDataMax, 2.0);  // every block on the scale of the set
  u64 b = 0;
  for (const cGwArr* real = map.plot->trace->FindArray("real", map.plot->trace->FirstArray()); real;
       real = map.plot->trace->FindArray("real", real->next), ++b)
    EXPECT_EQ(real->maximum, LargestReal(Set(0)->ChildAt(b))) << b;
  EXPECT_EQ(b, 4u);
  between.plots.clear();  // deleted while the commands are still there
}

// ---- Drawing ---------------------------------------------------------------------------------------

TEST_F(PlotCommandsTest, DrawShowsTheMaskedCurvesWithinTheRequestedRanges) {
  Root()->AddChild(SpectraSet(3));
  ShownPlot p(&commands, PLOT_KIND_1D, 0, 1);
  auto coloursDrawn = [&](u32 mask) {
    p.surface.device.Clear();
    EXPECT_EQ(commands.Draw(p.plot, p.surface, mask), 0u);
    std::vector<u32> colours;
    for (const DriverCall& call : p.surface.device.Of(DRV_LINE_STYLE))
      if (call.a != 0) colours.push_back(static_cast<u32>(call.a));  // 0: the axes
    return colours;
  };
  EXPECT_EQ(coloursDrawn(SHOW_REAL), std::vector<u32>{0xC0000000u});
  EXPECT_EQ(coloursDrawn(SHOW_IMAG), std::vector<u32>{0x800000u});
  EXPECT_EQ(coloursDrawn(SHOW_REAL | SHOW_IMAG), (std::vector<u32>{0xC0000000u, 0x800000u}));

  // With the range flag the four values are the ranges: x 10 to 20, y -1 to 3.
  PlotRequest request;
  request.plot = p.plot;
  request.arrayMask = SHOW_REAL;
  request.device = p.surface.Handle();
  request.rangeFlag = 1;
  request.values[0].real = 20.0;
  request.values[1].real = 10.0;
  request.values[2].real = -1.0;
  request.values[3].real = 3.0;
  commands.Run(LC_PLOT_DRAW, &request);
  EXPECT_EQ(commands.Status(), 0u);
  EXPECT_EQ(p.plot->window->userXOrigin, 10.0);
  EXPECT_EQ(p.plot->window->userXRange, 10.0);
  EXPECT_EQ(p.plot->window->userYOrigin, -1.0);
  EXPECT_EQ(p.plot->window->userYRange, 4.0);
  EXPECT_GT(p.surface.device.Count(DRV_LINE), 0u);

  // Without a request or a plot nothing is drawn: 22.
  commands.Run(LC_PLOT_DRAW, u64{0});
  EXPECT_EQ(commands.Status(), VO_ERR_MISSING_ARGUMENT);
  request.plot = nullptr;
  commands.Run(LC_PLOT_DRAW, &request);
  EXPECT_EQ(commands.Status(), VO_ERR_MISSING_ARGUMENT);
}

TEST_F(PlotCommandsTest, DeltaIsMagnifiedFromWhatTheLastDrawLeft) {
  cVoData* set = SpectraSet(2);
  Root()->AddChild(set);
  // A fitted row 3 under block 0: delta = real - fit = 1 everywhere.
  cVoData* block = set->FirstChild();
  block->rows = 4;
  ASSERT_EQ(block->GrowRows(3), 0u);
  for (u64 i = 0; i < kPoints; ++i) block->RowPointer(3)[i] = block->RowPointer(1)[i] - 1.0;
  ShownPlot p(&commands, PLOT_KIND_BLOCK_FIT, 0, 0);
  const cGwArr* delta = p.plot->trace->FindArray("delta", p.plot->trace->FirstArray());
  ASSERT_NE(delta, nullptr);
  struct Step {
    u32 magnifier;
    f64 divisor, value;
  };
  // x10; the same again with the divisor 10 stays; x100 from there; x1000 with divisor 100;
  // bits together (or none) magnify by 1.
  const Step steps[] = {{0x20, 0.0, 10.0}, {0x20, 10.0, 10.0}, {0x40, 10.0, 100.0}, {0x80, 100.0, 1000.0},
                        {0x60, 1.0, 1000.0}, {0x00, 1000.0, 1000.0}, {0x10, 1000.0, 1.0}};
  for (const Step& step : steps) {
    EXPECT_EQ(commands.Draw(p.plot, p.surface, SHOW_DELTA | step.magnifier, step.divisor), 0u);
    EXPECT_NEAR(delta->values[7], step.value, 1e-9) << step.magnifier << " / " << step.divisor;
  }
}

// A plot drawn on another device starts there in full view and keeps its rotation; a request
// without a device draws on the device the plot has.
TEST_F(PlotCommandsTest, ANewDeviceKeepsRotationAndShowsEverything) {
  Root()->AddChild(SpectraSet(5));
  ShownPlot p(&commands, PLOT_KIND_PROJECTION, 0);
  const f64 range = p.plot->window->userXRange, origin = p.plot->window->userXOrigin;
  ASSERT_EQ(commands.ZoomRect(p.plot, 10, 10, 50, 30), 0u);
  ASSERT_NE(p.plot->window->userXRange, range);

  p.surface.device.Clear();
  PlotRequest request;
  request.plot = p.plot;
  request.arrayMask = SHOW_REAL;
  commands.Run(LC_PLOT_DRAW, &request);
  EXPECT_GT(p.surface.device.Count(DRV_LINE), 0u);
  EXPECT_NE(p.plot->window->userXRange, range);  // still zoomed

  Surface other(PLOT_KIND_PROJECTION, 0, 0, 300, 300);
  EXPECT_EQ(commands.Draw(p.plot, other, SHOW_REAL), 0u);
  EXPECT_GT(other.device.Count(DRV_LINE), 0u);
  EXPECT_EQ(p.plot->window->frameFlags, u32{GW_ROTATION_A});
  EXPECT_DOUBLE_EQ(p.plot->window->userXRange, range);
  EXPECT_DOUBLE_EQ(p.plot->window->userXOrigin, origin);
}

// ---- Conversions and zoom -----------------------------------------------------------------------

TEST_F(PlotCommandsTest, CoordinateConversionsRoundTrip) {
  Root()->AddChild(SpectraSet(5));
  ShownPlot upright(&commands, PLOT_KIND_1D, 0, 1, 400, 300), turned(&commands, PLOT_KIND_PROJECTION, 0, 0, 300, 400);
  for (ShownPlot* p : {&upright, &turned}) {
    SCOPED_TRACE(p->plot->plotType);
    const cVoGw* w = p->plot->window;
    const bool rotated = p->plot->IsRotated();
    // A device position along the device's x (y) axis is a user x (y) value upright, and a user
    // y (x) value on the turned plot, whose user x runs up the device.
    auto fromDeviceX = [&](i64 X) { return commands.DeviceXToUser(p->plot, X); };
    auto fromDeviceY = [&](i64 Y) { return commands.DeviceYToUser(p->plot, Y); };
    auto toDeviceX = [&](f64 v) { return rotated ? commands.UserYToDevice(p->plot, v) : commands.UserXToDevice(p->plot, v); };
    auto toDeviceY = [&](f64 v) { return rotated ? commands.UserXToDevice(p->plot, v) : commands.UserYToDevice(p->plot, v); };
    const i64 width = w->deviceWidth, height = w->deviceHeight;
    // One device unit in user values along each device axis.
    const f64 alongX = std::fabs(rotated ? w->userYRange : w->userXRange) / static_cast<f64>(width);
    const f64 alongY = std::fabs(rotated ? w->userXRange : w->userYRange) / static_cast<f64>(height);
    for (i64 X : {i64{0}, i64{1}, width / 3, width - 1}) EXPECT_NEAR(toDeviceX(fromDeviceX(X)), X, 1) << X;
    for (i64 Y : {i64{0}, i64{7}, height / 2, height - 1}) EXPECT_NEAR(toDeviceY(fromDeviceY(Y)), Y, 1) << Y;
    for (f64 f : {0.1, 0.5, 0.9}) {
      const f64 u = fromDeviceX(0) + f * (fromDeviceX(width) - fromDeviceX(0));
      const f64 v = fromDeviceY(0) + f * (fromDeviceY(height) - fromDeviceY(0));
      EXPECT_NEAR(fromDeviceX(toDeviceX(u)), u, 1.5 * alongX) << f;
      EXPECT_NEAR(fromDeviceY(toDeviceY(v)), v, 1.5 * alongY) << f;
    }
  }
  // On the turned projection the block axis runs up the device: its first block lies below its
  // last one.
  const f64* axis = Root()->ChildAt(0)->RowPointer(0);
  EXPECT_GT(commands.UserXToDevice(turned.plot, axis[0]), commands.UserXToDevice(turned.plot, axis[4]));

  // Without a plot: the answers that mean "none"; without a request also 22.
  EXPECT_EQ(static_cast<u64>(commands.UserXToDevice(nullptr, 1.0)), kNoDevicePosition);
  EXPECT_EQ(commands.Status(), 0u);
  EXPECT_TRUE(std::isnan(commands.DeviceYToUser(nullptr, 3)));
  EXPECT_EQ(commands.Run(LC_USER_Y_TO_DEVICE, u64{0}), kNoDevicePosition);
  EXPECT_EQ(commands.Status(), VO_ERR_MISSING_ARGUMENT);
  EXPECT_TRUE(std::isnan(Real(commands.Run(LC_DEVICE_X_TO_USER, u64{0}))));
  EXPECT_EQ(commands.Status(), VO_ERR_MISSING_ARGUMENT);
}

TEST_F(PlotCommandsTest, ZoomCommands) {
  Root()->AddChild(SpectraSet(3));
  ShownPlot p(&commands, PLOT_KIND_1D, 0, 1, 400, 300);
  cVoGw* w = p.plot->window;
  const f64 fullX = w->userXRange, fullOriginX = w->userXOrigin, fullY = w->userYRange, fullOriginY = w->userYOrigin;

  // The rectangle from (100, 50), 200 x 100, becomes the whole view.
  const f64 left = w->DeviceXToUser(100), right = w->DeviceXToUser(300);
  const f64 top = w->DeviceYToUser(50), bottom = w->DeviceYToUser(150);
  EXPECT_EQ(commands.ZoomRect(p.plot, 100, 50, 200, 100), 0u);
  EXPECT_DOUBLE_EQ(w->userXOrigin, left);
  EXPECT_DOUBLE_EQ(w->userXRange, right - left);
  EXPECT_DOUBLE_EQ(w->userYOrigin, bottom);
  EXPECT_DOUBLE_EQ(w->userYRange, top - bottom);

  // A zero rectangle is the full view again.
  commands.ZoomRect(p.plot, 0, 0, 0, 0);
  EXPECT_EQ(w->userXRange, fullX);
  EXPECT_EQ(w->userXOrigin, fullOriginX);
  EXPECT_EQ(w->userYRange, fullY);
  EXPECT_EQ(w->userYOrigin, fullOriginY);

  // Factor 2 about y = 0: half the range, 0 where it was.
  const i64 zeroBefore = w->UserYToDevice(0.0);
  PlotRequest request;
  request.plot = p.plot;
  request.values[0].real = 2.0;
  commands.Run(LC_PLOT_ZOOM_Y, &request);
  EXPECT_DOUBLE_EQ(w->userYRange, fullY / 2);
  EXPECT_EQ(w->UserYToDevice(0.0), zeroBefore);

  request.values[0].real = 5.0;
  request.values[1].real = 1.0;
  request.values[2].real = 2.0;
  request.values[3].real = -2.0;
  commands.Run(LC_PLOT_SET_RANGES, &request);
  EXPECT_EQ(w->userXOrigin, 1.0);
  EXPECT_EQ(w->userXRange, 4.0);
  EXPECT_EQ(w->userYOrigin, -2.0);
  EXPECT_EQ(w->userYRange, 4.0);

  for (u32 code : {LC_PLOT_ZOOM_Y, LC_PLOT_ZOOM_RECT, LC_PLOT_SET_RANGES}) {
    commands.Run(code, u64{0});
    EXPECT_EQ(commands.Status(), VO_ERR_MISSING_ARGUMENT) << code;
  }
}

// ---- Read-outs ------------------------------------------------------------------------------------

// The application names the plot of a surface when asked with EV_GET_PLOT.
cVoDataPlot* gPlotOfSurface = nullptr;
u64 gAskedFor = 0;
u64 AnswerPlot(u32 event, AppContext* context) {
  if (event == EV_GET_PLOT) {
    gAskedFor = context->argument;
    context->result = reinterpret_cast<u64>(gPlotOfSurface);
  }
  return 0;
}

TEST_F(PlotCommandsTest, ReadoutCommands) {
  Root()->AddChild(SpectraSet(5));
  ShownPlot spectrum(&commands, PLOT_KIND_1D, 0, 1, 400, 300), projection(&commands, PLOT_KIND_PROJECTION, 0);
  // ppm on the screen's horizontal axis of the spectrum, with the frequency in Hz once the
  // plot has a reference frequency.
  PlotRequest request;
  request.plot = spectrum.plot;
  request.values[0].real = 400.0;
  commands.Run(LC_SET_REFERENCE_FREQUENCY, &request);
  EXPECT_EQ(spectrum.plot->referenceFrequency, 400.0);
  EXPECT_EQ(commands.CursorText(LC_CURSOR_TEXT_H, spectrum.plot, 22.0, 27.0),
            "c1: 0.100, c2: 0.050, c1-c2: 0.050 [ppm] = 20.0 [Hz]");
  EXPECT_EQ(commands.CursorText(LC_CURSOR_TEXT_V, spectrum.plot, 0.5, kNaN), "c: 0.500 [ppm]");
  // The turned projection has its block axis along the screen's vertical.
  EXPECT_EQ(commands.CursorText(LC_CURSOR_TEXT_H, projection.plot, 2.5, kNaN), "c: 2.500 [G/cm]");
  EXPECT_EQ(commands.CursorText(LC_CURSOR_TEXT_V, projection.plot, 14.0, kNaN), "c: 14 [G/cm]");
  // A plot that has been handed no data (as after the application's refresh) has no
  // horizontal read-out.
  cVoData* builtFrom = spectrum.plot->dataRoot;
  spectrum.plot->dataRoot = nullptr;
  EXPECT_EQ(commands.CursorText(LC_CURSOR_TEXT_H, spectrum.plot, 1.0, kNaN), "(null)");
  EXPECT_EQ(commands.Status(), VO_ERR_MISSING_DATA_OBJECT);
  spectrum.plot->dataRoot = builtFrom;
  EXPECT_EQ(commands.CursorText(LC_CURSOR_TEXT_V, nullptr, 1.0, kNaN), "(null)");
  EXPECT_EQ(commands.Status(), VO_ERR_MISSING_ARGUMENT);

  // The nearest point of the x axis.
  f64 x = 30.4;
  PlotRequest nearest;
  nearest.plot = spectrum.plot;
  nearest.device = reinterpret_cast<u64>(&x);
  EXPECT_EQ(commands.Run(LC_NEAREST_POINT, &nearest), 30u);
  nearest.plot = nullptr;
  EXPECT_EQ(commands.Run(LC_NEAREST_POINT, &nearest), VO_ALL);

  // The position read-out asks the application for the surface's plot.
  commands.Draw(spectrum.plot, spectrum.surface, SHOW_REAL);
  context->callback = AnswerPlot;
  gPlotOfSurface = spectrum.plot;
  PositionRequest position{200, 150, spectrum.surface.id};
  const char* text = reinterpret_cast<const char*>(commands.Run(LC_POSITION_TEXT, &position));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(gAskedFor, spectrum.surface.id);
  EXPECT_EQ(context->argument, reinterpret_cast<u64>(&position));  // put back by the envelope
  EXPECT_EQ(std::string(text).substr(0, 4), "x = ");
  EXPECT_NE(std::string(text).find("[ppm] = "), std::string::npos);
  // With events off, or a surface without a plot, nobody answers: null.
  context->flags |= CTX_QUIET;
  EXPECT_EQ(commands.Run(LC_POSITION_TEXT, &position), 0u);
  context->flags &= ~CTX_QUIET;
  gPlotOfSurface = nullptr;
  EXPECT_EQ(commands.Run(LC_POSITION_TEXT, &position), 0u);
  EXPECT_EQ(commands.Status(), 0u);
}

TEST_F(PlotCommandsTest, ApodizationCurve) {
  Root()->AddChild(SpectraSet(2));
  ShownPlot p(&commands, PLOT_KIND_1D, 0, 1);
  PlotRequest request;
  request.plot = p.plot;
  commands.Run(LC_HIDE_APODIZATION, &request);  // nothing to hide
  EXPECT_EQ(CurveNames(p.plot->trace), (std::vector<std::string>{"time", "real", "imag"}));

  // An exponential window of 0.05 / pi per point, from point 4 on, over the trace's height
  // (the largest value of the set is 2).
  request.mode = APOD_EXPONENTIAL;
  request.firstPoint = 4;
  request.values[0].real = 0.05 / M_PI;
  for (int repeat = 0; repeat < 2; ++repeat) {
    commands.Run(LC_SHOW_APODIZATION, &request);
    EXPECT_EQ(commands.Status(), 0u);
    const cGwArr* apod = p.plot->trace->FindArray("apod", p.plot->trace->FirstArray());
    ASSERT_NE(apod, nullptr);
    EXPECT_EQ(apod->count, kPoints);
    for (u64 i = 0; i < 4; ++i) EXPECT_TRUE(std::isnan(apod->values[i]));
    const f64 dt = 63.0 / 59.0;  // the window runs over the x axis from 0 to 63 for points 4 to 63
    for (u64 i : {u64{4}, u64{20}, u64{63}})
      EXPECT_NEAR(apod->values[i], 2.0 * std::exp(-0.05 * static_cast<f64>(i - 4) * dt), 1e-12) << repeat;
  }
  EXPECT_EQ(CurveNames(p.plot->trace), (std::vector<std::string>{"time", "real", "imag", "apod"}));

  // Mode 2 only sets the window's second parameter.
  request.mode = 2;
  request.values[1].real = 0.0;
  commands.Run(LC_SHOW_APODIZATION, &request);
  EXPECT_EQ(request.values[1].real, 3333.0);
  commands.Run(LC_HIDE_APODIZATION, &request);
  EXPECT_EQ(CurveNames(p.plot->trace), (std::vector<std::string>{"time", "real", "imag"}));
  // Without a plot nothing happens.
  request.plot = nullptr;
  commands.Run(LC_SHOW_APODIZATION, &request);
  commands.Run(LC_SET_REFERENCE_FREQUENCY, &request);
  EXPECT_EQ(commands.Status(), 0u);
}

}  // namespace
