// The plot canvases on the screen, driven with the toolkit's own events in this process: what
// they draw, their cursor bars, rubber-band zoom, wheel, panning, the pop-up menu's entries,
// the linked cursors and the graphics driver beneath them.
#include <FL/Fl_Counter.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Button.H>

#include <cmath>
#include <cstdlib>

#include "app/canvas.h"
#include "canvas_fixture.h"
#include "framework/data/data_kinds.h"
#include "framework/data/dataset_queries.h"
#include "framework/data/vo_data.h"
#include "framework/plot/data_plot.h"
#include "graphics/graphics_driver.h"
#include "realarray/grids.h"
#include "runtime/shared_blocks.h"

namespace {

using namespace window_test;

// The user values at the four edges: x at the left and right, y at the bottom and top.
struct Edges {
  f64 left, right, bottom, top;
};
Edges EdgesOf(cCanvas* canvas) {
  return {DeviceToUser(canvas, true, 0), DeviceToUser(canvas, true, canvas->w()),
          DeviceToUser(canvas, false, canvas->h()), DeviceToUser(canvas, false, 0)};
}

// The pixels of one canvas out of a picture of the main window.
std::vector<unsigned char> CanvasPixels(const Pixels& shot, const cCanvas* canvas) {
  std::vector<unsigned char> out;
  for (int y = canvas->y(); y < canvas->y() + canvas->h(); ++y)
    out.insert(out.end(), shot.At(canvas->x(), y), shot.At(canvas->x(), y) + 3 * canvas->w());
  return out;
}

std::string LabelOf(const Fl_Widget* widget) { return widget && widget->label() ? widget->label() : ""; }

class Canvases : public WindowTest {
 protected:
  // A small series after FID processing, on the screen.
  void ShowSpectra(u32 sets = 1) {
    PlanSeries("a");
    if (sets > 1) PlanSeries("b");
    OpenVizaData(kBrukerDataType, sets);
    RunProcessing(true, false);
    Widgets().mainWindow->show();
    Settle();
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();
    for (cCanvas* canvas : Widgets().canvas) {
      if (canvas) {
        ASSERT_NE(canvas->Plot(), nullptr);
      }
    }
  }
};

TEST_F(Canvases, WithoutAPlotOfItsKindACanvasStaysWhiteAndIgnoresTheMouse) {
  ShowSpectra();
  // A kind the library makes no plot for.
  Widgets().centralGroup->begin();
  auto* canvas = new cCanvas(300, 200, 200, 150, 0x8000000000ull, App().context);
  Widgets().centralGroup->end();
  canvas->show();
  const Pixels shot = Screenshot(Widgets().mainWindow);
  EXPECT_EQ(canvas->Plot(), nullptr);
  EXPECT_EQ(shot.Marked(302, 202, 498, 348), 0u);
  EXPECT_EQ(Mouse(canvas, FL_PUSH, 50, 50), 0);
  EXPECT_EQ(Mouse(canvas, FL_MOVE, 50, 50), 0);
  EXPECT_EQ(Mouse(canvas, FL_MOUSEWHEEL, 50, 50), 0);
  EXPECT_EQ(Mouse(canvas, FL_LEAVE, 50, 50), 1);
  Widgets().centralGroup->remove(canvas);
  delete canvas;
}

TEST_F(Canvases, ACursorMovedAwayAndBackRestoresEveryPixel) {
  ShowSpectra();
  cCanvas* oneD = OneDCanvas(0);
  cCanvas* map = MapCanvas(0);
  const Pixels before = Screenshot(Widgets().mainWindow);
  const std::string readout = LabelOf(oneD->xReadout);
  const i64 home = oneD->FindCursor(1)->position;
  ASSERT_EQ(home, oneD->w() / 3);

  // Over the curves and over white, wherever the bar goes.
  for (const i64 away : {i64{40}, home + 37, i64{oneD->w() - 3}}) {
    SCOPED_TRACE(away);
    oneD->MoveCursor(1, away);
    const Pixels moved = Screenshot(Widgets().mainWindow);
    EXPECT_NE(CanvasPixels(moved, oneD), CanvasPixels(before, oneD));
    EXPECT_NE(CanvasPixels(moved, map), CanvasPixels(before, map)) << "the partner follows";
    // The bar is 2 pixels wide; on white it shows its own colour.
    u64 magenta = 0;
    for (int y = oneD->y(); y < oneD->y() + oneD->h(); ++y) {
      const unsigned char* p = moved.At(oneD->x() + static_cast<int>(away), y);
      magenta += p[0] == 255 && p[1] == 0 && p[2] == 255;
    }
    EXPECT_GT(magenta, static_cast<u64>(oneD->h()) / 2);
    EXPECT_NE(LabelOf(oneD->xReadout), readout);

    oneD->MoveCursor(1, home);
    const Pixels back = Screenshot(Widgets().mainWindow);
    EXPECT_TRUE(CanvasPixels(back, oneD) == CanvasPixels(before, oneD));
    EXPECT_TRUE(CanvasPixels(back, map) == CanvasPixels(before, map));
    EXPECT_EQ(LabelOf(oneD->xReadout), readout);
  }
}

TEST_F(Canvases, ARubberBandZoomsFromSixPixelsAndAClickRestoresTheFullView) {
  ShowSpectra();
  cCanvas* oneD = OneDCanvas(0);
  const Edges full = EdgesOf(oneD);
  // Away from the cursor bars, which a push would grab.
  const int x0 = 20, y0 = 60;
  struct Case {
    int w, h;
    bool zooms;
  };
  for (const Case& c : {Case{5, 80, false}, Case{80, 5, false}, Case{5, 5, false}, Case{6, 6, true}, Case{90, 70, true}}) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const f64 left = DeviceToUser(oneD, true, x0), right = DeviceToUser(oneD, true, x0 + c.w);
    const f64 top = DeviceToUser(oneD, false, y0), bottom = DeviceToUser(oneD, false, y0 + c.h);
    Drag(oneD, x0, y0, x0 + c.w, y0 + c.h);
    EXPECT_EQ(oneD->RangesValid(), c.zooms);
    if (c.zooms) {
      const Edges now = EdgesOf(oneD);
      const f64 column = std::fabs(right - left) / c.w, row = std::fabs(top - bottom) / c.h;
      EXPECT_NEAR(now.left, left, column);
      EXPECT_NEAR(now.right, right, column);
      EXPECT_NEAR(now.bottom, bottom, row);
      EXPECT_NEAR(now.top, top, row);
      // The draw asks for exactly the ranges the zoom made.
      EXPECT_DOUBLE_EQ(oneD->UserRanges()[0], now.left);
      EXPECT_DOUBLE_EQ(oneD->UserRanges()[3], now.top);
    }
    Click(oneD, x0, y0);
    EXPECT_FALSE(oneD->RangesValid());
    const Edges back = EdgesOf(oneD);
    EXPECT_DOUBLE_EQ(back.left, full.left);
    EXPECT_DOUBLE_EQ(back.right, full.right);
    EXPECT_DOUBLE_EQ(back.bottom, full.bottom);
    EXPECT_DOUBLE_EQ(back.top, full.top);
  }

