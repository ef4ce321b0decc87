// The program's windows: the widgets of the main window and the data panes, and the view the
// program's logic works through.
#pragma once

#include <FL/Fl.H>

#include "app/core/app_view.h"

class Fl_Box;
class Fl_Choice;
class Fl_Counter;
class Fl_Double_Window;
class Fl_Group;
class Fl_Menu_Bar;
class Fl_Pixmap;
class Fl_Round_Button;
class Fl_Widget;
struct Fl_Menu_Item;
class cCanvas;
class cDeferredTile;
struct ProcessingSetup;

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

// The Setup dialog. Its buttons' data is the ProcessingSetup record whose widgets it shows.
void BuildSetupDialog();
void OnSetup(Fl_Widget*, void*);
void OnSetupSave(Fl_Widget*, void* setup);
void OnSetupCancel(Fl_Widget*, void* setup);
void OnSetupOk(Fl_Widget*, void* setup);
void OnSetupApply(Fl_Widget*, void* setup);
// The widgets show the record's values (the enabling callbacks are not run).
void SetupToDialog(ProcessingSetup* setup);
// The widgets' values into the record; false, with an alert naming them and the record
// unchanged, when some cannot be used.
bool SetupFromDialog(ProcessingSetup* setup);
// Every child of the group is active while the check is set.
void EnableGroupByCheck(Fl_Widget* check, void* group);
// The widget is active while the choice shows any item but its first.
void EnableWidgetByCheck(Fl_Widget* choice, void* widget);

// The Preferences dialog and the data-information windows.
void BuildPreferencesDialog();
void OnPreferences(Fl_Widget*, void*);
void OnPreferencesCancel(Fl_Widget*, void* window);
void OnPreferencesApply(Fl_Widget*, void* prefs);
void OnDataInfo(Fl_Widget*, void*);

// The plot export dialog: which plot, of which data set, in which form.
struct ExportDialog {
  Fl_Round_Button* projection = nullptr;
  Fl_Round_Button* twoD = nullptr;
  Fl_Round_Button* oneD = nullptr;
  Fl_Round_Button* top = nullptr;
  Fl_Round_Button* bottom = nullptr;
  Fl_Choice* format = nullptr;
};
void OnExport(Fl_Widget*, void*);
// The Export button's callback; its data is the dialog's record.
void ExportPlot(Fl_Widget* button, void* dialog);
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
