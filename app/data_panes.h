// The data panes: for each open data set the projection, the 2D map and the 1D plot in tiles
// whose splits follow each other, and a bottom strip with the nucleus, the read-outs and the
// block counter.
#pragma once

#include "runtime/vo_types.h"

class Fl_Widget;
struct Fl_Menu_Item;

// The panes of one or two data sets in the central area, replacing any earlier ones.
void BuildDataPanes(u32 sets);
// Deletes the panes; the central area shows the logo again.
void ForgetDataPanes();
// A pane tile's callback: the other set's tile of the same kind takes this one's split.
void SyncTileSplit(Fl_Widget* tile, void* other);

// The canvas pop-up menu (its entries' data are the POPUP_* choices of view_coordination.h).
extern const Fl_Menu_Item kCanvasPopupMenu[];
