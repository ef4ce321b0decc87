// Plot objects: the draw walk and its order, axes with ticks, labels and decade grids,
// autoscale and zoom, and the bookkeeping of a trace's arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "graphics/plot.h"
#include "graphics/recording_driver.h"
#include "runtime/strings.h"

namespace {

using graphics_test::DriverCall;
using graphics_test::RecordingDevice;

std::vector<u32> Ops(const RecordingDevice& device) {
  std::vector<u32> ops;
  for (const DriverCall& call : device.calls) ops.push_back(call.op);
  return ops;
}

// A plot drawn on a recording device through its own window.
struct PlotOnDevice {
  explicit PlotOnDevice(i64 width = 100, i64 height = 100, u32 type = 0, u32 flags = 0)
      : device(width, height), window(device.Handle(), RecordingDevice::Driver), plot(type, flags, 0, 0) {
    plot.window = &window;
    plot.trace->plot = &plot;
  }
  void Draw() {
    device.Clear();
    plot.Draw(nullptr, 0);
  }
  RecordingDevice device;
  cVoGw window;
  cPlot plot;
};

TEST(PlotObjects, ANewPlotDrawsBackgroundAndTwoBareAxisLines) {
  PlotOnDevice p;
  p.Draw();
  EXPECT_EQ(Ops(p.device), (std::vector<u32>{DRV_FILL_STYLE, DRV_FILL_RECT, DRV_LINE_STYLE, DRV_LINE, DRV_LINE_STYLE,
                                             DRV_LINE}));
  EXPECT_EQ(p.device.calls[0].a, i64{COLOUR_WHITE});
  for (const DriverCall& line : p.device.Of(DRV_LINE)) {
    EXPECT_EQ(line.a, 0);
    EXPECT_EQ(line.c, 100);
    EXPECT_EQ(line.b, 100);  // user y = 0 is the bottom of the default view
    EXPECT_EQ(line.d, 100);
  }
  // One array is not enough for a curve.
  const f64 x[] = {0, 1};
  p.plot.trace->AddArray(x, 2, 0, "time", 0, 0, false);
  p.plot.plotFlags = PLOT_CURVES;
  p.Draw();
  EXPECT_EQ(p.device.Count(DRV_LINE), 2u);
}

TEST(PlotObjects, DrawOrderIsBackgroundGridsSecondAxisFirstAxisCurvesTitle) {
  PlotOnDevice p(200, 200, 0, PLOT_CURVES);
  p.plot.axes->SetAxisStyles((AXIS_VERTICAL | AXIS_LOGARITHMIC | AXIS_DECADE_GRID) << 16 | AXIS_HORIZONTAL);
  p.plot.axes->first->colour = 0x11111100;
  p.plot.axes->second->colour = 0x22222200;
  p.plot.title = NewCopyStringA("title", 0, VO_ALL);
  const f64 x[] = {0.0, 0.5, 1.0}, y[] = {0.0, 0.5, 0.25};
  p.plot.trace->AddArray(x, 3, 0, "time", 0, 0, false);
  p.plot.trace->AddArray(y, 3, 0, "real", 0x33333300, 0, false);
  p.window.SetYRange(7);
  p.window.SetYOrigin(-3);
  p.Draw();

  // The colour of each line-style change names who drew next.
  std::vector<u32> order;
  for (const DriverCall& call : p.device.calls) {
    if (call.op == DRV_FILL_RECT) order.push_back(0xFFFFFFFF);
    if (call.op == DRV_LINE_STYLE && (order.empty() || order.back() != static_cast<u32>(call.a)))
      order.push_back(static_cast<u32>(call.a));
  }
  ASSERT_GE(order.size(), 5u);
  EXPECT_EQ(order.front(), 0xFFFFFFFFu);
  EXPECT_EQ(order[1], COLOUR_GREY);  // the grid starts at 1e-6
  const std::vector<u32> tail(order.end() - 3, order.end());
  EXPECT_EQ(tail, (std::vector<u32>{0x22222200u, 0x11111100u, 0x33333300u}));
  EXPECT_EQ(p.device.calls.back().op, DRV_TEXT);
  EXPECT_EQ(p.device.calls.back().text, "title");

  // Plot flag bit 28 leaves the title out.
  p.plot.plotFlags |= PLOT_NO_TITLE;
  p.Draw();
  EXPECT_NE(p.device.calls.back().op, DRV_TEXT);
}

TEST(PlotObjects, HiddenObjectsAndHiddenChildLists) {
  PlotOnDevice p;
  p.plot.title = NewCopyStringA("t", 0, VO_ALL);
  p.plot.children->listFlags |= GROB_HIDDEN;
  p.Draw();
  // The plot's own slots still draw: background and title, no axes.
  EXPECT_EQ(Ops(p.device), (std::vector<u32>{DRV_FILL_STYLE, DRV_FILL_RECT, DRV_TEXT}));
  p.plot.Hide();
  EXPECT_TRUE(p.plot.IsHidden());
  p.Draw();
  EXPECT_TRUE(p.device.calls.empty());
  // A window without a driver draws nothing either.
  cVoGw silent(0, nullptr);
  p.plot.grobFlags = 0;
  p.device.Clear();
  p.plot.Draw(&silent, 0);
  EXPECT_TRUE(p.device.calls.empty());
}

TEST(PlotObjects, ForEachChildWalksBackwardsUnlessAskedForward) {
  cGrob parent(0, 0);
  cGrob* a = new cGrob(0, 1);
  cGrob* b = new cGrob(0, 2);
  parent.AddChild(a);
  parent.AddChild(b);
  parent.AddChild(nullptr);
  std::vector<u32> seen;
  auto record = [](cGrob* child, void* context, u32) -> u32 {
    static_cast<std::vector<u32>*>(context)->push_back(child->secondWord);
    return 0;
  };
  parent.children->ForEachChild(record, &seen, 0);
  EXPECT_EQ(seen, (std::vector<u32>{2, 1}));
  seen.clear();
  parent.children->ForEachChild(record, &seen, GROB_WALK_FORWARD);
  EXPECT_EQ(seen, (std::vector<u32>{1, 2}));
  auto stopAtTwo = [](cGrob* child, void*, u32) -> u32 { return child->secondWord == 2 ? 77 : 0; };
  EXPECT_EQ(parent.children->ForEachChild(stopAtTwo, nullptr, GROB_WALK_FORWARD), 77u);
  delete a;  // a deleted child leaves the list
  EXPECT_EQ(parent.children->count, 1u);
}

// ---- Axes ----------------------------------------------------------------------------------

struct AxisDrawing {
  std::vector<DriverCall> marks;
  std::vector<DriverCall> labels;
};

// Draws one axis on a 32768 x 32768 device, where device x equals fixed x and device y is
// 32768 - fixed y; labels are 10 units a character wide and 12 high.
AxisDrawing DrawAxis(u32 style, f64 xOrigin, f64 xRange, f64 yOrigin, f64 yRange) {
  RecordingDevice device(32768, 32768);
  device.charWidth = 10;
  cVoGw w(device.Handle(), RecordingDevice::Driver);
  w.SetXRange(xRange);
  w.SetXOrigin(xOrigin);
  w.SetYRange(yRange);
  w.SetYOrigin(yOrigin);
  cAxis axis(style, &w);
  device.Clear();
  axis.Draw(nullptr, 0);
  AxisDrawing drawing;
  auto lines = device.Of(DRV_LINE);
  if (!lines.empty()) drawing.marks.assign(lines.begin() + 1, lines.end());  // the first is the axis line
  drawing.labels = device.Of(DRV_TEXT);
  return drawing;
}

std::vector<std::string> LabelTexts(const AxisDrawing& drawing) {
  std::vector<std::string> texts;
  for (const DriverCall& label : drawing.labels) texts.push_back(label.text);
  return texts;
}

TEST(Axes, TickStepsAndLabels) {
  struct Row {
    u32 style;
    f64 origin, range;
    std::vector<std::string> labels;
  };
  const Row rows[] = {
      {AXIS_TICKS_BELOW_LEFT, 0.0, 1.0, {"0.2", "0.4", "0.6", "0.8", "1"}},
      // The first tick value is 0 (skipped); the last is compared with -0.1 + 1.1.
      {AXIS_TICKS_BELOW_LEFT, -0.1, 1.1, {"0.2", "0.4", "0.6", "0.8", "1"}},
      {AXIS_TICKS_BELOW_LEFT, 0.0, 3.0, {"0.5", "1", "1.5", "2", "2.5", "3"}},
      {AXIS_TICKS_BELOW_LEFT, 100.0, 700.0, {"100", "200", "300", "400", "500", "600", "700", "800"}},
      {AXIS_TICKS_BELOW_LEFT, -0.25, 1.0, {"-0.2", "0.2", "0.4", "0.6"}},
      {AXIS_TICKS_BELOW_LEFT | AXIS_LOGARITHMIC, -1.0, 3.0, {"10^-1", "10^1", "10^2"}},
      {AXIS_TICKS_BELOW_LEFT | AXIS_LOGARITHMIC, -6.0, 12.0, {"10^-6", "10^-4", "10^-2", "10^2", "10^4", "10^6"}},
      // Inverse and square axes step evenly in their user values and label the data values.
      {AXIS_TICKS_BELOW_LEFT | AXIS_INVERSE, -1.0, 1.0, {"1.25", "1.66667", "2.5", "5"}},
      {AXIS_TICKS_BELOW_LEFT | AXIS_SQUARE, 0.0, 1.0, {"0.447214", "0.632456", "0.774597", "0.894427", "1"}},
      // A reversed axis has its line but no ticks.
      {AXIS_TICKS_BELOW_LEFT, 1.0, -1.0, {}},
      // Without tick bits the axis is a bare line.
      {0, 0.0, 1.0, {}},
  };
  for (const Row& row : rows) {
    const AxisDrawing drawing = DrawAxis(row.style, row.origin, row.range, -0.5, 1.0);
    EXPECT_EQ(LabelTexts(drawing), row.labels) << "origin " << row.origin << " range " << row.range;
  }
  EXPECT_EQ(vo::AxisTickStep(3.0, true), 1.0);
  EXPECT_EQ(vo::AxisTickStep(12.0, true), 2.0);
  EXPECT_EQ(vo::AxisTickStep(1.0, false), 0.2);
  EXPECT_EQ(vo::AxisTickStep(1.1, false), 0.2);
  EXPECT_EQ(vo::AxisTickStep(4.0, false), 0.5);
  EXPECT_EQ(vo::AxisTickStep(7.0, false), 1.0);
}

// The user value of a data value on each scale, and back.
TEST(Axes, ScalesMapDataValuesToEvenlySpacedUserValues) {
  struct Row {
    u32 scale;
    f64 value, coordinate;
  };
  const f64 nan = std::nan("");
  const Row rows[] = {
      {0, 5.0, 5.0},           {AXIS_LOGARITHMIC, 100.0, 2.0}, {AXIS_LOGARITHMIC, 1e-9, -9.0},
      {AXIS_INVERSE, 4.0, -0.25}, {AXIS_INVERSE, -2.0, 0.5},    {AXIS_SQUARE, 3.0, 9.0},
      {AXIS_SQUARE, -3.0, -9.0},  {0x40, 5.0, 5.0},
      // No place on the axis.
      {AXIS_LOGARITHMIC, 0.0, nan}, {AXIS_LOGARITHMIC, -1.0, nan}, {AXIS_INVERSE, 0.0, nan},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.scale << " " << row.value);
    const f64 u = vo::AxisCoordinate(row.scale, row.value);
    if (std::isnan(row.coordinate)) {
      EXPECT_TRUE(std::isnan(u));
      continue;
    }
    EXPECT_NEAR(u, row.coordinate, 1e-15 * std::fabs(row.coordinate));
    EXPECT_NEAR(vo::AxisValue(row.scale, u), row.value, 1e-14 * std::fabs(row.value));
  }
}

