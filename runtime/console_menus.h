// The dialogue forms of console programs: a text menu driven by a table of ConMenuItem
// records, and a one-line markup that colours text, runs a command, sets the window title or
// clears the screen.
#pragma once

#include "runtime/vo_types.h"

// A menu handler: the item's argument and the menu's context.
using ConMenuHandler = ErrorCode (*)(u32 argument, u64 context);

// One entry of a menu table. Item 0 holds the menu's title (and, by the callers' custom, the
// menu's flags in its argument); in every other item the first character of the text is the
// hot key and the rest the label. A null text ends the table.
struct ConMenuItem {
  const wch* text;
  ConMenuHandler handler;
  u32 argument;
};
struct ConMenuItemA {
  const char* text;
  ConMenuHandler handler;
  u32 argument;
};

// Menu flags.
enum : u32 {
  CON_MENU_ONE_PASS = 0x4,       // return after the first chosen item has run
  CON_MENU_CLEAR_BEFORE = 0x8,   // clear the screen before the menu is shown
  CON_MENU_CLEAR_CHOSEN = 0x10,  // clear the screen after the choice, before the handler runs
  CON_MENU_NO_WAIT = 0x20,       // no key press after the handler, a newline instead
};

// The index of the first item, the title included, whose text begins with the key; all ones
// when none does.
VO_API u32 ConFindMenuItem(wch key, const ConMenuItem* table);
VO_API u32 ConFindMenuItemA(char key, const ConMenuItemA* table);

// Shows the menu and runs the handler of the chosen item until a key of no item is pressed
// (a printable key writes " other", another key beeps), the input ends, or, with
// CON_MENU_ONE_PASS, after one handler. A handler's error is shown and the menu goes on.
// ConMenu answers 0; ConMenuA the code of the last handler that ran (0 when none ran).
VO_API ErrorCode ConMenu(const ConMenuItem* table, u32 flags, u64 context);
VO_API ErrorCode ConMenuA(const ConMenuItemA* table, u32 flags, u64 context);

// One markup line: "C" and a colour letter (e red, g grey, h green, i and m cyan, p yellow,
// any other the normal text) and a text writes the text in that colour and leaves the colour
// set; "S" and a command runs the command with the system's command interpreter and answers
// its exit status (all ones when it could not run or did not exit); "T" and a title sets the
// window title; "Xs" clears the screen. Anything else does nothing; the answer is 0 unless
// a command ran.
VO_API u32 ConScipio(const wch* line);
VO_API u32 ConScipioA(const char* line);
