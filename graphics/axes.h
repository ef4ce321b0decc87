// Axes: cAxes holds the plot's two cAxis objects and draws the decade grids of logarithmic
// axes; each cAxis draws its line, tick marks and labels.
//
// The axis style word:
//   bits 0-3   orientation: 0 horizontal, 1 vertical (any other value draws nothing)
//   bits 4-7   scale: the user value u of a data value v is v on a linear axis (0), log10 v on
//              a logarithmic one (1), -1/v on an inverse one (2) and v |v| on a square one
//              (3), so that a grid of that type is evenly spaced along its axis; labels and
//              read-outs show v again (any other value draws nothing)
//   bits 8-11  ticks and labels: 0x100 ticks below / left, 0x200 above / right, 0x400 both,
//              any other non-zero value labels with marks of length 0
//   bit 12     logarithmic axes only: no tick marks; the axes object draws this axis' grid
// The axes cross at the user origin (0, 0).
#pragma once

#include "graphics/grob.h"

enum : u32 {
  AXIS_ORIENTATION_MASK = 0xF,
  AXIS_HORIZONTAL = 0x0,
  AXIS_VERTICAL = 0x1,
  AXIS_SCALE_MASK = 0xF0,
  AXIS_LOGARITHMIC = 0x10,
  AXIS_INVERSE = 0x20,
  AXIS_SQUARE = 0x30,
  AXIS_TICKS_MASK = 0xF00,
  AXIS_TICKS_BELOW_LEFT = 0x100,
  AXIS_TICKS_ABOVE_RIGHT = 0x200,
  AXIS_TICKS_BOTH = 0x400,
  AXIS_DECADE_GRID = 0x1000,
};

class VO_CLASS cAxis : public cGrob {
 public:
  cAxis(u32 axisStyle, cVoGw* axisWindow);
  ~cAxis() override;

  u32 Scale() const { return style & AXIS_SCALE_MASK; }
  bool IsLogarithmic() const { return Scale() == AXIS_LOGARITHMIC; }
  void DrawBefore(cVoGw* window, u32 flags) override;

  u32 style;
  u32 lineWidth;
  u32 word3;   // 1, not read by the drawing
  u32 colour;
  u32 spare[3];
};

class VO_CLASS cAxes : public cGrob {
 public:
  cAxes(u32 styleWord, cVoGw* axesWindow);
  ~cAxes() override;

  // First axis from the low 16 bits, second axis from the high 16 bits.
  void SetAxisStyles(u32 styleWord);
  void DrawBefore(cVoGw* window, u32 flags) override;

  cAxis* first;
  cAxis* second;
};

namespace vo {

// The tick step of an axis of the given user range: 2, 5 or 10 times a power of ten, one
// decade at least on logarithmic axes of up to ten decades. NaN for a range that is 0 or
// not finite.
f64 AxisTickStep(f64 range, bool logarithmic);

// The user value of a data value on an axis of the given scale (bits 4-7 of the style), and
// the data value of a user value: log10 v, -1/v or v |v|, and back. A value that has no
// place on the axis (v <= 0 on a logarithmic axis, 0 on an inverse one) gives NaN; a linear
// or unknown scale leaves the value as it is.
f64 AxisCoordinate(u32 scale, f64 value);
f64 AxisValue(u32 scale, f64 coordinate);

}  // namespace vo
