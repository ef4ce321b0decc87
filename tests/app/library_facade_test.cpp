// The typed calls the windows use instead of the numbered commands: the coordinate conversions
// and the nearest data point must give exactly what the plot's window answers and what the
// commands they replace answered, on an upright and on a turned plot, zoomed, and at positions
// off the device.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "app/core/library_facade.h"
#include "desktop_fixture.h"
#include "framework/plot_surface.h"
#include "graphics/gw.h"
#include "graphics/trace.h"

namespace {

using namespace plot_test;

class LibraryFacade : public desktop_test::DesktopProgram {
 protected:
  SurfaceDriverInstalled driver;
};

// What LC_NEAREST_POINT answered for a value.
u64 NearestPointCommand(PlotCommands& commands, cVoDataPlot* plot, f64 value) {
  PlotRequest request;
  request.plot = plot;
  request.device = reinterpret_cast<u64>(&value);
  return commands.Run(LC_NEAREST_POINT, &request);
}

TEST_F(LibraryFacade, ConversionsAnswerAsThePlotWindowAndTheCommands) {
  PlanFolder(Series("facade"));
  OpenVizaData(kBrukerDataType, 1);
  RunProcessing(true, true);  // the projection exists once the transform has run
  ASSERT_EQ(ProcessingState(0), u32{STATE_VIZA_DONE});
  PlotCommands commands(Context());

  struct View {
    const char* name;
    u64 kind;
    i64 width, height;
    u64 orientation;
  };
  const View views[] = {
      {"1D spectrum, upright", PLOT_KIND_1D, 640, 300, 0},
      {"projection, turned", PLOT_KIND_PROJECTION, 200, 480, 1},
  };
  // Device positions as fractions of the axis's extent: the edges, inside, and off the device.
  const f64 places[] = {0.0, 1.0 / 3.0, 0.5, 1.0, -0.25, 1.5};

  for (const View& view : views) {
    SCOPED_TRACE(view.name);
    Surface surface(view.kind, 0, 0, view.width, view.height);
    cVoDataPlot* plot = NewPlot(Context(), &surface.id);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(PlotOrientation(Context(), plot), view.orientation);
    DrawPlot(Context(), plot, &surface.id, PlotDrawing{SHOW_REAL});
    ASSERT_EQ(Context()->status, 0u);
    // A zoom, so that the window's origin and range are not the plot's own.
    ZoomPlotToDeviceRect(Context(), plot, view.width / 5, view.height / 6, view.width / 2, view.height / 2);
    const cVoGw* window = plot->window;
    ASSERT_NE(window, nullptr);

    // From a device position along either device axis to the user value there and back: the
    // value belongs to the plot's x axis where that runs along this device axis.
    for (const bool deviceX : {true, false}) {
      const i64 extent = deviceX ? view.width : view.height;
      const bool userX = deviceX == (view.orientation == 0);
      for (const f64 place : places) {
        const i64 position = static_cast<i64>(std::floor(place * static_cast<f64>(extent)));
        SCOPED_TRACE((deviceX ? "device x " : "device y ") + std::to_string(position));
        const f64 user = PlotDeviceToUser(plot, deviceX, position);
        const f64 routine = deviceX ? window->DeviceXToUser(position) : window->DeviceYToUser(position);
        const f64 command = deviceX ? commands.DeviceXToUser(plot, position) : commands.DeviceYToUser(plot, position);
        EXPECT_EQ(Bits(user), Bits(routine));
        EXPECT_EQ(Bits(user), Bits(command));

        const i64 back = PlotUserToDevice(plot, userX, user);
        EXPECT_EQ(back, userX ? window->UserXToDevice(user) : window->UserYToDevice(user));
        EXPECT_EQ(back, userX ? commands.UserXToDevice(plot, user) : commands.UserYToDevice(plot, user));
        EXPECT_LE(std::llabs(back - position), 1) << "a position comes back to itself";

        if (userX) {
          EXPECT_EQ(PlotNearestPoint(plot, user), plot->NearestPointIndex(user));
          EXPECT_EQ(PlotNearestPoint(plot, user), NearestPointCommand(commands, plot, user));
        }
      }
      // A value without a place and a position without a value.
      EXPECT_EQ(PlotUserToDevice(plot, userX, std::nan("")), INT64_MIN);
      EXPECT_TRUE(std::isnan(PlotDeviceToUser(plot, deviceX, INT64_MIN)));
    }
    ReleasePlot(Context(), &plot);
    EXPECT_EQ(plot, nullptr);
  }
}

// Without a plot nothing is asked: no place, no value, no data point, no handle.
TEST(LibraryFacadeWithoutPlot, AnswersNothing) {
  for (const bool alongX : {true, false}) {
    EXPECT_EQ(PlotUserToDevice(nullptr, alongX, 1.0), INT64_MIN);
    EXPECT_TRUE(std::isnan(PlotDeviceToUser(nullptr, alongX, 10)));
  }
  EXPECT_EQ(PlotNearestPoint(nullptr, 1.0), VO_ALL);
  EXPECT_EQ(PlotHandle(nullptr), 0u);
}

}  // namespace
