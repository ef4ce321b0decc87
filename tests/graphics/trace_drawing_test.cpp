// Drawing a trace: column reduction of dense curves, polylines with markers and NaN
// bridging, the stacked and concatenated block layouts and the colours of stacked blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "graphics/plot.h"
#include "graphics/recording_driver.h"

namespace {

using graphics_test::DriverCall;
using graphics_test::RecordingDevice;

const f64 kNaN = std::nan("");

// A plot whose trace is drawn alone on a recording device.
struct Trace {
  Trace(i64 width, i64 height, u32 flags)
      : device(width, height), window(device.Handle(), RecordingDevice::Driver), plot(0, flags, 0, 0) {
    plot.window = &window;
    plot.trace->plot = &plot;
  }
  void View(f64 x0, f64 x1, f64 y0, f64 y1) { plot.SetUserRanges(nullptr, x0, x1, y0, y1, false); }
  void SetX(std::vector<f64> x) {
    xs = std::move(x);
    plot.trace->AddArray(xs.data(), xs.size(), 0, "time", 0, 0, false);
  }
  cGwArr* AddY(const std::vector<f64>& y, u64 block = 0, u32 colour = 0xC0000000u, u32 flags = 0) {
    return plot.trace->AddArray(y.data(), y.size(), block, "real", colour, flags, true);
  }
  std::vector<DriverCall> Draw() {
    device.Clear();
    plot.trace->Draw(&window, 0);
    return device.Of(DRV_LINE);
  }
  RecordingDevice device;
  cVoGw window;
  cPlot plot;
  std::vector<f64> xs;
};

std::vector<f64> Ramp(u64 n, f64 first, f64 step) {
  std::vector<f64> v(n);
  for (u64 i = 0; i < n; ++i) v[i] = first + step * static_cast<f64>(i);
  return v;
}

// A reproducible jagged signal in [-1, 1].
std::vector<f64> Jagged(u64 n) {
  std::vector<f64> v(n);
  u32 state = 12345;
  for (u64 i = 0; i < n; ++i) {
    state = state * 1103515245u + 12345u;
    v[i] = std::sin(0.02 * static_cast<f64>(i)) * 0.7 + 0.3 * (static_cast<f64>(state >> 16 & 0x7FFF) / 16384.0 - 1.0);
  }
  return v;
}

TEST(TraceDrawing, ATraceWithOnlyItsXArrayDrawsNothing) {
  Trace t(100, 100, PLOT_CURVES);
  t.SetX(Ramp(10, 0, 1));
  t.View(0, 10, 0, 10);
  EXPECT_TRUE(t.Draw().empty());
  EXPECT_TRUE(t.device.calls.empty());
  // Hidden from the curve walk even when it is the only visible array.
  t.AddY(Ramp(10, 0, 1));
  t.plot.trace->FirstArray()->flags = 0;
  t.Draw();
  EXPECT_TRUE(t.plot.trace->FirstArray()->flags & ARRAY_HIDDEN);
  EXPECT_EQ(t.device.Count(DRV_LINE_STYLE), 1u);  // one curve
}

// 1000 points on 100 columns: about 100 vertical strokes, each spanning the values of its
// column (and meeting its neighbour), no markers.
TEST(TraceDrawing, DenseCurvesBecomeOneStrokePerColumn) {
  Trace t(100, 200, PLOT_CURVES);
  t.SetX(Ramp(1000, 0, 1));
  const std::vector<f64> y = Jagged(1000);
  t.AddY(y);
  t.View(0, 1000, -1, 1);
  const auto strokes = t.Draw();
  EXPECT_GE(strokes.size(), 99u);
  EXPECT_LE(strokes.size(), 101u);
  EXPECT_EQ(t.device.Count(DRV_POINT), 0u);

  // Device row of a value; the device column of point i is i / 10.
  auto row = [&](f64 v) { return t.window.UserYToDevice(v); };
  i64 previousColumn = -1;
  for (const DriverCall& s : strokes) {
    EXPECT_EQ(s.a, s.c);  // vertical
    EXPECT_GT(s.a, previousColumn);
    previousColumn = s.a;
    // The stroke stays within the values of its column and the neighbouring ones.
    const i64 c = s.a;
    f64 lo = 1e9, hi = -1e9;
    for (i64 i = std::max<i64>(0, (c - 2) * 10); i < std::min<i64>(1000, (c + 2) * 10); ++i) {
      lo = std::min(lo, y[i]);
      hi = std::max(hi, y[i]);
    }
    EXPECT_LE(std::max(s.b, s.d), row(lo) + 1) << "column " << c;
    EXPECT_GE(std::min(s.b, s.d), row(hi) - 1) << "column " << c;
  }
  // Every point is covered by a stroke at its column or next to it.
  for (i64 i = 0; i < 980; ++i) {
    const i64 c = i / 10, r = row(y[i]);
    bool covered = false;
    for (const DriverCall& s : strokes)
      if (std::abs(s.a - c) <= 1 && std::min(s.b, s.d) - 1 <= r && r <= std::max(s.b, s.d) + 1) covered = true;
    EXPECT_TRUE(covered) << "point " << i;
  }
}

TEST(TraceDrawing, DecreasingXIsReducedFromRightToLeft) {
  Trace t(100, 100, PLOT_CURVES);
  t.SetX(Ramp(1000, 999, -1));  // a ppm axis: values fall with the index
  t.AddY(Jagged(1000));
  t.View(0, 1000, -1, 1);
  const auto strokes = t.Draw();
  EXPECT_GE(strokes.size(), 99u);
  EXPECT_LE(strokes.size(), 101u);
  for (std::size_t k = 1; k < strokes.size(); ++k) EXPECT_LT(strokes[k].a, strokes[k - 1].a);
}

// Only the points in view are reduced: a zoom into a tenth of the curve still gives one
// stroke per column over the visible part.
TEST(TraceDrawing, PointsOutsideTheViewAreNotSent) {
  Trace t(100, 100, PLOT_CURVES);
  t.SetX(Ramp(100000, 0, 1));
  t.AddY(Jagged(100000));
  t.View(50000, 60000, -1, 1);
  const auto strokes = t.Draw();
  EXPECT_GE(strokes.size(), 99u);
  EXPECT_LE(strokes.size(), 102u);
  for (const DriverCall& s : strokes) {
    EXPECT_GE(s.a, -1);
    EXPECT_LE(s.a, 101);
  }
}

TEST(TraceDrawing, SparseCurvesArePolylinesWithMarkers) {
  struct Row {
    u64 points;
    i64 width;
    u32 arrayFlags;
    u64 lines, markers;
  };
  const Row rows[] = {
      {120, 100, 0, 119, 120},                     // 5 P > 4 m: every point, markers up to 128
      {200, 400, 0, 199, 0},                       // above 128 points: lines only
      {200, 400, ARRAY_ALWAYS_MARKERS, 199, 200},  // unless asked for
      {120, 100, ARRAY_NO_LINES, 0, 120},
      {120, 100, ARRAY_NO_MARKERS, 119, 0},
  };
  for (const Row& row : rows) {
    Trace t(row.width, 100, PLOT_CURVES);
    t.SetX(Ramp(row.points, 0.5, 1));
    cGwArr* y = t.AddY(Ramp(row.points, 0.25, 0.5), 0, 0xC0000000u, row.arrayFlags);
    y->markerShape = 9;  // a point: one operation per marker
    t.View(0, static_cast<f64>(row.points), 0, static_cast<f64>(row.points));
    EXPECT_EQ(t.Draw().size(), row.lines) << row.points << " points on " << row.width;
    EXPECT_EQ(t.device.Count(DRV_POINT), row.markers) << row.points << " points on " << row.width;
  }
}

TEST(TraceDrawing, NaNIsBridgedAndSegmentsOutsideTheViewAreSkipped) {
  Trace t(100, 100, PLOT_CURVES);
  t.SetX({0, 1, 2, 3, 4, 5, 6});
  t.AddY({0, 1, kNaN, 3, 12, 15, 5}, 0, 0xC0000000u, ARRAY_NO_MARKERS);
  t.View(0, 10, 0, 10);
  const auto lines = t.Draw();
  // (0,0)-(1,1), (1,1)-(3,3) across the NaN, (3,3)-(12) into the space above, no segment
  // between 12 and 15 (both above), (15)-(5) back into view.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].a, 10);
  EXPECT_EQ(lines[1].b, 89);  // y = 1: fixed 3277, row 89.998 truncated
  EXPECT_EQ(lines[1].c, 30);
  EXPECT_EQ(lines[1].d, 70);
  EXPECT_EQ(lines[2].c, 40);
  EXPECT_EQ(lines[3].a, 50);
  EXPECT_EQ(lines[3].c, 60);
}

// A point without a finite x has no place either: its neighbours are joined across it.
TEST(TraceDrawing, PointsWithoutAFiniteXAreSkipped) {
  Trace t(100, 100, PLOT_CURVES | PLOT_EVERY_POINT);
  t.SetX({0, kNaN, 2, std::numeric_limits<f64>::infinity(), 4});
  t.AddY({0, 1, 2, 3, 4}, 0, 0xC0000000u, ARRAY_NO_MARKERS);
  t.View(0, 10, 0, 10);
  const auto lines = t.Draw();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].a, 0);
  EXPECT_EQ(lines[0].c, 20);
  EXPECT_EQ(lines[1].a, 20);
  EXPECT_EQ(lines[1].c, 40);
}

