/*
 * Builds the central area's panes for one or two data sets and tears them down. BuildDataPanes
 * first calls ForgetDataPanes, splits the outer tile's height between at most two sets, and has
 * BuildSetPanes fill each set's group with a tile holding the projection and 2D map beside the 1D
 * plot, plus a bottom strip; every widget made is recorded in the shared DesktopWidgets record. It
 * then links the cursors of matching canvases and gives each set's tiles SyncTileSplit, so the
 * other set's tiles follow a released divider.
 */
#include "app/data_panes.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Counter.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/fl_draw.H>

#include "app/canvas.h"
#include "app/core/app_descriptor.h"
#include "app/deferred_tile.h"
#include "app/desktop_widgets.h"
#include "app/view_coordination.h"

namespace {

// A toolkit colour in its 0xRRGGBB00 form, the nucleus label's background.
constexpr Fl_Color kBlue = 0x0070E000;
// Taken from the bottom of each set group, so the pane tile and the strip share the group's
// height.
constexpr int kStripHeight = 20;

// The projection canvas: a horizontal block cursor, wheel zoom and panning along x only.
cCanvas* AddProjection(int x, int y, int w, int h, u32 set, Fl_Group* status) {
  auto* canvas = new cCanvas(x, y, w, h, set | CanvasKindProjection, App().context);
  canvas->SetCanvasFlags(1);
  canvas->DisableCanvasActions(CANVAS_ZOOM_X | CANVAS_ZOOM_Y | CANVAS_CTRL_ZOOM_OUT);
  // Cursor 5 is the one BuildDataPanes links between the two sets' projections; moving it calls
  // SyncTraceCounters.
  canvas->AddCursor(5, false, FL_GREEN, SyncTraceCounters);
  canvas->box(FL_BORDER_BOX);
  canvas->statusWidget = status;
  return canvas;
}

// The two vertical cursors of the 2D map and the 1D plot that mark the quantification region.
void AddRegionCursors(cCanvas* canvas) {
  // Cursors 1 and 2 are linked between the 1D plot and 2D map of the same set; the second is 80%
  // magenta and 20% black so the two can be told apart.
  canvas->AddCursor(1, true, FL_MAGENTA, RunQArrayIfBetweenCursors);
  canvas->AddCursor(2, true, fl_color_average(FL_MAGENTA, FL_BLACK, 0.8f), RunQArrayIfBetweenCursors);
}

// Shared by the 2D map and the 1D plot: region cursors, border, status widget and the pop-up menu,
// whose choices go to OnExpandBetweenCursors.
cCanvas* AddSpectrumCanvas(int x, int y, int w, int h, u64 id, Fl_Group* status) {
  auto* canvas = new cCanvas(x, y, w, h, id, App().context);
  canvas->SetCanvasFlags(1);
  AddRegionCursors(canvas);
  canvas->box(FL_BORDER_BOX);
  canvas->statusWidget = status;
  canvas->AttachPopupMenu(kCanvasPopupMenu, OnExpandBetweenCursors);
  return canvas;
}

// A read-out field of the bottom strip: its label is the text.
Fl_Group* AddReadout(int x, int y, int w, int h) {
  auto* readout = new Fl_Group(x, y, w, h);
  readout->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  readout->box(FL_THIN_DOWN_BOX);
  readout->end();
  return readout;
}

// An invisible box made a tile's resizable; cDeferredTile keeps a released divider inside it, here
// 50 pixels in from each edge of the whole area.
Fl_Box* HiddenLimit(int x, int y, int w, int h) {
  auto* box = new Fl_Box(x, y, w, h);
  box->hide();
  return box;
}

// One data set: its pane tile and its bottom strip inside the set group.
void BuildSetPanes(u32 i, int X, int Y, int Wt, int Ht, int hs) {
  DesktopWidgets& w = Widgets();
  // Example: Ht 601 with two sets gives hs 300, so set 0 gets 300 pixels from Y and set 1 gets the
  // remaining 301 from Y+300; with one set hs is Ht.
  const int gy = i == 0 ? Y : Y + hs, gh = i == 0 ? hs : Ht - hs;
  auto* setGroup = new Fl_Group(X, gy, Wt, gh);
  setGroup->box(FL_DOWN_BOX);

  auto* paneTile = new cDeferredTile(X, gy, Wt, gh - kStripHeight);
  const int px = paneTile->x(), py = paneTile->y(), pw = paneTile->w(), ph = paneTile->h();
  auto* left = new Fl_Group(px, py, pw / 2, ph);
  left->box(FL_THIN_DOWN_BOX);
  // Inset 2 pixels so the left group's thin border stays visible.
  auto* innerTile = new cDeferredTile(px + 2, py + 2, pw / 2 - 4, ph - 4);
  const int qx = innerTile->x(), qy = innerTile->y(), qw = innerTile->w(), qh = innerTile->h();
  // Integer division comes first: qw 503 gives 100*2 = 200 for the projection and 303 for the map.
  const int projectionWidth = qw / 5 * 2;
  cCanvas* projection = AddProjection(qx, qy, projectionWidth, qh, i, w.statusGroup);
  cCanvas* map = AddSpectrumCanvas(qx + projectionWidth, qy, qw - projectionWidth, qh, i | CanvasKind2dMap,
                                   w.statusGroup);
  map->DisableCanvasActions(CANVAS_ZOOM_Y);
  innerTile->end();
  left->resizable(innerTile);
  left->end();

  // Width pw - pw/2 keeps odd widths whole: pw 801 gives 400 left and 401 right.
  auto* right = new Fl_Group(px + pw / 2, py, pw - pw / 2, ph);
  right->box(FL_THIN_DOWN_BOX);
  cCanvas* oneD = AddSpectrumCanvas(right->x() + 2, right->y() + 2, right->w() - 4, right->h() - 4,
                                    i | CanvasKind1d, w.statusGroup);
  oneD->EnableCanvasActions(CANVAS_PAN_X | CANVAS_PAN_Y);
  right->resizable(oneD);
  right->end();

  paneTile->resizable(HiddenLimit(X + 50, Y + 50, Wt - 100, Ht - 100));
  paneTile->end();
  setGroup->resizable(paneTile);

  auto* strip = new Fl_Group(X, gy + gh - kStripHeight, Wt, kStripHeight);
  const int sx = strip->x(), sy = strip->y(), sw = strip->w(), sh = strip->h();
  auto* nucleus = new Fl_Box(sx, sy, 50, sh);
  nucleus->box(FL_FLAT_BOX);
  nucleus->color(kBlue);
  nucleus->labelcolor(FL_WHITE);
  // copy_label, since the returned string is a temporary that dies after this line.
  nucleus->copy_label(GetDataParamText(i, "NUC", false).c_str());
  projection->yReadout = AddReadout(sx + 50, sy, 150, sh);
  oneD->xReadout = AddReadout(sx + 200, sy, 500, sh);

  auto* counterGroup = new Fl_Group(sx + 700, sy, sw - 700, sh);
  counterGroup->box(FL_THIN_DOWN_BOX);
  counterGroup->clip_children(1);
  // A zero-width resizable box at the group's left edge takes every width change, so the counter
  // stays pinned to the right edge.
  counterGroup->resizable(new Fl_Box(counterGroup->x(), sy, 0, sh));
  const int right_edge = counterGroup->x() + counterGroup->w();
  auto* counter = new Fl_Counter(right_edge - 150, sy, 150, sh);
  counter->type(2);  // single-step arrows only
  counter->align(FL_ALIGN_LEFT);
  counter->step(1, 10);
  counter->value(1);
  // The counter's callback gets the 1D canvas of its own set and fires on every change of value.
  counter->callback(OnTraceCounter, oneD);
  counter->when(FL_WHEN_CHANGED);
  counterGroup->end();

  // Only the part right of the 50-pixel nucleus box resizes, so the nucleus keeps its width.
  strip->resizable(new Fl_Box(sx + 50, sy, sw - 50, sh));
  strip->clip_children(1);
  strip->end();
  setGroup->end();

  w.paneTile[i] = paneTile;
  w.innerTile[i] = innerTile;
  w.canvas[i == 0 ? kMap0 : kMap1] = map;
  w.canvas[i == 0 ? kOneD0 : kOneD1] = oneD;
  w.canvas[i == 0 ? kProjection0 : kProjection1] = projection;
  w.traceCounter[i] = counter;
  w.nucleusLabel[i] = nucleus;
}

}  // namespace

