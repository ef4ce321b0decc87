// Axes: the axis line, tick marks with their labels, and the decade grids of logarithmic
// axes.
#include "graphics/axes.h"

#include <cstdio>

#include "runtime/cmath_names.h"
#include "runtime/integer_rounding.h"
#include "scalar/powers_roots.h"
#include "runtime/special_reals.h"

namespace {

constexpr i64 kTickLength = 512;  // fixed units
// A linear axis carries at most eleven ticks; the bound only ends a walk whose sums stopped
// moving (an origin many magnitudes larger than the range).
constexpr int kMaxTicks = 1000;
// Fixed positions are kept within this bound before tick lengths and label offsets are added
// to them; anything beyond lies far outside the frame.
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
  w->SendFont();
  char label[50];
  for (int k = 0; k < kMaxTicks; ++k) {
    const f64 along = static_cast<f64>(k) * step;
    const f64 v = o + offset + along;
    if (!(v <= end)) break;
    if (rAbs(v) <= step * 1e-6) continue;  // the tick at zero sits on the other axis
    const i64 at = ClampFixed(iRealRoundToQlong((offset + along) * s, nullptr));
    FormatLabel(label, sizeof label, v, scale);
    if (horizontal) {
      if (marks) w->LineFixed(at, crossing + length.before, at, crossing - length.after);
      const i64 x = logarithmic ? at : at - w->TextWidth(label) / 2;
      w->Text(x, crossing - length.after - w->TextHeight(), label);
    } else {
      if (marks) w->LineFixed(crossing - length.after, at, crossing + length.before, at);
      const i64 x = (style & AXIS_TICKS_BELOW_LEFT) ? crossing : crossing - w->TextWidth(label);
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