TEST(TraceDrawing, EveryPointFlagDrawsWithoutClippingOrReduction) {
  Trace t(100, 100, PLOT_CURVES | PLOT_EVERY_POINT);
  t.SetX(Ramp(1000, 0, 1));
  t.AddY(Jagged(1000));
  t.View(400, 500, -1, 1);
  EXPECT_EQ(t.Draw().size(), 999u);
  EXPECT_EQ(t.device.Count(DRV_POINT), 0u);
}

// Column reduction takes only finite values: a run of NaN draws nothing in its columns and
// never a stroke to the bottom of the frame.
TEST(TraceDrawing, NaNInsideADenseCurve) {
  Trace t(100, 100, PLOT_CURVES);
  t.SetX(Ramp(1000, 0, 1));
  std::vector<f64> y(1000, 0.5);
  for (int i = 500; i < 530; ++i) y[i] = kNaN;
  y[0] = kNaN;
  t.AddY(y);
  t.View(0, 1000, 0, 1);
  const auto strokes = t.Draw();
  EXPECT_GE(strokes.size(), 95u);
  EXPECT_LT(strokes.size(), 100u);  // the NaN-only columns are left out
  for (const DriverCall& s : strokes) {
    EXPECT_EQ(s.b, 50);
    EXPECT_EQ(s.d, 50);
  }
}