TEST(Axes, MarkAndLabelPositions) {
  // Horizontal axis from 0 to 1 crossing y = 0 at fixed 16384, marks below.
  AxisDrawing h = DrawAxis(AXIS_HORIZONTAL | AXIS_TICKS_BELOW_LEFT, 0.0, 1.0, -0.5, 1.0);
  ASSERT_EQ(h.marks.size(), 5u);
  EXPECT_EQ(h.marks[0].a, 6554);  // round(0.2 * 32768)
  EXPECT_EQ(h.marks[0].b, 32768 - 16384);
  EXPECT_EQ(h.marks[0].d, 32768 - (16384 - 512));
  // Centred: "0.2" is 30 wide; baseline one text height below the mark.
  EXPECT_EQ(h.labels[0].a, 6554 - 15);
  EXPECT_EQ(h.labels[0].b, 32768 - (16384 - 512 - 12));

  // Vertical axis over y from -0.5 to 0.5 at x = 0, marks to the right.
  AxisDrawing v = DrawAxis(AXIS_VERTICAL | AXIS_TICKS_ABOVE_RIGHT, 0.0, 1.0, -0.5, 1.0);
  ASSERT_EQ(v.marks.size(), 4u);
  EXPECT_EQ(LabelTexts(v), (std::vector<std::string>{"-0.4", "-0.2", "0.2", "0.4"}));
  EXPECT_EQ(v.marks[0].a, 0);
  EXPECT_EQ(v.marks[0].c, 512);
  EXPECT_EQ(v.marks[0].b, 32768 - 3277);  // round(0.1 * 32768)
  // Right-aligned at the axis: fixed -40, whose device column (-39.5) truncates toward 0.
  EXPECT_EQ(v.labels[0].a, -39);
  EXPECT_EQ(v.labels[0].b, 32768 - (3277 - 6));

  // Bit 8 puts the labels at the axis, bit 10 on the tick.
  AxisDrawing both = DrawAxis(AXIS_VERTICAL | AXIS_TICKS_BOTH, 0.0, 1.0, -0.5, 1.0);
  EXPECT_EQ(both.marks[0].a, -511);
  EXPECT_EQ(both.marks[0].c, 512);
  EXPECT_EQ(both.labels[0].a, -39);
  EXPECT_EQ(both.labels[0].b, 32768 - 3277);
  AxisDrawing left = DrawAxis(AXIS_VERTICAL | AXIS_TICKS_BELOW_LEFT, 0.0, 1.0, -0.5, 1.0);
  EXPECT_EQ(left.labels[0].a, 0);
}

