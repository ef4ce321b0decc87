// Request records of the utility commands, and their handlers.
#pragma once

#include "runtime/clocks.h"
#include "runtime/vo_types.h"

struct AppContext;

// LC_ERROR_TEXT and LC_ERROR_TEXT_A: the code in, one of the two texts out. The texts are
// the library's static texts and are not released. Four 64-bit words, the size of every
// request an application clears before it fills it in.
struct ErrorTextRequest {
  u32 code;
  u32 padding;
  u64 unused;           // not read by the commands
  const wch* wideText;  // filled by LC_ERROR_TEXT (valid until the next call)
  const char* text;     // filled by LC_ERROR_TEXT_A
};
static_assert(sizeof(ErrorTextRequest) == 4 * sizeof(u64));

// LC_LOCAL_TIME answers a new text of at most this many characters.
inline constexpr u64 kLocalTimeTextSize = 50;

// LC_NUCLIDE_CALC. Kinds 1 to 4 convert the value at `value` for the nuclide named by
// *name and leave the address of the answer (valid until the next LC_NUCLIDE_CALC) in the
// result slot: 1 a frequency in Hz to the field in T, 2 a field in T to the frequency in Hz,
// 3 a B1 field in T to the 90-degree pulse width in s, 4 a pulse width to the B1 field. Kind 5
// reads the name through the second field (`value` holds the address of the name pointer
// there) and leaves a new information text, released with LC_FREE_ARRAY. An unknown nuclide
// leaves a null result; any other kind changes nothing.
struct NuclideRequest {
  u32 kind;
  const void* value;        // kinds 1-4: const f64*; kind 5: const char* const* (the name)
  const char* const* name;  // kinds 1-4
};
enum : u32 {
  NUCLIDE_HZ_TO_TESLA = 1,
  NUCLIDE_TESLA_TO_HZ = 2,
  NUCLIDE_B1_TO_PW90 = 3,
  NUCLIDE_PW90_TO_B1 = 4,
  NUCLIDE_TEXT = 5,
};
// The information text of kind 5 is at most this many characters.
inline constexpr u64 kNuclideTextLimit = 500;

// LC_NOTIFY: the library only compares the fifth word with kNotifyAnswer; the meaning of the
// record belongs to the application.
struct NotifyRequest {
  u64 words[5];
};
inline constexpr u64 kNotifyAnswer = 13;

namespace vo {

// The local time as LC_LOCAL_TIME writes it: "year-month-day hour:minute:second", decimal
// numbers without leading zeros. A new text, released with KillString.
char* NewLocalTimeText(const OsDateTime& time);

// ---- Commands: each handler is named in the row of its code in the command table
// (framework/commands/command_table.cpp).
void CmdErrorText(AppContext* context);     // LC_ERROR_TEXT
void CmdErrorTextA(AppContext* context);    // LC_ERROR_TEXT_A
void CmdShellOpen(AppContext* context);     // LC_SHELL_OPEN
void CmdLocalTime(AppContext* context);     // LC_LOCAL_TIME
void CmdOpenFolder(AppContext* context);    // LC_OPEN_FOLDER
void CmdDeleteObject(AppContext* context);  // LC_DELETE_OBJECT
void CmdNuclideCalc(AppContext* context);   // LC_NUCLIDE_CALC
void CmdNotify(AppContext* context);        // LC_NOTIFY
void CmdFreeArray(AppContext* context);     // LC_FREE_ARRAY, LC_FREE_ARRAY_B
void CmdConMarkup(AppContext* context);     // LC_CON_MARKUP
void CmdConPrint(AppContext* context);      // LC_CON_PRINT
void CmdConPrintA(AppContext* context);     // LC_CON_PRINT_A
void CmdConMenu(AppContext* context);       // LC_CON_MENU

}  // namespace vo
