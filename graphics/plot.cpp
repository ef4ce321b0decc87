// The plot: its fields, background and title, autoscaling and zooming.
#include "graphics/plot.h"

#include <limits>
#include <utility>

#include "runtime/memory.h"
#include "runtime/special_reals.h"

namespace {

// Adds in 128 bits and clamps to the i64 limits instead of wrapping, so a corner such as X + W
// stays on the side it lies on; for example, the i64 maximum plus 1 gives the maximum.
i64 SaturatingAdd(i64 a, i64 b) {
  const __int128 sum = static_cast<__int128>(a) + b;
  if (sum > std::numeric_limits<i64>::max()) return std::numeric_limits<i64>::max();
  if (sum < std::numeric_limits<i64>::min()) return std::numeric_limits<i64>::min();
  return static_cast<i64>(sum);
}

// Title position in the frame.
constexpr i64 kTitleX = 500;
constexpr i64 kTitleY = 9990;

// Fraction of the data span added at each end of an axis when its margin flag is set and no margin
// has been chosen yet.
constexpr f64 kDefaultMargin = 0.05;

}  // namespace

// The owned pointers start null because Reset kills and deletes them before anything else. Reset
// also zeroes the type, flags and creator words, so the arguments are stored after it.
cPlot::cPlot(u32 type, u32 flags, u32 word3, u32 word4)
    : cGrob(0, 0),
      title(nullptr),
      unitText(nullptr),
      axes(nullptr),
      trace(nullptr),
      positionText(nullptr),
      cursorXText(nullptr),
      cursorYText(nullptr) {
  Reset();
  plotType = type;
  plotFlags = flags;
  creatorWord3 = word3;
  creatorWord4 = word4;
}

// The unit text is borrowed and is not released here.
cPlot::~cPlot() {
  Kill(title);
  Kill(positionText);
  Kill(cursorXText);
  Kill(cursorYText);
  DeleteAndNull(&trace);
  DeleteAndNull(&axes);
}

// Brings the plot back to a fresh state without touching unitText. Any old trace and axes are
// deleted, and new ones are created and added as children. The data ranges return to -0.1..1.0,
// with both include-zero flags set.
void cPlot::Reset() {
  plotType = 0;
  plotFlags = 0;
  creatorWord3 = 0;
  creatorWord4 = 0;
  Kill(title);
  backgroundColour = COLOUR_WHITE;
  displayScale = 1.0;
  displayOffset = 0.0;
  referenceFrequency = vo::kNaN;
  // Deleting a child takes it out of the child list.
  DeleteAndNull(&trace);
  DeleteAndNull(&axes);
  trace = new cGwData();
  AddChild(trace);
  axes = new cAxes(0, nullptr);
  AddChild(axes);
  xDataMin = yDataMin = -0.1;
  xDataMax = yDataMax = 1.0;
  xMargin = yMargin = 0.0;
  includeZeroY = includeZeroX = 1;
  lastFixedX = lastFixedY = 0;
  Kill(positionText);
  Kill(cursorXText);
  Kill(cursorYText);
  stackedBlockLimit = 0;
}

// Runs before the children draw, so the background lies under the grids, axes and curves.
void cPlot::DrawBefore(cVoGw* w, u32) { w->Clear(backgroundColour); }

void cPlot::DrawAfter(cVoGw* w, u32) {
  // The title is given in fixed-point frame units, near the top-left of the frame.
  if (!(plotFlags & PLOT_NO_TITLE)) w->Text(kTitleX, kTitleY, title);
}

// ---- Autoscale and zoom --------------------------------------------------------------------

void cPlot::Autoscale(cVoGw* given, bool alongX) {
  // A null window argument falls back to the plot's own window; with neither, the axis is left as
  // it is.
  cVoGw* w = WindowOr(given);
  if (!w) return;
  f64& margin = alongX ? xMargin : yMargin;
  // A margin already chosen by the plot's creator stays; the flag only supplies a default.
  if (plotFlags & (alongX ? PLOT_X_MARGIN : PLOT_Y_MARGIN)) {
    if (margin == 0.0) margin = kDefaultMargin;
  } else {
    margin = 0.0;
  }
  f64 lo = alongX ? xDataMin : yDataMin;
  f64 hi = alongX ? xDataMax : yDataMax;
  if (alongX ? includeZeroX : includeZeroY) {
    // The range is stretched to reach zero only when both ends lie on the same side of it; for
    // example, data from 2 to 5 becomes 0 to 5.
    if (lo > 0.0 && hi > 0.0) lo = 0.0;
    else if (lo < 0.0 && hi < 0.0) hi = 0.0;
  }
  // Worked example: lo 0, hi 10 and margin 0.05 give d 0.5, origin -0.5 and range 11.
  const f64 d = margin * (hi - lo);
  const f64 origin = lo - d;
  if (alongX) {
    w->SetXRange(hi + d - origin);
    w->SetXOrigin(origin);
  } else {
    w->SetYRange(hi + d - origin);
    w->SetYOrigin(origin);
  }
}

void cPlot::AutoscaleX(cVoGw* window) { Autoscale(window, true); }

void cPlot::AutoscaleY(cVoGw* window) { Autoscale(window, false); }

void cPlot::ZoomToDeviceRect(cVoGw* given, i64 X, i64 Y, i64 W, i64 H, bool redraw) {
  cVoGw* w = WindowOr(given);
  if (!w) return;
  // The far corner is clamped, so a huge width or height cannot wrap the sum.
  const i64 X2 = SaturatingAdd(X, W), Y2 = SaturatingAdd(Y, H);
  if (!IsRotated()) {
    if (W >= 1) {
      const f64 a = w->DeviceXToUser(X);
      w->SetXRange(w->DeviceXToUser(X2) - a);
      w->SetXOrigin(a);
    }
    // Device y grows downward, so the lower edge Y2 maps to the smaller user value b. The range
    // therefore runs upward from b to the user value of the top edge Y.
    if (H >= 1) {
      const f64 b = w->DeviceYToUser(Y2);
      w->SetYRange(w->DeviceYToUser(Y) - b);
      w->SetYOrigin(b);
    }
  } else {
    // W and H are measured along the device axes; the fixed corners are sorted so each
    // axis keeps its direction.
    i64 fx1, fy1, fx2, fy2;
    w->DeviceToFixed(X, Y, &fx1, &fy1);
    w->DeviceToFixed(X2, Y2, &fx2, &fy2);
    // A rotated frame can map the device rectangle's corners in either order, and sorting keeps
    // each range positive.
    if (fx1 > fx2) std::swap(fx1, fx2);
    if (fy1 > fy2) std::swap(fy1, fy2);
    if (W >= 1) {
      const f64 origin = w->FixedToUserX(fx1, true);
      w->SetXRange(w->FixedToUserX(fx2, true) - origin);
      w->SetXOrigin(origin);
    }
    if (H >= 1) {
      const f64 origin = w->FixedToUserY(fy1, true);
      w->SetYRange(w->FixedToUserY(fy2, true) - origin);
      w->SetYOrigin(origin);
    }
  }
  // These calls pass null, so the plot's own window is autoscaled, even when a different window
  // was given.
  if (W == 0) AutoscaleX(nullptr);
  if (H == 0) AutoscaleY(nullptr);
  // Redraws into the plot's own window, not into the one given.
  if (redraw) Draw(window, 0);
}
