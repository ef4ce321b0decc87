// The graphics-driver protocol: the one function through which every plot reaches a device.
// A driver takes the device handle, an operation code, four integer values in device
// coordinates and a pointer that is the window's graphics state, or an 8-bit text for the
// two text operations (DRV_TEXT, DRV_TEXT_WIDTH). It answers with a u64; the window reads
// the answers of DRV_TEXT_HEIGHT, DRV_TEXT_WIDTH, DRV_DEVICE_HEIGHT and DRV_DEVICE_WIDTH
// only. An operation a driver does not know answers 0 and does nothing.
//
// Colours are u32 words 0xRRGGBB00 everywhere. When one travels in a, b, c or d it is
// widened without sign extension, so a driver may print it as it is.
#pragma once

#include "runtime/vo_types.h"

using VoGraphicsDriver = u64 (*)(u64 device, u32 operation, i64 a, i64 b, i64 c, i64 d, void* state);

// Driver operations.
enum : u32 {
  DRV_APPLY_STATE = 10,    // colour, line style and font from the state
  DRV_FONT = 11,           // font size from the state
  DRV_FILL_STYLE = 12,     // a = fill colour
  DRV_LINE_STYLE = 13,     // a = colour, b = width, c = style, d = the fourth line word
  DRV_POINT = 20,          // (a, b)
  DRV_LINE = 21,           // (a, b) to (c, d)
  DRV_FILL_RECT = 22,      // corners (a, b) and (c, d), a <= c, d the top
  DRV_FRAME_RECT = 23,     // outline, same geometry
  DRV_PATH_MOVE = 24,      // start a path at (a, b)
  DRV_PATH_LINE = 25,      // path line to (c, d)
  DRV_PATH_ARC = 26,       // arc of radius a to (c, d); b = 1..4 picks the large-arc and sweep flags
  DRV_PATH_CLOSE = 27,
  DRV_TEXT = 31,           // text (the pointer) with its baseline starting at (a, b); d = line colour
  DRV_TEXT_HEIGHT = 32,    // answers the text height in device units
  DRV_TEXT_WIDTH = 33,     // answers the width of the text (the pointer) in device units
  DRV_DEVICE_HEIGHT = 41,  // answers the device height
  DRV_DEVICE_WIDTH = 42,   // answers the device width
};

// The record a window hands to its driver, eight u32 words in this order.
struct GraphicsState {
  u32 lineColour;
  u32 lineWidth;
  u32 lineStyle;  // 0 solid, any other value dashed
  u32 lineWord4;
  u32 fillColour;
  u32 fillWord2;
  u32 fillWord3;
  u32 fontSize;
};

// Colours the graphics code uses by name.
enum : u32 {
  COLOUR_BLACK = 0x00000000u,
  COLOUR_WHITE = 0xFFFFFF00u,
  COLOUR_GREY = 0x80808000u,         // separators and decade grid lines
  COLOUR_LIGHT_GREEN = 0xC0E0C000u,  // minor grid lines of logarithmic axes
};

namespace vo {

// A colour word as a driver value: the low 32 bits, never sign-extended.
inline i64 ColourArgument(u32 colour) { return static_cast<i64>(static_cast<u64>(colour)); }

}  // namespace vo