// The null entry ends the menu; each entry's user data carries its POPUP_* choice.
const Fl_Menu_Item kCanvasPopupMenu[] = {
    {"Expand between cursors", 0, nullptr, reinterpret_cast<void*>(POPUP_EXPAND_BETWEEN_CURSORS)},
    {"Show cursors", 0, nullptr, reinterpret_cast<void*>(POPUP_SHOW_CURSORS)},
    {nullptr},
};

void BuildDataPanes(u32 sets) {
  ForgetDataPanes();
  DesktopWidgets& w = Widgets();
  // Without a central group, or with zero sets, the area is left empty after the old panes are
  // gone.
  if (!w.centralGroup || sets == 0) return;
  w.centralGroup->begin();
  const Fl_Group* central = w.centralGroup;
  w.outerTile = new cDeferredTile(0, central->y(), central->w(), central->h());
  w.outerTile->box(FL_DOWN_BOX);
  const int X = w.outerTile->x(), Y = w.outerTile->y(), Wt = w.outerTile->w(), Ht = w.outerTile->h();
  // At most two sets get panes; any further set is not shown.
  const u32 n = sets > 2 ? 2 : sets;
  const int hs = Ht / static_cast<int>(n);
  for (u32 i = 0; i < n; ++i) BuildSetPanes(i, X, Y, Wt, Ht, hs);

  cCanvas::LinkCursors(OneDCanvas(0), MapCanvas(0), 1);
  cCanvas::LinkCursors(OneDCanvas(0), MapCanvas(0), 2);
  if (n > 1) {
    cCanvas::LinkCursors(OneDCanvas(1), MapCanvas(1), 1);
    cCanvas::LinkCursors(OneDCanvas(1), MapCanvas(1), 2);
    // The projections' block cursor is shared only when there are two sets.
    cCanvas::LinkCursors(ProjectionCanvas(0), ProjectionCanvas(1), 5);
  }
  for (u32 i = 0; i < n; ++i) {
    const u32 other = n > 1 ? 1 - i : i;
    // Both tile levels of each set: the pane tile (left half against the 1D plot) and the inner
    // tile (projection against map).
    for (cDeferredTile** tiles : {w.paneTile, w.innerTile}) {
      // With one set the data is null, which SyncTileSplit treats as nothing to follow.
      tiles[i]->callback(SyncTileSplit, n > 1 ? tiles[other] : nullptr);
      tiles[i]->when(FL_WHEN_RELEASE);
    }
  }
  w.outerTile->resizable(HiddenLimit(X + 50, Y + 50, Wt - 100, Ht - 100));
  w.outerTile->end();
  w.centralGroup->resizable(w.outerTile);
  w.centralGroup->end();
  ApplyReferenceFrequency();
  if (w.mainWindow) w.mainWindow->redraw();
}

