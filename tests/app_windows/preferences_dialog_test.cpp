// The Preferences dialog (its layout, the one value a user can change, Apply and Cancel) and
// the data-information windows.
// The test framework comes before the toolkit, whose X11 headers define None.
#include "canvas_fixture.h"
#include "typing_fixture.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Text_Display.H>

#include <cmath>
#include <cstring>

#include "app/core/data_info.h"
#include "framework/data/vo_data.h"
#include "runtime/memory.h"

namespace {

using namespace window_test;

Fl_Window* Dialog() { return static_cast<Fl_Window*>(App().prefs.preferencesDialog); }

template <typename Widget>
Widget* ChildLabelled(Fl_Group* group, const std::string& label) {
  for (int i = 0; i < group->children(); ++i)
    if (auto* w = dynamic_cast<Widget*>(group->child(i)); w && w->label() && label == w->label()) return w;
  return nullptr;
}

// The projection values of a set: the quantification's results, one per block.
std::vector<f64> ProjectionOf(u64 set) {
  const cVoData* node = App().context->dataRoot->ChildAt(set);
  return std::vector<f64>(node->RowPointer(1), node->RowPointer(1) + node->points);
}

std::vector<Fl_Window*> DataInfoWindows() {
  std::vector<Fl_Window*> found;
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    if (w->label() && std::string(w->label()) == "Data info") found.push_back(w);
  return found;
}

using Preferences = WindowTest;

TEST_F(Preferences, LayoutWithOnlyTheProjectionModeToChange) {
  Fl_Window* dialog = Dialog();
  ASSERT_NE(dialog, nullptr) << "built with the main window";
  EXPECT_FALSE(dialog->shown());
  EXPECT_STREQ(dialog->label(), "Preferences");
  EXPECT_EQ(dialog->w(), 250);
  EXPECT_EQ(dialog->h(), 330);
  EXPECT_TRUE(dialog->modal());

  const struct {
    const char* label;
    Box box;
  } groups[] = {{" 2D Map", {5, 25, 240, 80}}, {" Projection", {5, 130, 240, 80}}, {" All", {5, 235, 240, 30}}};
  for (const auto& g : groups) {
    auto* group = ChildLabelled<Fl_Group>(dialog, g.label);
    ASSERT_NE(group, nullptr) << g.label;
    EXPECT_EQ(BoxOf(group), g.box) << g.label;
    EXPECT_EQ(group->box(), FL_ENGRAVED_BOX);
  }

  const ViewPrefs& p = App().prefs;
  const struct {
    void* widget;
    const char* label;
    Box box;
    bool active;
  } widgets[] = {
      {p.mapAngle.widget, "Angle [\xC2\xB0] ", {100, 30, 140, 20}, false},
      {p.maxTraces.widget, "Max # traces ", {100, 55, 140, 20}, false},
      {p.traceChoice.widget, "Show ", {100, 80, 140, 20}, false},
      {p.showProjection.widget, " Show projection", {10, 135, 230, 20}, false},
      {p.projectionMode.widget, "Mode ", {70, 160, 170, 20}, true},
      {p.region.widget, "Region ", {70, 185, 170, 20}, false},
      {p.frequencyUnits.widget, "Frequency units ", {130, 240, 110, 20}, false},
  };
  for (const auto& w : widgets) {
    ASSERT_NE(w.widget, nullptr) << w.label;
    EXPECT_STREQ(W<Fl_Widget>(w.widget)->label(), w.label);
    EXPECT_EQ(BoxOf(W<Fl_Widget>(w.widget)), w.box) << w.label;
    EXPECT_EQ(W<Fl_Widget>(w.widget)->active() != 0, w.active) << w.label;
  }
  // The defaults are shown.
  EXPECT_EQ(W<Fl_Spinner>(p.mapAngle.widget)->value(), 0.0);
  EXPECT_EQ(W<Fl_Spinner>(p.mapAngle.widget)->maximum(), 90.0);
  EXPECT_EQ(W<Fl_Spinner>(p.mapAngle.widget)->step(), 5.0);
  EXPECT_EQ(W<Fl_Spinner>(p.maxTraces.widget)->maximum(), 256.0);
  EXPECT_STREQ(W<Fl_Choice>(p.traceChoice.widget)->text(), "First traces");
  EXPECT_EQ(W<Fl_Check_Button>(p.showProjection.widget)->value(), 1);
  EXPECT_STREQ(W<Fl_Choice>(p.projectionMode.widget)->text(), "Integral");
  EXPECT_STREQ(W<Fl_Choice>(p.region.widget)->text(), "Between cursors");
  EXPECT_STREQ(W<Fl_Choice>(p.frequencyUnits.widget)->text(), "ppm + Hz");

  auto* cancel = ChildLabelled<Fl_Button>(dialog, "Cancel");
  auto* apply = ChildLabelled<Fl_Return_Button>(dialog, "Apply");
  ASSERT_NE(cancel, nullptr);
  ASSERT_NE(apply, nullptr);
  EXPECT_EQ(BoxOf(cancel), (Box{12, 280, 100, 30}));
  EXPECT_EQ(BoxOf(apply), (Box{137, 280, 100, 30}));

  // Shown: each group draws its label above its frame, inside the window.
  OnPreferences(nullptr, nullptr);
  EXPECT_TRUE(dialog->shown());
  const Pixels shot = Screenshot(dialog);
  for (int top : {5, 110, 215}) EXPECT_GT(shot.Marked(5, top, 120, top + 20), 20u) << "group label at " << top;
  EXPECT_EQ(shot.Marked(0, 30, 4, 100), 0u) << "no label reaches past the 2D map frame";
  OnPreferencesCancel(cancel, dialog);
  EXPECT_FALSE(dialog->shown());
}

TEST_F(Preferences, ApplyQuantifiesAgainAndCancelPutsTheValuesBack) {
  PlanSeries("one");
  OpenVizaData(kBrukerDataType, 1);
  ASSERT_NE(App().context->dataRoot, nullptr);
  ViewPrefs& p = App().prefs;
  const std::vector<f64> integral = ProjectionOf(0);
  auto* mode = W<Fl_Choice>(p.projectionMode.widget);

  // Cancel: the widget shows the stored mode again, nothing changes.
  OnPreferences(nullptr, nullptr);
  mode->value(1);
  OnPreferencesCancel(nullptr, Dialog());
  EXPECT_FALSE(Dialog()->shown());
  EXPECT_EQ(mode->value(), 0);
  EXPECT_EQ(p.projectionMode.value, u32{PROJECTION_INTEGRAL});
  EXPECT_EQ(ProjectionOf(0), integral);

  // Max: the projection holds each block's largest value.
  OnPreferences(nullptr, nullptr);
  mode->value(1);
  OnPreferencesApply(nullptr, &p);
  EXPECT_FALSE(Dialog()->shown());
  EXPECT_EQ(p.projectionMode.value, u32{PROJECTION_MAX});
  const std::vector<f64> maxima = ProjectionOf(0);
  ASSERT_EQ(maxima.size(), 8u);
  EXPECT_NE(maxima, integral);

  // Max again, unchanged: quantified again all the same.
  f64* values = App().context->dataRoot->ChildAt(0)->RowPointer(1);
  for (u64 k = 0; k < maxima.size(); ++k) values[k] = 0.0;
  OnPreferences(nullptr, nullptr);
  OnPreferencesApply(nullptr, &p);
  EXPECT_EQ(ProjectionOf(0), maxima);

  // Back to Integral: changed, quantified again.
  mode->value(0);
  OnPreferencesApply(nullptr, &p);
  EXPECT_EQ(ProjectionOf(0), integral);
  EXPECT_TRUE(Alerts().empty());
}

// The pixels of a canvas on the screen.
std::vector<unsigned char> PixelsOf(cCanvas* canvas) {
  const Pixels shot = Screenshot(Widgets().mainWindow);
  std::vector<unsigned char> rgb;
  for (int y = canvas->y(); y < canvas->y() + canvas->h(); ++y)
    rgb.insert(rgb.end(), shot.At(canvas->x(), y), shot.At(canvas->x() + canvas->w(), y));
  return rgb;
}

// The leftmost column in which a turned projection draws, the rows of its block cursor's bar
// left out: its curves run from the axis near the right edge to the left. A curve drawn off the
// pane reaches its left edge.
i64 LeftmostDrawn(cCanvas* projection) {
  const Pixels shot = Screenshot(Widgets().mainWindow);
  const i64 bar = projection->FindCursor(5)->position;
  i64 leftmost = projection->w();
  for (int y = 0; y < projection->h(); ++y) {
    if (std::llabs(y - bar) <= 3) continue;
    for (int x = 0; x < leftmost; ++x)
      if (shot.Marked(projection->x() + x, projection->y() + y, projection->x() + x + 1, projection->y() + y + 1))
        leftmost = x;
  }
  return leftmost;
}

// The mouse moved over a canvas of the main window and its wheel turned there (dy -1: up), as the
// toolkit hands a person's wheel to the window under the mouse.
void TurnWheelOver(cCanvas* canvas, int x, int y, int dy) {
  Fl_Window* window = Widgets().mainWindow;
  Fl::e_x = canvas->x() + x;
  Fl::e_y = canvas->y() + y;
  Fl::e_x_root = window->x() + Fl::e_x;
  Fl::e_y_root = window->y() + Fl::e_y;
  Fl::e_state = 0;
  Fl::handle(FL_MOVE, window);
  Fl::e_dx = 0;
  Fl::e_dy = dy;
  Fl::handle(FL_MOUSEWHEEL, window);
  Settle();
}

// The projection after the mode is changed in the Preferences dialog, as a person does it: the
// View menu by its keys, a click on the mode's choice and the new mode picked with the arrow
// key, then Return for Apply. At once, without any other action, the pane shows the new amounts
// in the full view a click on the pane gives, Integral to Max and back; also where the user had
// zoomed on the projection with the wheel before: that zoom was made for amounts of the other kind.
TEST_F(Preferences, TheProjectionShowsTheNewAmountsAtOnceAfterEachModeChange) {
  PlanSeries("one");
  OpenVizaData(kBrukerDataType, 1);
  RunProcessing(true, true);
  ASSERT_EQ(ProcessingState(0), u32{STATE_VIZA_DONE});
  Widgets().mainWindow->show();
  Settle();
  cCanvas* projection = ProjectionCanvas(0);
  ASSERT_NE(projection, nullptr);
  auto* mode = W<Fl_Choice>(App().prefs.projectionMode.widget);

  const struct {
    const char* what;
    int wanted;
    bool zoomedFirst;
  } cases[] = {
      {"to Max", PROJECTION_MAX, false},
      {"back to Integral", PROJECTION_INTEGRAL, false},
      {"to Max after a zoom", PROJECTION_MAX, true},
      {"back to Integral after a zoom", PROJECTION_INTEGRAL, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int wanted = c.wanted;
    if (c.zoomedFirst) {
      const std::vector<unsigned char> whole = PixelsOf(projection);
      const i64 bar = projection->FindCursor(5)->position;
      TurnWheelOver(projection, projection->w() / 2, static_cast<int>(bar < projection->h() / 2 ? bar + 20 : bar - 20),
                    -1);
      ASSERT_TRUE(projection->RangesValid()) << "the wheel zooms the projection";
      ASSERT_FALSE(PixelsOf(projection) == whole) << "the zoom is drawn";
    }
    Type({{'v', FL_ALT, "v"}, {FL_Down}, {FL_Enter}});
    ASSERT_TRUE(Dialog()->shown()) << "View > Preferences...";
    ClickOn(Dialog(), mode, {{wanted == PROJECTION_MAX ? FL_Down : FL_Up}, {FL_Enter}});
    ASSERT_EQ(mode->value(), wanted);
    Type({{FL_Enter}});
    ASSERT_FALSE(Dialog()->shown()) << "Apply";
    ASSERT_EQ(App().prefs.projectionMode.value, u32(wanted));

    EXPECT_FALSE(projection->RangesValid()) << "a zoom kept";
    // The amounts stand out of the axis over most of the pane, and inside it.
    const i64 axis = UserToDevice(projection, false, 0.0);
    const i64 leftmost = LeftmostDrawn(projection);
    EXPECT_LT(leftmost, axis / 2) << "the curve lies along its axis";
    EXPECT_GE(leftmost, 3) << "the curve runs off the pane";
    // The pane is as a click away from the block cursor leaves it: in full view.
    const std::vector<unsigned char> applied = PixelsOf(projection);
    const i64 bar = projection->FindCursor(5)->position;
    Click(projection, projection->w() / 2, static_cast<int>(bar < projection->h() / 2 ? bar + 20 : bar - 20));
    EXPECT_TRUE(PixelsOf(projection) == applied) << "the pane changed at the click";
  }
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(Preferences, DataInfoWindowsDescribeEveryOpenSet) {
  OnDataInfo(nullptr, nullptr);
  Settle();
  EXPECT_TRUE(DataInfoWindows().empty()) << "nothing without data";

  PlanSeries("proton");
  PlanSeries("silicon", "29Si");
  OpenVizaData(kBrukerDataType, 2);
  OnDataInfo(nullptr, nullptr);
  OnDataInfo(nullptr, nullptr);  // each call opens another window
  Settle();
  std::vector<Fl_Window*> windows = DataInfoWindows();
  ASSERT_EQ(windows.size(), 2u);
  Fl_Window* info = windows[0];
  EXPECT_EQ(info->w(), 500);
  EXPECT_EQ(info->h(), 300);
  EXPECT_FALSE(info->modal());
  ASSERT_EQ(info->children(), 1);
  auto* display = dynamic_cast<Fl_Text_Display*>(info->child(0));
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(BoxOf(display), (Box{10, 10, 480, 280}));
  EXPECT_EQ(info->resizable(), display);

  // Both sets, each followed by an empty line; the display shows lines without carriage returns.
  std::string expected;
  for (u64 i = 0; i < 2; ++i) {
    char* text = DataInfoText(i);
    expected += std::string(text) + "\r\n\r\n";
    Kill(text);
  }
  std::erase(expected, '\r');
  char* shown = display->buffer()->text();
  EXPECT_EQ(std::string(shown), expected);
  std::free(shown);
  EXPECT_NE(expected.find("/proton/ser\nOrigin: BRUKER\nNuclide: 1H\n"), std::string::npos) << expected;
  EXPECT_NE(expected.find("/silicon/ser\nOrigin: BRUKER\nNuclide: 29Si\n"), std::string::npos) << expected;
  const Pixels shot = Screenshot(info);
  EXPECT_GT(shot.Marked(12, 12, 300, 100), 200u) << "the text is drawn";

  // Closing a window deletes it; the other stays.
  info->do_callback();
  Settle();
  windows = DataInfoWindows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_NE(windows[0], info);
  EXPECT_TRUE(Alerts().empty());
}

}  // namespace