  // Ctrl with a band zooms out by 3 along x; the y range stays.
  Drag(oneD, x0, y0, x0 + 50, y0 + 50, FL_CTRL);
  const Edges out = EdgesOf(oneD);
  const f64 width = full.right - full.left;
  EXPECT_NEAR(out.left, full.left - width, std::fabs(width) * 1e-3);
  EXPECT_NEAR(out.right, full.right + width, std::fabs(width) * 1e-3);
  EXPECT_NEAR(out.top, full.top, std::fabs(full.top - full.bottom) * 1e-3);

  // The 2D map zooms along x only: its band spans the whole height.
  cCanvas* map = MapCanvas(0);
  const Edges mapFull = EdgesOf(map);
  const f64 mapLeft = DeviceToUser(map, true, 10), mapRight = DeviceToUser(map, true, 70);
  Drag(map, 10, 40, 70, 60);
  const Edges mapNow = EdgesOf(map);
  EXPECT_NEAR(mapNow.left, mapLeft, std::fabs(mapRight - mapLeft) / 30);
  EXPECT_NEAR(mapNow.right, mapRight, std::fabs(mapRight - mapLeft) / 30);
  EXPECT_NEAR(mapNow.top, mapFull.top, std::fabs(mapFull.top - mapFull.bottom) * 1e-3);
  EXPECT_NEAR(mapNow.bottom, mapFull.bottom, std::fabs(mapFull.top - mapFull.bottom) * 1e-3);
  EXPECT_TRUE(Alerts().empty());
}

u32 gCallbacks = 0;
u32 gCallbackSet = 99;
void CountCallback(u32 set) {
  ++gCallbacks;
  gCallbackSet = set;
}

