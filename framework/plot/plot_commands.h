// The request records of the plot commands (LC_PLOT_CREATE to LC_SET_REFERENCE_FREQUENCY).
// An application holds its plots as opaque pointers: LC_PLOT_CREATE makes one for a drawing
// surface and every later question about it goes through these commands; their handlers are
// declared below.
//
// LC_PLOT_CREATE takes the surface's device handle, the address of its u64 identifier
// (framework/plot/data_plot.h), and answers the plot or null; LC_PLOT_DELETE takes the address of
// the pointer that holds a plot and clears it; LC_PLOT_ORIENTATION takes the plot itself. The
// others take a PlotRequest and read only the fields they name; LC_POSITION_TEXT takes a
// PositionRequest.
#pragma once

#include "runtime/vo_types.h"

// One of the four values of a request: a user value, a device coordinate, or (LC_PLOT_TO_SVG)
// a picture size.
union PlotValue {
  f64 real;
  i64 device;
  u32 size;
};

struct PlotRequest {
  void* plot = nullptr;  // from LC_PLOT_CREATE
  u64 canvasId = 0;      // not read by the plot commands
  u32 arrayMask = 0;     // LC_PLOT_DRAW: the curves shown; LC_PLOT_TO_SVG: the export flags
  u64 mode = 0;          // LC_SHOW_APODIZATION: the window type
  // LC_PLOT_DRAW: the device handle; the conversions and LC_NEAREST_POINT: the address of the
  // value (an f64 user value, or an i64 device coordinate for LC_DEVICE_X_TO_USER and
  // LC_DEVICE_Y_TO_USER).
  u64 device = 0;
  u8 rangeFlag = 0;      // LC_PLOT_DRAW: draw with the four values as x1, x2, y1, y2
  PlotValue values[4] = {};
  u64 firstPoint = 0;    // LC_SHOW_APODIZATION: points before it have no window (all ones: 0)
  f64 divisor = 1.0;     // LC_PLOT_DRAW: the delta factor applied before, which this draw undoes
};

// Argument of LC_POSITION_TEXT.
struct PositionRequest {
  i64 x;
  i64 y;
  u64 canvasId;  // the plot is asked of the application with EV_GET_PLOT
};

// Answer of the conversions to device coordinates without a plot or window.
inline constexpr u64 kNoDevicePosition = 0x8000000000000000ull;

struct AppContext;

namespace vo {

// ---- Commands: each handler is named in the row of its code in the command table
// (framework/commands/command_table.cpp).
void CmdPlotCreate(AppContext* context);             // LC_PLOT_CREATE
void CmdPlotDraw(AppContext* context);               // LC_PLOT_DRAW
void CmdPlotDelete(AppContext* context);             // LC_PLOT_DELETE
void CmdPlotOrientation(AppContext* context);        // LC_PLOT_ORIENTATION
void CmdUserXToDevice(AppContext* context);          // LC_USER_X_TO_DEVICE
void CmdDeviceXToUser(AppContext* context);          // LC_DEVICE_X_TO_USER
void CmdUserYToDevice(AppContext* context);          // LC_USER_Y_TO_DEVICE
void CmdDeviceYToUser(AppContext* context);          // LC_DEVICE_Y_TO_USER
void CmdPlotToSvg(AppContext* context);              // LC_PLOT_TO_SVG
void CmdPlotZoomY(AppContext* context);              // LC_PLOT_ZOOM_Y
void CmdPlotZoomRect(AppContext* context);           // LC_PLOT_ZOOM_RECT
void CmdPlotSetRanges(AppContext* context);          // LC_PLOT_SET_RANGES
void CmdPositionText(AppContext* context);           // LC_POSITION_TEXT
void CmdCursorTextH(AppContext* context);            // LC_CURSOR_TEXT_H
void CmdCursorTextV(AppContext* context);            // LC_CURSOR_TEXT_V
void CmdNearestPoint(AppContext* context);           // LC_NEAREST_POINT
void CmdShowApodization(AppContext* context);        // LC_SHOW_APODIZATION
void CmdHideApodization(AppContext* context);        // LC_HIDE_APODIZATION
void CmdSetReferenceFrequency(AppContext* context);  // LC_SET_REFERENCE_FREQUENCY

}  // namespace vo
