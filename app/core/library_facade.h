// What the windows ask of the library, as typed calls. A window holds its plot as a typed
// pointer and never packs an argument into the context's slots or reads a value out of its
// result slot: that happens here, once.
//
// The coordinate conversions and the nearest data point are plain questions to the plot and its
// window, which the library exports as classes; they are asked directly, so a canvas converts
// while another command is running without touching the context at all. A data set's block
// axis is asked directly too: the library's accessor reads it from the set's parameters, and
// the answer raises no alert. Everything that may end in an alert, sends events or builds and
// releases plots stays a command of LibCommand, the library's outer interface, issued on the
// context the caller names.
#pragma once

#include <string>

#include "framework/data/block_axis.h"
#include "runtime/vo_types.h"

struct AppContext;
class cVoDataPlot;

// ---- The plots of the canvases ------------------------------------------------------------

// The plot of the drawing surface whose identifier lies at `canvasId`; the library reads the
// identifier through that address whenever it draws, so it must live as long as the plot.
// Null when the data have no plot of its kind.
cVoDataPlot* NewPlot(AppContext* context, const u64* canvasId);
// Releases the plot the pointer holds and clears the pointer.
void ReleasePlot(AppContext* context, cVoDataPlot** plot);
// 0 upright; 1 or 2 turned a quarter, so that the plot's x axis runs up or down the screen.
u64 PlotOrientation(AppContext* context, const cVoDataPlot* plot);

// How a plot is drawn: the curves the mask shows, the edges of a zoom that holds (null: the
// plot's own view) and the factor of an earlier difference magnification that this draw undoes.
struct PlotDrawing {
  u32 arrayMask = 0;
  const f64* ranges = nullptr;  // x first, x last, y first, y last
  f64 divisor = 1.0;
};
// Draws the plot on the surface whose identifier lies at `canvasId`, through the program's
// graphics driver.
void DrawPlot(AppContext* context, cVoDataPlot* plot, const u64* canvasId, const PlotDrawing& drawing);

// Zooms to a device rectangle; an empty rectangle at 0, 0 gives the full view again.
void ZoomPlotToDeviceRect(AppContext* context, cVoDataPlot* plot, i64 x, i64 y, i64 w, i64 h);
// Magnifies the plot along y about y = 0.
void ZoomPlotY(AppContext* context, cVoDataPlot* plot, f64 factor);
// The frequency (MHz, NaN for none) the read-outs give Hz with; nothing without a plot.
void SetPlotReferenceFrequency(AppContext* context, cVoDataPlot* plot, f64 megahertz);

// The read-out of two cursor values (NaN: no such cursor), along the screen's horizontal axis
// or its vertical one. The text belongs to the plot and lives until its next read-out.
const char* PlotCursorText(AppContext* context, cVoDataPlot* plot, bool horizontal, f64 first, f64 second);
// The read-out of a device position on the canvas the identifier names (the library asks the
// program for its plot); null when it has none.
const char* PlotPositionText(AppContext* context, u64 canvasId, i64 x, i64 y);

// User value to device coordinate along the plot's x axis or its y axis, and back, as the
// plot's window maps them (a turned plot included). A value without a place (no plot, no
// window, a NaN value) gives INT64_MIN; a position without a value (no plot, no window,
// INT64_MIN) gives NaN.
i64 PlotUserToDevice(const cVoDataPlot* plot, bool alongX, f64 value);
f64 PlotDeviceToUser(const cVoDataPlot* plot, bool alongX, i64 position);
// The data point nearest to a value on the plot's x axis; all ones without a plot or window.
u64 PlotNearestPoint(cVoDataPlot* plot, f64 value);

// The plot as the event slots and the export carry it.
u64 PlotHandle(const cVoDataPlot* plot);

// ---- Data sets and the desktop ------------------------------------------------------------

// The block axis of data set `set` as its parameters state it (through the acquisition
// accessor, from the set or the nearest node above it that has parameters): the gradient of
// each block before the VIZA transform, the diffusion coefficient of each row after it. An
// axis without ends or blocks when there is no such set.
vo::BlockAxis DataSetBlockAxis(u64 set);
// Opens a document, web address or mail link with the desktop's opener; a failure is shown in
// the command's alert and its status returned.
ErrorCode OpenWithDesktop(const std::u16string& target);
