// The graphics window: state, ranges, the three coordinate mappings and the drawing
// primitives that reach the driver.
//
// The mappings keep the window's integer arithmetic exactly wherever it fits in 64 bits;
// products are formed in 128 bits and saturated, so a point far outside the view (a deep
// zoom, a NaN that became the invalid fixed value) never overflows. Lines and texts that
// reach beyond kDeviceLimit are clipped to that box before they are sent, because drivers
// may keep only 32 bits of a coordinate.
#include "graphics/gw.h"

#include <cmath>
#include <limits>

#include "runtime/integer_rounding.h"

using namespace vo;

namespace {

using i128 = __int128;

constexpr i64 kI64Max = std::numeric_limits<i64>::max();
constexpr i64 kI64Min = std::numeric_limits<i64>::min();
// Device coordinates beyond this lie far outside any device; a driver that keeps 32 bits
// still reads them correctly.
constexpr i64 kDeviceLimit = i64{1} << 30;

i64 Saturate(i128 v) {
  if (v > kI64Max) return kI64Max;
  if (v < kI64Min) return kI64Min;
  return static_cast<i64>(v);
}

// floor(t) for the mappings: values beyond the fixed range keep their side of the frame
// (iFloor alone would give its invalid value for them); NaN stays invalid.
i64 FloorToFixed(f64 t) {
  constexpr f64 bound = 4611686018427387904.0;  // 2^62
  if (t >= bound) return i64{1} << 62;
  if (t <= -bound) return -(i64{1} << 62);
  return iFloor(t);
}

bool WithinDeviceLimit(i64 v) { return v >= -kDeviceLimit && v <= kDeviceLimit; }

// Liang-Barsky clipping of the segment (x1, y1)-(x2, y2) to the square of half-side
// kDeviceLimit. False when nothing of it lies inside.
bool ClipToDeviceLimit(i64* x1, i64* y1, i64* x2, i64* y2) {
  const f64 ax = static_cast<f64>(*x1), ay = static_cast<f64>(*y1);
  const f64 dx = static_cast<f64>(*x2) - ax, dy = static_cast<f64>(*y2) - ay;
  const f64 limit = static_cast<f64>(kDeviceLimit);
  f64 t0 = 0.0, t1 = 1.0;
  const f64 p[4] = {-dx, dx, -dy, dy};
  const f64 q[4] = {ax + limit, limit - ax, ay + limit, limit - ay};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const f64 t = q[k] / p[k];
    if (p[k] < 0.0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  *x1 = static_cast<i64>(std::lround(ax + t0 * dx));
  *y1 = static_cast<i64>(std::lround(ay + t0 * dy));
  *x2 = static_cast<i64>(std::lround(ax + t1 * dx));
  *y2 = static_cast<i64>(std::lround(ay + t1 * dy));
  return true;
}

}  // namespace

cVoGw::cVoGw(u64 deviceHandle, VoGraphicsDriver graphicsDriver) : driver(graphicsDriver) {
  ResetState();
  BindDevice(deviceHandle);
}

cVoGw::~cVoGw() = default;

// ---- Device and state ----------------------------------------------------------------------

void cVoGw::ResetState() {
  frameFlags = 0;
  deviceHandle = 0;
  state = GraphicsState{COLOUR_BLACK, 1, 0, 0, COLOUR_WHITE, 0, 0, 12};
  deviceWidth = kFixedFull;
  deviceHeight = kFixedFull;
  frameXOffset = 0;
  frameXSize = kFixedFull;
  frameYOffset = 0;
  frameYSize = kFixedFull;
  userXRange = 1.0;
  userYRange = 1.0;
  userXOrigin = 0.0;
  userYOrigin = 0.0;
  xScale = static_cast<f64>(kFixedFull);
  yScale = static_cast<f64>(kFixedFull);
  deviceRefused = false;
}

void cVoGw::BindDevice(u64 handle) {
  if (handle != deviceHandle) {
    ResetState();
    deviceHandle = handle;
  }
  if (handle == 0 || !driver) return;
  const i64 height = static_cast<i64>(driver(handle, DRV_DEVICE_HEIGHT, 0, 0, 0, 0, &state));
  const i64 width = static_cast<i64>(driver(handle, DRV_DEVICE_WIDTH, 0, 0, 0, 0, &state));
  // The mappings divide by both sizes: a device without area is not drawn on.
  if (height < 1 || width < 1) {
    deviceRefused = true;
    return;
  }
  deviceRefused = false;
  deviceHeight = height;
  deviceWidth = width;
  ApplyState();
}

u64 cVoGw::Send(u32 operation, i64 a, i64 b, i64 c, i64 d, void* pointer) {
  return driver ? driver(deviceHandle, operation, a, b, c, d, pointer) : 0;
}

u64 cVoGw::SendText(u32 operation, i64 a, i64 b, i64 c, i64 d, const char* text) {
  return Send(operation, a, b, c, d, const_cast<char*>(text));
}

void cVoGw::ApplyState() { Send(DRV_APPLY_STATE, 0, 0, 0, 0, &state); }

void cVoGw::SendFont() { Send(DRV_FONT, 0, 0, 0, 0, &state); }

void cVoGw::SendFillStyle() { Send(DRV_FILL_STYLE, ColourArgument(state.fillColour), 0, 0, 0, &state); }

void cVoGw::SendLineStyle() {
  Send(DRV_LINE_STYLE, ColourArgument(state.lineColour), ColourArgument(state.lineWidth),
       ColourArgument(state.lineStyle), ColourArgument(state.lineWord4), &state);
}

void cVoGw::SetFill(u32 fillColour, u32 word2, u32 word3) {
  state.fillColour = fillColour;
  state.fillWord2 = word2;
  state.fillWord3 = word3;
  SendFillStyle();
}

void cVoGw::SetLineStyle(u32 colour, u32 width, u32 style, u32 word4) {
  state.lineColour = colour;
  state.lineWidth = width;
  state.lineStyle = style;
  state.lineWord4 = word4;
  SendLineStyle();
}

// ---- Ranges --------------------------------------------------------------------------------

void cVoGw::SetXRange(f64 range) {
  if (range == 0.0) range = 1.0;
  userXRange = range;
  xScale = static_cast<f64>(kFixedFull) / range;
}

void cVoGw::SetYRange(f64 range) {
  if (range == 0.0) range = 1.0;
  userYRange = range;
  yScale = static_cast<f64>(kFixedFull) / range;
}

// ---- Mappings ------------------------------------------------------------------------------

i64 cVoGw::UserToFixedX(f64 x, bool addOffset) const {
  const i64 f = FloorToFixed((x - userXOrigin) * xScale + 0.5);
  return addOffset ? Saturate(i128{f} + frameXOffset) : f;
}

i64 cVoGw::UserToFixedY(f64 y, bool addOffset) const {
  const i64 f = FloorToFixed((y - userYOrigin) * yScale + 0.5);
  return addOffset ? Saturate(i128{f} + frameYOffset) : f;
}

f64 cVoGw::FixedToUserX(i64 f, bool subtractOffset) const {
  const i128 shifted = i128{f} - (subtractOffset ? frameXOffset : 0);
  return static_cast<f64>(shifted) / xScale + userXOrigin;
}

f64 cVoGw::FixedToUserY(i64 f, bool subtractOffset) const {
  const i128 shifted = i128{f} - (subtractOffset ? frameYOffset : 0);
  return static_cast<f64>(shifted) / yScale + userYOrigin;
}

// Nearest device column: the 16384 rounds.
i64 cVoGw::FixedToDeviceX(i64 fx) const { return Saturate((i128{fx} * deviceWidth + kFixedHalf) / kFixedFull); }

// No rounding term: device rows truncate.
i64 cVoGw::FixedToDeviceY(i64 fy) const {
  return Saturate(((kFixedFull - i128{fy}) * deviceHeight) / kFixedFull);
}

void cVoGw::FixedToDevice(i64 fx, i64 fy, i64* X, i64* Y) const {
  i128 rx = fx, ry = fy;
  if (frameFlags & GW_ROTATION_A) {
    rx = kFixedFull - i128{fy};
    ry = fx;
  } else if (frameFlags & GW_ROTATION_B) {
    rx = fy;
    ry = kFixedFull - i128{fx};
  }
  if (X) *X = FixedToDeviceX(Saturate(rx));
  if (Y) *Y = FixedToDeviceY(Saturate(ry));
}

i64 cVoGw::DeviceToFixedX(i64 X) const {
  return Saturate((i128{X} * kFixedFull + (deviceWidth >> 1)) / deviceWidth);
}

i64 cVoGw::DeviceToFixedY(i64 Y) const {
  return Saturate(kFixedFull - (i128{Y} * kFixedFull + (deviceHeight >> 1)) / deviceHeight);
}

void cVoGw::DeviceToFixed(i64 X, i64 Y, i64* fx, i64* fy) const {
  i64 x = DeviceToFixedX(X), y = DeviceToFixedY(Y);
  if (frameFlags & GW_ROTATION_A) {
    const i64 turned = Saturate(kFixedFull - i128{x});
    x = y;
    y = turned;
  } else if (frameFlags & GW_ROTATION_B) {
    const i64 turned = Saturate(kFixedFull - i128{y});
    y = x;
    x = turned;
  }
  if (fx) *fx = x;
  if (fy) *fy = y;
}

i64 cVoGw::UserXToDevice(f64 x) const {
  i64 X, Y;
  FixedToDevice(UserToFixedX(x, true), 0, &X, &Y);
  return (frameFlags & (GW_ROTATION_A | GW_ROTATION_B)) ? Y : X;
}

i64 cVoGw::UserYToDevice(f64 y) const {
  i64 X, Y;
  FixedToDevice(0, UserToFixedY(y, true), &X, &Y);
  return (frameFlags & (GW_ROTATION_A | GW_ROTATION_B)) ? X : Y;
}

f64 cVoGw::DeviceXToUser(i64 X) const {
  i64 fx, fy;
  DeviceToFixed(X, 0, &fx, &fy);
  return (frameFlags & (GW_ROTATION_A | GW_ROTATION_B)) ? FixedToUserY(fy, true) : FixedToUserX(fx, true);
}

f64 cVoGw::DeviceYToUser(i64 Y) const {
  i64 fx, fy;
  DeviceToFixed(0, Y, &fx, &fy);
  return (frameFlags & (GW_ROTATION_A | GW_ROTATION_B)) ? FixedToUserX(fx, true) : FixedToUserY(fy, true);
}

// ---- Drawing -------------------------------------------------------------------------------

void cVoGw::LineFixed(i64 x1, i64 y1, i64 x2, i64 y2) {
  if (!driver) return;
  i64 X1, Y1, X2, Y2;
  FixedToDevice(x1, y1, &X1, &Y1);
  FixedToDevice(x2, y2, &X2, &Y2);
  const bool inside = WithinDeviceLimit(X1) && WithinDeviceLimit(Y1) && WithinDeviceLimit(X2) &&
                      WithinDeviceLimit(Y2);
  if (!inside && !ClipToDeviceLimit(&X1, &Y1, &X2, &Y2)) return;
  Send(DRV_LINE, X1, Y1, X2, Y2, &state);
}

void cVoGw::LineUser(f64 x1, f64 y1, f64 x2, f64 y2) {
  LineFixed(UserToFixedX(x1, true), UserToFixedY(y1, true), UserToFixedX(x2, true), UserToFixedY(y2, true));
}

void cVoGw::FillRect(i64 x1, i64 y1, i64 x2, i64 y2) {
  if (!driver) return;
  i64 X1, Y1, X2, Y2;
  FixedToDevice(x1, y1, &X1, &Y1);
  FixedToDevice(x2, y2, &X2, &Y2);
  if (X1 > X2) {
    const i64 swap = X1;
    X1 = X2;
    X2 = swap;
  }
  Send(DRV_FILL_RECT, X1, Y1, X2, Y2, &state);
}

void cVoGw::Clear(u32 colour) {
  SetFill(colour, 0, 0);
  FillRect(0, 0, kFixedFull, kFixedFull);
}

void cVoGw::Marker(i64 fx, i64 fy, u32 shape, i64 size) {
  if (!driver) return;
  i64 X, Y;
  FixedToDevice(fx, fy, &X, &Y);
  // A mark far outside every device is not sent (and X +- size cannot overflow).
  if (!WithinDeviceLimit(X) || !WithinDeviceLimit(Y) || !WithinDeviceLimit(size)) return;
  const i64 s = size;
  auto line = [this](i64 a, i64 b, i64 c, i64 d) { Send(DRV_LINE, a, b, c, d, &state); };
  switch (shape) {
    case 1:  // square
      line(X - s, Y - s, X - s, Y + s);
      line(X - s, Y + s, X + s, Y + s);
      line(X + s, Y + s, X + s, Y - s);
      line(X + s, Y - s, X - s, Y - s);
      break;
    case 2:  // diagonal cross
      line(X - s, Y - s, X + s, Y + s);
      line(X - s, Y + s, X + s, Y - s);
      break;
    case 3: {  // two arrowheads pointing at the centre and a vertical bar
      const i64 h = s >> 1;
      line(X - s, Y - h, X - 1, Y);
      line(X - s, Y + h, X - 1, Y);
      line(X + 1, Y, X + s, Y - h);
      line(X + 1, Y, X + s, Y + h);
      line(X, Y + s, X, Y - s);
      break;
    }
    default:
      Send(DRV_POINT, X, Y, 0, 0, &state);
  }
}

void cVoGw::MarkerUser(f64 x, f64 y, u32 shape, i64 size) {
  Marker(UserToFixedX(x, true), UserToFixedY(y, true), shape, size);
}

void cVoGw::Text(i64 fx, i64 fy, const char* text) {
  if (!driver || !text || !*text) return;
  i64 X, Y;
  FixedToDevice(fx, fy, &X, &Y);
  TextAtDevice(X, Y, text);
}

void cVoGw::TextAtDevice(i64 X, i64 Y, const char* text) {
  if (!driver || !text || !*text) return;
  if (!WithinDeviceLimit(X) || !WithinDeviceLimit(Y)) return;
  SendText(DRV_TEXT, X, Y, 0, ColourArgument(state.lineColour), text);
}

i64 cVoGw::TextHeight() { return Saturate(i128{DeviceTextHeight()} * kFixedFull / deviceHeight); }

i64 cVoGw::TextWidth(const char* text) { return Saturate(i128{DeviceTextWidth(text)} * kFixedFull / deviceWidth); }

i64 cVoGw::DeviceTextHeight() { return static_cast<i64>(Send(DRV_TEXT_HEIGHT, 0, 0, 0, 0, &state)); }

i64 cVoGw::DeviceTextWidth(const char* text) { return static_cast<i64>(SendText(DRV_TEXT_WIDTH, 0, 0, 0, 0, text)); }
