// The three views of a data set as the desktop program shows them, through the plot commands
// alone: a generated VIZA folder is opened and processed with the program's default FID
// processing and VIZA transform, then its projection, 2D map and 1D spectrum are drawn on
// recording devices. What reaches the devices puts each generated line where it belongs: the
// projection peaks at each line's D, the map at each line's shift and D, the spectrum at each
// line's shift, read back through the coordinate conversions and the cursor read-outs. Each
// view is also exported as SVG through the command and checked by an XML parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "app/core/app_descriptor.h"
#include "app/core/app_view.h"
#include "app/core/canvas_id.h"
#include "app/core/plot_export.h"
#include "app/core/processing_drivers.h"
#include "bruker_fixture.h"
#include "desktop_fixture.h"
#include "framework/plot_surface.h"
#include "realarray/grids.h"

namespace {

using namespace bruker_test;
using namespace plot_test;
using vo::os::UiRequest;

// A vertical stroke or segment as the device received it.
struct Segment {
  i64 x1, y1, x2, y2;
};

// The lines drawn in each colour, in drawing order: every curve starts with its line style.
std::vector<std::pair<u32, std::vector<Segment>>> CurvesByStyle(const RecordingDevice& device) {
  std::vector<std::pair<u32, std::vector<Segment>>> curves;
  for (const DriverCall& call : device.calls) {
    if (call.op == DRV_LINE_STYLE) curves.push_back({static_cast<u32>(call.a), {}});
    if (call.op == DRV_LINE && !curves.empty()) curves.back().second.push_back({call.a, call.b, call.c, call.d});
  }
  return curves;
}

std::vector<Segment> CurveOfColour(const RecordingDevice& device, u32 colour) {
  for (const auto& [style, segments] : CurvesByStyle(device))
    if (style == colour) return segments;
  return {};
}

// The number in a read-out "c: <value> [<unit>]", with its unit.
f64 ReadoutValue(const std::string& text, std::string* unit) {
  f64 value = std::nan("");
  char u[32] = "";
  if (std::sscanf(text.c_str(), "c: %lf [%31[^]]]", &value, u) != 2) ADD_FAILURE() << "read-out " << text;
  *unit = u;
  return value;
}

constexpr u32 kRealColour = 0xC0000000u;  // the real curves and the projection
constexpr u32 kGrey = 0x80808000u;         // the reference spectrum

class PlotViews : public desktop_test::DesktopProgram {
 protected:
  void SetUp() override {
    DesktopProgram::SetUp();
    commands.context = Context();
  }

  // Three lines of distinct D inside the middle third of the spectrum, where the program
  // quantifies its projection until the user moves the cursors.
  vizagen::Options Folder() const {
    vizagen::Options o;
    o.folder = scratch / "viza";
    o.blocks = 16;
    o.td = 8192;
    o.d20S = 0.1;
    o.groupDelay = 67.7;
    o.noiseSigma = 2000.0;
    o.lines = {{-650.0, 1e6, 3.2, 1e-5, 0.0}, {-50.0, 8e5, 3.2, 1e-6, 0.0}, {550.0, 5e5, 3.2, 3e-6, 0.0}};
    return o;
  }