// All x values equal: the first and last column differ by one while the data fall nowhere;
// the walk still ends inside the points.
TEST(TraceDrawing, ConstantXEndsTheColumnWalkInsideThePoints) {
  Trace t(100, 100, PLOT_CURVES);
  t.SetX(std::vector<f64>(1000, 5.25));
  t.AddY(Jagged(1000));
  t.View(0, 10, -1, 1);
  const auto strokes = t.Draw();
  EXPECT_LE(strokes.size(), 1u);
}

// A y array longer than the trace's x array is drawn as far as x values go.
TEST(TraceDrawing, AYArrayLongerThanXIsCutToX) {
  Trace t(100, 100, PLOT_CURVES);
  t.SetX(Ramp(5, 0, 1));
  t.AddY(Ramp(50, 0, 1), 0, 0xC0000000u, ARRAY_NO_MARKERS);
  t.View(0, 10, 0, 10);
  EXPECT_EQ(t.Draw().size(), 4u);
}

TEST(TraceDrawing, BlockColour) {
  struct Row {
    u64 n, b;
    u32 colour;
  };
  const Row rows[] = {
      {6, 0, 0xB4000000u},  // (180, 0, 0)
      {6, 1, 0xB4B40000u},  // (180, 180, 0): section 1 starts at full red
      {6, 2, 0x00B40000u},  // (0, 180, 0)
      {6, 3, 0x00B4B400u},
      {6, 4, 0x0000B400u},
      {6, 5, 0xB400B400u},
      {4, 1, 0x7FB40000u},  // g = 1.5: c = round(180 sqrt(0.5)) = 127
      {4, 3, 0x7F00B400u},  // g = 4.5: (127, 0, 180)
      {3, 1, 0x00B40000u},
      {12, 1, 0xB47F0000u},  // g = 0.5: a = 127
      {6, 6, 0x00000000u},   // beyond the wheel: black
      {0, 0, 0x00000000u},
  };
  for (const Row& row : rows) EXPECT_EQ(vo::BlockColour(row.n, row.b), row.colour) << row.n << ", " << row.b;
}

