#include "app/canvas.h"

#include <FL/Fl_Menu_Button.H>
#include <FL/fl_draw.H>

#include <climits>
#include <cmath>

#include "framework/commands/lib_command.h"
#include "runtime/special_reals.h"

namespace {

constexpr Fl_Color kSelectionBlue = 0x0070E000;

}  // namespace

cCanvas::cCanvas(int x, int y, int w, int h, u64 id, AppContext* context)
    : Fl_Double_Window(x, y, w, h), id_(id), context_(context), referenceFrequency_(___NAN) {
  for (f64& range : userRanges_) range = ___NAN;
  end();  // widgets made after the canvas do not become its children
}

// The read-outs show texts of the plot's own buffers: they are cleared with it.
cCanvas::~cCanvas() {
  if (context_ && plot_) {
    context_->argument = reinterpret_cast<u64>(&plot_);
    LibCommand(LC_PLOT_DELETE, context_);
  }
  for (Fl_Widget* readout : {statusWidget, yReadout, xReadout})
    if (readout) readout->label(nullptr);
}

// Without a plot of its kind the canvas is a white area in its frame.
void cCanvas::draw() { draw_box(box(), 0, 0, w(), h(), FL_WHITE); }

void cCanvas::SetReferenceFrequency(f64 megahertz) { referenceFrequency_ = megahertz; }

void cCanvas::SetBlockIndex(u64 k) {
  id_ = (id_ & ~(kCanvasBlockMask << kCanvasBlockShift)) | ((k & kCanvasBlockMask) << kCanvasBlockShift);
}

void cCanvas::AddCursor(u32 number, bool vertical, Fl_Color colour, CursorCallback callback) {
  cursors_.push_back(PlotCursor{number, vertical, INT64_MIN, ___NAN, colour, nullptr, callback});
}

PlotCursor* cCanvas::FindCursor(u32 number) {
  for (PlotCursor& cursor : cursors_)
    if (cursor.number == number) return &cursor;
  return nullptr;
}

void cCanvas::SetCursorValue(u32 number, f64 value) {
  PlotCursor* cursor = FindCursor(number);
  if (!cursor) return;
  cursor->value = value;
  if (cursor->vertical)
    UpdateXCursorText();
  else
    UpdateYCursorText();
}

// The user value of a device position comes from the plot; without one the cursor keeps its
// place only.
void cCanvas::MoveCursor(u32 number, i64 position) {
  PlotCursor* cursor = FindCursor(number);
  if (!cursor) return;
  cursor->position = position;
  if (cursor->partner && !std::isnan(cursor->value)) cursor->partner->SetCursorValue(number, cursor->value);
}

// The plot answers which point a cursor marks; without a plot no cursor marks one.
u64 cCanvas::CursorPointIndex(u32 number) {
  (void)number;
  return VO_ALL;
}

void cCanvas::LinkCursors(cCanvas* a, cCanvas* b, u32 number) {
  if (!a || !b) return;
  if (PlotCursor* cursor = a->FindCursor(number)) cursor->partner = b;
  if (PlotCursor* cursor = b->FindCursor(number)) cursor->partner = a;
}

void cCanvas::AttachPopupMenu(const Fl_Menu_Item* table, Fl_Callback* callback) {
  begin();
  popup_ = new Fl_Menu_Button(0, 0, 0, 0);
  end();
  popup_->type(Fl_Menu_Button::POPUP3);
  popup_->copy(table);
  popup_->selection_color(kSelectionBlue);
  popup_->callback(callback, this);
}

void cCanvas::ResetView(bool deletePlot, bool keepRanges) {
  if (keepRanges && plot_) UpdateUserRanges();
  if (deletePlot) {
    if (plot_ && context_) {
      context_->argument = reinterpret_cast<u64>(&plot_);
      LibCommand(LC_PLOT_DELETE, context_);
    }
    plot_ = nullptr;
    if (statusWidget) statusWidget->label(nullptr);
    deltaDivisor_ = 1.0;
  }
  if (!keepRanges) {
    for (PlotCursor& cursor : cursors_) {
      cursor.position = INT64_MIN;
      cursor.value = ___NAN;
    }
    rangesValid_ = false;
  }
  redraw();
}

// The cursor read-outs and the user ranges come from the plot; without one there is nothing
// to show.
void cCanvas::UpdateXCursorText() {}
void cCanvas::UpdateYCursorText() {}
// Zooming changes the plot's ranges; without a plot there are none.
void cCanvas::ZoomToDeviceRect(i64, i64, i64, i64) {
  UpdateUserRanges();
  redraw();
}
void cCanvas::UpdateUserRanges() { rangesValid_ = plot_ != nullptr; }
