// The widgets of the main window and of its data panes that the program keeps, and the canvases
// of each data set. The toolkit's groups own the widgets; these are plain pointers, null while
// the widget does not exist (the panes of set 1 exist only while two sets are open).
#pragma once

#include "runtime/vo_types.h"

class Fl_Box;
class Fl_Counter;
class Fl_Double_Window;
class Fl_Group;
class Fl_Menu_Bar;
class Fl_Pixmap;
class cCanvas;
class cDeferredTile;

// The canvas slots in their fixed order; RefreshAll walks them in it.
enum CanvasSlot : u32 { kMap0, kOneD0, kMap1, kOneD1, kProjection0, kProjection1, kCanvasSlots };

struct DesktopWidgets {
  Fl_Double_Window* mainWindow = nullptr;
  Fl_Pixmap* logo = nullptr;  // owned; released at quit
  Fl_Menu_Bar* menuBar = nullptr;
  Fl_Group* statusGroup = nullptr;   // the canvases show their position read-outs in its label
  Fl_Group* centralGroup = nullptr;  // the logo while no data are open, the data panes otherwise
  cDeferredTile* outerTile = nullptr;
  cDeferredTile* paneTile[2] = {};
  cDeferredTile* innerTile[2] = {};
  cCanvas* canvas[kCanvasSlots] = {};
  Fl_Counter* traceCounter[2] = {};
  Fl_Box* nucleusLabel[2] = {};
};

DesktopWidgets& Widgets();

// Set 0 for index 0, set 1 for any other index, as canvas identifiers name them.
u32 SetSlot(u64 set);
// The canvases of a data set (0 or 1; any other index means set 1, as canvas identifiers do).
cCanvas* MapCanvas(u64 set);
cCanvas* OneDCanvas(u64 set);
cCanvas* ProjectionCanvas(u64 set);
// The canvas an identifier names, null when there is none.
cCanvas* FindCanvas(u64 id);
