// The program's windows: the widgets of the main window and the data panes, and the view the
// program's logic works through.
#pragma once

#include <FL/Fl.H>

#include "app/core/app_view.h"

class Fl_Box;
class Fl_Counter;
class Fl_Double_Window;
class Fl_Group;
class Fl_Menu_Bar;
class Fl_Pixmap;
class Fl_Widget;
struct Fl_Menu_Item;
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

// The canvases of a data set (0 or 1; any other index means set 1, as canvas identifiers do).
cCanvas* MapCanvas(u64 set);
cCanvas* OneDCanvas(u64 set);
cCanvas* ProjectionCanvas(u64 set);
// The canvas an identifier names, null when there is none.
cCanvas* FindCanvas(u64 id);

class cDesktopView : public cAppView {
 public:
  void BuildMainWindow() override;
  void RunMainWindow() override;
  void BuildDataPanes(u32 sets) override;
  void ForgetDataPanes() override;
  void CloseWindows() override;
  void RefreshAll() override;
  void ShowWaitCursor(bool wait) override;
  std::string NucleusLabel(u64 set) override;
  bool MapCursorRange(u64 set, i64* from, i64* to) override;
  void ResetProjection(u64 set) override;
  bool CanvasPlot(u64 id, u64* plot) override;
  bool CanvasFlags(u64 id, u32* flags) override;
};

// The graphics driver the library draws the canvases' plots with.
u64 DrawOnCanvas(u64 device, u32 operation, i64 a, i64 b, i64 c, i64 d, void* state);
// The toolkit's event-dispatch hook: every event goes on to the toolkit's own handling.
int DispatchEvent(int event, Fl_Window* window);

// Menu and widget callbacks.
void OnExit(Fl_Widget*, void*);
void OnClose(Fl_Widget*, void*);
void OnOpenVizaData(Fl_Widget*, void*);
void OnOpenTwoDataSets(Fl_Widget*, void*);
void OnRunFidProcessing(Fl_Widget*, void*);
void OnRunVizaTransform(Fl_Widget*, void*);
void OnRunAll(Fl_Widget*, void*);
void OnUndo(Fl_Widget*, void*);
void OnRestart(Fl_Widget*, void*);
void SyncTileSplit(Fl_Widget* tile, void* other);

// The help menu and the About box.
void OnManual(Fl_Widget*, void*);
void OnAbout(Fl_Widget*, void*);
void OnWebSite(Fl_Widget*, void*);
void OnFeedback(Fl_Widget*, void*);

// The dialogs: Setup, Preferences and data information, plot export.
void BuildSetupDialog();
void OnSetup(Fl_Widget*, void*);
void BuildPreferencesDialog();
void OnPreferences(Fl_Widget*, void*);
void OnDataInfo(Fl_Widget*, void*);
void OnExport(Fl_Widget*, void*);
// Hides a transient window and schedules its deletion.
void OnExportCancel(Fl_Widget*, void* window);

// Keeping the canvases, counters and cursors in step with the data and with each other.
void RefreshAll();
void UpdateTraceCounters();
void OnTraceCounter(Fl_Widget* counter, void* canvas);
void SyncTraceCounters(u32 set);
void RunQArrayIfBetweenCursors(u32 set);
void OnExpandBetweenCursors(Fl_Widget* button, void* canvas);
void ApplyReferenceFrequency();

// The canvas pop-up menu's entries.
enum : long { POPUP_EXPAND_BETWEEN_CURSORS = 1, POPUP_SHOW_CURSORS = 2 };
extern const Fl_Menu_Item kCanvasPopupMenu[];