TEST(Axes, LogarithmicAxesAndDecadeGrids) {
  PlotOnDevice p(300, 300);
  p.plot.axes->SetAxisStyles(AXIS_HORIZONTAL | AXIS_LOGARITHMIC | AXIS_DECADE_GRID | AXIS_TICKS_BELOW_LEFT);
  p.window.SetXRange(3);
  p.window.SetXOrigin(-1);
  p.Draw();
  // Width 2 for the logarithmic axis, labels but no marks under bit 12.
  std::vector<DriverCall> styles = p.device.Of(DRV_LINE_STYLE);
  u64 green = 0, grey = 0;
  for (const DriverCall& s : styles) {
    green += s.a == i64{COLOUR_LIGHT_GREEN};
    grey += s.a == i64{COLOUR_GREY};
  }
  EXPECT_EQ(green, 12u);
  EXPECT_EQ(grey, 13u);
  // 1 + 12 decades x (18 green + 1 grey) grid lines, two axis lines, no tick marks.
  EXPECT_EQ(p.device.Count(DRV_LINE), 1u + 12u * 19u + 2u);
  EXPECT_EQ(p.device.Texts(), (std::vector<std::string>{"10^-1", "10^1", "10^2"}));
  bool sawWidthTwo = false;
  for (const DriverCall& s : styles) sawWidthTwo |= s.b == 2;
  EXPECT_TRUE(sawWidthTwo);
}

