#include "app/canvas.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "app/core/library_facade.h"
#include "runtime/special_reals.h"

// Last: the X11 headers define macros that other headers must not see.
#include <FL/x.H>

namespace {

constexpr Fl_Color kSelectionBlue = 0x0070E000;
// How close to a cursor bar (in pixels) the mouse grabs it.
constexpr i64 kGrabDistance = 3;
// A rubber band smaller than this along either side is taken as a slip of the hand.
constexpr int kMinimumBand = 6;
constexpr f64 kWheelZoomIn = 2.0;
constexpr f64 kWheelZoomOut = 0.75;

// The drag in progress. Only one canvas is dragged at a time, so all canvases share it.
struct DragState {
  int pushX = 0, pushY = 0;
  int button = 0;
  int moveX = INT32_MIN, moveY = INT32_MIN;  // the mouse position of the last event with one
  const cCanvas* moveCanvas = nullptr;       // the canvas whose coordinates these are
  int dragX = INT32_MIN, dragY = INT32_MIN;  // the last drag position; INT32_MIN: none
  u32 grabbed = 0;                           // the number of the grabbed cursor; 0: none
  const cCanvas* band = nullptr;             // the canvas that shows the rubber band
  int bandX = 0, bandY = 0, bandW = 0, bandH = 0;
};
DragState gDrag;

i64 Distance(i64 a, i64 b) { return a > b ? a - b : b - a; }

}  // namespace

cCanvas::cCanvas(int x, int y, int w, int h, u64 id, AppContext* context)
    : Fl_Double_Window(x, y, w, h), id_(id), context_(context), referenceFrequency_(___NAN) {
  for (f64& range : userRanges_) range = ___NAN;
  end();  // widgets made after the canvas do not become its children
}

// The read-outs show texts of the plot's own buffers: they are cleared with it.
cCanvas::~cCanvas() {
  if (gDrag.band == this) gDrag.band = nullptr;
  if (gDrag.moveCanvas == this) gDrag.moveCanvas = nullptr;
  DeletePlot();
  if (statusWidget) statusWidget->label(nullptr);
  if (picture_) fl_delete_offscreen(static_cast<Fl_Offscreen>(picture_));
}

// ---- Coordinates ---------------------------------------------------------------------------

f64 cCanvas::DeviceToUser(bool alongX, i64 position) const { return PlotDeviceToUser(plot_, alongX, position); }

// A vertical bar stands on the screen's horizontal axis, which on a turned plot is the plot's
// y axis; a horizontal bar the other way round.
i64 cCanvas::PositionOfValue(const PlotCursor& cursor, f64 value) {
  const bool alongX = cursor.vertical == (orientation_ == 0);
  return PlotUserToDevice(plot_, alongX, value);
}

f64 cCanvas::ValueAtPosition(const PlotCursor& cursor, i64 position) {
  return DeviceToUser(cursor.vertical, position);
}

// ---- Drawing -------------------------------------------------------------------------------

void cCanvas::draw() {
  if (!context_ || w() < 1 || h() < 1) return;  // a pane squeezed to nothing shows nothing
  if (!plot_) CreatePlot();
  if (!plot_) {
    draw_box(box(), 0, 0, w(), h(), FL_WHITE);
    return;
  }
  RenderPicture();
  if (picture_) fl_copy_offscreen(0, 0, w(), h(), static_cast<Fl_Offscreen>(picture_), 0, 0);
  DrawCursors();
  if (gDrag.band == this) DrawRubberBand();
  UpdateXCursorText();
  UpdateYCursorText();
  // The position read-out follows the mouse only on the canvas under it, at the position this
  // canvas last saw: another canvas's position means nothing here.
  if (Fl::belowmouse() == this && gDrag.moveCanvas == this) ShowPosition(gDrag.moveX, gDrag.moveY);
}

