/*
 * Keeps one record of the kept widgets, made on first use, and maps set indices and canvas
 * identifiers to its canvases.
 */
#include "app/desktop_widgets.h"

#include "app/core/canvas_id.h"

DesktopWidgets& Widgets() {
  static DesktopWidgets widgets;
  return widgets;
}

u32 SetSlot(u64 set) { return set == 0 ? 0 : 1; }

cCanvas* MapCanvas(u64 set) { return Widgets().canvas[SetSlot(set) == 0 ? kMap0 : kMap1]; }
cCanvas* OneDCanvas(u64 set) { return Widgets().canvas[SetSlot(set) == 0 ? kOneD0 : kOneD1]; }
cCanvas* ProjectionCanvas(u64 set) { return Widgets().canvas[SetSlot(set) == 0 ? kProjection0 : kProjection1]; }

cCanvas* FindCanvas(u64 id) {
  const u64 set = id & kCanvasSetMask;
  // The upper 32 bits name the kind: CanvasKindProjection | 1 gives slot kProjection1; an unknown
  // kind gives null.
  switch (id & ~u64{0xFFFFFFFF}) {
    case CanvasKind1d: return OneDCanvas(set);
    case CanvasKind2dMap: return MapCanvas(set);
    case CanvasKindProjection: return ProjectionCanvas(set);
    default: return nullptr;
  }
}