// The tick walk ends whatever the range: not finite, or far too small for its origin.
TEST(Axes, TickWalkEndsOnRangesThatAreNotFinite) {
  const f64 inf = std::numeric_limits<f64>::infinity(), nan = std::nan("");
  struct Row {
    f64 origin, range;
    u64 maxLabels;
  };
  const Row rows[] = {{0.0, nan, 0}, {0.0, inf, 0}, {nan, 1.0, 0}, {-inf, 1.0, 0}, {1e20, 1.0, 1000},
                      {0.0, 1e-320, 1000}};
  for (const Row& row : rows) {
    RecordingDevice device(100, 100);
    cVoGw w(device.Handle(), RecordingDevice::Driver);
    w.userXOrigin = row.origin;
    w.userXRange = row.range;
    w.xScale = 32768.0 / row.range;
    cAxis axis(AXIS_TICKS_BOTH, &w);
    axis.Draw(nullptr, 0);
    EXPECT_LE(device.Count(DRV_TEXT), row.maxLabels) << row.origin << " " << row.range;
  }
}

// The label checks below rest on the recording device's reading of where a text lies: a text
// "10^-5" (5 characters 7 wide, 12 high) on a 150 x 300 device, by its baseline's start.
TEST(RecordingDevice, TellsATextCutAtTheEdgeFromOneInsideOrOutside) {
  enum Where { kInside, kCut, kOutside };
  const struct {
    i64 x, y;
    Where where;
  } rows[] = {
      {0, 12, kInside},   {115, 300, kInside}, {116, 150, kCut},     {-1, 150, kCut},
      {50, 11, kCut},     {50, 301, kCut},     {150, 150, kOutside}, {-35, 150, kOutside},
      {50, 0, kOutside},  {50, 312, kOutside},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.x << ", " << row.y);
    RecordingDevice device(150, 300);
    device.charWidth = 7;
    RecordingDevice::Driver(device.Handle(), DRV_TEXT, row.x, row.y, 0, 0, const_cast<char*>("10^-5"));
    const std::vector<std::string> label = {"10^-5"}, none;
    EXPECT_EQ(device.TextsInside(), row.where == kInside ? label : none);
    EXPECT_EQ(device.TextsCut(), row.where == kCut ? label : none);
    // Measured with wider characters, the text at the left edge reaches past the right one.
    if (row.x == 0 && row.where == kInside) {
      EXPECT_EQ(device.TextsCut(31.0), label);
    }
  }
}

