// The data panes: their geometry for one and two data sets, their labels and counters, Close,
// and the tiles whose splits follow each other when a divider is released.
#include <FL/Fl_Box.H>
#include <FL/Fl_Counter.H>

#include "app/canvas.h"
#include "app/deferred_tile.h"
#include "window_fixture.h"

namespace {

using namespace window_test;

using DataPanes = WindowTest;

TEST_F(DataPanes, OneSetFillsTheTileAndTwoSetsShareIt) {
  PlanSeries("one");
  OpenVizaData(kBrukerDataType, 1);
  DesktopWidgets& w = Widgets();
  ASSERT_NE(w.outerTile, nullptr);
  EXPECT_EQ(BoxOf(w.outerTile), (Box{0, 25, 1000, 650}));
  // Set 0: pane tile above a 20-pixel strip; left half projection (2/5) and 2D map, right half 1D.
  EXPECT_EQ(BoxOf(w.paneTile[0]), (Box{0, 25, 1000, 630}));
  EXPECT_EQ(BoxOf(w.innerTile[0]), (Box{2, 27, 496, 626}));
  EXPECT_EQ(BoxOf(ProjectionCanvas(0)), (Box{2, 27, 198, 626}));
  EXPECT_EQ(BoxOf(MapCanvas(0)), (Box{200, 27, 298, 626}));
  EXPECT_EQ(BoxOf(OneDCanvas(0)), (Box{502, 27, 496, 626}));
  EXPECT_EQ(BoxOf(w.nucleusLabel[0]), (Box{0, 655, 50, 20}));
  EXPECT_STREQ(w.nucleusLabel[0]->label(), "1H");
  EXPECT_EQ(BoxOf(w.traceCounter[0]), (Box{850, 655, 150, 20}));
  EXPECT_EQ(w.traceCounter[0]->value(), 1.0);
  EXPECT_EQ(w.traceCounter[0]->maximum(), 8.0);
  EXPECT_STREQ(w.traceCounter[0]->label(), "2 [G/cm]");
  EXPECT_EQ(ProjectionCanvas(0)->Id(), CanvasKindProjection);
  EXPECT_EQ(MapCanvas(0)->Id(), CanvasKind2dMap);
  EXPECT_EQ(OneDCanvas(0)->Id(), CanvasKind1d);
  EXPECT_EQ(ProjectionCanvas(0)->Actions(), u32{CANVAS_WHEEL_ZOOM_Y | CANVAS_PAN_X | CANVAS_PAN_Y});
  EXPECT_EQ(MapCanvas(0)->Actions(), u32{CANVAS_ALL_ACTIONS & ~CANVAS_ZOOM_Y});
  EXPECT_EQ(OneDCanvas(0)->Actions(), u32{CANVAS_ALL_ACTIONS});
  EXPECT_EQ(OneDCanvas(0)->FindCursor(1)->partner, MapCanvas(0));
  EXPECT_EQ(MapCanvas(1), nullptr);
  EXPECT_EQ(FindCanvas(CanvasKind1d | 5), nullptr);  // set 5 means set 1, which is not there

  // Two sets: the tile is split at Ht / 2; the 29Si set shows its nucleus.
  PlanSeries("proton");
  PlanSeries("silicon", "29Si");
  OpenVizaData(kBrukerDataType, 2);
  ASSERT_NE(w.paneTile[1], nullptr);
  EXPECT_EQ(BoxOf(w.paneTile[0]), (Box{0, 25, 1000, 305}));
  EXPECT_EQ(BoxOf(w.paneTile[1]), (Box{0, 350, 1000, 305}));
  EXPECT_EQ(BoxOf(w.nucleusLabel[1]), (Box{0, 655, 50, 20}));
  EXPECT_STREQ(w.nucleusLabel[1]->label(), "29Si");
  EXPECT_EQ(FindCanvas(CanvasKind1d | 5), OneDCanvas(1));
  EXPECT_EQ(FindCanvas(CanvasKind1d | (7u << kCanvasBlockShift)), OneDCanvas(0));
  EXPECT_EQ(FindCanvas(0x8000000000ull), nullptr);
  EXPECT_EQ(ProjectionCanvas(0)->FindCursor(5)->partner, ProjectionCanvas(1));
  EXPECT_EQ(view.NucleusLabel(1), "29Si");
  EXPECT_TRUE(Alerts().empty());

  // Close brings the logo back; closing again says nothing.
  OnClose(nullptr, nullptr);
  EXPECT_EQ(w.outerTile, nullptr);
  EXPECT_EQ(OneDCanvas(0), nullptr);
  EXPECT_EQ(w.centralGroup->children(), 0);
  EXPECT_EQ(App().context->dataRoot, nullptr);
  OnClose(nullptr, nullptr);
  EXPECT_TRUE(Alerts().empty());
}

// Drives a tile's divider with the toolkit's mouse events.
void Mouse(Fl_Widget* widget, int event, int x, int y) {
  Fl::e_x = x;
  Fl::e_y = y;
  Fl::e_keysym = FL_Button + 1;
  widget->handle(event);
}

TEST_F(DataPanes, DividerMovesThePanesOnReleaseAndTheOtherSetFollows) {
  PlanSeries("a");
  PlanSeries("b");
  OpenVizaData(kBrukerDataType, 2);
  Widgets().mainWindow->show();
  Settle();
  cDeferredTile* tile = Widgets().innerTile[0];
  cCanvas* projection = ProjectionCanvas(0);
  const int divider = projection->x() + projection->w();
  const Box before = BoxOf(projection);
  const Box otherBefore = BoxOf(ProjectionCanvas(1));

  Mouse(tile, FL_PUSH, divider + 1, 100);
  EXPECT_TRUE(tile->Dragging());
  Mouse(tile, FL_DRAG, divider + 60, 100);
  EXPECT_EQ(BoxOf(projection), before) << "no resizing during the drag";
  EXPECT_EQ(BoxOf(ProjectionCanvas(1)), otherBefore);
  Mouse(tile, FL_RELEASE, divider + 60, 100);
  EXPECT_FALSE(tile->Dragging());
  EXPECT_EQ(projection->w(), before.w + 59);
  EXPECT_EQ(MapCanvas(0)->x(), divider + 59);
  // The other set's split follows to the same place.
  EXPECT_EQ(ProjectionCanvas(1)->x() + ProjectionCanvas(1)->w(), divider + 59);
  EXPECT_EQ(MapCanvas(1)->x(), divider + 59);
  EXPECT_EQ(MapCanvas(1)->x() + MapCanvas(1)->w(), MapCanvas(0)->x() + MapCanvas(0)->w());

  // A push away from any divider grabs nothing.
  Mouse(tile, FL_PUSH, projection->x() + 20, 100);
  EXPECT_FALSE(tile->Dragging());
}

TEST_F(DataPanes, CanvasesDrawTheirPlotsAndTheStripNamesTheNucleus) {
  PlanSeries("one");
  OpenVizaData(kBrukerDataType, 1);
  Widgets().mainWindow->show();
  const Pixels shot = Screenshot(Widgets().mainWindow);
  for (cCanvas* canvas : {ProjectionCanvas(0), MapCanvas(0), OneDCanvas(0)}) {
    EXPECT_NE(canvas->Plot(), nullptr);
    const int x = canvas->x() + 5, y = canvas->y() + 5;
    EXPECT_GT(shot.Marked(x, y, x + canvas->w() - 10, y + canvas->h() - 10), 200u);
  }
  EXPECT_GT(shot.Blue(0, 655, 50, 675), 500u) << "the nucleus label";
}

}  // namespace
