// Keeping the six canvases, the two trace counters and the cursors consistent with the data
// and with each other.
#include "app/view_coordination.h"

#include <FL/Fl_Counter.H>
#include <FL/Fl_Menu_Button.H>

#include <charconv>
#include <cmath>
#include <string>

#include "app/canvas.h"
#include "app/core/app_descriptor.h"
#include "app/core/library_facade.h"
#include "app/core/processing_drivers.h"
#include "app/desktop_widgets.h"
#include "framework/data/acquisition_parameters.h"
#include "framework/data/vo_data.h"
#include "graphics/axes.h"
#include "realarray/grids.h"
#include "runtime/special_reals.h"

namespace {

// Every entry point below returns at once while no context or no data root is loaded, so widgets
// keep whatever they last showed.
bool HasData() { return App().context && App().context->dataRoot; }

// "%.4g" in the "C" locale.
std::string FourDigits(f64 value) {
  // Unlike printf, std::to_chars ignores the locale, so the decimal point is always a dot; general
  // format with 4 digits turns 0.00012345 into "0.0001234" and 1234567 into "1.235e+06".
  char digits[64];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 4);
  return std::string(digits, result.ptr);
}

// The gradient (or, after the transform, the diffusion coefficient) of block k and its place
// on the projection's block axis, which lays out the set's grid evenly: in decades for a
// logarithmic grid, in -1/D for an inverse one, in D |D| for a square one.
struct BlockPosition {
  // value is what the counter label shows; axis is where cursor 5 of the projection is placed for
  // that block.
  f64 value, axis;
};

// Any grid kind other than log, inverse or square maps to 0, which is passed on to AxisCoordinate
// unchanged.
u32 AxisScaleOfGrid(u64 grid) {
  switch (grid) {
    case GRID_LOG: return AXIS_LOGARITHMIC;
    case GRID_INVERSE: return AXIS_INVERSE;
    case GRID_SQUARE: return AXIS_SQUARE;
    default: return 0;
  }
}

BlockPosition PositionOfBlock(const vo::BlockAxis& blocks, u64 k) {
  const f64 value = blocks.Value(k);
  return {value, vo::AxisCoordinate(AxisScaleOfGrid(blocks.grid), value)};
}

// A block axis with an empty unit is labelled with the gradient unit.
std::string UnitOf(const vo::BlockAxis& blocks) { return blocks.unit.empty() ? vo::kGradientUnit : blocks.unit; }

}  // namespace

// The canvases are reset first, then the reference frequency rewrites their x cursor texts, then
// the counters go back to block 1 and fire their callbacks.
void RefreshAll() {
  if (!HasData()) return;
  for (cCanvas* canvas : Widgets().canvas) {
    if (!canvas) continue;
    canvas->SetMaxTraces(App().prefs.maxTraces.value);
    canvas->ResetView(true, false);
    canvas->UpdateXCursorText();
    canvas->UpdateYCursorText();
    canvas->show();
  }
  ApplyReferenceFrequency();
  UpdateTraceCounters();
}

void UpdateTraceCounters() {
  if (!HasData()) return;
  DesktopWidgets& w = Widgets();
  const u64 sets = CountDataSets();
  // Only two counters exist; with one data set the second counter is left untouched, and both are
  // hidden only when there are no sets.
  for (u32 i = 0; i < 2; ++i) {
    Fl_Counter* counter = w.traceCounter[i];
    if (!counter) continue;
    if (i >= sets) {
      if (sets == 0) counter->hide();
      continue;
    }
    // The value is set before the bounds, and do_callback runs OnTraceCounter, which labels the
    // counter and resets its canvas to block 0.
    counter->value(1);
    counter->bounds(1, static_cast<double>(CountDataBlocks(i)));
    if (cCanvas* oneD = OneDCanvas(i)) oneD->SetBlockIndex(0);
    counter->do_callback();
    counter->show();
  }
}

