// The canvases driven as the toolkit drives them: mouse events handed to a canvas, and the
// coordinate conversions of its plot.
#pragma once

#include <cstring>

#include "app/canvas.h"
#include "framework/plot/plot_commands.h"
#include "window_fixture.h"

namespace window_test {

// A mouse event as the toolkit hands it to the canvas under the mouse.
inline int Mouse(cCanvas* canvas, int event, int x, int y, int button = FL_LEFT_MOUSE, int state = 0,
          bool click = false) {
  Fl::e_x = x;
  Fl::e_y = y;
  Fl::e_keysym = FL_Button + button;
  Fl::e_state = state;
  Fl::e_is_click = click ? 1 : 0;
  return canvas->handle(event);
}

// Push, a drag in four steps, release: the mouse moved, so this is no click.
inline void Drag(cCanvas* canvas, int x0, int y0, int x1, int y1, int state = 0) {
  Mouse(canvas, FL_MOVE, x0, y0);
  Mouse(canvas, FL_PUSH, x0, y0, FL_LEFT_MOUSE, state, true);
  for (int step = 1; step <= 4; ++step)
    Mouse(canvas, FL_DRAG, x0 + (x1 - x0) * step / 4, y0 + (y1 - y0) * step / 4, FL_LEFT_MOUSE, state);
  Mouse(canvas, FL_RELEASE, x1, y1, FL_LEFT_MOUSE, state, false);
}

inline void Click(cCanvas* canvas, int x, int y) {
  Mouse(canvas, FL_MOVE, x, y);
  Mouse(canvas, FL_PUSH, x, y, FL_LEFT_MOUSE, 0, true);
  Mouse(canvas, FL_RELEASE, x, y, FL_LEFT_MOUSE, 0, true);
}

// The canvas's plot as the library converts it.
inline f64 DeviceToUser(cCanvas* canvas, bool alongX, i64 position) {
  PlotRequest request;
  request.plot = canvas->Plot();
  request.device = reinterpret_cast<u64>(&position);
  Issue(alongX ? LC_DEVICE_X_TO_USER : LC_DEVICE_Y_TO_USER, &request);
  const u64 bits = LastResult();
  f64 value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline i64 UserToDevice(cCanvas* canvas, bool alongX, f64 value) {
  PlotRequest request;
  request.plot = canvas->Plot();
  request.device = reinterpret_cast<u64>(&value);
  Issue(alongX ? LC_USER_X_TO_DEVICE : LC_USER_Y_TO_DEVICE, &request);
  return static_cast<i64>(LastResult());
}

}  // namespace window_test
