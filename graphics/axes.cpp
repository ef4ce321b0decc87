// Axes: the axis line, tick marks with their labels, and the decade grids of logarithmic
// axes.
#include "graphics/axes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/cmath_names.h"
#include "runtime/integer_rounding.h"
#include "scalar/powers_roots.h"
#include "runtime/special_reals.h"

namespace {

constexpr i64 kTickLength = 512;  // fixed units
// A linear axis carries at most eleven ticks; the bound only ends a walk whose sums stopped
// moving (an origin many magnitudes larger than the range).
constexpr int kMaxTicks = 1000;
// Fixed and device positions are kept within this bound before tick lengths and label offsets
// are added to them; anything beyond lies far outside the frame.
constexpr i64 kFixedBound = i64{1} << 40;

i64 ClampFixed(i64 v) { return v < -kFixedBound ? -kFixedBound : (v > kFixedBound ? kFixedBound : v); }

bool IsFinite(f64 v) { return !rIsNAN(v); }

struct TickLengths {
  i64 before;  // above a horizontal axis, right of a vertical one
  i64 after;   // below a horizontal axis, left of a vertical one
};

TickLengths LengthsOf(u32 style) {
  switch (style & AXIS_TICKS_MASK) {
    case AXIS_TICKS_BELOW_LEFT:
      return {0, kTickLength};
    case AXIS_TICKS_ABOVE_RIGHT:
      return {kTickLength, 0};
    case AXIS_TICKS_BOTH:
      return {kTickLength, kTickLength};
    default:
      return {0, 0};
  }
}

// Decades as powers of ten; the inverse and square axes label the data value of the tick.
void FormatLabel(char* label, std::size_t size, f64 v, u32 scale) {
  if (scale == AXIS_LOGARITHMIC) std::snprintf(label, size, "10^%.0f", v);
  else std::snprintf(label, size, "%g", vo::AxisValue(scale, v));
}

// One grid line at user position `at` across the other direction's whole view.
void GridLine(cVoGw* w, bool alongX, f64 at) {
  if (alongX) w->LineUser(at, w->userYOrigin, at, w->userYOrigin + w->userYRange);
  else w->LineUser(w->userXOrigin, at, w->userXOrigin + w->userXRange, at);
}

// Decade grid from 1e-6 to 1e6 whatever the view: grey at each power of ten, light green
// at 2 to 19 times it. The values from 11 to 19 times a decade fall inside the next one and
// thicken its lower part.
void DecadeGrid(cVoGw* w, bool alongX) {
  w->SetLineStyle(COLOUR_GREY, 1, 0, 0);
  GridLine(w, alongX, -6.0);
  for (i32 decade = -6; decade < 6; ++decade) {
    const f64 first = rMultiplyByRadixToExponent(1.0, decade, 10);
    w->SetLineStyle(COLOUR_LIGHT_GREEN, 1, 0, 0);
    for (int k = 2; k <= 19; ++k) GridLine(w, alongX, c_Log10(k * first));
    w->SetLineStyle(COLOUR_GREY, 1, 0, 0);
    GridLine(w, alongX, c_Log10(10.0 * first));
  }
}

// ---- Labels of a turned frame ---------------------------------------------------------------
// The frame turns a quarter, the text does not: on the device a label of a turned axis reaches
// across the axis line by its width (or height), not along it. Such labels are laid out in
// device units: centred on their tick, beyond its mark, on the side the style names when the
// label fits inside the device there and on the other side when it does not (the projection's
// block axis lies close to the canvas edge, where its labels have no room).

// Drivers that cannot measure text (an SVG file answers 0) get an estimate from the font
// size: a little more than the advance of a digit in the common sans and serif faces.
constexpr f64 kEstimatedCharWidth = 0.65;

i64 LabelWidth(cVoGw* w, const char* label) {
  const i64 measured = ClampFixed(w->DeviceTextWidth(label));
  if (measured > 0) return measured;
  const f64 em = static_cast<f64>(w->state.fontSize);
  return static_cast<i64>(static_cast<f64>(std::strlen(label)) * em * kEstimatedCharWidth + 0.5);
}

// The low end of a box of the given extent, moved as little as needed to lie within 0..size.
i64 WithinDevice(i64 low, i64 extent, i64 size) { return std::max<i64>(0, std::min(low, size - extent)); }

struct TurnedTick {
  bool lineUpDevice;  // the axis line runs up or down the device: a horizontal axis of the frame
  i64 x, y;           // device point of the tick on the axis line
  i64 lowEnd;         // device coordinates across the line that the tick's mark reaches
  i64 highEnd;
  bool preferHigh;    // the style's side of the line is the high one (right of it, or below)
};

// A tick at fixed position `at` along the axis that crosses the other one at `crossing`; its
// mark reaches `before` fixed units towards the frame's positive side and `after` the other
// way, and the style puts the label before or after the line.
TurnedTick TurnedTickAt(const cVoGw* w, bool horizontal, i64 at, i64 crossing, i64 before, i64 after,
                        bool labelBefore) {
  auto device = [&](i64 across, i64* X, i64* Y) {
    w->FixedToDevice(horizontal ? at : across, horizontal ? across : at, X, Y);
    *X = ClampFixed(*X);
    *Y = ClampFixed(*Y);
  };
  TurnedTick tick{};
  tick.lineUpDevice = horizontal;
  device(crossing, &tick.x, &tick.y);
  i64 X1, Y1, X2, Y2;
  device(crossing + before, &X1, &Y1);
  device(crossing - after, &X2, &Y2);
  const i64 a = horizontal ? X1 : Y1, b = horizontal ? X2 : Y2;
  tick.lowEnd = std::min(a, b);
  tick.highEnd = std::max(a, b);
  // Rotation A turns the frame's positive directions towards the device's low coordinates
  // (left and up), rotation B towards its high ones.
  tick.preferHigh = (w->frameFlags & GW_ROTATION_A) ? !labelBefore : labelBefore;
  return tick;
}

void TurnedLabel(cVoGw* w, const TurnedTick& tick, const char* label) {
  const i64 width = LabelWidth(w, label), height = ClampFixed(w->DeviceTextHeight());
  const i64 gap = height / 4;
  const i64 across = tick.lineUpDevice ? width : height;
  const i64 acrossSize = tick.lineUpDevice ? w->deviceWidth : w->deviceHeight;
  const i64 high = tick.highEnd + gap, low = tick.lowEnd - gap - across;
  const auto fits = [&](i64 start) { return start >= 0 && start + across <= acrossSize; };
  i64 start = tick.preferHigh ? high : low;
  const i64 other = tick.preferHigh ? low : high;
  if (!fits(start) && fits(other)) start = other;
  // Along the line the label stays centred on its tick unless that would cut it at an end.
  if (tick.lineUpDevice) {
    const i64 top = WithinDevice(tick.y - height / 2, height, w->deviceHeight);
    w->TextAtDevice(start, top + height, label);
  } else {
    const i64 left = WithinDevice(tick.x - width / 2, width, w->deviceWidth);
    w->TextAtDevice(left, start + height, label);
  }
}

}  // namespace

