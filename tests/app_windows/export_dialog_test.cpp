// The plot export dialog: its layout with one and two data sets, the plot its choices name,
// the CSV table and the Bruker folder it writes, and failures that keep it open.
// The test framework comes before the toolkit, whose X11 headers define None.
#include "window_fixture.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Counter.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>

#include <cstdlib>
#include <fstream>
#include <map>

#include "app/canvas.h"
#include "app/core/plot_export.h"
#include "framework/data/vo_data.h"

namespace {

using namespace window_test;

// The canvases do not make their plots yet; this view makes the plot of a canvas the first
// time it is asked for it, as a canvas does when it is first drawn, so that the dialog's
// exports can be followed through the library.
class cPlottedView : public cDesktopView {
 public:
  bool CanvasPlot(u64 id, u64* plot) override {
    const cCanvas* canvas = FindCanvas(id);
    if (!canvas) return false;
    Surface& surface = surfaces_[canvas->Id()];
    if (!surface.plot) {
      surface.id = canvas->Id();  // the plot reads its identifier at the surface's handle
      Issue(LC_PLOT_CREATE, &surface.id);
      surface.plot = reinterpret_cast<void*>(LastResult());
    }
    *plot = reinterpret_cast<u64>(surface.plot);
    return true;
  }
  void ReleasePlots() {
    for (auto& [id, surface] : surfaces_) Issue(LC_PLOT_DELETE, &surface.plot);
    surfaces_.clear();
  }

 private:
  struct Surface {
    u64 id = 0;
    void* plot = nullptr;
  };
  std::map<u64, Surface> surfaces_;
};

Fl_Window* ExportWindow() {
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    if (w->label() && std::string(w->label()) == "Export Plot") return w;
  return nullptr;
}

template <typename Widget>
Widget* Find(Fl_Group* group, const std::string& label) {
  for (int i = 0; i < group->children(); ++i) {
    Fl_Widget* child = group->child(i);
    if (auto* w = dynamic_cast<Widget*>(child); w && w->label() && label == w->label()) return w;
    if (Fl_Group* inner = child->as_group())
      if (Widget* w = Find<Widget>(inner, label)) return w;
  }
  return nullptr;
}

class ExportDialogTest : public WindowTest {
 protected:
  void TearDown() override {
    plotted.ReleasePlots();
    WindowTest::TearDown();
    SetAppView(nullptr);
  }
  // Opens the dialog and makes the choices.
  Fl_Window* Choose(const char* plot, const char* set, u32 format) {
    OnExport(nullptr, nullptr);
    Fl_Window* window = ExportWindow();
    if (!window) return nullptr;
    Find<Fl_Round_Button>(window, plot)->setonly();
    Find<Fl_Round_Button>(window, set)->setonly();
    Find<Fl_Choice>(window, "Export to: ")->value(static_cast<int>(ExportItemOfFormat(format)));
    return window;
  }
  static void PressExport(Fl_Window* window) { Find<Fl_Return_Button>(window, "Export")->do_callback(); }

  cPlottedView plotted;  // lives until the program's windows are gone
};

TEST_F(ExportDialogTest, LayoutAndTheBottomSetOnlyWithTwoSets) {
  OnExport(nullptr, nullptr);
  Settle();
  EXPECT_EQ(ExportWindow(), nullptr);
  EXPECT_EQ(Alerts(), std::vector<std::string>{kNothingToExport});

  PlanSeries("one");
  OpenVizaData(kBrukerDataType, 1);
  OnExport(nullptr, nullptr);
  Fl_Window* window = ExportWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->w(), 250);
  EXPECT_EQ(window->h(), 200);
  EXPECT_TRUE(window->modal());
  auto* which = Find<Fl_Group>(window, "Which plot?");
  ASSERT_NE(which, nullptr);
  EXPECT_EQ(BoxOf(which), (Box{10, 30, 105, 70}));
  const struct {
    const char* label;
    Box box;
    bool set;
  } radios[] = {{"Projection", {15, 35, 95, 20}, true}, {"2D", {15, 55, 95, 20}, false},
                {"1D", {15, 75, 95, 20}, false},        {"Top", {140, 35, 95, 20}, true},
                {"Bottom", {140, 55, 95, 20}, false}};
  for (const auto& r : radios) {
    auto* button = Find<Fl_Round_Button>(window, r.label);
    ASSERT_NE(button, nullptr) << r.label;
    EXPECT_EQ(BoxOf(button), r.box) << r.label;
    EXPECT_EQ(button->value() != 0, r.set) << r.label;
    EXPECT_EQ(button->type(), FL_RADIO_BUTTON) << r.label;
  }
  EXPECT_FALSE(Find<Fl_Round_Button>(window, "Bottom")->active()) << "one data set";
  auto* format = Find<Fl_Choice>(window, "Export to: ");
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(BoxOf(format), (Box{80, 110, 160, 25}));
  ASSERT_EQ(format->size(), 4);
  EXPECT_STREQ(format->menu()[0].label(), "Text CSV");
  EXPECT_STREQ(format->menu()[1].label(), "Image SVG");
  EXPECT_STREQ(format->menu()[2].label(), "Bruker TopSpin");
  EXPECT_EQ(format->value(), 0);
  EXPECT_EQ(BoxOf(Find<Fl_Button>(window, "Cancel")), (Box{10, 150, 105, 30}));
  EXPECT_EQ(BoxOf(Find<Fl_Return_Button>(window, "Export")), (Box{135, 150, 105, 30}));