// Three blocks in strips: block 0 at the bottom, drawn from the top strip down, each in its
// wheel colour, with grey separators; the arrays keep their own colours.
TEST(TraceDrawing, StackedBlocks) {
  Trace t(100, 300, PLOT_BLOCKS | PLOT_STACKED | PLOT_STACK_SEPARATORS);
  t.plot.trace->blockCount = 3;
  t.SetX(Ramp(5, 0, 1));
  std::vector<cGwArr*> blocks;
  for (u64 b = 0; b < 3; ++b) blocks.push_back(t.AddY(std::vector<f64>(5, 0.0), b, 0x12345600u, ARRAY_NO_MARKERS));
  t.View(0, 4, 0, 1);
  const auto lines = t.Draw();
  std::vector<u32> styles;
  for (const DriverCall& s : t.device.Of(DRV_LINE_STYLE)) styles.push_back(static_cast<u32>(s.a));
  EXPECT_EQ(styles, (std::vector<u32>{COLOUR_GREY, vo::BlockColour(3, 2), vo::BlockColour(3, 1),
                                      vo::BlockColour(3, 0)}));
  // Separators at the strip bottoms, then each block's zero line lifted into its strip.
  const i64 unit = 32768 / 3;
  std::vector<i64> rows;
  for (const DriverCall& line : lines) rows.push_back(line.b);
  ASSERT_EQ(rows.size(), 3u + 3u * 4u);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(rows[s], (32768 - s * unit) * 300 / 32768);
  EXPECT_EQ(rows[3], (32768 - 2 * unit) * 300 / 32768);   // top strip first
  EXPECT_EQ(rows[14], 300);                                // block 0 at the bottom
  for (cGwArr* block : blocks) EXPECT_EQ(block->colour, 0x12345600u);
  EXPECT_EQ(t.window.frameYOffset, 0);
}

TEST(TraceDrawing, StackedBlocksWithALimitAndWithoutBlocks) {
  Trace t(100, 100, PLOT_BLOCKS | PLOT_STACKED | PLOT_BLOCK_LIMIT);
  t.SetX(Ramp(3, 0, 1));
  for (u64 b = 0; b < 9; ++b) t.AddY(std::vector<f64>(3, 0.0), b, 0, ARRAY_NO_MARKERS);
  t.View(0, 2, 0, 1);
  // No blocks: the strip height would divide by 0; nothing is drawn.
  t.plot.trace->blockCount = 0;
  EXPECT_TRUE(t.Draw().empty());
  // Nine blocks, three shown: blocks 0, 4 and 8, one strip each.
  t.plot.trace->blockCount = 9;
  t.plot.stackedBlockLimit = 3;
  EXPECT_EQ(t.Draw().size(), 3u * 2u);
  std::vector<u32> styles;
  for (const DriverCall& s : t.device.Of(DRV_LINE_STYLE)) styles.push_back(static_cast<u32>(s.a));
  EXPECT_EQ(styles, (std::vector<u32>{vo::BlockColour(3, 2), vo::BlockColour(3, 1), vo::BlockColour(3, 0)}));
}

// W = 1, view from 2.5 over 3: blocks 2 to 5 are drawn, separators at 2, 3, 4 and 5.
TEST(TraceDrawing, ConcatenatedBlocks) {
  Trace t(300, 100, PLOT_BLOCKS | PLOT_CONCATENATED | PLOT_CONCAT_SEPARATORS);
  t.SetX(Ramp(11, 0, 0.1));
  for (u64 b = 0; b < 8; ++b) t.AddY(std::vector<f64>(11, static_cast<f64>(b)), b, 0xC0000000u, ARRAY_NO_MARKERS);
  t.View(2.5, 5.5, 0, 10);
  const auto lines = t.Draw();
  std::vector<i64> separators, blockRows;
  for (const DriverCall& line : lines) {
    if (line.b == 100 && line.d == 0) separators.push_back(line.a);
    else blockRows.push_back(line.b);
  }
  // Device columns of x = 2, 3, 4, 5 (the first, -49.5, truncates toward 0).
  EXPECT_EQ(separators, (std::vector<i64>{-49, 50, 150, 250}));
  std::sort(blockRows.begin(), blockRows.end());
  blockRows.erase(std::unique(blockRows.begin(), blockRows.end()), blockRows.end());
  EXPECT_EQ(blockRows, (std::vector<i64>{50, 60, 70, 79}));  // y = 5, 4, 3, 2
  EXPECT_EQ(t.window.userXOrigin, 2.5);

  // More than 71 boundaries in view: no separators.
  t.View(0, 100, 0, 10);
  t.Draw();
  EXPECT_EQ(t.device.Of(DRV_LINE_STYLE).front().a, i64{0xC0000000u});

  // Blocks without width are not laid side by side.
  Trace flat(100, 100, PLOT_BLOCKS | PLOT_CONCATENATED | PLOT_CONCAT_SEPARATORS);
  flat.SetX(std::vector<f64>(4, 0.0));
  flat.AddY(std::vector<f64>(4, 1.0));
  flat.View(0, 1, 0, 1);
  EXPECT_TRUE(flat.Draw().empty());
}

}  // namespace