// The library answers null, and the canvas stays white, when the data have no plot of its kind.
void cCanvas::CreatePlot() {
  plot_ = NewPlot(context_, &id_);
  if (!plot_) return;
  orientation_ = PlotOrientation(context_, plot_);
  ForgetPicture();
  InitCursorPositions();
  SetReferenceFrequency(referenceFrequency_);
}

void cCanvas::DeletePlot() {
  if (plot_ && context_) ReleasePlot(context_, &plot_);
  plot_ = nullptr;
  // The cursor read-outs point into the plot's text buffers, which went with it.
  SetReadout(xReadout, nullptr);
  SetReadout(yReadout, nullptr);
}

// Cursors without a place are spread evenly over the canvas.
void cCanvas::InitCursorPositions() {
  const i64 n = static_cast<i64>(cursors_.size());
  i64 k = 0;
  for (PlotCursor& cursor : cursors_) {
    ++k;
    if (!std::isnan(cursor.value)) continue;
    cursor.position = k * (cursor.vertical ? w() : h()) / (n + 1);
    cursor.value = ValueAtPosition(cursor, cursor.position);
  }
}

// The library draws the plot into the off-screen picture only when something it shows has
// changed; moving a cursor reuses the picture.
void cCanvas::RenderPicture() {
  const int W = w(), H = h();
  if (picture_ && (pictureW_ != W || pictureH_ != H)) {
    fl_delete_offscreen(static_cast<Fl_Offscreen>(picture_));
    picture_ = 0;
  }
  if (!picture_) {
    picture_ = static_cast<u64>(fl_create_offscreen(W, H));
    pictureW_ = W;
    pictureH_ = H;
    pictureValid_ = false;
  }
  if (pictureValid_ || !picture_) return;
  fl_begin_offscreen(static_cast<Fl_Offscreen>(picture_));
  PlotDrawing drawing;
  drawing.arrayMask = flags_;
  drawing.ranges = rangesValid_ ? userRanges_ : nullptr;
  drawing.divisor = deltaDivisor_;
  DrawPlot(context_, plot_, &id_, drawing);
  fl_line_style(0);
  fl_end_offscreen();
  pictureValid_ = true;
}

void cCanvas::DrawCursors() {
  for (PlotCursor& cursor : cursors_) {
    cursor.position = PositionOfValue(cursor, cursor.value);
    DrawCursorBar(cursor);
  }
}

// A 2-pixel bar in the cursor's colour, drawn with "not (screen xor pen)": on white it shows
// the colour itself, over the plot's curves their complement.
void cCanvas::DrawCursorBar(const PlotCursor& cursor) {
  const i64 p = cursor.position;
  const i64 extent = cursor.vertical ? w() : h();
  if (p == INT64_MIN || p < -2 || p > extent) return;  // off the canvas
  const int at = static_cast<int>(p);
  XSetFunction(fl_display, fl_gc, GXequiv);
  fl_color(cursor.colour);
  fl_line_style(FL_SOLID, 1);
  if (cursor.vertical)
    fl_rect(at, 0, 2, h());
  else
    fl_rect(0, at, w(), 2);
  XSetFunction(fl_display, fl_gc, GXcopy);
  fl_line_style(0);
}

// The rubber band inverts the pixels of its outline, so that it shows on white and on curves.
void cCanvas::DrawRubberBand() {
  XSetFunction(fl_display, fl_gc, GXinvert);
  fl_line_style(FL_SOLID, 0);
  fl_rect(gDrag.bandX, gDrag.bandY, std::max(gDrag.bandW, 1), std::max(gDrag.bandH, 1));
  XSetFunction(fl_display, fl_gc, GXcopy);
  fl_line_style(0);
}

void cCanvas::SetReadout(Fl_Widget* readout, const char* text) {
  if (!readout) return;
  readout->label(text);
  readout->redraw();
}

// A read-out shows the values of a pair of cursors as the plot writes them.
void cCanvas::UpdateCursorText(Fl_Widget* readout, bool horizontal, u32 first, u32 second) {
  if (!readout) return;
  if (!plot_) return SetReadout(readout, nullptr);
  const PlotCursor* c1 = FindCursor(first);
  const PlotCursor* c2 = FindCursor(second);
  SetReadout(readout, PlotCursorText(context_, plot_, horizontal, c1 ? c1->value : ___NAN, c2 ? c2->value : ___NAN));
}

