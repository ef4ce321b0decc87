// The dispatch table of LibCommand: one row per command code that the entry point knows,
// naming the handler that carries the command out.
//
// A handler reads its argument from the context and answers through it: on failure it sets
// the status (the envelope has set it to 0 before), and it sets the result slot when the
// command answers. Events go through SendEvent (framework/lib_command.h).
//
// Adding a family of commands: declare its handlers below under the family's heading, define
// them in the family's own source file, and put each handler's name into the row of its
// code in command_table.cpp. A known code whose row still names CommandNotOffered answers
// status 9; a code without a row answers status 10.
#pragma once

#include "framework/lib_command.h"

using CommandHandler = void (*)(AppContext* context);

struct CommandRow {
  u32 code;
  CommandHandler handler;
};

// The handler of a known code, null for a code the entry point does not know.
CommandHandler FindCommandHandler(u32 code);

// Every row of the table, in ascending code order.
const CommandRow* CommandTable(u64* count);

// A known command whose service is not offered by this build: status 9.
void CommandNotOffered(AppContext* context);

// ---- Life of an application ------------------------------------------------------------
void CmdRun(AppContext* context);       // LC_RUN
void CmdReserved(AppContext* context);  // LC_RESERVED_112, LC_RESERVED_116
void CmdNop(AppContext* context);       // LC_NOP

// ---- Data tree and snapshots -------------------------------------------------------------
void CmdCloseData(AppContext* context);       // LC_CLOSE_DATA
void CmdUndo(AppContext* context);            // LC_UNDO
void CmdCopyFromOlder(AppContext* context);   // LC_COPY_FROM_OLDER
void CmdCopyFromOldest(AppContext* context);  // LC_COPY_FROM_OLDEST

// ---- Evaluation tasks and scripts ---------------------------------------------------------
void CmdRunScript(AppContext* context);        // LC_RUN_SCRIPT
void CmdRunStoredScript(AppContext* context);  // LC_RUN_STORED_SCRIPT
void CmdRunTask(AppContext* context);          // LC_RUN_TASK

// ---- Utility commands --------------------------------------------------------------------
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
