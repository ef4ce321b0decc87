// A tile whose panes are resized only when a divider is released. The toolkit's own tile
// resizes its panes while the divider is dragged, which makes every plot in them redraw at
// each mouse move.
#pragma once

#include <FL/Fl_Tile.H>

class cDeferredTile : public Fl_Tile {
 public:
  cDeferredTile(int x, int y, int w, int h) : Fl_Tile(x, y, w, h) {}

  int handle(int event) override;

  // True while a divider of this tile is held; the callback runs during the drag too and
  // can tell the two apart.
  bool Dragging() const { return dragging_; }

 private:
  // The divider near the mouse (within the grab distance), as the toolkit's tile finds it:
  // false when there is none.
  bool GrabDivider(int mx, int my);

  bool dragging_ = false;
  int along_ = 0;              // kAlongX and/or kAlongY
  int fromX_ = -1, fromY_ = -1;  // the divider's place in the children's initial layout
  int offsetX_ = 0, offsetY_ = 0;  // mouse minus divider at the grab
};