TEST_F(Canvases, TheLinkedCursorFollowsTheDragAndTheCallbackRunsOnceOnRelease) {
  ShowSpectra();
  cCanvas* map = MapCanvas(0);
  cCanvas* oneD = OneDCanvas(0);
  PlotCursor* cursor = map->FindCursor(1);
  cursor->callback = CountCallback;
  gCallbacks = 0;
  const int start = static_cast<int>(cursor->position);
  const int y = map->h() / 2;
  Mouse(map, FL_MOVE, start + 2, y);
  Mouse(map, FL_PUSH, start + 2, y, FL_LEFT_MOUSE, 0, true);
  for (int x = start + 10; x <= start + 50; x += 10) {
    Mouse(map, FL_DRAG, x, y);
    EXPECT_EQ(cursor->position, x);
    EXPECT_DOUBLE_EQ(oneD->FindCursor(1)->value, cursor->value);
    EXPECT_EQ(gCallbacks, 0u);
  }
  Mouse(map, FL_RELEASE, start + 50, y);
  EXPECT_EQ(gCallbacks, 1u);
  EXPECT_EQ(gCallbackSet, 0u);
  EXPECT_FALSE(map->RangesValid()) << "a cursor drag is no zoom";
  // The 1D plot shows its cursor at the same value; its read-out says so.
  Settle();
  EXPECT_EQ(oneD->FindCursor(1)->position, UserToDevice(oneD, true, cursor->value));
  EXPECT_NE(LabelOf(oneD->xReadout).find("c1: "), std::string::npos);

  // The real callback quantifies between the cursors and rebuilds the projection.
  cursor->callback = RunQArrayIfBetweenCursors;
  void* projection = ProjectionCanvas(0)->Plot();
  Drag(map, start + 50, y, start + 20, y);
  EXPECT_EQ(ProjectionCanvas(0)->Plot(), nullptr) << "rebuilt at its next draw";
  Settle();
  EXPECT_NE(ProjectionCanvas(0)->Plot(), nullptr);
  (void)projection;
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(Canvases, TheWheelZoomsOnlyTheCanvasUnderTheMouse) {
  ShowSpectra();
  cCanvas* oneD = OneDCanvas(0);
  cCanvas* map = MapCanvas(0);
  const Edges oneDBefore = EdgesOf(oneD), mapBefore = EdgesOf(map);
  Fl::belowmouse(oneD);
  Fl::e_dy = -1;  // up: magnify
  EXPECT_EQ(oneD->handle(FL_MOUSEWHEEL), 1);
  EXPECT_EQ(map->handle(FL_MOUSEWHEEL), 0);
  const Edges up = EdgesOf(oneD);
  EXPECT_NEAR(up.top - up.bottom, (oneDBefore.top - oneDBefore.bottom) / 2, std::fabs(oneDBefore.top) * 1e-3);
  EXPECT_DOUBLE_EQ(up.left, oneDBefore.left);
  EXPECT_TRUE(oneD->RangesValid());
  Fl::e_dy = 1;  // down: 3/4
  EXPECT_EQ(oneD->handle(FL_MOUSEWHEEL), 1);
  const Edges down = EdgesOf(oneD);
  EXPECT_NEAR(down.top - down.bottom, (up.top - up.bottom) / 0.75, std::fabs(up.top) * 1e-3);
  const Edges mapAfter = EdgesOf(map);
  EXPECT_DOUBLE_EQ(mapAfter.top, mapBefore.top);
  EXPECT_DOUBLE_EQ(mapAfter.bottom, mapBefore.bottom);

  // Under the mouse, but without the wheel among its actions.
  Fl::belowmouse(map);
  map->DisableCanvasActions(CANVAS_WHEEL_ZOOM_Y);
  EXPECT_EQ(map->handle(FL_MOUSEWHEEL), 0);
  EXPECT_DOUBLE_EQ(EdgesOf(map).top, mapBefore.top);
  Fl::belowmouse(nullptr);
}

// The X key is held in the display server itself, where the canvas asks for it.
class XKeyHeld {
 public:
  XKeyHeld() { held_ = std::system("xdotool keydown x") == 0; }
  ~XKeyHeld() {
    if (held_) (void)std::system("xdotool keyup x");
  }
  bool held() const { return held_; }

 private:
  bool held_;
};

TEST_F(Canvases, DraggingWithTheXKeyPansAlongThePermittedAxes) {
  ShowSpectra();
  cCanvas* oneD = OneDCanvas(0);
  cCanvas* map = MapCanvas(0);
  map->DisableCanvasActions(CANVAS_PAN_Y);
  const Edges oneDBefore = EdgesOf(oneD), mapBefore = EdgesOf(map);
  const f64 oneDShift = DeviceToUser(oneD, true, -40) - oneDBefore.left;
  const f64 oneDRise = DeviceToUser(oneD, false, -20) - oneDBefore.top;
  const f64 mapShift = DeviceToUser(map, true, -40) - mapBefore.left;
  {
    XKeyHeld x;
    ASSERT_TRUE(x.held()) << "xdotool is needed (bash setup.sh test installs it)";
    Drag(oneD, 20, 100, 60, 120);
    Drag(map, 20, 100, 60, 120);  // now along x only
  }
  const Edges oneDNow = EdgesOf(oneD), mapNow = EdgesOf(map);
  const f64 column = std::fabs(oneDBefore.right - oneDBefore.left) / oneD->w();
  EXPECT_NEAR(oneDNow.left, oneDBefore.left + oneDShift, column);
  EXPECT_NEAR(oneDNow.right, oneDBefore.right + oneDShift, column);
  EXPECT_NEAR(oneDNow.top, oneDBefore.top + oneDRise, std::fabs(oneDRise) * 0.1);
  EXPECT_NEAR(mapNow.left, mapBefore.left + mapShift, std::fabs(mapBefore.right - mapBefore.left) / map->w());
  EXPECT_DOUBLE_EQ(mapNow.top, mapBefore.top);
  EXPECT_DOUBLE_EQ(mapNow.bottom, mapBefore.bottom);
}

// Chooses an entry of a canvas's pop-up menu as the user would, by its item data.
void ChoosePopupEntry(cCanvas* canvas, long choice) {
  Fl_Menu_Button* popup = canvas->PopupMenu();
  ASSERT_NE(popup, nullptr);
  for (int i = 0; i < popup->size(); ++i)
    if (popup->menu()[i].label() && reinterpret_cast<long>(popup->menu()[i].user_data()) == choice) popup->value(i);
  popup->do_callback();
}

TEST_F(Canvases, ShowCursorsPutsThemAtThirdsAndExpandZoomsBetweenThem) {
  ShowSpectra();
  cCanvas* oneD = OneDCanvas(0);
  cCanvas* map = MapCanvas(0);
  // Somewhere else first, so that the entry visibly moves them.
  oneD->MoveCursor(1, 10);
  oneD->MoveCursor(2, 30);
  Settle();
  const std::string before = LabelOf(oneD->xReadout);

  ChoosePopupEntry(map, POPUP_SHOW_CURSORS);
  Settle();
  EXPECT_EQ(map->FindCursor(1)->position, map->w() / 3);
  EXPECT_EQ(map->FindCursor(2)->position, 2 * (map->w() / 3));
  for (u32 n : {1u, 2u}) EXPECT_DOUBLE_EQ(oneD->FindCursor(n)->value, map->FindCursor(n)->value);
  // The 1D read-out shows the cursors' new values.
  const std::string after = LabelOf(oneD->xReadout);
  EXPECT_NE(after, before);
  f64 c1 = 0, c2 = 0;
  ASSERT_EQ(std::sscanf(after.c_str(), "c1: %lf, c2: %lf", &c1, &c2), 2) << after;

  // On the 1D plot itself: its own read-out follows too.
  oneD->MoveCursor(1, 10);
  Settle();
  const std::string moved = LabelOf(oneD->xReadout);
  ChoosePopupEntry(oneD, POPUP_SHOW_CURSORS);
  const i64 p1 = oneD->w() / 3, p2 = 2 * (oneD->w() / 3);
  EXPECT_EQ(oneD->FindCursor(1)->position, p1);
  EXPECT_EQ(oneD->FindCursor(2)->position, p2);
  Settle();
  EXPECT_NE(LabelOf(oneD->xReadout), moved);
  EXPECT_DOUBLE_EQ(map->FindCursor(1)->value, oneD->FindCursor(1)->value);

  // Expand: the cursor interval widened by a tenth (rounded up) on each side.
  const i64 e = static_cast<i64>(std::ceil((p2 - p1) * 0.1));
  const f64 left = DeviceToUser(oneD, true, p1 - e), right = DeviceToUser(oneD, true, p2 + e);
  ChoosePopupEntry(oneD, POPUP_EXPAND_BETWEEN_CURSORS);
  const Edges now = EdgesOf(oneD);
  const f64 column = std::fabs(right - left) / static_cast<f64>(oneD->w());
  EXPECT_NEAR(now.left, left, column);
  EXPECT_NEAR(now.right, right, column);
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(Canvases, TheReadoutsLetGoOfAPlotWhenItIsDeleted) {
  ShowSpectra();
  cCanvas* oneD = OneDCanvas(0);
  cCanvas* projection = ProjectionCanvas(0);
  ASSERT_FALSE(LabelOf(oneD->xReadout).empty());
  ASSERT_FALSE(LabelOf(projection->yReadout).empty());
  RefreshAll();
  // The texts lived in the plots' buffers: nothing may point there any more.
  EXPECT_EQ(oneD->xReadout->label(), nullptr);
  EXPECT_EQ(projection->yReadout->label(), nullptr);
  EXPECT_EQ(Widgets().statusGroup->label(), nullptr);
  Settle();
  EXPECT_EQ(LabelOf(oneD->xReadout).rfind("c1: ", 0), 0u) << LabelOf(oneD->xReadout);
  EXPECT_EQ(LabelOf(projection->yReadout).rfind("c: ", 0), 0u) << LabelOf(projection->yReadout);
}

// A pane's plot draws the rows of the data tree themselves: drawing the pane again keeps its
// plot and takes no further hold of the rows, and a plot built anew after a refresh holds them
// exactly as often as the one before it, so no second copy is ever made.
TEST_F(Canvases, DrawingAPaneTwiceBuildsNoSecondCopyOfItsRows) {
  ShowSpectra();
  RunProcessing(false, true);  // the rows of the diffusion dimension
  Settle();
  cCanvas* map = MapCanvas(0);
  const cVoData* set = App().context->dataRoot->FirstChild();
  ASSERT_GT(set->ChildCount(), 1u);
  auto holders = [&] {
    std::vector<u64> counts;
    for (const cVoData* row = set->FirstChild(); row; row = row->NextSibling())
      counts.push_back(vo::SharedBlockHolders(row->matrix));
    return counts;
  };
  auto expectRowsShared = [&] {
    const auto* plot = static_cast<const cVoDataPlot*>(map->Plot());
    ASSERT_NE(plot, nullptr);
    u64 curves = 0;
    for (const cGwArr* a = plot->trace->FindArray("real", plot->trace->FirstArray()); a;
         a = plot->trace->FindArray("real", a->next), ++curves)
      EXPECT_EQ(a->values, set->ChildAt(a->blockIndex)->RowPointer(1)) << "block " << a->blockIndex;
    EXPECT_EQ(curves, set->ChildCount());
  };
  expectRowsShared();
  const void* plot = map->Plot();
  const std::vector<u64> before = holders();
  EXPECT_GT(before.front(), 1u);  // the node and the curves of the panes

  map->ResetView(false, true);  // the pane draws its plot again
  Settle();
  EXPECT_EQ(map->Plot(), plot);
  EXPECT_EQ(holders(), before);

  RefreshAll();  // every pane builds its plot anew at its next draw
  Settle();
  expectRowsShared();
  EXPECT_EQ(holders(), before);
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(Canvases, ThePositionReadoutFollowsTheMouseAndGoesOnLeave) {
  ShowSpectra();
  cCanvas* oneD = OneDCanvas(0);
  Fl::belowmouse(oneD);
  EXPECT_EQ(Mouse(oneD, FL_MOVE, 100, 100), 1);
  const std::string shown = LabelOf(Widgets().statusGroup);
  EXPECT_NE(shown.find("x = "), std::string::npos) << shown;
  EXPECT_NE(shown.find("[ppm]"), std::string::npos) << shown;
  Mouse(oneD, FL_MOVE, 300, 100);
  EXPECT_NE(LabelOf(Widgets().statusGroup), shown);
  EXPECT_EQ(Mouse(oneD, FL_LEAVE, 300, 100), 1);
  EXPECT_EQ(Widgets().statusGroup->label(), nullptr);
  Fl::belowmouse(nullptr);
}

// The mouse moves over the 1D plot, then the wheel turns over the 2D map without a move there
// first: the read-out shows the map's position under the wheel on the new scale, as the map
// writes it, and keeps it when the map is drawn again, never the 1D plot's last position.
TEST_F(Canvases, AfterAWheelTurnTheReadoutShowsThePositionUnderTheWheel) {
  ShowSpectra();
  cCanvas* oneD = OneDCanvas(0);
  cCanvas* map = MapCanvas(0);
  Fl::belowmouse(oneD);
  Mouse(oneD, FL_MOVE, 300, 100);
  const std::string oneDText = LabelOf(Widgets().statusGroup);
  ASSERT_FALSE(oneDText.empty());

  Fl::belowmouse(map);
  Fl::e_x = 40;
  Fl::e_y = 200;
  Fl::e_dy = -1;
  ASSERT_EQ(map->handle(FL_MOUSEWHEEL), 1);
  const PositionRequest at{40, 200, map->Id()};
  Issue(LC_POSITION_TEXT, &at);
  const std::string mapText = reinterpret_cast<const char*>(LastResult());
  EXPECT_NE(mapText, oneDText);
  EXPECT_EQ(LabelOf(Widgets().statusGroup), mapText);
  Settle();
  EXPECT_EQ(LabelOf(Widgets().statusGroup), mapText) << "after the map is drawn again";
  Fl::belowmouse(nullptr);
}

// ---- The graphics driver ---------------------------------------------------------------------

TEST_F(Canvases, TheDriverAnswersForTheCanvasItsHandleNames) {
  ShowSpectra(2);
  cCanvas* map = MapCanvas(1);
  u64 id = CanvasKind2dMap | 5;  // set 5 is set 1
  const u64 handle = reinterpret_cast<u64>(&id);
  GraphicsState state{COLOUR_BLACK, 1, 0, 0, COLOUR_WHITE, 0, 0, 12};
  EXPECT_EQ(DrawOnCanvas(handle, DRV_DEVICE_WIDTH, 0, 0, 0, 0, &state), static_cast<u64>(map->w()));
  EXPECT_EQ(DrawOnCanvas(handle, DRV_DEVICE_HEIGHT, 0, 0, 0, 0, &state), static_cast<u64>(map->h()));
  id = CanvasKind1d | (9u << kCanvasBlockShift);  // the block bits name no other canvas
  EXPECT_EQ(DrawOnCanvas(handle, DRV_DEVICE_WIDTH, 0, 0, 0, 0, &state), static_cast<u64>(OneDCanvas(0)->w()));
  EXPECT_EQ(DrawOnCanvas(handle, DRV_PATH_ARC, 5, 1, 20, 20, &state), 0u);
  EXPECT_EQ(DrawOnCanvas(handle, 99, 0, 0, 0, 0, &state), 0u);
  EXPECT_EQ(DrawOnCanvas(handle, DRV_TEXT_WIDTH, 0, 0, 0, 0, nullptr), 0u);
  DrawOnCanvas(handle, DRV_APPLY_STATE, 0, 0, 0, 0, &state);
  EXPECT_EQ(DrawOnCanvas(handle, DRV_TEXT_HEIGHT, 0, 0, 0, 0, &state), 12u);
  char text[] = "10^-5";
  EXPECT_GT(DrawOnCanvas(handle, DRV_TEXT_WIDTH, 0, 0, 0, 0, text), 10u);
  // No canvas of that kind, no handle, or after Close: nothing happens.
  id = 0x8000000000ull;
  EXPECT_EQ(DrawOnCanvas(handle, DRV_DEVICE_WIDTH, 0, 0, 0, 0, &state), 0u);
  EXPECT_EQ(DrawOnCanvas(0, DRV_DEVICE_WIDTH, 0, 0, 0, 0, &state), 0u);
  id = CanvasKind2dMap;
  OnClose(nullptr, nullptr);
  EXPECT_EQ(DrawOnCanvas(handle, DRV_DEVICE_WIDTH, 0, 0, 0, 0, &state), 0u);
  EXPECT_EQ(DrawOnCanvas(handle, DRV_LINE, 0, 0, 10, 10, &state), 0u);
}

// A plot made for a canvas that is not on the screen: the driver reports the canvas's size and
// draws nothing, since there is nothing to draw on.
TEST_F(Canvases, TheDriverDrawsNothingOnACanvasThatIsNotShown) {
  PlanSeries("a");
  OpenVizaData(kBrukerDataType, 1);
  cCanvas* map = MapCanvas(0);
  ASSERT_FALSE(map->shown());
  u64 id = map->Id();
  const u64 handle = reinterpret_cast<u64>(&id);
  GraphicsState state{COLOUR_BLACK, 1, 0, 0, COLOUR_WHITE, 0, 0, 12};
  EXPECT_EQ(DrawOnCanvas(handle, DRV_DEVICE_WIDTH, 0, 0, 0, 0, &state), static_cast<u64>(map->w()));
  char text[] = "10^-5";
  for (u32 operation : {DRV_APPLY_STATE, DRV_FONT, DRV_LINE_STYLE, DRV_LINE, DRV_FILL_RECT, DRV_TEXT, DRV_TEXT_WIDTH}) {
    void* pointer = operation == DRV_TEXT || operation == DRV_TEXT_WIDTH ? static_cast<void*>(text) : &state;
    EXPECT_EQ(DrawOnCanvas(handle, operation, 0, 10, 20, 0, pointer), 0u) << operation;
  }
  // A plot of it is made and read as with a canvas on the screen.
  Issue(LC_PLOT_CREATE, &id);
  void* plot = reinterpret_cast<void*>(LastResult());
  ASSERT_NE(plot, nullptr);
  Issue(LC_PLOT_DELETE, &plot);
  EXPECT_TRUE(Alerts().empty());
}

// What the driver draws, read back from the canvas's window.
TEST_F(Canvases, TheDriverDrawsEachOperationAndCutsFarLinesToTheCanvas) {
  ShowSpectra();
  cCanvas* map = MapCanvas(0);
  u64 id = map->Id();
  const u64 handle = reinterpret_cast<u64>(&id);
  const int W = map->w(), H = map->h();
  GraphicsState state{COLOUR_BLACK, 1, 0, 0, COLOUR_WHITE, 0, 0, 12};
  map->make_current();
  DrawOnCanvas(handle, DRV_FILL_STYLE, vo::ColourArgument(COLOUR_WHITE), 0, 0, 0, &state);
  DrawOnCanvas(handle, DRV_FILL_RECT, 0, H, W, 0, &state);
  DrawOnCanvas(handle, DRV_LINE_STYLE, vo::ColourArgument(0xFF000000u), 1, 0, 0, &state);
  // A line far beyond the canvas: the part on it keeps its slope (through (40, 20)).
  DrawOnCanvas(handle, DRV_LINE, 0, 0, 70000, 35000, &state);
  DrawOnCanvas(handle, DRV_LINE_STYLE, vo::ColourArgument(0x0000FF00u), 1, 0, 0, &state);
  DrawOnCanvas(handle, DRV_FRAME_RECT, 100, 80, 140, 50, &state);
  DrawOnCanvas(handle, DRV_POINT, 200, 200, 0, 0, &state);
  DrawOnCanvas(handle, DRV_POINT, 200 + 65536, 210, 0, 0, &state);  // would wrap onto (200, 210)
  DrawOnCanvas(handle, DRV_FILL_STYLE, vo::ColourArgument(0x00FF0000u), 0, 0, 0, &state);
  DrawOnCanvas(handle, DRV_FILL_RECT, 150, 130, 170, 110, &state);
  DrawOnCanvas(handle, DRV_FILL_RECT, 170, 160, 150, 140, &state);  // corners the wrong way: nothing
  unsigned char* data = fl_read_image(nullptr, 0, 0, W, H);
  ASSERT_NE(data, nullptr);
  auto at = [&](int x, int y) {
    const unsigned char* p = data + 3 * (static_cast<u64>(y) * W + x);
    return (u32{p[0]} << 16) | (u32{p[1]} << 8) | p[2];
  };
  EXPECT_EQ(at(40, 20), 0xFF0000u);
  EXPECT_EQ(at(80, 40), 0xFF0000u);
  EXPECT_EQ(at(40, 30), 0xFFFFFFu);
  EXPECT_EQ(at(100, 65), 0x0000FFu);  // the outline's left side
  EXPECT_EQ(at(120, 65), 0xFFFFFFu);  // not filled
  EXPECT_EQ(at(200, 200), 0x0000FFu);
  EXPECT_EQ(at(200, 210), 0xFFFFFFu);
  EXPECT_EQ(at(160, 120), 0x00FF00u);
  EXPECT_EQ(at(160, 150), 0xFFFFFFu);
  delete[] data;
  map->redraw();
}

// ---- View coordination ----------------------------------------------------------------------

TEST_F(Canvases, BeforeTheTransformEachCounterMovesItsOwnSetAfterItBothAndTheProjectionCursor) {
  ShowSpectra(2);
  Fl_Counter* counter0 = Widgets().traceCounter[0];
  Fl_Counter* counter1 = Widgets().traceCounter[1];
  counter0->value(3);
  counter0->do_callback();
  EXPECT_EQ(OneDCanvas(0)->Id(), CanvasKind1d | (2u << kCanvasBlockShift));
  EXPECT_EQ(OneDCanvas(1)->Id(), CanvasKind1d | 1u);
  EXPECT_EQ(counter1->value(), 1.0);

  RunProcessing(false, true);
  ASSERT_EQ(ProcessingState(0), u32{STATE_VIZA_DONE});
  Settle();
  counter0->value(40);
  counter0->do_callback();
  EXPECT_EQ(counter1->value(), 40.0);
  EXPECT_EQ(OneDCanvas(0)->Id(), CanvasKind1d | (39u << kCanvasBlockShift));
  EXPECT_EQ(OneDCanvas(1)->Id(), CanvasKind1d | 1u | (39u << kCanvasBlockShift));
  EXPECT_STREQ(counter1->label(), counter0->label());
  // The label is the row's D; the projection's cursor 5 stands at its place on the log axis.
  const f64 d = RArrGridValue(39, GRID_LOG, CountDataBlocks(0), GetDataParamReal(0, "BINI"), GetDataParamReal(0, "BEND"));
  char label[100];
  std::snprintf(label, sizeof label, "%.4g [cm^2/s]", d);
  EXPECT_STREQ(counter0->label(), label);
  for (u32 set : {0u, 1u}) {
    EXPECT_NEAR(ProjectionCanvas(set)->FindCursor(5)->value, std::log10(d), 1e-12);
    EXPECT_EQ(ProjectionCanvas(set)->CursorPointIndex(5), 39u);
  }

  // Dragging the projection's cursor sets both counters to the block it marks, on release.
  Settle();
  cCanvas* projection = ProjectionCanvas(0);
  const int from = static_cast<int>(projection->FindCursor(5)->position);
  const int to = from + 60;
  const u64 block = static_cast<u64>(RArrGridIndex(std::pow(10.0, DeviceToUser(projection, false, to)), GRID_LOG,
                                                   CountDataBlocks(0), GetDataParamReal(0, "BINI"),
                                                   GetDataParamReal(0, "BEND")));
  Drag(projection, 50, from, 50, to);
  EXPECT_EQ(counter0->value(), static_cast<f64>(block + 1));
  EXPECT_EQ(counter1->value(), static_cast<f64>(block + 1));
  EXPECT_TRUE(Alerts().empty());
}

// The counter's label and the projection cursor's place on each kind of grid.
TEST_F(Canvases, TheBlockLabelAndCursorFollowTheGridOfTheBlockAxis) {
  vizagen::Options o;
  o.folder = scratch / "three";
  o.blocks = 3;
  o.td = 512;
  vizagen::WriteVizaFolder(o);
  ui.PlanFile((o.folder / "ser").string());
  OpenVizaData(kBrukerDataType, 1);
  SetProcessingState(0, STATE_VIZA_DONE);
  struct Case {
    const char* grid;
    const char* first;
    const char* last;
    const char* label;  // block index 1 of 3
    f64 axis;
  };
  const Case cases[] = {
      {"Log", "1e-10", "1e-8", "1e-09 [G/cm]", -9.0},
      {"Lin", "2", "50", "26 [G/cm]", 26.0},
      {"Inverse", "1", "2", "1.333 [G/cm]", -0.75},
      {"Square", "1", "3", "2.236 [G/cm]", 5.0},
  };
  // After the transform the set holds no gradient list: its rows lie on the grid alone.
  ASSERT_EQ(App().context->dataRoot->FirstChild()->parameters.DeleteKey(kGradientListKey), 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    for (const auto& [key, value] : {std::pair{"BGRD", c.grid}, {"BINI", c.first}, {"BEND", c.last}}) {
      ParamRequest request{0, key, 0, value};
      ASSERT_EQ(Issue(LC_SET_PARAMETER, &request), 0u);
    }
    Fl_Counter* counter = Widgets().traceCounter[0];
    counter->value(2);
    counter->do_callback();
    EXPECT_STREQ(counter->label(), c.label);
    EXPECT_NEAR(ProjectionCanvas(0)->FindCursor(5)->value, c.axis, 1e-12);
  }
  EXPECT_TRUE(Alerts().empty());
}

// An uneven gradient list (even in g^2): each block's label is its own measured gradient, and
// the projection's block axis holds the same values.
TEST_F(Canvases, EachBlockIsLabelledWithItsMeasuredGradient) {
  vizagen::Options o;
  o.folder = scratch / "uneven";
  o.blocks = 5;
  o.td = 512;
  o.spacing = vizagen::GradientSpacing::LinearInGSquared;
  const vizagen::Truth truth = vizagen::WriteVizaFolder(o);
  ui.PlanFile((o.folder / "ser").string());
  OpenVizaData(kBrukerDataType, 1);
  ASSERT_EQ(CountDataBlocks(0), 5u);
  const cVoData* set = App().context->dataRoot->FirstChild();
  ASSERT_EQ(set->rows, 3u) << "the projection made after loading";
  Fl_Counter* counter = Widgets().traceCounter[0];
  for (u64 k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const f64 gradient = truth.blocks[k].gradient;
    counter->value(static_cast<f64>(k + 1));
    counter->do_callback();
    char label[100];
    std::snprintf(label, sizeof label, "%.4g [G/cm]", gradient);
    EXPECT_STREQ(counter->label(), label);
    EXPECT_EQ(set->RowPointer(0)[k], gradient);
  }
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(Canvases, ASingleBlockIsLabelledWithItsGradient) {
  vizagen::Options o;
  o.folder = scratch / "single";
  o.serial = false;
  o.td = 512;
  vizagen::WriteVizaFolder(o);
  ui.PlanFile((o.folder / "fid").string());
  OpenVizaData(kBrukerDataType, 1);
  ASSERT_EQ(CountDataBlocks(0), 1u);
  const std::string first = GetDataParamText(0, "BINI", true);
  char label[100];
  std::snprintf(label, sizeof label, "%.4g [G/cm]", GetDataParamReal(0, "BINI"));
  EXPECT_STREQ(Widgets().traceCounter[0]->label(), label) << "BINI " << first;
  EXPECT_EQ(std::string(label).find("nan"), std::string::npos);
}

}  // namespace
