// Drawing surfaces for the plot command tests: an identifier whose address is the device
// handle the plot reads it from, with a recording device behind it, and the commands as one
// call each.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/commands/lib_command.h"
#include "framework/context/app_info.h"
#include "framework/plot/data_plot.h"
#include "framework/plot/plot_commands.h"
#include "graphics/recording_driver.h"

namespace plot_test {

using graphics_test::DriverCall;
using graphics_test::RecordingDevice;

inline u64 PlotId(u64 kind, u64 set, u64 block = 0) {
  return kind << kPlotIdKindShift | (block & kPlotIdBlockMask) << kPlotIdBlockShift | (set & kPlotIdSetMask);
}

// The identifier comes first, so the surface's address is the address of its identifier.
struct Surface {
  Surface(u64 kind, u64 set, u64 block, i64 width, i64 height) : id(PlotId(kind, set, block)), device(width, height) {}
  u64 Handle() const { return reinterpret_cast<u64>(&id); }

  static u64 Driver(u64 handle, u32 op, i64 a, i64 b, i64 c, i64 d, void* pointer) {
    auto* surface = reinterpret_cast<Surface*>(handle);
    return surface ? RecordingDevice::Driver(surface->device.Handle(), op, a, b, c, d, pointer) : 0;
  }

  u64 id;
  RecordingDevice device;
};

// The surface driver as the library's graphics driver, for as long as the object lives.
class SurfaceDriverInstalled {
 public:
  SurfaceDriverInstalled() : previous_(vo::LibraryAppInfo().graphicsDriver) {
    vo::LibraryAppInfo().graphicsDriver = Surface::Driver;
  }
  ~SurfaceDriverInstalled() { vo::LibraryAppInfo().graphicsDriver = previous_; }

 private:
  VoGraphicsDriver previous_;
};

inline u64 Bits(f64 v) {
  u64 bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

inline f64 Real(u64 bits) {
  f64 v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The plot commands on one context: each runs the command and answers its result.
class PlotCommands {
 public:
  explicit PlotCommands(AppContext* c) : context(c) {}

  u64 Run(u32 code, u64 argument) {
    context->argument = argument;
    LibCommand(code, context);
    return context->result;
  }
  u64 Run(u32 code, const void* argument) { return Run(code, reinterpret_cast<u64>(argument)); }
  ErrorCode Status() const { return context->status; }

  cVoDataPlot* Create(const Surface& surface) {
    return reinterpret_cast<cVoDataPlot*>(Run(LC_PLOT_CREATE, surface.Handle()));
  }
  void Delete(cVoDataPlot** plot) { Run(LC_PLOT_DELETE, plot); }
  ErrorCode Draw(cVoDataPlot* plot, const Surface& surface, u32 mask, f64 divisor = 1.0) {
    PlotRequest request;
    request.plot = plot;
    request.arrayMask = mask;
    request.device = surface.Handle();
    request.divisor = divisor;
    Run(LC_PLOT_DRAW, &request);
    return Status();
  }
  ErrorCode ZoomRect(cVoDataPlot* plot, i64 X, i64 Y, i64 W, i64 H) {
    PlotRequest request;
    request.plot = plot;
    const i64 rectangle[4] = {X, Y, W, H};
    for (int i = 0; i < 4; ++i) request.values[i].device = rectangle[i];
    Run(LC_PLOT_ZOOM_RECT, &request);
    return Status();
  }
  // The four coordinate conversions.
  i64 UserXToDevice(cVoDataPlot* plot, f64 x) { return UserToDevice(LC_USER_X_TO_DEVICE, plot, x); }
  i64 UserYToDevice(cVoDataPlot* plot, f64 y) { return UserToDevice(LC_USER_Y_TO_DEVICE, plot, y); }
  f64 DeviceXToUser(cVoDataPlot* plot, i64 X) { return DeviceToUser(LC_DEVICE_X_TO_USER, plot, X); }
  f64 DeviceYToUser(cVoDataPlot* plot, i64 Y) { return DeviceToUser(LC_DEVICE_Y_TO_USER, plot, Y); }
  std::string CursorText(u32 code, cVoDataPlot* plot, f64 c1, f64 c2) {
    PlotRequest request;
    request.plot = plot;
    request.values[0].real = c1;
    request.values[1].real = c2;
    const char* text = reinterpret_cast<const char*>(Run(code, &request));
    return text ? text : "(null)";
  }

  AppContext* context;

 private:
  i64 UserToDevice(u32 code, cVoDataPlot* plot, f64 value) {
    PlotRequest request;
    request.plot = plot;
    request.device = reinterpret_cast<u64>(&value);
    return static_cast<i64>(Run(code, &request));
  }
  f64 DeviceToUser(u32 code, cVoDataPlot* plot, i64 value) {
    PlotRequest request;
    request.plot = plot;
    request.device = reinterpret_cast<u64>(&value);
    return Real(Run(code, &request));
  }
};

// The names of a trace's curves in chain order.
inline std::vector<std::string> CurveNames(const cGwData* trace) {
  std::vector<std::string> names;
  for (const cGwArr* array = trace->FirstArray(); array; array = array->next) names.push_back(array->name);
  return names;
}

// The values of a curve.
inline std::vector<f64> Values(const cGwArr* array) { return {array->values, array->values + array->count}; }

}  // namespace plot_test
