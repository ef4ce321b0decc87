// The plot's read-out texts: the mouse position and the cursors, in the units of the plot's
// axes. ppm values get their difference in Hz when a reference frequency is known; time axes
// without a unit text are scaled to ms or us; the user values of logarithmic, inverse and
// square axes are turned back into data values. Each text lives in a buffer of the plot until
// the next call of its kind.
#include <cstdio>
#include <limits>

#include "graphics/plot.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/strings.h"
#include "runtime/integer_rounding.h"
#include "runtime/special_reals.h"

namespace {

constexpr u64 kHzCapacity = 50;

// Time values without a unit text: us below a millisecond, ms below a second, else s.
const char* ScaleTime(f64* t) {
  const f64 magnitude = rAbs(*t);
  if (magnitude < 0.001) {
    *t *= 1e6;
    return "us";
  }
  if (magnitude < 1.0) {
    *t *= 1000.0;
    return "ms";
  }
  return "s";
}

}  // namespace

char* cPlot::Buffer(char** slot) {
  if (!*slot) *slot = NewStringA(kReadoutCapacity, 0);
  return *slot;
}

u32 cPlot::FirstAxisScale() const { return axes && axes->first ? axes->first->Scale() : 0; }

u32 cPlot::SecondAxisScale() const { return axes && axes->second ? axes->second->Scale() : 0; }

// The point of the x array whose interval between midpoints holds x: 0 left of the first
// midpoint, the last one beyond the last midpoint.
u64 cPlot::NearestPointIndex(f64 x) {
  if (!trace) return VO_ALL;
  if (!trace->xArray) trace->xArray = trace->firstArray;
  const cGwArr* array = trace->xArray;
  if (!array || !array->values || array->count == 0) return VO_ALL;
  const f64* v = array->values;
  const u64 last = array->count - 1;
  const bool increasing = v[last] > v[0];
  for (u64 i = 1; i <= last; ++i) {
    const f64 middle = (v[i - 1] + v[i]) / 2;
    if (increasing ? middle > x : x > middle) return i - 1;
  }
  return last;
}

char* cPlot::PositionText(i64 X, i64 Y) {
  cVoGw* w = window;
  if (!w || !trace) return nullptr;
  i64 fx, fy;
  w->DeviceToFixed(X, Y, &fx, &fy);
  lastFixedX = fx;
  lastFixedY = fy;
  char* text = Buffer(&positionText);
  f64 x = w->FixedToUserX(fx, false);
  f64 y = w->FixedToUserY(fy, false);
  if (!trace->xArray) return nullptr;  // nothing drawn yet

  if (plotFlags & PLOT_CONCATENATED) {
    // Blocks side by side: which block, and the x value inside it. Blocks without width
    // leave the whole value in block 0.
    const f64 W = trace->xArray->maximum;
    i64 block = 0;
    f64 xr = x;
    if (W > 0.0 && !rIsNAN(W)) {
      const i64 b = iFloor(x / W);
      if (b != std::numeric_limits<i64>::min()) {
        block = b;
        xr = x - static_cast<f64>(b) * W;
      }
    }
    const u64 point = NearestPointIndex(xr);
    const vo::DisplayAxis axis = XDisplay();
    const char* unit;
    if (axis.HasUnit()) {
      xr = axis.Shown(xr);
      unit = axis.unit;
    } else {
      unit = ScaleTime(&xr);
    }
    char hz[kHzCapacity] = "";
    if (axis.ShowsHertz(referenceFrequency))
      SprintfToBufferA(hz, kHzCapacity, " = %.1f [Hz]", xr * referenceFrequency);
    SprintfToBufferA(text, kReadoutCapacity, "block = %lli; x = %.3f [%s]%s, y = %.3f, fx = %.3g, Point %llu",
                     block + 1, xr, unit, hz, y, 1000.0 * x, point);
    return text;
  }

  const u64 point = NearestPointIndex(x);
  const vo::DisplayAxis axis = XDisplay();
  const char* unit;
  if (axis.HasUnit()) {
    x = axis.Shown(x);
    unit = axis.unit;
  } else if (FirstAxisScale() == 0) {
    unit = ScaleTime(&x);
  } else {
    unit = "s";
  }
  x = vo::AxisValue(FirstAxisScale(), x);
  y = vo::AxisValue(SecondAxisScale(), y);
  char hz[kHzCapacity] = "";
  if (axis.ShowsHertz(referenceFrequency))
    std::snprintf(hz, sizeof hz, " = %.3f [Hz]", x * referenceFrequency);
  switch (plotType) {
    case PLOT_TYPE_RELAXATION:
      std::snprintf(text, kReadoutCapacity, "T = %.3e [s], r = %.3e [1/s], w = %.3g", x, 1.0 / x, y);
      break;
    case PLOT_TYPE_RELAXATION_FIELD:
      std::snprintf(text, kReadoutCapacity, "Brlx = %.3e [MHz], rate = %.3e [1/s], T = %.3e [s]", x, y, 1.0 / y);
      break;
    default:
      std::snprintf(text, kReadoutCapacity, "x = %.3g [%s]%s, y = %.3g, Point %llu", x, unit, hz, y,
                    static_cast<unsigned long long>(point));
  }
  return text;
}

// Cursors on the x data. Without a unit text two cursors below 1 in magnitude read in ms,
// anything else (one cursor included) in s.
char* cPlot::CursorTextX(f64 c1, f64 c2) {
  char* text = Buffer(&cursorXText);
  const vo::DisplayAxis axis = XDisplay();
  const char* unit;
  if (axis.HasUnit()) {
    c1 = axis.Shown(c1);
    c2 = axis.Shown(c2);
    unit = axis.unit;
  } else if (rAbs(c1) < 1.0 && rAbs(c2) < 1.0) {
    c1 *= 1000.0;
    c2 *= 1000.0;
    unit = "ms";
  } else {
    unit = "s";
  }
  c1 = vo::AxisValue(FirstAxisScale(), c1);
  c2 = vo::AxisValue(FirstAxisScale(), c2);
  if (rIsNAN(c2)) {
    std::snprintf(text, kReadoutCapacity, "c: %.4g [%s]", c1, unit);
    return text;
  }
  char hz[kHzCapacity] = "";
  if (axis.ShowsHertz(referenceFrequency))
    std::snprintf(hz, sizeof hz, " = %.1f [Hz]", (c1 - c2) * referenceFrequency);
  std::snprintf(text, kReadoutCapacity, "c1: %.3f, c2: %.3f, c1-c2: %.3f [%s]%s", c1, c2, c1 - c2, unit, hz);
  return text;
}

// Cursors on the second axis, in the plot's unit text as it stands. A plot without a unit
// text shows the bare values.
char* cPlot::CursorTextY(f64 c1, f64 c2) {
  char* text = Buffer(&cursorYText);
  c1 = vo::AxisValue(SecondAxisScale(), c1);
  c2 = vo::AxisValue(SecondAxisScale(), c2);
  const bool unit = XDisplay().HasUnit();
  if (rIsNAN(c2)) {
    if (unit) std::snprintf(text, kReadoutCapacity, "c: %.3f [%s]", c1, unitText);
    else std::snprintf(text, kReadoutCapacity, "c: %.3f", c1);
    return text;
  }
  if (unit)
    std::snprintf(text, kReadoutCapacity, "c1: %.3f, c2: %.3f, c1-c2: %.3f [%s]", c1, c2, c1 - c2, unitText);
  else std::snprintf(text, kReadoutCapacity, "c1: %.3f, c2: %.3f, c1-c2: %.3f", c1, c2, c1 - c2);
  return text;
}