  const Pixels shot = Screenshot(window);
  EXPECT_GT(shot.Marked(10, 10, 115, 30), 20u) << "the group's label above it";
  EXPECT_GT(shot.Marked(5, 110, 80, 135), 20u) << "the choice's label left of it";
  EXPECT_EQ(shot.Marked(0, 110, 4, 135), 0u) << "and inside the window";

  // Cancel closes the window, which goes.
  Find<Fl_Button>(window, "Cancel")->do_callback();
  Settle();
  EXPECT_EQ(ExportWindow(), nullptr);

  PlanSeries("proton");
  PlanSeries("silicon", "29Si");
  OpenVizaData(kBrukerDataType, 2);
  OnExport(nullptr, nullptr);
  window = ExportWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(Find<Fl_Round_Button>(window, "Bottom")->active()) << "two data sets";
  window->do_callback();  // the close box: the same as Cancel
  Settle();
  EXPECT_EQ(ExportWindow(), nullptr);
  EXPECT_EQ(Alerts().size(), 1u);
}

TEST_F(ExportDialogTest, APlotThatShowsNothingKeepsTheDialogOpenAndSaysSo) {
  PlanSeries("one");
  OpenVizaData(kBrukerDataType, 1);
  Fl_Window* window = Choose("2D", "Top", EXPORT_TEXT_CSV);
  ASSERT_NE(window, nullptr);
  PressExport(window);
  Settle();
  EXPECT_EQ(ExportWindow(), window) << "open for another try";
  EXPECT_EQ(Alerts(), std::vector<std::string>{kPlotNotShown});
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    EXPECT_FALSE(w->label() == nullptr && w->w() == 200 && w->h() == 100) << "the waiting box is gone";
  window->do_callback();
  Settle();
}

TEST_F(ExportDialogTest, CsvOfTheShownBlockSvgOfTheMapAndABrukerFolderThatOpensAgain) {
  SetAppView(&plotted);
  PlanSeries("proton");
  PlanSeries("silicon", "29Si");
  OpenVizaData(kBrukerDataType, 2);
  cVoData* root = App().context->dataRoot;
  ASSERT_NE(root, nullptr);

  // The bottom set's 1D plot shows block 4 (the counter counts from 1).
  Fl_Counter* counter = Widgets().traceCounter[1];
  counter->value(5);
  counter->do_callback();
  const fs::path table = scratch / "block.csv";
  ui.PlanFile(table.string());
  Fl_Window* window = Choose("1D", "Bottom", EXPORT_TEXT_CSV);
  ASSERT_NE(window, nullptr);
  PressExport(window);
  Settle();
  EXPECT_EQ(ExportWindow(), nullptr) << "written: the dialog goes";
  const cVoData* block = root->ChildAt(1)->ChildAt(4);
  std::ifstream in(table);
  std::string line;
  u64 lines = 0;
  while (std::getline(in, line)) {
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), ",%lg,%lg", &x, &y), 2) << line;
    EXPECT_NEAR(x, block->RowPointer(0)[lines], 1e-5 * std::fabs(block->RowPointer(0)[lines]));
    EXPECT_NEAR(y, block->RowPointer(1)[lines], 1e-5 * std::fabs(block->RowPointer(1)[lines]));
    ++lines;
  }
  EXPECT_EQ(lines, block->points);

  // The top set's 2D map as an SVG picture, opened when written.
  const fs::path picture = scratch / "map.svg";
  ui.PlanFile(picture.string());
  window = Choose("2D", "Top", EXPORT_IMAGE_SVG);
  ASSERT_NE(window, nullptr);
  PressExport(window);
  Settle();
  EXPECT_EQ(ExportWindow(), nullptr);
  ASSERT_TRUE(fs::exists(picture));
  EXPECT_EQ(std::system(("xmllint --noout --nonet '" + picture.string() + "' >/dev/null 2>&1").c_str()), 0);
  const auto opened = ui.Of(vo::os::UiRequest::kShellOpen);
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.back().text, picture.string());

  // The top set into a Bruker folder, which opens again with the same size and parameters.
  const fs::path folder = scratch / "exported";
  fs::create_directories(folder);
  ui.PlanFolder(folder.string());
  window = Choose("Projection", "Top", EXPORT_BRUKER);
  ASSERT_NE(window, nullptr);
  PressExport(window);
  Settle();
  EXPECT_EQ(ExportWindow(), nullptr);
  const std::string nucleus = GetDataParamText(0, "NUC", true);
  const std::string blocks = GetDataParamText(0, "NBLK", true);
  const u64 points = root->ChildAt(0)->FirstChild()->points;
  ui.PlanFile((folder / "ser").string());
  OpenVizaData(kBrukerDataType, 1);
  ASSERT_NE(App().context->dataRoot, nullptr);
  EXPECT_EQ(CountDataSets(), 1u);
  EXPECT_EQ(GetDataParamText(0, "NUC", true), nucleus);
  EXPECT_EQ(GetDataParamText(0, "NBLK", true), blocks);
  EXPECT_EQ(CountDataPoints(0), points);
  EXPECT_STREQ(Widgets().nucleusLabel[0]->label(), "1H");
  EXPECT_TRUE(Alerts().empty());
}

}  // namespace
