// The Setup dialog, which edits the processing settings. Its buttons' data is the
// ProcessingSetup record whose widgets it shows.
#pragma once

class Fl_Widget;
struct ProcessingSetup;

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
