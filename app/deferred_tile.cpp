/*
 * Handles the mouse for cDeferredTile: movement finds the divider nearest the mouse and shows a
 * matching cursor, a push near one starts a drag, drag events only run the callback, and the
 * release moves the divider once through position(). GrabDivider reads the tile's initial sizes to
 * tell inner dividers from the tile's border and records the grab offset and the divider's initial
 * coordinate that the release needs.
 */
#include "app/deferred_tile.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdlib>

namespace {

constexpr int kGrabDistance = 4;
// Bits of along_, which also index the cursor table: 3 means both axes.
constexpr int kAlongX = 1, kAlongY = 2;

void SetCursor(Fl_Widget* widget, Fl_Cursor cursor) {
  if (Fl_Window* window = widget->window()) window->cursor(cursor);
}

}  // namespace

bool cDeferredTile::GrabDivider(int mx, int my) {
  // Any divider farther than 100 pixels is ignored; only one within the grab distance is finally
  // taken.
  int nearestX = 100, nearestY = 100;
  const int* tile = sizes();   // the tile's own initial box: x, right, y, bottom
  const int* initial = tile + 8;  // then the resizable's, then one box per child
  Fl_Widget* const* child = array();
  for (int i = children(); i--; initial += 4) {
    const Fl_Widget* o = *child++;
    if (o == resizable()) continue;
    // A child whose initial right edge lies left of the tile's initial right edge borders a
    // divider; d is mouse minus that edge, e.g. mouse 203 and edge 200 give 3.
    if (initial[1] < tile[1] && o->y() <= my + kGrabDistance && o->y() + o->h() >= my - kGrabDistance) {
      const int d = mx - (o->x() + o->w());
      if (std::abs(d) < nearestX) {
        nearestX = std::abs(d);
        offsetX_ = d;
        fromX_ = initial[1];
      }
    }
    if (initial[3] < tile[3] && o->x() <= mx + kGrabDistance && o->x() + o->w() >= mx - kGrabDistance) {
      const int d = my - (o->y() + o->h());
      if (std::abs(d) < nearestY) {
        nearestY = std::abs(d);
        offsetY_ = d;
        fromY_ = initial[3];
      }
    }
  }
  along_ = (nearestX <= kGrabDistance ? kAlongX : 0) | (nearestY <= kGrabDistance ? kAlongY : 0);
  // Marks an axis not grabbed; the release then passes this value unchanged.
  if (!(along_ & kAlongX)) fromX_ = -1;
  if (!(along_ & kAlongY)) fromY_ = -1;
  return along_ != 0;
}

int cDeferredTile::handle(int event) {
  const int mx = Fl::event_x(), my = Fl::event_y();
  switch (event) {
    case FL_MOVE:
    case FL_ENTER:
    case FL_PUSH: {
      // While a drag is on, movement changes neither the cursor nor the grabbed divider.
      if (dragging_) return 1;
      const bool near = GrabDivider(mx, my);
      static const Fl_Cursor kCursors[4] = {FL_CURSOR_DEFAULT, FL_CURSOR_WE, FL_CURSOR_NS, FL_CURSOR_MOVE};
      SetCursor(this, kCursors[along_]);
      // Only a push near a divider starts a drag and is consumed; other pushes reach the children.
      if (event == FL_PUSH && near) {
        dragging_ = true;
        return 1;
      }
      return Fl_Group::handle(event);
    }
    case FL_LEAVE:
      if (!dragging_) SetCursor(this, FL_CURSOR_DEFAULT);
      break;
    case FL_DRAG:
      if (!dragging_) break;
      do_callback();  // the panes keep their sizes until the release
      return 1;
    case FL_RELEASE: {
      if (!dragging_) break;
      // The new place of the divider, kept inside the resizable box, which limits how far
      // a divider can go.
      const Fl_Widget* limit = resizable() ? resizable() : this;
      int toX = fromX_, toY = fromY_;
      if (along_ & kAlongX) {
        // The grab offset keeps the divider where it was held: grabbed 3 right of it and released
        // at 303, it moves to 300.
        toX = mx - offsetX_;
        if (toX < limit->x()) toX = limit->x();
        if (toX > limit->x() + limit->w()) toX = limit->x() + limit->w();
      }
      if (along_ & kAlongY) {
        toY = my - offsetY_;
        if (toY < limit->y()) toY = limit->y();
        if (toY > limit->y() + limit->h()) toY = limit->y() + limit->h();
      }
      position(fromX_, fromY_, toX, toY);
      dragging_ = false;
      SetCursor(this, FL_CURSOR_DEFAULT);
      // Called after dragging_ is cleared, so Dragging() is false and SyncTileSplit realigns the
      // other tile.
      do_callback();
      return 1;
    }
    default:
      break;
  }
  return Fl_Group::handle(event);
}
