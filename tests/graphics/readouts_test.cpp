// Cursor and position read-outs and the nearest-point search.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/plot.h"
#include "graphics/recording_driver.h"
#include "runtime/memory.h"

namespace {

using graphics_test::RecordingDevice;

const f64 kNaN = std::nan("");

// A plot on a 100 x 100 device with an x array of n points from x0 to x1.
struct ReadoutPlot {
  ReadoutPlot(u64 n, f64 x0, f64 x1) : device(100, 100), window(device.Handle(), RecordingDevice::Driver), plot(0, 0, 0, 0) {
    plot.window = &window;
    plot.trace->plot = &plot;
    for (u64 i = 0; i < n; ++i) xs.push_back(n > 1 ? x0 + (x1 - x0) * static_cast<f64>(i) / static_cast<f64>(n - 1) : x0);
    plot.trace->AddArray(xs.data(), xs.size(), 0, "time", 0, 0, false);
    plot.SetUserRanges(nullptr, x0 < x1 ? x0 : x1, x0 < x1 ? x1 : x0, 0, 1, false);
  }
  std::string Position(i64 X, i64 Y) {
    const char* text = plot.PositionText(X, Y);
    return text ? text : "(null)";
  }
  RecordingDevice device;
  cVoGw window;
  cPlot plot;
  std::vector<f64> xs;
};

TEST(Readouts, CursorTexts) {
  struct Row {
    const char* unit;
    f64 reference, c1, c2;
    const char* text;
  };
  const Row rows[] = {
      {nullptr, kNaN, 0.5, 0.25, "c1: 500.000, c2: 250.000, c1-c2: 250.000 [ms]"},
      {nullptr, kNaN, 0.5, kNaN, "c: 0.5 [s]"},  // one cursor never reads in ms
      {nullptr, kNaN, 2.0, 0.5, "c1: 2.000, c2: 0.500, c1-c2: 1.500 [s]"},
      {"", kNaN, 0.5, 0.25, "c1: 500.000, c2: 250.000, c1-c2: 250.000 [ms]"},
      {"ppm", 400, 4.70, 4.65, "c1: 4.700, c2: 4.650, c1-c2: 0.050 [ppm] = 20.0 [Hz]"},
      {"ppm", kNaN, 4.70, 4.65, "c1: 4.700, c2: 4.650, c1-c2: 0.050 [ppm]"},
      {"Hz", 400, 4.70, 4.65, "c1: 4.700, c2: 4.650, c1-c2: 0.050 [Hz]"},
      {"ppm", 400, 4.70, kNaN, "c: 4.7 [ppm]"},
  };
  for (const Row& row : rows) {
    ReadoutPlot p(4, 0, 3);
    p.plot.unitText = row.unit;
    p.plot.referenceFrequency = row.reference;
    EXPECT_STREQ(p.plot.CursorTextX(row.c1, row.c2), row.text);
  }
  // The display transform of the unit text: (c - offset) * scale.
  ReadoutPlot p(4, 0, 3);
  p.plot.unitText = "ppm";
  p.plot.displayOffset = 1.0;
  p.plot.displayScale = 2.0;
  EXPECT_STREQ(p.plot.CursorTextX(3.0, 2.0), "c1: 4.000, c2: 2.000, c1-c2: 2.000 [ppm]");
  // A logarithmic first axis turns decades back into values.
  p.plot.axes->first->style = AXIS_LOGARITHMIC;
  p.plot.unitText = nullptr;
  EXPECT_STREQ(p.plot.CursorTextX(2.0, kNaN), "c: 100 [s]");
}

TEST(Readouts, SecondAxisCursorTexts) {
  ReadoutPlot p(4, 0, 3);
  p.plot.unitText = "cm^2/s";
  EXPECT_STREQ(p.plot.CursorTextY(0.5, 0.25), "c1: 0.500, c2: 0.250, c1-c2: 0.250 [cm^2/s]");
  p.plot.axes->second->style = AXIS_VERTICAL | AXIS_LOGARITHMIC;
  EXPECT_STREQ(p.plot.CursorTextY(2.0, kNaN), "c: 100.000 [cm^2/s]");
  // Without a unit text the values stand alone.
  p.plot.unitText = nullptr;
  EXPECT_STREQ(p.plot.CursorTextY(2.0, kNaN), "c: 100.000");
  EXPECT_STREQ(p.plot.CursorTextY(1.0, 0.0), "c1: 10.000, c2: 1.000, c1-c2: 9.000");
  // The texts live in the plot's buffers: one per kind, overwritten by the next call.
  char* first = p.plot.CursorTextY(1.0, kNaN);
  EXPECT_EQ(p.plot.CursorTextY(2.0, kNaN), first);
  EXPECT_NE(p.plot.CursorTextX(2.0, kNaN), first);
}

// Inverse and square axes read out data values, as logarithmic ones do.
TEST(Readouts, CursorsOnInverseAndSquareAxes) {
  ReadoutPlot p(4, 0, 3);
  p.plot.axes->SetAxisStyles((AXIS_VERTICAL | AXIS_SQUARE) << 16 | AXIS_INVERSE);
  EXPECT_STREQ(p.plot.CursorTextX(-0.5, kNaN), "c: 2 [s]");
  EXPECT_STREQ(p.plot.CursorTextX(-2.0, -4.0), "c1: 0.500, c2: 0.250, c1-c2: 0.250 [s]");
  EXPECT_STREQ(p.plot.CursorTextY(9.0, 4.0), "c1: 3.000, c2: 2.000, c1-c2: 1.000");
  p.plot.unitText = "cm^2/s";
  p.plot.axes->SetAxisStyles(AXIS_SQUARE);
  EXPECT_STREQ(p.plot.CursorTextX(1e-10, kNaN), "c: 1e-05 [cm^2/s]");
}

TEST(Readouts, NearestPointIndex) {
  struct Row {
    std::vector<f64> x;
    f64 at;
    u64 index;
  };
  const Row rows[] = {
      {{0, 1, 2, 3}, 1.4, 1}, {{0, 1, 2, 3}, 1.6, 2}, {{0, 1, 2, 3}, -5, 0}, {{0, 1, 2, 3}, 10, 3},
      {{3, 2, 1, 0}, 1.6, 1}, {{3, 2, 1, 0}, 10, 0},  {{3, 2, 1, 0}, -1, 3}, {{7}, 100, 0},
  };
  for (const Row& row : rows) {
    cPlot plot(0, 0, 0, 0);
    plot.trace->AddArray(row.x.data(), row.x.size(), 0, "time", 0, 0, false);
    EXPECT_EQ(plot.NearestPointIndex(row.at), row.index) << row.at;
    EXPECT_EQ(plot.trace->xArray, plot.trace->FirstArray());  // the first array became the x array
  }
  // No values to search: "none".
  cPlot empty(0, 0, 0, 0);
  EXPECT_EQ(empty.NearestPointIndex(1.0), VO_ALL);
  const f64 one = 1.0;
  empty.trace->AddArray(&one, 0, 0, "time", 0, 0, false);
  EXPECT_EQ(empty.NearestPointIndex(1.0), VO_ALL);
  DeleteAndNull(&empty.trace);
  EXPECT_EQ(empty.NearestPointIndex(1.0), VO_ALL);
}

TEST(Readouts, PositionTexts) {
  // Time axis without a unit text: 5e-4 s reads as 500 us.
  ReadoutPlot time(11, 0, 1e-3);
  time.plot.trace->xArray = time.plot.trace->FirstArray();
  EXPECT_EQ(time.Position(50, 50), "x = 500 [us], y = 0.5, Point 5");
  EXPECT_EQ(time.Position(24, 90), "x = 240 [us], y = 0.1, Point 2");

  ReadoutPlot ms(11, 0, 0.1);
  ms.plot.trace->xArray = ms.plot.trace->FirstArray();
  EXPECT_EQ(ms.Position(50, 50), "x = 50 [ms], y = 0.5, Point 5");

  // ppm with the difference in Hz; then the display transform.
  ReadoutPlot ppm(11, 0, 10);
  ppm.plot.trace->xArray = ppm.plot.trace->FirstArray();
  ppm.plot.unitText = "ppm";
  ppm.plot.referenceFrequency = 400;
  EXPECT_EQ(ppm.Position(50, 50), "x = 5 [ppm] = 2000.000 [Hz], y = 0.5, Point 5");
  ppm.plot.displayOffset = 1;
  ppm.plot.displayScale = 0.5;
  ppm.plot.referenceFrequency = kNaN;
  EXPECT_EQ(ppm.Position(50, 50), "x = 2 [ppm], y = 0.5, Point 5");

  // Logarithmic axes read back as values, x in s.
  ReadoutPlot log(5, -2, 2);
  log.plot.trace->xArray = log.plot.trace->FirstArray();
  log.plot.axes->SetAxisStyles((AXIS_VERTICAL | AXIS_LOGARITHMIC) << 16 | AXIS_LOGARITHMIC);
  EXPECT_EQ(log.Position(75, 50), "x = 10 [s], y = 3.16, Point 3");

  // The relaxation plots (x in s as it stands).
  ReadoutPlot relaxation(3, 0, 1);
  relaxation.plot.trace->xArray = relaxation.plot.trace->FirstArray();
  relaxation.plot.unitText = "s";
  relaxation.plot.plotType = PLOT_TYPE_RELAXATION;
  EXPECT_EQ(relaxation.Position(50, 50), "T = 5.000e-01 [s], r = 2.000e+00 [1/s], w = 0.5");
  relaxation.plot.plotType = PLOT_TYPE_RELAXATION_FIELD;
  EXPECT_EQ(relaxation.Position(50, 75), "Brlx = 5.000e-01 [MHz], rate = 2.500e-01 [1/s], T = 4.000e+00 [s]");
}

TEST(Readouts, PositionTextBeforeTheFirstDrawing) {
  ReadoutPlot p(11, 0, 1);
  EXPECT_EQ(p.plot.PositionText(50, 25), nullptr);
  EXPECT_EQ(p.plot.lastFixedX, 16384);
  EXPECT_EQ(p.plot.lastFixedY, 32768 - 8192);
  cPlot windowless(0, 0, 0, 0);
  EXPECT_EQ(windowless.PositionText(1, 1), nullptr);
}

// Blocks side by side: which block (counted from 1) and the x value inside it, written by
// the library's own formatting engine.
TEST(Readouts, PositionInConcatenatedBlocks) {
  ReadoutPlot p(11, 0, 1);
  p.plot.plotFlags = PLOT_BLOCKS | PLOT_CONCATENATED;
  p.plot.trace->xArray = p.plot.trace->FirstArray();
  p.plot.SetUserRanges(nullptr, 0, 4, 0, 1, false);
  const std::string text = p.Position(65, 50);  // x = 2.6: block 3, 0.6 inside it
  EXPECT_EQ(text.rfind("block = 3; x = ", 0), 0u) << text;
  EXPECT_NE(text.find("[ms]"), std::string::npos) << text;
  EXPECT_NE(text.find("Point 6"), std::string::npos) << text;
  // Blocks without width keep the whole value in the first block.
  ReadoutPlot flat(3, 0, 0);
  flat.plot.plotFlags = PLOT_BLOCKS | PLOT_CONCATENATED;
  flat.plot.trace->xArray = flat.plot.trace->FirstArray();
  EXPECT_EQ(flat.Position(50, 50).rfind("block = 1; ", 0), 0u);
}

}  // namespace
