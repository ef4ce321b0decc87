// Drawing a data trace: the three layouts, the colours of stacked blocks and the curve
// routine with its column reduction.
//
// A dense curve (a spectrum of many thousand points, a whole experiment side by side) costs
// one vertical stroke per device column: the points in view are read once and each column's
// stroke spans their minimum and maximum, widened to meet its neighbour so the trace has no
// gaps. Points outside the x window are found by a scan from each end and never sent.
#include <limits>

#include "graphics/plot.h"
#include "graphics/trace.h"
#include "realarray/grids.h"
#include "runtime/cmath_names.h"
#include "runtime/integer_rounding.h"
#include "runtime/special_reals.h"

namespace {

constexpr i64 kInvalidI64 = std::numeric_limits<i64>::min();
// Column positions beyond 2^52 carry no integer precision; keeping them below it keeps the
// column arithmetic inside 64 bits.
constexpr i64 kColumnBound = i64{1} << 52;

bool IsFinite(f64 v) { return !vo::IsNaN(v); }

i64 ClampColumn(i64 c) { return c < -kColumnBound ? -kColumnBound : (c > kColumnBound ? kColumnBound : c); }

// A fixed y value as the stroke takes it: 32 bits, saturated rather than wrapped.
i64 StrokeY(const cVoGw* w, f64 v) {
  const i64 f = w->UserToFixedY(v, true);
  constexpr i64 lo = std::numeric_limits<i32>::min(), hi = std::numeric_limits<i32>::max();
  return f < lo ? lo : (f > hi ? hi : f);
}

// The fixed x of device column c along the axis on which user x runs.
i64 ColumnFixedX(const cVoGw* w, u32 plotFlags, i64 D, i64 c) {
  i64 fx = 0;
  if (plotFlags & PLOT_ROTATED_A) w->DeviceToFixed(0, D - c, &fx, nullptr);
  else if (plotFlags & PLOT_ROTATED_B) w->DeviceToFixed(0, c, &fx, nullptr);
  else fx = w->DeviceToFixedX(c);
  return fx;
}

// The part of a curve that lies in the visible x window and the device columns it covers.
struct CurveView {
  i64 i0, i1;  // first and last point drawn
  i64 m;       // points in view
  i64 c0, c1;  // first and last column
  i64 P;       // columns
  i64 A;       // accumulator of the point-to-column distribution
};

// False when nothing of the curve is in view. The data decide the direction: the x array's
// stored direction is not consulted.
bool FindView(const cVoGw* w, i64 count, const f64* X, f64 vx0, f64 vx1, i64 D, CurveView* view) {
  i64 i0 = 0, i1 = count - 1;
  const bool rising = !(X[count - 1] <= X[0]);
  if (rising) {
    if (vx1 <= X[0] || X[count - 1] < vx0) return false;
    for (i64 i = 1; i < count; ++i)
      if (X[i] >= vx0) {
        i0 = i - 1;
        break;
      }
    for (i64 i = count - 2; i > i0; --i)
      if (X[i] <= vx1) {
        i1 = i + 1;
        break;
      }
  } else {
    if (X[0] < vx0 || vx1 <= X[count - 1]) return false;
    for (i64 i = 1; i < count; ++i)
      if (X[i] <= vx1) {
        i0 = i - 1;
        break;
      }
    for (i64 i = count - 2; i > i0; --i)
      if (X[i] >= vx0) {
        i1 = i + 1;
        break;
      }
  }
  const i64 m = i1 - i0 + 1;
  auto column = [&](f64 x) {
    return ((x - w->userXOrigin) * w->xScale + static_cast<f64>(w->frameXOffset)) * static_cast<f64>(D) / 32768.0;
  };
  f64 fraction = 0.0;
  i64 c0 = iFloorFrac(column(X[i0]), &fraction);
  i64 c1 = iCeil(column(X[i1]));
  if (c0 == kInvalidI64 || c1 == kInvalidI64) return false;
  c0 = ClampColumn(c0);
  c1 = ClampColumn(c1);
  if (rising ? (c1 < 0 || c0 > D) : (c0 < 0 || c1 > D)) return false;
  const i64 P = (c1 > c0 ? c1 - c0 : c0 - c1) + 1;
  *view = CurveView{i0, i1, m, c0, c1, P, static_cast<i64>(fraction * static_cast<f64>(m))};
  return true;
}

// One stroke per column from c0 toward c1 (that column is not drawn). Each column takes its
// share of the points: one, then one more for each step of the accumulator A by P below m - P,
// while points remain. Values that are not finite are passed over, and a column that has none
// draws nothing, so the next stroke meets the last one across the gap. The points of a column
// are read once, several at a time.
void DrawColumns(cVoGw* w, u32 plotFlags, i64 D, const f64* Y, CurveView v) {
  const i64 step = v.c1 >= v.c0 ? 1 : -1;
  i64 i = v.i0, A = v.A;
  f64 previousLo = 0.0, previousHi = 0.0;
  bool havePrevious = false;
  for (i64 c = v.c0; c != v.c1; c += step) {
    if (i > v.i1) break;  // the points in view ran out before the last column
    const i64 more = A < v.m - v.P ? (v.m - v.P - A + v.P - 1) / v.P : 0;
    A = (A + more * v.P + v.P) % v.m;
    const i64 from = i, taken = 1 + (more < v.i1 - from ? more : v.i1 - from);
    i = from + taken;
    i64 first = from;
    while (first < i && !IsFinite(Y[first])) ++first;
    if (first == i) continue;
    f64 lo = 0.0, hi = 0.0;
    vo::ValueExtremes(Y + first + 1, static_cast<u64>(i - first - 1), Y[first], false, &lo, &hi);
    if (havePrevious) {
      if (lo > previousHi) lo = previousHi;
      if (previousLo > hi) hi = previousLo;
    }
    const i64 fx = ColumnFixedX(w, plotFlags, D, c);
    w->LineFixed(fx, StrokeY(w, lo), fx, StrokeY(w, hi));
    previousLo = lo;
    previousHi = hi;
    havePrevious = true;
  }
}

// Every point in view as a polyline with markers. Points whose x or y is not finite are
// skipped: the next finite point connects to the last one.
void DrawPoints(cVoGw* w, u32 arrayFlags, const f64* X, const f64* Y, CurveView v, f64 vx0, f64 vx1, f64 vy0,
                f64 vy1, u32 markerShape, u32 markerSize) {
  const bool markers =
      !(arrayFlags & ARRAY_NO_MARKERS) && ((arrayFlags & ARRAY_ALWAYS_MARKERS) || v.m <= 128);
  const bool lines = !(arrayFlags & ARRAY_NO_LINES);
  bool havePrevious = false;
  f64 px = 0.0, py = 0.0;
  for (i64 i = v.i0; i <= v.i1; ++i) {
    const f64 x = X[i], y = Y[i];
    if (!IsFinite(x) || !IsFinite(y)) continue;
    if (havePrevious && lines) {
      const bool bothBelow = py < vy0 && y < vy0;
      const bool bothAbove = py >= vy1 && y >= vy1;
      if (!bothBelow && !bothAbove) w->LineUser(px, py, x, y);
    }
    if (markers && vx0 <= x && x < vx1 && vy0 <= y && y < vy1) w->MarkerUser(x, y, markerShape, markerSize);
    px = x;
    py = y;
    havePrevious = true;
  }
}

}  // namespace

