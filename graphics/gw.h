// The graphics window cVoGw: the one device-independent object through which every plot is
// drawn. Graphic objects hand it coordinates; it maps them and calls its graphics driver.
//
// Coordinates pass through three systems:
// - user coordinates: doubles in the data's own units;
// - the fixed-point frame: i64, 0 to 32768 on each axis, x to the right and y upward;
// - device coordinates: i64 device units, x to the right and y downward.
// user -> fixed: floor((v - origin) * 32768 / range + 0.5), plus the frame offset on request;
// fixed -> device: X = (fx * width + 16384) / 32768, Y = ((32768 - fy) * height) / 32768 (y
// truncates where x rounds). Frame flag bit 0 (rotation A) or bit 1 (rotation B) turns the
// frame a quarter turn before it meets the device; bit 0 wins when both are set.
#pragma once

#include "graphics/graphics_driver.h"
#include "runtime/vo_types.h"

// Frame flag bits.
enum : u32 {
  GW_ROTATION_A = 0x1,  // user x runs up the device, user y from right to left
  GW_ROTATION_B = 0x2,  // user x runs down the device, user y from left to right
};

inline constexpr i64 kFixedFull = 32768;  // the frame's extent on each axis
inline constexpr i64 kFixedHalf = 16384;

class VO_CLASS cVoGw {
 public:
  cVoGw(u64 deviceHandle, VoGraphicsDriver graphicsDriver);
  virtual ~cVoGw();

  cVoGw(const cVoGw&) = delete;
  cVoGw& operator=(const cVoGw&) = delete;

  // ---- Device and state ------------------------------------------------------------------
  // Every field back to its reset value and the device handle to 0; the driver stays.
  void ResetState();
  // A new handle resets the window first. With a handle and a driver, reads the device
  // height and width (in that order) and sends DRV_APPLY_STATE. A device that reports a
  // width or height below 1 is refused: its size is not taken and the window draws nothing
  // until a usable size is bound.
  void BindDevice(u64 handle);
  // True when drawing can reach a device: a driver is set and the bound size is usable.
  bool CanDraw() const { return driver != nullptr && !deviceRefused; }

  void ApplyState();
  void SendFont();
  void SendFillStyle();
  void SendLineStyle();
  void SetFill(u32 fillColour, u32 word2, u32 word3);
  void SetLineStyle(u32 colour, u32 width, u32 style, u32 word4);

  // ---- Ranges ----------------------------------------------------------------------------
  // A range of 0 is taken as 1.0; a negative range reverses the axis.
  void SetXRange(f64 range);
  void SetYRange(f64 range);
  void SetXOrigin(f64 origin) { userXOrigin = origin; }
  void SetYOrigin(f64 origin) { userYOrigin = origin; }

  // ---- Mappings --------------------------------------------------------------------------
  i64 UserToFixedX(f64 x, bool addOffset) const;
  i64 UserToFixedY(f64 y, bool addOffset) const;
  f64 FixedToUserX(i64 f, bool subtractOffset) const;
  f64 FixedToUserY(i64 f, bool subtractOffset) const;
  void FixedToDevice(i64 fx, i64 fy, i64* X, i64* Y) const;
  i64 FixedToDeviceX(i64 fx) const;
  i64 FixedToDeviceY(i64 fy) const;
  void DeviceToFixed(i64 X, i64 Y, i64* fx, i64* fy) const;
  i64 DeviceToFixedX(i64 X) const;
  i64 DeviceToFixedY(i64 Y) const;
  // User values along the plot's own axes and the device's two axes, rotation included.
  i64 UserXToDevice(f64 x) const;
  i64 UserYToDevice(f64 y) const;
  f64 DeviceXToUser(i64 X) const;
  f64 DeviceYToUser(i64 Y) const;

  // ---- Drawing (fixed-point arguments unless the name says User) ------------------------
  void LineFixed(i64 x1, i64 y1, i64 x2, i64 y2);
  void LineUser(f64 x1, f64 y1, f64 x2, f64 y2);
  // Corners in any x order: the device x values are sent in increasing order, the y values
  // stay with their corners.
  void FillRect(i64 x1, i64 y1, i64 x2, i64 y2);
  void Clear(u32 colour);
  // shape 1 square, 2 diagonal cross, 3 two arrowheads and a bar, else a point; size in
  // device units.
  void Marker(i64 fx, i64 fy, u32 shape, i64 size);
  void MarkerUser(f64 x, f64 y, u32 shape, i64 size);
  // Nothing for a null or empty text.
  void Text(i64 fx, i64 fy, const char* text);
  // Text whose baseline starts at the device point (X, Y); nothing for a null or empty text.
  void TextAtDevice(i64 X, i64 Y, const char* text);
  // Text measures in fixed units (height along y, width along x); they need a driver.
  i64 TextHeight();
  i64 TextWidth(const char* text);
  // The same measures in device units, as the driver answers them.
  i64 DeviceTextHeight();
  i64 DeviceTextWidth(const char* text);

  // Fields in the order of the window record.
  u32 frameFlags;
  u64 deviceHandle;
  GraphicsState state;
  i64 deviceWidth;
  i64 deviceHeight;
  i64 frameXOffset;
  i64 frameXSize;
  i64 frameYOffset;
  i64 frameYSize;
  f64 userXRange;
  f64 userYRange;
  f64 userXOrigin;
  f64 userYOrigin;
  f64 xScale;
  f64 yScale;
  VoGraphicsDriver driver;
  // Set while the bound device reports an unusable size.
  bool deviceRefused;

 private:
  u64 Send(u32 operation, i64 a, i64 b, i64 c, i64 d, void* pointer);
  u64 SendText(u32 operation, i64 a, i64 b, i64 c, i64 d, const char* text);
};
