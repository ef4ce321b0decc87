// The plot export dialog: which plot, of which data set, in which form.
#pragma once

class Fl_Choice;
class Fl_Round_Button;
class Fl_Widget;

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