void cCanvas::UpdateXCursorText() { UpdateCursorText(xReadout, true, 1, 2); }
void cCanvas::UpdateYCursorText() { UpdateCursorText(yReadout, false, 5, 6); }

void cCanvas::ShowPosition(i64 x, i64 y) {
  if (!statusWidget) return;
  if (x == INT64_MIN || y == INT64_MIN || !context_) return SetReadout(statusWidget, nullptr);
  SetReadout(statusWidget, PlotPositionText(context_, id_, x, y));
}

// ---- Settings ------------------------------------------------------------------------------

void cCanvas::SetCanvasFlags(u32 bits) {
  flags_ |= bits;
  ForgetPicture();
}

void cCanvas::SetReferenceFrequency(f64 megahertz) {
  referenceFrequency_ = megahertz;
  if (!context_) return;
  SetPlotReferenceFrequency(context_, plot_, megahertz);
}

void cCanvas::SetBlockIndex(u64 k) {
  id_ = (id_ & ~(kCanvasBlockMask << kCanvasBlockShift)) | ((k & kCanvasBlockMask) << kCanvasBlockShift);
}

// ---- Cursors -------------------------------------------------------------------------------

void cCanvas::AddCursor(u32 number, bool vertical, Fl_Color colour, CursorCallback callback) {
  cursors_.push_back(PlotCursor{number, vertical, INT64_MIN, ___NAN, colour, nullptr, callback});
}

PlotCursor* cCanvas::FindCursor(u32 number) {
  for (PlotCursor& cursor : cursors_)
    if (cursor.number == number) return &cursor;
  return nullptr;
}

// The bars are drawn over a fresh copy of the picture, so the old one needs no erasing.
void cCanvas::SetCursorValue(u32 number, f64 value) {
  PlotCursor* cursor = FindCursor(number);
  if (!cursor) return;
  cursor->value = value;
  cursor->position = PositionOfValue(*cursor, value);
  redraw();
  if (cursor->vertical)
    UpdateXCursorText();
  else
    UpdateYCursorText();
}

void cCanvas::MoveCursor(u32 number, i64 position) {
  PlotCursor* cursor = FindCursor(number);
  if (!cursor) return;
  cursor->position = position;
  cursor->value = ValueAtPosition(*cursor, position);
  redraw();
  if (cursor->partner) cursor->partner->SetCursorValue(number, cursor->value);
}

