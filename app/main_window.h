// The main window: the menu bar, the central area with the logo or the data panes, the status
// strip, and the commands of the File and Processing menus.
#pragma once

class Fl_Widget;
class Fl_Window;

// Builds the main window, hidden, with the Setup and Preferences dialogs.
void BuildMainWindow();
// Shows the main window and runs the toolkit's loop until no window is left.
void RunMainWindow();
// At quit, after the data are closed: the main window goes, the dialogs and the logo too.
void CloseWindows();
// The wait cursor on the main window and every canvas, or the normal one again.
void ShowWaitCursor(bool wait);
// The toolkit's event-dispatch hook: every event goes on to the toolkit's own handling.
int DispatchEvent(int event, Fl_Window* window);

// Menu callbacks.
void OnExit(Fl_Widget*, void*);
void OnClose(Fl_Widget*, void*);
void OnOpenVizaData(Fl_Widget*, void*);
void OnOpenTwoDataSets(Fl_Widget*, void*);
void OnRunFidProcessing(Fl_Widget*, void*);
void OnRunVizaTransform(Fl_Widget*, void*);
void OnRunAll(Fl_Widget*, void*);
void OnUndo(Fl_Widget*, void*);
void OnRestart(Fl_Widget*, void*);