// A turned frame turns the axis but not its labels' text. Each label of a turned axis lies
// whole inside the device, clear of the axis line and its marks, centred on its tick: on the
// side the style names where it fits and on the other side where it does not (an axis close
// to the device's edge). The device is 150 x 300 with characters 7 wide and 12 high, or with
// text it cannot measure (as an SVG file), which counts 0.65 of the font size a character.
TEST(Axes, LabelsOfATurnedAxisLieInsideTheDevice) {
  constexpr i64 kWidth = 150, kHeight = 300, kTextHeight = 12;
  constexpr f64 kUnmeasuredCharWidth = 0.65 * 12.0;  // the 12-unit font of a new window
  enum Side { kLow = -1, kHigh = 1 };  // left of / above the line, right of / below it
  struct Row {
    const char* what;
    u32 rotation, style;
    f64 at;  // where the axis crosses the other direction, as a fraction of its view
    i64 charWidth;
    Side side;
  };
  const u32 horizontalLog = AXIS_HORIZONTAL | AXIS_LOGARITHMIC | AXIS_TICKS_ABOVE_RIGHT;
  const u32 vertical = AXIS_VERTICAL | AXIS_TICKS_ABOVE_RIGHT;
  const Row rows[] = {
      // The projection's block axis near the device's right edge: no room on its side.
      {"A, axis at the right edge", GW_ROTATION_A, horizontalLog, 0.05, 7, kLow},
      {"A, axis at the right edge, unmeasured", GW_ROTATION_A, horizontalLog, 0.05, 0, kLow},
      {"A, axis in the middle", GW_ROTATION_A, horizontalLog, 0.5, 7, kHigh},
      {"A, linear axis at the right edge", GW_ROTATION_A, AXIS_HORIZONTAL | AXIS_TICKS_BOTH, 0.02, 7, kLow},
      {"B, axis at the left edge", GW_ROTATION_B, horizontalLog, 0.05, 7, kHigh},
      {"B, axis in the middle", GW_ROTATION_B, horizontalLog, 0.5, 0, kLow},
      // The frame's vertical axes run across the turned device.
      {"A, vertical axis at the bottom", GW_ROTATION_A, vertical, 0.03, 7, kLow},
      {"A, vertical axis in the middle", GW_ROTATION_A, vertical, 0.5, 7, kHigh},
      {"A, vertical axis labelled on its right", GW_ROTATION_A, AXIS_VERTICAL | AXIS_TICKS_BELOW_LEFT, 0.5, 7, kLow},
      {"B, vertical axis at the bottom", GW_ROTATION_B, vertical, 0.97, 7, kLow},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RecordingDevice device(kWidth, kHeight);
    device.charWidth = row.charWidth;
    device.textHeight = kTextHeight;
    cVoGw w(device.Handle(), RecordingDevice::Driver);
    w.frameFlags = row.rotation;
    const bool horizontal = (row.style & AXIS_ORIENTATION_MASK) == AXIS_HORIZONTAL;
    // The axis' own direction shows 10^-9 .. 10^-5 on a logarithmic axis, 0 .. 1 on a linear
    // one; the other direction, 0 .. 1 wide, has its user 0 at `at`.
    const bool logarithmic = (row.style & AXIS_SCALE_MASK) == AXIS_LOGARITHMIC;
    const f64 alongOrigin = logarithmic ? -9.0 : 0.0, alongRange = logarithmic ? 4.0 : 1.0;
    w.SetXRange(horizontal ? alongRange : 1.0);
    w.SetXOrigin(horizontal ? alongOrigin : -row.at);
    w.SetYRange(horizontal ? 1.0 : alongRange);
    w.SetYOrigin(horizontal ? -row.at : alongOrigin);
    cAxis axis(row.style, &w);
    device.Clear();
    axis.Draw(nullptr, 0);

    const std::vector<DriverCall> lines = device.Of(DRV_LINE), labels = device.Of(DRV_TEXT);
    ASSERT_FALSE(lines.empty());
    ASSERT_GE(labels.size(), 4u);
    // A frame-horizontal axis runs up the turned device: its labels sit beside it, left or right.
    const bool lineUpDevice = horizontal;
    const i64 line = lineUpDevice ? lines[0].a : lines[0].b;
    i64 reach[2] = {line, line};  // across the line, as far as the marks go
    for (std::size_t k = 1; k < lines.size(); ++k)
      for (i64 v : {lineUpDevice ? lines[k].a : lines[k].b, lineUpDevice ? lines[k].c : lines[k].d}) {
        reach[0] = std::min(reach[0], v);
        reach[1] = std::max(reach[1], v);
      }
    const f64 perChar = row.charWidth ? static_cast<f64>(row.charWidth) : kUnmeasuredCharWidth;
    EXPECT_EQ(device.TextsInside(perChar).size(), labels.size());
    for (const DriverCall& label : labels) {
      SCOPED_TRACE(label.text);
      const RecordingDevice::Box box = device.TextBox(label, perChar);
      const i64 low = lineUpDevice ? box.left : box.top, high = lineUpDevice ? box.right : box.bottom;
      if (row.side == kHigh) EXPECT_GT(low, reach[1]);
      else EXPECT_LT(high, reach[0]);
    }
    // Along the line each label is centred on its tick, unless that would cut it at the end.
    const DriverCall& mark = lines[2];
    const RecordingDevice::Box label = device.TextBox(labels[1], perChar);
    if (lineUpDevice) EXPECT_NEAR(static_cast<f64>(label.bottom - kTextHeight / 2), static_cast<f64>(mark.b), 1.0);
    else EXPECT_NEAR(static_cast<f64>(label.left + label.right) / 2.0, static_cast<f64>(mark.a), 1.0);
  }
}

