// The plot canvas: the window in which one plot of one data set is shown (the projection, the
// 2D map or the 1D spectrum of a block), with its cursors and read-outs. The plot itself is an
// object of the library that the canvas reaches only through the program's typed calls
// (app/core/library_facade.h); a canvas whose data have no plot of its kind shows a white area
// and takes no notice of the mouse.
//
// The canvas keeps the picture of its plot in an off-screen copy: cursor bars are drawn over a
// fresh copy of it, so moving a cursor restores the pixels it leaves exactly and never makes
// the library draw the plot again.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <list>

#include "app/core/canvas_id.h"
#include "runtime/vo_types.h"

struct AppContext;
class cVoDataPlot;
class Fl_Menu_Button;
struct Fl_Menu_Item;

// Permitted mouse actions (the interaction word).
enum : u32 {
  CANVAS_ZOOM_X = 1,          // rubber-band zoom along x
  CANVAS_ZOOM_Y = 2,          // rubber-band zoom along y
  CANVAS_WHEEL_ZOOM_Y = 4,    // the mouse wheel zooms along y
  CANVAS_CTRL_ZOOM_OUT = 8,   // Ctrl + rubber band zooms out by 3 along x
  CANVAS_PAN_X = 16,          // dragging with the X key held pans along x
  CANVAS_PAN_Y = 32,          // the same along y
  CANVAS_ALL_ACTIONS = 63,
};

class cCanvas;
using CursorCallback = void (*)(u32 set);

struct PlotCursor {
  u32 number;
  bool vertical;     // a vertical bar marks a value along the screen's horizontal axis
  i64 position;      // device position; INT64_MIN: none
  f64 value;         // user value; NaN: none
  Fl_Color colour;   // a toolkit colour
  cCanvas* partner;  // its cursor of the same number follows this one
  CursorCallback callback;  // called with the data-set index when a drag of the bar ends
};

class cCanvas : public Fl_Double_Window {
 public:
  cCanvas(int x, int y, int w, int h, u64 id, AppContext* context);
  ~cCanvas() override;

  void draw() override;
  int handle(int event) override;

  u64 Id() const { return id_; }
  u32 Set() const { return static_cast<u32>(id_ & kCanvasSetMask); }
  cVoDataPlot* Plot() const { return plot_; }
  u32 Flags() const { return flags_; }
  u64 Orientation() const { return orientation_; }

  void SetCanvasFlags(u32 bits);
  void EnableCanvasActions(u32 bits) { actions_ |= bits; }
  void DisableCanvasActions(u32 bits) { actions_ &= ~bits; }
  u32 Actions() const { return actions_; }
  void SetMaxTraces(u64 count) { maxTraces_ = count; }

  void SetReferenceFrequency(f64 megahertz);
  // The block shown by a 1D canvas (k below 2^20).
  void SetBlockIndex(u64 k);

  void AddCursor(u32 number, bool vertical, Fl_Color colour, CursorCallback callback);
  PlotCursor* FindCursor(u32 number);
  u64 CountCursors() const { return cursors_.size(); }
  void SetCursorValue(u32 number, f64 value);
  // Puts a cursor at a device position; its partner follows.
  void MoveCursor(u32 number, i64 position);
  // The data point a cursor on the plot's x axis marks; all ones without one.
  u64 CursorPointIndex(u32 number);
  static void LinkCursors(cCanvas* a, cCanvas* b, u32 number);
  void AttachPopupMenu(const Fl_Menu_Item* table, Fl_Callback* callback);
  Fl_Menu_Button* PopupMenu() const { return popup_; }

  // Drops the plot (rebuilt at the next draw) and, unless the ranges are kept, the zoom and
  // the cursor places.
  void ResetView(bool deletePlot, bool keepRanges);
  // Drops the plot (rebuilt at the next draw) and the zoom, the cursors staying at their values:
  // new values over the same axis, shown whole.
  void ResetToFullView();
  void ZoomToDeviceRect(i64 x, i64 y, i64 w, i64 h);
  void ShowPosition(i64 x, i64 y);
  void UpdateXCursorText();
  void UpdateYCursorText();

  // The user values at the edges while a zoom holds (range flag set): the plot's x axis from
  // the first to the second value, its y axis from the third to the fourth.
  bool RangesValid() const { return rangesValid_; }
  const f64* UserRanges() const { return userRanges_; }

  Fl_Widget* statusWidget = nullptr;  // the position read-out
  Fl_Widget* xReadout = nullptr;      // cursors 1 and 2
  Fl_Widget* yReadout = nullptr;      // cursors 5 and 6

 private:
  f64 DeviceToUser(bool alongX, i64 position) const;
  // Where a cursor's bar lies for its value, and the value a bar position stands for.
  i64 PositionOfValue(const PlotCursor& cursor, f64 value);
  f64 ValueAtPosition(const PlotCursor& cursor, i64 position);

  void CreatePlot();
  void InitCursorPositions();
  void RenderPicture();
  void DrawCursors();
  void DrawCursorBar(const PlotCursor& cursor);
  void DrawRubberBand();
  void UpdateUserRanges();
  void RestoreFullView();
  void ForgetPicture() { pictureValid_ = false; }
  void DeletePlot();
  // The plot goes with what was drawn from it: the position read-out and the difference scale.
  void DropPlot();
  void SetReadout(Fl_Widget* readout, const char* text);
  void UpdateCursorText(Fl_Widget* readout, bool horizontal, u32 first, u32 second);

  int OnPush();
  int OnDrag();
  int OnRelease();
  int OnMove();
  int OnWheel();
  // The position of the event being handled becomes the mouse position this canvas shows.
  void RememberMousePosition() const;

  u32 flags_ = 0;
  u64 id_;
  AppContext* context_;
  cVoDataPlot* plot_ = nullptr;
  u64 orientation_ = 0;
  u64 maxTraces_ = 0;
  f64 referenceFrequency_;
  f64 deltaDivisor_ = 1.0;
  bool rangesValid_ = false;
  f64 userRanges_[4];
  u32 actions_ = CANVAS_ALL_ACTIONS;
  std::list<PlotCursor> cursors_;
  Fl_Menu_Button* popup_ = nullptr;

  // The plot as last drawn by the library, without cursor bars (the toolkit's off-screen
  // drawable, 0 while there is none).
  u64 picture_ = 0;
  int pictureW_ = 0, pictureH_ = 0;
  bool pictureValid_ = false;
};
