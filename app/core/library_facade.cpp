/*
 * Turns what the windows ask of plots into LibCommand calls: each call packs its argument, usually
 * a PlotRequest that names the plot, and Run passes it through the context's argument slot and
 * returns the result slot. Coordinate conversions and the nearest point skip the context and ask
 * the plot's window directly. DataSetBlockAxis reads the set's node from the data tree under the
 * application's context.
 */
#include "app/core/library_facade.h"

#include <climits>
#include <cmath>

#include "app/core/app_descriptor.h"
#include "framework/commands/lib_command.h"
#include "framework/data/acquisition_parameters.h"
#include "framework/data/vo_data.h"
#include "framework/plot/data_plot.h"
#include "framework/plot/plot_commands.h"
#include "graphics/gw.h"
#include "runtime/special_reals.h"

namespace {

// The one place where a window's question becomes a numbered command: the argument goes into
// the context's argument slot, the answer comes out of its result slot.
u64 Run(AppContext* context, u32 code, const void* argument) {
  // With no context nothing is issued and 0 comes back, which NewPlot and the text read-outs turn
  // into a null pointer.
  if (!context) return 0;
  // Only the argument's address travels, so what it points to must outlive the LibCommand call;
  // that is why every request here is a local of the calling function.
  context->argument = reinterpret_cast<u64>(argument);
  LibCommand(code, context);
  return context->result;
}

PlotRequest RequestFor(cVoDataPlot* plot) {
  PlotRequest request;
  request.plot = plot;
  return request;
}

const cVoGw* WindowOf(const cVoDataPlot* plot) { return plot ? plot->window : nullptr; }

}  // namespace

cVoDataPlot* NewPlot(AppContext* context, const u64* canvasId) {
  return reinterpret_cast<cVoDataPlot*>(Run(context, LC_PLOT_CREATE, canvasId));
}

void ReleasePlot(AppContext* context, cVoDataPlot** plot) { Run(context, LC_PLOT_DELETE, plot); }

u64 PlotOrientation(AppContext* context, const cVoDataPlot* plot) { return Run(context, LC_PLOT_ORIENTATION, plot); }

void DrawPlot(AppContext* context, cVoDataPlot* plot, const u64* canvasId, const PlotDrawing& drawing) {
  PlotRequest request = RequestFor(plot);
  request.arrayMask = drawing.arrayMask;
  request.device = reinterpret_cast<u64>(canvasId);
  // The flag tells the library whether values[0..3] hold zoom edges; with null ranges they are not
  // filled.
  request.rangeFlag = drawing.ranges ? 1 : 0;
  if (drawing.ranges)
    for (int i = 0; i < 4; ++i) request.values[i].real = drawing.ranges[i];
  request.divisor = drawing.divisor;
  Run(context, LC_PLOT_DRAW, &request);
}

void ZoomPlotToDeviceRect(AppContext* context, cVoDataPlot* plot, i64 x, i64 y, i64 w, i64 h) {
  PlotRequest request = RequestFor(plot);
  const i64 rectangle[4] = {x, y, w, h};
  // The rectangle goes into values[0..3] as device coordinates, in the order x, y, w, h.
  for (int i = 0; i < 4; ++i) request.values[i].device = rectangle[i];
  Run(context, LC_PLOT_ZOOM_RECT, &request);
}

void ZoomPlotY(AppContext* context, cVoDataPlot* plot, f64 factor) {
  PlotRequest request = RequestFor(plot);
  request.values[0].real = factor;
  Run(context, LC_PLOT_ZOOM_Y, &request);
}

void SetPlotReferenceFrequency(AppContext* context, cVoDataPlot* plot, f64 megahertz) {
  PlotRequest request = RequestFor(plot);
  request.values[0].real = megahertz;
  Run(context, LC_SET_REFERENCE_FREQUENCY, &request);
}

const char* PlotCursorText(AppContext* context, cVoDataPlot* plot, bool horizontal, f64 first, f64 second) {
  PlotRequest request = RequestFor(plot);
  request.values[0].real = first;
  request.values[1].real = second;
  // The horizontal flag only chooses the command; both cursor values travel the same way in
  // values[0] and values[1].
  return reinterpret_cast<const char*>(Run(context, horizontal ? LC_CURSOR_TEXT_H : LC_CURSOR_TEXT_V, &request));
}

const char* PlotPositionText(AppContext* context, u64 canvasId, i64 x, i64 y) {
  const PositionRequest request{x, y, canvasId};
  return reinterpret_cast<const char*>(Run(context, LC_POSITION_TEXT, &request));
}

i64 PlotUserToDevice(const cVoDataPlot* plot, bool alongX, f64 value) {
  const cVoGw* window = WindowOf(plot);
  // INT64_MIN marks "no place", and PlotDeviceToUser takes that same value as "no position", so a
  // round trip stays consistent.
  if (!window || std::isnan(value)) return INT64_MIN;
  return alongX ? window->UserXToDevice(value) : window->UserYToDevice(value);
}

f64 PlotDeviceToUser(const cVoDataPlot* plot, bool alongX, i64 position) {
  const cVoGw* window = WindowOf(plot);
  if (!window || position == INT64_MIN) return ___NAN;
  return alongX ? window->DeviceXToUser(position) : window->DeviceYToUser(position);
}

u64 PlotNearestPoint(cVoDataPlot* plot, f64 value) {
  return WindowOf(plot) ? plot->NearestPointIndex(value) : VO_ALL;
}

u64 PlotHandle(const cVoDataPlot* plot) { return reinterpret_cast<u64>(plot); }

vo::BlockAxis DataSetBlockAxis(u64 set) {
  vo::BlockAxis axis;
  AppContext* context = App().context;
  // A missing context, root or child leaves the axis as default-built, with no ends or blocks.
  cVoData* node = context && context->dataRoot ? context->dataRoot->ChildAt(set) : nullptr;
  const cVoData* owner = node ? node->FindWithParameters() : nullptr;
  // The parameters may belong to a node above, but the block count comes from the set's own node.
  if (owner) vo::AcquisitionParameters(owner->parameters).ReadBlockAxis(node->ChildCount(), &axis);
  return axis;
}

ErrorCode OpenWithDesktop(const std::u16string& target) { return Issue(LC_SHELL_OPEN, target.c_str()); }
