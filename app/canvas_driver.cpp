// The graphics driver through which the library draws the canvases' plots: each operation of
// the driver protocol becomes a toolkit drawing call on the canvas the device handle names.
#include "app/canvas_driver.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>

#include "app/canvas.h"
#include "app/desktop_widgets.h"
#include "graphics/graphics_driver.h"

namespace {

// The window system takes coordinates as 16-bit numbers: a zoomed plot sends points far off
// the canvas, which would wrap around. Everything is cut to the canvas widened by this margin.
constexpr i64 kMargin = 8192;
// Lines wider than this are not what any plot asks for.
constexpr i64 kWidestLine = 64;

struct Area {
  i64 left, top, right, bottom;
  bool Contains(i64 x, i64 y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  i64 ClampX(i64 x) const { return std::clamp(x, left, right); }
  i64 ClampY(i64 y) const { return std::clamp(y, top, bottom); }
};

Area DrawableArea(const cCanvas* canvas) {
  return {-kMargin, -kMargin, canvas->w() + kMargin, canvas->h() + kMargin};
}

// Cuts the segment to the area (parametric clipping against the four edges); false when no
// part of it lies inside.
bool ClipSegment(const Area& area, i64* x1, i64* y1, i64* x2, i64* y2) {
  if (area.Contains(*x1, *y1) && area.Contains(*x2, *y2)) return true;  // the strokes of a curve
  const f64 dx = static_cast<f64>(*x2 - *x1), dy = static_cast<f64>(*y2 - *y1);
  const f64 p[4] = {-dx, dx, -dy, dy};
  const f64 q[4] = {static_cast<f64>(*x1 - area.left), static_cast<f64>(area.right - *x1),
                    static_cast<f64>(*y1 - area.top), static_cast<f64>(area.bottom - *y1)};
  f64 enter = 0.0, leave = 1.0;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;  // parallel to this edge and outside it
      continue;
    }
    const f64 t = q[i] / p[i];
    if (p[i] < 0.0)
      enter = std::max(enter, t);
    else
      leave = std::min(leave, t);
  }
  if (enter > leave) return false;
  const i64 ax = *x1, ay = *y1;
  if (leave < 1.0) {
    *x2 = ax + std::llround(leave * dx);
    *y2 = ay + std::llround(leave * dy);
  }
  if (enter > 0.0) {
    *x1 = ax + std::llround(enter * dx);
    *y1 = ay + std::llround(enter * dy);
  }
  return true;
}

// Colour words are 0xRRGGBB00.
void SetColour(u64 word) {
  fl_color(static_cast<uchar>(word >> 24), static_cast<uchar>(word >> 16), static_cast<uchar>(word >> 8));
}

// A width of 1 is the window system's own thin line, which is drawn much faster.
void SetLineStyle(u32 style, i64 width) {
  const int pixels = static_cast<int>(std::clamp<i64>(width, 0, kWidestLine));
  fl_line_style(style == 0 ? FL_SOLID : FL_DASH, pixels <= 1 ? 0 : pixels);
}

void SetFontSize(u32 size) { fl_font(fl_font(), static_cast<Fl_Fontsize>(std::clamp<u32>(size, 1, 512))); }

// The rectangle operations name two opposite corners: (a, b) the bottom left, (c, d) the top
// right. Corners the other way round make no rectangle.
void Rectangle(const cCanvas* canvas, i64 a, i64 b, i64 c, i64 d, bool filled) {
  if (c <= a || b <= d) return;
  const Area area = DrawableArea(canvas);
  const i64 left = area.ClampX(a), right = area.ClampX(c), top = area.ClampY(d), bottom = area.ClampY(b);
  const int x = static_cast<int>(left), y = static_cast<int>(top);
  const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
  if (filled)
    fl_rectf(x, y, w, h);
  else
    fl_rect(x, y, w, h);
}

u64 SignExtended(i64 value) { return static_cast<u64>(static_cast<i64>(static_cast<i32>(value))); }

// While the canvas draws its picture it is already the target; otherwise the drawing goes to
// the canvas's window. A canvas that is not on the screen has nothing to draw on: false.
bool MakeTarget(cCanvas* canvas) {
  if (Fl_Window::current() == canvas) return true;
  if (!canvas->shown()) return false;
  canvas->make_current();
  return true;
}

}  // namespace

u64 DrawOnCanvas(u64 device, u32 operation, i64 a, i64 b, i64 c, i64 d, void* state) {
  if (device == 0) return 0;
  cCanvas* canvas = FindCanvas(*reinterpret_cast<const u64*>(device));
  if (!canvas) return 0;
  // The coordinates travel as 32-bit numbers.
  a = static_cast<i32>(a), b = static_cast<i32>(b), c = static_cast<i32>(c), d = static_cast<i32>(d);
  const auto* graphics = static_cast<const GraphicsState*>(state);
  switch (operation) {
    case DRV_DEVICE_HEIGHT: return SignExtended(canvas->h());
    case DRV_DEVICE_WIDTH: return SignExtended(canvas->w());
    default: break;
  }
  if (!MakeTarget(canvas)) return 0;
  switch (operation) {
    case DRV_TEXT_HEIGHT: return SignExtended(fl_size());
    case DRV_TEXT_WIDTH: {
      const char* text = static_cast<const char*>(state);
      return text ? SignExtended(static_cast<i64>(fl_width(text))) : 0;
    }
    case DRV_APPLY_STATE:
      if (!graphics) break;
      SetColour(graphics->lineColour);
      SetLineStyle(graphics->lineStyle, graphics->lineWidth);
      SetFontSize(graphics->fontSize);
      break;
    case DRV_FONT:
      if (graphics) SetFontSize(graphics->fontSize);
      break;
    case DRV_FILL_STYLE: SetColour(static_cast<u64>(a)); break;
    case DRV_LINE_STYLE:
      SetColour(static_cast<u64>(a));
      SetLineStyle(static_cast<u32>(c), b);
      break;
    case DRV_POINT:
      if (DrawableArea(canvas).Contains(a, b)) fl_point(static_cast<int>(a), static_cast<int>(b));
      break;
    case DRV_LINE:
      if (ClipSegment(DrawableArea(canvas), &a, &b, &c, &d))
        fl_line(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
      break;
    case DRV_FILL_RECT: Rectangle(canvas, a, b, c, d, true); break;
    case DRV_FRAME_RECT: Rectangle(canvas, a, b, c, d, false); break;
    case DRV_TEXT: {
      const char* text = static_cast<const char*>(state);
      SetColour(static_cast<u64>(d));
      if (text && DrawableArea(canvas).Contains(a, b)) fl_draw(text, static_cast<int>(a), static_cast<int>(b));
      break;
    }
    default: break;  // paths and unknown operations draw nothing
  }
  return 0;
}