namespace vo {

u32 BlockColour(u64 n, u64 b) {
  constexpr u32 top = 180;
  const f64 g = RArrGridValue(b, GRID_LIN, n + 1, 0.0, 6.0);
  f64 f = 0.0;
  const i64 k = iFloorFrac(g, &f);
  const u32 a = static_cast<u32>(iRealRoundToLong(top * c_Sqrt(f), nullptr));
  const u32 c = static_cast<u32>(iRealRoundToLong(top * c_Sqrt(1.0 - f), nullptr));
  u32 red = 0, green = 0, blue = 0;
  switch (k) {
    case 0: red = top; green = a; break;
    case 1: red = c; green = top; break;
    case 2: green = top; blue = a; break;
    case 3: green = c; blue = top; break;
    case 4: red = a; blue = top; break;
    case 5: red = top; blue = c; break;
    default: return COLOUR_BLACK;
  }
  return ((red * 256 + green) * 256 + blue) * 256;
}

void DrawCurve(cVoGw* w, u32 plotFlags, u32 arrayFlags, u64 count, const f64* x, const f64* y, u32 colour,
               u32 lineWidth, u32 markerShape, u32 markerSize) {
  if (!w || !x || !y || count == 0 || count > static_cast<u64>(std::numeric_limits<i64>::max())) return;
  w->SetLineStyle(colour, lineWidth, 0, 0);
  f64 vx0 = w->FixedToUserX(0, true), vx1 = w->FixedToUserX(kFixedFull, true);
  const f64 vy0 = w->FixedToUserY(0, true), vy1 = w->FixedToUserY(kFixedFull, true);
  // Side by side, each block is clipped in its own x values.
  if (plotFlags & PLOT_CONCATENATED) {
    vx0 = 0.0;
    vx1 = static_cast<f64>(w->frameXSize - w->frameXOffset) / w->xScale;
  }
  const i64 D = (plotFlags & (PLOT_ROTATED_A | PLOT_ROTATED_B)) ? w->deviceHeight : w->deviceWidth;
  const i64 n = static_cast<i64>(count);
  CurveView view{0, n - 1, n, 0, D - 1, D, 0};
  const bool everyPoint = plotFlags & PLOT_EVERY_POINT;
  if (!everyPoint && !FindView(w, n, x, vx0, vx1, D, &view)) return;
  // At least 1.25 points per column: strokes instead of a polyline.
  if (!everyPoint && 5 * view.P <= 4 * view.m) DrawColumns(w, plotFlags, D, y, view);
  else DrawPoints(w, arrayFlags, x, y, view, vx0, vx1, vy0, vy1, markerShape, markerSize);
}

}  // namespace vo

