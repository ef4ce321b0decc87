// What the program's logic asks of its windows. The desktop program answers with its FLTK
// windows; this base answers as a program without windows would, which is what the tests of
// the event callback and the processing drivers run on.
#pragma once

#include <string>

#include "runtime/vo_types.h"

// How a projection shows the amounts of a new quantification: at the scale it was left at (the
// region moved: the amounts compare with those before), or in full view (amounts of another
// kind, the maxima instead of the integrals: the old scale would show them as a line on the
// axis, or off the pane).
enum class ProjectionScale { kKept, kFull };

class cAppView {
 public:
  virtual ~cAppView() = default;

  // EV_INIT: builds the user interface. Building the Setup dialog is the one moment the
  // configuration file's settings are read, so a view without windows reads them here.
  virtual void BuildMainWindow();
  // EV_RUN: shows the main window and runs the event loop until no window is left.
  virtual void RunMainWindow() {}

  // The panes of one or two data sets; forgetting them shows the logo again.
  virtual void BuildDataPanes(u32 sets) { (void)sets; }
  virtual void ForgetDataPanes() {}
  // At quit, after the data are closed: the main window goes, the dialogs and the logo too.
  virtual void CloseWindows() {}

  // Every canvas takes the current data again and redraws.
  virtual void RefreshAll() {}
  virtual void ShowWaitCursor(bool wait) { (void)wait; }

  // The nucleus label of a data set, which chooses its settings column.
  virtual std::string NucleusLabel(u64 set);
  // The point range between cursors 1 and 2 of the set's 2D map; false while the map has no
  // plot to place them on.
  virtual bool MapCursorRange(u64 set, i64* from, i64* to) {
    (void)set, (void)from, (void)to;
    return false;
  }
  // The set's projection is rebuilt from new quantification results, its block cursor kept.
  virtual void ResetProjection(u64 set, ProjectionScale scale) { (void)set, (void)scale; }

  // EV_GET_PLOT and EV_GET_CANVAS_FLAGS: the plot and the flags of the canvas an id names;
  // false when there is no such canvas.
  virtual bool CanvasPlot(u64 id, u64* plot) {
    (void)id, (void)plot;
    return false;
  }
  virtual bool CanvasFlags(u64 id, u32* flags) {
    (void)id, (void)flags;
    return false;
  }
};