// ---- Autoscale and zoom --------------------------------------------------------------------

TEST(PlotObjects, Autoscale) {
  struct Row {
    f64 lo, hi;
    bool includeZero, marginFlag;
    f64 storedMargin;
    f64 origin, range;
  };
  const Row rows[] = {
      {2, 4, true, true, 0.0, -0.2, 4.4},
      {-3, -1, true, false, 0.0, -3.0, 3.0},
      {2, 4, false, false, 0.3, 2.0, 2.0},  // no flag: the margin becomes 0
      {2, 4, false, true, 0.5, 1.0, 4.0},   // a margin already chosen stays
      {-1, 3, true, true, 0.0, -1.2, 4.4},
      {5, 5, false, false, 0.0, 5.0, 1.0},  // an empty span gives range 1
  };
  for (const Row& row : rows) {
    for (bool alongX : {true, false}) {
      PlotOnDevice p;
      cPlot& plot = p.plot;
      (alongX ? plot.xDataMin : plot.yDataMin) = row.lo;
      (alongX ? plot.xDataMax : plot.yDataMax) = row.hi;
      (alongX ? plot.includeZeroX : plot.includeZeroY) = row.includeZero;
      (alongX ? plot.xMargin : plot.yMargin) = row.storedMargin;
      if (row.marginFlag) plot.plotFlags |= alongX ? PLOT_X_MARGIN : PLOT_Y_MARGIN;
      if (alongX) plot.AutoscaleX(nullptr);
      else plot.AutoscaleY(nullptr);
      EXPECT_NEAR(alongX ? p.window.userXOrigin : p.window.userYOrigin, row.origin, 1e-12) << row.lo << " " << row.hi;
      EXPECT_NEAR(alongX ? p.window.userXRange : p.window.userYRange, row.range, 1e-12) << row.lo << " " << row.hi;
    }
  }
}

TEST(PlotObjects, RangesZoomAndZoomToRectangle) {
  PlotOnDevice p;
  p.plot.SetUserRanges(nullptr, 10, 0, 1, 0, false);
  EXPECT_EQ(p.window.userXOrigin, 0.0);
  EXPECT_EQ(p.window.userXRange, 10.0);
  EXPECT_EQ(p.window.userYRange, 1.0);

  // Device 100 x 100 over x 0..10, y 0..1: the rectangle (10, 20, 30, 40).
  p.plot.ZoomToDeviceRect(nullptr, 10, 20, 30, 40, false);
  EXPECT_NEAR(p.window.userXOrigin, 1.0, 1e-3);
  EXPECT_NEAR(p.window.userXRange, 3.0, 1e-3);
  EXPECT_NEAR(p.window.userYOrigin, 0.4, 1e-3);
  EXPECT_NEAR(p.window.userYRange, 0.4, 1e-3);
  // Width 0 autoscales x from the data range, a negative height keeps y.
  p.plot.xDataMin = 2;
  p.plot.xDataMax = 6;
  p.plot.includeZeroX = 0;
  p.plot.ZoomToDeviceRect(nullptr, 0, 0, 0, -1, false);
  EXPECT_EQ(p.window.userXOrigin, 2.0);
  EXPECT_EQ(p.window.userXRange, 4.0);
  EXPECT_NEAR(p.window.userYRange, 0.4, 1e-3);

  // ZoomY keeps the pivot where it was in the frame.
  p.plot.SetUserRanges(nullptr, 0, 1, -1, 1, false);
  const i64 before = p.window.UserToFixedY(0.0, true);
  p.plot.ZoomY(nullptr, 2.0, 0.0, false);
  EXPECT_EQ(p.window.userYRange, 1.0);
  EXPECT_EQ(p.window.UserToFixedY(0.0, true), before);
  p.plot.ZoomY(nullptr, 0.0, 0.0, false);  // no scale left: ignored
  EXPECT_EQ(p.window.userYRange, 1.0);
}

TEST(PlotObjects, ZoomingARotatedPlotKeepsBothAxesUpright) {
  PlotOnDevice p(200, 100, 0, PLOT_ROTATED_A);
  p.window.frameFlags = GW_ROTATION_A;
  p.plot.SetUserRanges(nullptr, 0, 10, 0, 1, false);
  for (int round = 0; round < 2; ++round) {
    p.plot.ZoomToDeviceRect(nullptr, 50, 20, 100, 60, false);
    EXPECT_GT(p.window.userXRange, 0.0);
    EXPECT_GT(p.window.userYRange, 0.0);
  }
  // The rectangle's height (device y) steered user x, its width user y: x keeps 0.6 of 0.6
  // of 10 and y 0.5 of 0.5 of 1, about.
  EXPECT_NEAR(p.window.userXRange, 3.6, 0.05);
  EXPECT_NEAR(p.window.userYRange, 0.25, 0.01);
}