  SurfaceDriverInstalled driver;
  PlotCommands commands{nullptr};
};

TEST_F(PlotViews, ProcessedVizaSetShowsEachLineAtItsShiftAndDiffusionCoefficient) {
  const vizagen::Options o = Folder();
  const vizagen::Truth truth = vizagen::WriteVizaFolder(o);
  ui.PlanFile(DataFile(o).string());
  OpenVizaData(kBrukerDataType, 1);
  RunProcessing(true, true);
  ASSERT_EQ(ProcessingState(0), u32{STATE_VIZA_DONE});
  ASSERT_TRUE(ui.Of(UiRequest::kMessageBox).empty());
  const cVoData* set = App().context->dataRoot->ChildAt(0);
  const u64 rows = set->ChildCount();
  ASSERT_EQ(rows, 128u);
  // The diffusion grid of the program's VIZA line, and its step in decades.
  std::vector<f64> grid(rows);
  RArrGridFill(GRID_LOG, 1e-8, 2.5e-5, rows, grid.data());
  const f64 step = std::log10(grid[1] / grid[0]);
  auto nearestRow = [&](f64 d) {
    u64 best = 0;
    for (u64 j = 1; j < rows; ++j)
      if (std::fabs(std::log10(grid[j] / d)) < std::fabs(std::log10(grid[best] / d))) best = j;
    return best;
  };

  // ---- The projection: the amount of signal over D, D running up the turned plot ----------
  Surface projectionSurface(PLOT_KIND_PROJECTION, 0, 0, 300, 1280);
  cVoDataPlot* projection = commands.Create(projectionSurface);
  ASSERT_NE(projection, nullptr);
  EXPECT_EQ(commands.Run(LC_PLOT_ORIENTATION, projection), 1u);
  EXPECT_EQ(CurveNames(projection->trace), (std::vector<std::string>{"tau", "qtot", "qr"}));
  EXPECT_EQ(projection->axes->first->Scale(), u32{AXIS_LOGARITHMIC});
  ASSERT_EQ(commands.Draw(projection, projectionSurface, SHOW_REAL), 0u);
  // The whole diffusion axis is on the device, the smallest D at the bottom.
  const i64 bottom = commands.UserXToDevice(projection, std::log10(grid.front()));
  const i64 top = commands.UserXToDevice(projection, std::log10(grid.back()));
  EXPECT_GT(bottom, top);
  EXPECT_GE(top, 0);
  EXPECT_LT(bottom, 1280);
  // Along the drawn curve: D from the device row, the amount from the device column (larger
  // amounts lie further left on the turned plot).
  std::vector<std::pair<f64, f64>> amountAtLogD;
  for (const Segment& s : CurveOfColour(projectionSurface.device, kRealColour))
    amountAtLogD.push_back({commands.DeviceYToUser(projection, s.y1), commands.DeviceXToUser(projection, s.x1)});
  ASSERT_GT(amountAtLogD.size(), 100u);
  for (const auto& line : truth.lines) {
    SCOPED_TRACE(line.diffusion);
    const f64 truthLog = std::log10(line.diffusion);
    std::pair<f64, f64> peak{0.0, -HUGE_VAL};
    for (const auto& point : amountAtLogD)
      if (std::fabs(point.first - truthLog) <= 4 * step && point.second > peak.second) peak = point;
    EXPECT_GT(peak.second, 0.0);
    EXPECT_LE(std::fabs(peak.first - truthLog), 1.5 * step) << "peak at D " << std::pow(10.0, peak.first);
    // The read-out along the block axis shows D itself, in the unit of the diffusion axis.
    std::string unit;
    const f64 shown = ReadoutValue(commands.CursorText(LC_CURSOR_TEXT_V, projection, peak.first, std::nan("")), &unit);
    EXPECT_EQ(unit, "cm^2/s");
    EXPECT_NEAR(std::log10(shown), peak.first, 1e-3);
  }

  // ---- The 2D map: one strip per D, block 0 at the bottom ----------------------------------------
  Surface mapSurface(PLOT_KIND_2D_MAP, 0, 0, 1600, 2560);
  cVoDataPlot* map = commands.Create(mapSurface);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->trace->blockCount, rows);
  ASSERT_EQ(commands.Draw(map, mapSurface, SHOW_REAL), 0u);
  // Each strip's curve in drawing order: from the top strip (the last block) down.
  const auto strips = CurvesByStyle(mapSurface.device);
  ASSERT_EQ(strips.size(), rows);
  // The device column of a chemical shift: the point on the shown axis, then the conversion.
  auto columnOf = [&](cVoDataPlot* plot, f64 ppm) {
    return commands.UserXToDevice(plot, ppm / plot->displayScale + plot->displayOffset);
  };
  for (const auto& line : truth.lines) {
    SCOPED_TRACE(line.diffusion);
    const i64 column = columnOf(map, vizagen::ChemicalShift(truth, line));
    // The block whose strokes reach highest above their strip at the line's column.
    u64 tallest = 0;
    i64 tallestHeight = -1;
    for (u64 k = 0; k < strips.size(); ++k) {
      i64 height = 0;
      for (const Segment& s : strips[k].second)
        if (s.x1 == s.x2 && std::llabs(s.x1 - column) <= 1) height = std::max<i64>(height, std::llabs(s.y2 - s.y1));
      if (height > tallestHeight) {
        tallestHeight = height;
        tallest = rows - 1 - k;
      }
    }
    EXPECT_GT(tallestHeight, 3);
    const u64 expected = nearestRow(line.diffusion);
    EXPECT_LE(tallest > expected ? tallest - expected : expected - tallest, 1u) << "map peaks at D " << grid[tallest];
  }

