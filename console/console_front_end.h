// The text-menu front end of console-kind applications: LC_RUN hands it the application
// context instead of sending the window events. Its menus load relaxometry data, select the
// zones to evaluate, run the evaluation script stored with the data, export results, open
// the manuals and reach the NMR calculator. Everything it does to the data goes through
// LibCommand.
//
// A zone is a child of the data root; bit 0 of a node's flags word marks it as selected.
#pragma once

#include <vector>

#include "framework/context/app_context.h"
#include "framework/data/vo_data.h"
#include "runtime/console_menus.h"
#include "runtime/vo_types.h"

// The selection mark of a node's flags word.
inline constexpr u32 kZoneSelected = 0x1;

// Listing flag: leave out the data type and file lines.
inline constexpr u32 kListZonesOnly = 0x1;

// Listens to the context (ConsoleListener), sets the title and shows the main menu until the
// user leaves it (a key of no item, or the end of the input); the context's status is then
// what the last item's commands left in it (0 when none failed). Nothing happens without a
// context.
VO_API void ConsoleRunMainMenu(AppContext* context);
// Heard when the data root was destroyed: the title follows.
VO_API void ConsoleOnDataDropped(AppContext* context);
// The console window's title: the data file's name, the number of zones and how many of them
// are selected; the application's title while no data are loaded.
VO_API void ConsoleUpdateTitle(AppContext* context);
// The data type and file (unless kListZonesOnly) and one line per zone, selected zones marked
// with an 's' and in the normal colour, the others in grey. The context's status becomes 14
// without data, 0 otherwise.
VO_API void ConsoleListData(u32 flags, AppContext* context);

namespace vo {

// The front end's ear on the context it runs on (AppContext::listener): it takes
// EV_DATA_CLOSED and answers it with ConsoleOnDataDropped; every other event goes on to the
// application's callback.
bool ConsoleListener(u32 event, AppContext* context);

// The menu tables, for programs and tests that open a menu themselves.
const ConMenuItem* ConsoleMainMenu();
const ConMenuItem* ConsoleDataSelectionMenu();

// The zone ids of an edit line: numbers one after the other, a ',' or ';' after a number
// stepped over; a positive id selects its zone, a negative one unselects it. A character that
// starts no number is stepped over; fractional, overflowing and out-of-range numbers do not
// count. The edits in the order typed.
struct ZoneEdit {
  u64 zone;
  bool select;
};
std::vector<ZoneEdit> ParseZoneEdits(const wch* line);

// Applies one edit to the first zone whose ZONE parameter equals the id (a zone that has no
// ZONE parameter matches no id), with everything below it; false when no zone matched.
bool ApplyZoneEdit(cVoData* root, const ZoneEdit& edit);

}  // namespace vo
