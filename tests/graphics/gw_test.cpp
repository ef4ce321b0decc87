// The graphics window: reset state, binding a device, the user / fixed / device mappings in
// both rotations, and the primitives as the driver receives them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/gw.h"
#include "graphics/recording_driver.h"

namespace {

using graphics_test::RecordingDevice;

TEST(GraphicsWindow, FreshWindowMapsTheFrameOntoItself) {
  cVoGw w(0, nullptr);
  EXPECT_EQ(w.deviceWidth, 32768);
  EXPECT_EQ(w.deviceHeight, 32768);
  EXPECT_EQ(w.state.lineWidth, 1u);
  EXPECT_EQ(w.state.fillColour, COLOUR_WHITE);
  EXPECT_EQ(w.state.fontSize, 12u);
  EXPECT_EQ(w.UserToFixedX(0.5, true), 16384);
  EXPECT_EQ(w.UserToFixedY(0.5, true), 16384);
  i64 X, Y;
  w.FixedToDevice(16384, 16384, &X, &Y);
  EXPECT_EQ(X, 16384);
  EXPECT_EQ(Y, 16384);
  // Halves round up: half a fixed unit above the origin is 1, below it 0.
  EXPECT_EQ(w.UserToFixedX(0.5 / 32768, false), 1);
  EXPECT_EQ(w.UserToFixedX(-0.5 / 32768, false), 0);
}

TEST(GraphicsWindow, FixedToDeviceRoundsXAndTruncatesY) {
  RecordingDevice device(100, 100);
  cVoGw w(device.Handle(), RecordingDevice::Driver);
  EXPECT_EQ(w.FixedToDeviceX(16384), 50);
  EXPECT_EQ(w.FixedToDeviceY(16384), 50);
  EXPECT_EQ(w.FixedToDeviceY(1), 99);  // 99.997 truncated
  EXPECT_EQ(w.FixedToDeviceX(1), 0);
  EXPECT_EQ(w.FixedToDeviceX(164), 1);  // 0.5005 rounded
  EXPECT_EQ(w.DeviceToFixedX(50), 16384);
  EXPECT_EQ(w.DeviceToFixedY(50), 16384);
}

TEST(GraphicsWindow, RangesAndOrigins) {
  cVoGw w(0, nullptr);
  w.SetXRange(0.0);
  EXPECT_EQ(w.userXRange, 1.0);
  EXPECT_EQ(w.xScale, 32768.0);
  w.SetXRange(-2.0);
  EXPECT_EQ(w.userXRange, -2.0);
  EXPECT_EQ(w.xScale, -16384.0);
  w.SetYRange(4.0);
  w.SetYOrigin(-1.0);
  EXPECT_EQ(w.UserToFixedY(1.0, false), 16384);
  w.frameYOffset = 100;
  EXPECT_EQ(w.UserToFixedY(1.0, true), 16484);
  EXPECT_DOUBLE_EQ(w.FixedToUserY(16484, true), 1.0);
  EXPECT_DOUBLE_EQ(w.FixedToUserY(16384, false), 1.0);
}

// Device 200 x 100, user x from 10 to 20, user y from -1 to 1.
struct RotationRow {
  u32 frameFlags;
  f64 value;
  bool isX;
  i64 device;
};

TEST(GraphicsWindow, UserToDeviceInBothRotations) {
  const RotationRow rows[] = {
      // upright: x to the right, y upward
      {0, 10, true, 0}, {0, 12.5, true, 50}, {0, 15, true, 100}, {0, 20, true, 200},
      {0, -1, false, 100}, {0, -0.25, false, 62}, {0, 0, false, 50}, {0, 1, false, 0},
      // rotation A: user x runs up, user y from right to left
      {GW_ROTATION_A, 10, true, 100}, {GW_ROTATION_A, 12.5, true, 75}, {GW_ROTATION_A, 20, true, 0},
      {GW_ROTATION_A, -1, false, 200}, {GW_ROTATION_A, -0.25, false, 125}, {GW_ROTATION_A, 1, false, 0},
      // rotation B: user x runs down, user y from left to right
      {GW_ROTATION_B, 10, true, 0}, {GW_ROTATION_B, 12.5, true, 25}, {GW_ROTATION_B, 20, true, 100},
      {GW_ROTATION_B, -1, false, 0}, {GW_ROTATION_B, -0.25, false, 75}, {GW_ROTATION_B, 1, false, 200},
      // both bits: rotation A wins
      {GW_ROTATION_A | GW_ROTATION_B, 12.5, true, 75},
  };
  RecordingDevice device(200, 100);
  cVoGw w(device.Handle(), RecordingDevice::Driver);
  w.SetXRange(10);
  w.SetXOrigin(10);
  w.SetYRange(2);
  w.SetYOrigin(-1);
  for (const RotationRow& row : rows) {
    w.frameFlags = row.frameFlags;
    const i64 got = row.isX ? w.UserXToDevice(row.value) : w.UserYToDevice(row.value);
    EXPECT_EQ(got, row.device) << "flags " << row.frameFlags << (row.isX ? " x " : " y ") << row.value;
    // And back through the device axis the value runs along, within one device unit.
    const bool alongWidth = row.isX == (row.frameFlags == 0);
    const f64 unit = (row.isX ? 10.0 : 2.0) / (alongWidth ? 200.0 : 100.0);
    const f64 back = alongWidth ? w.DeviceXToUser(got) : w.DeviceYToUser(got);
    EXPECT_NEAR(back, row.value, unit) << "flags " << row.frameFlags << " value " << row.value;
  }
}

TEST(GraphicsWindow, RotationAPutsTheFrameOriginAtTheBottomRightCorner) {
  RecordingDevice device(300, 200);
  cVoGw w(device.Handle(), RecordingDevice::Driver);
  // Rotation A: just beyond the bottom-right corner; rotation B: the top-left corner.
  const struct {
    u32 flags;
    i64 X, Y;
  } corners[] = {{GW_ROTATION_A, 300, 200}, {GW_ROTATION_B, 0, 0}};
  for (const auto& corner : corners) {
    w.frameFlags = corner.flags;
    i64 X, Y, fx, fy;
    w.FixedToDevice(0, 0, &X, &Y);
    EXPECT_EQ(X, corner.X);
    EXPECT_EQ(Y, corner.Y);
    w.DeviceToFixed(corner.X, corner.Y, &fx, &fy);
    EXPECT_EQ(fx, 0);
    EXPECT_EQ(fy, 0);
  }
}

TEST(GraphicsWindow, BindingReadsTheSizeAndAppliesTheState) {
  RecordingDevice device(640, 480);
  cVoGw w(device.Handle(), RecordingDevice::Driver);
  ASSERT_EQ(device.calls.size(), 3u);
  EXPECT_EQ(device.calls[0].op, DRV_DEVICE_HEIGHT);
  EXPECT_EQ(device.calls[1].op, DRV_DEVICE_WIDTH);
  EXPECT_EQ(device.calls[2].op, DRV_APPLY_STATE);
  EXPECT_EQ(device.calls[2].state.fontSize, 12u);
  EXPECT_EQ(w.deviceWidth, 640);
  EXPECT_EQ(w.deviceHeight, 480);

  // The same device again (resized): ranges and state stay, the size follows.
  w.SetXRange(5);
  w.SetLineStyle(0x11223300, 3, 0, 0);
  device.width = 800;
  w.BindDevice(device.Handle());
  EXPECT_EQ(w.userXRange, 5.0);
  EXPECT_EQ(w.state.lineWidth, 3u);
  EXPECT_EQ(w.deviceWidth, 800);

  // Another device resets everything first.
  RecordingDevice other(10, 20);
  w.BindDevice(other.Handle());
  EXPECT_EQ(w.userXRange, 1.0);
  EXPECT_EQ(w.state.lineWidth, 1u);
  EXPECT_EQ(w.deviceWidth, 10);
  EXPECT_EQ(w.deviceHeight, 20);

  // Handle 0 binds no device and asks nothing.
  other.Clear();
  w.BindDevice(0);
  EXPECT_TRUE(other.calls.empty());
  EXPECT_EQ(w.deviceHandle, 0u);
}

TEST(GraphicsWindow, WithoutADriverNothingIsSentAndTheSizeStays) {
  cVoGw w(1234, nullptr);
  EXPECT_EQ(w.deviceWidth, 32768);
  EXPECT_FALSE(w.CanDraw());
  w.LineFixed(0, 0, 10, 10);
  w.Text(0, 0, "x");
  EXPECT_EQ(w.TextHeight(), 0);
  EXPECT_EQ(w.TextWidth("abc"), 0);
}

// A device without area is refused: nothing is drawn and nothing divides by its size.
TEST(GraphicsWindow, ADeviceOfWidthOrHeightZeroIsRefused) {
  for (const auto& size : {std::pair<i64, i64>{0, 100}, {100, 0}, {-5, 100}}) {
    RecordingDevice device(size.first, size.second);
    cVoGw w(device.Handle(), RecordingDevice::Driver);
    EXPECT_FALSE(w.CanDraw());
    EXPECT_EQ(device.Count(DRV_APPLY_STATE), 0u);
    EXPECT_EQ(w.deviceWidth, 32768);
    EXPECT_EQ(w.deviceHeight, 32768);
    i64 fx, fy;
    w.DeviceToFixed(10, 10, &fx, &fy);  // no division by the reported 0
    EXPECT_EQ(w.TextHeight(), 12 * 32768 / 32768);
    // Once the device has an area, binding takes it.
    device.width = device.height = 50;
    w.BindDevice(device.Handle());
    EXPECT_TRUE(w.CanDraw());
    EXPECT_EQ(w.deviceWidth, 50);
  }
}

TEST(GraphicsWindow, ColoursTravelAsUnsignedWords) {
  RecordingDevice device(100, 100);
  cVoGw w(device.Handle(), RecordingDevice::Driver);
  device.Clear();
  w.SetLineStyle(0xC0000000u, 2, 1, 7);
  w.SetFill(0xFF00FF00u, 3, 4);
  w.Text(0, 0, "t");
  ASSERT_EQ(device.calls.size(), 3u);
  EXPECT_EQ(device.calls[0].op, DRV_LINE_STYLE);
  EXPECT_EQ(device.calls[0].a, i64{0xC0000000});
  EXPECT_EQ(device.calls[0].b, 2);
  EXPECT_EQ(device.calls[0].c, 1);
  EXPECT_EQ(device.calls[0].d, 7);
  EXPECT_EQ(device.calls[1].op, DRV_FILL_STYLE);
  EXPECT_EQ(device.calls[1].a, i64{0xFF00FF00});
  EXPECT_EQ(device.calls[1].state.fillWord2, 3u);
  EXPECT_EQ(device.calls[2].op, DRV_TEXT);
  EXPECT_EQ(device.calls[2].d, i64{0xC0000000});
  EXPECT_EQ(device.calls[2].text, "t");
}

TEST(GraphicsWindow, RectanglesTextsAndTheirMeasures) {
  RecordingDevice device(100, 100);
  device.charWidth = 7;
  cVoGw w(device.Handle(), RecordingDevice::Driver);
  device.Clear();
  // Corners given right to left: x values exchanged, y values stay with their corners.
  w.FillRect(32768, 0, 0, 32768);
  auto rect = device.Of(DRV_FILL_RECT);
  ASSERT_EQ(rect.size(), 1u);
  EXPECT_EQ(rect[0].a, 0);
  EXPECT_EQ(rect[0].b, 100);
  EXPECT_EQ(rect[0].c, 100);
  EXPECT_EQ(rect[0].d, 0);

  device.Clear();
  w.Text(16384, 16384, "");
  w.Text(16384, 16384, nullptr);
  EXPECT_TRUE(device.calls.empty());
  w.Text(16384, 16384, "abc");
  EXPECT_EQ(device.Of(DRV_TEXT)[0].a, 50);
  EXPECT_EQ(device.Of(DRV_TEXT)[0].b, 50);
  EXPECT_EQ(w.TextHeight(), 12 * 32768 / 100);
  EXPECT_EQ(w.TextWidth("abc"), 21 * 32768 / 100);

  device.Clear();
  w.Clear(0x10203000u);
  ASSERT_EQ(device.calls.size(), 2u);
  EXPECT_EQ(device.calls[0].op, DRV_FILL_STYLE);
  EXPECT_EQ(device.calls[1].op, DRV_FILL_RECT);
  EXPECT_EQ(device.calls[1].c, 100);
}

TEST(GraphicsWindow, MarkerShapes) {
  RecordingDevice device(100, 100);
  cVoGw w(device.Handle(), RecordingDevice::Driver);
  struct Line {
    i64 a, b, c, d;
  };
  auto lines = [&](u32 shape, i64 size) {
    device.Clear();
    w.Marker(16384, 16384, shape, size);  // device (50, 50)
    std::vector<Line> found;
    for (const auto& call : device.calls) found.push_back({call.a, call.b, call.c, call.d});
    return found;
  };
  auto square = lines(1, 2);
  ASSERT_EQ(square.size(), 4u);
  EXPECT_EQ(device.Count(DRV_LINE), 4u);
  EXPECT_EQ(square[0].a, 48);
  EXPECT_EQ(square[0].b, 48);
  EXPECT_EQ(square[0].d, 52);
  EXPECT_EQ(lines(2, 3).size(), 2u);
  auto arrows = lines(3, 5);  // h = 2
  ASSERT_EQ(arrows.size(), 5u);
  EXPECT_EQ(arrows[0].a, 45);
  EXPECT_EQ(arrows[0].b, 48);
  EXPECT_EQ(arrows[0].c, 49);
  EXPECT_EQ(arrows[0].d, 50);
  EXPECT_EQ(arrows[4].a, 50);
  EXPECT_EQ(arrows[4].b, 55);
  EXPECT_EQ(arrows[4].d, 45);
  device.Clear();
  w.Marker(16384, 16384, 9, 4);
  ASSERT_EQ(device.calls.size(), 1u);
  EXPECT_EQ(device.calls[0].op, DRV_POINT);
}

// Values far outside the view (a deep zoom, NaN, infinities) never overflow the integer
// arithmetic, and a line reaching far out is cut where it leaves a box drivers can hold.
TEST(GraphicsWindow, FarPointsAreClippedNotWrapped) {
  RecordingDevice device(100, 100);
  cVoGw w(device.Handle(), RecordingDevice::Driver);
  device.Clear();
  w.LineFixed(16384, 16384, 16384, i64{1} << 50);
  auto sent = device.Of(DRV_LINE);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].a, 50);
  EXPECT_EQ(sent[0].b, 50);
  EXPECT_EQ(sent[0].c, 50);
  EXPECT_EQ(sent[0].d, -(i64{1} << 30));

  // A value far above the view goes up, one far below goes down.
  device.Clear();
  w.LineUser(0.5, 0.5, 0.5, 1e300);
  w.LineUser(0.5, 0.5, 0.5, -1e300);
  sent = device.Of(DRV_LINE);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].d, -(i64{1} << 30));
  EXPECT_EQ(sent[1].d, i64{1} << 30);

  device.Clear();
  w.LineFixed(i64{1} << 50, 0, i64{1} << 51, 0);  // wholly outside: nothing
  EXPECT_TRUE(device.calls.empty());
  w.LineUser(0.5, 0.5, std::nan(""), -1e300);
  w.LineUser(-std::numeric_limits<f64>::infinity(), 0.5, 0.5, std::numeric_limits<f64>::infinity());
  w.MarkerUser(1e300, 0.5, 1, 3);
  w.Text(std::numeric_limits<i64>::min(), 0, "far");
  for (const auto& call : device.calls) {
    for (i64 v : {call.a, call.b, call.c, call.d}) {
      EXPECT_LE(v, i64{1} << 30);
      EXPECT_GE(v, -(i64{1} << 30));
    }
  }
  EXPECT_EQ(device.Count(DRV_TEXT), 0u);
  i64 fx, fy;
  w.DeviceToFixed(std::numeric_limits<i64>::max(), std::numeric_limits<i64>::min(), &fx, &fy);
  EXPECT_EQ(fx, std::numeric_limits<i64>::max());
}

}  // namespace
