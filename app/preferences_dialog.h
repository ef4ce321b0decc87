// The Preferences dialog and the data-information windows.
#pragma once

class Fl_Widget;

void BuildPreferencesDialog();
void OnPreferences(Fl_Widget*, void*);
void OnPreferencesCancel(Fl_Widget*, void* window);
void OnPreferencesApply(Fl_Widget*, void* prefs);
void OnDataInfo(Fl_Widget*, void*);
