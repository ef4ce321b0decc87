// The plot canvas: the window in which one plot of one data set is shown (the projection, the
// 2D map or the 1D spectrum of a block), with its cursors and read-outs. The plot itself is an
// object of the library that the canvas reaches only through plot commands; a canvas whose
// data have no plot of its kind shows a white area.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <list>

#include "app/core/canvas_id.h"
#include "runtime/vo_types.h"

struct AppContext;
class Fl_Menu_Button;
struct Fl_Menu_Item;


// Permitted mouse actions (the interaction word).
enum : u32 {
  CANVAS_ZOOM_X = 1,
  CANVAS_ZOOM_Y = 2,
  CANVAS_WHEEL_ZOOM_Y = 4,
  CANVAS_CTRL_ZOOM_OUT = 8,
  CANVAS_PAN_X = 16,
  CANVAS_PAN_Y = 32,
  CANVAS_ALL_ACTIONS = 63,
};

class cCanvas;
using CursorCallback = void (*)(u32 set);

struct PlotCursor {
  u32 number;
  bool vertical;
  i64 position;  // device position; INT64_MIN: none
  f64 value;     // user value; NaN: none
  Fl_Color colour;
  cCanvas* partner;  // its cursor of the same number follows this one
  CursorCallback callback;
};

class cCanvas : public Fl_Double_Window {
 public:
  cCanvas(int x, int y, int w, int h, u64 id, AppContext* context);
  ~cCanvas() override;

  void draw() override;

  u64 Id() const { return id_; }
  u32 Set() const { return static_cast<u32>(id_ & kCanvasSetMask); }
  void* Plot() const { return plot_; }
  u32 Flags() const { return flags_; }

  void SetCanvasFlags(u32 bits) { flags_ |= bits; }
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

  // Drops the plot (rebuilt at the next draw) and, unless the ranges are kept, the zoom and
  // the cursor places.
  void ResetView(bool deletePlot, bool keepRanges);
  void ZoomToDeviceRect(i64 x, i64 y, i64 w, i64 h);
  void UpdateXCursorText();
  void UpdateYCursorText();

  Fl_Widget* statusWidget = nullptr;  // the position read-out
  Fl_Widget* xReadout = nullptr;      // cursors 1 and 2
  Fl_Widget* yReadout = nullptr;      // cursors 5 and 6

 private:
  void UpdateUserRanges();

  u32 flags_ = 0;
  u64 id_;
  AppContext* context_;
  void* plot_ = nullptr;
  u64 orientation_ = 0;
  u64 maxTraces_ = 0;
  f64 referenceFrequency_;
  f64 deltaDivisor_ = 1.0;
  bool rangesValid_ = false;
  f64 userRanges_[4];
  u32 actions_ = CANVAS_ALL_ACTIONS;
  std::list<PlotCursor> cursors_;
  Fl_Menu_Button* popup_ = nullptr;
};