// ---- cGwData: layouts ----------------------------------------------------------------------

void cGwData::DrawArray(cVoGw* given, u32 plotFlags, const cGwArr* x, const cGwArr* y) {
  cVoGw* w = WindowOr(given);
  if (!w || !x || !y) return;
  // A y array longer than its x array is drawn as far as x values exist.
  const u64 n = x->count < y->count ? x->count : y->count;
  vo::DrawCurve(w, plotFlags, y->flags, n, x->values, y->values, y->colour, y->lineWidth, y->markerShape,
                y->markerSize);
}

void cGwData::DrawBefore(cVoGw* given, u32) {
  cVoGw* w = WindowOr(given);
  if (!w || !w->CanDraw() || !plot || !firstArray || !firstArray->next) return;
  w->frameXOffset = 0;
  w->frameXSize = kFixedFull;
  w->frameYOffset = 0;
  w->frameYSize = kFixedFull;
  xArray = firstArray;
  xArray->flags |= ARRAY_HIDDEN;  // the x array is never drawn as a curve

  const u32 pf = plot->plotFlags;
  if ((pf & PLOT_CURVES) || ((pf & PLOT_BLOCKS) && (pf & PLOT_BLOCKS_AS_CURVES))) {
    for (cGwArr* array = firstArray; array; array = array->next)
      if (!(array->flags & ARRAY_HIDDEN)) DrawArray(w, pf, xArray, array);
  } else if (pf & PLOT_BLOCKS) {
    if (pf & PLOT_STACKED) DrawStacked(w, pf);
    else if (pf & PLOT_CONCATENATED) DrawConcatenated(w, pf);
  }
}

// Block 0 in the bottom strip; strips drawn from the top one down. With a block limit the
// shown blocks are spread over the whole set, one strip each, coloured over the whole wheel.
void cGwData::DrawStacked(cVoGw* w, u32 pf) {
  u64 shown = blockCount, q = 1;
  if (pf & PLOT_BLOCK_LIMIT) {
    u64 last = 0;
    q = uqDistributeMinN(blockCount, plot->stackedBlockLimit, &shown, &last);
  }
  if (shown == 0) return;  // no strips to share the frame
  const i64 unit = kFixedFull / static_cast<i64>(shown);
  if (pf & PLOT_STACK_SEPARATORS) {
    w->SetLineStyle(COLOUR_GREY, 1, 0, 0);
    for (u64 s = 0; s < shown; ++s) w->LineFixed(0, static_cast<i64>(s) * unit, kFixedFull, static_cast<i64>(s) * unit);
  }
  for (u64 strip = shown; strip-- > 0;) {
    const u64 block = strip * q;
    const u32 colour = vo::BlockColour(shown, strip);
    w->frameYOffset = static_cast<i64>(strip) * unit;
    for (cGwArr* array = firstArray; array; array = array->next) {
      if (array->blockIndex != block || (array->flags & ARRAY_HIDDEN)) continue;
      const u32 own = array->colour;
      array->colour = colour;
      DrawArray(w, pf, xArray, array);
      array->colour = own;
    }
  }
  w->frameYOffset = 0;
}

// x value v of block i shows at i * W + v, W being the x array's maximum.
void cGwData::DrawConcatenated(cVoGw* w, u32 pf) {
  const f64 W = xArray->maximum;
  if (!(W > 0.0) || !IsFinite(W)) return;  // blocks without width cannot be laid side by side
  const f64 origin = w->userXOrigin, range = w->userXRange;
  const i64 i0 = iFloor(origin / W), i1 = iFloor((origin + range) / W);
  if (i0 == kInvalidI64 || i1 == kInvalidI64 || i1 < i0) return;
  const f64 r0 = origin - static_cast<f64>(i0) * W;
  if ((pf & PLOT_CONCAT_SEPARATORS) && static_cast<__int128>(i1) - i0 <= 70) {
    w->SetLineStyle(COLOUR_GREY, 1, 0, 0);
    for (i64 i = i0; i <= i1; ++i) {
      const i64 X = w->UserToFixedX(static_cast<f64>(i) * W, false);
      w->LineFixed(X, 0, X, kFixedFull);
    }
  }
  for (cGwArr* array = LastArray(); array; array = array->previous) {
    if (array->flags & ARRAY_HIDDEN) continue;
    if (array->blockIndex > static_cast<u64>(std::numeric_limits<i64>::max())) continue;
    const i64 i = static_cast<i64>(array->blockIndex);
    if (i < i0 || i > i1) continue;
    w->userXOrigin = W * (static_cast<f64>(i0) - static_cast<f64>(i)) + r0;
    DrawArray(w, pf, xArray, array);
  }
  w->userXOrigin = origin;
}
