// Keeping the canvases, trace counters and cursors in step with the data and with each other.
#pragma once

#include "runtime/vo_types.h"

class Fl_Widget;

// Every canvas takes the current data again and redraws.
void RefreshAll();
void UpdateTraceCounters();
// A trace counter's callback; its data is the set's 1D canvas.
void OnTraceCounter(Fl_Widget* counter, void* canvas);
// The callback of cursor 5 of the projections.
void SyncTraceCounters(u32 set);
// The callback of the region cursors 1 and 2.
void RunQArrayIfBetweenCursors(u32 set);
// The canvas pop-up menu's callback; its data is the canvas.
void OnExpandBetweenCursors(Fl_Widget* button, void* canvas);
void ApplyReferenceFrequency();

// The canvas pop-up menu's entries.
enum : long { POPUP_EXPAND_BETWEEN_CURSORS = 1, POPUP_SHOW_CURSORS = 2 };