namespace vo {

f64 AxisTickStep(f64 range, bool logarithmic) {
  if (range == 0.0 || !IsFinite(range)) return kNaN;
  i32 e = 0;
  const f64 m = rMantissaAndExponent(range, &e, 10);
  if (logarithmic && e <= 0) return 1.0;
  if (m < 2.0) return rMultiplyByRadixToExponent(2.0, e - 1, 10);
  if (m < 5.0) return rMultiplyByRadixToExponent(5.0, e - 1, 10);
  return rMultiplyByRadixToExponent(1.0, e, 10);
}

f64 AxisCoordinate(u32 scale, f64 value) {
  switch (scale) {
    case AXIS_LOGARITHMIC: return value > 0.0 ? c_Log10(value) : kNaN;
    case AXIS_INVERSE: return value != 0.0 ? -1.0 / value : kNaN;
    case AXIS_SQUARE: return value * rAbs(value);
    default: return value;
  }
}

f64 AxisValue(u32 scale, f64 coordinate) {
  switch (scale) {
    case AXIS_LOGARITHMIC: return rPow(10.0, coordinate);
    case AXIS_INVERSE: return coordinate != 0.0 ? -1.0 / coordinate : kNaN;
    case AXIS_SQUARE: return coordinate >= 0.0 ? rSqrt(coordinate) : -rSqrt(-coordinate);
    default: return coordinate;
  }
}

}  // namespace vo

// ---- cAxis ---------------------------------------------------------------------------------

cAxis::cAxis(u32 axisStyle, cVoGw* axisWindow)
    : cGrob(0, 0), style(axisStyle), lineWidth(1), word3(1), colour(COLOUR_BLACK), spare{0, 0, 0} {
  window = axisWindow;
}