u64 cCanvas::CursorPointIndex(u32 number) {
  const PlotCursor* cursor = FindCursor(number);
  if (!cursor || !plot_) return VO_ALL;
  // Only a cursor that marks a value of the plot's x axis marks a data point.
  if (cursor->vertical != (orientation_ == 0)) return VO_ALL;
  return PlotNearestPoint(plot_, cursor->value);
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

// ---- View ----------------------------------------------------------------------------------

void cCanvas::ResetView(bool deletePlot, bool keepRanges) {
  if (keepRanges && plot_) UpdateUserRanges();
  if (deletePlot) DropPlot();
  if (!keepRanges) {
    for (PlotCursor& cursor : cursors_) {
      cursor.position = INT64_MIN;
      cursor.value = ___NAN;
    }
    rangesValid_ = false;
  }
  ForgetPicture();
  redraw();
}

void cCanvas::ResetToFullView() {
  DropPlot();
  rangesValid_ = false;
  ForgetPicture();
  redraw();
}

void cCanvas::DropPlot() {
  DeletePlot();
  SetReadout(statusWidget, nullptr);
  deltaDivisor_ = 1.0;
}

// The user values at the edges, in the order the draw asks for them: the plot's x axis, then
// its y axis (on a turned plot the x axis runs from the top edge to the bottom edge).
void cCanvas::UpdateUserRanges() {
  rangesValid_ = true;
  const i64 W = w(), H = h();
  if (orientation_ == 0) {
    userRanges_[0] = DeviceToUser(true, 0);
    userRanges_[1] = DeviceToUser(true, W);
    userRanges_[2] = DeviceToUser(false, H);
    userRanges_[3] = DeviceToUser(false, 0);
  } else {
    userRanges_[0] = DeviceToUser(false, 0);
    userRanges_[1] = DeviceToUser(false, H);
    userRanges_[2] = DeviceToUser(true, W);
    userRanges_[3] = DeviceToUser(true, 0);
  }
}

void cCanvas::ZoomToDeviceRect(i64 x, i64 y, i64 w, i64 h) {
  if (!plot_) return;
  ZoomPlotToDeviceRect(context_, plot_, x, y, w, h);
  UpdateUserRanges();
  ForgetPicture();
  redraw();
}

// A zero rectangle makes the plot scale itself to its data again.
void cCanvas::RestoreFullView() {
  ZoomPlotToDeviceRect(context_, plot_, 0, 0, 0, 0);
  rangesValid_ = false;
  ForgetPicture();
  redraw();
}

// ---- Mouse ---------------------------------------------------------------------------------

int cCanvas::handle(int event) {
  switch (event) {
    case FL_PUSH: return plot_ ? OnPush() : 0;
    case FL_DRAG: return plot_ ? OnDrag() : 0;
    case FL_RELEASE: return plot_ ? OnRelease() : 0;
    case FL_MOVE: return plot_ ? OnMove() : 0;
    case FL_MOUSEWHEEL: return plot_ ? OnWheel() : 0;
    case FL_LEAVE:
      cursor(FL_CURSOR_DEFAULT);
      SetReadout(statusWidget, nullptr);
      return 1;
    default: return Fl_Double_Window::handle(event);
  }
}

// The push grabs the cursor whose bar lies under the mouse (the last one in the list when
// bars lie close together).
int cCanvas::OnPush() {
  RememberMousePosition();
  gDrag.pushX = std::clamp(Fl::event_x(), 0, std::max(w() - 1, 0));
  gDrag.pushY = std::clamp(Fl::event_y(), 0, std::max(h() - 1, 0));
  gDrag.button = Fl::event_button();
  gDrag.band = nullptr;
  gDrag.dragX = gDrag.dragY = INT32_MIN;
  gDrag.grabbed = 0;
  for (PlotCursor& cursor : cursors_) {
    cursor.position = PositionOfValue(cursor, cursor.value);
    if (cursor.position == INT64_MIN) continue;
    const i64 mouse = cursor.vertical ? gDrag.moveX : gDrag.moveY;
    if (Distance(mouse, cursor.position) <= kGrabDistance) gDrag.grabbed = cursor.number;
  }
  return 1;
}

int cCanvas::OnDrag() {
  const int previousX = gDrag.dragX == INT32_MIN ? gDrag.pushX : gDrag.dragX;
  const int previousY = gDrag.dragY == INT32_MIN ? gDrag.pushY : gDrag.dragY;
  const int x = std::clamp(Fl::event_x(), 0, w());
  const int y = std::clamp(Fl::event_y(), 0, h());
  gDrag.dragX = x;
  gDrag.dragY = y;
  if (gDrag.button != FL_LEFT_MOUSE) {
    gDrag.pushX = x;
    gDrag.pushY = y;
    return 1;
  }
  if ((actions_ & (CANVAS_PAN_X | CANVAS_PAN_Y)) && Fl::get_key('x')) {
    if (gDrag.band) {
      gDrag.band = nullptr;
      redraw();
    }
    const i64 dx = actions_ & CANVAS_PAN_X ? previousX - x : 0;
    const i64 dy = actions_ & CANVAS_PAN_Y ? previousY - y : 0;
    ZoomToDeviceRect(dx, dy, w(), h());
    return 1;
  }
  if (PlotCursor* grabbed = gDrag.grabbed ? FindCursor(gDrag.grabbed) : nullptr) {
    MoveCursor(grabbed->number, grabbed->vertical ? x : y);
    if (grabbed->vertical)
      UpdateXCursorText();
    else
      UpdateYCursorText();
  } else if (actions_ & (CANVAS_ZOOM_X | CANVAS_ZOOM_Y)) {
    // Along an axis the band may not zoom it spans the whole canvas.
    const bool alongX = actions_ & CANVAS_ZOOM_X, alongY = actions_ & CANVAS_ZOOM_Y;
    gDrag.band = this;
    gDrag.bandX = alongX ? std::min(gDrag.pushX, x) : 0;
    gDrag.bandW = alongX ? std::abs(x - gDrag.pushX) : w();
    gDrag.bandY = alongY ? std::min(gDrag.pushY, y) : 0;
    gDrag.bandH = alongY ? std::abs(y - gDrag.pushY) : h();
    redraw();  // drawn over the picture, like the cursor bars
  }
  ShowPosition(x, y);
  return 1;
}

int cCanvas::OnRelease() {
  const DragState drag = gDrag;
  gDrag.grabbed = 0;
  gDrag.band = nullptr;
  gDrag.dragX = gDrag.dragY = INT32_MIN;
  if (drag.band == this) redraw();
  if (drag.button == FL_RIGHT_MOUSE) {
    cursor(FL_CURSOR_DEFAULT);
    if (popup_) popup_->popup();
  } else if (drag.button == FL_LEFT_MOUSE) {
    if (PlotCursor* grabbed = drag.grabbed ? FindCursor(drag.grabbed) : nullptr) {
      if (grabbed->partner) grabbed->partner->redraw();
      if (!grabbed->vertical) redraw();
      if (grabbed->callback) grabbed->callback(Set());
    } else if (drag.band == this && drag.bandW >= kMinimumBand && drag.bandH >= kMinimumBand &&
               (actions_ & (CANVAS_ZOOM_X | CANVAS_ZOOM_Y))) {
      if ((actions_ & CANVAS_CTRL_ZOOM_OUT) && Fl::event_state(FL_CTRL))
        ZoomToDeviceRect(-w(), 0, 3 * static_cast<i64>(w()), h());
      else
        ZoomToDeviceRect(drag.bandX, drag.bandY, drag.bandW, drag.bandH);
    } else if (Fl::event_is_click() && actions_ != 0) {
      RestoreFullView();
    }
  }
  return 1;
}

// The mouse shape tells whether a push would grab a bar.
int cCanvas::OnMove() {
  RememberMousePosition();
  ShowPosition(gDrag.moveX, gDrag.moveY);
  Fl_Cursor shape = FL_CURSOR_CROSS;
  for (const PlotCursor& bar : cursors_) {
    if (bar.position == INT64_MIN) continue;
    if (bar.vertical && Distance(gDrag.moveX, bar.position) <= kGrabDistance) shape = FL_CURSOR_WE;
    if (!bar.vertical && Distance(gDrag.moveY, bar.position) <= kGrabDistance) shape = FL_CURSOR_NS;
  }
  cursor(shape);
  return 1;
}

// Turning the wheel up magnifies the plot along y about y = 0. The read-out then shows the
// wheel's own position on the new scale.
int cCanvas::OnWheel() {
  if (!(actions_ & CANVAS_WHEEL_ZOOM_Y) || Fl::belowmouse() != this) return 0;
  RememberMousePosition();
  ZoomPlotY(context_, plot_, Fl::event_dy() < 0 ? kWheelZoomIn : kWheelZoomOut);
  UpdateUserRanges();
  ForgetPicture();
  redraw();
  ShowPosition(gDrag.moveX, gDrag.moveY);
  return 1;
}

void cCanvas::RememberMousePosition() const {
  gDrag.moveX = Fl::event_x();
  gDrag.moveY = Fl::event_y();
  gDrag.moveCanvas = this;
}
