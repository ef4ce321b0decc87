// The Help menu and the About box.
#pragma once

class Fl_Widget;

void OnManual(Fl_Widget*, void*);
void OnAbout(Fl_Widget*, void*);
void OnWebSite(Fl_Widget*, void*);
void OnFeedback(Fl_Widget*, void*);
