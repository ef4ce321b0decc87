// The plot: the root of every plot tree. It owns an axes object and a data trace (children
// and pointer fields), clears its background, writes its title, autoscales and zooms its
// window, and makes the cursor and position read-out texts.
//
// Draw order: background, decade grids, second axis, first axis, the trace's curves, title.
#pragma once

#include "graphics/axes.h"
#include "graphics/display_axis.h"
#include "graphics/trace.h"

// Plot flag bits read by the graphics code (the others belong to the plot's creator).
enum : u32 {
  PLOT_CURVES = 0x1,                // every visible y array as one curve over the x array
  PLOT_BLOCKS = 0x2,                // block mode; with PLOT_BLOCKS_AS_CURVES the same as PLOT_CURVES
  PLOT_BLOCKS_AS_CURVES = 0x10,
  PLOT_CONCATENATED = 0x20,         // blocks side by side along x
  PLOT_STACKED = 0x40,              // blocks in horizontal strips
  PLOT_BLOCK_LIMIT = 0x200,         // apply the stacked block limit
  PLOT_EVERY_POINT = 0x400,         // no view clipping and no column reduction
  PLOT_X_MARGIN = 0x100000,
  PLOT_Y_MARGIN = 0x200000,
  PLOT_STACK_SEPARATORS = 0x400000,
  PLOT_CONCAT_SEPARATORS = 0x800000,
  PLOT_NO_TITLE = 0x10000000,
  PLOT_ROTATED_A = 0x20000000,      // goes with the window's GW_ROTATION_A
  PLOT_ROTATED_B = 0x40000000,      // goes with the window's GW_ROTATION_B
};

// Plot types with read-outs of their own.
enum : u32 {
  PLOT_TYPE_RELAXATION = 5,
  PLOT_TYPE_RELAXATION_FIELD = 6,
};

inline constexpr u64 kReadoutCapacity = 256;

class VO_CLASS cPlot : public cGrob {
 public:
  cPlot(u32 type, u32 flags, u32 word3, u32 word4);
  ~cPlot() override;

  // Every field to its reset value (the unit text stays), new trace and axes.
  void Reset();

  void DrawBefore(cVoGw* window, u32 flags) override;
  void DrawAfter(cVoGw* window, u32 flags) override;

  // From the data ranges, margins and include-zero flags; window null: the plot's own.
  void AutoscaleX(cVoGw* window);
  void AutoscaleY(cVoGw* window);
  // Zoom to a device rectangle: a width or height of 0 autoscales that axis, a negative one
  // keeps it. Each axis keeps its direction.
  void ZoomToDeviceRect(cVoGw* window, i64 X, i64 Y, i64 W, i64 H, bool redraw);

  // ---- Read-outs (texts live in the plot's buffers until the next call of the same kind) --
  char* PositionText(i64 X, i64 Y);
  char* CursorTextX(f64 c1, f64 c2);
  char* CursorTextY(f64 c1, f64 c2);
  // All ones without a trace or values.
  u64 NearestPointIndex(f64 x);

  bool IsRotated() const { return (plotFlags & (PLOT_ROTATED_A | PLOT_ROTATED_B)) != 0; }
  // The x axis' display transform with the unit text.
  vo::DisplayAxis XDisplay() const { return {displayScale, displayOffset, unitText}; }

  u32 plotType;
  u32 plotFlags;
  u32 creatorWord3;
  u32 creatorWord4;
  char* title;              // owned
  u32 backgroundColour;
  const char* unitText;     // borrowed
  f64 displayScale;
  f64 displayOffset;
  f64 referenceFrequency;   // MHz, NaN: none
  cAxes* axes;              // owned child
  cGwData* trace;           // owned child
  f64 xDataMin, xDataMax;
  f64 yDataMin, yDataMax;
  f64 xMargin, yMargin;
  u8 includeZeroY, includeZeroX;
  i64 lastFixedX, lastFixedY;
  char* positionText;       // owned, kReadoutCapacity
  char* cursorXText;        // owned, kReadoutCapacity
  char* cursorYText;        // owned, kReadoutCapacity
  u64 stackedBlockLimit;

 private:
  void Autoscale(cVoGw* window, bool alongX);
  char* Buffer(char** slot);
  // Scale bits of the two axes (linear, logarithmic, inverse, square).
  u32 FirstAxisScale() const;
  u32 SecondAxisScale() const;
};