  // ---- The 1D spectrum of the row at each line's D, over the reference spectrum -------------------
  for (const auto& line : truth.lines) {
    SCOPED_TRACE(line.diffusion);
    const f64 shift = vizagen::ChemicalShift(truth, line);
    Surface spectrumSurface(PLOT_KIND_1D, 0, nearestRow(line.diffusion), 1600, 400);
    cVoDataPlot* spectrum = commands.Create(spectrumSurface);
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(CurveNames(spectrum->trace), (std::vector<std::string>{"time", "refreal", "real", "imag"}));
    ASSERT_EQ(commands.Draw(spectrum, spectrumSurface, SHOW_REAL), 0u);
    // One device column in ppm.
    const f64 columnPpm = std::fabs(spectrum->window->userXRange * spectrum->displayScale) / 1600.0;
    // The highest stroke of a curve: its column, read back as a shift through the read-out.
    auto peakShift = [&](const std::vector<Segment>& strokes, i64 around) {
      const Segment* best = nullptr;
      for (const Segment& s : strokes) {
        if (s.x1 != s.x2 || (around >= 0 && std::llabs(s.x1 - around) > 20)) continue;
        if (!best || std::min(s.y1, s.y2) < std::min(best->y1, best->y2)) best = &s;
      }
      if (!best) return std::nan("");
      std::string unit;
      const f64 x = commands.DeviceXToUser(spectrum, best->x1);
      const f64 ppm = ReadoutValue(commands.CursorText(LC_CURSOR_TEXT_H, spectrum, x, std::nan("")), &unit);
      EXPECT_EQ(unit, "ppm");
      return ppm;
    };
    EXPECT_NEAR(peakShift(CurveOfColour(spectrumSurface.device, kRealColour), -1), shift, 2 * columnPpm);
    EXPECT_NEAR(peakShift(CurveOfColour(spectrumSurface.device, kGrey), columnOf(spectrum, shift)), shift,
                2 * columnPpm);
    commands.Delete(&spectrum);
    EXPECT_EQ(spectrum, nullptr);
  }

  // ---- Each view as SVG, through the command, as the export dialog asks for it ------------------
  Surface spectrumSurface(PLOT_KIND_1D, 0, 0, 800, 400);
  cVoDataPlot* spectrum = commands.Create(spectrumSurface);
  for (cVoDataPlot* plot : {projection, map, spectrum}) {
    SCOPED_TRACE(plot->plotType);
    const fs::path path = scratch / ("view_" + std::to_string(plot->plotType) + ".svg");
    ui.PlanFile(path.string());
    PlotRequest request;
    request.plot = plot;
    request.arrayMask = 1;  // open the file afterwards
    request.values[0].size = 1000;
    request.values[1].size = 1000;
    commands.Run(LC_PLOT_TO_SVG, &request);
    EXPECT_EQ(commands.Status(), 0u);
    const std::string svg = Slurp(path);
    EXPECT_NE(svg.find("<svg viewBox = \"0 0 1000 1000\">"), std::string::npos);
    EXPECT_GT(std::count(svg.begin(), svg.end(), '\n'), 100);
    EXPECT_EQ(std::system(("xmllint --noout --nonet '" + path.string() + "' >/dev/null 2>&1").c_str()), 0)
        << svg.substr(0, 2000);
    const auto opened = ui.Of(UiRequest::kShellOpen);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().text, path.string());
  }
  // The export dialog's way: the same picture of the map.
  const fs::path exported = scratch / "exported_map.svg";
  ui.PlanFile(exported.string());
  EXPECT_EQ(ExportCanvasPlot(CanvasKind2dMap, reinterpret_cast<u64>(map), EXPORT_IMAGE_SVG), 0u);
  EXPECT_EQ(Slurp(exported), Slurp(scratch / ("view_" + std::to_string(DATA_PLOT_BLOCKS) + ".svg")));
  commands.Delete(&spectrum);
  commands.Delete(&map);
  commands.Delete(&projection);
  EXPECT_EQ(projection, nullptr);
}

}  // namespace