// ---- Arrays --------------------------------------------------------------------------------

TEST(TraceArrays, ExtremesAndDirection) {
  const f64 nan = std::nan("");
  struct Row {
    std::vector<f64> values;
    f64 min, max;
    i64 direction;
  };
  const Row rows[] = {
      {{1, nan, 3}, 1, 3, 0},  {{1, 2, 3}, 1, 3, 1},     {{3, 2, 1}, 1, 3, -1}, {{1, 1}, 1, 1, 1},
      {{nan, 2, 5}, 2, 5, 0},  {{nan, nan}, 0, 1, 0},    {{4, 9, 2}, 2, 9, 0},  {{7}, 7, 7, 1},
  };
  for (const Row& row : rows) {
    cGwArr array(row.values.data(), row.values.size(), 0, 0, "y", 0, 1, true);
    EXPECT_EQ(array.minimum, row.min);
    EXPECT_EQ(array.maximum, row.max);
    EXPECT_EQ(array.direction, row.direction) << row.values.size();
    EXPECT_TRUE(array.OwnsValues());  // a copy belongs to the array
  }
  const f64 one = 1;
  cGwArr empty(&one, 0, 0, 0, "e", 0, 1, false);
  EXPECT_EQ(empty.count, 0u);
  EXPECT_EQ(empty.minimum, 0.0);
  EXPECT_EQ(empty.maximum, 1.0);
  cGwArr none(nullptr, 5, 0, 0, "n", 0, 1, true);
  EXPECT_EQ(none.values, nullptr);
}

