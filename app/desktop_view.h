// The view the program's logic works through (cAppView), answered by the FLTK windows. Each
// window has a header of its own and includes only the headers of the windows it uses; this
// header gathers them all for the program's entry and the window tests.
#pragma once

#include <FL/Fl.H>

#include "app/about_window.h"
#include "app/canvas_driver.h"
#include "app/core/app_view.h"
#include "app/data_panes.h"
#include "app/desktop_widgets.h"
#include "app/export_dialog.h"
#include "app/main_window.h"
#include "app/preferences_dialog.h"
#include "app/setup_dialog.h"
#include "app/view_coordination.h"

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
  void ResetProjection(u64 set, ProjectionScale scale) override;
  bool CanvasPlot(u64 id, u64* plot) override;
  bool CanvasFlags(u64 id, u32* flags) override;
};
