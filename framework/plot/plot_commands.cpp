// The plot commands: how an application creates, draws, zooms, converts coordinates of and
// queries the opaque plots of its drawing surfaces.
#include "framework/plot/plot_commands.h"

#include <cstring>
#include <utility>

#include "framework/context/app_context.h"
#include "framework/context/app_info.h"
#include "framework/plot/data_plot.h"
#include "graphics/svg.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"
#include "spectra/apodization.h"

namespace {

// Curve colour and flags of the apodization window: owned values, blue.
constexpr u32 kApodizationColour = 0xF000u;
// Mode 2 of LC_SHOW_APODIZATION only sets the second window parameter to this.
constexpr u64 kApodizationParameterMode = 2;
constexpr f64 kApodizationParameter = 3333.0;

// LC_PLOT_DRAW's mask bits 4 to 7: how much the difference curve is magnified.
constexpr u32 kDeltaMagnifierMask = 0xF0;

const PlotRequest* RequestOf(const AppContext* context) {
  return reinterpret_cast<const PlotRequest*>(context->argument);
}

cVoDataPlot* PlotOf(const PlotRequest* request) {
  return request ? static_cast<cVoDataPlot*>(request->plot) : nullptr;
}

// The request's plot, or status 22 (and a null result) when the request or its plot is missing.
cVoDataPlot* RequiredPlot(AppContext* context) {
  cVoDataPlot* plot = PlotOf(RequestOf(context));
  if (!plot) {
    context->status = VO_ERR_MISSING_ARGUMENT;
    context->result = 0;
  }
  return plot;
}

u64 Bits(f64 value) {
  u64 bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

u64 ToResult(const void* pointer) { return reinterpret_cast<u64>(pointer); }

u32 FrameRotation(const cPlot* plot) {
  if (plot->plotFlags & PLOT_ROTATED_A) return GW_ROTATION_A;
  if (plot->plotFlags & PLOT_ROTATED_B) return GW_ROTATION_B;
  return 0;
}

// Bits 4 to 7 magnify the difference curve by 10, 100 or 1000; the divisor undoes the factor
// of an earlier draw, so each draw can rescale from what the curve holds.
void MagnifyDelta(cGwData* trace, u32 mask, f64 divisor) {
  const u32 magnifier = mask & kDeltaMagnifierMask;
  if (magnifier == 0) return;
  cGwArr* delta = trace->FindArray("delta", trace->FirstArray());
  if (!delta || !delta->values) return;
  f64 factor = magnifier == 0x20 ? 10.0 : magnifier == 0x40 ? 100.0 : magnifier == 0x80 ? 1000.0 : 1.0;
  if (divisor != 0.0) factor /= divisor;
  for (u64 i = 0; i < delta->count; ++i) delta->values[i] *= factor;
  delta->minimum *= factor;
  delta->maximum *= factor;
  if (delta->minimum > delta->maximum) std::swap(delta->minimum, delta->maximum);
}

// Binding a new device resets the window: its rotation comes back from the plot and the plot
// starts in full view there. A request without a device handle draws where the plot is bound.
void BindPlotDevice(cVoDataPlot* plot, u64 device) {
  cVoGw* window = plot->window;
  if (!window || device == 0) return;
  const bool moved = device != window->deviceHandle;
  window->BindDevice(device);
  if (!moved) return;
  window->frameFlags = FrameRotation(plot);
  plot->AutoscaleX(nullptr);
  plot->AutoscaleY(nullptr);
}

// The window of the request's plot; null without request, plot or window.
cVoGw* WindowOf(const PlotRequest* request) {
  const cVoDataPlot* plot = PlotOf(request);
  return plot ? plot->window : nullptr;
}

template <typename T>
const T* ValueAt(const PlotRequest* request) {
  return request ? reinterpret_cast<const T*>(request->device) : nullptr;
}

// User value to a device coordinate: along the plot's x axis or its y axis.
void UserToDevice(AppContext* context, bool alongX) {
  const PlotRequest* request = RequestOf(context);
  const cVoGw* window = WindowOf(request);
  const f64* value = ValueAt<f64>(request);
  context->result = kNoDevicePosition;
  if (!request) context->status = VO_ERR_MISSING_ARGUMENT;
  if (!window || !value) return;
  const i64 device = alongX ? window->UserXToDevice(*value) : window->UserYToDevice(*value);
  context->result = static_cast<u64>(device);
}

void DeviceToUser(AppContext* context, bool alongX) {
  const PlotRequest* request = RequestOf(context);
  const cVoGw* window = WindowOf(request);
  const i64* device = ValueAt<i64>(request);
  context->result = Bits(___NAN);
  if (!request) context->status = VO_ERR_MISSING_ARGUMENT;
  if (!window || !device) return;
  context->result = Bits(alongX ? window->DeviceXToUser(*device) : window->DeviceYToUser(*device));
}

// The cursor read-outs: along the screen's horizontal axis the plot's x axis, unless the plot
// is turned a quarter, when its y axis runs there.
void CursorText(AppContext* context, bool horizontal) {
  cVoDataPlot* plot = RequiredPlot(context);
  if (!plot) return;
  if (horizontal && !plot->dataRoot) {
    context->status = VO_ERR_MISSING_DATA_OBJECT;
    context->result = 0;
    return;
  }
  const PlotRequest* request = RequestOf(context);
  const f64 c1 = request->values[0].real, c2 = request->values[1].real;
  const bool alongX = horizontal != plot->IsRotated();
  context->result = ToResult(alongX ? plot->CursorTextX(c1, c2) : plot->CursorTextY(c1, c2));
}

// The window curve over the trace's first curve, scaled to the trace's height; the points
// before the first point have none. A repeated command starts again from the full height.
ErrorCode ShowApodization(cVoDataPlot* plot, PlotRequest* request) {
  cGwData* trace = plot->trace;
  const cGwArr* firstCurve = trace ? trace->FirstArray() : nullptr;
  if (!firstCurve) return 0;
  const u64 n = firstCurve->count;
  const u64 first = request->firstPoint == VO_ALL ? 0 : request->firstPoint;

  cGwArr* apod = trace->FindArray("apod", trace->FirstArray());
  const u32 apodHidden = apod ? apod->flags & ARRAY_HIDDEN_BOTH : 0;
  if (apod) apod->flags |= ARRAY_HIDDEN_FROM_RANGE;  // its own height is not the trace's
  f64 low, height;
  trace->GetYRange(&low, &height);
  if (apod) apod->flags = (apod->flags & ~u32{ARRAY_HIDDEN_BOTH}) | apodHidden;
  if (!apod) {
    u32 status = 0;
    f64* values = NewRealArray(&status, n, nullptr);
    if (!values) return status ? status : VO_ERR_ALLOC;
    apod = trace->AddArray(values, n, 0, "apod", kApodizationColour, ARRAY_OWNS_VALUES, false);
  }
  for (u64 i = 0; i < apod->count; ++i) apod->values[i] = i < first ? ___NAN : height;

  if (request->mode == kApodizationParameterMode) {
    request->values[1].real = kApodizationParameter;
    return 0;
  }
  if (first >= apod->count) return 0;
  const cGwArr* x = trace->xArray ? trace->xArray : firstCurve;
  const f64 parameters[2] = {request->values[0].real, request->values[1].real};
  return RArrApodization(static_cast<u32>(request->mode), apod->count - first, apod->values + first, x->minimum,
                         x->maximum, parameters);
}

}  // namespace

void vo::CmdPlotCreate(AppContext* context) {
  auto* window = new cVoGw(context->argument, LibraryAppInfo().graphicsDriver);
  context->result = ToResult(NewDataPlot(context->dataRoot, window));
}

void vo::CmdPlotDraw(AppContext* context) {
  cVoDataPlot* plot = RequiredPlot(context);
  if (!plot) return;
  const PlotRequest* request = RequestOf(context);
  if (plot->trace) {
    plot->trace->ShowArraysByMask(request->arrayMask);
    MagnifyDelta(plot->trace, request->arrayMask, request->divisor);
  }
  BindPlotDevice(plot, request->device);
  const PlotValue* v = request->values;
  if (request->rangeFlag) plot->SetUserRanges(nullptr, v[0].real, v[1].real, v[2].real, v[3].real, true);
  else plot->Draw(nullptr, 0);
}

void vo::CmdPlotDelete(AppContext* context) {
  auto** slot = reinterpret_cast<cVoDataPlot**>(context->argument);
  if (!slot) {
    context->status = VO_ERR_MISSING_ARGUMENT;
    return;
  }
  DeleteAndNull(slot);
}

void vo::CmdPlotOrientation(AppContext* context) {
  const auto* plot = reinterpret_cast<const cVoDataPlot*>(context->argument);
  u64 orientation = 0;
  if (plot && (plot->plotFlags & PLOT_ROTATED_A)) orientation = 1;
  else if (plot && (plot->plotFlags & PLOT_ROTATED_B)) orientation = 2;
  context->result = orientation;
}

void vo::CmdUserXToDevice(AppContext* context) { UserToDevice(context, true); }
void vo::CmdDeviceXToUser(AppContext* context) { DeviceToUser(context, true); }
void vo::CmdUserYToDevice(AppContext* context) { UserToDevice(context, false); }
void vo::CmdDeviceYToUser(AppContext* context) { DeviceToUser(context, false); }

// The user is asked for the file; the mask field carries the export flags.
void vo::CmdPlotToSvg(AppContext* context) {
  const PlotRequest* request = RequestOf(context);
  if (!request) {
    context->status = VO_ERR_MISSING_ARGUMENT;
    return;
  }
  context->status = GrobToSvgFile(request->arrayMask, PlotOf(request), request->values[0].size,
                                  request->values[1].size, nullptr);
}

void vo::CmdPlotZoomY(AppContext* context) {
  cVoDataPlot* plot = RequiredPlot(context);
  if (plot) plot->ZoomY(nullptr, RequestOf(context)->values[0].real, 0.0, false);
}

void vo::CmdPlotZoomRect(AppContext* context) {
  cVoDataPlot* plot = RequiredPlot(context);
  if (!plot) return;
  const PlotValue* v = RequestOf(context)->values;
  plot->ZoomToDeviceRect(nullptr, v[0].device, v[1].device, v[2].device, v[3].device, false);
}

void vo::CmdPlotSetRanges(AppContext* context) {
  cVoDataPlot* plot = RequiredPlot(context);
  if (!plot) return;
  const PlotValue* v = RequestOf(context)->values;
  plot->SetUserRanges(nullptr, v[0].real, v[1].real, v[2].real, v[3].real, false);
}

// The plot belongs to a surface of the application, which names it when asked with
// EV_GET_PLOT; without events there is nobody to ask.
void vo::CmdPositionText(AppContext* context) {
  const auto* position = reinterpret_cast<const PositionRequest*>(context->argument);
  if (!position) {
    context->status = VO_ERR_MISSING_ARGUMENT;
    return;
  }
  const PositionRequest asked = *position;
  context->result = 0;
  context->argument = asked.canvasId;
  SendEvent(context, EV_GET_PLOT);
  auto* plot = reinterpret_cast<cVoDataPlot*>(context->result);
  context->result = plot ? ToResult(plot->PositionText(asked.x, asked.y)) : 0;
}

void vo::CmdCursorTextH(AppContext* context) { CursorText(context, true); }
void vo::CmdCursorTextV(AppContext* context) { CursorText(context, false); }

void vo::CmdNearestPoint(AppContext* context) {
  const PlotRequest* request = RequestOf(context);
  cVoDataPlot* plot = PlotOf(request);
  const f64* value = ValueAt<f64>(request);
  context->result = VO_ALL;
  if (!request) context->status = VO_ERR_MISSING_ARGUMENT;
  if (plot && plot->window && value) context->result = plot->NearestPointIndex(*value);
}

void vo::CmdShowApodization(AppContext* context) {
  auto* request = reinterpret_cast<PlotRequest*>(context->argument);
  cVoDataPlot* plot = PlotOf(request);
  if (plot) context->status = ShowApodization(plot, request);
}

void vo::CmdHideApodization(AppContext* context) {
  cVoDataPlot* plot = PlotOf(RequestOf(context));
  if (!plot || !plot->trace) return;
  plot->trace->RemoveArray(plot->trace->FindArray("apod", plot->trace->FirstArray()));
}

// A surface sends its frequency whether or not it has a plot yet; without one there is
// nothing to set.
void vo::CmdSetReferenceFrequency(AppContext* context) {
  const PlotRequest* request = RequestOf(context);
  if (!request) {
    context->status = VO_ERR_MISSING_ARGUMENT;
    return;
  }
  if (cVoDataPlot* plot = PlotOf(request)) plot->referenceFrequency = request->values[0].real;
}