// The read-outs of the strip go with the panes, before the canvases that write into them.
void ForgetDataPanes() {
  DesktopWidgets& w = Widgets();
  if (!w.centralGroup) return;
  for (cCanvas* canvas : w.canvas)
    if (canvas) canvas->xReadout = canvas->yReadout = nullptr;
  w.centralGroup->clear();
  // The group becomes its own resizable again, so it no longer points at the deleted outer tile.
  w.centralGroup->resizable(w.centralGroup);
  w.outerTile = nullptr;
  for (u32 i = 0; i < 2; ++i) {
    w.paneTile[i] = w.innerTile[i] = nullptr;
    w.traceCounter[i] = nullptr;
    w.nucleusLabel[i] = nullptr;
  }
  // Every canvas slot is cleared, since clear() has deleted the canvases.
  for (cCanvas*& canvas : w.canvas) canvas = nullptr;
}

// The two sets' splits stay aligned: when a divider of one tile is released, the other tile's
// first pane ends and its second begins where this tile's second pane begins.
void SyncTileSplit(Fl_Widget* widget, void* data) {
  auto* tile = static_cast<cDeferredTile*>(widget);
  auto* other = static_cast<Fl_Group*>(data);
  // The callback also runs during a drag; only the release realigns the other tile.
  if (!other || tile->Dragging() || tile->children() < 2 || other->children() < 2) return;
  // Example: if this tile's second pane now starts at 420, the other's first pane ends at 420 and
  // its second runs from 420 to its old right end.
  const int x = tile->child(1)->x();
  Fl_Widget* first = other->child(0);
  Fl_Widget* second = other->child(1);
  const int secondEnd = second->x() + second->w();
  first->resize(first->x(), first->y(), x - first->x(), first->h());
  second->resize(x, second->y(), secondEnd - x, second->h());
  other->redraw();
}
