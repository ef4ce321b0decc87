// The Preferences dialog and the data-information windows.
#include <FL/Fl_Window.H>

#include "app/core/app_descriptor.h"
#include "app/desktop_view.h"

void BuildPreferencesDialog() {}

void OnPreferences(Fl_Widget*, void*) {
  if (auto* dialog = static_cast<Fl_Window*>(App().prefs.preferencesDialog)) dialog->show();
}

void OnDataInfo(Fl_Widget*, void*) {}
