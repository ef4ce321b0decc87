// The plot export dialog.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "app/desktop_view.h"

void OnExport(Fl_Widget*, void*) {}

void OnExportCancel(Fl_Widget*, void* data) {
  auto* window = static_cast<Fl_Window*>(data);
  if (!window) return;
  window->hide();
  Fl::delete_widget(window);
}
