// The program's view: each question of its logic goes to the window that answers it.
#include "app/desktop_view.h"

#include <FL/Fl_Box.H>

#include "app/canvas.h"
#include "app/core/library_facade.h"

// Each call goes to the free function of the same name; without the leading :: the name would find
// this member and call itself.
void cDesktopView::BuildMainWindow() { ::BuildMainWindow(); }
void cDesktopView::RunMainWindow() { ::RunMainWindow(); }
void cDesktopView::BuildDataPanes(u32 sets) { ::BuildDataPanes(sets); }
void cDesktopView::ForgetDataPanes() { ::ForgetDataPanes(); }
void cDesktopView::CloseWindows() { ::CloseWindows(); }
void cDesktopView::RefreshAll() { ::RefreshAll(); }
void cDesktopView::ShowWaitCursor(bool wait) { ::ShowWaitCursor(wait); }

// With no label widget for the set, as for set 1 while its panes are not built, the base view
// answers; a label with no text gives "".
std::string cDesktopView::NucleusLabel(u64 set) {
  const Fl_Box* label = Widgets().nucleusLabel[SetSlot(set)];
  if (!label) return cAppView::NucleusLabel(set);
  return label->label() ? label->label() : "";
}

bool cDesktopView::MapCursorRange(u64 set, i64* from, i64* to) {
  cCanvas* map = MapCanvas(set);
  // Without a map canvas or a plot, the answer is false and from and to stay untouched; otherwise
  // they get the point indices of cursors 1 and 2.
  if (!map || !map->Plot()) return false;
  *from = static_cast<i64>(map->CursorPointIndex(1));
  *to = static_cast<i64>(map->CursorPointIndex(2));
  return true;
}

void cDesktopView::ResetProjection(u64 set, ProjectionScale scale) {
  cCanvas* projection = ProjectionCanvas(set);
  if (!projection) return;
  if (scale == ProjectionScale::kKept)
    projection->ResetView(true, true);
  else
    projection->ResetToFullView();
}

bool cDesktopView::CanvasPlot(u64 id, u64* plot) {
  const cCanvas* canvas = FindCanvas(id);
  // The plot is written only when the identifier names a canvas.
  if (canvas) *plot = PlotHandle(canvas->Plot());
  return canvas != nullptr;
}

bool cDesktopView::CanvasFlags(u64 id, u32* flags) {
  const cCanvas* canvas = FindCanvas(id);
  if (canvas) *flags = canvas->Flags();
  return canvas != nullptr;
}