// The extremes and direction of an array are those of the loop over its values, to the bit,
// however NaN, infinities and zeros of either sign fall: a table of random arrays drawn from
// such values against the loop itself, also in the form the curve drawing uses (infinities
// passed over like NaN), in every compiled form of the extremes the processor runs.
TEST(TraceArrays, ExtremesAreThoseOfTheLoopOverTheValues) {
  const f64 inf = std::numeric_limits<f64>::infinity(), nan = std::nan("");
  const f64 pool[] = {nan, inf, -inf, 0.0, -0.0, 1.0, -1.0, 2.5, -2.5, 1e300, -1e-300};
  auto bits = [](f64 v) {
    u64 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  std::vector<vo::Kernel> kernels;
  for (vo::Kernel kernel : {vo::Kernel::kSse2, vo::Kernel::kAvx2, vo::Kernel::kAvx512})
    if (vo::Runs(kernel)) kernels.push_back(kernel);
  u64 random = 12345;
  auto next = [&] {
    random = random * 6364136223846793005ull + 1442695040888963407ull;
    return random >> 33;
  };
  for (u64 n : {1, 2, 3, 7, 8, 9, 16, 17, 31, 100, 1000}) {
    for (int trial = 0; trial < 40; ++trial) {
      std::vector<f64> v(n);
      // Some arrays mostly of zeros, some of everything.
      for (f64& x : v) x = trial % 3 == 0 && next() % 4 ? (next() % 2 ? 0.0 : -0.0) : pool[next() % 11];
      f64 lo = 0.0, hi = 1.0;
      u64 first = 0;
      while (first < n && !std::isfinite(v[first])) ++first;
      if (first < n) lo = hi = v[first];
      i64 direction = v[0] > v[n - 1] ? -1 : 1;
      u64 notFalling = 0;
      for (u64 i = 1; i < n; ++i) {
        if (lo > v[i]) lo = v[i];
        else if (v[i] > hi) hi = v[i];
        if (v[i] >= v[i - 1]) {
          ++notFalling;
          if (direction < 0) direction = 0;
        } else if (direction > 0) {
          direction = 0;
        }
      }
      cGwArr array(v.data(), n, 0, 0, "y", 0, 1, false);
      EXPECT_EQ(bits(array.minimum), bits(lo)) << n << " " << trial;
      EXPECT_EQ(bits(array.maximum), bits(hi)) << n << " " << trial;
      EXPECT_EQ(array.direction, direction) << n << " " << trial;

      // The curve drawing's form: from the first finite value on, finite values only.
      f64 flo = 0.0, fhi = 0.0;
      if (first < n) flo = fhi = v[first];
      for (u64 i = first + 1; i < n; ++i) {
        if (!std::isfinite(v[i])) continue;
        if (v[i] < flo) flo = v[i];
        else if (v[i] > fhi) fhi = v[i];
      }
      for (vo::Kernel kernel : kernels) {
        const int form = static_cast<int>(kernel);
        if (first < n) {
          f64 glo = 0.0, ghi = 0.0;
          vo::ValueExtremes(kernel, v.data() + first + 1, n - first - 1, v[first], false, &glo, &ghi);
          EXPECT_EQ(bits(glo), bits(flo)) << n << " " << trial << " form " << form;
          EXPECT_EQ(bits(ghi), bits(fhi)) << n << " " << trial << " form " << form;
        }
        // The array's form, with the count of steps that do not fall.
        f64 alo = 0.0, ahi = 0.0;
        u64 steps = 0;
        vo::ValueExtremes(kernel, v.data() + 1, n - 1, first < n ? v[first] : 0.0, true, &alo, &ahi, &steps);
        EXPECT_EQ(steps, notFalling) << n << " " << trial << " form " << form;
        if (first == n) continue;
        EXPECT_EQ(bits(alo), bits(lo)) << n << " " << trial << " form " << form;
        EXPECT_EQ(bits(ahi), bits(hi)) << n << " " << trial << " form " << form;
      }
    }
  }
}

TEST(TraceArrays, NamesVisibilityRangesAndRemoval) {
  cGwData trace;
  const f64 x[] = {0, 1, 2}, y1[] = {-2, 0, 1}, y2[] = {5, 6, 7};
  EXPECT_EQ(trace.AddArray(nullptr, 3, 0, "real", 0, 0, false), nullptr);
  cGwArr* time = trace.AddArray(x, 3, 0, "time", 0, ARRAY_HIDDEN, false);
  trace.xArray = time;
  const char* names[] = {"real", "imag", "magn", "powr", "data", "fit", "delta", "comp", "apod", "other"};
  for (const char* name : names) trace.AddArray(y1, 3, 0, name, 0, 0, true);
  cGwArr* second = trace.AddArray(y2, 3, 1, "real", 0, 0x80000000u, true);
  EXPECT_EQ(trace.ArrayCount(), 12u);
  EXPECT_EQ(trace.FirstArray(), time);
  EXPECT_EQ(trace.LastArray(), second);
  cGwArr* real = trace.FindArray("real", trace.FirstArray());
  EXPECT_EQ(real->values[0], -2.0);
  EXPECT_EQ(trace.FindArray("real", real), real);
  EXPECT_EQ(trace.FindArray("real", real->next), second);
  EXPECT_EQ(trace.FindArray("real", second->next), nullptr);
  EXPECT_EQ(trace.FindArray("missing", trace.FirstArray()), nullptr);

  trace.ShowArraysByMask(SHOW_REAL | SHOW_FIT);
  for (cGwArr* a = trace.FirstArray()->next; a; a = a->next) {
    const std::string name = a->name;
    const bool shown = name == "real" || name == "fit" || name == "other";
    EXPECT_EQ((a->flags & ARRAY_HIDDEN_BOTH) == 0, shown) << name;
  }
  f64 lo, hi;
  trace.GetYRange(&lo, &hi);  // real (both blocks), fit and other
  EXPECT_EQ(lo, -2.0);
  EXPECT_EQ(hi, 7.0);
  trace.GetXRange(&lo, &hi);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 2.0);

  trace.ShowArraysByMask(0);
  trace.HideArray("other");
  trace.GetYRange(&lo, &hi);
  EXPECT_EQ(lo, -1.0);
  EXPECT_EQ(hi, 1.0);
  trace.ShowArray("delta");
  trace.GetYRange(&lo, &hi);
  EXPECT_EQ(hi, 1.0);
  EXPECT_EQ(lo, -2.0);

  trace.RemoveArray(second);
  trace.RemoveArray(time);
  EXPECT_EQ(trace.xArray, nullptr);
  EXPECT_EQ(trace.ArrayCount(), 10u);
  EXPECT_EQ(std::string(trace.FirstArray()->name), "real");
  trace.SetTitle("(time, real)");
  EXPECT_STREQ(trace.title, "(time, real)");
  trace.SetTitle(nullptr);
  EXPECT_EQ(trace.title, nullptr);
  trace.GetXRange(&lo, &hi);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 1.0);
}

TEST(PlotObjects, ResetKeepsTheUnitTextAndRenewsTraceAndAxes) {
  PlotOnDevice p;
  p.plot.unitText = "ppm";
  p.plot.title = NewCopyStringA("t", 0, VO_ALL);
  p.plot.CursorTextX(1, 2);
  p.plot.referenceFrequency = 400;
  const f64 x[] = {0, 1};
  p.plot.trace->AddArray(x, 2, 0, "time", 0, 0, true);
  p.plot.Reset();
  EXPECT_STREQ(p.plot.unitText, "ppm");
  EXPECT_EQ(p.plot.title, nullptr);
  EXPECT_EQ(p.plot.cursorXText, nullptr);
  EXPECT_TRUE(std::isnan(p.plot.referenceFrequency));
  EXPECT_EQ(p.plot.trace->ArrayCount(), 0u);
  EXPECT_EQ(p.plot.children->count, 2u);
  EXPECT_EQ(p.plot.xDataMin, -0.1);
  EXPECT_EQ(p.plot.includeZeroX, 1);
}

}  // namespace
