// Two label symbols of the program's own for the toolkit's symbol table, so that labels may
// begin with "@options" (three horizontal bars) and "@help" (a question mark).
#pragma once

#include <FL/Enumerations.H>

void draw_options_symbol(Fl_Color colour);
void draw_help_symbol(Fl_Color colour);

// Adds both, scalable, to the toolkit's table; to be called before any window is shown.
void AddLabelSymbols();