cAxis::~cAxis() = default;

void cAxis::DrawBefore(cVoGw* w, u32) {
  const u32 orientation = style & AXIS_ORIENTATION_MASK;
  const u32 scale = Scale();
  if (orientation > AXIS_VERTICAL || scale > AXIS_SQUARE) return;
  const bool horizontal = orientation == AXIS_HORIZONTAL;
  const bool logarithmic = IsLogarithmic();

  w->SetLineStyle(colour, logarithmic ? 2 : lineWidth, 0, 0);
  const f64 u = horizontal ? w->userXRange : w->userYRange;
  const f64 o = horizontal ? w->userXOrigin : w->userYOrigin;
  const f64 s = horizontal ? w->xScale : w->yScale;
  if (horizontal) w->LineUser(o, 0.0, o + u, 0.0);
  else w->LineUser(0.0, o, 0.0, o + u);
  if (!(style & AXIS_TICKS_MASK)) return;

  // A range or origin that is not finite has no ticks to walk.
  const f64 step = vo::AxisTickStep(u, logarithmic);
  if (!IsFinite(o) || !IsFinite(s) || !IsFinite(step)) return;
  const f64 r = rFmod(o, step);
  const f64 offset = o >= 0.0 ? (r == 0.0 ? 0.0 : step - rAbs(r)) : rAbs(r);
  const f64 end = o + u;

  const TickLengths length = LengthsOf(style);
  const bool marks = !logarithmic || !(style & AXIS_DECADE_GRID);
  const i64 crossing =
      ClampFixed(horizontal ? w->UserToFixedY(0.0, true) : w->UserToFixedX(0.0, true));
  // A vertical axis with marks on the left only has its labels on the right.
  const bool labelBefore = !horizontal && (style & AXIS_TICKS_BELOW_LEFT);
  const bool turned = (w->frameFlags & (GW_ROTATION_A | GW_ROTATION_B)) != 0;
  w->SendFont();
  char label[50];
  for (int k = 0; k < kMaxTicks; ++k) {
    const f64 along = static_cast<f64>(k) * step;
    const f64 v = o + offset + along;
    if (!(v <= end)) break;
    if (rAbs(v) <= step * 1e-6) continue;  // the tick at zero sits on the other axis
    const i64 at = ClampFixed(iRealRoundToQlong((offset + along) * s, nullptr));
    if (marks) {
      if (horizontal) w->LineFixed(at, crossing + length.before, at, crossing - length.after);
      else w->LineFixed(crossing - length.after, at, crossing + length.before, at);
    }
    FormatLabel(label, sizeof label, v, scale);
    if (turned) {
      const TurnedTick tick = TurnedTickAt(w, horizontal, at, crossing, marks ? length.before : 0,
                                           marks ? length.after : 0, labelBefore);
      TurnedLabel(w, tick, label);
    } else if (horizontal) {
      const i64 x = logarithmic ? at : at - w->TextWidth(label) / 2;
      w->Text(x, crossing - length.after - w->TextHeight(), label);
    } else {
      const i64 x = labelBefore ? crossing : crossing - w->TextWidth(label);
      const bool onTick = (style & AXIS_TICKS_BOTH) || (logarithmic && (style & AXIS_DECADE_GRID));
      w->Text(x, onTick ? at : at - w->TextHeight() / 2, label);
    }
  }
}

// ---- cAxes ---------------------------------------------------------------------------------

cAxes::cAxes(u32 styleWord, cVoGw* axesWindow) : cGrob(0, 0) {
  first = new cAxis(0, axesWindow);
  AddChild(first);
  second = new cAxis(0, axesWindow);
  AddChild(second);
  SetAxisStyles(styleWord);
  window = axesWindow;
}

cAxes::~cAxes() = default;

void cAxes::SetAxisStyles(u32 styleWord) {
  first->style = styleWord & 0xFFFF;
  second->style = styleWord >> 16;
}

void cAxes::DrawBefore(cVoGw* w, u32) {
  const u32 grid = AXIS_DECADE_GRID | AXIS_LOGARITHMIC;
  if ((first->style & (AXIS_DECADE_GRID | AXIS_SCALE_MASK)) == grid) DecadeGrid(w, true);
  if ((second->style & (AXIS_DECADE_GRID | AXIS_SCALE_MASK)) == grid) DecadeGrid(w, false);
}
