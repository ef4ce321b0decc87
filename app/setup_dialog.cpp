// The Setup dialog, which edits the processing settings. Building it is the one moment the
// configuration file's settings are read.
#include <FL/Fl_Window.H>

#include "app/core/app_descriptor.h"
#include "app/desktop_view.h"

void BuildSetupDialog() {
  ProcessingSetup& setup = App().setup;
  if (setup.setupDialog) return;
  SetupFromText(App().context, &setup);
}

void OnSetup(Fl_Widget*, void*) {
  if (auto* dialog = static_cast<Fl_Window*>(App().setup.setupDialog)) dialog->show();
}