void OnTraceCounter(Fl_Widget* widget, void* data) {
  auto* counter = static_cast<Fl_Counter*>(widget);
  auto* canvas = static_cast<cCanvas*>(data);
  if (!counter || !canvas) return;
  const u32 set = canvas->Set();
  const bool vizaDone = ProcessingState(set) == STATE_VIZA_DONE;
  // Counters are 1-based, so a counter showing 3 selects block k = 2.
  const u64 k = static_cast<u64>(counter->value() - 1.0);
  canvas->SetBlockIndex(k);
  canvas->ResetView(true, true);

  // After the transform the blocks of both sets are the same diffusion grid: they move together.
  Fl_Counter* other = Widgets().traceCounter[set == 0 ? 1 : 0];
  const bool together = other && vizaDone;
  if (together) {
    other->value(counter->value());
    if (auto* otherCanvas = static_cast<cCanvas*>(other->user_data())) {
      otherCanvas->SetBlockIndex(k);
      otherCanvas->ResetView(true, true);
    }
  }

  // The label is built once and copied into both counters, because copy_label keeps its own copy
  // of the temporary string.
  const vo::BlockAxis blocks = DataSetBlockAxis(set);
  const BlockPosition position = PositionOfBlock(blocks, k);
  const std::string label = FourDigits(position.value) + " [" + UnitOf(blocks) + "]";
  counter->copy_label(label.c_str());
  if (counter->parent()) counter->parent()->redraw();
  if (together) {
    other->copy_label(label.c_str());
    if (other->parent()) other->parent()->redraw();
  }

  cCanvas* projection = ProjectionCanvas(set);
  // Cursor 5 of the projection, and of its partner canvas if there is one, moves to the block's
  // axis coordinate, not to a pixel.
  if (vizaDone && projection) {
    projection->SetCursorValue(5, position.axis);
    projection->redraw();
    if (const PlotCursor* cursor = projection->FindCursor(5); cursor && cursor->partner) {
      cursor->partner->SetCursorValue(5, position.axis);
      cursor->partner->redraw();
    }
  }
}

void SyncTraceCounters(u32 set) {
  cCanvas* projection = ProjectionCanvas(set);
  if (!projection || ProcessingState(set) != STATE_VIZA_DONE) return;
  // Both counters get k + 1, and their callbacks move cursor 5 back onto the block's exact axis
  // position.
  const u64 k = projection->CursorPointIndex(5);
  if (k == VO_ALL) return;  // the cursor marks no block
  for (Fl_Counter* counter : Widgets().traceCounter) {
    if (!counter) continue;
    counter->value(static_cast<double>(k + 1));
    counter->do_callback();
  }
}

void RunQArrayIfBetweenCursors(u32 set) {
  if (App().prefs.region.value == REGION_BETWEEN_CURSORS) RunQArray(set);
}

void OnExpandBetweenCursors(Fl_Widget* widget, void* data) {
  auto* button = static_cast<Fl_Menu_Button*>(widget);
  auto* canvas = static_cast<cCanvas*>(data);
  if (!button || !canvas || !button->mvalue()) return;
  // The top 32 bits of the canvas Id hold its kind; only 1D and 2D map canvases react to this
  // menu.
  const u64 kind = canvas->Id() & ~u64{0xFFFFFFFF};
  if (kind != CanvasKind1d && kind != CanvasKind2dMap) return;
  // Each menu item's user data carries its POPUP_ entry as an integer.
  const long choice = reinterpret_cast<long>(button->mvalue()->user_data());
  if (choice == POPUP_EXPAND_BETWEEN_CURSORS) {
    const PlotCursor* c1 = canvas->FindCursor(1);
    const PlotCursor* c2 = canvas->FindCursor(2);
    if (!c1 || !c2 || c1->position == c2->position) return;
    i64 p1 = c1->position, p2 = c2->position;
    if (p1 > p2) std::swap(p1, p2);
    // The view widens by 10% of the cursor span on each side, rounded up: cursors at 100 and 250
    // give widen 15, so the zoom starts at 85 and is 180 wide.
    const i64 widen = static_cast<i64>(std::ceil(static_cast<f64>(p2 - p1) * 0.1));
    canvas->ZoomToDeviceRect(p1 - widen, 0, (p2 + widen) - (p1 - widen), canvas->h());
  } else if (choice == POPUP_SHOW_CURSORS) {
    // On a canvas 300 wide the cursors land at 100 and 200.
    canvas->MoveCursor(1, canvas->w() / 3);
    canvas->MoveCursor(2, 2 * (canvas->w() / 3));
    RunQArrayIfBetweenCursors(canvas->Set());
  }
}

void ApplyReferenceFrequency() {
  if (!HasData()) return;
  const bool withHertz = App().prefs.frequencyUnits.value == UNITS_PPM_AND_HZ;
  for (u64 i = 0, n = CountDataSets(); i < n && i < 2; ++i) {
    // Without Hz units the reference is NaN; at most two sets are handled.
    const f64 reference = withHertz ? GetDataParamReal(i, vo::kObserveFrequencyKey) : ___NAN;
    for (cCanvas* canvas : {MapCanvas(i), OneDCanvas(i)}) {
      if (!canvas) continue;
      canvas->SetReferenceFrequency(reference);
      canvas->UpdateXCursorText();
    }
  }
}
